// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Seat.h"

#include "Journal.h"
#include "JsonFields.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

#include <array>
#include <cmath>
#include <limits>

namespace results {

namespace {

// Builds seats, writes them as one line of JSON and reads them back. seatOf fills a Seat from a
// Record and waitingSeat from this machine; both leave the time left and the written time unset.
// parseSeat stops at once on a wrong size, syntax or format, then reads the fields into one shared
// error string that is tested last. Points and grade travel only with a Finished seat, and seatOf,
// toJson and parseSeat each hold to that.
struct StateWord
{
    Seat::State state;
    QLatin1String word;
};
constexpr std::array<StateWord, 4> stateWords = {
    {{Seat::State::Waiting, QLatin1String("waiting")},
     {Seat::State::Testing, QLatin1String("testing")},
     {Seat::State::Finished, QLatin1String("finished")},
     {Seat::State::Closed, QLatin1String("closed")}}};

// What a seat can hold and still be one kurstest writes: names as long as the window takes,
// a host as long as a system names one, a bank of at most 50 blocks.
constexpr int maxNameLength = 100;
constexpr int maxHostLength = 255;
constexpr int maxBlocks = 50;

// Minutes can be any two digits, seconds at most 59: "30:00" and "99:59" pass, "29:60" and "9:59"
// do not. The size comes first because the indexing after it needs five characters.
bool isCaptionTime(const QString &text)
{
    return text.size() == 5 && text[2] == u':' && text[0].isDigit() && text[1].isDigit() &&
           text[3].isDigit() && text[4].isDigit() && text.mid(3).toInt() <= 59;
}

} // namespace

// A state with no row in stateWords gets an empty word, and parseSeat would refuse the seat
// written with it.
QLatin1String stateWord(Seat::State state)
{
    for (const StateWord &word : stateWords)
        if (word.state == state)
            return word.word;
    return {};
}

// Exact and minding case. parseSeat uses it twice, to check the word and then to convert it.
std::optional<Seat::State> stateOfWord(QStringView word)
{
    for (const StateWord &known : stateWords)
        if (word == known.word)
            return known.state;
    return std::nullopt;
}

Seat seatOf(const Record &record, Seat::State state)
{
    Seat seat;
    seat.host = record.host;
    seat.program = record.program;
    seat.state = state;
    seat.name = record.name;
    seat.course = record.course;
    // Counted from the list itself, not taken from record.answered, so it is the number of answers
    // given so far.
    seat.answered = static_cast<int>(record.answers.size());
    seat.blocks = record.questions;
    seat.leftCount = record.leftCount;
    seat.leftSeconds = record.leftSeconds;
    // In the other states points stays empty, so a score already in the record of a running
    // attempt does not get into the seat.
    if (state == Seat::State::Finished) {
        seat.points = record.points;
        seat.grade = record.grade;
    }
    return seat;
}

Seat waitingSeat()
{
    // State, name, course and the counts keep the defaults of Seat, which describe a waiting seat;
    // changing those defaults changes what is told here.
    Seat seat;
    seat.host = QSysInfo::machineHostName();
    seat.program = thisProgram();
    return seat;
}

QByteArray toJson(const Seat &seat)
{
    // The key "seat" does two jobs: it holds the format number, and parseSeat knows a seat from
    // other JSON by it.
    QJsonObject object{
        {QStringLiteral("seat"), seatFormat},
        {QStringLiteral("host"), seat.host},
        {QStringLiteral("program"), seat.program},
        {QStringLiteral("state"), stateWord(seat.state)},
        {QStringLiteral("name"), seat.name},
        {QStringLiteral("course"), seat.course},
        {QStringLiteral("answered"), seat.answered},
        {QStringLiteral("blocks"), seat.blocks},
        {QStringLiteral("time_left"), seat.timeLeft},
        {QStringLiteral("left_window"),
         QJsonObject{{QStringLiteral("count"), seat.leftCount},
                     {QStringLiteral("seconds"), std::round(seat.leftSeconds * 10) / 10}}},
        {QStringLiteral("written"), journalTime(seat.written)},
    };
    // The points exist only once the attempt has ended, as the result box shows them.
    if (seat.state == Seat::State::Finished && seat.points) {
        // The two go in together, because parseSeat looks for the grade only when it finds points.
        object.insert(QStringLiteral("points"), *seat.points);
        object.insert(QStringLiteral("grade"), seat.grade);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

io::Result<Seat> parseSeat(const QByteArray &bytes)
{
    // Tested before parsing; exactly 4096 bytes still pass.
    if (bytes.size() > maxSeatBytes)
        return io::Failure{QStringLiteral("%1 bytes, more than a seat has").arg(bytes.size())};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return io::Failure{QStringLiteral("not JSON: %1").arg(parseError.errorString())};
    if (!document.isObject())
        return io::Failure{QStringLiteral("not a JSON object")};
    const QJsonObject object = document.object();
    const QJsonValue format = object.value(QLatin1String("seat"));
    // The range begins at 1, so 0, a negative number or 1.5 is taken for a foreign file, not for
    // an old format.
    if (!json::isWhole(format, 1, std::numeric_limits<double>::max()))
        return io::Failure{QStringLiteral("not a seat of kurstest")};
    // With at least 1 assured above, only format 1 gets past this. Compared as a double, since the
    // number may be too big for an int.
    if (format.toDouble() > seatFormat)
        return io::Failure{QStringLiteral("seat format %1 is newer than this program reads")
                               .arg(json::shown(format))};

    // Filled by top and left alike; reading goes on after a bad field, and the seat is dropped at
    // the end.
    QString error;
    json::Fields top(object, QString(), error);
    Seat seat;
    // Makes a check for a given length. The inner lambda copies length, because the outer call has
    // returned by the time the check runs. A text of just that length passes.
    const auto atMost = [](int length) {
        return [length](const QString &text) { return text.size() <= length; };
    };
    seat.host =
        top.text("host", QStringLiteral("a name of at most %1 characters").arg(maxHostLength),
                 atMost(maxHostLength));
    seat.program = top.text("program", QStringLiteral("at most 100 characters"), atMost(100));
    const QString state =
        top.text("state", QStringLiteral("waiting, testing, finished or closed"),
                 [](const QString &word) { return stateOfWord(word).has_value(); });
    // The fallback only serves a word that failed the check above; error then refuses the seat, so
    // a wrong word is not passed off as Waiting.
    seat.state = stateOfWord(state).value_or(Seat::State::Waiting);
    seat.name =
        top.text("name", QStringLiteral("a name of at most %1 characters").arg(maxNameLength),
                 atMost(maxNameLength));
    // 0 is allowed here, unlike in a record, because a waiting seat has no course yet.
    seat.course = top.whole("course", 0, 2, QStringLiteral("0, 1 or 2"));
    // Must be read before answered, whose upper limit it is: with 20 blocks, 20 answered pass and
    // 21 do not; with 0 blocks only 0 does.
    seat.blocks = top.whole("blocks", 0, maxBlocks, QStringLiteral("0 to %1").arg(maxBlocks));
    seat.answered = top.whole("answered", 0, seat.blocks,
                              QStringLiteral("0 to the %1 blocks").arg(seat.blocks));
    seat.timeLeft =
        top.text("time_left", QStringLiteral("\"MM:SS\" or empty"),
                 [](const QString &text) { return text.isEmpty() || isCaptionTime(text); });
    json::Fields left(top.object("left_window"), top.path("left_window"), error);
    seat.leftCount = left.count("count");
    seat.leftSeconds = left.seconds("seconds");
    seat.written = top.time("written");
    // Points in any other state are ignored, not refused, and a Finished seat without them is
    // accepted with points left empty.
    if (seat.state == Seat::State::Finished && object.contains(QLatin1String("points"))) {
        // The limit is 20 keyed positions at 2 points each, 40.
        seat.points = top.whole("points", 0, scoring::MaxPoints,
                                QStringLiteral("0 to %1").arg(scoring::MaxPoints));
        seat.grade = top.text("grade", QStringLiteral("\"5\", \"4\", \"3\" or \"2\""),
                              [](const QString &grade) {
                                  return grade.size() == 1 && grade[0] >= u'2' && grade[0] <= u'5';
                              });
    }
    if (!error.isEmpty())
        return io::Failure{error};
    return seat;
}

} // namespace results

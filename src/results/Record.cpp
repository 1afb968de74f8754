// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Record.h"

#include "Journal.h"
#include "JsonFields.h"
#include "io/TextEncoding.h"
#include "scoring/Scoring.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>

namespace results {
namespace {

using json::Fields;
using json::isWhole;
using json::shown;

// Turns an ended attempt into one line of JSON and back. toJson writes a Record field by field;
// parseRecord tests size, byte-order mark, syntax and format number in that order, and only then
// reads the fields. The field readers share one error string, which is looked at once, after the
// last field, so a record is returned whole or not at all. The table of words below serves both
// directions, which keeps endWord and endOfWord each other's inverse.
struct EndWord
{
    End end;
    QLatin1String word;
};
constexpr std::array<EndWord, 4> endWords = {{{End::Answers, QLatin1String("answers")},
                                              {End::Time, QLatin1String("time")},
                                              {End::Closed, QLatin1String("closed")},
                                              {End::Interrupted, QLatin1String("interrupted")}}};

// 12.34 becomes 123.4, rounds to 123 and is written as 12.3. A half rounds away from zero.
double tenths(double seconds)
{
    return std::round(seconds * 10) / 10;
}

// Capitals are refused, so one id has one spelling. The plain ranges also keep out digits of other
// scripts, which QChar::isDigit would let through.
bool isLowerHex(const QString &text, qsizetype digits)
{
    if (text.size() != digits)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// Lets a check in parseRecord return a bare reason, which converts to the failed
// io::Result<Record>.
io::Failure refused(const QString &reason)
{
    return {reason};
}

} // namespace

// A value of End with no row in endWords gets an empty word, which endOfWord does not know, so a
// new value needs its row in the table.
QLatin1String endWord(End end)
{
    for (const EndWord &word : endWords)
        if (word.end == end)
            return word.word;
    return {};
}

// The comparison is exact and minds case: "time" gives End::Time, "Time" gives nothing.
std::optional<End> endOfWord(QStringView word)
{
    for (const EndWord &known : endWords)
        if (word == known.word)
            return known.end;
    return std::nullopt;
}

QString thisProgram()
{
    // With no version set, the joining space would be left at the end; trimmed() takes it off.
    return (QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion())
        .trimmed();
}

QString newRecordId()
{
    // Four words of 32 bits are 16 bytes, which toHex() writes as 32 lowercase digits: just what
    // parseRecord asks of an id.
    std::array<quint32, 4> bits{};
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bits.data()), sizeof bits).toHex());
}

QByteArray toJson(const Record &record)
{
    // An answer without an option is written with an explicit null, not left out, so each entry
    // has the same three keys.
    QJsonArray answers;
    for (const Answer &answer : record.answers)
        answers.append(QJsonObject{
            {QStringLiteral("position"), answer.position},
            {QStringLiteral("option"),
             answer.option ? QJsonValue(QString(*answer.option)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("seconds"), tenths(answer.seconds)},
        });
    // QJsonObject keeps its keys sorted, so the order of the lines here does not show in the file,
    // nor does it matter that interruptions are inserted later.
    QJsonObject object{
        {QStringLiteral("format"), recordFormat},
        {QStringLiteral("id"), record.id},
        {QStringLiteral("name"), record.name},
        {QStringLiteral("course"), record.course},
        {QStringLiteral("started"), journalTime(record.started)},
        {QStringLiteral("ended"), journalTime(record.ended)},
        {QStringLiteral("end"), endWord(record.end)},
        {QStringLiteral("points"), record.points},
        {QStringLiteral("grade"), record.grade},
        {QStringLiteral("answered"), record.answered},
        {QStringLiteral("questions"), record.questions},
        {QStringLiteral("bank"), QJsonObject{{QStringLiteral("file"), record.bank.file},
                                             {QStringLiteral("sha256"), record.bank.sha256},
                                             {QStringLiteral("blocks"), record.bank.blocks}}},
        {QStringLiteral("answers"), answers},
        {QStringLiteral("left_window"),
         QJsonObject{{QStringLiteral("count"), record.leftCount},
                     {QStringLiteral("seconds"), tenths(record.leftSeconds)}}},
        {QStringLiteral("host"), record.host},
        {QStringLiteral("program"), record.program},
    };
    // An attempt never interrupted is written as before there were interruptions.
    if (!record.interruptions.isEmpty()) {
        QJsonArray interruptions;
        for (const Interruption &gap : record.interruptions)
            interruptions.append(QJsonObject{{QStringLiteral("from"), journalTime(gap.from)},
                                             {QStringLiteral("to"), journalTime(gap.to)}});
        object.insert(QStringLiteral("interruptions"), interruptions);
    }
    // Compact adds no line breaks and JSON escapes those inside strings, so the one appended here
    // is the only one, even if a name holds a line break.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

io::Result<Record> parseRecord(const QByteArray &bytes)
{
    // Tested before parsing, so that a huge file costs no parse. Exactly 1048576 bytes still pass.
    if (bytes.size() > maxRecordBytes)
        return refused(
            QStringLiteral("%1 bytes, more than the 1 MiB a record can have").arg(bytes.size()));
    // Windows editors put a byte-order mark before UTF-8 text. Qt would skip it too, but
    // taken off here it still counts in the byte offsets of messages, which are the file's.
    const QByteArrayView bom = io::utf8ByteOrderMark;
    const qsizetype skipped = bytes.startsWith(bom) ? bom.size() : 0;
    // A file that holds nothing but the byte-order mark counts as empty too.
    if (bytes.size() == skipped)
        return refused(QStringLiteral("empty file"));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.sliced(skipped), &parseError);
    // The parser counts from after the mark, so skipped is added back: with a mark of 3 bytes, an
    // error at offset 10 is reported as byte 13.
    if (parseError.error != QJsonParseError::NoError)
        return refused(
            QStringLiteral("not JSON: %1 at byte %2")
                .arg(parseError.errorString(), QString::number(parseError.offset + skipped)));
    // An array at the top is valid JSON as well, but has no fields to read.
    if (!document.isObject())
        return refused(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();

    // The format first: a newer one may have changed any other field.
    const QJsonValue format = object.value(QLatin1String("format"));
    if (format.isUndefined())
        return refused(QStringLiteral("no field \"format\""));
    // The range is as wide as a double's, so this asks only for a whole number; 0 or 7 goes on to
    // the message below that fits it.
    if (!isWhole(format, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()))
        return refused(QStringLiteral("\"format\" is %1, not a whole number").arg(shown(format)));
    // Compared as a double, because a format such as 1e300 would not fit an int.
    if (format.toDouble() > recordFormat)
        return refused(
            QStringLiteral("format %1 is newer than this program reads").arg(shown(format)));
    // Newer formats are gone by now, so this catches 0 and negative numbers; only 1 gets past both
    // tests.
    if (format.toDouble() < recordFormat)
        return refused(QStringLiteral("\"format\" is %1, not 1").arg(shown(format)));

    // Shared by all the readers below. Reading goes on after a bad field, so until the test at the
    // end no value in record can be relied on.
    QString error;
    Fields top(object, QString(), error);
    Record record;
    record.id = top.text("id", QStringLiteral("32 lowercase hex digits"),
                         [](const QString &id) { return isLowerHex(id, 32); });
    record.name = top.text("name");
    record.course = top.whole("course", 1, 2, QStringLiteral("1 or 2"));
    record.started = top.time("started");
    record.ended = top.time("ended");
    record.end = top.end("end");
    record.points = top.count("points");
    record.grade =
        top.text("grade", QStringLiteral("\"5\", \"4\", \"3\" or \"2\""), [](const QString &grade) {
            // The size is tested first, so grade[0] is not touched when the text is empty; "10"
            // fails on its size.
            return grade.size() == 1 && grade[0] >= u'2' && grade[0] <= u'5';
        });
    record.answered = top.count("answered");
    record.questions = top.count("questions");

    // Given the same error string as top, so the one test at the end covers the nested fields too.
    Fields bank(top.object("bank"), top.path("bank"), error);
    record.bank.file = bank.text("file");
    // Empty when the bank could not be read again to sum it: the record is kept all the same.
    record.bank.sha256 =
        bank.text("sha256", QStringLiteral("64 lowercase hex digits or empty"),
                  [](const QString &sum) { return sum.isEmpty() || isLowerHex(sum, 64); });
    record.bank.blocks = bank.count("blocks");

    // An answer with a bad field is appended all the same; that does no harm, as the error then
    // refuses the whole record.
    top.eachObject("answers", [&record](Fields &fields) {
        Answer answer;
        answer.position = fields.count("position", 1);
        answer.option = fields.option("option");
        answer.seconds = fields.seconds("seconds");
        record.answers.append(answer);
    });

    Fields left(top.object("left_window"), top.path("left_window"), error);
    record.leftCount = left.count("count");
    record.leftSeconds = left.seconds("seconds");
    record.host = top.text("host");
    record.program = top.text("program");

    // Optional: only a resumed attempt has them.
    if (object.contains(QLatin1String("interruptions")))
        top.eachObject("interruptions", [&record, &error](Fields &fields) {
            Interruption gap{fields.time("from"), fields.time("to")};
            // Compared only while there is no error: times that failed to read mean nothing, and
            // an earlier message would be overwritten. Equal times pass, since a gap shorter than
            // a second can begin and end in the same whole second.
            if (error.isEmpty() && gap.to < gap.from)
                error = QStringLiteral("%1 ends before it begins").arg(fields.where());
            record.interruptions.append(gap);
        });

    // The single place where field errors turn into a refusal; a new field must be read above it.
    if (!error.isEmpty())
        return refused(error);
    return record;
}

} // namespace results

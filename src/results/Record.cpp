// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Record.h"

#include "Journal.h"
#include "io/TextEncoding.h"
#include "scoring/Scoring.h"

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

struct EndWord
{
    End end;
    QLatin1String word;
};
constexpr std::array<EndWord, 4> endWords = {{{End::Answers, QLatin1String("answers")},
                                              {End::Time, QLatin1String("time")},
                                              {End::Closed, QLatin1String("closed")},
                                              {End::Interrupted, QLatin1String("interrupted")}}};

double tenths(double seconds)
{
    return std::round(seconds * 10) / 10;
}

bool isLowerHex(const QString &text, qsizetype digits)
{
    if (text.size() != digits)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// Only the form journalTime() writes: a time without an offset, or with "Z", a zone name or
// fractions of a second, would not read back as it was written.
std::optional<QDateTime> readTime(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid() || journalTime(time) != text)
        return std::nullopt;
    return time;
}

// A value as a message shows it: as JSON writes it, and short.
QString shown(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::String: {
        QString text = value.toString();
        if (text.size() > 40)
            text = text.left(text.at(39).isHighSurrogate() ? 39 : 40) + u'…';
        return u'"' + text + u'"';
    }
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("missing");
}

bool isWhole(const QJsonValue &value, double lowest, double highest)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number == std::trunc(number) && number >= lowest && number <= highest;
}

// The fields of one JSON object, checked as they are read. Only the first fault is kept:
// once it is found the record is refused, and the values read after it do not matter.
class Fields
{
public:
    Fields(QJsonObject object, const QString &path, QString &error)
        : m_object(std::move(object)), m_path(path), m_error(error)
    {
    }

    QString text(const char *key)
    {
        const QJsonValue value = find(key);
        if (!value.isString())
            refuse(key, value, QStringLiteral("a string"));
        return value.toString();
    }

    // A string that `valid` accepts.
    template <typename Valid> QString text(const char *key, const QString &expected, Valid valid)
    {
        const QJsonValue value = find(key);
        if (!value.isString() || !valid(value.toString()))
            refuse(key, value, expected);
        return value.toString();
    }

    int whole(const char *key, int lowest, int highest, const QString &expected)
    {
        const QJsonValue value = find(key);
        if (!isWhole(value, lowest, highest)) {
            refuse(key, value, expected);
            return lowest;
        }
        return value.toInt();
    }

    int count(const char *key, int lowest = 0)
    {
        return whole(key, lowest, INT_MAX,
                     QStringLiteral("a whole number, %1 or more").arg(lowest));
    }

    double seconds(const char *key)
    {
        const QJsonValue value = find(key);
        if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0) {
            refuse(key, value, QStringLiteral("a number of seconds, 0 or more"));
            return 0;
        }
        return value.toDouble();
    }

    QDateTime time(const char *key)
    {
        const QJsonValue value = find(key);
        const std::optional<QDateTime> time =
            value.isString() ? readTime(value.toString()) : std::nullopt;
        if (!time)
            refuse(key, value,
                   QStringLiteral("a time with seconds and its UTC offset, such as "
                                  "\"2026-12-15T19:30:05+03:00\""));
        return time.value_or(QDateTime());
    }

    End end(const char *key)
    {
        const QJsonValue value = find(key);
        const std::optional<End> end =
            value.isString() ? endOfWord(value.toString()) : std::nullopt;
        if (!end)
            refuse(key, value,
                   QStringLiteral("\"answers\", \"time\", \"closed\" or \"interrupted\""));
        return end.value_or(End::Answers);
    }

    std::optional<QChar> option(const char *key)
    {
        const QJsonValue value = find(key);
        if (value.isNull())
            return std::nullopt;
        const QString letter = value.toString();
        if (value.isString() && letter.size() == 1 && scoring::optionOfLetter(letter.front()))
            return letter.front();
        refuse(key, value, QStringLiteral("А, Б, В or null"));
        return std::nullopt;
    }

    QJsonObject object(const char *key)
    {
        const QJsonValue value = find(key);
        if (!value.isObject())
            refuse(key, value, QStringLiteral("an object"));
        return value.toObject();
    }

    QJsonArray array(const char *key)
    {
        const QJsonValue value = find(key);
        if (!value.isArray())
            refuse(key, value, QStringLiteral("an array"));
        return value.toArray();
    }

    // Reads each object of the array under `key` with `read`, until the first fault.
    template <typename Read> void eachObject(const char *key, Read read)
    {
        const QJsonArray array = this->array(key);
        for (qsizetype i = 0; i < array.size() && m_error.isEmpty(); ++i) {
            const QString where = path(key) + QStringLiteral("[%1]").arg(i);
            const QJsonValue value = array.at(i);
            if (!value.isObject()) {
                m_error = QStringLiteral("%1 is %2, not an object").arg(where, shown(value));
                return;
            }
            Fields fields(value.toObject(), where, m_error);
            read(fields);
        }
    }

    // Where this object is, as messages give it.
    const QString &where() const { return m_path; }

    // The path that messages give for a field of this object, e.g. "bank"."file".
    QString path(const char *key) const
    {
        const QString quoted = u'"' + QLatin1String(key) + u'"';
        return m_path.isEmpty() ? quoted : m_path + u'.' + quoted;
    }

private:
    QJsonValue find(const char *key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined() && m_error.isEmpty())
            m_error = QStringLiteral("no field %1").arg(path(key));
        return value;
    }

    void refuse(const char *key, const QJsonValue &value, const QString &expected)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 is %2, not %3").arg(path(key), shown(value), expected);
    }

    QJsonObject m_object;
    QString m_path;
    QString &m_error;
};

io::Failure refused(const QString &reason)
{
    return {reason};
}

} // namespace

QLatin1String endWord(End end)
{
    for (const EndWord &word : endWords)
        if (word.end == end)
            return word.word;
    return {};
}

std::optional<End> endOfWord(QStringView word)
{
    for (const EndWord &known : endWords)
        if (word == known.word)
            return known.end;
    return std::nullopt;
}

QString newRecordId()
{
    std::array<quint32, 4> bits{};
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bits.data()), sizeof bits).toHex());
}

QByteArray toJson(const Record &record)
{
    QJsonArray answers;
    for (const Answer &answer : record.answers)
        answers.append(QJsonObject{
            {QStringLiteral("position"), answer.position},
            {QStringLiteral("option"),
             answer.option ? QJsonValue(QString(*answer.option)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("seconds"), tenths(answer.seconds)},
        });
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
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

io::Result<Record> parseRecord(const QByteArray &bytes)
{
    if (bytes.size() > maxRecordBytes)
        return refused(
            QStringLiteral("%1 bytes, more than the 1 MiB a record can have").arg(bytes.size()));
    // Windows editors put a byte-order mark before UTF-8 text. Qt would skip it too, but
    // taken off here it still counts in the byte offsets of messages, which are the file's.
    const QByteArrayView bom = io::utf8ByteOrderMark;
    const qsizetype skipped = bytes.startsWith(bom) ? bom.size() : 0;
    if (bytes.size() == skipped)
        return refused(QStringLiteral("empty file"));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.sliced(skipped), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refused(
            QStringLiteral("not JSON: %1 at byte %2")
                .arg(parseError.errorString(), QString::number(parseError.offset + skipped)));
    if (!document.isObject())
        return refused(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();

    // The format first: a newer one may have changed any other field.
    const QJsonValue format = object.value(QLatin1String("format"));
    if (format.isUndefined())
        return refused(QStringLiteral("no field \"format\""));
    if (!isWhole(format, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()))
        return refused(QStringLiteral("\"format\" is %1, not a whole number").arg(shown(format)));
    if (format.toDouble() > recordFormat)
        return refused(
            QStringLiteral("format %1 is newer than this program reads").arg(shown(format)));
    if (format.toDouble() < recordFormat)
        return refused(QStringLiteral("\"format\" is %1, not 1").arg(shown(format)));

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
            return grade.size() == 1 && grade[0] >= u'2' && grade[0] <= u'5';
        });
    record.answered = top.count("answered");
    record.questions = top.count("questions");

    Fields bank(top.object("bank"), top.path("bank"), error);
    record.bank.file = bank.text("file");
    // Empty when the bank could not be read again to sum it: the record is kept all the same.
    record.bank.sha256 =
        bank.text("sha256", QStringLiteral("64 lowercase hex digits or empty"),
                  [](const QString &sum) { return sum.isEmpty() || isLowerHex(sum, 64); });
    record.bank.blocks = bank.count("blocks");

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
            if (error.isEmpty() && gap.to < gap.from)
                error = QStringLiteral("%1 ends before it begins").arg(fields.where());
            record.interruptions.append(gap);
        });

    if (!error.isEmpty())
        return refused(error);
    return record;
}

} // namespace results

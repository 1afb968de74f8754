// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HelperChecks.h"
#include "results/Record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimeZone>

using results::Answer;
using results::End;
using results::Record;

namespace {

// Tests how the record of an attempt is written as JSON and read back. sampleRecord() gives one
// valid record; the with...() helpers turn it into a QJsonObject, alter one field and write it out
// again, so that a refused row differs from an accepted file in one place. The data slots build
// bytes from these helpers, and the slots of the same name pass them to results::parseRecord() and
// look at the record or at the words of the failure. sameRecord() decides what counts as read back
// unchanged.
QDateTime at(int hour, int minute, int second, int offsetSeconds)
{
    return QDateTime(QDate(2026, 12, 15), QTime(hour, minute, second), QTimeZone(offsetSeconds));
}

// Answers as an attempt gives them: bank positions out of order, and blocks left unanswered
// when the time ran out.
const QList<Answer> askedAnswers = {
    {7, u'Б', 12.3}, {1, u'А', 0.0},          {20, std::nullopt, 45.5},
    {3, u'В', 3.1},  {14, std::nullopt, 0.1},
};

// The base of the tests below. It must itself be acceptable to parseRecord(), or the refusals
// would prove nothing about the field they alter; the row "as written" in accepts_data() checks
// that.
Record sampleRecord()
{
    Record record;
    record.id = QStringLiteral("0123456789abcdef0123456789abcdef");
    record.name = QStringLiteral("Орлова Анна");
    record.course = 2;
    record.started = at(19, 30, 5, 3 * 3600);
    record.ended = at(19, 48, 51, 3 * 3600);
    record.end = End::Answers;
    record.points = 6;
    record.grade = QStringLiteral("2");
    record.answered = 5;
    record.questions = 5;
    record.bank = {
        QStringLiteral("Quest2.bse"),
        QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"), 20};
    record.answers = askedAnswers;
    record.leftCount = 2;
    // One decimal place, as in askedAnswers: toJson() rounds seconds to tenths, so a finer value
    // would not read back equal.
    record.leftSeconds = 14.2;
    record.host = QStringLiteral("class-pc-07");
    record.program = QStringLiteral("kurstest 0.1.0");
    return record;
}

// Field by field, so that a failure names the field. A QDateTime compares instants only:
// the offset each time was taken in is compared as well.
bool sameRecord(const Record &actual, const Record &expected)
{
    HELPER_COMPARE(actual.id, expected.id);
    HELPER_COMPARE(actual.name, expected.name);
    HELPER_COMPARE(actual.course, expected.course);
    HELPER_COMPARE(actual.started, expected.started);
    HELPER_COMPARE(actual.started.offsetFromUtc(), expected.started.offsetFromUtc());
    HELPER_COMPARE(actual.ended, expected.ended);
    HELPER_COMPARE(actual.ended.offsetFromUtc(), expected.ended.offsetFromUtc());
    HELPER_VERIFY(actual.end == expected.end);
    HELPER_COMPARE(actual.points, expected.points);
    HELPER_COMPARE(actual.grade, expected.grade);
    HELPER_COMPARE(actual.answered, expected.answered);
    HELPER_COMPARE(actual.questions, expected.questions);
    HELPER_COMPARE(actual.bank.file, expected.bank.file);
    HELPER_COMPARE(actual.bank.sha256, expected.bank.sha256);
    HELPER_COMPARE(actual.bank.blocks, expected.bank.blocks);
    // Compared before the loop, which uses one index for both lists.
    HELPER_COMPARE(actual.answers.size(), expected.answers.size());
    for (qsizetype i = 0; i < actual.answers.size(); ++i) {
        HELPER_COMPARE(actual.answers[i].position, expected.answers[i].position);
        // The dash stands for no option. It cannot hide a difference, since the parser takes only
        // А, Б, В or null here.
        HELPER_COMPARE(actual.answers[i].option.value_or(u'-'),
                       expected.answers[i].option.value_or(u'-'));
        HELPER_COMPARE(actual.answers[i].seconds, expected.answers[i].seconds);
    }
    HELPER_COMPARE(actual.leftCount, expected.leftCount);
    HELPER_COMPARE(actual.leftSeconds, expected.leftSeconds);
    HELPER_COMPARE(actual.host, expected.host);
    HELPER_COMPARE(actual.program, expected.program);
    return true;
}

// Goes through toJson(), so that the altered files start from what the program writes and not from
// a second description of the format.
QJsonObject sampleObject()
{
    return QJsonDocument::fromJson(results::toJson(sampleRecord())).object();
}

// QJsonObject keeps its keys sorted, so an altered record has its fields in alphabetical order,
// whatever order toJson() wrote them in. The parser has to find fields by name.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The sample record's JSON with one field set, or taken out when `value` is undefined.
void put(QJsonObject &object, const char *key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(QLatin1String(key));
    else
        object.insert(QLatin1String(key), value);
}

QByteArray withField(const char *key, const QJsonValue &value)
{
    QJsonObject object = sampleObject();
    put(object, key, value);
    return compact(object);
}

// The same within the object "bank" or "left_window".
QByteArray withInner(const char *outer, const char *key, const QJsonValue &value)
{
    QJsonObject object = sampleObject();
    QJsonObject inner = object.value(QLatin1String(outer)).toObject();
    put(inner, key, value);
    // toObject() gave a copy, so the changed inner object has to be put back into the outer one.
    object.insert(QLatin1String(outer), inner);
    return compact(object);
}

// The index counts from 0 and must lie within the five sample answers, as replace() needs an
// existing element. It is the number the parser shows in brackets: withAnswer(4, "option", ...)
// leads to "answers"[4]."option".
QByteArray withAnswer(int index, const char *key, const QJsonValue &value)
{
    QJsonObject object = sampleObject();
    QJsonArray answers = object.value(QLatin1String("answers")).toArray();
    QJsonObject answer = answers.at(index).toObject();
    put(answer, key, value);
    answers.replace(index, answer);
    object.insert(QLatin1String("answers"), answers);
    return compact(object);
}

// Spaces after the closing brace are still valid JSON, so only the length can decide whether the
// file is taken. The size must be no less than that of the sample's own JSON.
QByteArray paddedTo(qsizetype size)
{
    QByteArray bytes = results::toJson(sampleRecord());
    return bytes + QByteArray(size - bytes.size(), ' ');
}

// Two different cases for the parser: an undefined value makes put() drop the key, which is
// refused with "no field", while a null keeps the key, which is refused with "is null" or, for an
// option, accepted.
const QJsonValue missing(QJsonValue::Undefined);
const QJsonValue null(QJsonValue::Null);

// Every value anywhere in the document, for checks that must hold for all of them.
void collectValues(const QJsonValue &value, QList<QJsonValue> &values)
{
    // An object or array is added itself and then its contents, to any depth. Field names are not
    // collected; writtenFields() compares those with exact lists.
    values.append(value);
    if (value.isObject())
        for (const QJsonValue &inner : value.toObject())
            collectValues(inner, values);
    if (value.isArray())
        for (const QJsonValue &inner : value.toArray())
            collectValues(inner, values);
}

// Field names as QJsonObject::keys() lists them.
QStringList sorted(std::initializer_list<const char *> names)
{
    QStringList keys;
    for (const char *name : names)
        keys.append(QLatin1String(name));
    // QJsonObject::keys() returns sorted names, so the expected ones may be listed in any order
    // and are sorted here.
    keys.sort();
    return keys;
}

} // namespace

// Lets End be a column type in the data slots and be fetched again with QFETCH.
Q_DECLARE_METATYPE(results::End)

// The record of an attempt and its JSON: what is written, that it reads back as it was,
// and why a damaged or foreign file is refused.
class TestRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The names hold what JSON must escape or encode with care: quotes, backslashes, a tab, a
    // newline, a character outside the basic plane, and text that looks like JSON itself.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<End>("end");
        QTest::addColumn<int>("offset"); // seconds from UTC
        QTest::addColumn<int>("asked");  // answers kept, from the start of askedAnswers
        QTest::newRow("answers, Moscow")
            << "Орлова \"Аня\" C:\\Users\\" << End::Answers << 3 * 3600 << 5;
        QTest::newRow("time, New York")
            << "O'Brien \\\"Jr\\\"\tsecond\nline" << End::Time << -5 * 3600 << 3;
        QTest::newRow("closed before the first answer, UTC")
            << "Ёлкин 🎓 {\"x\":1}" << End::Closed << 0 << 0;
        // An offset of 20700 seconds, +05:45, shows that the minutes of the offset survive and not
        // just its hours.
        QTest::newRow("quarter-hour offset") << "Иванов" << End::Answers << 5 * 3600 + 45 * 60 << 5;
    }

    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(End, end);
        QFETCH(int, offset);
        QFETCH(int, asked);
        Record record = sampleRecord();
        record.name = name;
        record.end = end;
        // Ten minutes before midnight local time: with the New York offset of -5 hours the instant
        // is 04:50 UTC of the next day, so mixing up local and UTC dates would show.
        record.started = at(23, 50, 0, offset);
        record.ended = at(23, 59, 59, offset);
        // Only the list is cut short, to 5, 3 or 0 answers; `answered` and `questions` stay 5. The
        // parser therefore must not compare these counts with the list, a check that the report
        // makes instead.
        record.answers = askedAnswers.first(asked);

        const io::Result<Record> parsed = results::parseRecord(results::toJson(record));
        // failure() is asked for only when there is one.
        QVERIFY2(parsed.ok(), parsed.ok() ? "" : qPrintable(parsed.failure().words));
        QVERIFY(sameRecord(parsed.value(), record));
    }

    // The fields as others read them: exactly these names, and nothing that tells which
    // answer was right.
    void writtenFields()
    {
        Record record = sampleRecord();
        // The newline in the name must be written as an escape. The checks below find a single
        // newline byte, the one that ends the file.
        record.name = QStringLiteral("Орлова\nАнна");
        record.answers[0].seconds = 12.34;
        // Rounded and not cut off: 7.06 must be written as 7.1, while 12.34 above becomes 12.3.
        record.leftSeconds = 7.06;
        const QByteArray json = results::toJson(record);
        QVERIFY(json.endsWith('\n'));
        QCOMPARE(json.count('\n'), 1);
        QVERIFY2(json.contains(QStringLiteral("\"Б\"").toUtf8()), json.constData());

        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(object.keys(), sorted({"format", "id", "name", "course", "started", "ended", "end",
                                        "points", "grade", "answered", "questions", "bank",
                                        "answers", "left_window", "host", "program"}));
        const QJsonObject bank = object.value(QLatin1String("bank")).toObject();
        QCOMPARE(bank.keys(), sorted({"file", "sha256", "blocks"}));
        const QJsonObject left = object.value(QLatin1String("left_window")).toObject();
        QCOMPARE(left.keys(), sorted({"count", "seconds"}));
        const QJsonArray answers = object.value(QLatin1String("answers")).toArray();
        QCOMPARE(answers.size(), askedAnswers.size());
        for (const QJsonValue &answer : answers)
            QCOMPARE(answer.toObject().keys(), sorted({"position", "option", "seconds"}));

        QCOMPARE(object.value(QLatin1String("format")), QJsonValue(1));
        QCOMPARE(object.value(QLatin1String("started")).toString(),
                 QStringLiteral("2026-12-15T19:30:05+03:00"));
        QCOMPARE(object.value(QLatin1String("end")).toString(), QStringLiteral("answers"));
        QCOMPARE(answers[0].toObject().value(QLatin1String("option")),
                 QJsonValue(QStringLiteral("Б")));
        QCOMPARE(answers[0].toObject().value(QLatin1String("seconds")), QJsonValue(12.3));
        // An answer without an option has the field with a null in it. A missing field would come
        // back as undefined, for which isNull() is false.
        QVERIFY(answers[2].toObject().value(QLatin1String("option")).isNull());
        QCOMPARE(left.value(QLatin1String("seconds")), QJsonValue(7.1));

        QList<QJsonValue> values;
        collectValues(object, values);
        static const QRegularExpression judged(QStringLiteral("correct|right|wrong|key"),
                                               QRegularExpression::CaseInsensitiveOption);
        for (const QJsonValue &value : values) {
            // A boolean could only be a verdict here, so there must be none. For values that are
            // not strings, toString() below gives an empty text, which matches nothing.
            QVERIFY2(!value.isBool(), json.constData());
            QVERIFY2(!value.toString().contains(judged), qPrintable(value.toString()));
        }
    }

    void accepts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray json = results::toJson(sampleRecord());
        QTest::newRow("as written") << json;
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + json;
        QTest::newRow("trailing whitespace") << json + "\r\n \t\r\n";
        // Unknown fields are added at three levels, in the record, in "bank" and in the first
        // answer. The parser must pass over them, so that a later program can add fields without
        // locking out this one.
        QJsonObject later = sampleObject();
        later.insert(QLatin1String("teacher_note"), QJsonObject{{QStringLiteral("seen"), 3}});
        QJsonObject bank = later.value(QLatin1String("bank")).toObject();
        bank.insert(QLatin1String("bytes"), 4096);
        later.insert(QLatin1String("bank"), bank);
        QJsonArray answers = later.value(QLatin1String("answers")).toArray();
        QJsonObject answer = answers.at(0).toObject();
        answer.insert(QLatin1String("shown_at"), QStringLiteral("19:30:07"));
        answers.replace(0, answer);
        later.insert(QLatin1String("answers"), answers);
        QTest::newRow("fields of a later version") << compact(later);
        // The limit itself is still accepted; refuses_data() has the file one byte longer.
        QTest::newRow("exactly 1 MiB") << paddedTo(results::maxRecordBytes);
    }

    void accepts()
    {
        QFETCH(QByteArray, bytes);
        const io::Result<Record> parsed = results::parseRecord(bytes);
        QVERIFY2(parsed.ok(), parsed.ok() ? "" : qPrintable(parsed.failure().words));
        QVERIFY(sameRecord(parsed.value(), sampleRecord()));
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Only a fragment, because a JSON syntax error carries Qt's own wording after "not JSON:
        // ".
        QTest::addColumn<QString>("reason"); // the error holds it
        const QByteArray json = results::toJson(sampleRecord());

        QTest::newRow("empty file") << QByteArray() << "empty file";
        // The mark is taken off before the test for emptiness, so these three bytes count as an
        // empty file and not as bad JSON.
        QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << "empty file";
        QTest::newRow("not JSON") << QByteArray("name=Орлова\n") << "not JSON: ";
        // The position is counted in the file and not in the text after the mark: three bytes of
        // the mark, then the digit 1 as the eleventh byte of the object, makes 14.
        QTest::newRow("offset counts the byte-order mark")
            << QByteArray("\xEF\xBB\xBF{\"format\" 1}")
            << "not JSON: missing name separator at byte 14";
        QTest::newRow("truncated") << json.first(json.size() / 2) << "not JSON: ";
        // Whitespace may follow the object, but not a second one, as would happen if a record were
        // appended to an existing file.
        QTest::newRow("two objects") << json + json << "not JSON: ";
        QTest::newRow("array") << QByteArray("[" + json + "]") << "not a JSON object";
        // 1 MiB is 1048576 bytes, so this is the smallest file that is too large.
        QTest::newRow("oversize") << paddedTo(results::maxRecordBytes + 1)
                                  << "1048577 bytes, more than the 1 MiB";

        QTest::newRow("no format") << withField("format", missing) << "no field \"format\"";
        // A newer format has a message of its own, so that the user learns the program is too old
        // and the file is not damaged. Format 0 below gets the plain "not 1".
        QTest::newRow("format 2") << withField("format", 2)
                                  << "format 2 is newer than this program reads";
        QTest::newRow("format as a string") << withField("format", QStringLiteral("1"))
                                            << "\"format\" is \"1\", not a whole number";
        QTest::newRow("format 1.5") << withField("format", 1.5) << "\"format\" is 1.5, not a whole";
        QTest::newRow("format 0") << withField("format", 0) << "\"format\" is 0, not 1";

        QTest::newRow("no id") << withField("id", missing) << "no field \"id\"";
        // 31 digits, one too few.
        QTest::newRow("id too short")
            << withField("id", QStringLiteral("0123456789abcdef0123456789abcde"))
            << "\"id\" is \"0123456789abcdef0123456789abcde\", not 32";
        QTest::newRow("id in capitals")
            << withField("id", QStringLiteral("0123456789ABCDEF0123456789ABCDEF"))
            << "not 32 lowercase hex";
        QTest::newRow("id not hex")
            << withField("id", QStringLiteral("0123456789abcdef0123456789abcdeg"))
            << "not 32 lowercase hex";
        QTest::newRow("name a number") << withField("name", 5) << "\"name\" is 5, not a string";
        QTest::newRow("no course") << withField("course", missing) << "no field \"course\"";
        QTest::newRow("course 3") << withField("course", 3) << "\"course\" is 3, not 1 or 2";
        // Types are not converted: a number in quotes is refused even though its digits would be
        // valid. The same holds for a grade, which must be a string, and for "blocks" and
        // "seconds", which must be numbers.
        QTest::newRow("course a string")
            << withField("course", QStringLiteral("1")) << "\"course\" is \"1\", not 1 or 2";
        QTest::newRow("time without offset")
            << withField("started", QStringLiteral("2026-12-15T19:30:05"))
            << "\"started\" is \"2026-12-15T19:30:05\", not a "
               "time with seconds and its UTC offset";
        // Z is refused although the round trip covers an offset of zero, so the writer has to give
        // zero as a numeric offset.
        QTest::newRow("time in UTC as Z")
            << withField("ended", QStringLiteral("2026-12-15T16:30:05Z")) << "\"ended\" is \"2026-";
        QTest::newRow("time without seconds")
            << withField("ended", QStringLiteral("2026-12-15T19:30+03:00"))
            << "\"ended\" is \"2026-";
        // The form is right but February has no 30th day, so the date itself must be checked too.
        QTest::newRow("no such day")
            << withField("started", QStringLiteral("2026-02-30T19:30:05+03:00"))
            << "\"started\" is \"2026-";
        QTest::newRow("end unknown") << withField("end", QStringLiteral("finished"))
                                     << "\"end\" is \"finished\", not \"answers\", \"time\"";
        QTest::newRow("points negative")
            << withField("points", -2) << "\"points\" is -2, not a whole number, 0 or more";
        QTest::newRow("answered a fraction")
            << withField("answered", 4.5) << "\"answered\" is 4.5, not a whole number";
        QTest::newRow("questions null") << withField("questions", null) << "\"questions\" is null";
        QTest::newRow("grade 6") << withField("grade", QStringLiteral("6"))
                                 << "\"grade\" is \"6\", not \"5\"";
        QTest::newRow("grade a number") << withField("grade", 5) << "\"grade\" is 5, not \"5\"";
        QTest::newRow("no host") << withField("host", missing) << "no field \"host\"";

        QTest::newRow("bank an array") << withField("bank", QJsonArray()) << "\"bank\" is an array";
        QTest::newRow("no bank sha256")
            << withInner("bank", "sha256", missing) << "no field \"bank\".\"sha256\"";
        // The message shows the one other value allowed: an empty text.
        QTest::newRow("sha256 too short")
            << withInner("bank", "sha256", QStringLiteral("9f86d081"))
            << "\"bank\".\"sha256\" is \"9f86d081\", not 64 lowercase hex digits or empty";
        QTest::newRow("blocks a string") << withInner("bank", "blocks", QStringLiteral("20"))
                                         << "\"bank\".\"blocks\" is \"20\", not a whole";

        QTest::newRow("no answers") << withField("answers", missing) << "no field \"answers\"";
        QTest::newRow("answers an object")
            << withField("answers", QJsonObject()) << "\"answers\" is an object, not an array";
        QTest::newRow("answer a number")
            << withField("answers", QJsonArray{7}) << "\"answers\"[0] is 7, not an object";
        // The Latin A looks the same as the Cyrillic А but is another character. Taking it would
        // give an answer that never equals the key.
        QTest::newRow("Latin option") << withAnswer(4, "option", QStringLiteral("A"))
                                      << "\"answers\"[4].\"option\" is \"A\", not А, Б, В or null";
        QTest::newRow("lowercase Cyrillic option") << withAnswer(1, "option", QStringLiteral("а"))
                                                   << "\"answers\"[1].\"option\" is \"а\", not";
        QTest::newRow("two letters")
            << withAnswer(0, "option", QStringLiteral("БВ")) << "is \"БВ\", not А";
        // Null means that nothing was chosen; leaving the field out is an error, as the two must
        // not be confused.
        QTest::newRow("no option")
            << withAnswer(2, "option", missing) << "no field \"answers\"[2].\"option\"";
        // Positions count from 1, unlike the index in the brackets.
        QTest::newRow("position 0")
            << withAnswer(3, "position", 0)
            << "\"answers\"[3].\"position\" is 0, not a whole number, 1 or more";
        QTest::newRow("negative seconds")
            << withAnswer(0, "seconds", -0.5) << "\"answers\"[0].\"seconds\" is -0.5, not a number";
        QTest::newRow("seconds a string") << withAnswer(0, "seconds", QStringLiteral("12.3"))
                                          << "\"answers\"[0].\"seconds\" is \"12.3\"";

        QTest::newRow("no left_window")
            << withField("left_window", missing) << "no field \"left_window\"";
        QTest::newRow("left count negative") << withInner("left_window", "count", -1)
                                             << "\"left_window\".\"count\" is -1, not a whole";
        QTest::newRow("left seconds negative") << withInner("left_window", "seconds", -3)
                                               << "\"left_window\".\"seconds\" is -3, not a number";
    }

    void refuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const io::Result<Record> parsed = results::parseRecord(bytes);
        // Must pass before failure() is read in the next line.
        QVERIFY(!parsed.ok());
        QVERIFY2(parsed.failure().words.contains(reason), qPrintable(parsed.failure().words));
    }

    // Ids from several machines must never meet: 128 random bits, every digit of them drawn.
    void newRecordId()
    {
        static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
        // One set for each place in the id, holding the digits seen there over all the draws.
        QList<QSet<QChar>> digitsSeen(32);
        QSet<QString> ids;
        for (int i = 0; i < 64; ++i) {
            const QString id = results::newRecordId();
            QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
            ids.insert(id);
            for (int k = 0; k < 32; ++k)
                digitsSeen[k].insert(id[k]);
        }
        QCOMPARE(ids.size(), 64);
        // A place that is always the same digit would be a fixed part of the id. With 64 random
        // draws the chance of that happening to a drawn digit is 1 in 16 to the power of 63.
        for (int k = 0; k < 32; ++k)
            QVERIFY2(digitsSeen[k].size() > 1, qPrintable(QString::number(k)));

        Record record = sampleRecord();
        record.id = results::newRecordId();
        // The new id must also suit the parser, whose rule is the same as `form`: 32 lowercase hex
        // digits.
        QVERIFY(results::parseRecord(results::toJson(record)).ok());
    }
};

// The record code is tested without a window system, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestRecord)
#include "tst_record.moc"

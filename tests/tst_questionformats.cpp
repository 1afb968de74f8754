// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QuestionValues.h"
#include "TestFolder.h"
#include "questions/Aiken.h"
#include "questions/Gift.h"
#include "questions/Import.h"

#include <QTest>

#include <sys/stat.h>

using questions::Finding;
using questions::Format;
using questions::Question;

// Tests how question files of several formats are recognised, read into Question values and
// written out again. Fixtures, generated bytes and special files go through readQuestionFile,
// while recognise is given bare lines. Exported sets go through giftText or aikenText and come
// back through readGift or readAiken. A question that does not fit is left out with a Finding at
// its line and the others are still taken; a file refused as a whole gives a failed Result. The
// metatype declarations let Format, and an optional one, stand in test columns.
Q_DECLARE_METATYPE(Format)
Q_DECLARE_METATYPE(std::optional<Format>)

namespace {

// KURSTEST_TEST_DATA must be a string literal, since the slash is joined to it at compile time.
QString fixture(const char *name)
{
    return QStringLiteral(KURSTEST_TEST_DATA "/") + QLatin1String(name);
}

Finding leftOut(int line, const QString &reason)
{
    return questions::error(line, u"question left out: "_qs + reason);
}

} // namespace

// What comes in from each kind of file teachers have, and what is left out, at which line.
class TestQuestionFormats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void import_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Format>("format");
        QTest::addColumn<QList<Question>>("taken");
        // Runs in step with taken, one starting line for each question, so a left-out question
        // adds to neither list.
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QList<Finding>>("findings");

        QTest::newRow("Aiken")
            << fixture("aiken_mixed.txt") << Format::Aiken
            << QList<Question>{question(u"Сколько бит в байте?"_qs, {u"4"_qs, u"8"_qs, u"16"_qs},
                                        1),
                               question(u"Какая планета ближе всех к Солнцу?"_qs,
                                        {u"Меркурий"_qs, u"Венера"_qs, u"Марс"_qs}, 0),
                               question(u"Столица Франции — это какой город?"_qs,
                                        {u"Париж"_qs, u"Лион"_qs, u"Марсель"_qs}, 0),
                               // "ANSWER: B" in Latin names the Cyrillic "В)".
                               question(u"Выберите простое число."_qs, {u"4"_qs, u"6"_qs, u"7"_qs},
                                        2)}
            << QList<int>{1, 7, 12, 19}
            << QList<Finding>{
                   questions::warning(12, u"the question takes 2 lines, and Aiken wants one: "
                                          u"they are joined with spaces"_qs),
                   leftOut(25, u"4 options: a kurstest question has 3"_qs),
                   leftOut(32, u"no ANSWER line after its options"_qs),
                   leftOut(37, u"\"ANSWER: A, B\" is not one letter: a kurstest question has "
                               u"one right answer"_qs),
                   leftOut(43, u"\"ANSWER: D\" names none of the options"_qs)};

        QTest::newRow("GIFT")
            << fixture("gift_mixed.txt") << Format::Gift
            << QList<Question>{question(u"Сколько бит в байте?"_qs, {u"4"_qs, u"8"_qs, u"16"_qs},
                                        1),
                               question(u"Что выведет printf(\"a{b}\"): ?"_qs,
                                        {u"a{b}"_qs, u"ab"_qs, u"a\\b"_qs}, 0),
                               question(u"Москва — _____ России."_qs,
                                        {u"столица"_qs, u"деревня"_qs, u"село"_qs}, 0),
                               question(u"Какой тег делает текст жирным?"_qs,
                                        {u"<b>"_qs, u"<i>"_qs, u"<u>"_qs}, 0)}
            << QList<int>{4, 10, 12, 14}
            << QList<Finding>{
                   questions::warning(4, u"feedback dropped: a bank has none"_qs),
                   questions::warning(12, u"the answers stand inside the question: it shows "
                                          u"_____ in their place"_qs),
                   questions::warning(14, u"an [html] question: its tags are dropped"_qs),
                   leftOut(16, u"a numeric question ({#…}): not multiple choice"_qs),
                   leftOut(18, u"a true/false question ({T} or {F}): not multiple choice"_qs),
                   leftOut(20, u"a short-answer question (only = answers): not multiple "
                               u"choice"_qs),
                   leftOut(22, u"an essay question ({}): not multiple choice"_qs),
                   leftOut(24, u"a matching question (->): not multiple choice"_qs),
                   leftOut(26, u"2 right answers (=): a kurstest question has one"_qs),
                   leftOut(28, u"4 answers: a kurstest question has 3"_qs),
                   leftOut(30, u"answer weights (%…%): a kurstest question has one right "
                               u"answer and no part marks"_qs)};

        // "C++" comes out whole as the right option: its own pluses are neither cut off nor
        // counted as marks. The question with two marks names both lines, so that a teacher can
        // find the extra one.
        QTest::newRow("marked text")
            << fixture("marked_mixed.txt") << Format::MarkedText
            << QList<Question>{question(u"Сколько бит в байте?"_qs, {u"4"_qs, u"8"_qs, u"16"_qs},
                                        1),
                               question(u"Какой язык компилируется?"_qs,
                                        {u"C++"_qs, u"Python"_qs, u"Bash"_qs}, 0),
                               question(u"Столица Франции:"_qs,
                                        {u"Лион"_qs, u"Марсель"_qs, u"Париж"_qs}, 2)}
            << QList<int>{1, 6, 11}
            << QList<Finding>{leftOut(16, u"2 options marked right (lines 17, 18): a kurstest "
                                          u"question has one right answer"_qs),
                              leftOut(21, u"4 options: a kurstest question has 3"_qs),
                              leftOut(27, u"no option marked right with + or *"_qs)};
    }

    void import()
    {
        QFETCH(QString, file);
        QFETCH(Format, format);
        QFETCH(QList<Question>, taken);
        QFETCH(QList<int>, lines);
        QFETCH(QList<Finding>, findings);

        // The course serves a bank, whose right answers come from a key. The files here mark their
        // own.
        const io::Result<questions::QuestionFile> read =
            questions::readQuestionFile(file, scoring::Course::First);
        // QVERIFY2 may evaluate its message even when the check passes, so failure() is asked for
        // only when there is one.
        QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.failure().words));
        QCOMPARE(read.value().format, format);
        QCOMPARE(read.value().encoding, io::TextEncoding::Utf8);
        QCOMPARE(read.value().questions, taken);
        QCOMPARE(read.value().lines, lines);
        QCOMPARE(read.value().findings, findings);
    }

    // Files that are no question files at all are refused whole, with the reason.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("words");
        QFile png(fixture("not_text.png"));
        QVERIFY(png.open(QIODevice::ReadOnly));
        QTest::newRow("a picture")
            << png.readAll() << u"not a text file: control character U+001A on line 2"_qs;
        // The length keeps the bytes after the NUL: nine for the first line with its LF, then
        // seven more, 16 in all.
        QTest::newRow("a NUL byte")
            << QByteArray("Question\nA) a\0b\n", 16) << u"not a text file: a NUL byte on line 2"_qs;
        // C2 followed by EE is not valid UTF-8, as a continuation byte must lie between 80 and BF.
        // That leaves Windows-1251, where 98 is the one byte with no character, so neither
        // encoding fits.
        QTest::newRow("neither UTF-8 nor Windows-1251")
            << QByteArray("\xC2\xEE\xEF\xF0\xEE\xF1\n\x98\n")
            << u"not a text file: byte 0x98 on line 2 is no Windows-1251 character, and the "
               u"file is not UTF-8 either"_qs;
        // Prose passes the checks on bytes and encoding, and is refused only because its lines
        // have the shape of no known format.
        QTest::newRow("plain prose")
            << QByteArray("Dear colleagues,\n\nthe test is on Monday.\n")
            << u"not a kind of question file kurstest-editor knows: neither a kurstest bank, "
               u"nor Aiken, GIFT or marked text"_qs;
        // The size limit holds for any file brought in, not just for one named as a bank.
        QTest::newRow("larger than a bank may be")
            << QByteArray(16 * 1024 * 1024 + 1, 'x')
            << u"larger than 16 MB: the program refuses it"_qs;
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, words);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(u"in.txt"_qs, bytes));
        const io::Result<questions::QuestionFile> read =
            questions::readQuestionFile(folder.path(u"in.txt"_qs), scoring::Course::First);
        QVERIFY(!read.ok());
        QCOMPARE(read.failure().words, words);
    }

    // What a student may leave at a name in a shared folder: a pipe is refused at once,
    // never waited on; a link is followed, as the teacher's own may be.
    void whatStandsAtTheName_data()
    {
        QTest::addColumn<QString>("stands");
        QTest::addColumn<QString>("words"); // empty: read
        QTest::newRow("a link to an Aiken file") << u"link"_qs << QString();
        QTest::newRow("a pipe") << u"pipe"_qs << u"not a regular file"_qs;
        QTest::newRow("a link to a pipe") << u"link to pipe"_qs << u"not a regular file"_qs;
        QTest::newRow("a dangling link") << u"dangling"_qs << u"no such file"_qs;
    }

    void whatStandsAtTheName()
    {
        QFETCH(QString, stands);
        QFETCH(QString, words);
        TestFolder folder;
        QVERIFY(folder.isValid());
        // The letters here are all Latin, so "ANSWER: B" is the second option, index 1.
        QVERIFY(folder.write(u"real.txt"_qs, "q\nA. a\nB. b\nC. c\nANSWER: B\n"));
        // Nobody writes to this pipe, so a plain open for reading would wait without end and hang
        // the test. It is made for each row, though only "link to pipe" points at it. encodeName
        // gives the C call the path in the file system's own encoding.
        QVERIFY(::mkfifo(QFile::encodeName(folder.path(u"fifo"_qs)).constData(), 0600) == 0);
        const QString in = folder.path(u"in.txt"_qs);
        // Either a pipe itself stands at the name, or a link does: to the real file, to the pipe,
        // or to "gone", which is never made and so leaves the link dangling.
        if (stands == u"pipe")
            QVERIFY(::mkfifo(QFile::encodeName(in).constData(), 0600) == 0);
        else
            QVERIFY(QFile::link(stands == u"link"_qs           ? folder.path(u"real.txt"_qs)
                                : stands == u"link to pipe"_qs ? folder.path(u"fifo"_qs)
                                                               : folder.path(u"gone"_qs),
                                in));
        const io::Result<questions::QuestionFile> read =
            questions::readQuestionFile(in, scoring::Course::First);
        // An empty words column means that the file must be read. The row then checks the question
        // itself, to show that the link led to the real file.
        if (words.isEmpty()) {
            QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.failure().words));
            QCOMPARE(read.value().questions.size(), 1);
            QCOMPARE(read.value().questions.first().right, std::optional<int>(1));
        } else {
            QVERIFY(!read.ok());
            QCOMPARE(read.failure().words, words);
        }
    }

    void recognise_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<std::optional<Format>>("format");
        // Braces, = and ~ are GIFT's signs too, but a block of four lines with А), Б) and В) in
        // their places is a bank first.
        QTest::newRow("a bank of C++, braces and all")
            << QStringList{u"Что делает int f() { return 0; }?"_qs, u"А) ничего"_qs,
                           u"Б) возвращает 0"_qs, u"В) {=x ~y}"_qs}
            << std::optional<Format>(Format::Bank);
        // With no letters to go by, the count decides: eight plain lines make two blocks of four.
        QTest::newRow("a bank whose options lost their letters")
            << QStringList{u"q1"_qs, u"a"_qs, u"b"_qs, u"c"_qs, u"q2"_qs, u"a"_qs, u"b"_qs, u"c"_qs}
            << std::optional<Format>(Format::Bank);
        // The first four lines alone would pass for a bank block. The ANSWER line after them makes
        // the file Aiken.
        QTest::newRow("Aiken with the bank's own letters")
            << QStringList{u"q"_qs, u"А) a"_qs, u"Б) b"_qs, u"В) c"_qs, u"ANSWER: Б"_qs}
            << std::optional<Format>(Format::Aiken);
        QTest::newRow("GIFT by its title")
            << QStringList{u"::t:: a question"_qs} << std::optional<Format>(Format::Gift);
        // The comment line is passed over, and the brace that opens on the question's line is
        // followed to the answers below it.
        QTest::newRow("GIFT by its answers on the next line")
            << QStringList{u"// comment"_qs, u"q {"_qs, u"  ~a"_qs, u"  =b"_qs, u"}"_qs}
            << std::optional<Format>(Format::Gift);
        // These four lines have the size of a bank block as well, so a mark on an option has to
        // outweigh the count.
        QTest::newRow("marked text with a star") << QStringList{u"q"_qs, u"a"_qs, u"*b"_qs, u"c"_qs}
                                                 << std::optional<Format>(Format::MarkedText);
        // An empty pair of braces and an arrow are how GIFT writes essay and matching questions,
        // yet here they are only code. The expected value is an empty optional: no format.
        QTest::newRow("code in a question is no GIFT")
            << QStringList{u"int main() {}"_qs, u"q -> x"_qs, u""_qs, u"text"_qs}
            << std::optional<Format>();
    }

    void recognise()
    {
        QFETCH(QStringList, lines);
        QFETCH(std::optional<Format>, format);
        QCOMPARE(questions::recognise(lines), format);
    }

    // Questions go to Moodle and back as they were, GIFT's special characters and all.
    void exportsReadBack_data()
    {
        QTest::addColumn<bool>("gift");
        QTest::newRow("Aiken") << false;
        QTest::newRow("GIFT") << true;
    }

    void exportsReadBack()
    {
        QFETCH(bool, gift);
        // The second question holds each character GIFT escapes, and two of its options begin with
        // = and ~, which unescaped would start new answers.
        QList<Question> set = {
            question(u"Сколько бит в байте?"_qs, {u"4"_qs, u"8"_qs, u"16"_qs}, 1),
            question(u"Что значит a = b: {x} ~ #y \\ z?"_qs,
                     {u"=1"_qs, u"~2 # нет"_qs, u"a\\b {c}"_qs}, 2),
            question(u"Все ответы верны?"_qs, {u"да"_qs, u"нет"_qs, u"все ответы верны"_qs}, 0)};
        // Aiken has no escapes: its options are plain text after "A) ".
        if (!gift)
            set.remove(1);
        // A question without a right option is added to what is exported but not to what is
        // expected back. The exporters must leave it out completely: written without an ANSWER
        // line, it would come back from Aiken as a finding.
        Question unscored = set.first();
        unscored.right.reset();
        const QByteArray bytes = gift ? questions::giftText(set + QList<Question>{unscored})
                                      : questions::aikenText(set + QList<Question>{unscored});
        // The readers take lines without their ends. Splitting at CR LF also checks the line ends,
        // since text with bare LF would arrive as a single line.
        const QStringList lines = QString::fromUtf8(bytes).split(u"\r\n"_qs);
        const questions::QuestionFile back =
            gift ? questions::readGift(lines) : questions::readAiken(lines);
        QCOMPARE(back.findings, QList<Finding>{});
        QCOMPARE(back.questions, set);
    }

    void giftEscapes()
    {
        // Read without the C++ doubling, the input has 15 characters, seven of them special. Each
        // of those gets one backslash in front, the backslash itself included, so the result has
        // 22.
        QCOMPARE(questions::giftEscaped(u"a~b=c#d{e}f:g\\h"_qs),
                 u"a\\~b\\=c\\#d\\{e\\}f\\:g\\\\h"_qs);
    }
};

// No window is needed, so the tests run on a QCoreApplication. The moc include has to stay below
// the class it completes.
QTEST_GUILESS_MAIN(TestQuestionFormats)
#include "tst_questionformats.moc"

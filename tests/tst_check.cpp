// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NoConverter.h"
#include "TestFolder.h"
#include "check/BankCheck.h"
#include "io/TextEncoding.h"
#include "io/Win1251.h"

#include <QProcess>
#include <QStringEncoder>
#include <QTest>
#include <QTranslator>

#include <algorithm>

namespace {

// Well-formed blocks, numbered from `first` to `last`, with CR LF line ends.
QString goodBlocks(int first, int last)
{
    QString text;
    for (int k = first; k <= last; ++k)
        text += QStringLiteral("Вопрос %1?\r\nА) да\r\nБ) нет\r\nВ) не знаю\r\n").arg(k);
    return text;
}

// A bank a teacher would write: every block well formed, in Windows-1251 or UTF-8.
QByteArray goodBank(int blocks, bool utf8 = false)
{
    // Both encodings start from the same text, so a Windows-1251 bank and a UTF-8 bank of equal
    // size differ in their bytes but not in their lines. The UTF-8 form has no byte-order mark;
    // rows that need one put it in front.
    const QString text = goodBlocks(1, blocks);
    if (utf8)
        return text.toUtf8();
    // Qt's own encoder is used here and not io::toWin1251, so a comparison with this bank, as in
    // convertsToCp1251, does not measure the converter against itself.
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// Saves the same text in an encoding picked by name. The encoder writes no byte-order mark by
// default, so the UTF-16 row adds the two bytes itself.
QByteArray encoded(const char *encoding, const QString &text)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

// What kurstest-check prints for a bank: each finding, then the summary.
QStringList printed(const QString &name)
{
    // The name goes to the library as it stands and also into the printed lines. A bare
    // "Quest.bse" therefore has to be found in the current directory of the test process.
    const check::Report report = check::checkBank(name);
    QStringList lines;
    for (const check::Finding &finding : report.findings)
        lines.append(check::formatFinding(name, finding));
    lines.append(check::summary(name, report));
    return lines;
}

// The bank with its physical line `number` (1-based) replaced, its line end kept.
QByteArray withLine(const QByteArray &bank, int number, const QByteArray &line)
{
    QList<QByteArray> lines = bank.split('\n');
    lines[number - 1] = line + "\r";
    return lines.join('\n');
}

// The bank with `line` put in after its physical line `after`, with a line end of its own.
QByteArray withLineAfter(const QByteArray &bank, int after, const QByteArray &line)
{
    QList<QByteArray> lines = bank.split('\n');
    lines.insert(after, line + "\r");
    return lines.join('\n');
}

// A finding as kurstest-check prints it for Quest.bse.
QString at(int line, const char *kind, const QString &message)
{
    // The kind and the message are filled in by one call, in a single pass, so a percent sign
    // followed by a digit in the message would not be taken for another place to fill.
    return QStringLiteral("Quest.bse:%1: %2: %3").arg(line).arg(QLatin1String(kind), message);
}

// The name is fixed, whatever path the bank was read from. Findings of a block in memory, which
// has no file, can so be compared as text with those of a bank in a temporary folder.
QStringList printedFindings(const QList<check::Finding> &findings)
{
    QStringList lines;
    for (const check::Finding &finding : findings)
        lines.append(check::formatFinding(QStringLiteral("Quest.bse"), finding));
    return lines;
}

// What kurstest-check says of the lines of a bank's text saved as a bank editor saves it:
// in Windows-1251 when every character has a code there; otherwise in UTF-8, with what the
// Windows-1251 copy refuses and why. The number of blocks, said of the file as a whole, is
// left out.
QList<check::Finding> savedBankFindings(const TestFolder &folder, const QString &text, bool cp1251)
{
    // Whether the text fits is found by a round trip: it is encoded, decoded again and compared. A
    // single character that does not come back the same makes `encodes` false, and the bank is
    // then written in UTF-8 although Windows-1251 was asked for.
    const QByteArray win1251 = io::toWin1251(text);
    const bool encodes = io::fromWin1251(win1251) == text;
    const QString name = folder.path(QStringLiteral("Quest.bse"));
    // The condition groups as (cp1251 && encodes). The UTF-8 form gets the byte-order mark, so its
    // encoding is stated by the file and not left to be worked out from its bytes.
    if (!folder.write(QStringLiteral("Quest.bse"),
                      cp1251 && encodes ? win1251 : "\xEF\xBB\xBF" + text.toUtf8()))
        return {};
    const check::Report report = check::checkBank(name);
    QList<check::Finding> findings = report.findings;
    // A character with no Windows-1251 code is no finding of the UTF-8 bank itself. It comes from
    // the attempt to write the copy, which takes the report just made.
    if (cp1251 && !encodes)
        findings += check::convertToCp1251(name, report, folder.path(QStringLiteral("copy.bse")));
    findings.removeIf([](const check::Finding &f) { return f.line == 0; });
    std::stable_sort(
        findings.begin(), findings.end(),
        [](const check::Finding &a, const check::Finding &b) { return a.line < b.line; });
    return findings;
}

// The summary of a bank of twenty blocks. Each block up to the twentieth is worth 2 points, hence
// 40; a 21st block changes the number of blocks but not the points, as the rows with 21 blocks
// show.
QString summary20(const char *encoding = "Windows-1251")
{
    return QStringLiteral("Quest.bse: %1, 20 blocks, at most 40 points (grade 5)")
        .arg(QLatin1String(encoding));
}

} // namespace

// Tests the checker at two levels: by direct calls to the check library, and by running the
// installed command for its output, exit status and files. Qt Test calls each private slot, and a
// slot with a partner ending in _data once for each row of it. Rows share no state, because a slot
// that needs files makes a TestFolder of its own on each call.
class TestCheck : public QObject
{
    Q_OBJECT

private:
    // What a finished command leaves to compare.
    struct Run
    {
        // Stays -1 when the command did not start, ran out of time or crashed. No row expects -1,
        // so each of these fails the comparison of the status.
        int status = -1;
        // Standard output only. Standard error is not kept, so a row that expects an empty first
        // line says that nothing was printed here, not that the command was silent.
        QString out;
    };

    // The installed command, as a teacher runs it.
    Run runCheck(const QStringList &arguments, const QString &folder, const QString &lang = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both variables are set because LC_ALL takes precedence over LANG and would otherwise
        // come from the environment of whoever runs the tests. Without a language the "C" locale
        // keeps the messages in English, as the expected texts need.
        const QString locale = lang.isEmpty() ? QStringLiteral("C") : lang;
        env.insert(QStringLiteral("LANG"), locale);
        env.insert(QStringLiteral("LC_ALL"), locale);
        // The environment and the working directory have to be set before start(), since the child
        // process takes them over when it is created. The directory lets the arguments be bare
        // file names, which then appear unchanged in the output.
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder);
        process.start(QStringLiteral(KURSTEST_CHECK), arguments);
        // False both when the command cannot be started and when it is still running after 30
        // seconds. Returning an empty Run gives status -1; the destructor of QProcess kills a
        // process that is still running.
        if (!process.waitForFinished(30000))
            return {};
        // exitCode() means something only after a normal exit, so a crash is turned into -1 here.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput())};
    }

private Q_SLOTS:
    // Each row: a bank and exactly what kurstest-check prints for it.
    void findings_data()
    {
        // The expected lines are compared as a whole list, so a missing finding, an extra one and
        // a change of order all fail the row. Column names must match the names in QFETCH in
        // findings().
        QTest::addColumn<QByteArray>("bank");
        QTest::addColumn<QStringList>("lines");
        const QByteArray good = goodBank(20);
        const QString summary = summary20();
        QTest::newRow("clean Windows-1251 bank") << good << QStringList{summary};
        QTest::newRow("clean UTF-8 bank with its mark")
            << QByteArray("\xEF\xBB\xBF") + goodBank(20, true) << QStringList{summary20("UTF-8")};
        // The byte stands after the last line feed, so it cuts no text and starts no block: there
        // is no finding and the count stays at 20.
        QTest::newRow("byte 26 at the very end is only an end mark")
            << good + "\x1a" << QStringList{summary};
        QTest::newRow("empty line after the last block")
            << good + "\r\n"
            << QStringList{at(81, "error",
                              QStringLiteral("empty line after the last block: the "
                                             "program asks it as a blank question")),
                           QStringLiteral("Quest.bse: Windows-1251, 21 blocks, at most 40 "
                                          "points (grade 5)")};
        // An empty line inside the bank is named at its own line; the option and line-count
        // findings that only follow from the shift it causes are not.
        const QString inside = QStringLiteral("empty line inside the bank: every later block "
                                              "is shifted by one line");
        // One line more than 80 makes 81 lines, which is 20 full blocks and a started one. All
        // rows with one to four added lines therefore end with the same summary.
        const QString summary21 =
            QStringLiteral("Quest.bse: Windows-1251, 21 blocks, at most 40 points (grade 5)");
        QTest::newRow("empty line after line 40")
            << withLineAfter(good, 40, "") << QStringList{at(41, "error", inside), summary21};
        QTest::newRow("empty line after the first block")
            << withLineAfter(good, 4, "") << QStringList{at(5, "error", inside), summary21};
        QTest::newRow("empty line inside a block")
            << withLineAfter(good, 42, "") << QStringList{at(43, "error", inside), summary21};
        QTest::newRow("empty first line after the UTF-8 mark")
            << QByteArray("\xEF\xBB\xBF\r\n") + goodBank(20, true)
            << QStringList{at(1, "error", inside),
                           QStringLiteral("Quest.bse: UTF-8, 21 blocks, at most 40 points "
                                          "(grade 5)")};
        QTest::newRow("two empty lines apart")
            << withLineAfter(withLineAfter(good, 40, ""), 4, "")
            << QStringList{at(5, "error", inside), at(42, "error", inside), summary21};
        // Two empty lines in a row are fewer than a block, so each is named on its own line.
        // Compare the row with four of them.
        QTest::newRow("two empty lines together")
            << withLineAfter(withLineAfter(good, 40, ""), 40, "")
            << QStringList{at(41, "error", inside), at(42, "error", inside), summary21};
        // In Windows-1251 the no-break space is the single byte 0xA0. It counts as blank together
        // with spaces and tabs, and the line is reported as empty and not as one with trailing
        // spaces.
        QTest::newRow("spaces, tabs and a no-break space alone make an empty line")
            << withLineAfter(good, 40, " \t\xA0 ")
            << QStringList{at(41, "error", inside), summary21};
        QTest::newRow("four empty lines where a block starts are one empty block")
            << withLineAfter(good, 40, "\r\n\r\n\r\n")
            << QStringList{at(41, "error",
                              QStringLiteral("empty block: the program asks it as a "
                                             "blank question")),
                           summary21};
        QTest::newRow("empty lines after the last block are not inside it")
            << good + "\r\n\r\n"
            << QStringList{at(81, "error",
                              QStringLiteral("empty line after the last block: the "
                                             "program asks it as a blank question")),
                           summary21};
        QTest::newRow("findings on lines of their own stay after an empty line")
            << withLineAfter(withLine(withLine(good, 2, "A) \xE4\xE0"), 60, "\xC0) x "), 40, "")
            << QStringList{at(2, "warning",
                              QStringLiteral("option starts with a Latin \"A)\", not "
                                             "the Cyrillic \"А)\"")),
                           at(41, "error", inside),
                           at(61, "warning", QStringLiteral("trailing spaces")), summary21};
        QTest::newRow("band height of a shifted block is left until the empty line is gone")
            << withLineAfter(withLine(good, 57, QByteArray("word ").repeated(400).trimmed()), 40,
                             "")
            << QStringList{at(41, "error", inside), summary21};
        QTest::newRow("last block cut short")
            << good.left(good.lastIndexOf("\xC2)"))
            << QStringList{
                   at(77, "error", QStringLiteral("the last block has only 3 of its 4 lines")),
                   at(80, "warning", QStringLiteral("option does not start with \"В)\"")), summary};
        // A carriage return alone does not start a new line for the checker either: the lines
        // after it keep their numbers and the bank still has 20 blocks.
        QTest::newRow("lone carriage return")
            << withLine(good, 3, "\xC1) \xED\xE5\xF2\r\xE4\xE0")
            << QStringList{at(3, "error",
                              QStringLiteral("carriage return without a line feed: the "
                                             "program does not end the line there, "
                                             "and the text runs together")),
                           summary};
        // In the middle of a line the byte costs only the rest of that line, so the summary still
        // has all 20 blocks. The next row has the same byte where a block starts.
        QTest::newRow("byte 26 inside a line")
            << withLine(good, 2, "\xC0) \xE4\xE0\x1a tail")
            << QStringList{at(2, "error",
                              QStringLiteral("byte 26 cuts this line: the program "
                                             "shows nothing after it")),
                           summary};
        QTest::newRow("byte 26 where a block starts")
            << withLine(good, 5, "\x1a rest")
            << QStringList{QStringLiteral("Quest.bse: warning: too few blocks (1): the key's "
                                          "positions 2 to 20 are never asked, so the best result "
                                          "is 2 points (grade 2)"),
                           at(5, "error",
                              QStringLiteral("byte 26 ends the bank here: the program "
                                             "reads nothing after it")),
                           QStringLiteral("Quest.bse: Windows-1251, 1 block, at most 2 points "
                                          "(grade 2)")};
        // The length 3 has to be given. Without it QByteArray would stop at the NUL and the bank
        // would hold a plain "Q".
        QTest::newRow("NUL byte") << withLine(good, 1, QByteArray("Q\0x", 3))
                                  << QStringList{
                                         at(1, "error",
                                            QStringLiteral("NUL byte: the question band drops the "
                                                           "rest of this line and its line break")),
                                         summary};
        // The 51st block starts at 4 * 50 + 1 = 201, which is the line named. A refused bank gets
        // "not read" in place of the counts and points.
        QTest::newRow("51 blocks")
            << goodBank(51)
            << QStringList{at(201, "error",
                              QStringLiteral("more than 50 blocks: the program "
                                             "refuses this bank")),
                           QStringLiteral("Quest.bse: not read")};
        // An empty file has no line to name, so the finding is about the whole file. The summary
        // is printed even so, with Windows-1251 as the encoding, since nothing in the file says
        // otherwise.
        QTest::newRow("no blocks")
            << QByteArray()
            << QStringList{QStringLiteral("Quest.bse: error: no question blocks"),
                           QStringLiteral("Quest.bse: Windows-1251, 0 blocks, at most 0 points "
                                          "(grade 2)")};
        // Twelve blocks at 2 points each give 24. The positions that are never asked start at the
        // one after the last block, 13.
        QTest::newRow("fewer than 20 blocks")
            << goodBank(12)
            << QStringList{QStringLiteral("Quest.bse: warning: too few blocks (12): the key's "
                                          "positions 13 to 20 are never asked, so the best result "
                                          "is 24 points (grade 3)"),
                           QStringLiteral("Quest.bse: Windows-1251, 12 blocks, at most 24 points "
                                          "(grade 3)")};
        QTest::newRow("Latin look-alikes and a missing letter")
            << withLine(withLine(withLine(good, 2, "A) \xE4\xE0"), 4, "B) x"), 7, "\xED\xE5\xF2")
            << QStringList{at(2, "warning",
                              QStringLiteral("option starts with a Latin \"A)\", not "
                                             "the Cyrillic \"А)\"")),
                           at(4, "warning",
                              QStringLiteral("option starts with a Latin \"B)\", not "
                                             "the Cyrillic \"В)\"")),
                           at(7, "warning", QStringLiteral("option does not start with \"Б)\"")),
                           summary};
        QTest::newRow("leading and trailing spaces")
            << withLine(withLine(good, 1, " Q"), 3, "\xC1) \xED\xE5\xF2 ")
            << QStringList{at(1, "warning", QStringLiteral("leading spaces")),
                           at(3, "warning", QStringLiteral("trailing spaces")), summary};
        // 400 words of five characters make a text of many rows. It is trimmed so that the space
        // after the last word does not add a finding of trailing spaces.
        QTest::newRow("block taller than the band")
            << withLine(good, 1, QByteArray("word ").repeated(400).trimmed())
            << QStringList{at(1, "warning",
                              QStringLiteral("the block takes 28 rows in the "
                                             "question band, which shows 13: the "
                                             "last rows are hidden")),
                           summary};
        // With no space in it the text cannot be broken between words, so the finding is about its
        // width and not about the number of rows.
        QTest::newRow("word wider than the band")
            << withLine(good, 1, QByteArray(200, 'W'))
            << QStringList{at(1, "warning",
                              QStringLiteral("a word wider than the question band: "
                                             "it is cut off at the right edge")),
                           summary};
        // The text of a clean bank, to be saved below in encodings the checker has to recognise
        // and refuse.
        const QString text = QString::fromUtf8(goodBank(20, true));
        QTest::newRow("KOI8-R") << encoded("KOI8-R", text)
                                << QStringList{
                                       at(1, "error",
                                          QStringLiteral("looks like KOI8-R, not Windows-1251 or "
                                                         "UTF-8: save it again as UTF-8")),
                                       summary};
        QTest::newRow("CP866") << encoded("IBM866", text)
                               << QStringList{
                                      at(1, "error",
                                         QStringLiteral("looks like CP866 (DOS), not "
                                                        "Windows-1251 or UTF-8: save it again as "
                                                        "UTF-8")),
                                      summary};
        QTest::newRow("UTF-16")
            << QByteArray("\xFF\xFE") + encoded("UTF-16LE", text)
            << QStringList{QStringLiteral("Quest.bse: error: looks like UTF-16: save it again as "
                                          "UTF-8 or Windows-1251"),
                           // What the program would make of it: every line end is one byte off.
                           QStringLiteral("Quest.bse: Windows-1251, 21 blocks, at most 40 points "
                                          "(grade 5)")};
        // 0x98 is the one byte Windows-1251 leaves unassigned. In UTF-8 it can only continue a
        // character, and here it follows a space, so the line is valid in neither encoding.
        QTest::newRow("byte 0x98")
            << withLine(good, 1, "Q \x98")
            << QStringList{at(1, "error",
                              QStringLiteral("byte 0x98 is no Windows-1251 character, "
                                             "and the file is not UTF-8 either")),
                           summary};
        // Without a mark, one UTF-8 line does not turn a Windows-1251 bank into a UTF-8 one. The
        // finding names the odd line, and the summary keeps the encoding of the rest.
        QTest::newRow("UTF-8 line in a Windows-1251 bank")
            << withLine(good, 5, QStringLiteral("Вопрос").toUtf8())
            << QStringList{at(5, "error",
                              QStringLiteral("UTF-8 mixed with another encoding: the "
                                             "program reads it all as Windows-1251; "
                                             "save the whole file in one encoding")),
                           summary};
        QTest::newRow("Windows-1251 line after a UTF-8 mark")
            << withLine(QByteArray("\xEF\xBB\xBF") + goodBank(20, true), 3, "\xC1) \xED\xE5\xF2")
            << QStringList{at(3, "error",
                              QStringLiteral("not valid UTF-8, though the file starts "
                                             "with the UTF-8 byte-order mark")),
                           summary20("UTF-8")};
    }

    void findings()
    {
        QFETCH(QByteArray, bank);
        QFETCH(QStringList, lines);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), bank));
        // The bank is written through `folder` but read by its bare name, so the folder has to be
        // the current directory of the test process while this runs.
        QCOMPARE(printed(QStringLiteral("Quest.bse")), lines);
    }

    // A block as a bank editor holds it, checked in memory, and the same block saved as the
    // second of a bank's twenty: both checks name the same findings, so the editor and
    // kurstest-check cannot come to disagree.
    void blockInMemory_data()
    {
        QTest::addColumn<QStringList>("block");
        QTest::addColumn<bool>("cp1251"); // saved in Windows-1251, else in UTF-8
        QTest::addColumn<QStringList>("findings");
        const QString question = QStringLiteral("Вопрос?");
        const QString a = QStringLiteral("А) да");
        const QString b = QStringLiteral("Б) нет");
        const QString v = QStringLiteral("В) не знаю");
        const QString inside = QStringLiteral("empty line inside the bank: every later block "
                                              "is shifted by one line");
        const QString words = QStringLiteral("word ").repeated(400).trimmed();
        const QString loneCr = QStringLiteral("carriage return without a line feed: the program "
                                              "does not end the line there, and the text runs "
                                              "together");
        QTest::newRow("clean, in Windows-1251")
            << QStringList{question, a, b, v} << true << QStringList();
        QTest::newRow("clean, in UTF-8")
            << QStringList{question, a, b, v} << false << QStringList();
        // A letter with nothing after it is still a proper start of an option. What is left to
        // report is the space after the bracket.
        QTest::newRow("an option with nothing after its letter")
            << QStringList{question, QStringLiteral("А) "), b, v} << true
            << QStringList{at(6, "warning", QStringLiteral("trailing spaces"))};
        QTest::newRow("an empty option line") << QStringList{question, QString(), b, v} << true
                                              << QStringList{at(6, "error", inside)};
        QTest::newRow("an empty question")
            << QStringList{QString(), a, b, v} << true << QStringList{at(5, "error", inside)};
        QTest::newRow("a no-break space alone is an empty line")
            << QStringList{QStringLiteral("\u00A0 "), a, b, v} << false
            << QStringList{at(5, "error", inside)};
        // All four lines empty give one finding at the first line, not four, as in the file of
        // findings_data with four lines put in.
        QTest::newRow("four empty lines are an empty block")
            << QStringList{QString(), QString(), QString(), QString()} << true
            << QStringList{at(5, "error",
                              QStringLiteral("empty block: the program asks it as a blank "
                                             "question"))};
        // The option is long enough to overflow the band, but with an empty line in the block its
        // lines do not stand for one question in the bank, so no height is reported.
        QTest::newRow("an empty question leaves the height of its block unjudged")
            << QStringList{QString(), QStringLiteral("А) ") + words, b, v} << true
            << QStringList{at(5, "error", inside)};
        // The text does not survive the round trip, so savedBankFindings writes UTF-8 and takes
        // the error from the refused copy. In memory checkBlock has to find it from the encoding
        // it is given.
        QTest::newRow("a letter Windows-1251 lacks, saved in Windows-1251")
            << QStringList{question, QStringLiteral("А) Әлия"), b, v} << true
            << QStringList{at(6, "error", QStringLiteral("\"Ә\" has no Windows-1251 code"))};
        QTest::newRow("a letter Windows-1251 lacks, saved in UTF-8")
            << QStringList{question, QStringLiteral("А) Әлия"), b, v} << false << QStringList();
        // In a QString this character is two code units. The message must show it whole, so both
        // checks have to treat the pair as one character.
        QTest::newRow("a character beyond 16 bits, saved in Windows-1251")
            << QStringList{question, a, QStringLiteral("Б) 😀"), v} << true
            << QStringList{at(7, "error", QStringLiteral("\"😀\" has no Windows-1251 code"))};
        // The program's UTF-8 decoder drops it where it starts a line.
        QTest::newRow("a zero-width no-break space starting an option, in UTF-8")
            << QStringList{question, QStringLiteral("\uFEFFА) да"), b, v} << false << QStringList();
        // Windows-1251 has no code for it: the line is judged as in the UTF-8 bank that the
        // Windows-1251 copy refuses.
        QTest::newRow("a zero-width no-break space starting an option, in Windows-1251")
            << QStringList{question, QStringLiteral("\uFEFFА) да"), b, v} << true
            << QStringList{at(6, "error", QStringLiteral("\"U+FEFF\" has no Windows-1251 code"))};
        QTest::newRow("a zero-width no-break space alone makes no empty block")
            << QStringList{QString(), QStringLiteral("\uFEFF"), QString(), QString()} << false
            << QStringList{at(5, "error", inside), at(6, "error", inside), at(7, "error", inside),
                           at(8, "error", inside)};
        QTest::newRow("taller than the band")
            << QStringList{words, a, b, v} << true
            << QStringList{at(5, "warning",
                              QStringLiteral("the block takes 28 rows in the question band, "
                                             "which shows 13: the last rows are hidden"))};
        QTest::newRow("a word wider than the band")
            << QStringList{QString(200, u'W'), a, b, v} << false
            << QStringList{at(5, "warning",
                              QStringLiteral("a word wider than the question band: it is cut "
                                             "off at the right edge"))};
        QTest::newRow("leading and trailing spaces")
            << QStringList{QStringLiteral(" Вопрос?"), a, QStringLiteral("Б) нет "), v} << true
            << QStringList{at(5, "warning", QStringLiteral("leading spaces")),
                           at(7, "warning", QStringLiteral("trailing spaces"))};
        QTest::newRow("Latin look-alikes and a missing letter")
            << QStringList{question, QStringLiteral("A) да"), QStringLiteral("нет"),
                           QStringLiteral("B) не знаю")}
            << true
            << QStringList{at(6, "warning",
                              QStringLiteral("option starts with a Latin \"A)\", not the "
                                             "Cyrillic \"А)\"")),
                           at(7, "warning", QStringLiteral("option does not start with \"Б)\"")),
                           at(8, "warning",
                              QStringLiteral("option starts with a Latin \"B)\", not the "
                                             "Cyrillic \"В)\""))};
        // In the saved bank the lines are joined with CR LF, so this carriage return, followed by
        // a letter, is the only one without a line feed.
        QTest::newRow("a lone carriage return")
            << QStringList{question, a, QStringLiteral("Б) нет\rда"), v} << true
            << QStringList{at(7, "error", loneCr)};
        // Joined with CR LF the line ends in "\r\r\n": the last two characters are the line end,
        // and the carriage return before them stands alone. The space before it still counts as
        // trailing, so one line has two findings, the error first.
        QTest::newRow("a carriage return after spaces ending a line")
            << QStringList{question, a, QStringLiteral("Б) нет \r"), v} << true
            << QStringList{at(7, "error", loneCr),
                           at(7, "warning", QStringLiteral("trailing spaces"))};
        // The trailing space comes after byte 26, in the part that is not shown, so it gives no
        // finding of its own.
        QTest::newRow("byte 26 inside a line, before spaces")
            << QStringList{question, QStringLiteral("А) да\x1a tail "), b, v} << false
            << QStringList{at(6, "error",
                              QStringLiteral("byte 26 cuts this line: the program shows "
                                             "nothing after it"))};
        QTest::newRow("byte 26 where the block starts")
            << QStringList{QStringLiteral("\x1a rest"), a, b, v} << true
            << QStringList{at(5, "error",
                              QStringLiteral("byte 26 ends the bank here: the program reads "
                                             "nothing after it"))};
        // The NUL is added as a character of its own between the two letters, which leaves no
        // doubt that the string goes on after it.
        QTest::newRow("a NUL") << QStringList{QStringLiteral("Q") + QChar(u'\0') + u'x', a, b, v}
                               << true
                               << QStringList{at(5, "error",
                                                 QStringLiteral("NUL byte: the question band "
                                                                "drops the rest of this line "
                                                                "and its line break"))};
    }

    void blockInMemory()
    {
        QFETCH(QStringList, block);
        QFETCH(bool, cp1251);
        QFETCH(QStringList, findings);
        const io::TextEncoding encoding =
            cp1251 ? io::TextEncoding::Windows1251 : io::TextEncoding::Utf8;
        // The 5 is the number given to the first line of the block. It has to match the place of
        // the block in the bank built below, or the two lists could not be equal.
        QCOMPARE(printedFindings(check::checkBlock(block, 5, encoding)), findings);
        TestFolder folder;
        QVERIFY(folder.isValid());
        // One good block, the block under test and blocks 3 to 20 make twenty, the number at which
        // a bank gets no finding about its size. The line end after the joined block keeps block 3
        // from running into its last option.
        const QString bank = goodBlocks(1, 1) + block.join(QStringLiteral("\r\n")) +
                             QStringLiteral("\r\n") + goodBlocks(3, 20);
        QCOMPARE(printedFindings(savedBankFindings(folder, bank, cp1251)), findings);
    }

    // A line a text box let through with a line feed in it would, saved, move every later
    // line of the bank out of its place; a file read line by line cannot hold one.
    void lineFeedInsideALine()
    {
        // The line feed is inside the first string, so the list still has four entries though its
        // text would fill five lines in a file. This is checked in memory only, because in a saved
        // bank the line feed would simply be a line end.
        const QStringList block{QStringLiteral("Вопрос,\nв двух строках?"), QStringLiteral("А) да"),
                                QStringLiteral("Б) нет"), QStringLiteral("В) не знаю")};
        QCOMPARE(printedFindings(check::checkBlock(block, 1, io::TextEncoding::Windows1251)),
                 QStringList{at(1, "error",
                                QStringLiteral("line feed inside the line: the saved bank would "
                                               "end the line there, and every later line would "
                                               "move down by one"))});
    }

    // The number of blocks judged alone, as for a set in memory, and in a bank of as many.
    void blockCount_data()
    {
        QTest::addColumn<int>("blocks");
        // The counts on both sides of each limit are tried: 19 and 20 for the length of the key,
        // 50 and 51 for the most the program takes. Between 20 and 50 there is nothing to report.
        QTest::addColumn<int>("named"); // findings given
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("one short of the key") << 19 << 1;
        QTest::newRow("as many as the key") << 20 << 0;
        QTest::newRow("the most taken") << 50 << 0;
        QTest::newRow("one too many") << 51 << 1;
    }

    void blockCount()
    {
        QFETCH(int, blocks);
        QFETCH(int, named);
        // The number of findings is checked first, so that two empty lists cannot pass for a row
        // that expects one.
        const QStringList counted = printedFindings(check::checkBlockCount(blocks));
        QCOMPARE(counted.size(), named);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), goodBank(blocks)));
        QCOMPARE(printedFindings(check::checkBank(QStringLiteral("Quest.bse")).findings), counted);
    }

    // The command as a teacher runs it: what it prints and its exit status.
    void commandLine_data()
    {
        QTest::addColumn<QByteArray>("bank"); // Quest.bse, unless empty
        QTest::addColumn<QStringList>("arguments");
        // 0 when there is nothing to report or help was asked for, 1 when there are only warnings,
        // 2 for an error in a bank, a file that cannot be read or a mistake in the arguments.
        QTest::addColumn<int>("status");
        // Empty when standard output must stay empty, as it does for the mistakes in the
        // arguments.
        QTest::addColumn<QString>("firstLine");
        const QStringList bank{QStringLiteral("Quest.bse")};
        QTest::newRow("clean bank") << goodBank(20) << bank << 0 << summary20();
        QTest::newRow("warnings only") << goodBank(12) << bank << 1
                                       << QStringLiteral("Quest.bse: warning: too few blocks (12): "
                                                         "the key's positions 13 to 20 are never "
                                                         "asked, so the best result is 24 points "
                                                         "(grade 3)");
        QTest::newRow("an error") << goodBank(20) + "\r\n"
                                  << bank << 2
                                  << QStringLiteral("Quest.bse:81: error: empty line after the "
                                                    "last block: the program asks it as a blank "
                                                    "question");
        QTest::newRow("an empty line inside the bank")
            << withLineAfter(goodBank(20), 40, "") << bank << 2
            << QStringLiteral("Quest.bse:41: error: empty line inside the bank: every later "
                              "block is shifted by one line");
        // The missing second file does not keep the first from being judged and printed, but it
        // decides the status: the worst result of all the files counts.
        QTest::newRow("an error in the second file")
            << goodBank(20) << QStringList{QStringLiteral("Quest.bse"), QStringLiteral("none.bse")}
            << 2 << summary20();
        QTest::newRow("missing file")
            << QByteArray() << bank << 2 << QStringLiteral("Quest.bse: error: no such file");
        QTest::newRow("no file named") << QByteArray() << QStringList() << 2 << QString();
        QTest::newRow("unknown option")
            << goodBank(20) << QStringList{QStringLiteral("-x"), QStringLiteral("Quest.bse")} << 2
            << QString();
        QTest::newRow("help") << QByteArray() << QStringList{QStringLiteral("--help")} << 0
                              << QStringLiteral("Usage: kurstest-check [--to-cp1251 OUT] FILE...");
        // KURSTEST_VERSION has to be a string literal, as it is joined with the text before it at
        // compile time.
        QTest::newRow("version") << QByteArray() << QStringList{QStringLiteral("--version")} << 0
                                 << QStringLiteral("kurstest-check " KURSTEST_VERSION);
        // The same rules as the other programs': a value never starts with "-", and --help
        // and --version answer wherever they stand, unless a mistake comes first.
        const QString usage = QStringLiteral("Usage: kurstest-check [--to-cp1251 OUT] FILE...");
        // The value after --to-cp1251 may not start with a dash, so this is a mistake with status
        // 2 and not a request for help.
        QTest::newRow("--help as the copy's name")
            << goodBank(20)
            << QStringList{QStringLiteral("--to-cp1251"), QStringLiteral("--help"),
                           QStringLiteral("Quest.bse")}
            << 2 << QString();
        QTest::newRow("a copy's name starting with a dash")
            << goodBank(20)
            << QStringList{QStringLiteral("--to-cp1251"), QStringLiteral("-old.bse"),
                           QStringLiteral("Quest.bse")}
            << 2 << QString();
        QTest::newRow("an empty copy's name")
            << goodBank(20)
            << QStringList{QStringLiteral("--to-cp1251"), QString(), QStringLiteral("Quest.bse")}
            << 2 << QString();
        // The help is asked for after a complete option, so it is given with status 0 although no
        // bank is named.
        QTest::newRow("--help after another option")
            << goodBank(20)
            << QStringList{QStringLiteral("--to-cp1251"), QStringLiteral("old.bse"),
                           QStringLiteral("--help")}
            << 0 << usage;
        QTest::newRow("--help after a file")
            << goodBank(20) << QStringList{QStringLiteral("Quest.bse"), QStringLiteral("--help")}
            << 0 << usage;
        QTest::newRow("--version after a file")
            << goodBank(20) << QStringList{QStringLiteral("Quest.bse"), QStringLiteral("--version")}
            << 0 << QStringLiteral("kurstest-check " KURSTEST_VERSION);
        QTest::newRow("a mistake before --help")
            << goodBank(20) << QStringList{QStringLiteral("-x"), QStringLiteral("--help")} << 2
            << QString();
        // The value has to be an argument of its own; joined with an equals sign it is refused
        // like an unknown option.
        QTest::newRow("--to-cp1251=OUT")
            << goodBank(20)
            << QStringList{QStringLiteral("--to-cp1251=old.bse"), QStringLiteral("Quest.bse")} << 2
            << QString();
        QTest::newRow("a file after --")
            << goodBank(20) << QStringList{QStringLiteral("--"), QStringLiteral("Quest.bse")} << 0
            << summary20();
        // A single dash does not stand for standard input. It is looked up as a file, and the
        // message uses it as the name.
        QTest::newRow("a lone dash is a file's name")
            << QByteArray() << QStringList{QStringLiteral("-")} << 2
            << QStringLiteral("-: error: no such file");
    }

    void commandLine()
    {
        QFETCH(QByteArray, bank);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, firstLine);
        TestFolder folder;
        QVERIFY(folder.isValid());
        // An empty bank means that no file is written, which the "missing file" row depends on. An
        // existing but empty file is therefore not tried here; the "no blocks" row of
        // findings_data has it.
        if (!bank.isEmpty())
            QVERIFY(folder.write(QStringLiteral("Quest.bse"), bank));
        const Run run = runCheck(arguments, folder.path(QStringLiteral(".")));
        QCOMPARE(run.status, status);
        // Only the first line is compared: the row picks out what is printed first and leaves the
        // rest to findings(). When there is no output the section is an empty string.
        QCOMPARE(run.out.section(u'\n', 0, 0), firstLine);
    }

    // Only a regular file is read: a pipe would leave the checker waiting for ever.
    void pipeIsRefused()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        // mkfifo must be there and succeed. execute() gives a negative number when the command
        // cannot be started, so the test then fails here and not with a puzzling result later.
        QCOMPARE(
            QProcess::execute(QStringLiteral("mkfifo"), {folder.path(QStringLiteral("Quest.bse"))}),
            0);
        // Opening a pipe for reading waits until someone opens it for writing, and here nobody
        // does. A checker that tried would be stopped by the time limit in runCheck and give -1,
        // not 2.
        const Run run = runCheck({QStringLiteral("Quest.bse")}, folder.path(QStringLiteral(".")));
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QStringLiteral("Quest.bse: error: not a regular file: the program "
                                         "refuses it\nQuest.bse: not read\n"));
    }

    void messagesInRussian_data()
    {
        QTest::addColumn<QByteArray>("bank");
        // The whole output, with the line feed after the last line, so that the summary is shown
        // to be translated along with the finding.
        QTest::addColumn<QString>("out");
        const QString summary21 =
            QStringLiteral("Quest.bse: Windows-1251, блоков: 21, не больше 40 баллов (оценка 5)\n");
        QTest::newRow("empty line after the last block")
            << goodBank(20) + "\r\n"
            << QStringLiteral("Quest.bse:81: ошибка: пустая строка после последнего блока: "
                              "программа задаст её как пустой вопрос\n") +
                   summary21;
        QTest::newRow("empty line inside the bank")
            << withLineAfter(goodBank(20), 40, "")
            << QStringLiteral("Quest.bse:41: ошибка: пустая строка внутри банка: все следующие "
                              "блоки сдвинуты на одну строку\n") +
                   summary21;
    }

    void messagesInRussian()
    {
        QFETCH(QByteArray, bank);
        QFETCH(QString, out);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), bank));
        // The language comes only from the locale variables that runCheck sets; the command has no
        // option for it here.
        const Run run = runCheck({QStringLiteral("Quest.bse")}, folder.path(QStringLiteral(".")),
                                 QStringLiteral("ru_RU.UTF-8"));
        // The exit status is the same as in English, so a script can rely on it in either
        // language.
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, out);
    }

    // A program that shows the findings itself, as a bank editor does, has them in Russian
    // from the library, the message that only a block in memory can get among them.
    void blockMessagesInRussian_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("message");
        QTest::newRow("trailing spaces")
            << QStringLiteral("А) ") << QStringLiteral("пробелы в конце строки");
        QTest::newRow("a line feed inside the line")
            << QStringLiteral("А) да\nнет")
            << QStringLiteral("перевод строки внутри строки: в сохранённом банке строка "
                              "закончится здесь, и все следующие строки сдвинутся на одну");
    }

    void blockMessagesInRussian()
    {
        QFETCH(QString, option);
        QFETCH(QString, message);
        // The translator has to be loaded and installed before checkBlock runs, because a finding
        // holds its message as finished text and is not translated later.
        QTranslator translator;
        QVERIFY(check::loadMessages(translator, QLocale(QLocale::Russian, QLocale::Russia)));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        const QList<check::Finding> findings =
            check::checkBlock({QStringLiteral("Вопрос?"), option, QStringLiteral("Б) нет"),
                               QStringLiteral("В) не знаю")},
                              1, io::TextEncoding::Windows1251);
        // Removed before the comparisons, since a failing one returns at once. The messages
        // already made stay in Russian.
        QCoreApplication::removeTranslator(&translator);
        // Checked before first() is used, which must not be called on an empty list.
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings.first().message, message);
    }

    // A clean UTF-8 bank becomes the Windows-1251, CR LF bank an older class reads.
    void convertsToCp1251()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        // The source differs from the expected copy in three ways: it has a byte-order mark, it is
        // in UTF-8 and its lines end in a line feed alone. The copy has to put all three right to
        // equal goodBank(20).
        QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + goodBank(20, true);
        utf8.replace("\r\n", "\n");
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), utf8));
        const Run run = runCheck(
            {QStringLiteral("--to-cp1251"), QStringLiteral("old.bse"), QStringLiteral("Quest.bse")},
            folder.path(QStringLiteral(".")));
        QCOMPARE(run.status, 0);
        // The first line is about the bank as it was read, so it says UTF-8. The line about the
        // copy follows it and uses the name given on the command line.
        QCOMPARE(run.out,
                 summary20("UTF-8") +
                     QStringLiteral("\nQuest.bse: Windows-1251 copy written to old.bse\n"));
        QCOMPARE(folder.read(QStringLiteral("old.bse")), goodBank(20));
        // The original has to stay as it was, byte for byte, including its mark and its bare line
        // feeds.
        QCOMPARE(folder.read(QStringLiteral("Quest.bse")), utf8);
    }

    // What cannot be converted leaves no file behind.
    void conversionRefusals_data()
    {
        QTest::addColumn<QByteArray>("bank");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("already Windows-1251")
            << goodBank(20) << "old.bse"
            << "Quest.bse: error: not converted: the bank is not UTF-8";
        QTest::newRow("a bank with errors")
            << goodBank(20, true) + "\r\n"
            << "old.bse"
            << "Quest.bse: error: not converted: correct the errors first";
        QTest::newRow("a letter Windows-1251 lacks")
            << withLine(goodBank(20, true), 6, QStringLiteral("А) Әлия").toUtf8()) << "old.bse"
            << "Quest.bse:6: error: \"Ә\" has no Windows-1251 code";
        // Invisible, and at a line's start, where a decoder may take it for a byte-order
        // mark and drop it: the copy would no longer be the bank.
        QTest::newRow("a zero-width no-break space starting a line")
            << withLine(goodBank(20, true), 6, "\xEF\xBB\xBF" + QStringLiteral("А) да").toUtf8())
            << "old.bse"
            << "Quest.bse:6: error: \"U+FEFF\" has no Windows-1251 code";
        QTest::newRow("a character beyond 16 bits")
            << withLine(goodBank(20, true), 7, QStringLiteral("Б) 😀").toUtf8()) << "old.bse"
            << "Quest.bse:7: error: \"😀\" has no Windows-1251 code";
        // With the target equal to the source, the copy would overwrite the only UTF-8 text of the
        // bank.
        QTest::newRow("the bank itself as the copy")
            << goodBank(20, true) << "Quest.bse"
            << "Quest.bse: error: not converted: the copy would replace the bank itself";
    }

    void conversionRefusals()
    {
        QFETCH(QByteArray, bank);
        QFETCH(QString, target);
        QFETCH(QString, refusal);
        TestFolder folder;
        QVERIFY(folder.isValid());
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), bank));
        // Taken after the bank is written, so that any difference later was made by the command: a
        // copy, or a temporary file left behind.
        const QStringList before = folder.entries();
        const Run run =
            runCheck({QStringLiteral("--to-cp1251"), target, QStringLiteral("Quest.bse")},
                     folder.path(QStringLiteral(".")));
        QCOMPARE(run.status, 2);
        // The refusal may stand among findings and a summary, so it is looked for as a whole line.
        // The full output is shown when it is not there.
        QVERIFY2(run.out.split(u'\n').contains(refusal), qPrintable(run.out));
        QCOMPARE(folder.entries(), before);
        // The list of names alone would not show it if the bank had been overwritten, which
        // matters most in the row where the target is the bank itself.
        QCOMPARE(folder.read(QStringLiteral("Quest.bse")), bank);
    }

    // Without the system's converter every line would read as empty: the command judges no
    // bank and writes no copy.
    void refusesWithoutTheConverter()
    {
        TestFolder folder;
        QVERIFY(folder.isValid());
        // A clean UTF-8 bank, which the command would otherwise convert with status 0. Any refusal
        // is therefore due to the converter and not to the bank.
        const QByteArray bank = QByteArray("\xEF\xBB\xBF") + goodBank(20, true);
        QVERIFY(folder.write(QStringLiteral("Quest.bse"), bank));
        const QStringList before = folder.entries();
        QProcess process;
        // The process is set up by hand because runCheck makes its own environment and does not
        // keep standard error, and this test needs to control the one and read the other.
        QProcessEnvironment env = withoutConverter(QProcessEnvironment::systemEnvironment());
        // The message is compared in English, so the locale of the tester must not have a say.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.path(QStringLiteral(".")));
        process.start(QStringLiteral(KURSTEST_CHECK),
                      {QStringLiteral("--to-cp1251"), QStringLiteral("copy.bse"),
                       QStringLiteral("Quest.bse")});
        QVERIFY(process.waitForFinished(30000));
        // Checked before the exit code, which has no meaning after a crash: the command has to
        // notice the lack and stop in an orderly way.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        // Qt may have warned before, about the environment.
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(errors.split(u'\n').contains(QStringLiteral(
                     "kurstest-check: this system cannot convert Windows-1251 text")),
                 qPrintable(errors));
        // Not even a summary may be printed, because its counts would come from lines that could
        // not be read.
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        QCOMPARE(folder.entries(), before);
    }
};

// Provides main(), which makes the application object and runs the slots of TestCheck. The class
// with Q_OBJECT is defined in this source file and not in a header, so the code that moc generates
// for it has to be included below the class.
QTEST_MAIN(TestCheck)
#include "tst_check.moc"

// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TestFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

// What one finished process left behind. The status of -1 stays when the process did not end by
// itself in time, and it matches none of the statuses the tests expect (0, 1 or 2).
struct Run
{
    int status = -1;
    QStringList out;
    QString err;
};

// The program as a teacher runs it, in a class folder with copies of the samples and
// fixtures, in the C locale unless another is given.
Run run(const QString &program, const QStringList &arguments, const QString &folder,
        const QString &locale = u"C"_qs)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG and the single LC_ variables, so the language of the messages does not
    // depend on the machine that runs the tests.
    environment.insert(u"LANG"_qs, locale);
    environment.insert(u"LC_ALL"_qs, locale);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // A program that did not start, ran over 30 seconds or crashed gives an empty Run, so the
    // caller's comparisons fail rather than work on half an output.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    // Output ending in a newline splits into one empty string too many: "a\nb\n" gives "a", "b"
    // and "". Dropping it leaves the printed lines, and no output at all becomes an empty list.
    // split() returns at least one item here, so last() has something to look at.
    QStringList out = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    if (out.last().isEmpty())
        out.removeLast();
    // Standard error stays one string, newlines included, because it is compared whole with the
    // usage text.
    return {process.exitCode(), out, QString::fromUtf8(process.readAllStandardError())};
}

Run editor(const QStringList &arguments, const QString &folder, const QString &locale = u"C"_qs)
{
    return run(QStringLiteral(KURSTEST_EDITOR), arguments, folder, locale);
}

// The result has to be checked by the caller: QVERIFY returns without a value, so it cannot be
// used inside a function that returns bool.
[[nodiscard]] bool copyInto(const TestFolder &folder, const QString &from, const QString &name)
{
    QFile file(from);
    HELPER_VERIFY(file.open(QIODevice::ReadOnly));
    return folder.write(name, file.readAll());
}

// Compared in two ways: as the whole of standard error after a wrong command line, and as the
// beginning of what --help prints. A change in the program's wording or spacing has to be repeated
// here.
const QString usage = u"Usage: kurstest-editor --fit first|second [--utf8] IN OUT\n"
                      u"       kurstest-editor --export aiken|gift [--course first|second] "
                      u"BANK OUT\n"_qs;

} // namespace

class TestEditor : public QObject
{
    Q_OBJECT

private:
    // Filled by init() and emptied by cleanup(), which Qt Test calls around every data row as well
    // as every test, so no row sees files written by another.
    std::optional<TestFolder> folder;

private Q_SLOTS:
    void init()
    {
        folder.emplace();
        QVERIFY(folder->isValid());
        for (const char *name : {"Quest.bse", "Quest2.bse"})
            QVERIFY(copyInto(*folder, QStringLiteral(KURSTEST_BANKS "/") + QLatin1String(name),
                             QLatin1String(name)));
        for (const char *name : {"aiken_mixed.txt", "marked_mixed.txt", "not_text.png"})
            QVERIFY(copyInto(*folder, QStringLiteral(KURSTEST_TEST_DATA "/") + QLatin1String(name),
                             QLatin1String(name)));
        // Two questions, the right answer first in one and second in the other. Being fewer than
        // 20, they make a fit succeed with a warning.
        QVERIFY(folder->write(u"small.gift"_qs, "::a:: Один? {=да ~нет ~не знаю}\n\n"
                                                "// the second\nДва? {~да =нет ~не знаю}\n"));
        // The same bytes as Quest.bse under a name that tells no course, and a file already in
        // place for a fit to write over. It is read from the folder, so the copying above has to
        // come first.
        QVERIFY(folder->write(u"bank.bse"_qs, folder->read(u"Quest.bse"_qs)));
    }

    void cleanup() { folder.reset(); }

    // With no arguments, or with a bank alone, the program opens its window, for which it
    // needs a display: given none it stops there, and prints no usage.
    void windowNeedsADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no arguments") << QStringList();
        QTest::newRow("a bank") << QStringList{u"Quest.bse"_qs};
    }

    void windowNeedsADisplay()
    {
        QFETCH(QStringList, arguments);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Qt finds no platform plugin of this name and gives up at start, so the test goes the
        // same way on a machine with a display and on one without.
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"none-such"_qs);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder->path(QString()));
        // Started here and not through editor(): Qt aborts the process in this case, and run()
        // would turn that into an empty Run and lose the message looked for below.
        process.start(QStringLiteral(KURSTEST_EDITOR), arguments);
        QVERIFY(process.waitForFinished(30000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains(u"no Qt platform plugin could be initialized"_qs), qPrintable(err));
        QVERIFY(!err.contains(u"Usage"_qs));
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }

    // Each row: a command line, what the program prints and its exit status, and the files
    // in the folder afterwards.
    void commandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // In the rows below, 0 goes with a file written without remarks, 1 with a file written
        // despite a warning, and 2 with nothing written.
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("out");
        QTest::addColumn<QString>("err");
        // Only names that are new in the folder. A file that was written over does not show here.
        QTest::addColumn<QStringList>("written");

        const QStringList none;
        QTest::newRow("an option that is none")
            << QStringList{u"--window"_qs} << 2 << none << usage << none;
        // No files a and b exist in the folder. That the usage comes back, and no complaint about
        // a file, shows that the arguments are judged before any file is opened.
        QTest::newRow("a course that is none")
            << QStringList{u"--fit"_qs, u"third"_qs, u"a"_qs, u"b"_qs} << 2 << none << usage
            << none;
        QTest::newRow("one file where two are wanted")
            << QStringList{u"--fit"_qs, u"first"_qs, u"small.gift"_qs} << 2 << none << usage
            << none;
        QTest::newRow("--fit and --export together")
            << QStringList{u"--fit"_qs, u"first"_qs, u"--export"_qs, u"gift"_qs, u"a"_qs, u"b"_qs}
            << 2 << none << usage << none;
        QTest::newRow("--utf8 for an export")
            << QStringList{u"--export"_qs, u"gift"_qs, u"--utf8"_qs, u"Quest.bse"_qs, u"b"_qs} << 2
            << none << usage << none;
        QTest::newRow("--course for a fit, whose course is its own")
            << QStringList{u"--fit"_qs, u"first"_qs, u"--course"_qs, u"first"_qs, u"a"_qs, u"b"_qs}
            << 2 << none << usage << none;
        QTest::newRow("--utf8 twice")
            << QStringList{u"--fit"_qs, u"first"_qs, u"--utf8"_qs, u"--utf8"_qs, u"a"_qs, u"b"_qs}
            << 2 << none << usage << none;

        QTest::newRow("a sample bank laid out again as it was")
            << QStringList{u"--fit"_qs, u"first"_qs, u"Quest.bse"_qs, u"out.bse"_qs} << 0
            << QStringList{u"Quest.bse: read as a kurstest bank, 20 questions"_qs,
                           u"out.bse: written in Windows-1251, 20 questions, 20 scored by the "
                           u"first course's key"_qs}
            << QString() << QStringList{u"out.bse"_qs};
        // bank.bse was there before, so the new name is that of its backup alone. With 2 questions
        // of 20, positions 3 to 20 stay unasked, and 4 points are the most that can be reached.
        QTest::newRow("GIFT, fewer than 20, in UTF-8, over a bank kept as .bak")
            << QStringList{u"--fit"_qs, u"second"_qs, u"--utf8"_qs, u"small.gift"_qs,
                           u"bank.bse"_qs}
            << 1
            << QStringList{u"small.gift: read as GIFT, 2 questions"_qs,
                           u"small.gift: warning: too few questions (2): the key's positions 3 to "
                           u"20 are never asked, so the best result is 4 points (grade 2)"_qs,
                           u"bank.bse: written in UTF-8, 2 questions, 2 scored by the second "
                           u"course's key; what it held is kept in bank.bse.bak"_qs}
            << QString() << QStringList{u"bank.bse.bak"_qs};
        // One faulty question is enough to stop the fit: the errors are listed with their lines,
        // and out.bse is not created even for the questions that could be used.
        QTest::newRow("questions left out: nothing written")
            << QStringList{u"--fit"_qs, u"first"_qs, u"marked_mixed.txt"_qs, u"out.bse"_qs} << 2
            << QStringList{u"marked_mixed.txt: read as marked text, 3 questions"_qs,
                           u"marked_mixed.txt:16: error: question left out: 2 options marked "
                           u"right (lines 17, 18): a kurstest question has one right answer"_qs,
                           u"marked_mixed.txt:21: error: question left out: 4 options: a "
                           u"kurstest question has 3"_qs,
                           u"marked_mixed.txt:27: error: question left out: no option marked "
                           u"right with + or *"_qs,
                           u"out.bse: error: not written: correct the errors first"_qs}
            << QString() << none;
        QTest::newRow("a file that is not text")
            << QStringList{u"--fit"_qs, u"first"_qs, u"not_text.png"_qs, u"out.bse"_qs} << 2
            << QStringList{u"not_text.png: error: not a text file: control character U+001A on "
                           u"line 2"_qs}
            << QString() << none;
        // Status 2 as for a wrong command line, but the arguments are well formed: the reason goes
        // to standard output and no usage is printed. The row after this one gives the same bank
        // its course and succeeds.
        QTest::newRow("an export whose course the name does not tell")
            << QStringList{u"--export"_qs, u"gift"_qs, u"bank.bse"_qs, u"out.gift"_qs} << 2
            << QStringList{u"bank.bse: error: the course is not told by the name: kurstest reads "
                           u"the first course's bank from Quest.bse and the second's from "
                           u"Quest2.bse; give --course first or second"_qs}
            << QString() << none;
        QTest::newRow("an export with its course given")
            << QStringList{u"--export"_qs, u"aiken"_qs,    u"--course"_qs,
                           u"first"_qs,    u"bank.bse"_qs, u"out.txt"_qs}
            << 0
            << QStringList{u"out.txt: written as Aiken, 20 questions with the first course's "
                           u"right answers"_qs}
            << QString() << QStringList{u"out.txt"_qs};
    }

    void commandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, out);
        QFETCH(QString, err);
        QFETCH(QStringList, written);
        // Taken before the program runs, so that the fixtures from init() can be told from what
        // the program adds.
        const QStringList before = folder->entries();
        const Run result = editor(arguments, folder->path(QString()));
        // The texts are compared before the status: the first mismatch ends the test, and a
        // differing message says more than a differing number.
        QCOMPARE(result.out, out);
        QCOMPARE(result.err, err);
        QCOMPARE(result.status, status);
        QStringList added;
        for (const QString &entry : folder->entries())
            if (!before.contains(entry))
                added.append(entry);
        QCOMPARE(added, written);
    }

    // Under a Russian locale the reasons are Russian, as kurstest-check gives its findings.
    void reasonsInRussian_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        QTest::newRow("a file that is not text")
            << QStringList{u"--fit"_qs, u"first"_qs, u"not_text.png"_qs, u"out.bse"_qs}
            << u"not_text.png: ошибка: не текстовый файл: управляющий символ U+001A в строке 2"_qs;
        // The file lies in a folder of its own, so it can bear the name that tells the first
        // course without replacing the sample Quest.bse.
        QTest::newRow("a bank larger than the program reads")
            << QStringList{u"--export"_qs, u"gift"_qs, u"big/Quest.bse"_qs, u"out.gift"_qs}
            << u"big/Quest.bse: ошибка: больше 16 МБ: программа его не примет"_qs;
    }

    void reasonsInRussian()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        QVERIFY(QDir(folder->path(QString())).mkdir(u"big"_qs));
        // One byte over 16 MB, 16777217 in all: the smallest size that must be refused.
        QVERIFY(folder->write(u"big/Quest.bse"_qs, QByteArray(16 * 1024 * 1024 + 1, 'x')));
        const Run result = editor(arguments, folder->path(QString()), u"ru_RU.UTF-8"_qs);
        // The refusal is the only line: no "read as" line comes before it.
        QCOMPARE(result.out, QStringList{out});
        QCOMPARE(result.err, QString());
        QCOMPARE(result.status, 2);
        QVERIFY(!QFileInfo::exists(folder->path(u"out.bse"_qs)));
        QVERIFY(!QFileInfo::exists(folder->path(u"out.gift"_qs)));
    }

    void helpAndVersion()
    {
        const Run help = editor({u"--help"_qs}, folder->path(QString()));
        QCOMPARE(help.status, 0);
        // The usage ends in a newline while the joined lines do not, so this also requires more
        // text to follow the usage.
        QVERIFY(help.out.join(u'\n').startsWith(usage));
        QVERIFY(help.out.contains(u"  --utf8           write OUT in UTF-8 rather than "
                                  u"Windows-1251"_qs));
        const Run version = editor({u"--version"_qs}, folder->path(QString()));
        QCOMPARE(version.status, 0);
        // Adjacent literals are joined by the compiler: the u prefix and the _qs suffix at the two
        // ends apply to the whole, the version between them included.
        QCOMPARE(version.out, QStringList{u"kurstest-editor " KURSTEST_VERSION ""_qs});
    }

    // A sample through Moodle's formats and back is the sample again, and every bank the
    // editor writes passes kurstest-check.
    void throughMoodleAndBack_data()
    {
        QTest::addColumn<QString>("bank");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("course");
        QTest::newRow("the first course through Aiken")
            << u"Quest.bse"_qs << u"aiken"_qs << u"first"_qs;
        QTest::newRow("the second course through GIFT")
            << u"Quest2.bse"_qs << u"gift"_qs << u"second"_qs;
    }

    void throughMoodleAndBack()
    {
        QFETCH(QString, bank);
        QFETCH(QString, format);
        QFETCH(QString, course);
        const QString path = folder->path(QString());
        // No --course here: the bank's own name tells it. The output is called moodle.txt for both
        // formats, so the fit below has to recognise Aiken or GIFT from the content.
        const Run exported = editor({u"--export"_qs, format, bank, u"moodle.txt"_qs}, path);
        QCOMPARE(exported.status, 0);
        const Run fitted = editor({u"--fit"_qs, course, u"moodle.txt"_qs, u"back.bse"_qs}, path);
        QCOMPARE(fitted.status, 0);
        // Identical bytes, not merely the same questions: order, layout and the default
        // Windows-1251 encoding all have to survive the way there and back.
        QCOMPARE(folder->read(u"back.bse"_qs), folder->read(bank));
        // A question whose right option comes first lands on the key's letter all the same.
        QVERIFY(folder->write(u"marked.txt"_qs, "Сколько бит в байте?\n+8\n4\n16\n"));
        const Run marked = editor({u"--fit"_qs, course, u"marked.txt"_qs, u"mine.bse"_qs}, path);
        // A single question is too few, which is a warning: the status is 1, yet mine.bse is
        // written and can be checked below.
        QCOMPARE(marked.status, 1);
        for (const QString &written : {u"back.bse"_qs, u"mine.bse"_qs}) {
            const Run check = run(QStringLiteral(KURSTEST_CHECK), {written}, path);
            // Both 0 and 1 are accepted, since mine.bse holds only one question. A check that
            // crashed or hung gives -1 and fails.
            QVERIFY2(check.status == 0 || check.status == 1, qPrintable(check.out.join(u'\n')));
        }
    }
};

// A main without a GUI application is enough, as the editor runs in processes of its own.
QTEST_GUILESS_MAIN(TestEditor)
#include "tst_editor.moc"

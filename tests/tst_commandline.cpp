// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <optional>
#include <utility>

using Action = app::CommandLine::Action;

// Registers the type with Qt's meta-type system, through which QTest stores the action column of
// parse_data and QFETCH reads it back. The macro has to stand at global scope.
Q_DECLARE_METATYPE(Action)

namespace {

// Decodes each word as UTF-8, so that Cyrillic in a path survives whatever the locale. An empty
// word is kept as an argument of its own: {"--journal", ""} gives a list of two, which is not the
// same case as "--journal" alone.
QStringList words(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *word : list)
        result.append(QString::fromUtf8(word));
    return result;
}

} // namespace

// kurstest's command line: what each one asks for, and what the program then prints and
// returns, run for real.
class TestCommandLine : public QObject
{
    Q_OBJECT

private:
    // One folder serves every run and goes away with the test object.
    QTemporaryDir runtime; // Qt's runtime folder for the program, so that it warns of none

    // In the C locale unless `locale` is given, whatever the locale the tests run in.
    QProcessEnvironment environment(bool screen, const QString &locale = QStringLiteral("C")) const
    {
        // Starts from the caller's environment so that settings the program may need to start,
        // such as library paths, remain; only what could change the outcome is replaced below.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without a screen: a platform Qt cannot load, so that any use of one would fail.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   screen ? QStringLiteral("offscreen") : QStringLiteral("no-such-platform"));
        // Removed in both cases, so that a desktop session the tests are run from is never
        // reached.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // LANGUAGE can outrank the locale variables when the language of messages is chosen, so a
        // value inherited from the tester's shell would change the texts being compared.
        env.remove(QStringLiteral("LANGUAGE"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        env.insert(QStringLiteral("LANG"), locale);
        // LC_ALL overrides LANG and every other LC_ variable, so this one settles the locale even
        // if the shell had set some of them.
        env.insert(QStringLiteral("LC_ALL"), locale);
        return env;
    }

    // Either fault is set and the other fields keep their defaults, or fault is empty and they
    // hold what the program did. Check fault first. The default status of -1 matches neither of
    // the statuses the tests expect, 0 and 2.
    struct Run
    {
        QString fault; // why the run itself went wrong, empty where it did not
        int status = -1;
        QString out{};
        QString err{};
    };

    // Runs the program in an empty folder of its own, which it must leave empty.
    Run run(const QStringList &arguments, const QProcessEnvironment &env)
    {
        // Relative paths in the arguments, such as a.csv, resolve inside this folder, so runs
        // cannot see each other's files. It is declared before the process and therefore destroyed
        // after it: on an early return QProcess first kills a program that still runs, and only
        // then is its folder removed.
        QTemporaryDir folder;
        if (!folder.isValid())
            return {QStringLiteral("no folder to run in")};
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(folder.path());
        program.start(QStringLiteral(KURSTEST_PROGRAM), arguments);
        // This is also false when the program could not be started at all, so "did not end" covers
        // a wrong program path too.
        if (!program.waitForFinished(30000))
            return {QStringLiteral("did not end")};
        // Comes before exitCode() is used, since that value means nothing after a crash.
        if (program.exitStatus() != QProcess::NormalExit)
            return {QStringLiteral("crashed")};
        if (!QDir(folder.path()).isEmpty())
            return {QStringLiteral("left files in its folder")};
        // Filled by position: fault, status, out, err. A field added to Run has to keep this order
        // in step. The output is complete here because the program has already ended.
        return {{},
                program.exitCode(),
                QString::fromUtf8(program.readAllStandardOutput()),
                QString::fromUtf8(program.readAllStandardError())};
    }

    // The usage line and the help as a Russian system shows them, or nothing where the
    // translation did not load.
    static std::optional<std::pair<QString, QString>> russianTexts()
    {
        // The locale is given outright, so the result does not depend on the system's. The
        // translator is installed only if its messages loaded.
        QTranslator translator;
        if (!app::loadMessages(translator, QLocale(QLocale::Russian, QLocale::Russia)) ||
            !QCoreApplication::installTranslator(&translator))
            return std::nullopt;
        // Both texts must be fetched while the translator is installed. It is removed straight
        // afterwards, because the other tests call usageLine() and helpText() in this same process
        // and expect the untranslated English.
        std::pair<QString, QString> texts{app::usageLine(), app::helpText()};
        QCoreApplication::removeTranslator(&translator);
        return texts;
    }

private Q_SLOTS:
    // The rows describe a reading from left to right in which the first deciding argument wins:
    // --version followed by --bogus is Version, but --bogus followed by --help is Usage. For every
    // action other than Run both paths are expected empty, even when a valid one was read earlier.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("results");
        // A null string. QString compares null and empty as equal, so the parser may leave either
        // in an unused path.
        const QString none;
        QTest::newRow("nothing: the window, no journal")
            << QStringList() << Action::Run << none << none;
        QTest::newRow("--journal FILE")
            << words({"--journal", "results.csv"}) << Action::Run << "results.csv" << none;
        QTest::newRow("a file in a folder") << words({"--journal", "class/9А/results.csv"})
                                            << Action::Run << "class/9А/results.csv" << none;
        // The ./ is expected back unchanged: the path is handed on as typed, not tidied up.
        QTest::newRow("a file named with a dash, through ./")
            << words({"--journal", "./-x.csv"}) << Action::Run << "./-x.csv" << none;
        QTest::newRow("a file named like an option, through ./")
            << words({"--journal", "./--help"}) << Action::Run << "./--help" << none;
        QTest::newRow("--help") << words({"--help"}) << Action::Help << none << none;
        // The journal was valid, yet its path is dropped once --help is met.
        QTest::newRow("--help after a journal")
            << words({"--journal", "results.csv", "--help"}) << Action::Help << none << none;
        QTest::newRow("--version") << words({"--version"}) << Action::Version << none << none;
        QTest::newRow("--version, then anything")
            << words({"--version", "--bogus"}) << Action::Version << none << none;
        QTest::newRow("--version after the results")
            << words({"--results", "r", "--version"}) << Action::Version << none << none;
        QTest::newRow("--journal without a file")
            << words({"--journal"}) << Action::Usage << none << none;
        QTest::newRow("--journal with an empty file")
            << words({"--journal", ""}) << Action::Usage << none << none;
        // A word with a leading dash is refused as a value and is not acted on as an option
        // either, so this is Usage and not Help.
        QTest::newRow("--journal with an option for a file")
            << words({"--journal", "--help"}) << Action::Usage << none << none;
        QTest::newRow("--journal with a dash for a file")
            << words({"--journal", "-"}) << Action::Usage << none << none;
        QTest::newRow("--journal with a file named with a dash")
            << words({"--journal", "-x.csv"}) << Action::Usage << none << none;
        QTest::newRow("--journal twice")
            << words({"--journal", "a.csv", "--journal", "b.csv"}) << Action::Usage << none << none;
        QTest::newRow("--journal=FILE")
            << words({"--journal=a.csv"}) << Action::Usage << none << none;
        QTest::newRow("an unknown option") << words({"--bogus"}) << Action::Usage << none << none;
        QTest::newRow("a short option") << words({"-h"}) << Action::Usage << none << none;
        QTest::newRow("a bare file name")
            << words({"results.csv"}) << Action::Usage << none << none;
        // --journal takes exactly one argument; the next word stands alone and is a mistake like
        // any bare file name.
        QTest::newRow("a file after the journal's")
            << words({"--journal", "a.csv", "b.csv"}) << Action::Usage << none << none;
        QTest::newRow("--results FOLDER") << words({"--results", "class/результаты"}) << Action::Run
                                          << none << "class/результаты";
        QTest::newRow("both, either order")
            << words({"--results", "r", "--journal", "j.csv"}) << Action::Run << "j.csv"
            << "r";
        QTest::newRow("--results without a folder")
            << words({"--results"}) << Action::Usage << none << none;
        // --journal is not swallowed as the folder's name, and the valid pair it would begin does
        // not rescue the line.
        QTest::newRow("--results with an option for a folder")
            << words({"--results", "--journal", "j.csv"}) << Action::Usage << none << none;
        QTest::newRow("--results twice")
            << words({"--results", "a", "--results", "b"}) << Action::Usage << none << none;
        // The mirror image of "--version, then anything": here the mistake comes first and
        // decides.
        QTest::newRow("a mistake before --help")
            << words({"--bogus", "--help"}) << Action::Usage << none << none;
    }

    // Calls the parser directly, without starting the program. Both paths are compared in every
    // row, so a path left over beside Help, Version or Usage fails too.
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QString, journal);
        QFETCH(QString, results);
        const app::CommandLine line = app::parseCommandLine(arguments);
        QCOMPARE(line.action, action);
        QCOMPARE(line.journal, journal);
        QCOMPARE(line.results, results);
    }

    // Only an argument QApplication might take as its own waits for it.
    void mayHoldQtOptions_data()
    {
        // False for the program's own options and for words without a dash; true for anything else
        // that begins with one, even where it stands as the value of --journal. Qt accepts its
        // options with one dash or two, hence both spellings of -platform.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("may");
        QTest::newRow("ours only")
            << words({"--journal", "a.csv", "--results", "r", "--help", "--version"}) << false;
        QTest::newRow("a bare word") << words({"results.csv"}) << false;
        QTest::newRow("-platform") << words({"-platform", "offscreen"}) << true;
        QTest::newRow("--platform") << words({"--platform", "offscreen"}) << true;
        QTest::newRow("an unknown option") << words({"--bogus"}) << true;
        QTest::newRow("a file named with a dash") << words({"--journal", "-x.csv"}) << true;
    }

    void mayHoldQtOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, may);
        QCOMPARE(app::mayHoldQtOptions(arguments), may);
    }

    // The program itself: what it prints where, and its exit status, without ever opening
    // a window or leaving a file.
    void programAnswers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("screen");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("locale");
        // No translator is installed in the test process, so this is the English text, which the
        // program must print in the C locale. These rows only check that the program prints what
        // the functions return; the wording itself is pinned in helpNamesEveryOption.
        const QString help = app::helpText();
        const QString version = QStringLiteral("kurstest " KURSTEST_VERSION "\n");
        // The usage line comes without a line end and the program adds it, whereas the help text
        // already ends with one.
        const QString usage = app::usageLine() + u'\n';
        const QString c = QStringLiteral("C");
        QTest::newRow("--help") << words({"--help"}) << true << 0 << help << "" << c;
        QTest::newRow("--help with no screen")
            << words({"--help"}) << false << 0 << help << "" << c;
        QTest::newRow("--version") << words({"--version"}) << true << 0 << version << "" << c;
        QTest::newRow("--version with no screen")
            << words({"--version"}) << false << 0 << version << "" << c;
        // Qt's own option outranks QT_QPA_PLATFORM, so QApplication can start despite the unusable
        // platform in the environment. The program's options must then be read from what Qt leaves
        // over.
        QTest::newRow("--version after Qt's -platform")
            << words({"-platform", "offscreen", "--version"}) << false << 0 << version << "" << c;
        // Mistakes give status 2 with the usage line on standard error and nothing on standard
        // output; help and version give 0 the other way round. This row has a screen because an
        // unknown dashed word might be Qt's, so it waits for QApplication, which needs a platform
        // it can load.
        QTest::newRow("an unknown option") << words({"--bogus"}) << true << 2 << "" << usage << c;
        QTest::newRow("an unknown option after Qt's -platform")
            << words({"-platform", "offscreen", "--bogus"}) << false << 2 << "" << usage << c;
        QTest::newRow("--journal without a file, no screen")
            << words({"--journal"}) << false << 2 << "" << usage << c;
        QTest::newRow("--journal without a file after Qt's -platform")
            << words({"-platform", "offscreen", "--journal"}) << false << 2 << "" << usage << c;
        QTest::newRow("a bare file name, no screen")
            << words({"results.csv"}) << false << 2 << "" << usage << c;
        QTest::newRow("--journal twice")
            << words({"--journal", "a.csv", "--journal", "b.csv"}) << true << 2 << "" << usage << c;
        QTest::newRow("--help after a journal, no screen")
            << words({"--journal", "a.csv", "--help"}) << false << 0 << help << "" << c;
        QTest::newRow("--version after the results, no screen")
            << words({"--results", "r", "--version"}) << false << 0 << version << "" << c;
        QTest::newRow("--journal with --help for a file, no screen")
            << words({"--journal", "--help"}) << false << 2 << "" << usage << c;
        // Needs a screen for the same reason as --bogus: -x.csv could be an option of Qt's.
        QTest::newRow("--journal with a file named with a dash")
            << words({"--journal", "-x.csv"}) << true << 2 << "" << usage << c;
        // The help and the usage line in the language of the locale's messages; the version
        // line and the exit statuses are the same in every language.
        const auto [russianLine, russianHelp] =
            russianTexts().value_or(std::pair<QString, QString>());
        // If the translation did not load, the expected texts are empty, so the Russian rows fail
        // on comparison and are not silently left out.
        const QString russianUsage = russianLine + u'\n';
        const QString ru = QStringLiteral("ru_RU.UTF-8");
        QTest::newRow("--help, Russian")
            << words({"--help"}) << false << 0 << russianHelp << "" << ru;
        QTest::newRow("--help, Russian without a country")
            << words({"--help"}) << false << 0 << russianHelp << "" << QStringLiteral("ru");
        QTest::newRow("--help after Qt's -platform, Russian")
            << words({"-platform", "offscreen", "--help"}) << false << 0 << russianHelp << "" << ru;
        QTest::newRow("--help, American English")
            << words({"--help"}) << false << 0 << help << "" << QStringLiteral("en_US.UTF-8");
        // A language with no translation is expected to fall back to English.
        QTest::newRow("--help, German")
            << words({"--help"}) << false << 0 << help << "" << QStringLiteral("de_DE.UTF-8");
        QTest::newRow("--version, Russian")
            << words({"--version"}) << false << 0 << version << "" << ru;
        QTest::newRow("a bare file name, Russian")
            << words({"results.csv"}) << false << 2 << "" << russianUsage << ru;
        QTest::newRow("--journal without a file, Russian")
            << words({"--journal"}) << false << 2 << "" << russianUsage << ru;
        QTest::newRow("an unknown option, Russian")
            << words({"--bogus"}) << true << 2 << "" << russianUsage << ru;
        QTest::newRow("an unknown option after Qt's -platform, Russian")
            << words({"-platform", "offscreen", "--bogus"}) << false << 2 << "" << russianUsage
            << ru;
    }

    void programAnswers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, screen);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, locale);
        const Run answered = run(arguments, environment(screen, locale));
        // Has to come first: after a fault the other fields hold only defaults, and comparing them
        // would hide the real cause.
        QVERIFY2(answered.fault.isEmpty(), qPrintable(answered.fault));
        // QCOMPARE leaves the function at the first mismatch, so standard error is compared first:
        // an unexpected warning there is reported before the output or status it may explain.
        QCOMPARE(answered.err, err);
        QCOMPARE(answered.out, out);
        QCOMPARE(answered.status, status);
    }

    // The expected texts are written out here, not taken from the program, so a new or renamed
    // option has to be added to both rows. Only the placeholders are translated; the option names
    // stay the same.
    void helpNamesEveryOption_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("English")
            << false
            << QStringLiteral("Usage: kurstest [--results FOLDER] [--journal FILE] [--no-resume]")
            << words({"--results FOLDER", "--journal FILE", "--no-resume", "--help", "--version"});
        QTest::newRow("Russian")
            << true
            << QStringLiteral("Использование: kurstest [--results ПАПКА] [--journal ФАЙЛ] "
                              "[--no-resume]")
            << words({"--results ПАПКА", "--journal ФАЙЛ", "--no-resume", "--help", "--version"});
    }

    // Each option at the start of its line, as the box on Windows sets them apart, and every
    // line within a terminal's 80 columns.
    void helpNamesEveryOption()
    {
        QFETCH(bool, russian);
        QFETCH(QString, usage);
        QFETCH(QStringList, options);
        const std::optional<std::pair<QString, QString>> inRussian = russianTexts();
        // Required in the English row as well, so a translation that fails to load fails both
        // rows, and inRussian is never dereferenced empty.
        QVERIFY(inRussian);
        QCOMPARE(russian ? inRussian->first : app::usageLine(), usage);
        const QString help = russian ? inRussian->second : app::helpText();
        QVERIFY(help.startsWith(usage + u'\n'));
        QVERIFY(help.endsWith(u'\n'));
        // As the help ends with a line end, the last element is an empty string, which matches no
        // option and passes the length check.
        const QStringList lines = help.split(u'\n');
        for (const QString &option : options) {
            // The two spaces on either side make the match exact: an option mentioned within a
            // sentence does not count, nor does a longer one that merely begins the same way.
            const QString column = QStringLiteral("  ") + option + QStringLiteral("  ");
            QVERIFY2(
                std::any_of(lines.begin(), lines.end(),
                            [&column](const QString &line) { return line.startsWith(column); }),
                qPrintable(option));
        }
        // size() counts UTF-16 units, one for each Cyrillic letter, so the limit means the same in
        // both languages; a count of UTF-8 bytes would not.
        for (const QString &line : lines)
            QVERIFY2(line.size() <= 79, qPrintable(line));
    }

    // With a journal the program opens its window and waits for students; the journal is
    // not touched until an attempt ends.
    void journalOpensTheWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--journal FILE") << words({"--journal", "results.csv"});
        QTest::newRow("after Qt's -platform")
            << words({"-platform", "offscreen", "--journal", "results.csv"});
    }

    // Starts the program itself, not through run(), which treats a program that does not end as a
    // fault; here, going on running is the success.
    void journalOpensTheWindow()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess program;
        program.setProcessEnvironment(environment(true));
        program.setWorkingDirectory(folder.path());
        program.start(QStringLiteral(KURSTEST_PROGRAM), arguments);
        QVERIFY(program.waitForStarted());
        // Still running after two seconds is taken as waiting for students. If it ended sooner,
        // what it wrote to standard error becomes the failure message.
        QVERIFY2(!program.waitForFinished(2000), program.readAllStandardError().constData());
        // Nobody is there to close the window, so the program is killed, and its exit status is
        // not checked. Waiting for the end makes sure that the output and the folder no longer
        // change when they are examined.
        program.kill();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("results.csv"))));
    }
};

// No display is needed in the test process, since any window belongs to the program it starts. It
// still gets a QCoreApplication, which russianTexts needs to install its translator.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"

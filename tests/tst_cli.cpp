// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Console.h"
#include "cli/Options.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using Action = cli::Action;
using Values = QMap<QString, QString>;

// Checks the command-line parser, the answers printed in place of running, and the console writer.
// Most tests are table-driven: a slot ending in _data fills rows, and Qt Test runs the slot of the
// same name once for each row, fetching columns by name. The parsing tests pass a grammar and a
// word list to cli::parse and compare the action with what was collected. No state is shared
// between slots, so each can run alone. The metatype declaration lets Action serve as a column
// type.
Q_DECLARE_METATYPE(Action)

namespace {

// Two options with a value, as every program of ours has; with operands as kurstest-check
// and kurstest-report take files and folders, or without, as kurstest.
cli::Grammar grammar(bool operands)
{
    // The inner list names the options that take a value. No flags are named here, so flags() sets
    // its own on the returned grammar.
    return {{QStringLiteral("--out"), QStringLiteral("--in")}, operands};
}

} // namespace

// The rules every program's command line follows, whatever its options.
class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row streams its cells in the order of the columns below. Where the action is not Run,
    // values and operands are expected empty, even if valid words came earlier: "--out x --help"
    // yields Help and no value for --out.
    void parse_data()
    {
        QTest::addColumn<bool>("operands");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QStringList>("given"); // the operands read

        const Values none;
        const QStringList no;
        // Expected map for the rows where --out alone was given.
        const auto out = [](const char *value) {
            return Values{{QStringLiteral("--out"), QString::fromUtf8(value)}};
        };
        // No words at all still means Run, so the parser itself does not demand an operand.
        QTest::newRow("nothing") << true << no << Action::Run << none << no;
        QTest::newRow("an operand")
            << true << QStringList{u"a"_s} << Action::Run << none << QStringList{u"a"_s};
        QTest::newRow("a value as the next word") << true << QStringList{u"--out"_s, u"x"_s, u"a"_s}
                                                  << Action::Run << out("x") << QStringList{u"a"_s};
        QTest::newRow("options among operands")
            << true << QStringList{u"a"_s, u"--out"_s, u"x"_s, u"b"_s, u"--in"_s, u"y"_s}
            << Action::Run
            << Values{{QStringLiteral("--out"), QStringLiteral("x")},
                      {QStringLiteral("--in"), QStringLiteral("y")}}
            << QStringList{u"a"_s, u"b"_s};
        // The value comes back as typed, with the "./" kept.
        QTest::newRow("a value named with a dash, through ./")
            << true << QStringList{u"--out"_s, u"./-x"_s, u"a"_s} << Action::Run << out("./-x")
            << QStringList{u"a"_s};

        // The next word is refused as a value because of its dash, so a forgotten value cannot
        // swallow the option after it.
        QTest::newRow("a value starting with a dash")
            << true << QStringList{u"--out"_s, u"-x"_s, u"a"_s} << Action::Usage << none << no;
        QTest::newRow("--help as a value")
            << true << QStringList{u"--out"_s, u"--help"_s, u"a"_s} << Action::Usage << none << no;
        // The lone dash is refused only in the place of a value; as an operand it is accepted
        // further down.
        QTest::newRow("a lone dash as a value")
            << true << QStringList{u"--out"_s, u"-"_s, u"a"_s} << Action::Usage << none << no;
        QTest::newRow("an empty value")
            << true << QStringList{u"--out"_s, u""_s, u"a"_s} << Action::Usage << none << no;
        QTest::newRow("no value at the end")
            << true << QStringList{u"a"_s, u"--out"_s} << Action::Usage << none << no;
        // Both values are the same here, so it is the repetition that is refused, not a conflict
        // between values.
        QTest::newRow("an option twice")
            << true << QStringList{u"--out"_s, u"x"_s, u"--out"_s, u"x"_s, u"a"_s} << Action::Usage
            << none << no;
        QTest::newRow("--option=value is not understood")
            << true << QStringList{u"--out=x"_s, u"a"_s} << Action::Usage << none << no;
        QTest::newRow("a short option is not understood")
            << true << QStringList{u"-h"_s} << Action::Usage << none << no;
        QTest::newRow("an unknown option")
            << true << QStringList{u"a"_s, u"--bogus"_s} << Action::Usage << none << no;

        QTest::newRow("--help") << true << QStringList{u"--help"_s} << Action::Help << none << no;
        QTest::newRow("--help after another option")
            << true << QStringList{u"--out"_s, u"x"_s, u"--help"_s} << Action::Help << none << no;
        QTest::newRow("--help after an operand")
            << true << QStringList{u"a"_s, u"--help"_s} << Action::Help << none << no;
        // Words are judged from left to right and the first decisive one wins: --help here hides
        // the unknown option after it, while the next row swaps the two and gets Usage.
        QTest::newRow("--help before a mistake")
            << true << QStringList{u"--help"_s, u"--bogus"_s} << Action::Help << none << no;
        QTest::newRow("a mistake before --help")
            << true << QStringList{u"--bogus"_s, u"--help"_s} << Action::Usage << none << no;
        QTest::newRow("--version after another option")
            << true << QStringList{u"--out"_s, u"x"_s, u"a"_s, u"--version"_s} << Action::Version
            << none << no;
        // On its own a trailing --out is a mistake, but --version has already settled the action.
        QTest::newRow("--version before an option without its value")
            << true << QStringList{u"--version"_s, u"--out"_s} << Action::Version << none << no;

        // The "--" itself is not among the operands; what follows it is taken literally, so --help
        // no longer asks for help.
        QTest::newRow("-- ends the options")
            << true << QStringList{u"--"_s, u"--help"_s, u"-x"_s} << Action::Run << none
            << QStringList{u"--help"_s, u"-x"_s};
        QTest::newRow("options before --")
            << true << QStringList{u"--out"_s, u"x"_s, u"--"_s, u"-a"_s} << Action::Run << out("x")
            << QStringList{u"-a"_s};
        QTest::newRow("a lone dash is an operand")
            << true << QStringList{u"-"_s} << Action::Run << none << QStringList{u"-"_s};

        // The expected map lists the options in another order than the arguments do; QMap compares
        // by key, so the order makes no difference.
        QTest::newRow("no operands: options only")
            << false << QStringList{u"--in"_s, u"y"_s, u"--out"_s, u"x"_s} << Action::Run
            << Values{{QStringLiteral("--out"), QStringLiteral("x")},
                      {QStringLiteral("--in"), QStringLiteral("y")}}
            << no;
        QTest::newRow("no operands: a bare word")
            << false << QStringList{u"--out"_s, u"x"_s, u"a"_s} << Action::Usage << none << no;
        QTest::newRow("no operands: a lone dash")
            << false << QStringList{u"-"_s} << Action::Usage << none << no;
        // Refused even with nothing after it, since this grammar has no operands to separate.
        QTest::newRow("no operands: --")
            << false << QStringList{u"--"_s} << Action::Usage << none << no;
        QTest::newRow("no operands: --help after another option")
            << false << QStringList{u"--out"_s, u"x"_s, u"--help"_s} << Action::Help << none << no;
    }

    void parse()
    {
        QFETCH(bool, operands);
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(Values, values);
        QFETCH(QStringList, given);
        // All three parts are compared in every row, so a row for Usage or Help also proves that
        // nothing read before it leaks out.
        const cli::Parsed parsed = cli::parse(grammar(operands), arguments);
        QCOMPARE(parsed.action, action);
        QCOMPARE(parsed.values, values);
        QCOMPARE(parsed.operands, given);
    }

    // Options without a value, as kurstest-editor's --utf8: given or not, at most once, and
    // never taking the next word for a value.
    void flags_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<QStringList>("given");
        const QStringList no;
        QTest::newRow("a flag among operands")
            << QStringList{u"a"_s, u"--flag"_s, u"b"_s} << Action::Run << QStringList{u"--flag"_s}
            << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("a flag before an option's value")
            << QStringList{u"--flag"_s, u"--out"_s, u"x"_s} << Action::Run
            << QStringList{u"--flag"_s} << no;
        // A known flag begins with a dash too, so --out is left without its value.
        QTest::newRow("a flag is no option's value")
            << QStringList{u"--out"_s, u"--flag"_s} << Action::Usage << no << no;
        QTest::newRow("a flag twice")
            << QStringList{u"--flag"_s, u"--flag"_s} << Action::Usage << no << no;
        QTest::newRow("a flag with a value is not understood")
            << QStringList{u"--flag=x"_s} << Action::Usage << no << no;
        QTest::newRow("a flag after -- is an operand")
            << QStringList{u"--"_s, u"--flag"_s} << Action::Run << no << QStringList{u"--flag"_s};
    }

    void flags()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(QStringList, flags);
        QFETCH(QStringList, given);
        // The flag is added to the usual two options, so rows can mix flags with options that take
        // a value.
        cli::Grammar withFlag = grammar(true);
        withFlag.flags = {u"--flag"_s};
        const cli::Parsed parsed = cli::parse(withFlag, arguments);
        QCOMPARE(parsed.action, action);
        QCOMPARE(parsed.flags, flags);
        QCOMPARE(parsed.operands, given);
        // The same word is asked about under two grammars: once --flag is declared it is the
        // program's own, and undeclared it might be meant for Qt.
        QVERIFY(!cli::mayHoldQtOptions(withFlag, {u"--flag"_s}));
        QVERIFY(cli::mayHoldQtOptions(grammar(true), {u"--flag"_s}));
    }

    // What every program prints instead of running, where, and its exit status.
    void answer_data()
    {
        // Run has no row here because it yields no answer; runAnswersNothing() covers it.
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("status");
        QTest::newRow("help") << Action::Help << "Usage: prog [--out FILE]\nDoes things.\n"
                              << false << 0;
        // The version macro is joined to its neighbours as adjacent literals, so it must expand to
        // a string literal.
        QTest::newRow("version") << Action::Version << "prog " KURSTEST_VERSION "\n" << false << 0;
        // The usage line handed in by answer() has no newline, yet one is expected at the end; the
        // help text brings its own.
        QTest::newRow("a mistake") << Action::Usage << "Usage: prog [--out FILE]\n" << true << 2;
    }

    void answer()
    {
        QFETCH(Action, action);
        const std::optional<cli::Answer> answer =
            cli::answer(action, {QStringLiteral("prog"), QStringLiteral("Usage: prog [--out FILE]"),
                                 QStringLiteral("Usage: prog [--out FILE]\nDoes things.\n")});
        // Must come before the uses of answer->, which are undefined on an empty optional.
        QVERIFY(answer);
        // QTEST compares with the named column directly, so these three need no QFETCH.
        QTEST(answer->text, "text");
        QTEST(answer->error, "error");
        QTEST(answer->status, "status");
    }

    void runAnswersNothing()
    {
        QVERIFY(!cli::answer(Action::Run, {QStringLiteral("prog"), QStringLiteral("usage"),
                                           QStringLiteral("help")}));
    }

    // What is written is there at once, in UTF-8, before the stream is closed: the lines of
    // standard output and standard error stay in order, and a program that ends abruptly
    // has said what it said.
    void writesUtf8AtOnce()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("out.txt"));
        std::FILE *stream = std::fopen(QFile::encodeName(path).constData(), "w");
        QVERIFY(stream);
        cli::write(stream, QStringLiteral("Запуск: отчёт\n"));
        QFile file(path);
        // Read while the stream is still open, as fclose() would flush the buffer and hide a write
        // that had not. The result is only stored here: a failing QVERIFY returns from the slot,
        // which would leave the stream open.
        const bool opened = file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        std::fclose(stream);
        QVERIFY(opened);
        QCOMPARE(bytes, QStringLiteral("Запуск: отчёт\n").toUtf8());
    }
};

// The guiless main creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"

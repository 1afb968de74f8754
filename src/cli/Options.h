// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

// What a command line asks of the program.
enum class Action {
    Run,     // do the program's work
    Help,    // print the help text to standard output, exit 0
    Version, // print the version to standard output, exit 0
    Usage,   // print the usage line to standard error, exit 2
};

// The words a program understands besides --help and --version.
struct Grammar
{
    QStringList options;   // long options such as "--journal", each with a value, at most once
    bool operands = false; // whether other words are files or folders; "--" then ends the
                           // options, and a lone "-" is one
    QStringList flags{};   // long options without a value, such as "--utf8", at most once
};

struct Parsed
{
    Action action = Action::Run;
    QMap<QString, QString> values; // each option given, with its value
    QStringList operands;
    QStringList flags{}; // each flag given
};

// Reads the arguments after the program's name from left to right: --help and --version
// answer at once, wherever they stand, unless a mistake comes first. A mistake is a word
// the grammar does not know, an option given twice, or an option whose value is missing,
// empty or starts with "-" ("--journal --help" is a slip, not a file named "--help";
// "./-x.csv" still names one). "--journal=FILE" and short options are words it does not
// know. Only a Run carries values and operands.
Parsed parse(const Grammar &grammar, const QStringList &arguments);

// Whether an argument could be one of Qt's own options (-platform and the like), which
// only QApplication can take out: one that starts with "-" and is none of the grammar's.
bool mayHoldQtOptions(const Grammar &grammar, const QStringList &arguments);

// A program's own words for its answers.
struct Texts
{
    QString program; // its name, which starts the version line
    QString usage;   // the usage line, without its line end
    QString help;    // the whole help text, with its line ends
};

// The program's name and version, as --version prints them (without the line end).
QString versionLine(const QString &program);

// What a command line that does not run the program prints, where, and the exit status.
struct Answer
{
    QString text;
    bool error = false; // for standard error, not standard output
    int status = 0;
};

// Nothing for Action::Run.
std::optional<Answer> answer(Action action, const Texts &texts);

} // namespace cli

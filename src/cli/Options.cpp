// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Options.h"

namespace cli {

// Sorts the words of a command line into values, flags and operands, and turns any outcome other
// than a run into text and an exit status. parse stops at the first word that settles the outcome
// and returns its Action; answer then maps that to output, or to nothing for a run.
Parsed parse(const Grammar &grammar, const QStringList &arguments)
{
    Parsed parsed;
    bool onlyOperands = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &word = arguments[i];
        // After "--" even "--help" lands here as an operand.
        if (onlyOperands || !word.startsWith(u'-') || word == u"-") {
            if (!grammar.operands)
                return {Action::Usage, {}, {}};
            parsed.operands.append(word);
            continue;
        }
        if (word == u"--help")
            return {Action::Help, {}, {}};
        if (word == u"--version")
            return {Action::Version, {}, {}};
        if (word == u"--" && grammar.operands) {
            onlyOperands = true;
            continue;
        }
        if (grammar.flags.contains(word)) {
            if (parsed.flags.contains(word))
                return {Action::Usage, {}, {}};
            parsed.flags.append(word);
            continue;
        }
        // The bound is tested before the next word is read, so an option standing last is a usage
        // error.
        if (!grammar.options.contains(word) || parsed.values.contains(word) ||
            i + 1 >= arguments.size() || arguments[i + 1].isEmpty() ||
            arguments[i + 1].startsWith(u'-'))
            return {Action::Usage, {}, {}};
        // The increment consumes the value too, so the loop does not meet it again as an operand.
        parsed.values.insert(word, arguments[++i]);
    }
    return parsed;
}

bool mayHoldQtOptions(const Grammar &grammar, const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // A lone "-" or "--" also counts, unless the grammar lists it.
        if (argument.startsWith(u'-') && !grammar.options.contains(argument) &&
            !grammar.flags.contains(argument) && argument != u"--help" && argument != u"--version")
            return true;
    }
    return false;
}

QString versionLine(const QString &program)
{
    return program + QStringLiteral(" " KURSTEST_VERSION);
}

std::optional<Answer> answer(Action action, const Texts &texts)
{
    switch (action) {
    case Action::Run:
        return std::nullopt;
    case Action::Help:
        return Answer{texts.help, false, 0};
    case Action::Version:
        return Answer{versionLine(texts.program) + u'\n', false, 0};
    case Action::Usage:
        break;
    }
    return Answer{texts.usage + u'\n', true, 2};
}

} // namespace cli

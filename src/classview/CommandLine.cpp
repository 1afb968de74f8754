// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CommandLine.h"

#include <QFileInfo>

namespace classview {

namespace {

// Reads the arguments of kurstest-class into either a Start or an answer to print. Both public
// functions hand this one grammar to cli, so they agree on which options exist. commandLine adds
// its own check of the operands between parsing and asking for the answer.
const cli::Grammar grammar{{QStringLiteral("--banks")}, true};

QString usageLine()
{
    return QStringLiteral("Запуск: kurstest-class [--banks ПАПКА] [ПАПКА-РЕЗУЛЬТАТОВ]");
}

QString helpText()
{
    return usageLine() + QStringLiteral(R"(
Класс во время теста: каждое место, где идёт kurstest --results ПАПКА-РЕЗУЛЬТАТОВ,
как оно сейчас - кто за ним, на каком вопросе, сколько осталось времени, уходил
ли студент из окна, закончил ли и с какой оценкой, есть ли с местом связь.
Папка перечитывается каждую секунду; сервер не нужен.

  --banks ПАПКА   где лежат банки (Quest.bse, Quest2.bse) для отчёта по кнопке
                  «Отчёт»; без неё банки ищутся рядом с результатами
  --help          показать эту справку
  --version       показать версию

Без папки программа спрашивает её сама.
Код выхода: 0 - окно закрыто, 2 - ошибка в командной строке.
)");
}

} // namespace

std::variant<Start, cli::Answer> commandLine(const QStringList &arguments)
{
    cli::Parsed line = cli::parse(grammar, arguments);
    // One folder at most, and a folder: a file dropped on the program is no class.
    if (line.action == cli::Action::Run &&
        (line.operands.size() > 1 ||
         (line.operands.size() == 1 && QFileInfo(line.operands.first()).isFile())))
        line.action = cli::Action::Usage;
    // Asked after the check above, so a wrong operand is answered in the same way as a mistake
    // found by the parser.
    if (std::optional<cli::Answer> answer =
            cli::answer(line.action, {QStringLiteral("kurstest-class"), usageLine(), helpText()}))
        return *answer;
    // value gives an empty string for a missing operand or option, so a start without arguments
    // leaves both fields empty.
    return Start{line.operands.value(0), line.values.value(QStringLiteral("--banks"))};
}

bool mayHoldQtOptions(const QStringList &arguments)
{
    return cli::mayHoldQtOptions(grammar, arguments);
}

} // namespace classview

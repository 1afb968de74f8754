// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "io/TextEncoding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QLocale;
class QTranslator;

// Proofs a bank before class: what kurstest would refuse or misread (errors), and what
// would surprise students or the teacher (warnings). The bank is read by the program's own
// reader and its blocks laid out by the band's own rules, so the verdict is the program's.
namespace check {

struct Finding
{
    int line = 0; // 1-based; 0 for the file as a whole
    bool error = false;
    QString message;
};

struct Report
{
    QList<Finding> findings;
    bool read = false; // the program would load it
    io::TextEncoding encoding = io::TextEncoding::Windows1251;
    int blocks = 0;
    // The error that says the text is in another encoding than it is read in (UTF-16,
    // KOI8-R, CP866, UTF-8 mixed with another), when it is: its lines are then not judged,
    // and would show garbled.
    std::optional<Finding> wrongEncoding;

    bool hasErrors() const;
    bool hasWarnings() const;
};

Report checkBank(const QString &fileName);

// The same rules on one block held as text, as a bank editor holds it: its four lines as
// they will be written, "А) " and all, the first being line `firstLine` of the bank, to be
// saved in `encoding`. The findings are those checkBank gives for the block saved so in a
// bank clean around it, each line judged as the program decodes it (UTF-8 drops a U+FEFF
// that starts a line). The encoding decides one finding: saved in Windows-1251, a line that
// loses a character is named as convertToCp1251 names it, and judged otherwise as in the
// UTF-8 bank it refuses. A line feed inside a line, which no file read line by line can
// hold, is named too: saved, it would end the line there.
QList<Finding> checkBlock(const QStringList &lines, int firstLine, io::TextEncoding encoding);

// What the number of blocks alone tells, as checkBank tells it: none, fewer than the key's
// positions, or more than the program takes.
QList<Finding> checkBlockCount(int blocks);

// Loads the messages in the language of `locale` into `translator`, where there are any; the
// findings are in English until it is installed.
bool loadMessages(QTranslator &translator, const QLocale &locale);

// "FILE:LINE: error: …", the convention editors jump from.
QString formatFinding(const QString &fileName, const Finding &finding);

// "FILE: UTF-8, 20 blocks, at most 40 points (grade 5)".
QString summary(const QString &fileName, const Report &report);

// Writes a Windows-1251, CR LF copy of a clean UTF-8 bank to `target`. Returns the findings
// that stop it (none when written); the target is only ever replaced whole.
QList<Finding> convertToCp1251(const QString &fileName, const Report &report,
                               const QString &target);

} // namespace check

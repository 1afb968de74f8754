// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "io/OpenFolder.h"
#include "io/Result.h"
#include "io/TextEncoding.h"

#include <QByteArrayView>
#include <QStringList>

#include <optional>

namespace questions {

// A question file's text, read whole: its lines without their ends (LF, CR LF or a lone
// CR), decoded from UTF-8 or Windows-1251 as the bank reader tells them apart.
struct TextSource
{
    QStringList lines;
    io::TextEncoding encoding = io::TextEncoding::Windows1251;
};

// Refuses what is not there, not a regular file, larger than a bank may be, or not text.
io::Result<TextSource> readTextSource(const QString &fileName);

// Why the bytes of line `number` are not text, if they are not: a NUL byte or another
// control character than a tab, which no editor writes into text.
std::optional<QString> notText(QByteArrayView line, int number);

// A run of lines that are not blank, as questions stand apart in Aiken, GIFT and marked
// text; `line` is the first one's number.
struct Paragraph
{
    int line = 0;
    QStringList lines;
};

// The paragraphs of `lines`, passing over those `skip` says are none of the text (GIFT's
// comments): they neither hold text nor end a paragraph.
QList<Paragraph> paragraphs(const QStringList &lines, bool (*skip)(const QString &) = nullptr);

// Why a file cannot be read at all, if it cannot, in the words the checker uses.
std::optional<QString> unreadable(const QString &fileName);

// The whole of a regular file of at most a bank's size, opened without ever waiting on a
// pipe or a device, even one put at the name after it was looked at. A link at the name is
// followed to the file it names only when `followLinks`: what a save copies next to a bank
// must not be a file the link's maker could not read.
io::EntryRead readWhole(const QString &fileName, bool followLinks);

} // namespace questions

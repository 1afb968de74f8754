// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Question.h"
#include "io/Result.h"
#include "io/TextEncoding.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace questions {

// Why a question cannot go into a bank: `question` is its index in the list checked.
struct Unwritable
{
    int question = 0;
    QString reason;

    bool operator==(const Unwritable &) const = default;
};

// Every question that cannot be written in `encoding`: no text, a line break or another
// control character, a character that Windows-1251 lacks, or a place past the 50 blocks
// the program reads. Found before anything is written, so that nothing half is.
QList<Unwritable> unwritable(const QList<Question> &questions, io::TextEncoding encoding);

// The four lines a question is written as: its text, then its options after "А) ", "Б) ",
// "В) ", as a bank holds them and the question band shows them.
QStringList blockLines(const Question &question);

// The bank's bytes for questions in bank order: four lines each, the question and its
// options after "А) ", "Б) ", "В) ", every line ended by CR LF, in Windows-1251 or in UTF-8
// (without a byte-order mark: the program tells UTF-8 by its bytes). Questions without a
// right option are written as well; only their place says whether the key scores them.
io::Result<QByteArray> bankBytes(const QList<Question> &questions, io::TextEncoding encoding);

// Where writeBank() keeps the file it replaces: "Quest.bse.bak" beside "Quest.bse".
QString backupName(const QString &fileName);

// Replaces the file with `bytes` as a whole, first copying what it held, whole as well, to
// backupName(). A failure leaves the file as it was, and the backup too as far as it can
// be put back; nothing else is left behind.
io::Status writeBank(const QString &fileName, const QByteArray &bytes);

// Replaces the file with `bytes` as a whole, keeping no copy: for exports.
io::Status writeWhole(const QString &fileName, const QByteArray &bytes);

} // namespace questions

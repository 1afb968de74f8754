// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>

class QWidget;

namespace widgets {

class Label;

// The question band as the student's window has it, at its place in `parent`: the band's
// type, wrapping and size, text shown as written, and colours readable on its palette,
// which it follows when the palette changes. Any band made so draws a block as the
// student's window does.
Label *makeQuestionBand(QWidget *parent);

// Writes one line of a block into the band, as the window does while it reads the block:
// the first line replaces what the band showed, and each later one is added to it.
void writeBlockLine(Label *band, const QString &line, bool first);

// Shows a whole block, written line by line as above; no lines leave the band empty.
void showBlock(Label *band, const QStringList &lines);

} // namespace widgets

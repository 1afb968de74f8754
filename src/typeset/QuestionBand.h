// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "LabelText.h"

#include <QFont>
#include <QRect>
#include <QStringList>

// Where and in what type the window shows a question block, and how it writes one there.
// kurstest-check judges by the same figures whether a block fits, and the band's widget is
// made by them wherever it is shown.
namespace typeset::QuestionBand {

inline constexpr QRect Geometry{0, 40, 689, 233};
inline constexpr int FontPixels = 16;
// Wrapped at spaces, and shown as written: a question's "int &r" or "a && b" has no prefix.
inline constexpr LabelOptions Options{.wordWrap = true, .prefixes = false};

QFont font();

// The caption of a block's lines, or of the first of them as they are read: each line
// followed by a CR.
QString caption(const QStringList &lines);

// The rows of the band's type that its height shows whole.
int visibleRows();

// The block as the band lays it out, rows below its height included.
LabelLayout layout(const QStringList &lines);

} // namespace typeset::QuestionBand

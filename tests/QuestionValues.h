// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A question as the tests of the questions library write one out.

#include "questions/Question.h"

#include <QStringList>

inline questions::Question question(const QString &text, const QStringList &options, int right)
{
    questions::Question q;
    q.text = text;
    for (std::size_t n = 0; n < q.options.size(); ++n)
        q.options[n] = options[static_cast<qsizetype>(n)];
    q.right = right;
    return q;
}

// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Preview.h"

#include "typeset/QuestionBand.h"
#include "widgets/Label.h"
#include "widgets/QuestionBand.h"

namespace editor {

Preview::Preview(QWidget *parent) : QWidget(parent), m_band(widgets::makeQuestionBand(this))
{
    // The band stands where the student's window puts it; here it is all there is.
    m_band->move(0, 0);
    setFixedSize(typeset::QuestionBand::Geometry.size());
    setAccessibleName(QStringLiteral("Вид для студента"));
}

void Preview::showLines(const QStringList &lines)
{
    widgets::showBlock(m_band, lines);
}

} // namespace editor

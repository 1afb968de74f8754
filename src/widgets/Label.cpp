// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Label.h"

#include "Announcer.h"
#include "SystemColors.h"

#include "typeset/LabelText.h"

#include <QPainter>

namespace widgets {

// Draws a caption over a plain background and gives screen readers a text for it. The setters only
// store a value and ask for a repaint, because paintEvent lays the text out anew each time from
// the caption, options, font and size. As the widget is marked opaque, Qt does not clear it first,
// so paintEvent has to fill the whole rectangle itself.
Label::Label(QWidget *parent) : QWidget(parent), m_background(clBtnFace())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void Label::setCaption(const QString &caption)
{
    const qsizetype nul = caption.indexOf(QChar(u'\0'));
    // The cut comes before the comparison, so a caption that differs only after its NUL changes
    // nothing: "ab", NUL, "cd" is stored and compared as "ab".
    const QString stored = nul < 0 ? caption : caption.left(nul);
    if (stored == m_caption)
        return;
    m_caption = stored;
    setAccessibleName(displayText());
    update();
}

void Label::setWordWrap(bool on)
{
    m_options.wordWrap = on;
    update();
}

void Label::setAlignment(Align align)
{
    m_options.centred = align == Align::Centre;
    update();
}

void Label::setPrefixes(bool on)
{
    m_options.prefixes = on;
    setAccessibleName(displayText());
    update();
}

void Label::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void Label::setTextColour(const QColor &color)
{
    m_text = color;
    update();
}

void Label::setSpokenText(const QString &text)
{
    m_spoken = text;
    setAccessibleName(spokenText());
}

QString Label::spokenText() const
{
    return m_spoken.isEmpty() ? spokenLines(displayText()) : m_spoken;
}

QString Label::displayText() const
{
    return typeset::labelDisplayText(m_caption, m_options.prefixes);
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.setClipRect(rect());
    const typeset::LabelLayout layout =
        typeset::layoutLabelText(m_caption, font(), width(), m_options, height());
    // An unset colour is invalid, and the system's colour is then looked up at each paint rather
    // than stored.
    typeset::paintLabelText(painter, layout, font(), m_text.isValid() ? m_text : clWindowText());
}

} // namespace widgets

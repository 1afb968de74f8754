// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "typeset/LabelText.h"

#include <QWidget>

namespace widgets {

// A fixed-size, opaque text label drawn by the rules in LabelText.h. Like a native text
// control, its caption ends at the first NUL character.
class Label final : public QWidget
{
    Q_OBJECT
public:
    enum class Align { Left, Centre };

    explicit Label(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    void setWordWrap(bool on);
    void setAlignment(Align align);
    // Off for text that comes from outside the program: "&" then shows as written.
    void setPrefixes(bool on);
    void setBackground(const QColor &color);
    void setTextColour(const QColor &color); // the system's window text colour when unset

    // What the label draws, as a reader hears it.
    QString displayText() const;

    // What a screen reader says for the label, where the drawn text would mislead when read
    // aloud; empty: the drawn text, one sentence a line.
    void setSpokenText(const QString &text);
    QString spokenText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    typeset::LabelOptions m_options;
    QColor m_background;
    QColor m_text;
    QString m_spoken;
};

} // namespace widgets

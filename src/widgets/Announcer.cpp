// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Announcer.h"

#include <QStringList>

namespace widgets {

// Passes text to assistive technology through a one-pixel child widget that takes no focus or
// mouse input: announce() makes the text its accessible name and shows it.
Announcer::Announcer(QWidget *window) : QWidget(window)
{
    setGeometry(0, 0, 1, 1);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void Announcer::announce(const QString &text)
{
    // Hidden first, so that show() is a new appearance each time, even for the same text.
    hide();
    m_text = text;
    setAccessibleName(text);
    lower(); // under whatever the window draws
    show();
}

QString spokenLines(const QString &text)
{
    // Each line left ends in punctuation: "Name", a blank line and "Age?" become "Name." and
    // "Age?".
    QString flat = text;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines;
    for (QString line : flat.split(u'\n')) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QChar last = line.back();
        if (last != u'.' && last != u'!' && last != u'?' && last != u':' && last != u';' &&
            last != u'…')
            line += u'.';
        lines.append(line);
    }
    return lines.join(u'\n');
}

} // namespace widgets

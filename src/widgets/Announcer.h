// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

namespace widgets {

// Tells screen readers a text at once without moving the focus: an object with the
// notification role that is shown anew for each text, which a screen reader speaks as it
// appears. Sighted users see nothing of it: it is one pixel, under everything else.
class Announcer final : public QWidget
{
    Q_OBJECT
public:
    explicit Announcer(QWidget *window);

    void announce(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// How a multi-line text is best spoken: each line ends as a sentence, so that speech pauses
// between lines ("оценка 2" and "34-40 баллов" do not run into "два тридцать четыре").
QString spokenLines(const QString &text);

} // namespace widgets

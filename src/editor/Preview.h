// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringList>
#include <QWidget>

namespace widgets {
class Label;
} // namespace widgets

namespace editor {

// A question as the student will see it: the student's own band, at its size, showing the
// block's lines as the bank will hold them.
class Preview final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Preview)

public:
    explicit Preview(QWidget *parent = nullptr);

    void showLines(const QStringList &lines);
    widgets::Label *band() const { return m_band; }

private:
    widgets::Label *m_band;
};

} // namespace editor

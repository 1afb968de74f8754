// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QStringList>

namespace dialogs {

// The box behind showMessage(): the text drawn by the label rules, one "OK" button.
// Moves a box to the middle of the free area of its screen.
void centreOnScreen(QWidget *box);

class MessageDialog final : public QDialog
{
    Q_OBJECT
    Q_CLASSINFO("accessibleRole", "alert")
public:
    // `buttons` from left to right; the first is the default. exec() gives 1 for the first,
    // 2 for the second and so on, and 0 when the box was closed by Escape or its frame.
    explicit MessageDialog(const QString &text, QWidget *parent = nullptr,
                           const QString &spoken = {},
                           const QStringList &buttons = {QStringLiteral("OK")});

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace dialogs

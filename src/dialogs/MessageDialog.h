// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

namespace dialogs {

// The box behind showMessage(): the text drawn by the label rules, one "OK" button.
// Moves a box to the middle of the free area of its screen.
void centreOnScreen(QWidget *box);

class MessageDialog final : public QDialog
{
    Q_OBJECT
    Q_CLASSINFO("accessibleRole", "alert")
public:
    explicit MessageDialog(const QString &text, QWidget *parent = nullptr,
                           const QString &spoken = {});

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace dialogs

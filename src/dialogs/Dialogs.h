// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace dialogs {

// The title of every box: the program file's name without its folder and without
// everything from its first ".", with every character after the first in lower case.
QString defaultApplicationTitle(const QString &programFileName);
QString applicationTitle();

// The message box: the program's own messages. No icon, one "OK" button that Enter and
// Escape press, centred on the screen, the text drawn by the label rules (CR breaks a
// line; "&" shows as written) and wrapped at half the screen's width. The box never
// outgrows the screen's free area: text past it is cut off. Returns when closed.
//
// Both boxes belong to the window they are shown for, `owner`: they take its icon and no
// task-bar entry of their own, and stay centred on the screen.
// `spoken`, if given, is what a screen reader says instead of the drawn text.
void showMessage(const QString &text, QWidget *owner = nullptr, const QString &spoken = {});

// The message box with a question and two answers, `yes` first and the default: true
// when `yes` was pressed. Escape and the frame's close answer `no`.
bool ask(const QString &text, const QString &yes, const QString &no, QWidget *owner = nullptr);

// The error box: an error that escaped a handler, with the stop icon and one "OK" button.
void showErrorBox(const QString &message, QWidget *owner = nullptr);

// Runs one event handler; an error escaping it is shown in the error box, and the
// program goes on waiting for input.
void runHandler(const std::function<void()> &handler, QWidget *owner = nullptr);

} // namespace dialogs

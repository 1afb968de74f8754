// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QCoreApplication>

class QLocale;
class QTranslator;

namespace questions {

// The library's words to the teacher: English in the source, as the command line prints them
// by default, and in the language of whatever translator is installed.
class Messages
{
    Q_DECLARE_TR_FUNCTIONS(Messages)
};

// Loads the messages in the language of `locale` into `translator`, where there are any; the
// messages are in English until it is installed.
bool loadMessages(QTranslator &translator, const QLocale &locale);

} // namespace questions

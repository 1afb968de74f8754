// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Messages.h"

#include <QLocale>
#include <QTranslator>

// Outside the namespace: the resource's registration function is a global one.
static void initMessages()
{
    Q_INIT_RESOURCE(kurstest_questions_i18n);
}

namespace questions {

bool loadMessages(QTranslator &translator, const QLocale &locale)
{
    static const bool registered = [] {
        initMessages();
        return true;
    }();
    (void)registered;
    return translator.load(locale, QStringLiteral("kurstest-questions"), QStringLiteral("_"),
                           QStringLiteral(":/i18n"));
}

} // namespace questions

// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Finding.h"
#include "Messages.h"

#include <algorithm>

namespace questions {

// Builds, tests and words findings about a file: error() and warning() fill the same struct and
// differ only in its flag, which hasErrors() and formatFinding() read, and leftOut() is an error
// with fixed opening words.
Finding error(int line, const QString &message)
{
    return {line, true, message};
}

Finding warning(int line, const QString &message)
{
    return {line, false, message};
}

Finding leftOut(int line, const QString &reason)
{
    return error(line, Messages::tr("question left out: %1").arg(reason));
}

bool hasErrors(const QList<Finding> &findings)
{
    return std::any_of(findings.cbegin(), findings.cend(),
                       [](const Finding &f) { return f.error; });
}

QString formatFinding(const QString &fileName, const Finding &finding)
{
    const QString kind = finding.error ? Messages::tr("error") : Messages::tr("warning");
    const QString place =
        finding.line > 0 ? fileName + u':' + QString::number(finding.line) : fileName;
    return place + QStringLiteral(": ") + kind + QStringLiteral(": ") + finding.message;
}

} // namespace questions

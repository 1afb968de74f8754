// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

namespace questions {

// What reading, fitting or writing questions has to say about a place in a file: an error
// (a question left out, nothing written) or a warning.
struct Finding
{
    int line = 0; // 1-based; 0 for the file as a whole
    bool error = false;
    QString message;

    bool operator==(const Finding &) const = default;
};

Finding error(int line, const QString &message);
Finding warning(int line, const QString &message);
bool hasErrors(const QList<Finding> &findings);

// The error that a question left out of a file is named by, at its first line.
Finding leftOut(int line, const QString &reason);

// "FILE:LINE: error: …", as kurstest-check writes its findings, for editors to jump from.
QString formatFinding(const QString &fileName, const Finding &finding);

} // namespace questions

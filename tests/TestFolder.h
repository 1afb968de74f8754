// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A scratch folder made the current folder for one test, as a teacher's class folder is.

#include "HelperChecks.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TestFolder
{
public:
    TestFolder() : m_previous(QDir::currentPath())
    {
        m_entered = m_dir.isValid() && QDir::setCurrent(m_dir.path());
    }
    ~TestFolder() { QDir::setCurrent(m_previous); }

    [[nodiscard]] bool isValid() const { return m_entered; }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    [[nodiscard]] bool write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        HELPER_VERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        HELPER_COMPARE(file.write(bytes), bytes.size());
        return true;
    }

    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList entries() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QString m_previous;
    QTemporaryDir m_dir;
    bool m_entered = false;
};

// A bank of `blocks` four-line blocks, "Q<k> line<n>", with CR LF line ends.
inline QByteArray makeBank(int blocks)
{
    QByteArray bytes;
    for (int k = 1; k <= blocks; ++k)
        for (int n = 1; n <= 4; ++n)
            bytes += "Q" + QByteArray::number(k) + " line" + QByteArray::number(n) + "\r\n";
    return bytes;
}

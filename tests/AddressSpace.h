// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The address space capped a little above what the process uses now, for a test of what a
// failed allocation does. The old limit comes back when the cap is lifted or goes out of
// scope. Not under AddressSanitizer, which reserves address space that a cap would break.

#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

class AddressSpaceCap
{
public:
    explicit AddressSpaceCap(qint64 headroom)
    {
        if (getrlimit(RLIMIT_AS, &m_saved) != 0)
            return;
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return;
        const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
        if (pages <= 0)
            return;
        rlimit capped = m_saved;
        capped.rlim_cur = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + headroom);
        m_capped = setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~AddressSpaceCap() { lift(); }
    AddressSpaceCap(const AddressSpaceCap &) = delete;
    AddressSpaceCap &operator=(const AddressSpaceCap &) = delete;

    [[nodiscard]] bool isCapped() const { return m_capped; }

    void lift()
    {
        if (m_capped)
            setrlimit(RLIMIT_AS, &m_saved);
        m_capped = false;
    }

private:
    rlimit m_saved{};
    bool m_capped = false;
};

// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "OpenFolder.h"

namespace io {

// Gives each open handle one owner: a move hands it over, and destruction or assignment closes the
// one held.
OpenFolder::~OpenFolder()
{
    closeHandle();
}

OpenFolder::OpenFolder(OpenFolder &&other) noexcept
    : m_handle(other.m_handle), m_path(std::move(other.m_path))
{
    // Otherwise both destructors would close the same handle.
    other.m_handle = invalid;
}

OpenFolder &OpenFolder::operator=(OpenFolder &&other) noexcept
{
    // Moving onto itself would otherwise close the folder.
    if (this != &other) {
        closeHandle();
        m_handle = other.m_handle;
        m_path = std::move(other.m_path);
        other.m_handle = invalid;
    }
    return *this;
}

} // namespace io

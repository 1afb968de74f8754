// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What a file operation that may fail gives back, below the window: its value, or why it
// failed, in words the boxes show as they are. C++20 has no std::expected; this is as
// little of it as the program needs.

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace io {

// Why something could not be done, in English, with no full stop at the end.
struct Failure
{
    QString words;
};

template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }

    // Only when ok().
    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }

    // Only when not ok().
    const Failure &failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, Failure> m_state;
};

// Done, or why not.
template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure; }

    // Only when not ok().
    const Failure &failure() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};

using Status = Result<void>;

} // namespace io

// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Reading the JSON files of this folder's formats (records, seats): each field checked as it
// is read, and the first fault worded for a message that names the field.

#include "Record.h"

#include "scoring/Scoring.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <climits>
#include <cmath>
#include <optional>

namespace results::json {

// Only the form journalTime() writes: a time without an offset, or with "Z", a zone name or
// fractions of a second, would not read back as it was written.
std::optional<QDateTime> readTime(const QString &text);

// A value as a message shows it: as JSON writes it, and short.
QString shown(const QJsonValue &value);

bool isWhole(const QJsonValue &value, double lowest, double highest);

// The fields of one JSON object, checked as they are read. Only the first fault is kept:
// once it is found the record is refused, and the values read after it do not matter.
class Fields
{
public:
    Fields(QJsonObject object, const QString &path, QString &error)
        : m_object(std::move(object)), m_path(path), m_error(error)
    {
    }

    QString text(const char *key)
    {
        const QJsonValue value = find(key);
        if (!value.isString())
            refuse(key, value, QStringLiteral("a string"));
        return value.toString();
    }

    // A string that `valid` accepts.
    template <typename Valid> QString text(const char *key, const QString &expected, Valid valid)
    {
        const QJsonValue value = find(key);
        if (!value.isString() || !valid(value.toString()))
            refuse(key, value, expected);
        return value.toString();
    }

    int whole(const char *key, int lowest, int highest, const QString &expected)
    {
        const QJsonValue value = find(key);
        if (!isWhole(value, lowest, highest)) {
            refuse(key, value, expected);
            return lowest;
        }
        return value.toInt();
    }

    int count(const char *key, int lowest = 0)
    {
        return whole(key, lowest, INT_MAX,
                     QStringLiteral("a whole number, %1 or more").arg(lowest));
    }

    double seconds(const char *key)
    {
        const QJsonValue value = find(key);
        if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0) {
            refuse(key, value, QStringLiteral("a number of seconds, 0 or more"));
            return 0;
        }
        return value.toDouble();
    }

    QDateTime time(const char *key)
    {
        const QJsonValue value = find(key);
        const std::optional<QDateTime> time =
            value.isString() ? readTime(value.toString()) : std::nullopt;
        if (!time)
            refuse(key, value,
                   QStringLiteral("a time with seconds and its UTC offset, such as "
                                  "\"2026-12-15T19:30:05+03:00\""));
        return time.value_or(QDateTime());
    }

    End end(const char *key)
    {
        const QJsonValue value = find(key);
        const std::optional<End> end =
            value.isString() ? endOfWord(value.toString()) : std::nullopt;
        if (!end)
            refuse(key, value,
                   QStringLiteral("\"answers\", \"time\", \"closed\" or \"interrupted\""));
        return end.value_or(End::Answers);
    }

    std::optional<QChar> option(const char *key)
    {
        const QJsonValue value = find(key);
        if (value.isNull())
            return std::nullopt;
        const QString letter = value.toString();
        if (value.isString() && letter.size() == 1 && scoring::optionOfLetter(letter.front()))
            return letter.front();
        refuse(key, value, QStringLiteral("А, Б, В or null"));
        return std::nullopt;
    }

    QJsonObject object(const char *key)
    {
        const QJsonValue value = find(key);
        if (!value.isObject())
            refuse(key, value, QStringLiteral("an object"));
        return value.toObject();
    }

    QJsonArray array(const char *key)
    {
        const QJsonValue value = find(key);
        if (!value.isArray())
            refuse(key, value, QStringLiteral("an array"));
        return value.toArray();
    }

    // Reads each object of the array under `key` with `read`, until the first fault.
    template <typename Read> void eachObject(const char *key, Read read)
    {
        const QJsonArray array = this->array(key);
        for (qsizetype i = 0; i < array.size() && m_error.isEmpty(); ++i) {
            const QString where = path(key) + QStringLiteral("[%1]").arg(i);
            const QJsonValue value = array.at(i);
            if (!value.isObject()) {
                m_error = QStringLiteral("%1 is %2, not an object").arg(where, shown(value));
                return;
            }
            Fields fields(value.toObject(), where, m_error);
            read(fields);
        }
    }

    // Where this object is, as messages give it.
    const QString &where() const { return m_path; }

    // The path that messages give for a field of this object, e.g. "bank"."file".
    QString path(const char *key) const
    {
        const QString quoted = u'"' + QLatin1String(key) + u'"';
        return m_path.isEmpty() ? quoted : m_path + u'.' + quoted;
    }

private:
    QJsonValue find(const char *key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined() && m_error.isEmpty())
            m_error = QStringLiteral("no field %1").arg(path(key));
        return value;
    }

    void refuse(const char *key, const QJsonValue &value, const QString &expected)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 is %2, not %3").arg(path(key), shown(value), expected);
    }

    QJsonObject m_object;
    QString m_path;
    QString &m_error;
};

} // namespace results::json

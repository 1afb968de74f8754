// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "JsonFields.h"

#include "Journal.h"

#include <QLocale>

namespace results::json {

// Parses leniently, then writes the time back with journalTime() and compares:
// "2026-12-15T19:30:05Z" parses, but comes back ending in "+00:00" and is refused.
std::optional<QDateTime> readTime(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid() || journalTime(time) != text)
        return std::nullopt;
    return time;
}

QString shown(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::String: {
        QString text = value.toString();
        // Counted in UTF-16 units: 41 or more are cut to 40, or to 39 where the 40th opens a
        // surrogate pair, which the cut would split.
        if (text.size() > 40)
            text = text.left(text.at(39).isHighSurrogate() ? 39 : 40) + u'…';
        return u'"' + text + u'"';
    }
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    // Fields::find() words an absent field first, so its refuse() never shows this one.
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("missing");
}

// Both bounds are allowed. With int bounds, as Fields::whole() passes, toInt() then loses nothing:
// 3.0 passes, 3.5 does not.
bool isWhole(const QJsonValue &value, double lowest, double highest)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number == std::trunc(number) && number >= lowest && number <= highest;
}

} // namespace results::json

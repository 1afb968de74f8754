// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

namespace questions {

// An option line's label: "A) text", "Б. text", "2) text", a letter or digit, then ")" or
// ".", then a space or tab, as Aiken writes its options.
struct Labelled
{
    QChar label;
    QString text;
};

std::optional<Labelled> labelled(const QString &line);

// The letter a label looks like in the other alphabet ("A" for the Cyrillic "А", the
// Cyrillic "В" for "B"), for a key typed on the wrong keyboard layout; none where no
// letter looks like it.
QChar lookAlike(QChar label);

// Where a label stands in the labelling it belongs to: 0 for "A", "a", "А", "а" or "1", 1 for
// "B", "б", "2" and so on, up to the third; none for another label. And whether two labels
// belong to one labelling.
std::optional<int> labelIndex(QChar label);
bool sameLabelling(QChar a, QChar b);

} // namespace questions

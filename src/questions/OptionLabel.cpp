// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "OptionLabel.h"

#include <array>

namespace questions {

namespace {

// The labellings an option list is written in, each in its letters' order.
constexpr std::array<std::u16string_view, 5> labellings = {u"ABC", u"abc", u"АБВ", u"абв", u"123"};

// Compares code units, so Latin "A" and the Cyrillic letter of the same shape belong to different
// labellings, 0 and 2.
std::optional<std::size_t> labellingOf(QChar label)
{
    for (std::size_t i = 0; i < labellings.size(); ++i)
        if (labellings[i].find(label.unicode()) != std::u16string_view::npos)
            return i;
    return std::nullopt;
}

} // namespace

// Needs a letter or digit, then a bracket or dot, then a space or tab. "3) 16" gives label "3" and
// text "16", while "3.14" is no label.
std::optional<Labelled> labelled(const QString &line)
{
    if (line.size() < 3 || !line.at(0).isLetterOrNumber())
        return std::nullopt;
    if (line.at(1) != u')' && line.at(1) != u'.')
        return std::nullopt;
    if (line.at(2) != u' ' && line.at(2) != u'\t')
        return std::nullopt;
    return Labelled{line.at(0), line.mid(3).trimmed()};
}

// Works in both directions, for the three capital pairs alone; any other character gives a null
// QChar.
QChar lookAlike(QChar label)
{
    constexpr std::array<std::pair<char16_t, char16_t>, 3> pairs = {
        {{u'A', u'А'}, {u'B', u'В'}, {u'C', u'С'}}};
    for (const auto &[latin, cyrillic] : pairs) {
        if (label == latin)
            return cyrillic;
        if (label == cyrillic)
            return latin;
    }
    return {};
}

std::optional<int> labelIndex(QChar label)
{
    const std::optional<std::size_t> labelling = labellingOf(label);
    if (!labelling)
        return std::nullopt;
    // The search cannot fail here, as labellingOf() has just found the label in this string.
    return static_cast<int>(labellings[*labelling].find(label.unicode()));
}

bool sameLabelling(QChar a, QChar b)
{
    const std::optional<std::size_t> first = labellingOf(a);
    // Without the first test, two unknown labels would count as alike, both being nullopt.
    return first && first == labellingOf(b);
}

} // namespace questions

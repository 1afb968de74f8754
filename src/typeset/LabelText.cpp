// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LabelText.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace typeset {

namespace {

// The caption with its prefixes resolved: the characters shown, and which of them are
// underlined. A caption without "&" is shared, not copied: bank lines can be megabytes.
class Shown
{
public:
    Shown(const QString &caption, bool prefixes)
    {
        if (!prefixes || !caption.contains(u'&')) {
            m_text = caption;
            return;
        }
        m_text.reserve(caption.size());
        for (qsizetype i = 0; i < caption.size(); ++i) {
            const QChar c = caption.at(i);
            if (c != u'&') {
                m_text.append(c);
                continue;
            }
            if (i + 1 >= caption.size())
                break; // a lone "&" at the end shows nothing
            const QChar next = caption.at(++i);
            // The index is one in the shown text, taken before the append: "A&&B&C" shows "A&BC"
            // and underlines 3, the C. A line break after "&" is kept but not underlined.
            if (next != u'&' && next != u'\r' && next != u'\n')
                m_underlined.append(m_text.size());
            m_text.append(next);
        }
    }

    qsizetype size() const { return m_text.size(); }
    QChar ch(qsizetype i) const { return m_text.constData()[i]; }
    bool underlined(qsizetype i) const
    {
        // The search needs ascending indexes; they are, because each one recorded is followed by
        // an appended character.
        return std::binary_search(m_underlined.cbegin(), m_underlined.cend(), i);
    }
    const QString &text() const { return m_text; }

private:
    QString m_text;
    QList<qsizetype> m_underlined; // ascending
};

struct Line
{
    qsizetype begin;
    qsizetype end;
};

// Splits at CR, LF and CR LF.
QList<Line> splitLines(const Shown &shown)
{
    QList<Line> lines;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.ch(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append({begin, i});
        // The LF of a CR LF is stepped over so that the pair ends one line; LF CR ends two.
        if (c == u'\r' && i + 1 < shown.size() && shown.ch(i + 1) == u'\n')
            ++i;
        begin = i + 1;
    }
    // What follows the last break is a line even when empty: "a" and a CR give {0,1} and {2,2}.
    lines.append({begin, shown.size()});
    return lines;
}

class Measure
{
public:
    explicit Measure(const QFont &font) : m_metrics(font), m_tab(8 * m_metrics.averageCharWidth())
    {
    }
    qreal advance(QChar c, qreal x) const
    {
        // A tab that starts on a stop goes on to the next: with stops every 48, x = 50 gives 46
        // and x = 48 gives 48. The check keeps a zero width out of the division.
        if (c == u'\t')
            return m_tab > 0 ? (std::floor(x / m_tab) + 1) * m_tab - x : 0;
        return m_metrics.horizontalAdvance(c);
    }
    const QFontMetricsF &metrics() const { return m_metrics; }

private:
    // Must stay declared before m_tab, whose initial value is computed from it.
    QFontMetricsF m_metrics;
    qreal m_tab;
};

// Breaks a paragraph into lines, at most `maxLines` of them. Text past the right edge is
// not measured: it cannot show, and a line may be megabytes long.
QList<Line> wrap(const Shown &cells, Line paragraph, const Measure &measure, qreal width,
                 bool wordWrap, qsizetype maxLines)
{
    QList<Line> lines;
    const qsizetype n = paragraph.end;
    qsizetype start = paragraph.begin;
    while (lines.size() < maxLines) {
        qreal x = 0;
        qsizetype breakAt = -1; // first space of the last space run that follows text
        bool seenText = false;
        qsizetype i = start;
        for (; i < n; ++i) {
            QChar c = cells.ch(i);
            if (x > width && c != u' ') {
                if (!wordWrap) {
                    i = n;
                    break;
                }
                if (breakAt >= 0)
                    break;
                // A first word wider than the line has no space to break at, so it stays whole on
                // its line and is skipped unmeasured up to the next space, which then becomes the
                // break.
                while (i < n && cells.ch(i) != u' ')
                    ++i;
                if (i == n)
                    break;
                seenText = true;
                c = u' ';
            }
            const qreal adv = measure.advance(c, x);
            const bool isSpace = c == u' ';
            // A character that would cross the edge takes its whole word down: at 10 per character
            // and width 50, "ab cdef" stops at the e, giving {0,2} and then {3,7}.
            if (wordWrap && !isSpace && c != u'\t' && breakAt >= 0 && x + adv > width)
                break;
            // Leading spaces are no place to break, since that would give a line without text.
            if (isSpace && seenText && i > start && cells.ch(i - 1) != u' ')
                breakAt = i;
            if (!isSpace)
                seenText = true;
            x += adv;
        }
        // An empty paragraph comes here at once and gives one empty line.
        if (i == n) {
            lines.append({start, n});
            break;
        }
        // With i below n, breakAt is set and lies after start, so each round moves forward.
        lines.append({start, breakAt});
        start = breakAt;
        while (start < n && cells.ch(start) == u' ')
            ++start;
    }
    return lines;
}

} // namespace

// Wraps each paragraph and stacks the lines downwards from y = 0. A line is walked twice, since
// centring needs its inked width before a run can be placed.
LabelLayout layoutLabelText(const QString &caption, const QFont &font, qreal width,
                            LabelOptions options, qreal maxHeight)
{
    QFont drawFont(font);
    drawFont.setKerning(false); // runs are placed by the sum of single advances
    const Measure measure(drawFont);
    const qreal lineHeight = measure.metrics().height();
    const qreal ascent = measure.metrics().ascent();

    LabelLayout layout;
    qreal y = 0;
    const Shown cells(caption, options.prefixes);
    for (const Line &paragraph : splitLines(cells)) {
        if (y >= maxHeight)
            break;
        // A line counts if its top lies above maxHeight: a height of 50 with lines of 20 leaves
        // room for 3. The comparison also keeps the default infinity out of the integer cast,
        // where the result would be undefined.
        const qreal room = std::ceil((maxHeight - y) / lineHeight);
        const qsizetype linesLeft = room < qreal(std::numeric_limits<int>::max())
                                        ? static_cast<qsizetype>(room)
                                        : std::numeric_limits<qsizetype>::max();
        for (const Line &line :
             wrap(cells, paragraph, measure, width, options.wordWrap, linesLeft)) {
            // Measure first, to centre on the width without trailing spaces; what lies past
            // the right edge does not show.
            qreal x = 0;
            qreal inked = 0;
            qsizetype end = line.begin;
            // The character that crosses the edge is still taken, as part of it may show.
            for (; end < line.end && x <= width; ++end) {
                x += measure.advance(cells.ch(end), x);
                if (cells.ch(end) != u' ')
                    inked = x;
            }
            const qreal left = options.centred ? std::floor((width - inked) / 2) : 0;
            x = 0;
            LabelRun *run = nullptr;
            for (qsizetype i = line.begin; i < end; ++i) {
                const QChar c = cells.ch(i);
                const bool underlined = cells.underlined(i);
                const qreal adv = measure.advance(c, x);
                if (c == u'\t') {
                    // Text after a tab needs an origin of its own, as the tab itself is not put
                    // into a run.
                    run = nullptr;
                } else {
                    if (!run || run->underlined != underlined) {
                        layout.runs.append({QPointF(left + x, y + ascent), {}, underlined});
                        run = &layout.runs.last();
                    }
                    run->text.append(c);
                }
                x += adv;
            }
            layout.extent.setWidth(std::max(layout.extent.width(), inked));
            y += lineHeight;
            ++layout.lineCount;
        }
    }
    layout.extent.setHeight(y);
    return layout;
}

// The font must be the one given to layoutLabelText, whose advances fixed the run origins; kerning
// goes off here for the same reason. The painter keeps the pen and the last font set.
void paintLabelText(QPainter &painter, const LabelLayout &layout, const QFont &font,
                    const QColor &color)
{
    QFont plain(font);
    plain.setKerning(false);
    QFont underlined(plain);
    underlined.setUnderline(true);
    painter.setPen(color);
    for (const LabelRun &run : layout.runs) {
        painter.setFont(run.underlined ? underlined : plain);
        painter.drawText(run.origin, run.text);
    }
}

QString labelDisplayText(const QString &caption, bool prefixes)
{
    return Shown(caption, prefixes).text();
}

} // namespace typeset

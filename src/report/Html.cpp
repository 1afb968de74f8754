// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Html.h"

#include "scoring/Scoring.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace report {

namespace {

const QString dash = QStringLiteral("—");

// What one page holds besides attemptsOnPage, so that a browser draws it in seconds and a printer
// can take it: a school's year is some 100,000 attempts, and a page of them all is 100 to 170 MB,
// which Chromium takes minutes to draw. Beyond these the page shows the attempts that ended last
// and the most attempted bank versions, and says so; the charts and figures count every
// attempt, and the workbook lists them all.
constexpr qsizetype itemRowsOnPage = 2000;
constexpr qsizetype filesOnPage = 1000;
// Up to this many attempts on the page, each student's errors are printed open; beyond, each
// is folded under its heading, to be opened by a click, or they alone would fill hundreds of
// printed pages.
constexpr qsizetype openErrorsUpTo = 100;
// A name can be as long as a record, 1 MiB; the page shows its start.
constexpr qsizetype textOnPage = 4000;
// The breaks of one attempt named in its row; the workbook names them all.
constexpr qsizetype breaksOnPage = 5;

// Escapes <, >, & and double quotes, so the result fits element text as well as double-quoted
// attributes such as the chart's aria-label.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// A whole number, its thousands apart from five digits on, as Russian print has it.
QString whole(qsizetype n)
{
    QString digits = QString::number(n);
    if (digits.size() - (n < 0) > 4) {
        for (qsizetype at = digits.size() - 3; at > (n < 0); at -= 3)
            digits.insert(at, QChar(0xa0));
    }
    return digits;
}

// Russian nouns after a number: 1 попытка, 2 попытки, 5 попыток, 11 попыток, 21 попытка.
QString counted(qsizetype n, const QString &one, const QString &few, const QString &many)
{
    const qsizetype tens = n % 100, units = n % 10;
    const QString &word = (units == 1 && tens != 11)                               ? one
                          : (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) ? few
                                                                                   : many;
    return QStringLiteral("%1 %2").arg(whole(n), word);
}

QString attempts(qsizetype n)
{
    return counted(n, QStringLiteral("попытка"), QStringLiteral("попытки"),
                   QStringLiteral("попыток"));
}

// Text from a record or a file's name: only ever text, its start where it is too long, and
// isolated, so that direction marks in it (an unclosed U+202E) cannot reorder the report's
// own words after it.
QString shown(const QString &text)
{
    if (text.size() <= textOnPage)
        return QStringLiteral("<bdi>") + esc(text) + QStringLiteral("</bdi>");
    qsizetype keep = textOnPage;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    qsizetype characters = text.size();
    for (const QChar c : text)
        characters -= c.isLowSurrogate();
    return QStringLiteral("<bdi>") + esc(text.left(keep)) +
           QStringLiteral("</bdi><span class=\"muted\">… (обрезано: всего %1)</span>")
               .arg(counted(characters, QStringLiteral("знак"), QStringLiteral("знака"),
                            QStringLiteral("знаков")));
}

// One decimal (or `digits`) with the Russian decimal comma and a true minus sign; a figure
// that rounds to zero loses its sign, so no "−0,0".
QString decimal(double value, int digits = 1)
{
    QString text = QString::number(value, 'f', digits);
    if (text.toDouble() == 0)
        text.remove(u'-');
    return text.replace(u'.', u',').replace(u'-', QChar(0x2212));
}

QString decimal(const std::optional<double> &value, int digits = 1)
{
    return value && std::isfinite(*value) ? decimal(*value, digits) : dash;
}

// F when every student guesses among the three options; an F this close to it, either
// way, reads as guessing, whatever else the question's figures say.
constexpr double chanceFacility = 100.0 / static_cast<double>(scoring::Options.size());
constexpr double nearChance = 10;

// Minutes and seconds, "07:05"; an attempt lasts at most an hour or so, so minutes are
// not carried into hours.
QString minutesSeconds(double seconds)
{
    // Rounding comes before the split, so 59.6 becomes 60 whole seconds and prints "01:00", not
    // "00:60". Negative input counts as 0, and 3725 seconds print as "62:05".
    const long long whole = std::llround(std::max(0.0, seconds));
    return QStringLiteral("%1:%2")
        .arg(whole / 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Whole seconds, for the time spent on one question.
QString seconds(const std::optional<double> &value)
{
    return value && std::isfinite(*value) ? QString::number(std::llround(std::max(0.0, *value)))
                                          : dash;
}

// On the teacher's clock, as the workbook has it: each record keeps the offset of the
// computer it was written on, and a class's computers need not agree.
QString dateTime(const QDateTime &when)
{
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")) : dash;
}

QString leftWindow(const Sitting &sitting)
{
    if (!sitting.leftCount)
        return dash;
    const int count = *sitting.leftCount;
    if (count == 0)
        return QStringLiteral("0");
    // "2 раза, 00:14" may go on two lines, but only after the comma.
    QString text =
        counted(count, QStringLiteral("раз"), QStringLiteral("раза"), QStringLiteral("раз"))
            .replace(u' ', QStringLiteral("&nbsp;"));
    if (sitting.leftSeconds)
        text += QStringLiteral(", ") + minutesSeconds(*sitting.leftSeconds);
    return text;
}

// Where a page is read on screen, printed on A4, or photocopied: black text, greys that
// survive black-and-white printing, and marks that do not rely on colour.
const char *const styleSheet = R"(
@page { size: A4; margin: 14mm 12mm; }
* { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
body { font: 10pt/1.35 "Liberation Sans", Arial, "DejaVu Sans", sans-serif; color: #000;
  background: #fff; max-width: 270mm; margin: 1.5em auto; padding: 0 1em; }
@media print { body { max-width: none; margin: 0; padding: 0; } }
h1 { font-size: 18pt; margin: 0 0 .3em; }
h2 { font-size: 13pt; margin: 1.3em 0 .4em; break-after: avoid; }
h3 { font-size: 10.5pt; margin: .9em 0 .2em; break-after: avoid; }
p, ul { margin: .3em 0; }
.muted { color: #444; font-weight: normal; }
table { border-collapse: collapse; width: 100%; margin: .4em 0 .8em; }
thead { display: table-header-group; }
tr { break-inside: avoid; }
th, td { border: 1px solid #777; padding: .12em .3em; text-align: left; vertical-align: top; }
th { background: #e6e6e6; font-weight: bold; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
td.n, .attempt { white-space: nowrap; }
/* A student's text breaks anywhere, so that a name without spaces cannot push the columns
   after it off the page; the report's own words stay whole. */
bdi { overflow-wrap: anywhere; }
#class, #apart { font-size: 9pt; }
th.name { width: 24%; }
th.host { width: 10%; }
th.remarks { width: 16%; }
th.file { width: 18%; }
th.question { width: 34%; }
th.flags { width: 24%; }
.notes { margin: .4em 0; padding: .1em .6em; border-left: 3px solid #777; }
tr.flagged td { background: #f0f0f0; }
tr.flagged td:first-child { border-left: 4px solid #000; }
.charts { display: flex; flex-wrap: wrap; gap: 0 6mm; }
figure { margin: .4em 0; break-inside: avoid; }
figcaption { font-weight: bold; margin-bottom: .2em; }
svg { max-width: 100%; height: auto; }
svg text { font-size: 11px; fill: #000; }
.student { break-inside: avoid; }
.chance, .median { display: block; color: #444; }
.options { display: grid; grid-template-columns: repeat(auto-fill, minmax(84mm, 1fr));
  gap: 0 4mm; }
.options figcaption { font-weight: normal; }
.options table { font-size: 8pt; margin: .1em 0 .3em; }
.options th, .options td { padding: .1em .2em; }
.options td:first-child { white-space: nowrap; }
tr.key td { font-weight: bold; }
/* The thirds' shares as three bars, weak to strong: outlined, so that a printer that leaves
   out backgrounds still draws them. */
.thirds { display: inline-flex; align-items: flex-end; gap: 2px; height: 1.2em;
  vertical-align: bottom; }
.thirds span { width: .7em; min-height: 1px; background: #888; border: 1px solid #000;
  box-sizing: border-box; }
.thirds span.none { background: none; border: 0; }
summary h3 { display: inline; }
)";

struct Bar
{
    QString label; // under the bar; empty where neighbours' labels would crowd it
    int count = 0;
};

// A bar chart as inline SVG: a count axis with whole-number ticks, a count above each
// bar, and `description` for whoever cannot see it.
QString barChart(const QString &caption, const QString &description, const QList<Bar> &bars,
                 const QString &xTitle, const QString &yTitle, int width, bool zeroCounts)
{
    // The margins hold the tick numbers and the turned axis title on the left, the count over the
    // tallest bar at the top, and the bar labels with the axis title at the bottom. That leaves
    // 230 - 18 - 44 = 168 units of plot height.
    const int height = 230, left = 46, right = 6, top = 18, bottom = 44;
    const double plotWidth = width - left - right, plotHeight = height - top - bottom;
    int most = 0;
    for (const Bar &bar : bars)
        most = std::max(most, bar.count);
    // A step of 1, 2 or 5 times a power of ten, for at most five steps up the count axis.
    int step = 1;
    // With most = 23 the tries are 1, 2 and 5, and 5 * 5 = 25 covers it. With 60 those three fail,
    // power becomes 10, 10 * 5 = 50 fails as well, and 20 is taken. A tallest count of 5 or less
    // never enters the loop and keeps step 1.
    for (int power = 1; step * 5 < most; power *= 10) {
        for (const int factor : {1, 2, 5}) {
            step = factor * power;
            if (step * 5 >= most)
                break;
        }
    }
    // Rounds the tallest count up to a whole number of steps: 23 with step 5 gives (23 + 4) / 5 *
    // 5 = 25. When all counts are 0 the maximum still leaves one step, so y() does not divide by
    // zero.
    const int scaleTop = std::max(step, (most + step - 1) / step * step);
    // SVG's y grows downwards: a count of 0 lands on top + plotHeight, the base line, and scaleTop
    // lands on top.
    const auto y = [&](double count) { return top + plotHeight * (1 - count / scaleTop); };
    // Coordinates need a decimal point. decimal() must not be used for them, since it writes a
    // comma, which SVG reads as a separator.
    const auto n = [](double value) { return QString::number(value, 'f', 1); };

    // The four strings go into one arg() call, which fills all the places in a single pass. A
    // percent sign and digit inside the caption or description is therefore not taken for a
    // placeholder.
    QString svg =
        QStringLiteral("<figure><figcaption>%1</figcaption>\n"
                       "<svg role=\"img\" aria-label=\"%2\" width=\"%3\" height=\"%4\" "
                       "viewBox=\"0 0 %3 %4\" xmlns=\"http://www.w3.org/2000/svg\">"
                       "<title>%2</title>\n")
            .arg(esc(caption), esc(description), QString::number(width), QString::number(height));
    for (int tick = 0; tick <= scaleTop; tick += step) {
        svg += QStringLiteral("<line x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\" stroke=\"#bbb\" "
                              "stroke-dasharray=\"2 2\"/>"
                              "<text x=\"%4\" y=\"%3\" dy=\"4\" text-anchor=\"end\">%5</text>\n")
                   .arg(left)
                   .arg(width - right)
                   .arg(n(y(tick)))
                   .arg(left - 5)
                   .arg(tick);
    }
    // Each bar stands in the middle of an equal slot and takes three quarters of it, 48 units at
    // most. Four bars at width 250 have slots of 198 / 4 = 49.5 and are 37.1 wide; 21 bars at
    // width 420 have slots of about 17.5 and are 13.1 wide.
    const double slot = plotWidth / static_cast<double>(bars.size());
    const double barWidth = std::min(slot * 0.75, 48.0);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const Bar &bar = bars.at(i);
        const double middle = left + slot * (static_cast<double>(i) + 0.5);
        // An SVG rectangle starts at its top edge, so y is the height of the count and the
        // rectangle's height is the distance from there down to the base line. A count of 0 gives
        // a height of 0.0.
        svg += QStringLiteral("<rect class=\"bar\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                              "fill=\"#9a9a9a\" stroke=\"#000\"/>")
                   .arg(n(middle - barWidth / 2), n(y(bar.count)), n(barWidth),
                        n(y(0) - y(bar.count)));
        // The grade chart asks for its zeros, the points chart does not: most of its 21 narrow
        // bars may be empty, and a row of zeros would hide the counts that matter.
        if (bar.count > 0 || zeroCounts)
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                       .arg(n(middle), n(y(bar.count) - 4))
                       .arg(bar.count);
        if (!bar.label.isEmpty())
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                       .arg(n(middle), n(y(0) + 15), esc(bar.label));
        svg += u'\n';
    }
    // The axes come after the grid lines and bars because SVG paints in document order, and the
    // later shape lies on top.
    svg += QStringLiteral("<line x1=\"%1\" x2=\"%2\" y1=\"%3\" y2=\"%3\" stroke=\"#000\"/>"
                          "<line x1=\"%1\" x2=\"%1\" y1=\"%4\" y2=\"%3\" stroke=\"#000\"/>\n")
               .arg(left)
               .arg(width - right)
               .arg(n(y(0)))
               .arg(top);
    // The vertical title turns about its own anchor: translate moves the origin to x 12 and half
    // the plot's height, and rotate then turns the text around that point. In the other order the
    // shift itself would be turned.
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>"
                          "<text transform=\"translate(12 %4) rotate(-90)\" "
                          "text-anchor=\"middle\">%5</text>\n</svg></figure>\n")
               .arg(n(left + plotWidth / 2))
               .arg(height - 6)
               .arg(esc(xTitle))
               .arg(n(top + plotHeight / 2))
               .arg(esc(yTitle));
    return svg;
}

QString gradeChart(const Report &report)
{
    // The labels rest on the order of this array: index i is labelled 5 - i, so index 0 must hold
    // the count of grade 5 and index 3 that of grade 2.
    const std::array<int, 4> counts = gradeCounts(report);
    QList<Bar> bars;
    QStringList words;
    for (int i = 0; i < 4; ++i) {
        const QString grade = QString::number(5 - i);
        bars.append({grade, counts[static_cast<std::size_t>(i)]});
        // The same counts in words, for the description that stands in for the drawing.
        words.append(QStringLiteral("оценка %1 — %2")
                         .arg(grade, attempts(counts[static_cast<std::size_t>(i)])));
    }
    return barChart(QStringLiteral("Распределение оценок"),
                    QStringLiteral("Распределение оценок: ") + words.join(QStringLiteral("; ")) +
                        u'.',
                    bars, QStringLiteral("Оценка"), QStringLiteral("Попыток"), 250, true);
}

// One bar for each 2 points from 0 to 40. Points come 2 for each right answer, so each bar
// is one total; an odd total (a journal edited by hand) joins the bar below it.
QString pointsChart(const Report &report)
{
    constexpr int binWidth = scoring::PointsPerAnswer, maxPoints = scoring::MaxPoints;
    QList<Bar> bars;
    for (int points = 0; points <= maxPoints; points += binWidth)
        bars.append({points % (2 * binWidth) == 0 ? QString::number(points) : QString(), 0});
    for (const Sitting &sitting : report.sittings)
        if (finished(sitting.end))
            ++bars[std::clamp(sitting.points, 0, maxPoints) / binWidth].count;
    QStringList words;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        if (bars.at(i).count > 0)
            words.append(QStringLiteral("%1 — %2").arg(
                counted(static_cast<int>(i) * binWidth, QStringLiteral("балл"),
                        QStringLiteral("балла"), QStringLiteral("баллов")),
                attempts(bars.at(i).count)));
    }
    return barChart(QStringLiteral("Баллы"),
                    QStringLiteral("Баллы, столбец на каждые %1 балла от 0 до %2: ")
                            .arg(binWidth)
                            .arg(maxPoints) +
                        words.join(QStringLiteral("; ")) +
                        QStringLiteral("; на остальных столбцах попыток нет."),
                    bars, QStringLiteral("Баллы"), QStringLiteral("Попыток"), 420, false);
}

// Puts `text` in as it stands, so the caller must run esc() on whatever may hold markup
// characters. `number` picks the class that aligns right and prevents wrapping.
QString cell(const QString &text, bool number = false)
{
    return (number ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>")) + text +
           QStringLiteral("</td>");
}

// The positions of the `limit` entries that ended last, in their order in the list; one
// whose end is unknown counts as the oldest, and of two that ended together the later in the
// list counts as the more recent.
template <typename T, typename Ended>
QList<qsizetype> mostRecent(const QList<T> &list, qsizetype limit, Ended ended)
{
    QList<qsizetype> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    if (list.size() <= limit)
        return order;
    std::vector<qint64> keys;
    keys.reserve(static_cast<std::size_t>(list.size()));
    for (const T &entry : list) {
        const QDateTime &when = ended(entry);
        keys.push_back(when.isValid() ? when.toMSecsSinceEpoch()
                                      : std::numeric_limits<qint64>::min());
    }
    const auto later = [&keys](qsizetype a, qsizetype b) {
        const qint64 ka = keys[static_cast<std::size_t>(a)], kb = keys[static_cast<std::size_t>(b)];
        return ka != kb ? ka > kb : a > b;
    };
    std::nth_element(order.begin(), order.begin() + limit, order.end(), later);
    order.resize(limit);
    std::sort(order.begin(), order.end());
    return order;
}

QString attemptOf(const Sitting &sitting)
{
    return QStringLiteral("попытка %1 из %2").arg(sitting.attempt).arg(sitting.attemptsOfName);
}

// A list of which the first `filesOnPage` items are shown, and how many more there are.
template <typename T, typename Item> QString list(const QList<T> &items, Item item)
{
    QString html = QStringLiteral("<ul>");
    for (qsizetype i = 0; i < std::min(items.size(), filesOnPage); ++i)
        html += QStringLiteral("<li>") + item(items.at(i)) + QStringLiteral("</li>");
    if (items.size() > filesOnPage)
        html += QStringLiteral("<li>и ещё %1</li>").arg(whole(items.size() - filesOnPage));
    return html + QStringLiteral("</ul>\n");
}

QString header(const Report &report, const QDateTime &made)
{
    QString html =
        QStringLiteral("<h1>Отчёт по тесту</h1>\n<p>Составлен %1.</p>\n").arg(dateTime(made));
    if (report.inputs.isEmpty())
        html += QStringLiteral("<p>Прочитано: %1</p>\n").arg(dash);
    else
        html += QStringLiteral("<p>Прочитано:</p>\n") + list(report.inputs, shown);
    if (!report.skipped.isEmpty())
        html +=
            QStringLiteral("<p>Пропущены файлы:</p>\n") +
            list(report.skipped, [](const Skipped &skipped) {
                return QStringLiteral("%1 — %2").arg(shown(skipped.file), shown(skipped.reason));
            });
    if (!report.notes.isEmpty()) {
        html += QStringLiteral("<div class=\"notes\">");
        for (const QString &note : report.notes)
            html += QStringLiteral("<p>") + shown(note) + QStringLiteral("</p>");
        html += QStringLiteral("</div>\n");
    }
    return html;
}

// How the attempt ended, and when its breaks were, that the teacher may check them against
// a power cut or another student's.
QString howEnded(const Sitting &sitting)
{
    QString html = esc(endWords(sitting));
    if (!sitting.interruptions.isEmpty())
        html += QStringLiteral(" <span class=\"muted\">(%1)</span>")
                    .arg(esc(breakTimes(sitting.interruptions, {}, breaksOnPage)));
    return html;
}

// What does not add up about an attempt, and the file to look into.
QString remarks(const Sitting &sitting)
{
    if (sitting.notes.isEmpty())
        return QString();
    QStringList notes;
    for (const QString &note : sitting.notes)
        notes.append(shown(note));
    QString html = notes.join(QStringLiteral("; "));
    if (!sitting.source.isEmpty())
        html +=
            QStringLiteral(" <span class=\"muted\">(файл %1)</span>").arg(shown(sitting.source));
    return html;
}

// Each group's median running time, by course and bank version, as a sitting names them.
QHash<QString, double> groupMedians(const Report &report)
{
    QHash<QString, double> medians;
    for (const BankGroup &group : report.groups)
        if (group.medianSeconds && std::isfinite(*group.medianSeconds))
            medians.insert(QString::number(group.course) + u' ' + group.sha256,
                           *group.medianSeconds);
    return medians;
}

// The attempt's time, and under it the median of its course and bank version, to set it
// beside the others'.
QString timeCell(const Sitting &sitting, const QHash<QString, double> &medians)
{
    if (!sitting.usedSeconds)
        return cell(dash, true);
    QString html = minutesSeconds(*sitting.usedSeconds);
    const auto median =
        medians.constFind(QString::number(sitting.course) + u' ' + sitting.bankSha256);
    if (median != medians.cend())
        html += QStringLiteral(" <span class=\"median\">(медиана %1)</span>")
                    .arg(minutesSeconds(*median));
    return cell(html, true);
}

QString classTable(const Report &report, const QList<qsizetype> &onPage)
{
    QString html = QStringLiteral("<h2>Класс</h2>\n");
    if (report.sittings.isEmpty())
        return html + QStringLiteral("<p>Попыток нет.</p>\n");
    html += QStringLiteral("<p>%1.</p>\n").arg(attempts(report.sittings.size()));
    if (onPage.size() < report.sittings.size())
        html += QStringLiteral("<div class=\"notes\"><p>Здесь, в таблице и в ошибках по "
                               "студентам, — %1, окончившихся последними; все попытки — в книге "
                               "XLSX, на листе «Класс». Графики и разбор вопросов — по всем "
                               "попыткам.</p></div>\n")
                    .arg(attempts(onPage.size()));
    html += QStringLiteral(
        "<table id=\"class\"><thead><tr><th "
        "class=\"name\">Имя</th><th class=\"host\">Компьютер</th><th class=\"n\">Курс</th>"
        "<th>Окончена</th><th class=\"n\">Баллы</th><th class=\"n\">Оценка</th>"
        "<th class=\"n\">Ответы</th><th class=\"n\">Время, мин:с</th><th>Вне окна</th>"
        "<th>Как закончена</th><th class=\"remarks\">Замечания</th></tr></thead>\n<tbody>\n");
    const QHash<QString, double> medians = groupMedians(report);
    for (const qsizetype i : onPage) {
        const Sitting &sitting = report.sittings.at(i);
        QString name = shown(sitting.name);
        if (sitting.attemptsOfName > 1)
            name +=
                QStringLiteral(" <span class=\"muted attempt\">%1</span>").arg(attemptOf(sitting));
        html +=
            QStringLiteral("<tr>") + cell(name) +
            cell(sitting.host.isEmpty() ? dash : shown(sitting.host)) +
            cell(QString::number(sitting.course), true) + cell(dateTime(sitting.ended)) +
            cell(QString::number(sitting.points), true) + cell(shown(sitting.grade), true) +
            cell(QStringLiteral("%1 из %2").arg(sitting.answered).arg(sitting.questions), true) +
            timeCell(sitting, medians) + cell(leftWindow(sitting)) + cell(howEnded(sitting)) +
            cell(remarks(sitting)) + QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody></table>\n<div class=\"charts\">\n") + gradeChart(report) +
            pointsChart(report) + QStringLiteral("</div>\n");
    return html;
}

// The attempts not counted, as their files claim them, and why.
QString apartSection(const Report &report)
{
    if (report.apart.isEmpty())
        return QString();
    const QList<qsizetype> onPage =
        mostRecent(report.apart, attemptsOnPage,
                   [](const Apart &apart) -> const QDateTime & { return apart.sitting.ended; });
    QString html = QStringLiteral("<section class=\"apart\">\n<h2>Не вошли в отчёт</h2>\n"
                                  "<p>Не посчитаны ни в классе, ни в разборе вопросов: %1. Баллы "
                                  "и оценка — как в файле.</p>\n")
                       .arg(attempts(report.apart.size()));
    if (onPage.size() < report.apart.size())
        html += QStringLiteral("<div class=\"notes\"><p>Здесь — %1, окончившихся последними; все — "
                               "в книге XLSX, на листе «Не вошли».</p></div>\n")
                    .arg(attempts(onPage.size()));
    html += QStringLiteral("<table id=\"apart\"><thead><tr><th class=\"name\">Имя</th>"
                           "<th class=\"n\">Курс</th><th>Окончена</th><th class=\"n\">Баллы</th>"
                           "<th class=\"n\">Оценка</th><th class=\"file\">Файл</th>"
                           "<th>Причина</th></tr></thead>\n<tbody>\n");
    for (const qsizetype i : onPage) {
        const Apart &apart = report.apart.at(i);
        const Sitting &sitting = apart.sitting;
        html += QStringLiteral("<tr>") + cell(shown(sitting.name)) +
                cell(QString::number(sitting.course), true) + cell(dateTime(sitting.ended)) +
                cell(QString::number(sitting.points), true) +
                cell(sitting.grade.isEmpty() ? dash : shown(sitting.grade), true) +
                cell(sitting.source.isEmpty() ? dash : shown(sitting.source)) +
                cell(shown(apart.reason)) + QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</tbody></table>\n</section>\n");
}

QString optionCell(int count, QChar option, const std::optional<QChar> &key)
{
    // An empty optional equals no option, so when the key is unknown all three columns show plain
    // counts without a tick.
    if (key == option)
        return QStringLiteral("<td class=\"n\"><strong>%1&nbsp;✓</strong></td>").arg(count);
    return cell(QString::number(count), true);
}

// F, and under it that it is near what guessing gives.
QString facilityCell(const std::optional<double> &facility)
{
    QString html = decimal(facility);
    if (facility && std::isfinite(*facility) && std::abs(*facility - chanceFacility) <= nearChance)
        html += QStringLiteral(" <span class=\"chance\">≈&nbsp;наугад</span>");
    return cell(html, true);
}

// The CIC without the question, marked where the test as shown would be the more reliable
// without it.
QString withoutCell(const std::optional<double> &without, const std::optional<double> &whole)
{
    const auto tenths = [](double value) { return std::llround(value * 10); };
    if (without && whole && std::isfinite(*without) && std::isfinite(*whole) &&
        tenths(*without) > tenths(*whole))
        return cell(QStringLiteral("<strong>%1&nbsp;↑</strong>").arg(decimal(*without)), true);
    return cell(decimal(without), true);
}

QString optionName(const std::optional<QChar> &option)
{
    return option ? QString(*option) : QStringLiteral("нет ответа");
}

// Who chose each option in the weaker, middle and stronger third of the class, as figures
// and as three bars, and how choosing it goes with the rest of the test.
QString optionsTable(const ItemRow &item, qsizetype index)
{
    QString html = QStringLiteral("<figure><figcaption><b>№&nbsp;%1</b>").arg(item.position);
    if (!item.firstLine.isEmpty())
        html += QStringLiteral(". ") + shown(item.firstLine);
    html += QStringLiteral("</figcaption>\n<table id=\"options-%1-%2\"><thead><tr><th>Вариант</th>"
                           "<th class=\"n\">Выбрали</th><th class=\"n\">Слабые</th>"
                           "<th class=\"n\">Средние</th><th class=\"n\">Сильные</th>"
                           "<th class=\"n\">r</th><th>Доли</th></tr></thead>\n<tbody>\n")
                .arg(index + 1)
                .arg(item.position);
    for (const OptionRow &row : item.options) {
        QString name = optionName(row.option);
        if (row.key)
            name += QStringLiteral(" — ключ");
        else if (row.option && row.option == item.likelyRight)
            name += QStringLiteral(" — верный?");
        QString cells, bars;
        for (const std::optional<double> &share : row.thirds) {
            cells += cell(decimal(share), true);
            bars += share && std::isfinite(*share)
                        ? QStringLiteral("<span style=\"height:%1%\"></span>")
                              .arg(QString::number(std::clamp(*share, 0.0, 100.0), 'f', 1))
                        : QStringLiteral("<span class=\"none\"></span>");
        }
        html += (row.key ? QStringLiteral("<tr class=\"key\">") : QStringLiteral("<tr>")) +
                cell(name) + cell(QString::number(row.chosen), true) + cells +
                cell(decimal(row.restCorrelation, 2), true) +
                cell(QStringLiteral("<span class=\"thirds\" aria-hidden=\"true\">") + bars +
                     QStringLiteral("</span>")) +
                QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</tbody></table></figure>\n");
}

QString optionsSection(const BankGroup &group, qsizetype index)
{
    QString tables;
    for (const ItemRow &item : group.items)
        if (!item.options.isEmpty())
            tables += optionsTable(item, index);
    if (tables.isEmpty())
        return QString();
    return QStringLiteral(
               "<h3>Варианты ответов</h3>\n<p class=\"muted\">Класс поделён на три части по "
               "баллам за остальные вопросы: слабые, средние, сильные; в каждой — сколько "
               "процентов выбрали вариант; столбцы «Доли» — то же слева направо. Верный вариант "
               "сильные "
               "выбирают чаще слабых, неверный — реже. r — связь выбора варианта с баллом за "
               "остальные вопросы, от −1 до 1: у ключа она должна быть положительной, у "
               "остальных — отрицательной. «Верный?» — вариант, который сильные выбирают вместо "
               "ключа: проверьте ключ или вопрос.</p>\n<div class=\"options\">\n") +
           tables + QStringLiteral("</div>\n");
}

// The error of measurement, and what it means for a student's points.
QString errorLine(const BankGroup &group)
{
    QString html = QStringLiteral("<p>Ошибка измерения: ");
    if (!group.standardError || !std::isfinite(*group.standardError))
        return html + dash + QStringLiteral("</p>\n");
    html += group.standardErrorReading.isEmpty()
                ? QStringLiteral("±") + decimal(group.standardError)
                : esc(group.standardErrorReading) +
                      QStringLiteral(" (%1)").arg(decimal(group.standardError));
    return html + QStringLiteral(" <span class=\"muted\">— на столько балл студента может "
                                 "случайно отличаться от того, что он знает: у балла в пределах "
                                 "ошибки от границы оценки оценка могла выйти и соседней, а "
                                 "баллы двух студентов, различающиеся меньше чем на две ошибки, "
                                 "различаются, возможно, случайно.</span></p>\n");
}

QString groupSection(const BankGroup &group, qsizetype index)
{
    QStringList heading{QStringLiteral("%1 курс").arg(group.course)};
    if (!group.bankFile.isEmpty())
        heading.append(shown(group.bankFile));
    heading.append(group.sha256.isEmpty()
                       ? QStringLiteral("версия банка неизвестна")
                       : QStringLiteral("версия ") + shown(group.sha256.left(12)));
    QString html = QStringLiteral("<section class=\"group\">\n<h2>%1</h2>\n")
                       .arg(heading.join(QStringLiteral(" · ")));

    QString consistency = QStringLiteral("CIC: ") + decimal(group.internalConsistency);
    if (group.internalConsistency)
        consistency += QStringLiteral("&nbsp;%");
    if (!group.consistencyReading.isEmpty())
        consistency += QStringLiteral(" — ") + esc(group.consistencyReading);
    html += QStringLiteral("<p>Попыток: %1 · Средний балл: %2 · Стандартное отклонение: %3 · "
                           "%4 · Медиана времени попытки: %5</p>\n")
                .arg(group.attempts)
                .arg(decimal(group.mean), decimal(group.standardDeviation), consistency,
                     group.medianSeconds && std::isfinite(*group.medianSeconds)
                         ? minutesSeconds(*group.medianSeconds)
                         : dash);
    html += errorLine(group);
    if (!group.notes.isEmpty()) {
        html += QStringLiteral("<div class=\"notes\">");
        for (const QString &note : group.notes)
            html += QStringLiteral("<p>") + shown(note) + QStringLiteral("</p>");
        html += QStringLiteral("</div>\n");
    }
    if (group.items.isEmpty())
        return html + QStringLiteral("</section>\n");

    html += QStringLiteral(
                "<p class=\"muted\">F — доля набравших балл; наугад, выбирая из трёх "
                "вариантов, набрали бы %2, и F не дальше %3 от этого отмечено «≈&nbsp;наугад». D — "
                "различающая сила, DE — она же от наибольшей возможной. CIC без вопроса — "
                "надёжность теста, если этот вопрос убрать; ↑ — без него тест надёжнее. Всё в "
                "процентах. Время — медиана секунд на вопрос. ✓ — верный вариант по ключу. "
                "Строки с замечаниями отмечены чертой слева.</p>\n"
                "<table id=\"items-%1\"><thead><tr><th class=\"n\">№</th><th "
                "class=\"question\">Вопрос</th>"
                "<th class=\"n\">F <span class=\"muted\">(наугад %2)</span></th>"
                "<th class=\"n\">D</th><th class=\"n\">DE</th>"
                "<th class=\"n\">CIC без вопроса</th><th class=\"n\">Время, с</th>"
                "<th class=\"n\">А</th><th class=\"n\">Б</th><th class=\"n\">В</th>"
                "<th class=\"n\">Нет ответа</th><th "
                "class=\"flags\">Замечания</th></tr></thead>\n<tbody>\n")
                .arg(index + 1)
                .arg(decimal(chanceFacility), QString::number(nearChance));
    for (const ItemRow &item : group.items) {
        html += item.flags.isEmpty() ? QStringLiteral("<tr>")
                                     : QStringLiteral("<tr class=\"flagged\">");
        html += cell(QString::number(item.position), true) +
                cell(group.bankFound && !item.firstLine.isEmpty() ? shown(item.firstLine) : dash) +
                facilityCell(item.facility) + cell(decimal(item.discrimination), true) +
                cell(decimal(item.efficiency), true) +
                withoutCell(item.alphaIfDeleted, group.internalConsistency) +
                cell(seconds(item.medianSeconds), true) +
                optionCell(item.chosen.a, scoring::letter(scoring::Option::A), item.key) +
                optionCell(item.chosen.b, scoring::letter(scoring::Option::B), item.key) +
                optionCell(item.chosen.v, scoring::letter(scoring::Option::V), item.key) +
                cell(QString::number(item.chosen.none), true) +
                cell(esc(item.flags.join(QStringLiteral("; ")))) + QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</tbody></table>\n") + optionsSection(group, index) +
           QStringLiteral("</section>\n");
}

// The bank versions whose questions the page shows: the most attempted, up to
// `itemRowsOnPage` rows of questions and their options in all (the first always), in the report's
// order. Each record names its version, so a folder can claim as many as it has records.
QString groupSections(const Report &report)
{
    QList<qsizetype> order(report.groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&report](qsizetype a, qsizetype b) {
        return report.groups.at(a).attempts > report.groups.at(b).attempts;
    });
    QList<qsizetype> onPage;
    qsizetype rows = 0, leftAttempts = 0;
    for (const qsizetype i : order) {
        const BankGroup &group = report.groups.at(i);
        // A version without questions still takes its heading and figures; each question
        // takes its row and those of its options.
        qsizetype size = std::max<qsizetype>(1, group.items.size());
        for (const ItemRow &item : group.items)
            size += item.options.size();
        if (onPage.isEmpty() || rows + size <= itemRowsOnPage) {
            onPage.append(i);
            rows += size;
        } else {
            leftAttempts += group.attempts;
        }
    }
    std::sort(onPage.begin(), onPage.end());
    QString html;
    for (const qsizetype i : onPage)
        html += groupSection(report.groups.at(i), i);
    if (onPage.size() < report.groups.size())
        html +=
            QStringLiteral("<div class=\"notes\"><p>Ещё %1 (%2) — без разбора здесь: он в "
                           "книге XLSX, на листах «Вопросы» и «Тест».</p></div>\n")
                .arg(counted(report.groups.size() - onPage.size(), QStringLiteral("версия банка"),
                             QStringLiteral("версии банка"), QStringLiteral("версий банка")),
                     attempts(leftAttempts));
    return html;
}

QString errorsSection(const Report &report, const QList<qsizetype> &onPage)
{
    QString html = QStringLiteral("<section id=\"errors\">\n<h2>Ошибки по студентам</h2>\n");
    bool anyDetailed = false;
    qsizetype listed = 0;
    for (const qsizetype i : onPage) {
        const Sitting &sitting = report.sittings.at(i);
        anyDetailed = anyDetailed || sitting.detailed;
        listed += sitting.detailed && !sitting.wrong.isEmpty();
    }
    const bool folded = listed > openErrorsUpTo;
    if (folded)
        html += QStringLiteral("<p class=\"muted\">Ошибки студента открываются щелчком по строке "
                               "с его именем; в печати — только эти строки.</p>\n");
    for (const qsizetype i : onPage) {
        const Sitting &sitting = report.sittings.at(i);
        if (!sitting.detailed || sitting.wrong.isEmpty())
            continue;
        QString details = QStringLiteral(" — %1 курс, %2, %3, оценка ")
                              .arg(QString::number(sitting.course), dateTime(sitting.ended),
                                   counted(sitting.points, QStringLiteral("балл"),
                                           QStringLiteral("балла"), QStringLiteral("баллов"))) +
                          shown(sitting.grade);
        if (sitting.attemptsOfName > 1)
            details += QStringLiteral(", ") + attemptOf(sitting);
        if (sitting.end != results::End::Answers || !sitting.interruptions.isEmpty())
            details += QStringLiteral(", ") + endWords(sitting);
        const QString heading = QStringLiteral("<h3>%1 <span class=\"muted\">%2</span></h3>")
                                    .arg(shown(sitting.name), details);
        html +=
            folded ? QStringLiteral("<details class=\"student\"><summary>") + heading +
                         QStringLiteral("</summary>\n<ul>")
                   : QStringLiteral("<div class=\"student\">") + heading + QStringLiteral("\n<ul>");
        for (const WrongAnswer &wrong : sitting.wrong) {
            QString line = QStringLiteral("<b>№&nbsp;%1</b>").arg(wrong.position);
            if (!wrong.firstLine.isEmpty())
                line += QStringLiteral(". ") + shown(wrong.firstLine);
            // A block never shown is told from one left without an answer: the time ran
            // out or the window was closed before it.
            line += wrong.chosen    ? QStringLiteral(" — выбран: %1;").arg(*wrong.chosen)
                    : wrong.reached ? QStringLiteral(" — нет ответа;")
                                    : QStringLiteral(" — вопрос не показан;");
            line += QStringLiteral(" верно: %1").arg(wrong.right);
            html += QStringLiteral("<li>") + line + QStringLiteral("</li>");
        }
        html += folded ? QStringLiteral("</ul></details>\n") : QStringLiteral("</ul></div>\n");
    }
    if (!anyDetailed)
        html += QStringLiteral("<p>Нет попыток с ответами по вопросам.</p>\n");
    else if (listed == 0)
        html += QStringLiteral("<p>Ошибок нет.</p>\n");
    return html + QStringLiteral("</section>\n");
}

} // namespace

QByteArray htmlReport(const Report &report, const QDateTime &made)
{
    const QList<qsizetype> onPage =
        mostRecent(report.sittings, attemptsOnPage,
                   [](const Sitting &sitting) -> const QDateTime & { return sitting.ended; });
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n"
                                  "<meta charset=\"utf-8\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width\">\n"
                                  "<title>Отчёт по тесту</title>\n<style>");
    html += QString::fromUtf8(styleSheet);
    html += QStringLiteral("</style>\n</head>\n<body>\n");
    html += header(report, made);
    html += classTable(report, onPage);
    html += apartSection(report);
    html += groupSections(report);
    html += errorsSection(report, onPage);
    html += QStringLiteral("</body>\n</html>\n");
    return html.toUtf8();
}

} // namespace report

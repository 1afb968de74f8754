// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Html.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

const QString dash = QStringLiteral("—");

// Escapes <, >, & and double quotes, so the result fits element text as well as double-quoted
// attributes such as the chart's aria-label.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Russian nouns after a number: 1 попытка, 2 попытки, 5 попыток, 11 попыток, 21 попытка.
QString counted(int n, const QString &one, const QString &few, const QString &many)
{
    // The last two digits settle the teens: 112 has units 2 but tens 12, so it takes `many`, while
    // 22 takes `few`. A negative n has negative remainders and falls through to `many`.
    const int tens = n % 100, units = n % 10;
    const QString &word = (units == 1 && tens != 11)                               ? one
                          : (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) ? few
                                                                                   : many;
    return QStringLiteral("%1 %2").arg(n).arg(word);
}

QString attempts(int n)
{
    return counted(n, QStringLiteral("попытка"), QStringLiteral("попытки"),
                   QStringLiteral("попыток"));
}

// One decimal with the Russian decimal comma and a true minus sign; a figure that rounds
// to zero loses its sign, so no "−0,0".
QString decimal(double value)
{
    QString text = QString::number(value, 'f', 1);
    // Compared after rounding, because -0.04 is not zero itself yet prints as "-0.0".
    if (text == QLatin1String("-0.0"))
        text = QStringLiteral("0.0");
    // QString::number() writes a point and an ASCII hyphen whatever the locale, so both
    // replacements find their character: -12.34 becomes "-12.3", then "−12,3".
    return text.replace(u'.', u',').replace(u'-', QChar(0x2212));
}

QString decimal(const std::optional<double> &value)
{
    // An absent value, an infinity and a NaN all become a dash, so a figure that could not be
    // computed is not printed as a number.
    return value && std::isfinite(*value) ? decimal(*value) : dash;
}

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

QString dateTime(const QDateTime &when)
{
    return when.isValid() ? when.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : dash;
}

QString leftWindow(const Sitting &sitting)
{
    // Absent and zero are told apart: no count gives a dash, a count of 0 gives "0". A count of 2
    // with 75 seconds gives "2 раза, 01:15"; the time is left out when no seconds are held.
    if (!sitting.leftCount)
        return dash;
    const int count = *sitting.leftCount;
    if (count == 0)
        return QStringLiteral("0");
    QString text =
        counted(count, QStringLiteral("раз"), QStringLiteral("раза"), QStringLiteral("раз"));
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
td.n, th.n { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
td.when { white-space: nowrap; }
th.name { width: 24%; }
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
    constexpr int binWidth = 2, maxPoints = 40;
    QList<Bar> bars;
    // Makes 21 bars, for 0, 2, 4 and so on to 40, so a bar's index times binWidth is its total.
    // Only multiples of 4 get a label, since neighbouring labels would run together in the narrow
    // slots.
    for (int points = 0; points <= maxPoints; points += binWidth)
        bars.append({points % (2 * binWidth) == 0 ? QString::number(points) : QString(), 0});
    // Clamping comes before the division and keeps the index within 0 to 20: 37 goes to 37 / 2 =
    // 18, the bar for 36, while 55 goes to the last bar and -3 to the first.
    for (const Sitting &sitting : report.sittings)
        ++bars[std::clamp(sitting.points, 0, maxPoints) / binWidth].count;
    // Only bars with attempts are put into words; the closing phrase covers the rest. There is at
    // least one such bar, because classTable() returns before the charts when there are no
    // sittings.
    QStringList words;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        if (bars.at(i).count > 0)
            words.append(QStringLiteral("%1 — %2").arg(
                counted(static_cast<int>(i) * binWidth, QStringLiteral("балл"),
                        QStringLiteral("балла"), QStringLiteral("баллов")),
                attempts(bars.at(i).count)));
    }
    return barChart(QStringLiteral("Баллы"),
                    QStringLiteral("Баллы, столбец на каждые 2 балла от 0 до 40: ") +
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

QString header(const Report &report, const QDateTime &made)
{
    QString html =
        QStringLiteral("<h1>Отчёт по тесту</h1>\n<p>Составлен %1.</p>\n").arg(dateTime(made));
    // The line on what was read is present in either case, with a dash when there are no inputs;
    // skipped files and notes below appear only when there are some.
    if (report.inputs.isEmpty()) {
        html += QStringLiteral("<p>Прочитано: %1</p>\n").arg(dash);
    } else {
        html += QStringLiteral("<p>Прочитано:</p>\n<ul>");
        for (const QString &input : report.inputs)
            html += QStringLiteral("<li>") + esc(input) + QStringLiteral("</li>");
        html += QStringLiteral("</ul>\n");
    }
    if (!report.skipped.isEmpty()) {
        html += QStringLiteral("<p>Пропущены файлы:</p>\n<ul>");
        for (const Skipped &skipped : report.skipped)
            html += QStringLiteral("<li>%1 — %2</li>").arg(esc(skipped.file), esc(skipped.reason));
        html += QStringLiteral("</ul>\n");
    }
    if (!report.notes.isEmpty()) {
        html += QStringLiteral("<div class=\"notes\">");
        for (const QString &note : report.notes)
            html += QStringLiteral("<p>") + esc(note) + QStringLiteral("</p>");
        html += QStringLiteral("</div>\n");
    }
    return html;
}

QString classTable(const Report &report)
{
    QString html = QStringLiteral("<h2>Класс</h2>\n");
    // Without sittings the section ends here, with neither an empty table nor charts.
    if (report.sittings.isEmpty())
        return html + QStringLiteral("<p>Попыток нет.</p>\n");
    html += QStringLiteral("<p>%1.</p>\n").arg(attempts(static_cast<int>(report.sittings.size())));
    html += QStringLiteral(
        "<table id=\"class\"><thead><tr><th "
        "class=\"name\">Имя</th><th>Компьютер</th><th class=\"n\">Курс</th>"
        "<th>Окончена</th><th class=\"n\">Баллы</th><th class=\"n\">Оценка</th>"
        "<th class=\"n\">Ответы</th><th class=\"n\">Время, мин:с</th><th>Вне окна</th>"
        "<th>Как закончена</th></tr></thead>\n<tbody>\n");
    // Rows keep the order of report.sittings; nothing here sorts them.
    for (const Sitting &sitting : report.sittings) {
        // The cells for the end time and for leaving the window are written out because cell() can
        // add only the class "n", and these two need "when" to stay on one line. An absent host or
        // time used shows as a dash, not as an empty cell or zero.
        html +=
            QStringLiteral("<tr>") + cell(esc(sitting.name)) +
            cell(sitting.host.isEmpty() ? dash : esc(sitting.host)) +
            cell(QString::number(sitting.course), true) + QStringLiteral("<td class=\"when\">") +
            dateTime(sitting.ended) + QStringLiteral("</td>") +
            cell(QString::number(sitting.points), true) + cell(esc(sitting.grade), true) +
            cell(QStringLiteral("%1 из %2").arg(sitting.answered).arg(sitting.questions), true) +
            cell(sitting.usedSeconds ? minutesSeconds(*sitting.usedSeconds) : dash, true) +
            QStringLiteral("<td class=\"when\">") + leftWindow(sitting) + QStringLiteral("</td>") +
            cell(endWords(sitting.end)) + QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody></table>\n<div class=\"charts\">\n") + gradeChart(report) +
            pointsChart(report) + QStringLiteral("</div>\n");
    return html;
}

QString optionCell(int count, QChar option, const std::optional<QChar> &key)
{
    // An empty optional equals no option, so when the key is unknown all three columns show plain
    // counts without a tick.
    if (key == option)
        return QStringLiteral("<td class=\"n\"><strong>%1&nbsp;✓</strong></td>").arg(count);
    return cell(QString::number(count), true);
}

// `index` serves only to number the table's id; the parts of the heading are escaped one by one
// before they are joined.
QString groupSection(const BankGroup &group, qsizetype index)
{
    QStringList heading{QStringLiteral("%1 курс").arg(group.course)};
    if (!group.bankFile.isEmpty())
        heading.append(esc(group.bankFile));
    // Shows the first 12 characters of the hash, the same length summary() prints, so that a page
    // can be matched with the command line's output.
    heading.append(group.sha256.isEmpty() ? QStringLiteral("версия банка неизвестна")
                                          : QStringLiteral("версия ") + esc(group.sha256.left(12)));
    QString html = QStringLiteral("<section class=\"group\">\n<h2>%1</h2>\n")
                       .arg(heading.join(QStringLiteral(" · ")));

    QString consistency = QStringLiteral("CIC: ") + decimal(group.internalConsistency);
    // The percent sign depends on the value being held, so an absent one reads as a bare dash. The
    // reading that follows is separate and may appear without a number.
    if (group.internalConsistency)
        consistency += QStringLiteral("&nbsp;%");
    if (!group.consistencyReading.isEmpty())
        consistency += QStringLiteral(" — ") + esc(group.consistencyReading);
    // The attempts fill %1 first, then one arg() call fills %2 to %4 together. The percent sign
    // inside `consistency` is thus never scanned as a placeholder.
    html += QStringLiteral("<p>Попыток: %1 · Средний балл: %2 · Стандартное отклонение: %3 · "
                           "%4</p>\n")
                .arg(group.attempts)
                .arg(decimal(group.mean), decimal(group.standardDeviation), consistency);
    if (!group.notes.isEmpty()) {
        html += QStringLiteral("<div class=\"notes\">");
        for (const QString &note : group.notes)
            html += QStringLiteral("<p>") + esc(note) + QStringLiteral("</p>");
        html += QStringLiteral("</div>\n");
    }
    // This early return has to close the section itself, or the next group would be nested inside
    // this one.
    if (group.items.isEmpty())
        return html + QStringLiteral("</section>\n");

    // The id counts groups from 1, items-1 for the first, which keeps the ids on the page distinct
    // when there are several groups.
    html += QStringLiteral(
                "<p class=\"muted\">F — доля набравших балл, D — различающая сила, DE — она же "
                "от наибольшей возможной; всё в процентах. ✓ — верный вариант по ключу. "
                "Строки с замечаниями отмечены чертой слева.</p>\n"
                "<table id=\"items-%1\"><thead><tr><th class=\"n\">№</th><th "
                "class=\"question\">Вопрос</th>"
                "<th class=\"n\">F</th><th class=\"n\">D</th><th class=\"n\">DE</th>"
                "<th class=\"n\">А</th><th class=\"n\">Б</th><th class=\"n\">В</th>"
                "<th class=\"n\">Нет ответа</th><th "
                "class=\"flags\">Замечания</th></tr></thead>\n<tbody>\n")
                .arg(index + 1);
    for (const ItemRow &item : group.items) {
        // Any flag marks the row here, whereas summary() in Program.cpp counts only flags from its
        // own list of warnings, so the two numbers can differ.
        html += item.flags.isEmpty() ? QStringLiteral("<tr>")
                                     : QStringLiteral("<tr class=\"flagged\">");
        // The question's text needs both a found bank and a line that is not empty; otherwise the
        // cell holds a dash. The order of the cells must follow the heading row above, as nothing
        // else ties a figure to its column. The option letters are Cyrillic, and the key must be
        // too: a Latin look-alike would not compare equal.
        html += cell(QString::number(item.position), true) +
                cell(group.bankFound && !item.firstLine.isEmpty() ? esc(item.firstLine) : dash) +
                cell(decimal(item.facility), true) + cell(decimal(item.discrimination), true) +
                cell(decimal(item.efficiency), true) + optionCell(item.chosen.a, u'А', item.key) +
                optionCell(item.chosen.b, u'Б', item.key) +
                optionCell(item.chosen.v, u'В', item.key) +
                cell(QString::number(item.chosen.none), true) +
                cell(esc(item.flags.join(QStringLiteral("; ")))) + QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</tbody></table>\n</section>\n");
}

QString errorsSection(const Report &report)
{
    QString html = QStringLiteral("<section id=\"errors\">\n<h2>Ошибки по студентам</h2>\n");
    bool anyDetailed = false, anyWrong = false;
    for (const Sitting &sitting : report.sittings) {
        // Noted before the skip below, so that a class with detailed sittings and no mistakes ends
        // with "Ошибок нет", while one without any answers by question gets the other sentence.
        anyDetailed = anyDetailed || sitting.detailed;
        if (!sitting.detailed || sitting.wrong.isEmpty())
            continue;
        anyWrong = true;
        // One arg() call fills all six places, so a student's name containing "%2" stays as typed.
        // The last place remains empty when the sitting ended through its answers; any other
        // ending is spelled out after the grade.
        html +=
            QStringLiteral("<div class=\"student\"><h3>%1 <span class=\"muted\">— %2 курс, "
                           "%3, %4, оценка %5%6</span></h3>\n<ul>")
                .arg(esc(sitting.name), QString::number(sitting.course), dateTime(sitting.ended),
                     counted(sitting.points, QStringLiteral("балл"), QStringLiteral("балла"),
                             QStringLiteral("баллов")),
                     esc(sitting.grade),
                     sitting.end == results::End::Answers
                         ? QString()
                         : QStringLiteral(", ") + endWords(sitting.end));
        for (const WrongAnswer &wrong : sitting.wrong) {
            QString line = QStringLiteral("<b>№&nbsp;%1</b>").arg(wrong.position);
            if (!wrong.firstLine.isEmpty())
                line += QStringLiteral(". ") + esc(wrong.firstLine);
            // A block never shown is told from one left without an answer: the time ran
            // out or the window was closed before it.
            line += wrong.chosen    ? QStringLiteral(" — выбран: %1;").arg(*wrong.chosen)
                    : wrong.reached ? QStringLiteral(" — нет ответа;")
                                    : QStringLiteral(" — вопрос не показан;");
            line += QStringLiteral(" верно: %1").arg(wrong.right);
            html += QStringLiteral("<li>") + line + QStringLiteral("</li>");
        }
        html += QStringLiteral("</ul></div>\n");
    }
    if (!anyDetailed)
        html += QStringLiteral("<p>Нет попыток с ответами по вопросам.</p>\n");
    else if (!anyWrong)
        html += QStringLiteral("<p>Ошибок нет.</p>\n");
    return html + QStringLiteral("</section>\n");
}

} // namespace

// Joins the sections in reading order: heading, class table with its charts, one section for each
// bank group, then mistakes by student. The page is built as a QString and encoded once at the
// end, which must agree with the charset declared in its head.
QByteArray htmlReport(const Report &report, const QDateTime &made)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n"
                                  "<meta charset=\"utf-8\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width\">\n"
                                  "<title>Отчёт по тесту</title>\n<style>");
    html += QString::fromUtf8(styleSheet);
    html += QStringLiteral("</style>\n</head>\n<body>\n");
    html += header(report, made);
    html += classTable(report);
    for (qsizetype i = 0; i < report.groups.size(); ++i)
        html += groupSection(report.groups.at(i), i);
    html += errorsSection(report);
    html += QStringLiteral("</body>\n</html>\n");
    return html.toUtf8();
}

} // namespace report

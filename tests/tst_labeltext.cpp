// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TForm1Probe.h"
#include "Unit1/Unit1.h"
#include "typeset/Fonts.h"
#include "typeset/LabelText.h"
#include "widgets/Label.h"
#include "widgets/Resources.h"
#include "widgets/RulesFont.h"

#include <QFontMetricsF>
#include <QTest>

using namespace typeset;

namespace {

// The lines as drawn: runs on the same baseline joined, tabs shown as "\t".
QStringList drawnLines(const LabelLayout &layout)
{
    QStringList lines;
    // The first run opens a line because its y differs from -1; without that, lines.last() would
    // be called on an empty list. Lines are made from runs, so an empty line in the layout adds no
    // entry here.
    qreal baseline = -1;
    for (const LabelRun &run : layout.runs) {
        if (run.origin.y() != baseline) {
            lines.append(QString());
            baseline = run.origin.y();
        }
        lines.last() += run.text;
    }
    return lines;
}

// The literals are read as UTF-8, so an expected line may hold Cyrillic as well as ASCII.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

} // namespace

// Each test whose name has a matching _data function runs once for each row that function adds.
// The expected line positions are computed from the metrics of the same font passed to the layout,
// not from fixed pixel numbers.
class TestLabelText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { widgets::loadResources(); }

    void prefixesResolve_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("underlined");
        QTest::newRow("single & hides and underlines") << "Ив&ан"
                                                       << "Иван"
                                                       << "а";
        QTest::newRow("&& shows one &") << "A&&B"
                                        << "A&B"
                                        << "";
        // The first two ampersands pair up into one shown "&"; the third is then a prefix of its
        // own and marks the x, which gives "&x" with the x underlined.
        QTest::newRow("&&& shows & and underlines") << "&&&x"
                                                    << "&x"
                                                    << "x";
        // There is no character left for this ampersand to mark, so nothing is underlined and it
        // is not drawn either.
        QTest::newRow("trailing & vanishes") << "end&"
                                             << "end"
                                             << "";
        QTest::newRow("no prefix") << "plain"
                                   << "plain"
                                   << "";
    }

    void prefixesResolve()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QFETCH(QString, underlined);
        QCOMPARE(labelDisplayText(caption), shown);
        // At 600 wide these short captions fit on one line, so wrapping drops no text and the
        // drawn lines can be joined and compared with the shown text.
        const LabelLayout layout =
            layoutLabelText(caption, msSansSerif(16), 600, {.wordWrap = true});
        // Gathers the text of the underlined runs, so a mark on the wrong letter, on too many
        // letters or on none fails alike.
        QString marked;
        for (const LabelRun &run : layout.runs)
            if (run.underlined)
                marked += run.text;
        QCOMPARE(marked, underlined);
        // The plain text from labelDisplayText and the runs from layoutLabelText must agree on how
        // prefixes resolve; a change to one alone fails here or at the check above.
        QCOMPARE(drawnLines(layout).join(QString()), shown);
    }

    void linesBreak_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("wordWrap");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QStringList>("lines");
        // Kept apart from the list of lines because empty lines have no runs: they count here and
        // in the height, but are missing from what drawnLines returns.
        QTest::addColumn<int>("lineCount");
        const QString words = QStringLiteral("aaaa bbbb cccc");
        QTest::newRow("CR alone") << "one\rtwo" << false << 600.0 << texts({"one", "two"}) << 2;
        QTest::newRow("LF alone") << "one\ntwo" << false << 600.0 << texts({"one", "two"}) << 2;
        QTest::newRow("CR LF is one break")
            << "one\r\ntwo" << false << 600.0 << texts({"one", "two"}) << 2;
        // Two lines are drawn but three are counted: "one", the empty line between the two CRs,
        // and "two".
        QTest::newRow("CR CR is an empty line")
            << "one\r\rtwo" << false << 600.0 << texts({"one", "two"}) << 3;
        // The CR after "4" opens a fifth line with nothing on it, so four lines are drawn and five
        // counted.
        QTest::newRow("block of four lines, CR after each")
            << "1\r2\r3\r4\r" << true << 600.0 << texts({"1", "2", "3", "4"}) << 5;
        QTest::newRow("wraps at a space")
            << words << true << 60.0 << texts({"aaaa", "bbbb", "cccc"}) << 3;
        QTest::newRow("no wrap keeps one line")
            << words << false << 60.0 << QStringList{words} << 1;
        // The break comes at the space even though the word before it is wider than 30. The whole
        // word is listed as expected, while the layout may draw just its beginning.
        QTest::newRow("a long word is not broken") << "xxxxxxxxxxxxxxxxxxxx y" << true << 30.0
                                                   << texts({"xxxxxxxxxxxxxxxxxxxx", "y"}) << 2;
        QTest::newRow("spaces at the break vanish")
            << "aaaa          bbbb" << true << 60.0 << texts({"aaaa", "bbbb"}) << 2;
    }

    void linesBreak()
    {
        QFETCH(QString, caption);
        QFETCH(bool, wordWrap);
        QFETCH(qreal, width);
        QFETCH(QStringList, lines);
        QFETCH(int, lineCount);
        const QFont font = msSansSerif(16);
        const LabelLayout layout = layoutLabelText(caption, font, width, {.wordWrap = wordWrap});
        // What passes the right edge is cut off: each drawn line begins the expected one.
        const QStringList drawn = drawnLines(layout);
        // Must come before the loop: a mismatch ends the test here, so lines[i] stays in range.
        QCOMPARE(drawn.size(), lines.size());
        // Every string starts with the empty one, so the second condition is what catches a line
        // drawn with no text.
        for (qsizetype i = 0; i < drawn.size(); ++i)
            QVERIFY2(lines[i].startsWith(drawn[i]) && !drawn[i].isEmpty(), qPrintable(drawn[i]));
        QCOMPARE(layout.lineCount, lineCount);
        // Empty lines take a full font height too: for "1\r2\r3\r4\r" the extent is five heights,
        // not four.
        QCOMPARE(layout.extent.height(), lineCount * QFontMetricsF(font).height());
    }

    // Nothing past the right edge or below the bottom is laid out, so a bank line of
    // megabytes costs no more than a screenful.
    void layoutStopsAtTheEdges_data()
    {
        QTest::addColumn<bool>("wordWrap");
        QTest::newRow("wrapped") << true;
        QTest::newRow("not wrapped") << false;
    }

    void layoutStopsAtTheEdges()
    {
        QFETCH(bool, wordWrap);
        const QFont font = msSansSerif(16);
        // The wrapped layout breaks at both spaces and at the CR, giving four lines: the x's,
        // "tail", the y's and the z's. Unwrapped, the CR alone breaks it, giving two.
        const QString huge = QString(4'000'000, u'x') + QStringLiteral(" tail\r") +
                             QString(400'000, u'y') + u' ' + QString(400'000, u'z');
        // The last argument bounds the height; 689 is the width beyond which text is cut.
        const LabelLayout layout = layoutLabelText(huge, font, 689, {.wordWrap = wordWrap}, 233);
        qsizetype drawn = 0;
        for (const LabelRun &run : layout.runs)
            drawn += run.text.size();
        QVERIFY(drawn < 1000);
        QCOMPARE(drawnLines(layout).size(), wordWrap ? 4 : 2);
        QVERIFY(drawnLines(layout).first().startsWith(u'x'));
        // A line that starts above the bottom may reach past it, hence one line height of slack.
        QVERIFY(layout.extent.height() <= 233 + QFontMetricsF(font).height());
    }

    void tabsAdvanceToEightCharacterStops()
    {
        const QFont font = msSansSerif(16);
        // Stops are multiples of eight average character widths of the font in use, so the
        // expected positions follow the font.
        const qreal stop = 8 * QFontMetricsF(font).averageCharWidth();
        const LabelLayout layout =
            layoutLabelText(QStringLiteral("a\tb\t\tc"), font, 600, {.wordWrap = true});
        // Tabs split the text into runs without making runs themselves: "a", "b" and "c" remain.
        QCOMPARE(layout.runs.size(), 3);
        QCOMPARE(layout.runs[1].text, QStringLiteral("b"));
        QCOMPARE(layout.runs[1].origin.x(), stop);
        // After "b" at the first stop, one tab leads to the second stop and the next to the third,
        // so c starts at 3 * stop.
        QCOMPARE(layout.runs[2].origin.x(), 3 * stop);
    }

    void centredLinesIgnoreTrailingSpaces()
    {
        const QFont font = msSansSerif(13);
        const LabelLayout layout = layoutLabelText(QStringLiteral("ab   "), font, 200,
                                                   {.wordWrap = true, .centred = true});
        // Measured without the three trailing spaces; counting them would move the line to the
        // left of where it is expected.
        const qreal inked = QFontMetricsF(font).horizontalAdvance(QStringLiteral("ab"));
        // The start is rounded down to a whole pixel: an inked width of 15 would give (200 - 15) /
        // 2 = 92.5, hence 92.
        QCOMPARE(layout.runs.first().origin.x(), std::floor((200 - inked) / 2));
    }

    // Each item of the rules stands on a line of its own, none wrapped, above the button.
    void rulesShowOneItemToALine_data()
    {
        QTest::addColumn<scoring::Course>("course");
        QTest::addColumn<int>("minutes");
        QTest::newRow("first course") << scoring::Course::First << 30;
        QTest::newRow("second course") << scoring::Course::Second << 20;
    }

    // Of the seven lines, the time is the one that depends on the course. An item that wrapped at
    // 289 would add an entry to the list and fail the comparison.
    void rulesShowOneItemToALine()
    {
        QFETCH(scoring::Course, course);
        QFETCH(int, minutes);
        const LabelLayout layout = layoutLabelText(
            TForm1Probe::rulesText(course), widgets::comicSansMs(12), 289, {.wordWrap = true});
        const QStringList expected{
            QStringLiteral("Время: %1 минут").arg(minutes),
            QStringLiteral("Количество вопросов: 20"),
            QStringLiteral("Количество баллов за правильный ответ: 2"),
            QStringLiteral("34-40 баллов : оценка 5"),
            QStringLiteral("28-32 баллов: оценка 4"),
            QStringLiteral("22-26 баллов: оценка 3"),
            QStringLiteral("Менее 22 баллов: оценка 2"),
        };
        // Spaces around an item are not what is tested, so they are dropped before comparing.
        QStringList trimmed;
        for (const QString &line : drawnLines(layout))
            trimmed.append(line.trimmed());
        QCOMPARE(trimmed, expected);
        QVERIFY(layout.extent.height() <= 129 - 8); // above the panel's button
    }

    // A native text control keeps its text only up to a NUL.
    void labelCaptionEndsAtNul()
    {
        widgets::Label label;
        label.setCaption(QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd\r"));
        QCOMPARE(label.caption(), QStringLiteral("ab"));
        // Appending to the caption read back must continue right after "ab": if the NUL or "cd"
        // were still stored, the result would not be "abef\r". The closing CR is kept.
        label.setCaption(label.caption() + QStringLiteral("ef\r"));
        QCOMPARE(label.caption(), QStringLiteral("abef\r"));
        // The accessible name goes through the prefix rules as well: "&&" becomes "&" and the
        // single "&" before x disappears.
        label.setCaption(QStringLiteral("R&&D &x"));
        QCOMPARE(label.accessibleName(), QStringLiteral("R&D x"));
    }
};

// Creates the application object before the tests run, which the fonts and the label widget depend
// on.
QTEST_MAIN(TestLabelText)
#include "tst_labeltext.moc"

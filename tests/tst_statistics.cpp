// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The expected figures come from tests/data/statistics_reference.py, which works them out
// from the same score tables by the textbook formulas in exact fractions: run it after
// changing a table here and paste what it prints.

#include "report/Statistics.h"

#include <QStringList>
#include <QTest>

#include <cmath>

using report::ScoreTable;

namespace {

using ItemFigures = std::vector<report::ItemStatistics>; // one per column
using TestFigures = report::TestStatistics;
constexpr auto none = std::nullopt;
constexpr double itemMax = 2; // a right answer's points; the tables' tenths are part marks

// What is wrong with a figure, in words; empty when it agrees. NaN and inf never agree.
QString difference(const QString &figure, std::optional<double> actual,
                   std::optional<double> expected)
{
    if (actual.has_value() == expected.has_value() &&
        (!actual || std::abs(*actual - *expected) <= 1e-6))
        return {};
    const auto shown = [](std::optional<double> value) {
        return value ? QString::number(*value, 'g', 12) : QStringLiteral("none");
    };
    return QStringLiteral("%1 is %2, expected %3").arg(figure, shown(actual), shown(expected));
}

} // namespace

// Every figure of every item and of the test, for score tables from a real class down to
// the ones where a figure cannot be computed.
class TestStatistics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void figures_data()
    {
        QTest::addColumn<ScoreTable>("scores");
        QTest::addColumn<ItemFigures>("items"); // F, D, DE
        QTest::addColumn<TestFigures>("test");  // attempts, mean, sd, CIC

        // Items 1, 2, 3 and 5 go with the rest of the test; item 4 is got right mostly by
        // the weaker half, so its D and DE are negative.
        QTest::newRow("realistic class")
            << ScoreTable{{2, 2, 2, 2, 2}, {2, 2, 2, 0, 2}, {2, 2, 2, 0, 2}, {2, 2, 0, 2, 2},
                          {2, 2, 2, 0, 0}, {2, 0, 2, 0, 2}, {2, 2, 0, 0, 0}, {2, 0, 0, 2, 0},
                          {0, 2, 0, 2, 0}, {2, 0, 0, 2, 0}, {0, 0, 0, 2, 0}, {0, 0, 0, 0, 0}}
            << ItemFigures{{75.0, 47.4685037202, 73.3333333333},
                           {58.3333333333, 36.6384810288, 44.6153846154},
                           {41.6666666667, 42.6561703881, 57.8947368421},
                           {50.0, -34.1881729379, -37.5},
                           {41.6666666667, 62.7364332610, 78.9473684211}}
            << TestFigures{12, 5.3333333333, 2.8709622503, 47.7941176471};
        QTest::newRow("every student right")
            << ScoreTable{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}
            << ItemFigures{{100.0, none, none}, {100.0, none, none}, {100.0, none, none}}
            << TestFigures{3, 6.0, 0.0, none};
        QTest::newRow("every student wrong")
            << ScoreTable{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}
            << ItemFigures{{0.0, none, none}, {0.0, none, none}, {0.0, none, none}}
            << TestFigures{3, 0.0, 0.0, none};
        QTest::newRow("one attempt") << ScoreTable{{2, 0, 2, 0, 2}}
                                     << ItemFigures{{100.0, none, none},
                                                    {0.0, none, none},
                                                    {100.0, none, none},
                                                    {0.0, none, none},
                                                    {100.0, none, none}}
                                     << TestFigures{1, 6.0, none, none};
        // The unreached item still counts among the CIC's items, with no variance.
        QTest::newRow("no one reached the last item")
            << ScoreTable{{2, 2, 2, 2, 0}, {2, 2, 0, 2, 0}, {2, 0, 2, 0, 0},
                          {0, 2, 0, 0, 0}, {2, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}
            << ItemFigures{{66.6666666667, 44.1726104299, 57.1428571429},
                           {50.0, 30.1511344578, 33.3333333333},
                           {33.3333333333, 31.6227766017, 33.3333333333},
                           {33.3333333333, 73.8548945876, 100.0},
                           {0.0, none, none}}
            << TestFigures{6, 3.6666666667, 2.9439202888, 61.5384615385};
        // No rest to correlate with, and alpha needs two items.
        QTest::newRow("one item") << ScoreTable{{2}, {0}, {2}}
                                  << ItemFigures{{66.6666666667, none, none}}
                                  << TestFigures{3, 1.3333333333, 1.1547005384, none};
        // Each item's rest is the other item: both D are the one correlation.
        QTest::newRow("two items only") << ScoreTable{{2, 2}, {2, 0}, {0, 0}, {2, 2}, {0, 2}}
                                        << ItemFigures{{60.0, 16.6666666667, 16.6666666667},
                                                       {60.0, 16.6666666667, 16.6666666667}}
                                        << TestFigures{5, 2.4, 1.6733200531, 28.5714285714};
        // Item 1 varies but its rest does not; the totals vary by item 1 alone, so
        // 1 - V(x1) / V(T) is 0.
        QTest::newRow("rest of the test the same for everyone")
            << ScoreTable{{2, 2, 0}, {0, 2, 0}, {2, 2, 0}}
            << ItemFigures{{66.6666666667, none, none}, {100.0, none, none}, {0.0, none, none}}
            << TestFigures{3, 3.3333333333, 1.1547005384, 0.0};
        // Whoever got an item right has at least the rest of anyone who got it wrong, so
        // each covariance is the largest its marks allow, while D stays below 100.
        QTest::newRow("perfectly ordered") << ScoreTable{{2, 2, 2}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}}
                                           << ItemFigures{{75.0, 52.2232967867, 100.0},
                                                          {50.0, 70.7106781187, 100.0},
                                                          {25.0, 52.2232967867, 100.0}}
                                           << TestFigures{4, 3.0, 2.5819888975, 75.0};
        // KR-20 by hand, in right answers (halving every mark leaves alpha as it is):
        // p = 3/5, 3/5, 2/5, 1/5, so sum pq = (6 + 6 + 6 + 4) / 25 = 22/25; the totals
        // 3, 3, 2, 1, 0 have mean 9/5 and variance 23/5 - 81/25 = 34/25 (both with n);
        // KR-20 = 4/3 * (1 - 22/34) = 8/17 = 47.0588235294 %.
        QTest::newRow("hand-worked KR-20")
            << ScoreTable{{2, 2, 2, 0}, {2, 2, 0, 2}, {2, 0, 2, 0}, {0, 2, 0, 0}, {0, 0, 0, 0}}
            << ItemFigures{{60.0, 76.3762615826, 100.0},
                           {60.0, 16.6666666667, 16.6666666667},
                           {40.0, 8.0064076903, 9.0909090909},
                           {20.0, 19.6116135138, 28.5714285714}}
            << TestFigures{5, 3.6, 2.6076809621, 47.0588235294};
        // Two items that pull against each other: a CIC below 0 is a finding, not an error.
        QTest::newRow("negative consistency")
            << ScoreTable{{2, 0}, {0, 2}, {2, 0}, {2, 2}}
            << ItemFigures{{75.0, -57.7350269190, -100.0}, {50.0, -57.7350269190, -100.0}}
            << TestFigures{4, 2.5, 1.0, -266.6666666667};
        // 0.1 + 0.2 is 0.30000000000000004 in binary, so the totals differ by a rounding
        // error that must not give the test a spread or a CIC. F is against itemMax 2.
        QTest::newRow("tenths whose totals differ only by rounding")
            << ScoreTable{{0.1, 0.2}, {0.2, 0.1}, {0.3, 0.0}}
            << ItemFigures{{10.0, -100.0, -100.0}, {5.0, -100.0, -100.0}}
            << TestFigures{3, 0.3, 0.0, none};
        // Three times 0.7 leaves a variance a few rounding errors off 0 by either textbook formula.
        QTest::newRow("tenths the same on an item but for rounding")
            << ScoreTable{{0.7, 0.1, 0.2}, {0.7, 0.2, 0.1}, {0.7, 0.3, 0.0}}
            << ItemFigures{{35.0, none, none}, {10.0, -100.0, -100.0}, {5.0, -100.0, -100.0}}
            << TestFigures{3, 1.0, 0.0, none};
        QTest::newRow("no attempts")
            << ScoreTable{} << ItemFigures{{none, none, none}} << TestFigures{0, none, none, none};
    }

    void figures()
    {
        QFETCH(ScoreTable, scores);
        QFETCH(ItemFigures, items);
        QFETCH(TestFigures, test);
        QCOMPARE(items.size(), scores.empty() ? 1 : scores.front().size());
        QStringList wrong;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const report::ItemStatistics actual = report::itemStatistics(scores, i, itemMax);
            const auto name = [i](const char *figure) {
                return QStringLiteral("item %1 %2").arg(i + 1).arg(QLatin1String(figure));
            };
            wrong << difference(name("F"), actual.facility, items[i].facility)
                  << difference(name("D"), actual.discrimination, items[i].discrimination)
                  << difference(name("DE"), actual.efficiency, items[i].efficiency);
        }
        const TestFigures actual = report::testStatistics(scores);
        QCOMPARE(actual.attempts, test.attempts);
        wrong << difference(QStringLiteral("mean"), actual.mean, test.mean)
              << difference(QStringLiteral("sd"), actual.standardDeviation, test.standardDeviation)
              << difference(QStringLiteral("CIC"), actual.internalConsistency,
                            test.internalConsistency);
        wrong.removeAll(QString());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }
};

QTEST_GUILESS_MAIN(TestStatistics)
#include "tst_statistics.moc"

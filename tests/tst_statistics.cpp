// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The expected figures come from tests/data/statistics_reference.py, which works them out
// from the same score tables, choices and times by the textbook formulas in exact fractions:
// run it after changing a table here and paste what it prints.

#include "report/Statistics.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cmath>

using report::ScoreTable;
using namespace Qt::Literals::StringLiterals;

namespace {

using ItemFigures = std::vector<report::ItemStatistics>; // one per column
using TestFigures = report::TestStatistics;
using OptionFigures = std::vector<report::OptionStatistics>;
using Medians = std::vector<std::optional<double>>;
using TimeTable = std::vector<std::vector<std::optional<double>>>;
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
        QTest::addColumn<ItemFigures>("items"); // F, D, DE, CIC without the item
        QTest::addColumn<TestFigures>("test");  // attempts, mean, sd, CIC, SEM

        // Items 1, 2, 3 and 5 go with the rest of the test; item 4 is got right mostly by
        // the weaker half, so its D and DE are negative.
        QTest::newRow("realistic class")
            << ScoreTable{{2, 2, 2, 2, 2}, {2, 2, 2, 0, 2}, {2, 2, 2, 0, 2}, {2, 2, 0, 2, 2},
                          {2, 2, 2, 0, 0}, {2, 0, 2, 0, 2}, {2, 2, 0, 0, 0}, {2, 0, 0, 2, 0},
                          {0, 2, 0, 2, 0}, {2, 0, 0, 2, 0}, {0, 0, 0, 2, 0}, {0, 0, 0, 0, 0}}
            << ItemFigures{{75.0, 47.4685037202, 73.3333333333, 28.3054003724},
                           {58.3333333333, 36.6384810288, 44.6153846154, 34.2644320298},
                           {41.6666666667, 42.6561703881, 57.8947368421, 29.6296296296},
                           {50.0, -34.1881729379, -37.5, 76.1904761905},
                           {41.6666666667, 62.736433261, 78.9473684211, 12.6984126984}}
            << TestFigures{12, 5.3333333333, 2.8709622503, 47.7941176471, 2.0743746776};
        QTest::newRow("every student right") << ScoreTable{{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}
                                             << ItemFigures{{100.0, none, none, none},
                                                            {100.0, none, none, none},
                                                            {100.0, none, none, none}}
                                             << TestFigures{3, 6.0, 0.0, none, none};
        QTest::newRow("every student wrong") << ScoreTable{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}
                                             << ItemFigures{{0.0, none, none, none},
                                                            {0.0, none, none, none},
                                                            {0.0, none, none, none}}
                                             << TestFigures{3, 0.0, 0.0, none, none};
        QTest::newRow("one attempt") << ScoreTable{{2, 0, 2, 0, 2}}
                                     << ItemFigures{{100.0, none, none, none},
                                                    {0.0, none, none, none},
                                                    {100.0, none, none, none},
                                                    {0.0, none, none, none},
                                                    {100.0, none, none, none}}
                                     << TestFigures{1, 6.0, none, none, none};
        // The unreached item still counts among the CIC's items, with no variance.
        QTest::newRow("no one reached the last item")
            << ScoreTable{{2, 2, 2, 2, 0}, {2, 2, 0, 2, 0}, {2, 0, 2, 0, 0},
                          {0, 2, 0, 0, 0}, {2, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}
            << ItemFigures{{66.6666666667, 44.1726104299, 57.1428571429, 52.0325203252},
                           {50.0, 30.1511344578, 33.3333333333, 60.6060606061},
                           {33.3333333333, 31.6227766017, 33.3333333333, 59.2592592593},
                           {33.3333333333, 73.8548945876, 100.0, 32.3232323232},
                           {0.0, none, none, 65.641025641}}
            << TestFigures{6, 3.6666666667, 2.9439202888, 61.5384615385, 1.8257418584};
        // No rest to correlate with, and alpha needs two items.
        QTest::newRow("one item") << ScoreTable{{2}, {0}, {2}}
                                  << ItemFigures{{66.6666666667, none, none, none}}
                                  << TestFigures{3, 1.3333333333, 1.1547005384, none, none};
        // Each item's rest is the other item: both D are the one correlation.
        QTest::newRow("two items only")
            << ScoreTable{{2, 2}, {2, 0}, {0, 0}, {2, 2}, {0, 2}}
            << ItemFigures{{60.0, 16.6666666667, 16.6666666667, none},
                           {60.0, 16.6666666667, 16.6666666667, none}}
            << TestFigures{5, 2.4, 1.6733200531, 28.5714285714, 1.4142135624};
        // Item 1 varies but its rest does not; the totals vary by item 1 alone, so
        // 1 - V(x1) / V(T) is 0.
        QTest::newRow("rest of the test the same for everyone")
            << ScoreTable{{2, 2, 0}, {0, 2, 0}, {2, 2, 0}}
            << ItemFigures{{66.6666666667, none, none, none},
                           {100.0, none, none, 0.0},
                           {0.0, none, none, 0.0}}
            << TestFigures{3, 3.3333333333, 1.1547005384, 0.0, 1.1547005384};
        // Whoever got an item right has at least the rest of anyone who got it wrong, so
        // each covariance is the largest its marks allow, while D stays below 100.
        QTest::newRow("perfectly ordered")
            << ScoreTable{{2, 2, 2}, {2, 2, 0}, {2, 0, 0}, {0, 0, 0}}
            << ItemFigures{{75.0, 52.2232967867, 100.0, 72.7272727273},
                           {50.0, 70.7106781187, 100.0, 50.0},
                           {25.0, 52.2232967867, 100.0, 72.7272727273}}
            << TestFigures{4, 3.0, 2.5819888975, 75.0, 1.2909944487};
        // KR-20 by hand, in right answers (halving every mark leaves alpha as it is):
        // p = 3/5, 3/5, 2/5, 1/5, so sum pq = (6 + 6 + 6 + 4) / 25 = 22/25; the totals
        // 3, 3, 2, 1, 0 have mean 9/5 and variance 23/5 - 81/25 = 34/25 (both with n);
        // KR-20 = 4/3 * (1 - 22/34) = 8/17 = 47.0588235294 %.
        QTest::newRow("hand-worked KR-20")
            << ScoreTable{{2, 2, 2, 0}, {2, 2, 0, 2}, {2, 0, 2, 0}, {0, 2, 0, 0}, {0, 0, 0, 0}}
            << ItemFigures{{60.0, 76.3762615826, 100.0, -21.4285714286},
                           {60.0, 16.6666666667, 16.6666666667, 50.0},
                           {40.0, 8.0064076903, 9.0909090909, 57.6923076923},
                           {20.0, 19.6116135138, 28.5714285714, 46.1538461538}}
            << TestFigures{5, 3.6, 2.6076809621, 47.0588235294, 1.8973665961};
        // Two items that pull against each other: a CIC below 0 is a finding, not an error.
        QTest::newRow("negative consistency")
            << ScoreTable{{2, 0}, {0, 2}, {2, 0}, {2, 2}}
            << ItemFigures{{75.0, -57.735026919, -100.0, none}, {50.0, -57.735026919, -100.0, none}}
            << TestFigures{4, 2.5, 1.0, -266.6666666667, none};
        // 0.1 + 0.2 is 0.30000000000000004 in binary, so the totals differ by a rounding
        // error that must not give the test a spread or a CIC. F is against itemMax 2.
        QTest::newRow("tenths whose totals differ only by rounding")
            << ScoreTable{{0.1, 0.2}, {0.2, 0.1}, {0.3, 0.0}}
            << ItemFigures{{10.0, -100.0, -100.0, none}, {5.0, -100.0, -100.0, none}}
            << TestFigures{3, 0.3, 0.0, none, none};
        // Three times 0.7 leaves a variance a few rounding errors off 0 by either textbook formula.
        QTest::newRow("tenths the same on an item but for rounding")
            << ScoreTable{{0.7, 0.1, 0.2}, {0.7, 0.2, 0.1}, {0.7, 0.3, 0.0}}
            << ItemFigures{{35.0, none, none, none},
                           {10.0, -100.0, -100.0, 0.0},
                           {5.0, -100.0, -100.0, 0.0}}
            << TestFigures{3, 1.0, 0.0, none, none};
        QTest::newRow("no attempts") << ScoreTable{} << ItemFigures{{none, none, none, none}}
                                     << TestFigures{0, none, none, none, none};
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
                  << difference(name("DE"), actual.efficiency, items[i].efficiency)
                  << difference(name("CIC without it"), actual.alphaIfDeleted,
                                items[i].alphaIfDeleted);
        }
        const TestFigures actual = report::testStatistics(scores);
        QCOMPARE(actual.attempts, test.attempts);
        wrong << difference(QStringLiteral("mean"), actual.mean, test.mean)
              << difference(QStringLiteral("sd"), actual.standardDeviation, test.standardDeviation)
              << difference(QStringLiteral("CIC"), actual.internalConsistency,
                            test.internalConsistency)
              << difference(QStringLiteral("SEM"), actual.standardError, test.standardError);
        wrong.removeAll(QString());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // Each option's thirds and correlation for one item: the choices as letters, "-" for no
    // answer, and each attempt's rest score.
    void options_data()
    {
        QTest::addColumn<QString>("choices");
        QTest::addColumn<std::vector<double>>("rest");
        QTest::addColumn<OptionFigures>("expected"); // А, Б, В, no answer

        QTest::newRow("twelve students, ties inside the thirds")
            << u"ВВБВА-ВАБ-ББ"_s << std::vector<double>{18, 16, 16, 14, 12, 12, 10, 10, 8, 6, 6, 2}
            << OptionFigures{{2, {0.0, 50.0, 0.0}, 0.0162757692},
                             {4, {75.0, 0.0, 25.0}, -0.4374822608},
                             {4, {0.0, 25.0, 75.0}, 0.5661535139},
                             {2, {25.0, 25.0, 0.0}, -0.1790334609}};
        // Places 1 to 4 share a rest: their mean place, 2.5, is neither third's.
        QTest::newRow("a run of equal rests across both boundaries is the middle third")
            << u"АББВББ"_s << std::vector<double>{0, 1, 1, 1, 1, 2}
            << OptionFigures{{1, {100.0, 0.0, 0.0}, -0.7745966692},
                             {4, {0.0, 75.0, 100.0}, 0.6123724357},
                             {1, {0.0, 25.0, 0.0}, 0.0},
                             {0, {0.0, 0.0, 0.0}, none}};
        QTest::newRow("a pair on the lower boundary goes to the middle")
            << u"ББАА"_s << std::vector<double>{0, 0, 1, 2}
            << OptionFigures{{2, {none, 100.0 / 3, 100.0}, 0.9045340337},
                             {2, {none, 200.0 / 3, 0.0}, -0.9045340337},
                             {0, {none, 0.0, 0.0}, none},
                             {0, {none, 0.0, 0.0}, none}};
        QTest::newRow("everyone with the same rest")
            << u"АБВ"_s << std::vector<double>{4, 4, 4}
            << OptionFigures{{1, {none, 100.0 / 3, none}, none},
                             {1, {none, 100.0 / 3, none}, none},
                             {1, {none, 100.0 / 3, none}, none},
                             {0, {none, 0.0, none}, none}};
        QTest::newRow("two students") << u"АБ"_s << std::vector<double>{0, 2}
                                      << OptionFigures{{1, {100.0, none, 0.0}, -1.0},
                                                       {1, {0.0, none, 100.0}, 1.0},
                                                       {0, {0.0, none, 0.0}, none},
                                                       {0, {0.0, none, 0.0}, none}};
        // In an order other than the rests', as the records come.
        QTest::newRow("fourteen students, the outer thirds one larger")
            << u"БАБВБ-ААВА-БВБ"_s
            << std::vector<double>{16, 20, 2, 12, 12, 6, 18, 4, 10, 18, 4, 12, 8, 14}
            << OptionFigures{{4, {20.0, 0.0, 60.0}, 0.4403214493},
                             {5, {20.0, 50.0, 40.0}, 0.0076877601},
                             {3, {20.0, 50.0, 0.0}, -0.1077284357},
                             {2, {40.0, 0.0, 0.0}, -0.4526566576}};
    }

    void options()
    {
        QFETCH(QString, choices);
        QFETCH(std::vector<double>, rest);
        QFETCH(OptionFigures, expected);
        std::vector<int> indices;
        for (const QChar c : choices)
            indices.push_back(static_cast<int>(QStringView(u"АБВ-").indexOf(c)));
        const std::vector<report::OptionStatistics> actual =
            report::optionStatistics(indices, 4, rest);
        QCOMPARE(actual.size(), expected.size());
        QStringList wrong;
        for (std::size_t o = 0; o < actual.size(); ++o) {
            const QString option =
                QStringView(u"АБВ-").mid(static_cast<qsizetype>(o), 1).toString();
            if (actual[o].chosen != expected[o].chosen)
                wrong << QStringLiteral("%1 chosen by %2, expected %3")
                             .arg(option)
                             .arg(actual[o].chosen)
                             .arg(expected[o].chosen);
            for (std::size_t t = 0; t < 3; ++t)
                wrong << difference(QStringLiteral("%1 third %2").arg(option).arg(t + 1),
                                    actual[o].thirds[t], expected[o].thirds[t]);
            wrong << difference(option + QStringLiteral(" r"), actual[o].restCorrelation,
                                expected[o].restCorrelation);
        }
        wrong.removeAll(QString());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // The rule at and around each of its bounds: for А, Б and В, the correlation with the
    // rest and the share of the upper third who chose it.
    void likelyRight_data()
    {
        constexpr report::LikelyRightRule rule;
        QTest::addColumn<OptionFigures>("options");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("named"); // -1 for none

        const auto option = [](std::optional<double> r, double upper) {
            return report::OptionStatistics{1, {0.0, 0.0, upper}, r};
        };
        const int enough = rule.minimumAttempts;
        // Against a key of 0, high enough on both counts.
        const double strong = std::max(rule.minimumCorrelation, rule.minimumMargin) + 0.05;
        const double most = rule.upperShareAtLeast;
        QTest::newRow("a distractor the strong take, a key near 0")
            << OptionFigures{option(0.0, 20), option(strong, most), option(-0.3, 10)} << 0 << enough
            << 1;
        QTest::newRow("a class one attempt too small")
            << OptionFigures{option(0.0, 20), option(strong, most), option(-0.3, 10)} << 0
            << enough - 1 << -1;
        QTest::newRow("a key just above its bound")
            << OptionFigures{option(rule.keyAtMost + 0.01, 10), option(0.8, 80), option(-0.3, 10)}
            << 0 << enough << -1;
        QTest::newRow("a distractor just under the least correlation")
            << OptionFigures{option(-0.5, 10), option(rule.minimumCorrelation - 0.01, 80),
                             option(-0.3, 10)}
            << 0 << enough << -1;
        QTest::newRow("a margin just under the least")
            << OptionFigures{option(0.0, 10), option(rule.minimumMargin - 0.01, 80),
                             option(-0.3, 10)}
            << 0 << 100 << -1;
        QTest::newRow("too few of the upper third chose it")
            << OptionFigures{option(-0.3, 10), option(0.6, most - 1), option(-0.3, 10)} << 0 << 100
            << -1;
        QTest::newRow("the upper third chose the key as often")
            << OptionFigures{option(-0.3, 50), option(0.6, 50), option(-0.3, 0)} << 0 << 100 << -1;
        QTest::newRow("two qualify: the higher correlation is named")
            << OptionFigures{option(0.5, 60), option(0.6, 60), option(-0.4, 0)} << 2 << enough << 1;
        QTest::newRow("the key the one with the highest correlation")
            << OptionFigures{option(strong, 80), option(0.0, 20), option(-0.3, 0)} << 0 << 100
            << -1;
        QTest::newRow("a key no one chose counts as 0")
            << OptionFigures{option(rule.minimumMargin + 0.05, 70), option(none, 0),
                             option(-0.3, 30)}
            << 1 << enough << 0;
        QTest::newRow("the others undefined: everyone chose the key")
            << OptionFigures{option(none, 0), option(none, 0), option(none, 100)} << 2 << 100 << -1;
    }

    void likelyRight()
    {
        QFETCH(OptionFigures, options);
        QFETCH(int, key);
        QFETCH(int, attempts);
        QFETCH(int, named);
        const std::optional<std::size_t> actual =
            report::likelyRight(options, static_cast<std::size_t>(key), attempts);
        QCOMPARE(actual ? static_cast<int>(*actual) : -1, named);
    }

    // Seconds per attempt and question, none where it was not reached.
    void times_data()
    {
        QTest::addColumn<TimeTable>("seconds");
        QTest::addColumn<Medians>("medians");
        QTest::addColumn<std::vector<bool>>("slow");

        QTest::newRow("one question far longer")
            << TimeTable{{20.5, 31, 40, 95}, {25, 30.5, 38, 120}, {22, none, 41, 101.5}}
            << Medians{22.0, 30.75, 40.0, 101.5} << std::vector<bool>{false, false, false, true};
        QTest::newRow("twice the others but not thirty seconds more")
            << TimeTable{{10, 10, 10, 30}, {12, 11, 10, 31}} << Medians{11.0, 10.5, 10.0, 30.5}
            << std::vector<bool>{false, false, false, false};
        QTest::newRow("thirty seconds more but not twice the others")
            << TimeTable{{40, 45, 50, 90}, {42, 44, 50, 95}} << Medians{41.0, 44.5, 50.0, 92.5}
            << std::vector<bool>{false, false, false, false};
        QTest::newRow("a question no one reached and only two with times")
            << TimeTable{{10, 100, none}, {10, 100, none}} << Medians{10.0, 100.0, none}
            << std::vector<bool>{false, false, false};
        QTest::newRow("even counts take the mean of the middle two")
            << TimeTable{{10, 12, 14, 70, 15},
                         {11, 13, 15, 80, 16},
                         {20, 14, 16, 90.5, 17},
                         {30, 15, 17, 95, 18}}
            << Medians{15.5, 13.5, 15.5, 85.25, 16.5}
            << std::vector<bool>{false, false, false, true, false};
    }

    void times()
    {
        QFETCH(TimeTable, seconds);
        QFETCH(Medians, medians);
        Medians actual;
        QStringList wrong;
        for (std::size_t q = 0; q < medians.size(); ++q) {
            std::vector<double> spent;
            for (const auto &attempt : seconds)
                if (attempt[q])
                    spent.push_back(*attempt[q]);
            actual.push_back(report::median(spent));
            wrong << difference(QStringLiteral("question %1 median").arg(q + 1), actual.back(),
                                medians[q]);
        }
        wrong.removeAll(QString());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QTEST(report::farSlower(actual), "slow");
    }
};

QTEST_GUILESS_MAIN(TestStatistics)
#include "tst_statistics.moc"

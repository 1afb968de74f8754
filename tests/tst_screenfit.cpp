// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TForm1Probe.h"
#include "Unit1/Unit1.h"
#include "widgets/Label.h"
#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QTest>

namespace {

// A dark colour scheme as qt6ct's "darker" gives it: white text, and a Light that is only
// light grey.
QPalette darkScheme()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Button, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Light, QColor(0xa8, 0xa8, 0xa8));
    dark.setColor(QPalette::Dark, QColor(0x23, 0x23, 0x23));
    dark.setColor(QPalette::Shadow, QColor(0x14, 0x14, 0x14));
    return dark;
}

} // namespace

// The window stays whole on any screen and its question band readable under any colours.
class TestScreenFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitInside_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("placed");
        const QRect fullHd(0, 0, 1920, 1050);
        QTest::newRow("fits: stays at the designed place")
            << QRect(250, 142, 689, 421) << fullHd << QPoint(250, 142);
        // 1280 x 800 at a scale of 1.5, less a 30-pixel panel: 853 x 513 in window units.
        QTest::newRow("scale 1.5 on 1280 x 800: left and up just enough")
            << QRect(250, 142, 689, 421) << QRect(0, 0, 853, 513) << QPoint(164, 92);
        QTest::newRow("panel on the left: right just enough")
            << QRect(250, 142, 689, 421) << QRect(300, 0, 1000, 700) << QPoint(300, 142);
        QTest::newRow("too narrow: left end on the screen")
            << QRect(250, 142, 689, 421) << QRect(0, 0, 600, 700) << QPoint(0, 142);
        QTest::newRow("smaller than the window: top-left corner kept")
            << QRect(250, 142, 689, 421) << QRect(0, 24, 640, 400) << QPoint(0, 24);
    }

    void fitInside()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, area);
        QFETCH(QPoint, placed);
        QCOMPARE(widgets::fitInside(frame, area), placed);
    }

    void contrastRatios_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(0x80, 0x80, 0x80) << QColor(0x80, 0x80, 0x80) << 1.0;
        QTest::newRow("white on light grey")
            << QColor(Qt::white) << QColor(0xa8, 0xa8, 0xa8) << 2.4;
    }

    void contrastRatios()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(qreal, ratio);
        QVERIFY2(qAbs(widgets::contrastRatio(a, b) - ratio) < 0.05,
                 qPrintable(QString::number(widgets::contrastRatio(a, b))));
    }

    // The default light look keeps its designed colours: black on white.
    void lightSchemeKeepsTheDesign()
    {
        const QPalette light = QApplication::palette();
        const widgets::ColourPair pair = widgets::readableOnLight(light);
        QCOMPARE(pair.background, light.color(QPalette::Light));
        QCOMPARE(pair.text, light.color(QPalette::WindowText));
    }

    // Under a dark scheme the band takes the scheme's own readable pair, on screen too.
    void darkSchemeBandIsReadable()
    {
        TForm1 form;
        form.setPalette(darkScheme());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const widgets::ColourPair pair = widgets::readableOnLight(darkScheme());
        QVERIFY(widgets::contrastRatio(pair.background, pair.text) >= 4.5);
        QCOMPARE(pair.background, darkScheme().color(QPalette::Base));
        const QImage band = TForm1Probe(form).Label3->grab().toImage();
        QCOMPARE(band.pixelColor(2, 2), pair.background);
    }

    // Wherever it has to go, the window ends up whole inside the screen's free area.
    void windowStaysOnTheScreen()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect area = form.screen()->availableGeometry();
        QTRY_VERIFY2(area.contains(form.frameGeometry()) ||
                         area.width() < form.frameGeometry().width(),
                     qPrintable(QStringLiteral("%1,%2 in %3x%4")
                                    .arg(form.frameGeometry().x())
                                    .arg(form.frameGeometry().y())
                                    .arg(area.width())
                                    .arg(area.height())));
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"

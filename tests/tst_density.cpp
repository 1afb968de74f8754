// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Unit1/Unit1.h"
#include "widgets/Jpeg.h"

#include <QApplication>
#include <QFile>
#include <QTest>

// The window on a screen twice as dense as the design: everything, the picture included,
// keeps its proportions.
class TestDensity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowScalesAsAWhole()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), QSize(689, 393));
        const QImage shown = form.grab().toImage();
        QCOMPARE(shown.size(), QSize(689 * 2, 393 * 2));

        QFile file(QStringLiteral(":/assets/background.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QImage picture = widgets::decodeJpeg(file.readAll());
        // The bottom-right corner is picture, not bare window colour.
        for (const QPoint &p : {QPoint(688, 392), QPoint(5, 5), QPoint(600, 380)}) {
            const QColor want = picture.pixelColor(p);
            const QColor got = shown.pixelColor(2 * p + QPoint(1, 1));
            QVERIFY2(qAbs(want.red() - got.red()) <= 8 && qAbs(want.green() - got.green()) <= 8,
                     qPrintable(QStringLiteral("at %1,%2").arg(p.x()).arg(p.y())));
        }
    }
};

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestDensity test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_density.moc"

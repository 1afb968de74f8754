// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The background picture and the icon, as the widgets layer draws and decodes them: no
// window is needed for them.

#include "AddressSpace.h"
#include "Sanitizers.h"
#include "io/Errors.h"
#include "widgets/Icon.h"
#include "widgets/Jpeg.h"
#include "widgets/Picture.h"
#include "widgets/Resources.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

#include <optional>

class TestPicture : public QObject
{
    Q_OBJECT

private:
    int decodes = 0; // pictures decoded in this run

private Q_SLOTS:
    void initTestCase()
    {
        widgets::loadResources();
        widgets::setPictureDecoder([this](const QByteArray &data) {
            ++decodes;
            return widgets::decodeJpeg(data);
        });
    }

    void cleanupTestCase() { widgets::setPictureDecoder({}); }

    // Every pixel the picture covers is the picture's, and the window colour is around it
    // where the widget is larger, whatever the widget's size.
    void pictureFillsItsWidget_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("the window's") << QSize(689, 393);
        QTest::newRow("larger than the picture") << QSize(700, 460);
        QTest::newRow("smaller") << QSize(300, 50);
        QTest::newRow("one row") << QSize(689, 1);
    }

    void pictureFillsItsWidget()
    {
        QFETCH(QSize, size);
        QFile file(QStringLiteral(":/assets/background.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QImage source = widgets::decodeJpeg(file.readAll());
        widgets::Picture picture(QStringLiteral(":/assets/background.jpg"));
        picture.resize(size);
        const QImage shown = picture.grab().toImage();
        QCOMPARE(shown.size(), size);
        const QRgb face = picture.palette().color(QPalette::Button).rgb();
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb expected = source.rect().contains(x, y) ? source.pixel(x, y) : face;
                if (shown.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    }

    // libjpeg decodes as Qt's own reader does; a grey picture to one byte a pixel.
    void decodesAsQtsReader_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<bool>("grey");
        QFile file(QStringLiteral(":/assets/background.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTest::newRow("the background") << file.readAll() << true;
        QImage colours(97, 61, QImage::Format_RGB32);
        for (int y = 0; y < colours.height(); ++y)
            for (int x = 0; x < colours.width(); ++x)
                colours.setPixel(x, y, qRgb(x * 2, y * 4, (x * y) % 256));
        const auto saved = [](const QImage &image) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 90);
            return bytes;
        };
        QTest::newRow("colour") << saved(colours) << false;
        QTest::newRow("grey, written by Qt")
            << saved(colours.convertToFormat(QImage::Format_Grayscale8)) << true;
    }

    void decodesAsQtsReader()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(bool, grey);
        const QImage ours = widgets::decodeJpeg(jpeg);
        const QImage qts = QImage::fromData(jpeg, "JPEG");
        QVERIFY(!qts.isNull());
        QCOMPARE(ours.format(), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        QCOMPARE(ours.convertToFormat(QImage::Format_RGB32),
                 qts.convertToFormat(QImage::Format_RGB32));
    }

    // What cannot be decoded is refused with words that say why: libjpeg's own, or ours when
    // the pixels find no room.
    void unreadablePictureIsRefused_data()
    {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<bool>("capped");
        QTest::addColumn<QString>("message");
        QTest::newRow("no bytes") << QByteArray() << false << "Empty input file";
        QTest::newRow("a GIF") << QByteArray("GIF89a\x01\x00\x01\x00") << false
                               << "Not a JPEG file: starts with 0x47 0x49";
        // A small picture whose frame header claims 65500 by 65500 pixels, 12 GB, which a
        // capped address space cannot hold.
        QImage small(8, 8, QImage::Format_RGB32);
        small.fill(Qt::darkCyan);
        QByteArray huge;
        QBuffer buffer(&huge);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(small.save(&buffer, "JPEG"));
        const qsizetype frame = huge.indexOf("\xFF\xC0");
        QVERIFY(frame > 0);
        for (const qsizetype at : {frame + 5, frame + 7}) {
            huge[at] = char(0xFF);
            huge[at + 1] = char(0xDC);
        }
        QTest::newRow("too large to hold")
            << huge << true << "Out of memory for a 65500x65500 picture";
    }

    void unreadablePictureIsRefused()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(bool, capped);
        QFETCH(QString, message);
        std::optional<AddressSpaceCap> cap;
        if (capped) {
#if defined(KURSTEST_ASAN)
            QSKIP("AddressSanitizer reserves address space that a limit on it would break");
#else
            // Room for libjpeg's rows, none for the picture's pixels.
            cap.emplace(256 * 1024 * 1024);
            QVERIFY(cap->isCapped());
#endif
        }
        QString seen = QStringLiteral("<decoded>");
        try {
            widgets::decodeJpeg(jpeg);
        } catch (const io::Exception &error) {
            seen = error.message();
        }
        cap.reset();
        QCOMPARE(seen, message);
    }

    // However often windows repaint, the picture is decoded once in a run.
    void pictureIsDecodedOnce()
    {
        widgets::Picture first(QStringLiteral(":/assets/background.jpg"));
        widgets::Picture second(QStringLiteral(":/assets/background.jpg"));
        for (widgets::Picture *window : {&first, &second}) {
            window->resize(689, 393);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            window->grab();
        }
        for (int n = 0; n < 5; ++n) {
            first.repaint();
            second.grab();
        }
        QCOMPARE(decodes, 1);
    }

    // Each size the desktop asks for is the PNG of that size as Qt reads it; a size between
    // two is the next larger one scaled down, and none is scaled up.
    void iconShowsThePictureOfEachSize_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("picture");
        for (int side : {16, 24, 32, 48, 64, 128})
            QTest::addRow("%d", side) << side << side;
        QTest::newRow("8 from 16") << 8 << 16;
        QTest::newRow("20 from 24") << 20 << 24;
        QTest::newRow("100 from 128") << 100 << 128;
        QTest::newRow("256 from 128, not enlarged") << 256 << 128;
    }

    void iconShowsThePictureOfEachSize()
    {
        QFETCH(int, asked);
        QFETCH(int, picture);
        const QImage source(QStringLiteral(":/assets/icons/kurstest-%1.png").arg(picture));
        QCOMPARE(source.size(), QSize(picture, picture));
        const int side = std::min(asked, picture);
        // As any icon built from pictures shows them: as a pixmap, scaled smoothly.
        QPixmap expected = QPixmap::fromImage(source);
        if (side != picture)
            expected = expected.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QIcon icon = widgets::applicationIcon();
        QCOMPARE(icon.actualSize(QSize(asked, asked)), QSize(side, side));
        QCOMPARE(icon.pixmap(QSize(asked, asked)).toImage(), expected.toImage());
    }
};

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"

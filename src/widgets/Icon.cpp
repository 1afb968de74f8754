// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <array>

namespace widgets {

namespace {

// Under X11 the window hands the window manager every size at its first show, decoded and
// sent whole: 256 pixels, four times the pixels of all the others together, would cost a
// start some 2 ms and 0.5 MiB. Launchers and docks take the larger sizes from the icon
// theme, where the package installs them.
constexpr std::array iconSizes = {16, 24, 32, 48, 64, 128};

// The icon's PNGs, read only when a size is asked for. QIcon::addFile would read and keep
// every size at once, and to read the first it would load every image plug-in installed,
// to ask each whether it reads PNG.
class ResourceIconEngine final : public QIconEngine
{
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        QPixmap pixmap = read(bestSize(size));
        const QSize shown = fitted(pixmap.size(), size);
        if (!pixmap.isNull() && pixmap.size() != shown)
            pixmap = pixmap.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The other modes are drawn by the style from the normal picture, as for any icon
        // made of pictures of the normal mode only.
        if (mode != QIcon::Normal && !pixmap.isNull()) {
            if (QStyle *style = QApplication::style()) {
                QStyleOption option;
                option.palette = QGuiApplication::palette();
                const QPixmap generated = style->generatedIconPixmap(mode, pixmap, &option);
                if (!generated.isNull())
                    pixmap = generated;
            }
        }
        return pixmap;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice *device = painter->device();
        const qreal ratio = device ? device->devicePixelRatioF() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return fitted(QSize(bestSize(size), bestSize(size)), size);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (int side : iconSizes)
                sizes.append(QSize(side, side));
        return sizes;
    }

    QString key() const override { return QStringLiteral("kurstest-resource-icon"); }
    QIconEngine *clone() const override { return new ResourceIconEngine; }

private:
    // The smallest size that covers the one asked for, else the largest.
    static int bestSize(const QSize &size)
    {
        const qint64 wanted = qint64(size.width()) * size.height();
        for (int side : iconSizes)
            if (qint64(side) * side >= wanted)
                return side;
        return iconSizes.back();
    }

    // A larger picture is shown scaled down into the size asked for.
    static QSize fitted(QSize picture, const QSize &size)
    {
        if (picture.width() > size.width() || picture.height() > size.height())
            picture.scale(size, Qt::KeepAspectRatio);
        return picture;
    }

    static QPixmap read(int side)
    {
        QImageReader reader(QStringLiteral(":/assets/icons/kurstest-%1.png").arg(side),
                            QByteArrayLiteral("png"));
        // PNG only: no plug-in is asked, and Qt's own reader reads it.
        reader.setAutoDetectImageFormat(false);
        return QPixmap::fromImage(reader.read());
    }
};

} // namespace

QIcon applicationIcon()
{
    return QIcon(new ResourceIconEngine);
}

} // namespace widgets

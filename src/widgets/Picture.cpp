// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Picture.h"

#include "Jpeg.h"
#include "SystemColors.h"
#include "io/Errors.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QResource>

#include <algorithm>

namespace widgets {

namespace {

constexpr int bandPixels = 32 * 1024;

std::function<QImage(const QByteArray &)> &decoder()
{
    static std::function<QImage(const QByteArray &)> installed;
    return installed;
}

const QImage &cachedPicture(const QString &resourcePath)
{
    static QHash<QString, QImage> cache;
    auto it = cache.find(resourcePath);
    if (it == cache.end()) {
        // Read where it lies in the program: resources are stored uncompressed.
        const QByteArray data = QResource(resourcePath).uncompressedData();
        QImage image;
        // A picture that cannot be read leaves the window colour; a missing resource is a
        // build fault, which the tests catch.
        if (!data.isEmpty()) {
            try {
                image = decoder() ? decoder()(data) : decodeJpeg(data);
            } catch (const io::Exception &) {
            }
        }
        it = cache.insert(resourcePath, image);
    }
    return *it;
}

} // namespace

Picture::Picture(QString resourcePath, QWidget *parent)
    : QWidget(parent), m_resourcePath(std::move(resourcePath))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void setPictureDecoder(std::function<QImage(const QByteArray &)> replacement)
{
    decoder() = std::move(replacement);
}

void Picture::paintEvent(QPaintEvent *event)
{
    const QImage &picture = cachedPicture(m_resourcePath);
    QPainter painter(this);
    // The window colour shows only where the picture does not reach.
    for (const QRect &uncovered : event->region().subtracted(picture.rect()))
        painter.fillRect(uncovered, clBtnFace());
    // Drawn rectangle by rectangle of what needs painting (opaque controls above are left
    // out of it), in bands of at most bandPixels: Qt hands a larger or irregularly clipped
    // conversion of pixels to a pool of threads, and for a picture of this size starting
    // them costs more than the drawing itself.
    for (const QRect &part : event->region() & picture.rect()) {
        const int rows = std::max(1, bandPixels / part.width());
        for (int top = part.top(); top <= part.bottom(); top += rows) {
            const QRect band(part.left(), top, part.width(),
                             std::min(rows, part.bottom() + 1 - top));
            painter.drawImage(band.topLeft(), picture, band);
        }
    }
}

} // namespace widgets

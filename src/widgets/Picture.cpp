// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Picture.h"

#include "Jpeg.h"
#include "SystemColors.h"
#include "io/Errors.h"

#include <QHash>
#include <QPainter>
#include <QResource>

namespace platform {

namespace {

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
            } catch (const Exception &) {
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

void Picture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), clBtnFace());
    painter.drawImage(QPoint(0, 0), cachedPicture(m_resourcePath));
}

} // namespace platform

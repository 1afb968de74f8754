// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

namespace widgets {

// Shows a JPEG picture at its natural size from the top-left corner, clipped to the
// widget. The picture is decoded the first time it is drawn and kept for the whole run.
class Picture final : public QWidget
{
    Q_OBJECT
public:
    explicit Picture(QString resourcePath, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_resourcePath;
};

// Tests put their own decoder in place to see how often pictures are decoded; empty
// restores decodeJpeg.
void setPictureDecoder(std::function<QImage(const QByteArray &)> decoder);

} // namespace widgets

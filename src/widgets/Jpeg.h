// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>

namespace widgets {

// Decodes a JPEG image at full scale with libjpeg: a greyscale JPEG into an 8-bit grey
// image, any other into a 24-bit one. Raises io::Exception with libjpeg's own words
// when the data is not a readable JPEG.
QImage decodeJpeg(const QByteArray &data);

} // namespace widgets

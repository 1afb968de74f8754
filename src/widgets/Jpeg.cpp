// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Jpeg.h"

#include "io/Errors.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace widgets {

namespace {

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr info)
{
    auto *errors = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr, int) {}

// Kept free of C++ objects with destructors: longjmp must not skip any.
bool decodeInto(const QByteArray &data, QImage *image, char *failure)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    errors.message[0] = '\0';
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    if (setjmp(errors.jump)) {
        std::snprintf(failure, JMSG_LENGTH_MAX, "%s", errors.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // A grey picture stays one byte a pixel: the pixels colour output would give, a third
    // of the memory, and no colour planes to decode.
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    *image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                    grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image->isNull()) {
        // No room for the pixels: libjpeg has no words for that, so ours go where its would.
        std::snprintf(errors.message, sizeof errors.message, "Out of memory for a %ux%u picture",
                      info.output_width, info.output_height);
        std::longjmp(errors.jump, 1);
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image->scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage decodeJpeg(const QByteArray &data)
{
    QImage image;
    char failure[JMSG_LENGTH_MAX] = "";
    if (!decodeInto(data, &image, failure))
        throw io::Exception(QString::fromLocal8Bit(failure));
    return image;
}

} // namespace widgets

#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

namespace image {

// Decodes any format that Qt's image plugins read (JPEG, PNG, BMP, WebP, GIF, TIFF;
// the first frame of an animated PNG or GIF), with the EXIF orientation applied.
// None when the bytes are not a picture.
std::optional<QImage> decode(const QByteArray& bytes);

// Scales to `width` pixels, the height following the aspect ratio
// (width × height / original width, rounded to the nearest pixel, at least 1).
// The image comes back as it is when it already has that width.
QImage resizeToWidth(const QImage& source, int width);

// JPEG at `quality` (0 to 100). Transparent pixels are laid over white, since JPEG
// keeps no alpha channel. Empty for a null image.
QByteArray encodeJpeg(const QImage& source, int quality);

// Standard base64 with padding, nothing else allowed (no blanks, no URL alphabet,
// a length that is a multiple of four). None when the text is not such base64.
std::optional<QByteArray> decodeBase64Strict(const QByteArray& text);

}  // namespace image

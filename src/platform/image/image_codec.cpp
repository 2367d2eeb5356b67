/*
 * Wraps Qt's image reader, image writer and base64 decoder for picture bytes. Each function
 * returns an empty or absent value on bad input rather than throwing. decode sniffs the format
 * from the bytes and applies orientation. resizeToWidth keeps the aspect ratio. encodeJpeg
 * flattens transparency over white before writing.
 */
#include "platform/image/image_codec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cmath>

namespace image {

std::optional<QImage> decode(const QByteArray& bytes) {
  if (bytes.isEmpty()) return std::nullopt;
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The buffer carries no file name, so the format can only come from the bytes themselves.
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  QImage result = reader.read();
  if (result.isNull()) return std::nullopt;
  return result;
}

QImage resizeToWidth(const QImage& source, int width) {
  if (source.isNull() || width <= 0) return {};
  if (width == source.width()) return source;
  // Example: 800×600 scaled to width 200 gives 200×600/800 = 150 pixels high; a very wide image
  // can round to 0, which becomes 1.
  const double exact = static_cast<double>(width) * source.height() / source.width();
  const int height = std::max(1, static_cast<int>(std::lround(exact)));
  return source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray encodeJpeg(const QImage& source, int quality) {
  if (source.isNull()) return {};
  QImage opaque = source;
  // Painting onto a white RGB32 canvas replaces alpha with white, since the writer would otherwise
  // have to drop it.
  if (source.hasAlphaChannel()) {
    opaque = QImage(source.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, source);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  if (!writer.write(opaque)) return {};
  return bytes;
}

std::optional<QByteArray> decodeBase64Strict(const QByteArray& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // Qt's strict mode still lets missing padding through; the length check above and
  // this scan leave only the canonical form.
  const qsizetype padStart = text.indexOf('=');
  // Padding may occupy only the last two places: "QQ==" has '=' at index 2, which is size−2, and
  // passes, while "Q===" has it at 1 and fails.
  if (padStart >= 0 && padStart < text.size() - 2) return std::nullopt;
  auto result = QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding |
                                                         QByteArray::AbortOnBase64DecodingErrors);
  if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return std::nullopt;
  return result.decoded;
}

}  // namespace image

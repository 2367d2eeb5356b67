/*
 * Tests the image helpers: resizing to a width, decoding bytes into an upright picture, JPEG
 * encoding and strict base64 decoding. Test pictures come from halves(), whose red and blue sides
 * show which way a picture was turned. The byte builders make inputs that Qt cannot write itself.
 * appendBigEndian feeds both the EXIF segment spliced into a JPEG and the PNG chunks, whose
 * checksums come from crc32. animatedPng then wraps an encoded PNG's image data into a two-frame
 * animation.
 */
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/image/image_codec.h"

namespace {

// Left half red, right half blue: enough to tell a rotation from a flip.
QImage halves(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  // Integer halving gives the odd column to the blue side: a width of 999 paints 499 red columns
  // and 500 blue ones, so every pixel of the uninitialised RGB32 image is covered.
  painter.fillRect(0, 0, width / 2, height, Qt::red);
  painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
  return image;
}

QByteArray encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // An empty result marks a format Qt cannot write this picture in; callers skip such formats or
  // fail on them.
  if (!writer.write(image)) return {};
  return bytes;
}

void appendBigEndian(QByteArray& out, quint32 value, int bytes) {
  // Writes the low `bytes` bytes of value, most significant first: 0x0112 with 2 bytes appends
  // 0x01 then 0x12, and higher bits are dropped.
  for (int i = bytes - 1; i >= 0; --i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A JPEG with an EXIF APP1 segment holding only the orientation tag.
QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation) {
  QByteArray tiff("MM\0*", 4);          // big-endian TIFF header
  appendBigEndian(tiff, 8, 4);           // first IFD right after it
  appendBigEndian(tiff, 1, 2);           // one entry
  appendBigEndian(tiff, 0x0112, 2);      // Orientation
  appendBigEndian(tiff, 3, 2);           // SHORT
  appendBigEndian(tiff, 1, 4);           // one value
  appendBigEndian(tiff, orientation, 2);
  appendBigEndian(tiff, 0, 2);           // padding of the value field
  appendBigEndian(tiff, 0, 4);           // no next IFD
  // The APP1 payload is the six-byte EXIF identifier followed by the TIFF block.
  QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  QByteArray segment("\xFF\xE1", 2);
  // A JPEG segment's length counts its own two length bytes and the payload, but not the two
  // marker bytes.
  appendBigEndian(segment, static_cast<quint32>(payload.size() + 2), 2);
  segment += payload;
  return jpeg.left(2) + segment + jpeg.mid(2);  // right after the start-of-image marker
}

quint32 crc32(const QByteArray& data) {
  // Bitwise CRC-32 with the reflected polynomial that PNG chunk checksums use, starting from all
  // ones.
  quint32 crc = 0xFFFFFFFFu;
  for (char c : data) {
    crc ^= static_cast<quint8>(c);
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only after a 1 bit is shifted out, with no branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  // The final inversion is part of the CRC-32 definition; leaving it out gives a checksum no PNG
  // reader accepts.
  return ~crc;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
  QByteArray chunk;
  // The length field counts only the data, while the checksum covers the four type bytes and the
  // data but not the length.
  appendBigEndian(chunk, static_cast<quint32>(data.size()), 4);
  const QByteArray body = QByteArray(type, 4) + data;
  chunk += body;
  appendBigEndian(chunk, crc32(body), 4);
  return chunk;
}

// An animated PNG whose default image (the first frame) is `first`; a second frame
// of another size follows it.
QByteArray animatedPng(const QImage& first) {
  const QByteArray png = encode(first, "png");
  // Stepping back four bytes over the length field makes the cut fall at the start of the first
  // IDAT chunk rather than inside it.
  const qsizetype idat = png.indexOf("IDAT") - 4;
  QByteArray actl;
  // acTL and the first frame's fcTL have to come before the image data, so that the default image
  // is itself frame one and decoders that ignore animation still show it.
  appendBigEndian(actl, 2, 4);  // two frames
  appendBigEndian(actl, 0, 4);  // loop forever
  // Each fcTL holds the sequence number, width, height, x and y offsets, a delay of 1/10 second,
  // and dispose and blend operations of zero.
  auto frameControl = [&](quint32 sequence, quint32 w, quint32 h) {
    QByteArray fctl;
    appendBigEndian(fctl, sequence, 4);
    appendBigEndian(fctl, w, 4);
    appendBigEndian(fctl, h, 4);
    appendBigEndian(fctl, 0, 4);
    appendBigEndian(fctl, 0, 4);
    appendBigEndian(fctl, 1, 2);
    appendBigEndian(fctl, 10, 2);
    fctl.append('\0').append('\0');
    return pngChunk("fcTL", fctl);
  };
  QByteArray result = png.left(idat) + pngChunk("acTL", actl) +
                      frameControl(0, static_cast<quint32>(first.width()), static_cast<quint32>(first.height()));
  // Like idat, this is the start of the IEND chunk, so the slice between the two holds every IDAT
  // chunk in the file.
  const qsizetype iend = png.indexOf("IEND") - 4;
  result += png.mid(idat, iend - idat);
  // Sequence numbers run across fcTL and fdAT chunks together: 0 is the first fcTL, 1 the second
  // frame's fcTL and 2 its fdAT.
  result += frameControl(1, 1, 1);
  QByteArray fdat;
  appendBigEndian(fdat, 2, 4);
  fdat += QByteArray::fromHex("789c63606060000000040001");  // one black RGB pixel, deflated
  // png.mid(iend) restores the IEND chunk as the file's last chunk.
  result += pngChunk("fdAT", fdat) + png.mid(iend);
  return result;
}

TEST(ImageResize, WidthAndRoundedHeight) {
  struct Case {
    QSize source;
    int width;
    QSize expected;
  };
  const Case cases[] = {
      {{1200, 800}, 600, {600, 400}},
      {{1000, 333}, 600, {600, 200}},  // 199.8 rounds up
      {{1000, 335}, 600, {600, 201}},  // 201.0
      {{999, 1001}, 600, {600, 601}},  // 601.2 rounds down
      {{3000, 2}, 600, {600, 1}},      // never 0 pixels high
      {{300, 900}, 600, {600, 1800}},  // the function itself enlarges when asked
  };
  // The expected heights assume height = round(sourceHeight * width / sourceWidth), raised to at
  // least 1; for 1200x800 to width 600 that is 800 * 0.5 = 400.
  for (const Case& c : cases) {
    const QImage out = image::resizeToWidth(halves(c.source.width(), c.source.height()), c.width);
    EXPECT_EQ(out.size(), c.expected) << c.source.width() << "x" << c.source.height();
  }
}

TEST(ImageResize, SameWidthKeepsThePicture) {
  for (const QSize size : {QSize(600, 450), QSize(300, 200)}) {
    const QImage source = halves(size.width(), size.height());
    const QImage out = image::resizeToWidth(source, size.width());
    EXPECT_EQ(out.size(), size);
    // An equal cacheKey means the very same image data is returned rather than a resampled copy.
    EXPECT_EQ(out.cacheKey(), source.cacheKey()) << "not resampled";
  }
  // A null image stays null instead of failing.
  EXPECT_TRUE(image::resizeToWidth(QImage(), 600).isNull());
}

TEST(ImageDecode, AppliesTheExifOrientation) {
  const QByteArray plain = encode(halves(40, 20), "jpeg");
  ASSERT_FALSE(plain.isEmpty());

  const auto upright = image::decode(plain);
  ASSERT_TRUE(upright.has_value());
  EXPECT_EQ(upright->size(), QSize(40, 20));

  // 6: the stored picture must be turned 90° clockwise to be seen upright, so the
  // red left half ends at the top.
  const auto rotated = image::decode(withExifOrientation(plain, 6));
  ASSERT_TRUE(rotated.has_value());
  // Orientation 6 swaps the sides, so the 40x20 picture reads as 20x40.
  ASSERT_EQ(rotated->size(), QSize(20, 40));
  const QColor top = rotated->pixelColor(10, 5);
  const QColor bottom = rotated->pixelColor(10, 35);
  // The thresholds leave room for JPEG loss; exact colours are not expected.
  EXPECT_GT(top.red(), 200);
  EXPECT_LT(top.blue(), 60);
  EXPECT_GT(bottom.blue(), 200);
  EXPECT_LT(bottom.red(), 60);

  // The resize that follows works on the upright picture.
  EXPECT_EQ(image::resizeToWidth(*rotated, 10).size(), QSize(10, 20));
}

TEST(ImageDecode, NotAPictureGivesNone) {
  const QByteArray png = encode(halves(8, 8), "png");
  const QByteArray inputs[] = {
      QByteArray(),
      QByteArray("not an image at all"),
      QByteArray("\x89PNG\r\n\x1a\n", 8),  // a PNG signature and nothing else
      png.left(png.size() / 3),            // a cut file
      QByteArray(4096, '\0'),
  };
  // Inputs are shown in hex in the failure message because most of them are not printable.
  for (const QByteArray& bytes : inputs) EXPECT_FALSE(image::decode(bytes).has_value()) << bytes.left(16).toHex().constData();
}

TEST(ImageDecode, EveryFormatQtWritesRoundTrips) {
  int tried = 0;
  for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
    // icns keeps square icons only.
    const QImage source = format == "icns" ? halves(32, 32) : halves(32, 16);
    const QByteArray bytes = encode(source, format.constData());
    // Formats whose writer fails on this picture are skipped and not counted as tried.
    if (bytes.isEmpty()) continue;
    ++tried;
    const auto decoded = image::decode(bytes);
    ASSERT_TRUE(decoded.has_value()) << format.constData();
    EXPECT_EQ(decoded->size(), source.size()) << format.constData();
  }
  // These five must be writable, so the loop above can never pass by skipping every format.
  for (const char* format : {"jpeg", "png", "bmp", "webp", "tiff"}) {
    EXPECT_TRUE(QImageWriter::supportedImageFormats().contains(format)) << format;
  }
  EXPECT_GE(tried, 5);
}

TEST(ImageDecode, ReadOnlyFormatsAndFirstFrames) {
  // The classic one-pixel GIF: Qt reads GIF but does not write it.
  const QByteArray gif = QByteArray::fromHex(
      "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
  const auto pixel = image::decode(gif);
  ASSERT_TRUE(pixel.has_value());
  EXPECT_EQ(pixel->size(), QSize(1, 1));

  const auto firstFrame = image::decode(animatedPng(halves(24, 12)));
  ASSERT_TRUE(firstFrame.has_value());
  // The size of the default image, not of the 1x1 second frame, proves the first frame was taken.
  EXPECT_EQ(firstFrame->size(), QSize(24, 12));
  EXPECT_GT(firstFrame->pixelColor(2, 2).red(), 200);
}

TEST(ImageEncodeJpeg, DecodesAtItsSizeAndQualityMatters) {
  QImage noisy(120, 80, QImage::Format_RGB32);
  for (int y = 0; y < noisy.height(); ++y) {
    // Quickly varying values give the encoder detail to lose, so the quality setting changes the
    // output size.
    for (int x = 0; x < noisy.width(); ++x) noisy.setPixel(x, y, qRgb((x * 37) % 256, (y * 91) % 256, (x * y) % 256));
  }
  const QByteArray low = image::encodeJpeg(noisy, 30);
  const QByteArray usual = image::encodeJpeg(noisy, 75);
  const QByteArray high = image::encodeJpeg(noisy, 100);
  ASSERT_TRUE(low.startsWith("\xFF\xD8"));
  // The sizes must grow strictly with quality, 30 < 75 < 100.
  EXPECT_LT(low.size(), usual.size());
  EXPECT_LT(usual.size(), high.size());
  const auto decoded = image::decode(usual);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->size(), noisy.size());
  // A null image encodes to no bytes at all.
  EXPECT_TRUE(image::encodeJpeg(QImage(), 75).isEmpty());
}

TEST(ImageEncodeJpeg, TransparencyBecomesWhite) {
  QImage clear(16, 16, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  const auto decoded = image::decode(image::encodeJpeg(clear, 75));
  ASSERT_TRUE(decoded.has_value());
  const QColor c = decoded->pixelColor(8, 8);
  // Each channel above 245 means the transparent pixels were put on white rather than black; the
  // slack allows for JPEG loss.
  EXPECT_GT(c.red(), 245);
  EXPECT_GT(c.green(), 245);
  EXPECT_GT(c.blue(), 245);
}

TEST(Base64Strict, AcceptsOnlyCanonicalPaddedBase64) {
  struct Case {
    QByteArray text;
    std::optional<QByteArray> expected;
  };
  const Case cases[] = {
      {"", QByteArray()},
      {"QUJD", QByteArray("ABC")},
      {"QUI=", QByteArray("AB")},
      {"QQ==", QByteArray("A")},
      {"+/+/", QByteArray::fromHex("fbffbf")},
      {"QUI", std::nullopt},      // padding missing
      {"QQ", std::nullopt},
      {"QU=I", std::nullopt},     // padding inside
      {"Q===", std::nullopt},
      {"QUJD\n", std::nullopt},   // no blanks
      {"QU JD", std::nullopt},
      {"-_-_", std::nullopt},     // URL alphabet
      {"QUJ@", std::nullopt},
      {"QQ==QUJD", std::nullopt}, // data after the padding
  };
  for (const Case& c : cases) {
    EXPECT_EQ(image::decodeBase64Strict(c.text), c.expected) << c.text.constData();
  }
  const QByteArray jpeg = image::encodeJpeg(halves(20, 10), 75);
  // A binary JPEG survives the round trip through Qt's own base64.
  EXPECT_EQ(image::decodeBase64Strict(jpeg.toBase64()), jpeg);
}

}  // namespace

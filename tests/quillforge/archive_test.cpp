/*
 * Checks the archive writers by reading their output back with the reference libraries: ZipWriter
 * archives through libzip via readZipEntries, and gzipCompress output through zlib's inflate.
 * Parameterised suites cover empty, small, large, repetitive, random and non-ASCII inputs. Further
 * tests pin duplicate names, repeated encoding, the gzip header and trailer bytes, and the level
 * check.
 */
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <QByteArray>
#include <QRandomGenerator>

#include "platform/archive/archive_error.h"
#include "platform/archive/gzip.h"
#include "platform/archive/zip_writer.h"
#include "zip_entries.h"

namespace {

// The fixed seed of 42 builds the same incompressible bytes on every run, so failures repeat.
QByteArray randomBytes(qsizetype size) {
  QByteArray bytes(size, '\0');
  QRandomGenerator generator(42);
  for (char& byte : bytes) {
    byte = static_cast<char>(generator.bounded(256));
  }
  return bytes;
}

QByteArray gunzip(const QByteArray& compressed) {
  z_stream stream{};
  // A window of 15 plus 16 tells zlib to expect a gzip header and trailer rather than a raw zlib
  // stream.
  EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  QByteArray out;
  int status = Z_OK;
  // inflate returns Z_OK while it makes progress, so the loop ends on Z_STREAM_END or an error,
  // keeping whatever each 16 KiB chunk received.
  while (status == Z_OK) {
    char chunk[16384];
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
  }
  EXPECT_EQ(status, Z_STREAM_END);
  // Input left over means gzipCompress wrote bytes after the first gzip member.
  EXPECT_EQ(stream.avail_in, 0u) << "bytes after the gzip member";
  inflateEnd(&stream);
  return out;
}

struct EntrySet {
  const char* label;
  QList<std::pair<QString, QByteArray>> entries;
};

class ZipRoundTrip : public testing::TestWithParam<EntrySet> {};

TEST_P(ZipRoundTrip, LibzipReadsBackEveryEntryInOrderDeflated) {
  archive::ZipWriter writer;
  for (const auto& [name, bytes] : GetParam().entries) {
    writer.addEntry(name, bytes);
  }
  const QList<ZipEntry> read = readZipEntries(writer.encode());

  ASSERT_EQ(read.size(), GetParam().entries.size());
  for (qsizetype i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].name, GetParam().entries[i].first);
    EXPECT_EQ(read[i].bytes, GetParam().entries[i].second) << read[i].name.toStdString();
    EXPECT_EQ(read[i].compressionMethod, ZIP_CM_DEFLATE) << read[i].name.toStdString();
  }
}

// package_names uses names with brackets, leading underscores and dots, plus a 100000-byte entry;
// empty_and_binary puts a zero-length entry next to 70000 random bytes.
INSTANTIATE_TEST_SUITE_P(
    Archives, ZipRoundTrip,
    testing::Values(
        EntrySet{"none", {}},
        EntrySet{"one_text", {{"hello.txt", "Bonjour"}}},
        EntrySet{"package_names",
                 {{"[Content_Types].xml", "<a/>"},
                  {"_rels/.rels", "<b/>"},
                  {"word/_rels/document.xml.rels", "<c/>"},
                  {"word/document.xml", QByteArray(100000, 'x')}}},
        EntrySet{"empty_and_binary",
                 {{"empty", QByteArray()}, {"random.bin", randomBytes(70000)}}},
        EntrySet{"utf8_name", {{QStringLiteral("données/élève.txt"), "é"}}}),
    [](const testing::TestParamInfo<EntrySet>& info) { return std::string(info.param.label); });

TEST(ZipWriter, RefusesTwoEntriesOfOneName) {
  archive::ZipWriter writer;
  writer.addEntry("a.xml", "1");
  EXPECT_THROW(writer.addEntry("a.xml", "2"), archive::ArchiveError);
}

TEST(ZipWriter, EncodingTwiceGivesTheSameEntries) {
  archive::ZipWriter writer;
  writer.addEntry("a", "alpha");
  writer.addEntry("b", "beta");
  for (int round = 0; round < 2; ++round) {
    const QList<ZipEntry> entries = readZipEntries(writer.encode());
    ASSERT_EQ(entries.size(), 2) << "round " << round;
    EXPECT_EQ(entries[0].name, "a");
    EXPECT_EQ(entries[0].bytes, "alpha");
    EXPECT_EQ(entries[1].name, "b");
    EXPECT_EQ(entries[1].bytes, "beta");
  }
}

class GzipRoundTrip : public testing::TestWithParam<std::pair<const char*, QByteArray>> {};

TEST_P(GzipRoundTrip, ZlibInflatesTheOriginalBytes) {
  const QByteArray& original = GetParam().second;
  const QByteArray compressed = archive::gzipCompress(original);

  // A gzip header and trailer alone take 10 plus 8 bytes, so anything shorter cannot be a gzip
  // member.
  ASSERT_GE(compressed.size(), 18);
  EXPECT_EQ(static_cast<unsigned char>(compressed[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(compressed[1]), 0x8b);
  EXPECT_EQ(compressed[2], 8) << "deflate";
  EXPECT_EQ(gunzip(compressed), original);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, GzipRoundTrip,
    testing::Values(std::pair{"empty", QByteArray()},
                    std::pair{"short_text", QByteArray("{\n  \"format\": \"Velmaron Backup\"\n}")},
                    std::pair{"repetitive_megabytes", QByteArray(3 * 1024 * 1024, 'a')},
                    std::pair{"incompressible", randomBytes(600 * 1024)}),
    [](const auto& info) { return std::string(info.param.first); });

TEST(Gzip, TrailerCarriesTheLengthAndTheLevelIsZlibsDefault) {
  const QByteArray original(1000, 'z');
  const QByteArray compressed = archive::gzipCompress(original);
  const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(compressed[i]); };
  const qsizetype n = compressed.size();
  // The last four bytes hold the input length little-endian; for 1000 they read e8 03 00 00.
  const quint32 length = byte(n - 4) | byte(n - 3) << 8 | byte(n - 2) << 16 | byte(n - 1) << 24;
  EXPECT_EQ(length, 1000u);
  EXPECT_EQ(byte(8), 0) << "XFL is 0 at level 6 (2 would mean 9, 4 would mean 1)";
  // Asking for level 6 explicitly must give the very same bytes as the default.
  EXPECT_EQ(compressed, archive::gzipCompress(original, 6));
}

TEST(Gzip, RefusesAnInvalidLevel) {
  // A level outside zlib's range is refused with ArchiveError.
  EXPECT_THROW(archive::gzipCompress("x", 42), archive::ArchiveError);
}

}  // namespace

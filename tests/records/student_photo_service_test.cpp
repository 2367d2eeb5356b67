/*
 * Tests the photo service against a preferences store kept in a file in a temporary directory of
 * each test's own. Pictures are built in memory in a chosen size, format and colour. savePhoto is
 * expected to scale them, encode them as JPEG and keep them as base64 text under a key made from
 * the club and member identifiers; getPhoto is expected to give back those bytes or nothing. SetUp
 * and TearDown reset the shared preferences instance, so each test opens its own file and leaves
 * no default file behind.
 */
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "platform/prefs/preferences_store.h"
#include "services/student_photo_service.h"
#include "support/temp_dir.h"
#include "support/wait.h"

using prefs::PreferencesStore;
using services::StudentPhotoService;
using testsupport::wait;

namespace {

// Encodes a solid image of the given size in the given format, so inputs of several formats and
// sizes can be made without files.
QByteArray picture(int width, int height, const char* format = "PNG", QColor colour = Qt::red) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Runs the action and returns the text of the AppException it throws, or empty text if it throws
// none; other exceptions pass through.
QString errorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::AppException& e) {
    return e.text();
  }
  return {};
}

}  // namespace

class StudentPhotoServiceTest : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Resets before pointing the default file at this test's directory, so the next getInstance
    // opens that file and not one left by an earlier test.
    PreferencesStore::resetInstance();
    PreferencesStore::setDefaultFile(path(QStringLiteral("prefs.sqlite")));
  }
  void TearDown() override {
    PreferencesStore::resetInstance();
    PreferencesStore::setDefaultFile({});
  }

  // Reads the raw stored entry, without going through the service, to see exactly what was
  // written.
  std::optional<QString> storedText(const QString& key) {
    return wait(PreferencesStore::getInstance())->getString(key);
  }
  // Returns a null image when nothing is stored, so a size check then compares against an empty
  // size.
  QImage photo(const QString& club, const QString& member) {
    const std::optional<QByteArray> bytes = wait(service.getPhoto(club, member));
    if (!bytes) return {};
    EXPECT_TRUE(bytes->startsWith("\xFF\xD8\xFF")) << "a JPEG";
    return QImage::fromData(*bytes);
  }

  StudentPhotoService service;
};

TEST_F(StudentPhotoServiceTest, PicturesAreShrunkToSixHundredPixelsAtMost) {
  // Only the width is held to 600: 1200x800 becomes 600x400, 1000x333 becomes 600 by 333*0.6 =
  // 199.8, kept as 200, while 600x900 keeps its height of 900 and 300x200 is left as it is.
  const struct {
    int width, height;
    const char* format;
    QSize stored;
  } cases[] = {
      {1200, 800, "PNG", {600, 400}},
      {1000, 333, "BMP", {600, 200}},  // 199.8 rounds to 200
      {600, 900, "JPG", {600, 900}},
      {300, 200, "PNG", {300, 200}},   // never enlarged
  };
  for (const auto& c : cases) {
    // Each save overwrites the same key, so the read that follows sees only the latest picture.
    wait(service.savePhoto(picture(c.width, c.height, c.format), "C3", "M7"));
    EXPECT_EQ(photo("C3", "M7").size(), c.stored) << c.width << "x" << c.height;
  }
  // The stored entry is base64 text whose decoded bytes begin as a JPEG does.
  const std::optional<QString> text = storedText("student_photo_C3_M7");
  ASSERT_TRUE(text);
  EXPECT_TRUE(QByteArray::fromBase64(text->toLatin1()).startsWith("\xFF\xD8\xFF"));
}

TEST_F(StudentPhotoServiceTest, BytesThatAreNotAPictureKeepTheEarlierPhoto) {
  wait(service.savePhoto(picture(100, 50), "C3", "M7"));
  // The entry saved first is kept to compare against after the failed saves.
  const std::optional<QString> before = storedText("student_photo_C3_M7");
  EXPECT_EQ(errorText([&] { wait(service.savePhoto("not a picture", "C3", "M7")); }),
            QStringLiteral("Exception: Impossible de lire cette image."));
  EXPECT_EQ(errorText([&] { wait(service.savePhoto({}, "C3", "M7")); }),
            QStringLiteral("Exception: Impossible de lire cette image."));
  // Decodes, but no JPEG can be that tall: the encoding gives nothing.
  EXPECT_EQ(errorText([&] { wait(service.savePhoto(picture(10, 70000), "C3", "M7")); }),
            QStringLiteral("Exception: Impossible de lire cette image."));
  // None of the failed saves changed the stored entry.
  EXPECT_EQ(storedText("student_photo_C3_M7"), before);
}

TEST_F(StudentPhotoServiceTest, MissingOrEmptyEntriesGiveNone) {
  // No entry and an empty entry both give no photo, but text that is not valid base64 throws a
  // FormatException.
  EXPECT_EQ(wait(service.getPhoto("C3", "M7")), std::nullopt);
  wait(wait(PreferencesStore::getInstance())->setString("student_photo_C3_M7", ""));
  EXPECT_EQ(wait(service.getPhoto("C3", "M7")), std::nullopt);

  wait(wait(PreferencesStore::getInstance())->setString("student_photo_C3_M7", "@@not base64@@"));
  EXPECT_THROW(wait(service.getPhoto("C3", "M7")), platform::FormatException);
}

TEST_F(StudentPhotoServiceTest, EachClubKeepsItsOwnPhotoOfAMember) {
  // The same member identifier under two clubs gets two keys and two separate pictures, told apart
  // by their sizes.
  wait(service.savePhoto(picture(100, 50, "PNG", Qt::red), "C3", "M7"));
  wait(service.savePhoto(picture(80, 40, "PNG", Qt::blue), "C4", "M7"));
  EXPECT_EQ(photo("C3", "M7").size(), QSize(100, 50));
  EXPECT_EQ(photo("C4", "M7").size(), QSize(80, 40));
  EXPECT_TRUE(storedText("student_photo_C3_M7"));
  EXPECT_TRUE(storedText("student_photo_C4_M7"));
}

TEST_F(StudentPhotoServiceTest, KeysTakeStoreIdentifiersOnly) {
  // The prefix, the club and the member are joined by underscores.
  EXPECT_EQ(StudentPhotoService::key("C3", "M7"), QStringLiteral("student_photo_C3_M7"));
  EXPECT_EQ(StudentPhotoService::key("aB3xYz09", "Q1w2E3"), QStringLiteral("student_photo_aB3xYz09_Q1w2E3"));
  // With "_" allowed, club "A_B" member "C" and club "A" member "B_C" would share a key.
  for (const auto& [club, member] : std::vector<std::pair<QString, QString>>{
           {"A_B", "C"}, {"A", "B_C"}, {"", "M7"}, {"C3", ""}, {"C3", "M 7"}, {"C/3", "M7"}, {"C3", QString::fromUtf8("é")}}) {
    // Empty parts, spaces, slashes and non-ASCII letters are refused too, and savePhoto and
    // getPhoto refuse them the same way.
    EXPECT_THROW(StudentPhotoService::key(club, member), platform::GeneralException) << club.toStdString();
    EXPECT_THROW(wait(service.savePhoto(picture(10, 10), club, member)), platform::GeneralException);
    EXPECT_THROW(wait(service.getPhoto(club, member)), platform::GeneralException);
  }
}

/*
 * Stores one photo per member in the local preferences store, under a key built from the club and
 * member identifiers. savePhoto decodes the picture, narrows it to at most kMaxWidth, encodes it
 * as JPEG and stores it as base64 text. getPhoto and readPhoto undo the base64 and return the JPEG
 * bytes. Each entry point builds the key first, so bad identifiers fail before any decoding or
 * store access.
 */
#include "services/student_photo_service.h"

#include "platform/core/errors.h"
#include "platform/image/image_codec.h"
#include "platform/prefs/preferences_store.h"

namespace services {

namespace {

// ASCII letters and digits only: the empty string, "_", and accented letters such as "é" are all
// refused.
bool isPlainIdentifier(const QString& id) {
  if (id.isEmpty()) return false;
  for (QChar c : id) {
    const char16_t u = c.unicode();
    const bool alnum = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    if (!alnum) return false;
  }
  return true;
}

}  // namespace

QString StudentPhotoService::key(const QString& clubId, const QString& studentId) {
  // With "_" inside an identifier, club "A_B" member "C" and club "A" member "B_C"
  // would share one key.
  if (!isPlainIdentifier(clubId) || !isPlainIdentifier(studentId)) {
    throw platform::GeneralException(QStringLiteral("Identifiant de club ou de membre invalide pour la photo."));
  }
  return QStringLiteral("student_photo_") + clubId + u'_' + studentId;
}

QCoro::Task<void> StudentPhotoService::savePhoto(QByteArray bytes, QString clubId, QString studentId) {
  const QString photoKey = key(clubId, studentId);
  const QString unreadable = QStringLiteral("Impossible de lire cette image.");
  const std::optional<QImage> decoded = image::decode(bytes);
  if (!decoded) throw platform::GeneralException(unreadable);
  // Only wider pictures shrink: 1200 wide becomes 600, while 400 stays 400.
  const int width = decoded->width() > kMaxWidth ? kMaxWidth : decoded->width();
  const QByteArray jpeg = image::encodeJpeg(image::resizeToWidth(*decoded, width), kJpegQuality);
  // A picture that JPEG cannot hold (taller than 65,535 pixels) encodes to nothing;
  // storing that would wipe the earlier photo.
  if (jpeg.isEmpty()) throw platform::GeneralException(unreadable);
  const std::shared_ptr<prefs::PreferencesStore> preferences = co_await prefs::PreferencesStore::getInstance();
  // Base64 output is ASCII, so reading it as Latin-1 keeps it exact.
  co_await preferences->setString(photoKey, QString::fromLatin1(jpeg.toBase64()));
}

QCoro::Task<std::optional<QByteArray>> StudentPhotoService::getPhoto(QString clubId, QString studentId) {
  const QString photoKey = key(clubId, studentId);
  const std::shared_ptr<prefs::PreferencesStore> preferences = co_await prefs::PreferencesStore::getInstance();
  co_return readPhoto(*preferences, photoKey);
}

std::optional<QByteArray> StudentPhotoService::readPhoto(const prefs::PreferencesStore& preferences,
                                                         const QString& photoKey) {
  const std::optional<QString> stored = preferences.getString(photoKey);
  // An empty stored text counts as no photo, the same as a missing key.
  if (!stored || stored->isEmpty()) return std::nullopt;
  // Strict decoding makes text that is not base64 throw, rather than return partial bytes.
  const std::optional<QByteArray> bytes = image::decodeBase64Strict(stored->toLatin1());
  if (!bytes) throw platform::FormatException(QStringLiteral("Invalid base64 data"));
  return *bytes;
}

}  // namespace services

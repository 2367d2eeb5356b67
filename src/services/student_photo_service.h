#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

namespace prefs {
class PreferencesStore;
}

namespace services {

// Members' photos, kept on this machine only: a JPEG at most 600 pixels wide, as
// base64 text in the local preferences store.
class StudentPhotoService {
 public:
  static constexpr int kMaxWidth = 600;
  static constexpr int kJpegQuality = 75;

  // Replaces the member's photo. Fails with "Impossible de lire cette image." when
  // the bytes are not a picture, leaving an earlier photo in place.
  QCoro::Task<void> savePhoto(QByteArray bytes, QString clubId, QString studentId);
  // The stored JPEG, none when the member has none.
  QCoro::Task<std::optional<QByteArray>> getPhoto(QString clubId, QString studentId);
  // The same read from `preferences`, on the calling thread; throws FormatException
  // when the stored text is not base64.
  static std::optional<QByteArray> readPhoto(const prefs::PreferencesStore& preferences, const QString& photoKey);

  // "student_photo_<clubId>_<studentId>". Identifiers must be letters and digits
  // (as the store generates them), so that no two members share a key.
  static QString key(const QString& clubId, const QString& studentId);
};

}  // namespace services

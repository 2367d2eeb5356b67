#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <nlohmann/json.hpp>

#include "pages/components/club_value.h"
#include "services/export_service.h"
#include "pages/components/session_access.h"

namespace services {
class BackupRestService;
}

namespace pages {

// The president's backup page: a backup to the file storage, the Word and Excel
// exports and a backup file, one action at a time. Each action reads the whole club
// again and reports its end in a transient message.
class BackupPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  // The backup file button's label, which tells while any action runs.
  Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY busyChanged)
  // The notice above the actions, naming the file dialog of the system it runs on.
  Q_PROPERTY(QString saveNotice READ saveNotice CONSTANT)

 public:
  enum class Action { CloudBackup, ExportWord, ExportExcel, SaveBackup };

  explicit BackupPageState(QObject* parent = nullptr);
  ~BackupPageState() override;

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  bool busy() const { return m_busy; }
  QString saveLabel() const {
    return m_busy ? QStringLiteral("Création de la sauvegarde...") : QStringLiteral("Sauvegarder maintenant");
  }

  static QString saveNoticeFor(const QString& system) {
    return QStringLiteral("La sauvegarde n’efface et ne modifie aucune donnée existante. Une fenêtre ") + system +
           QStringLiteral(" vous permettra de choisir où enregistrer le fichier.");
  }
  static QString saveNotice() {
#if defined(Q_OS_WIN)
    return saveNoticeFor(QStringLiteral("Windows"));
#elif defined(Q_OS_MACOS)
    return saveNoticeFor(QStringLiteral("macOS"));
#elif defined(Q_OS_LINUX)
    return saveNoticeFor(QStringLiteral("Linux"));
#else
    return saveNoticeFor(QStringLiteral("du système"));
#endif
  }

  Q_INVOKABLE void uploadCloudBackup() { start(Action::CloudBackup); }
  Q_INVOKABLE void exportWord() { start(Action::ExportWord); }
  Q_INVOKABLE void exportExcel() { start(Action::ExportExcel); }
  Q_INVOKABLE void saveBackup() { start(Action::SaveBackup); }

  // The success message (with the written path for a backup file) and the failure prefix.
  static QString successMessage(Action action, const QString& location, int skippedPhotos);
  static QString failurePrefix(Action action);
  static int successDurationMs(Action action);

 Q_SIGNALS:
  void clubChanged();
  void busyChanged();

 private:
  void start(Action action);
  QCoro::Task<void> run(Action action);
  std::shared_ptr<services::BackupRestService> backup();
  // The exports of the backup data map; the one place that reaches the export service.
  static QCoro::Task<services::SavedExport> exportData(Action action, services::BackupRestService& reader,
                                                       QString clubId, QString suggestedName);

  ClubValue m_club;
  bool m_busy = false;
  std::shared_ptr<services::BackupRestService> m_backup;
};

}  // namespace pages

/*
 * Runs the backup page's four actions, one at a time. start() refuses while busy, sets busy and
 * launches run() without awaiting it. run() reads the club id, takes a shared hold on the
 * BackupRestService made on first use, and performs the chosen cloud upload, file save or export.
 * It then sorts the outcome into cancellation, failure or success. A cancellation shows nothing, a
 * failure shows the action's prefix and text, and a success shows its message for 5 or 4 seconds.
 * busy is cleared only if the page still exists.
 */
#include "pages/backup/backup_page_state.h"

#include <QPointer>
#include <optional>

#include "pages/components/snackbar.h"
#include "platform/core/errors.h"
#include "services/backup_rest_service.h"
#include "services/export_service.h"

namespace pages {

BackupPageState::BackupPageState(QObject* parent) : QObject(parent) {}

BackupPageState::~BackupPageState() = default;

// Uses the defaulted comparison of the whole club, so setting the same club emits nothing.
void BackupPageState::setClub(const ClubValue& club) {
  if (club == m_club) return;
  m_club = club;
  Q_EMIT clubChanged();
}

// Later calls return the same instance; run() keeps its own copy of the pointer.
std::shared_ptr<services::BackupRestService> BackupPageState::backup() {
  // Made on first use rather than with the page, so that the view loads without a session.
  if (!m_backup) m_backup = std::make_shared<services::BackupRestService>(session().backups());
  return m_backup;
}

// Only SaveBackup puts the location on a line of its own. Then 0 skipped photos adds nothing, 1
// adds the singular line, and 3 adds the plural line with 3 in it.
QString BackupPageState::successMessage(Action action, const QString& location, int skippedPhotos) {
  QString text;
  switch (action) {
    case Action::CloudBackup: text = QStringLiteral("Sauvegarde Cloud terminée avec succès."); break;
    case Action::ExportWord: text = QStringLiteral("Export Word terminé avec succès."); break;
    case Action::ExportExcel: text = QStringLiteral("Export Excel terminé avec succès."); break;
    case Action::SaveBackup: text = QStringLiteral("Sauvegarde enregistrée avec succès.\n") + location; break;
  }
  if (skippedPhotos == 1) {
    text += QStringLiteral("\n1 photo illisible a été laissée de côté.");
  } else if (skippedPhotos > 1) {
    text += QStringLiteral("\n%1 photos illisibles ont été laissées de côté.").arg(skippedPhotos);
  }
  return text;
}

// Each listed action returns inside the switch; the empty text covers a value outside the four.
QString BackupPageState::failurePrefix(Action action) {
  switch (action) {
    case Action::CloudBackup: return QStringLiteral("Échec de la sauvegarde Cloud : ");
    case Action::ExportWord: return QStringLiteral("Échec de l’export Word : ");
    case Action::ExportExcel: return QStringLiteral("Échec de l’export Excel : ");
    case Action::SaveBackup: return QStringLiteral("Échec de la sauvegarde : ");
  }
  return {};
}

// Backups stay 5000 ms and exports 4000 ms.
int BackupPageState::successDurationMs(Action action) {
  return action == Action::CloudBackup || action == Action::SaveBackup ? 5000 : 4000;
}

void BackupPageState::start(Action action) {
  if (m_busy) return;
  m_busy = true;
  Q_EMIT busyChanged();
  // The task is not awaited, so the button's handler returns while the action runs.
  run(action);
}

// The club goes from the read straight into the file, without a map of it.
QCoro::Task<services::SavedExport> BackupPageState::exportData(Action action, services::BackupRestService& reader,
                                                               QString clubId, QString suggestedName) {
  services::ExportService exports;
  // Word only for ExportWord; any other action reaching here gives Excel, though only the two
  // export actions call this.
  if (action == Action::ExportWord) co_return co_await exports.exportWord(reader, std::move(clubId), std::move(suggestedName));
  co_return co_await exports.exportExcel(reader, std::move(clubId), std::move(suggestedName));
}

QCoro::Task<void> BackupPageState::run(Action action) {
  QPointer<BackupPageState> self(this);
  // Read before the first co_await, while the page is known to exist.
  const QString clubId = m_club.id();
  // Held here too: an action goes on to its end when the page closes.
  const std::shared_ptr<services::BackupRestService> holder = backup();
  services::BackupRestService& service = *holder;
  std::optional<QString> failure;
  bool cancelled = false;
  // Exports copy only skippedPhotos into it; the location is used only by the SaveBackup message.
  services::SavedBackup saved;
  try {
    switch (action) {
      case Action::CloudBackup: saved = co_await service.uploadCloudBackup(clubId); break;
      case Action::SaveBackup: saved = co_await service.saveBackup(clubId); break;
      case Action::ExportWord:
      case Action::ExportExcel: {
        // A fixed prefix followed by the club id.
        const QString suggestedName = QStringLiteral("velmaron_") + clubId;
        const services::SavedExport exported = co_await exportData(action, service, clubId, suggestedName);
        saved.skippedPhotos = exported.skippedPhotos;
        break;
      }
    }
  } catch (const services::BackupCancelledException&) {
    // Both cancellation types end the same way: no message, and busy is cleared.
    cancelled = true;
  } catch (const services::ExportCancelledException&) {
    // A closed dialog is the user's choice, not a failure.
    cancelled = true;
  } catch (const platform::AppException& error) {
    // Kept in an optional, so an error with empty text still counts as a failure.
    failure = error.text();
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // With the page gone, no message is shown and busy is left alone.
  if (!self) co_return;
  if (failure) {
    Snackbar::instance().show(failurePrefix(action) + *failure);
  } else if (!cancelled) {
    Snackbar::instance().show(successMessage(action, saved.location, saved.skippedPhotos), QColor(),
                              successDurationMs(action));
  }
  self->m_busy = false;
  // Also refreshes saveLabel, which notifies through busyChanged.
  Q_EMIT self->busyChanged();
}

}  // namespace pages

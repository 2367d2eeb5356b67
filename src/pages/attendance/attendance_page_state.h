#pragma once

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "models/student.h"
#include "pages/attendance/attendance_rows_model.h"
#include "pages/components/club_value.h"
#include "pages/components/date_picker_state.h"
#include "pages/components/session_access.h"

namespace pages {

// The attendance sheet of one training day: the club's active members, one status
// each, and the day written in one batch. The statuses shown are the day's own: a
// new day starts everyone present and takes the stored records over that; until
// they are in (or when they could not be read) nothing can be changed or saved, so
// that a sheet of defaults never overwrites what was recorded.
class AttendancePageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY sheetChanged)
  Q_PROPERTY(bool dayLoading READ dayLoading NOTIFY sheetChanged)
  Q_PROPERTY(bool dayFailed READ dayFailed NOTIFY sheetChanged)
  Q_PROPERTY(QString dayFailureText READ dayFailureText NOTIFY sheetChanged)
  // Why the members could not be read; empty once they were. No sheet shows then.
  Q_PROPERTY(QString membersError READ membersError NOTIFY sheetChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY sheetChanged)
  Q_PROPERTY(bool canEdit READ canEdit NOTIFY sheetChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY sheetChanged)
  Q_PROPERTY(QString saveText READ saveText NOTIFY sheetChanged)
  Q_PROPERTY(QString dateText READ dateText NOTIFY sheetChanged)
  Q_PROPERTY(int listedCount READ listedCount NOTIFY sheetChanged)
  Q_PROPERTY(QVariantList counts READ counts NOTIFY countsChanged)
  Q_PROPERTY(QAbstractItemModel* rows READ rowsModel CONSTANT)
  Q_PROPERTY(pages::DatePickerState* datePicker READ datePicker CONSTANT)

 public:
  enum class Day { Idle, Loading, Ready, Failed };

  struct Counts {
    int present = 0;
    int absent = 0;
    int late = 0;
    int total = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
  };

  explicit AttendancePageState(QObject* parent = nullptr);

  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  bool loading() const { return m_loading; }
  Day day() const { return m_day; }
  bool dayLoading() const { return m_day == Day::Loading; }
  bool dayFailed() const { return m_day == Day::Failed; }
  QString dayFailureText() const;
  const QString& membersError() const { return m_membersError; }
  bool saving() const { return m_saving; }
  // The bulk buttons and the lines' choices.
  bool canEdit() const { return !m_loading && m_day == Day::Ready && !m_listed.empty(); }
  bool canSave() const { return canEdit() && !m_saving; }
  QString saveText() const;
  QString dateText() const;
  int listedCount() const { return static_cast<int>(m_listed.size()); }
  // The statuses of the day over every entry held, the total over the listed members.
  Counts countValues() const;
  // The four summary cards: { label, value, icon, color }.
  QVariantList counts() const;
  AttendanceRowsModel* rowsModel() const { return m_rows; }
  DatePickerState* datePicker() const { return m_picker; }

  const std::vector<models::Student>& listed() const { return m_listed; }
  // The status held for the member, "present" when none is.
  QString statusOf(const QString& studentId) const;

  // Reads the members, then the selected day's records.
  Q_INVOKABLE void load();
  // Sets the picker up on the selected day, inside the sheet's range.
  Q_INVOKABLE void selectDate();
  // A new day: every listed member present, then that day's records read.
  Q_INVOKABLE void setDate(const QDate& date);
  // Reads the selected day's records again (after a failed read).
  Q_INVOKABLE void reloadDay();
  Q_INVOKABLE void setAllPresent() { setAll(QStringLiteral("present")); }
  Q_INVOKABLE void setAllAbsent() { setAll(QStringLiteral("absent")); }
  // The line's choice: 0 present, 1 absent, 2 late.
  Q_INVOKABLE void setChoice(const QString& studentId, int choice);
  Q_INVOKABLE void save();
  // Reads the member's records and hands them on through historyReady.
  Q_INVOKABLE void showStudentHistory(const QString& studentId);

 Q_SIGNALS:
  void clubChanged();
  void sheetChanged();
  void countsChanged();
  // The history dialog's title and lines: { icon, color, label, date }, latest day first.
  void historyReady(const QString& title, const QVariantList& rows);

 private:
  QCoro::Task<void> readStudents(QString clubId);
  QCoro::Task<void> readDay(QString clubId, QString dayKey, int generation);
  QCoro::Task<void> writeDay(QString clubId, QString dayKey, std::vector<std::pair<QString, QString>> statuses);
  QCoro::Task<void> readHistory(QString clubId, QString studentId, QString name, int generation);
  void setAll(const QString& status);
  void resetStatuses();
  // Every listed member present.
  static QHash<QString, QString> presentStatuses(const std::vector<models::Student>& listed);
  void loadDay();

  ClubValue m_club;
  bool m_loading = true;
  QString m_membersError;
  bool m_membersRead = false;
  bool m_saving = false;
  Day m_day = Day::Idle;
  QDate m_date;
  std::vector<models::Student> m_listed;
  QHash<QString, QString> m_statuses;
  AttendanceRowsModel* m_rows;
  DatePickerState* m_picker;
  int m_dayGeneration = 0;
  int m_historyGeneration = 0;
};

}  // namespace pages

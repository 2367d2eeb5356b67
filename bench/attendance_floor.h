#pragma once

// The floor of an attendance save in plain SQLite, shared by the attendance benchmarks:
// the day's rows looked up, then in one transaction each member's row written as the
// store writes its record: the found row updated where its values change (the status
// and the update time; the store's merge leaves the other index rows alone), a new
// row for a member with none that day.
#include <sqlite3.h>

#include <QDateTime>
#include <QHash>
#include <QString>

#include "bench_report.h"
#include "platform/sqlite/sqlite_db.h"

namespace bench {

// Writes the day `day` of `count` members into the table `attendance` of `plain` (its
// columns begin with id, clubId, studentId). `memberAt(i)` and `statusAt(i)` name the
// i-th member and the status it gets; `insert(member, status, now)` adds a new row.
template <typename MemberAt, typename StatusAt, typename Insert>
void plainAttendanceSave(platform::sqlite::Database& plain, const QString& day, int count, MemberAt memberAt,
                         StatusAt statusAt, Insert insert) {
  QHash<QString, QString> found;  // member -> id
  readRows(plain, "SELECT * FROM attendance WHERE date = ?", {day}, [&](sqlite3_stmt* s) {
    const auto column = [s](int c) {
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
    };
    if (!found.contains(column(2))) found.insert(column(2), column(0));
  });
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  plain.writeTransaction([&] {
    for (int i = 0; i < count; ++i) {
      const QString member = memberAt(i);
      const QString status = statusAt(i);
      const auto it = found.constFind(member);
      if (it != found.cend()) {
        plain.prepare("UPDATE attendance SET status = ?, updatedAt = ? WHERE id = ?")
            .bind(1, status)
            .bind(2, now)
            .bind(3, *it)
            .run();
      } else {
        insert(member, status, now);
      }
    }
  });
}

}  // namespace bench

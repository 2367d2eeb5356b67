/*
 * Builds the fixed sample data and checks that the document tests share. Factory functions return
 * a club, a fully filled student, sparse members and a payment receipt. The PDF helpers rebuild
 * text lines from the word boxes of a rendered page, check that words stay inside the margins
 * without overlapping, and check that lines appear in order. SystemFakesTest installs a fake save
 * dialog, file writer and print service into SystemServices before each test and calls reset
 * afterwards.
 */
#include "document_fixtures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/system/system_services.h"

namespace documents_test {

using models::LocalDateTime;

// The id is always "club-42", the same value fullStudent uses as its clubId, so the two fixtures
// link up.
models::Club club(const QString& name) {
  models::Club c;
  c.id = QStringLiteral("club-42");
  c.name = name;
  return c;
}

// Every optional field is filled and active is false, so a test can check that each field appears
// in the output.
models::Student fullStudent() {
  models::Student s;
  s.id = QStringLiteral("stu-1");
  s.clubId = QStringLiteral("club-42");
  s.code = QStringLiteral("VMR-0007");
  s.firstName = QStringLiteral("Awa");
  s.lastName = QStringLiteral("N’Diaye");
  s.gender = QStringLiteral("Feminin");
  s.birthDate = LocalDateTime(QDateTime(QDate(2011, 3, 5), QTime(0, 0)));
  s.phone = QStringLiteral("77 123 45 67");
  s.address = QStringLiteral("Rue 10, Medina");
  s.fatherName = QStringLiteral("Moussa Diaye");
  s.motherName = QStringLiteral("Fatou Sow");
  s.guardianName = QStringLiteral("Ibrahima Fall");
  s.guardianPhone = QStringLiteral("76 000 11 22");
  s.grade = QStringLiteral("Verte");
  s.kup = QStringLiteral("6e KUP");
  s.active = false;
  s.createdAt = LocalDateTime(QDateTime(QDate(2025, 9, 1), QTime(14, 7, 9)));
  s.emergencyContact1Name = QStringLiteral("Aminata Ba");
  s.emergencyContact1Relation = QStringLiteral("Tante");
  s.emergencyContact1Phone = QStringLiteral("70 111 22 33");
  s.emergencyContact2Name = QStringLiteral("Cheikh Ndour");
  s.emergencyContact2Relation = QStringLiteral("Oncle");
  s.emergencyContact2Phone = QStringLiteral("78 444 55 66");
  return s;
}

// The id joins the two names, and the code takes the first three letters of the first name in
// upper case, so "Awa" gives "VMR-AWA". Two members whose first names share their first three
// letters get the same code.
models::Student member(const QString& firstName, const QString& lastName, const QString& grade, const QDate& birthDate) {
  models::Student s;
  s.id = firstName + lastName;
  s.code = QStringLiteral("VMR-") + firstName.left(3).toUpper();
  s.firstName = firstName;
  s.lastName = lastName;
  s.grade = grade;
  s.birthDate = LocalDateTime(QDateTime(birthDate, QTime(0, 0)));
  return s;
}

// With birthdayTomorrow the birth date is tomorrow's date minus years, so the person is still
// years - 1 today. For example, years = 10 means they turn 10 tomorrow.
QDate bornYearsAgo(int years, bool birthdayTomorrow) {
  const QDate today = QDate::currentDate();
  return birthdayTomorrow ? today.addDays(1).addYears(-years) : today.addYears(-years);
}

models::PaymentReceipt receipt() {
  models::PaymentReceipt r;
  r.receiptNumber = QStringLiteral("REC-2026-123456");
  r.season = QStringLiteral("2025-2026");
  r.studentName = QStringLiteral("Awa N’Diaye");
  r.studentCode = QStringLiteral("VMR-0007");
  r.grade = QStringLiteral("Noire");
  r.kup = QStringLiteral("1er KUP");
  r.dan = QStringLiteral("3e Dan");
  r.label = QStringLiteral("Mensualite");
  r.reference = QStringLiteral("Mars 2026");
  // The amounts add up: 15000 due, minus the 5000 advance and the 7000 paid, leaves the 3000
  // remaining.
  r.amountDue = 15000;
  r.advance = 5000;
  r.amount = 7000;
  r.remainingAmount = 3000;
  r.issuedAt = LocalDateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 7)));
  r.printedAt = LocalDateTime(QDateTime(QDate(2026, 3, 5), QTime(10, 30, 0)));
  r.issuedBy = QStringLiteral("uid-treasurer-1");
  return r;
}

QStringList pageLines(const testsupport::PdfFile& pdf, int page) {
  QList<testsupport::PdfFile::Word> words = pdf.words(page);
  // Words sort by the vertical centre of their box, with a 2-unit tolerance, and then from left to
  // right.
  std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
    if (std::abs(a.box.center().y() - b.box.center().y()) > 2) return a.box.center().y() < b.box.center().y();
    return a.box.left() < b.box.left();
  });
  QStringList result;
  // A new line starts when a word's centre is more than 2 units from the first word of the current
  // line. Centres at 100 and 101.5 join, but 103 starts a new line. The isEmpty check always makes
  // the first word open a line.
  qreal lineY = -1000;
  for (const auto& word : words) {
    if (std::abs(word.box.center().y() - lineY) > 2 || result.isEmpty()) {
      result.append(word.text);
      lineY = word.box.center().y();
    } else {
      result.last() += u' ' + word.text;
    }
  }
  return result;
}

QStringList allLines(const testsupport::PdfFile& pdf) {
  QStringList result;
  // Pages are numbered from 1, and the lines of all pages are joined in page order.
  for (int page = 1, count = pdf.pageCount(); page <= count; ++page) result += pageLines(pdf, page);
  return result;
}

::testing::AssertionResult wordsApartInside(const testsupport::PdfFile& pdf, int page, qreal margin) {
  const QSizeF size = pdf.pageSize(page);
  // The allowed area is the page minus the margin on each side, widened by 0.5 units as a
  // tolerance.
  const QRectF inside(margin - 0.5, margin - 0.5, size.width() - 2 * margin + 1, size.height() - 2 * margin + 1);
  const QList<testsupport::PdfFile::Word> words = pdf.words(page);
  const auto describe = [](const testsupport::PdfFile::Word& w) {
    return "\"" + w.text.toStdString() + "\" at " + std::to_string(w.box.left()) + "," + std::to_string(w.box.top());
  };
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (!inside.contains(words[i].box)) {
      return ::testing::AssertionFailure() << "page " << page << ": " << describe(words[i]) << " outside the margins";
    }
    // Glyph boxes of neighbouring lines may touch; a real overlap is deeper.
    const QRectF core = words[i].box.adjusted(0.5, 1.5, -0.5, -1.5);
    for (qsizetype j = i + 1; j < words.size(); ++j) {
      // Both boxes shrink, so they must overlap by more than 1 unit across and 3 units down to
      // fail. Only the first fault found is reported.
      if (core.intersects(words[j].box.adjusted(0.5, 1.5, -0.5, -1.5))) {
        return ::testing::AssertionFailure() << "page " << page << ": " << describe(words[i]) << " overlaps "
                                             << describe(words[j]);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult inOrder(const QStringList& lines, const QStringList& needles) {
  // Each needle must equal a whole line at or after the line following the previous match. A
  // needle listed twice therefore needs two matching lines.
  qsizetype from = 0;
  for (const QString& needle : needles) {
    const qsizetype at = lines.indexOf(needle, from);
    if (at < 0) {
      return ::testing::AssertionFailure() << "line \"" << needle.toStdString() << "\" missing after line " << from
                                           << " in:\n" << lines.join(u'\n').toStdString();
    }
    from = at + 1;
  }
  return ::testing::AssertionSuccess();
}

void SystemFakesTest::SetUp() {
  // The fakes stay in members so a test can inspect what SystemServices did with them.
  m_dialog = std::make_shared<platform::system::FakeSaveFileDialog>();
  m_writer = std::make_shared<platform::system::FakeFileWriter>();
  m_printer = std::make_shared<platform::system::FakePrintService>();
  platform::system::SystemServices::setSaveFileDialog(m_dialog);
  platform::system::SystemServices::setFileWriter(m_writer);
  platform::system::SystemServices::setPrintService(m_printer);
}

void SystemFakesTest::TearDown() { platform::system::SystemServices::reset(); }

}  // namespace documents_test

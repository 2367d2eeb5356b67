#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

#include "models/club.h"
#include "models/payment_receipt.h"
#include "models/student.h"
#include "pdf_tools.h"
#include "support/system/fake_file_writer.h"
#include "support/system/fake_print_service.h"
#include "support/system/fake_save_file_dialog.h"

namespace documents_test {

models::Club club(const QString& name = QStringLiteral("Club Hwarang de Dakar"));

// A member with every field filled.
models::Student fullStudent();
// A member with the fields the group list sorts and groups by.
models::Student member(const QString& firstName, const QString& lastName, const QString& grade, const QDate& birthDate);
// A member born `years` years before today (one day later when `birthdayTomorrow`).
QDate bornYearsAgo(int years, bool birthdayTomorrow = false);

models::PaymentReceipt receipt();

// The lines of a page (from 1) as they read: words on one baseline left to right,
// lines top to bottom.
QStringList pageLines(const testsupport::PdfFile& pdf, int page);
// The lines of every page, one after the other.
QStringList allLines(const testsupport::PdfFile& pdf);
// Whether the words of a page (from 1) stay inside the page's margins and clear of
// one another.
::testing::AssertionResult wordsApartInside(const testsupport::PdfFile& pdf, int page, qreal margin);
// Whether `needles` are lines of `lines` in that order (others may come between).
::testing::AssertionResult inOrder(const QStringList& lines, const QStringList& needles);

// Fakes installed for printing and saving, the Qt services back afterwards.
class SystemFakesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::shared_ptr<platform::system::FakeSaveFileDialog> m_dialog;
  std::shared_ptr<platform::system::FakeFileWriter> m_writer;
  std::shared_ptr<platform::system::FakePrintService> m_printer;
};

}  // namespace documents_test

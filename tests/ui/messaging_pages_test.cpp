// The messaging pages without a window: templates, numbers, texts, links and the
// multiple page's selection.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "model_rows.h"
#include "page_fixture.h"
#include "pages/members/student_value.h"
#include "pages/messaging/whatsapp_messages.h"
#include "pages/messaging/whatsapp_multiple_page_state.h"
#include "pages/messaging/whatsapp_page_state.h"
#include "support/system/fake_url_launcher.h"
#include "platform/system/system_services.h"

namespace {

using models::Student;
using models::UserRole;
namespace messaging = pages::messaging;
namespace sys = platform::system;

// Builds a member with only id, club, names and guardian fields set; everything else keeps its
// default.
Student member(const QString& id, const QString& first, const QString& last, const QString& guardianPhone,
               const QString& guardianName = {}) {
  Student s;
  s.id = id;
  s.clubId = QStringLiteral("club1");
  s.firstName = first;
  s.lastName = last;
  s.guardianPhone = guardianPhone;
  s.guardianName = guardianName;
  return s;
}

TEST(MessagingRules, TemplatesByRole) {
  // The president gets four templates, the secretaire the first three without the custom one.
  EXPECT_EQ(messaging::templateLabels(UserRole::president),
            (QStringList{"Information générale", "Réunion", "Créance", "Message personnalisé"}));
  EXPECT_EQ(messaging::templateLabels(UserRole::secretaire), (QStringList{"Information générale", "Réunion", "Créance"}));
  for (const auto& t : messaging::templatesFor(UserRole::president))
    if (!t.text.isEmpty()) {
      // Each non-empty template text ends with a space.
      EXPECT_TRUE(t.text.endsWith(u' ')) << t.label.toStdString();
    }
  // The last template, the custom one, has an empty text.
  EXPECT_EQ(messaging::templatesFor(UserRole::president).back().text, QString());
}

TEST(MessagingRules, GuardianNumber) {
  // Separators and letters are dropped and input with no digit gives an empty string; these cases
  // also pin down how single and doubled plus signs are handled.
  const std::pair<const char*, const char*> cases[] = {
      {"+221 77-123 45 67", "221771234567"},
      {"00221 77 123", "0022177123"},
      {"77+12", "7712"},
      {"++221 77", "+22177"},
      {"abc def", ""},
      {"", ""},
  };
  for (const auto& [phone, number] : cases)
    EXPECT_EQ(messaging::guardianNumber(QString::fromUtf8(phone)), QString::fromUtf8(number)) << phone;
}

TEST(MessagingRules, MessageTextAndLink) {
  // Blank text, a no-break space included, adds nothing; other text is trimmed and follows the
  // greeting after one space.
  EXPECT_EQ(messaging::messageFor(QStringLiteral("Awa Diop"), QString()), QStringLiteral("Bonjour, concernant Awa Diop."));
  EXPECT_EQ(messaging::messageFor(QStringLiteral("Awa Diop"), QStringLiteral(" \u00A0 ")),
            QStringLiteral("Bonjour, concernant Awa Diop."));
  EXPECT_EQ(messaging::messageFor(QStringLiteral("Awa Diop"), QStringLiteral("  Réunion demain  ")),
            QStringLiteral("Bonjour, concernant Awa Diop. Réunion demain"));

  // Letters, digits and -_.!~*'() stay as they are; everything else becomes UTF-8 bytes in %XX
  // form, É giving two bytes and the curly apostrophe three.
  const std::pair<const char*, const char*> encodings[] = {
      {"a b", "a%20b"},
      {"Élodie", "%C3%89lodie"},
      {"qu’une", "qu%E2%80%99une"},
      {"l'été (ok)!*~-_.", "l'%C3%A9t%C3%A9%20(ok)!*~-_."},
      {"a&b=c?d/e#f+g%", "a%26b%3Dc%3Fd%2Fe%23f%2Bg%25"},
      {"", ""},
  };
  for (const auto& [text, encoded] : encodings)
    EXPECT_EQ(messaging::encodeComponent(QString::fromUtf8(text)), QByteArray(encoded)) << text;

  const QUrl link = messaging::chatLink(QStringLiteral("https://wa.me"), QStringLiteral("221771234567"),
                                        messaging::messageFor(QStringLiteral("Élodie Sow"), QString()));
  EXPECT_EQ(link.toEncoded(), QByteArray("https://wa.me/221771234567?text=Bonjour%2C%20concernant%20%C3%89lodie%20Sow."));
  // A trailing slash on the base is not doubled, and the number goes in as given.
  EXPECT_EQ(messaging::chatLink(QStringLiteral("https://wa.me/"), QStringLiteral("+221"), QStringLiteral("l’été")).toEncoded(),
            QByteArray("https://wa.me/+221?text=l%E2%80%99%C3%A9t%C3%A9"));
}

class MessagingPages : public uitest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    launcher = std::make_shared<sys::FakeUrlLauncher>();
    sys::SystemServices::setUrlLauncher(launcher);
  }
  // Services are reset before the base teardown, the reverse order of SetUp.
  void TearDown() override {
    sys::SystemServices::reset();
    PageTest::TearDown();
  }
  std::shared_ptr<sys::FakeUrlLauncher> launcher;
};

TEST_F(MessagingPages, SinglePageOpensTheLinkOrSaysWhy) {
  pages::WhatsAppPageState page;
  page.setSession(session());
  // The role is passed as the enum's int value; the secretaire's three templates follow, the first
  // already chosen.
  page.setRoleIndex(static_cast<int>(UserRole::secretaire));
  page.setStudent(pages::StudentValue(member("m1", "Awa", "Diop", "+221 77 123 45 67", "Ali Diop")));
  EXPECT_EQ(page.templateLabels().size(), 3);
  EXPECT_EQ(page.message(), QStringLiteral("Bonjour, nous vous informons que "));
  EXPECT_EQ(page.guardianText(), QStringLiteral("Tuteur : Ali Diop"));
  EXPECT_EQ(page.phoneText(), QStringLiteral("Téléphone : +221 77 123 45 67"));
  // Index 1 is the meeting template, whose text replaces the message.
  page.chooseTemplate(1);
  EXPECT_EQ(page.message(), QStringLiteral("Bonjour, nous vous informons qu’une réunion est prévue. "));

  page.openWhatsApp();
  ASSERT_TRUE(waitUntil([&] { return launcher->opened().size() == 1; }));
  // The link holds the greeting naming the member followed by the template, its trailing space
  // gone.
  EXPECT_EQ(launcher->opened()[0].toEncoded(),
            QByteArray("https://wa.me/221771234567?text=Bonjour%2C%20concernant%20Awa%20Diop.%20Bonjour%2C%20nous%20vous%20"
                       "informons%20qu%E2%80%99une%20r%C3%A9union%20est%20pr%C3%A9vue."));
  // Waits 150 ms to make sure no toast follows a successful open.
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a message after WhatsApp opened");
  EXPECT_TRUE(messages.isEmpty());

  launcher->setResult(false);
  // With the launcher failing, the page reports it in a toast.
  page.openWhatsApp();
  ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{"Impossible d’ouvrir WhatsApp."});

  messages.clear();
  page.setStudent(pages::StudentValue(member("m2", "Moussa", "Fall", "pas de numéro")));
  EXPECT_EQ(page.guardianText(), QStringLiteral("Tuteur : Non renseigné"));
  // A guardian phone with no digit opens nothing, so the launcher count stays at 2.
  page.openWhatsApp();
  EXPECT_EQ(messages, QStringList{"Aucun numéro de tuteur renseigné."});
  EXPECT_EQ(launcher->opened().size(), 2);
}

TEST_F(MessagingPages, MultiplePageCountsAndSkipsMembersWithoutNumber) {
  std::vector<Student> received{
      member("a", "Awa", "Diop", "771111111", "Ali"), member("b", "Bineta", "Fall", " "),
      member("c", "Cheikh", "Sarr", "77 222 22 22"),  member("d", "Dior", "Ndiaye", "sans numéro"),
      member("e", "Ebou", "Ba", "+221773333333"),     member("f", "Fatou", "Kane", "++"),
      member("g", "Gora", "Sy", "774444444"),         member("h", "Hawa", "Ly", "775555555"),
  };
  pages::WhatsAppMultiplePageState page;
  page.setSession(session());
  page.setRoleIndex(static_cast<int>(UserRole::president));
  // Members whose phone yields no digit (" ", "sans numéro", "++") are left out; five remain in
  // input order.
  page.setStudentList(pages::StudentValue::toList(received));
  QStringList listed;
  for (const Student& s : page.listed()) listed << s.id;
  EXPECT_EQ(listed, (QStringList{"a", "c", "e", "g", "h"}));
  const QVariantList rows = uitest::modelRows(*page.rows());
  // The detail line is the guardian name, or a placeholder when none, a bullet, then the phone as
  // stored.
  EXPECT_EQ(rows[0].toMap().value("detail").toString(), QStringLiteral("Ali • 771111111"));
  EXPECT_EQ(rows[1].toMap().value("detail").toString(), QStringLiteral("Tuteur non renseigné • 77 222 22 22"));
  EXPECT_EQ(page.headerText(), QStringLiteral("0 élève(s) sélectionné(s)"));

  // Sending with nobody selected only shows a toast.
  page.sendMessages();
  EXPECT_EQ(messages, QStringList{"Sélectionnez au moins un parent avec un numéro."});

  page.selectAll();
  EXPECT_EQ(page.headerText(), QStringLiteral("5 élève(s) sélectionné(s)"));
  EXPECT_EQ(page.sendText(), QStringLiteral("OUVRIR 5 CONVERSATION(S) WHATSAPP"));
  page.clearSelection();
  EXPECT_EQ(page.selectedCount(), 0);
  EXPECT_EQ(page.sendText(), QStringLiteral("OUVRIR 0 CONVERSATION(S) WHATSAPP"));

  page.chooseTemplate(3);  // "Message personnalisé" empties the message
  EXPECT_EQ(page.message(), QString());
  page.toggleStudent(QStringLiteral("e"));
  page.toggleStudent(QStringLiteral("a"));
  page.toggleStudent(QStringLiteral("g"));
  // Toggling the same member twice leaves it unselected.
  page.toggleStudent(QStringLiteral("g"));
  EXPECT_EQ(page.selectedCount(), 2);
  launcher->setResult(false);  // answers are not looked at
  page.sendMessages();
  // Conversations open in list order, not in the order the members were toggled.
  ASSERT_TRUE(waitUntil([&] { return launcher->opened().size() == 2; }));
  EXPECT_EQ(launcher->opened()[0].toEncoded(), QByteArray("https://wa.me/771111111?text=Bonjour%2C%20concernant%20Awa%20Diop."));
  EXPECT_EQ(launcher->opened()[1].toEncoded(), QByteArray("https://wa.me/221773333333?text=Bonjour%2C%20concernant%20Ebou%20Ba."));
  testsupport::expectNothingFor(std::chrono::milliseconds(150), "a further message or conversation");
  // The only toast is the earlier one, and the selection outlasts the send.
  EXPECT_EQ(messages.size(), 1);
  EXPECT_EQ(page.selectedCount(), 2);

  // With nobody listed, TOUS selects nobody.
  page.setStudentList(pages::StudentValue::toList({member("x", "X", "Y", "")}));
  page.selectAll();
  EXPECT_EQ(page.selectedCount(), 0);
}

// A toggle redraws the line of that member alone; the lines stay the same.
TEST_F(MessagingPages, MultiplePageSelectionRedrawsOnlyItsLines) {
  pages::WhatsAppMultiplePageState page;
  page.setStudentList(pages::StudentValue::toList(
      {member("a", "Awa", "Diop", "771111111", "Ali"), member("c", "Cheikh", "Sarr", "77 222 22 22"),
       member("g", "Gora", "Sy", "774444444")}));
  pages::WhatsAppRowsModel& rows = *page.rows();
  ASSERT_EQ(rows.rowCount(), 3);
  // A reset would rebuild every line; only dataChanged on the toggled row is allowed.
  QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);

  page.toggleStudent(QStringLiteral("c"));
  ASSERT_EQ(changes.count(), 1);
  // Row 1 because that member is second in the list; the changed range starts and ends on it.
  EXPECT_EQ(changes[0][0].toModelIndex().row(), 1);
  EXPECT_EQ(changes[0][1].toModelIndex().row(), 1);
  QStringList selected;
  for (const QVariant& row : uitest::modelRows(rows))
    if (row.toMap().value("selected").toBool()) selected << row.toMap().value("studentId").toString();
  EXPECT_EQ(selected, QStringList{"c"});
  EXPECT_EQ(uitest::modelRow(rows, 0).value("name").toString(), QStringLiteral("Awa Diop"));

  page.selectAll();
  EXPECT_TRUE(uitest::modelRow(rows, 2).value("selected").toBool());
  page.clearSelection();
  EXPECT_FALSE(uitest::modelRow(rows, 1).value("selected").toBool());
  // Selecting all and clearing also change rows in place, without a reset.
  EXPECT_EQ(resets.count(), 0);
}

}  // namespace

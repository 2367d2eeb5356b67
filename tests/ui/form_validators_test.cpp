// Field rules of the sign-in and registration forms, as tables of cases.
#include <gtest/gtest.h>

#include "pages/auth/login_page_state.h"
#include "pages/auth/register_club_page_state.h"
#include "pages/components/form_validators.h"

namespace {

using pages::validators::Message;
using pages::validators::Text;

// One table row: a label printed on failure, the input (std::nullopt stands for a field with no
// value) and the expected message (std::nullopt when the value passes).
struct Case {
  const char* name;
  Text value;
  Message expected;
};

// Shared by the email table and by the check on what the pages hand to QML.
const QString kEmailRequired = QStringLiteral("L’adresse e-mail est obligatoire.");
const QString kEmailInvalid = QStringLiteral("Adresse e-mail invalide.");

TEST(FormValidators, EmailAddresses) {
  // By this table, any blanks, no-break ones included, count as no address, and blanks around an
  // address are dropped. A blank inside, a second at sign, an empty part before the at sign, or a
  // domain without text on both sides of a point all give the invalid message.
  const Case cases[] = {
      {"no value", std::nullopt, kEmailRequired},
      {"empty", QString(), kEmailRequired},
      {"blanks", QStringLiteral("   "), kEmailRequired},
      {"no-break spaces", QStringLiteral("\u00A0\u202F"), kEmailRequired},
      {"plain", QStringLiteral("awa@club.sn"), std::nullopt},
      {"blanks around", QStringLiteral("  awa@club.sn \t"), std::nullopt},
      {"several points", QStringLiteral("awa.diop@mail.club.sn"), std::nullopt},
      {"no point after at", QStringLiteral("awa@club"), kEmailInvalid},
      {"blank inside", QStringLiteral("awa diop@club.sn"), kEmailInvalid},
      {"no-break space inside", QStringLiteral("awa\u00A0diop@club.sn"), kEmailInvalid},
      {"two at signs", QStringLiteral("awa@@club.sn"), kEmailInvalid},
      {"at sign twice apart", QStringLiteral("a@b@club.sn"), kEmailInvalid},
      {"nothing before at", QStringLiteral("@club.sn"), kEmailInvalid},
      {"nothing after point", QStringLiteral("awa@club."), kEmailInvalid},
      {"nothing between at and point", QStringLiteral("awa@.sn"), kEmailInvalid},
  };
  // Each row is checked on its own; the row's name is printed next to any failure.
  for (const Case& c : cases) EXPECT_EQ(pages::validators::email(c.value), c.expected) << c.name;
}

TEST(FormValidators, SignInPassword) {
  const QString required = QStringLiteral("Le mot de passe est obligatoire.");
  // At sign-in the password is only checked for presence: unlike the email, a single blank is not
  // trimmed away and passes.
  const Case cases[] = {
      {"no value", std::nullopt, required},
      {"empty", QString(), required},
      {"one blank", QStringLiteral(" "), std::nullopt},
      {"short", QStringLiteral("a"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pages::validators::password(c.value), c.expected) << c.name;
}

TEST(FormValidators, NewPassword) {
  const QString required = QStringLiteral("Le mot de passe est obligatoire.");
  const QString tooShort = QStringLiteral("Le mot de passe doit contenir au moins 6 caractères.");
  // Five against six is the boundary; blanks count as characters, so six blanks are accepted.
  const Case cases[] = {
      {"no value", std::nullopt, required},
      {"empty", QString(), required},
      {"five characters", QStringLiteral("abcde"), tooShort},
      {"six characters", QStringLiteral("abcdef"), std::nullopt},
      {"six blanks", QStringLiteral("      "), std::nullopt},
      // Characters, not UTF-16 units: five emoji are still five.
      {"five emoji", QStringLiteral("\U0001F94B\U0001F94B\U0001F94B\U0001F94B\U0001F94B"), tooShort},
  };
  for (const Case& c : cases) EXPECT_EQ(pages::validators::newPassword(c.value), c.expected) << c.name;
}

TEST(FormValidators, Confirmation) {
  const QString password = QStringLiteral("secret1");
  // The confirmation must equal the password exactly: no trimming and no case folding. A missing
  // value gets its own message, without any comparison.
  const Case cases[] = {
      {"no value", std::nullopt, QStringLiteral("Veuillez confirmer le mot de passe.")},
      {"empty", QString(), QStringLiteral("Veuillez confirmer le mot de passe.")},
      {"trailing blank", QStringLiteral("secret1 "), QStringLiteral("Les mots de passe ne correspondent pas.")},
      {"other case", QStringLiteral("Secret1"), QStringLiteral("Les mots de passe ne correspondent pas.")},
      {"same", QStringLiteral("secret1"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pages::validators::confirmation(c.value, password), c.expected) << c.name;
}

TEST(FormValidators, RequiredFields) {
  const QString message = QStringLiteral("Le nom du club est obligatoire.");
  // Only the presence of a non-blank value is checked, and the message passed in comes back
  // unchanged. The content is not checked, so letters are accepted even for a phone field.
  const Case cases[] = {
      {"no value", std::nullopt, message},
      {"empty", QString(), message},
      {"blanks", QStringLiteral("  \t "), message},
      {"letters for a phone", QStringLiteral("abc"), std::nullopt},
      {"a name", QStringLiteral("Dojang"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pages::validators::required(c.value, message), c.expected) << c.name;
}

TEST(FormValidators, PagesExposeTheRulesToQml) {
  // QML gives no value as null or undefined; the pages show "" for no message.
  EXPECT_EQ(pages::LoginPageState::validateEmail(QVariant()), kEmailRequired);
  EXPECT_EQ(pages::LoginPageState::validateEmail(QStringLiteral("awa@club.sn")), QString());
  // A variant holding nullptr is treated the same as an empty one.
  EXPECT_EQ(pages::LoginPageState::validatePassword(QVariant::fromValue(nullptr)),
            QStringLiteral("Le mot de passe est obligatoire."));
  EXPECT_EQ(pages::RegisterClubPageState::validatePassword(QStringLiteral("abcde")),
            QStringLiteral("Le mot de passe doit contenir au moins 6 caractères."));

  pages::RegisterClubPageState form;
  // Only the fifth field, the password, is set; validateConfirmation is a member because it
  // compares against that stored password.
  form.setFields({}, {}, {}, {}, QStringLiteral("secret1"), {});
  EXPECT_EQ(form.validateConfirmation(QStringLiteral("secret1")), QString());
  EXPECT_EQ(form.validateConfirmation(QStringLiteral("secret2")), QStringLiteral("Les mots de passe ne correspondent pas."));
}

}  // namespace

// Where the program reads its settings, and the messages of a start-up that fails.
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "app/startup_failure.h"
#include "platform/cloud/deployment_settings.h"
#include "platform/store/errors.h"
#include "support/temp_dir.h"

namespace {

class SettingsLocation : public testsupport::TempDirTest {
 protected:
  // Each saved value is read before any test changes it, so TearDown can put back exactly what the
  // process had when the test started.
  void SetUp() override {
    TempDirTest::SetUp();
    m_name = QCoreApplication::applicationName();
    m_home = qgetenv("HOME");
    m_config = qgetenv("XDG_CONFIG_HOME");
    // qgetenv gives an empty array both for an unset variable and for one set to an empty string,
    // so this flag keeps the difference for TearDown.
    m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    // The expected paths below all contain "Velmaron", so the application name must be fixed for
    // the duration of each test whatever the test runner set it to.
    QCoreApplication::setApplicationName(QStringLiteral("Velmaron"));
  }
  // Restores the application name and environment so that later tests in the same process see the
  // settings they started with.
  void TearDown() override {
    QCoreApplication::setApplicationName(m_name);
    qputenv("HOME", m_home);
    // An originally unset XDG_CONFIG_HOME is removed again rather than left as an empty string.
    if (m_hadConfig)
      qputenv("XDG_CONFIG_HOME", m_config);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }

 private:
  QString m_name;
  QByteArray m_home, m_config;
  bool m_hadConfig = false;
};

#ifdef Q_OS_LINUX
// Linux only: there Qt's configuration location follows XDG_CONFIG_HOME and falls back to
// $HOME/.config when it is unset, which is what both checks rely on.
TEST_F(SettingsLocation, FileInTheProgramsOwnConfigurationFolder) {
  // As the README says: ~/.config/Velmaron/deployment.json.
  qunsetenv("XDG_CONFIG_HOME");
  // With HOME set to the temporary folder, for example /tmp/t, the expected file is
  // /tmp/t/.config/Velmaron/deployment.json.
  qputenv("HOME", QFile::encodeName(path()));
  EXPECT_EQ(cloud::DeploymentSettings::defaultConfigFile(), path() + QStringLiteral("/.config/Velmaron/deployment.json"));

  // Once XDG_CONFIG_HOME is set it takes over from HOME, so the same call now answers with the
  // folder "elsewhere" inside the temporary folder.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("elsewhere"))));
  EXPECT_EQ(cloud::DeploymentSettings::defaultConfigFile(),
            path(QStringLiteral("elsewhere/Velmaron/deployment.json")));
}
#endif

// Writes a settings file where the configuration home points and checks that load() takes
// dataFolder from it without being given a path.
TEST_F(SettingsLocation, SettingsOfTheDefaultFileAreRead) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(path()));
  // mkpath creates every missing parent folder; QFile::open would fail on a file inside a folder
  // that does not exist.
  QDir().mkpath(path(QStringLiteral("Velmaron")));
  QFile file(path(QStringLiteral("Velmaron/deployment.json")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"dataFolder": "/srv/club"})");
  // Closing flushes the written bytes, so load() reads the complete JSON rather than an empty
  // file.
  file.close();
  EXPECT_EQ(cloud::DeploymentSettings::load().dataFolder, QStringLiteral("/srv/club"));
}

// Each message is checked by fragments it must contain, so the wording around those fragments can
// change without breaking the test.
TEST(StartupMessages, SayWhatFailedWhereAndWhatToDo) {
  const QString db = app::databaseFailureMessage(QStringLiteral("/home/awa/.local/share/Velmaron/velmaron.db"),
                                                 QStringLiteral("file is not a database"));
  const QString settings =
      app::settingsFailureMessage(QStringLiteral("FormatException: Fichier de déploiement /x/deployment.json invalide"));
  // Each pair holds a built message and every fragment that must appear in it; some messages are
  // built inline here because they are only needed once.
  const std::pair<QString, QStringList> cases[] = {
      {db,
       {QStringLiteral("Velmaron n’a pas pu démarrer : la base de données du club ne peut pas être ouverte."),
        QStringLiteral("Fichier : /home/awa/.local/share/Velmaron/velmaron.db"),
        QStringLiteral("déplacez-le dans un autre dossier (Velmaron démarrera alors avec une base vide)"),
        QStringLiteral("remplacez-le par une copie de sauvegarde"), QStringLiteral("Détail : file is not a database")}},
      {settings,
       {QStringLiteral("Velmaron n’a pas pu démarrer : le fichier des réglages de déploiement ne peut pas être lu."),
        QStringLiteral("/x/deployment.json"), QStringLiteral("Corrigez ce fichier")}},
      {app::dataFolderNotWritableMessage(QStringLiteral("/media/club")),
       {QStringLiteral("Velmaron n’a pas pu démarrer : le dossier des données du club ne peut pas être modifié."),
        QStringLiteral("Dossier : /media/club"), QStringLiteral("lecture seule"),
        QStringLiteral("Les fichiers qu’il contient ne sont pas en cause.")}},
      {app::dataFolderInUseMessage(QStringLiteral("/media/club")),
       {QStringLiteral("Velmaron n’a pas pu démarrer : le dossier des données du club est déjà utilisé par un autre "
                       "Velmaron ouvert."),
        QStringLiteral("Dossier : /media/club"), QStringLiteral("fermez-le puis relancez Velmaron")}},
      {app::backendFailureMessage(QStringLiteral("[auth/unavailable] hors ligne")),
       {QStringLiteral("Velmaron n’a pas pu démarrer :\n[auth/unavailable] hors ligne")}},
      {app::windowFailureMessage(), {QStringLiteral("la fenêtre principale ne peut pas être créée")}},
  };
  // On a failure the whole message is printed, followed by the fragment that was missing from it.
  for (const auto& [message, parts] : cases)
    for (const QString& part : parts) EXPECT_TRUE(message.contains(part)) << message.toStdString() << "\n-- " << part.toStdString();
  // A folder that cannot be written to is not a damaged file: nothing says to move
  // the database away (which would start an empty club).
  for (const QString& folder : {app::dataFolderNotWritableMessage(QStringLiteral("/media/club")),
                                app::dataFolderInUseMessage(QStringLiteral("/media/club"))}) {
    // Both folder messages are checked for the advice to move the file away and for the mention of
    // an empty database, which appear in the database message only.
    EXPECT_FALSE(folder.contains(QStringLiteral("déplacez"))) << folder.toStdString();
    EXPECT_FALSE(folder.contains(QStringLiteral("base vide"))) << folder.toStdString();
  }
}

// Every code of the document store reads as a French sentence for the user, while
// the store's own description stays with the error.
TEST(StoreErrorMessages, EveryCodeHasItsFrenchSentence) {
  // One entry per code of the store, plus "no-such-code", which must fall back to the same
  // sentence as "unknown".
  const std::pair<const char*, QString> cases[] = {
      {"aborted",
       QStringLiteral("L’opération a été interrompue par une autre modification des mêmes données, faite au même "
                      "moment. Réessayez.")},
      {"already-exists", QStringLiteral("Cet enregistrement existe déjà.")},
      {"cancelled", QStringLiteral("L’opération a été annulée.")},
      {"data-loss", QStringLiteral("Des données enregistrées sont illisibles ou ont été perdues.")},
      {"deadline-exceeded",
       QStringLiteral("La base de données n’a pas répondu à temps. Vérifiez la connexion, puis réessayez.")},
      {"failed-precondition", QStringLiteral("L’opération n’est pas possible dans l’état actuel de la base de données.")},
      {"internal", QStringLiteral("Une erreur interne de la base de données a empêché l’opération.")},
      {"invalid-argument", QStringLiteral("La demande adressée à la base de données n’est pas valide.")},
      {"not-found", QStringLiteral("L’enregistrement demandé est introuvable.")},
      {"out-of-range", QStringLiteral("La demande sort des limites admises par la base de données.")},
      {"permission-denied", QStringLiteral("Vous n’avez pas les droits nécessaires pour cette opération.")},
      {"resource-exhausted",
       QStringLiteral("La base de données a atteint une limite (quota ou espace disque). Réessayez plus tard.")},
      {"unauthenticated", QStringLiteral("La session n’est plus valide : reconnectez-vous.")},
      {"unavailable", QStringLiteral("La base de données est momentanément indisponible. Réessayez dans un instant.")},
      {"unimplemented", QStringLiteral("Cette opération n’est pas prise en charge par la base de données.")},
      {"unknown", QStringLiteral("Une erreur inconnue de la base de données a empêché l’opération.")},
      {"no-such-code", QStringLiteral("Une erreur inconnue de la base de données a empêché l’opération.")},
  };
  for (const auto& [code, sentence] : cases) {
    // Tags every failure inside this iteration with the code being checked.
    SCOPED_TRACE(code);
    const QString detail = QStringLiteral("Transaction contention on clubs/c1/attendance/a1.");
    // The same English detail is passed for every code, so only the code decides the French
    // sentence.
    const platform::CloudException e = store::storeError(QString::fromLatin1(code), detail);
    EXPECT_EQ(e.code(), QString::fromLatin1(code));
    EXPECT_EQ(e.message(), sentence);
    // text() joins the prefix and the sentence, for example "[firestore/aborted] L’opération a été
    // interrompue…".
    EXPECT_EQ(e.text(), QStringLiteral("[firestore/%1] ").arg(QString::fromLatin1(code)) + sentence);
    EXPECT_EQ(e.detail(), detail);
  }
  // The link that creates a missing index of the cloud store is kept for whoever
  // administers the project.
  const platform::CloudException index = store::storeError(
      store::codes::failedPrecondition,
      QStringLiteral("The query requires an index. You can create it here: https://console.example/create?i=1"));
  // The link found in the store's detail is appended to the French sentence after "Lien : ", while
  // the rest of the English detail stays out of the message.
  EXPECT_EQ(index.message(), QStringLiteral("L’opération n’est pas possible dans l’état actuel de la base de "
                                            "données. Lien : https://console.example/create?i=1"));
}

}  // namespace

// Where the program reads its settings, and the messages of a start-up that fails.
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "app/startup_failure.h"
#include "platform/cloud/deployment_settings.h"
#include "support/temp_dir.h"

namespace {

class SettingsLocation : public testsupport::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    m_name = QCoreApplication::applicationName();
    m_home = qgetenv("HOME");
    m_config = qgetenv("XDG_CONFIG_HOME");
    m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    QCoreApplication::setApplicationName(QStringLiteral("Velmaron"));
  }
  void TearDown() override {
    QCoreApplication::setApplicationName(m_name);
    qputenv("HOME", m_home);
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
TEST_F(SettingsLocation, FileInTheProgramsOwnConfigurationFolder) {
  // As the README says: ~/.config/Velmaron/deployment.json.
  qunsetenv("XDG_CONFIG_HOME");
  qputenv("HOME", QFile::encodeName(path()));
  EXPECT_EQ(cloud::DeploymentSettings::defaultConfigFile(), path() + QStringLiteral("/.config/Velmaron/deployment.json"));

  qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("elsewhere"))));
  EXPECT_EQ(cloud::DeploymentSettings::defaultConfigFile(),
            path(QStringLiteral("elsewhere/Velmaron/deployment.json")));
}
#endif

TEST_F(SettingsLocation, SettingsOfTheDefaultFileAreRead) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(path()));
  QDir().mkpath(path(QStringLiteral("Velmaron")));
  QFile file(path(QStringLiteral("Velmaron/deployment.json")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"dataFolder": "/srv/club"})");
  file.close();
  EXPECT_EQ(cloud::DeploymentSettings::load().dataFolder, QStringLiteral("/srv/club"));
}

TEST(StartupMessages, SayWhatFailedWhereAndWhatToDo) {
  const QString db = app::databaseFailureMessage(QStringLiteral("/home/awa/.local/share/Velmaron/velmaron.db"),
                                                 QStringLiteral("file is not a database"));
  const QString settings =
      app::settingsFailureMessage(QStringLiteral("FormatException: Fichier de déploiement /x/deployment.json invalide"));
  const std::pair<QString, QStringList> cases[] = {
      {db,
       {QStringLiteral("Velmaron n’a pas pu démarrer : la base de données du club ne peut pas être ouverte."),
        QStringLiteral("Fichier : /home/awa/.local/share/Velmaron/velmaron.db"),
        QStringLiteral("déplacez-le dans un autre dossier (Velmaron démarrera alors avec une base vide)"),
        QStringLiteral("remplacez-le par une copie de sauvegarde"), QStringLiteral("Détail : file is not a database")}},
      {settings,
       {QStringLiteral("Velmaron n’a pas pu démarrer : le fichier des réglages de déploiement ne peut pas être lu."),
        QStringLiteral("/x/deployment.json"), QStringLiteral("Corrigez ce fichier")}},
      {app::backendFailureMessage(QStringLiteral("[auth/unavailable] hors ligne")),
       {QStringLiteral("Velmaron n’a pas pu démarrer :\n[auth/unavailable] hors ligne")}},
      {app::windowFailureMessage(), {QStringLiteral("la fenêtre principale ne peut pas être créée")}},
  };
  for (const auto& [message, parts] : cases)
    for (const QString& part : parts) EXPECT_TRUE(message.contains(part)) << message.toStdString() << "\n-- " << part.toStdString();
}

}  // namespace

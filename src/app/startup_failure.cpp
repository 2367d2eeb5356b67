#include "app/startup_failure.h"

namespace app {

namespace {

const QString kHeading = QStringLiteral("Velmaron n’a pas pu démarrer");

}  // namespace

QString settingsFailureMessage(const QString& detail) {
  return kHeading + QStringLiteral(
                        " : le fichier des réglages de déploiement ne peut pas être lu.\n\n%1\n\n"
                        "Corrigez ce fichier, ou déplacez-le dans un autre dossier pour que Velmaron reprenne "
                        "ses réglages par défaut, puis relancez Velmaron.")
                        .arg(detail);
}

QString databaseFailureMessage(const QString& databaseFile, const QString& detail) {
  return kHeading + QStringLiteral(
                        " : la base de données du club ne peut pas être ouverte.\n\n"
                        "Fichier : %1\n\n"
                        "Si ce fichier est endommagé, fermez Velmaron puis déplacez-le dans un autre dossier "
                        "(Velmaron démarrera alors avec une base vide) ou remplacez-le par une copie de "
                        "sauvegarde, et relancez Velmaron.\n\n"
                        "Détail : %2")
                        .arg(databaseFile, detail);
}

QString backendFailureMessage(const QString& detail) {
  return kHeading + QStringLiteral(" :\n%1").arg(detail);
}

QString windowFailureMessage() { return kHeading + QStringLiteral(" : la fenêtre principale ne peut pas être créée."); }

}  // namespace app

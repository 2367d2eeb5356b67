/*
 * Builds the French messages shown when start-up cannot go on. Each begins with the same heading,
 * followed by a colon and the cause, then what the user can do. The file, folder or detail is
 * substituted into the message's placeholders.
 */
#include "app/startup_failure.h"

namespace app {

namespace {

// Shared opening of every message; each function appends its own text directly after it, so that
// text starts with a space and a colon.
const QString kHeading = QStringLiteral("Velmaron n’a pas pu démarrer");

}  // namespace

QString settingsFailureMessage(const QString& detail) {
  return kHeading + QStringLiteral(
                        " : le fichier des réglages de déploiement ne peut pas être lu.\n\n%1\n\n"
                        "Corrigez ce fichier, ou déplacez-le dans un autre dossier pour que Velmaron reprenne "
                        "ses réglages par défaut, puis relancez Velmaron.")
                        .arg(detail);
}

// Two-argument arg fills %1 with the file and %2 with the detail in one pass, so a detail that
// itself contains %1 or %2 is not substituted again.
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

QString dataFolderNotWritableMessage(const QString& folder) {
  return kHeading + QStringLiteral(
                        " : le dossier des données du club ne peut pas être modifié.\n\n"
                        "Dossier : %1\n\n"
                        "Velmaron enregistre le club dans ce dossier : vérifiez qu’il n’est pas en lecture seule "
                        "et que votre compte a le droit d’y écrire, puis relancez Velmaron. Les fichiers qu’il "
                        "contient ne sont pas en cause.")
                        .arg(folder);
}

QString dataFolderInUseMessage(const QString& folder) {
  return kHeading + QStringLiteral(
                        " : le dossier des données du club est déjà utilisé par un autre Velmaron ouvert.\n\n"
                        "Dossier : %1\n\n"
                        "Un seul Velmaron à la fois peut travailler sur ce dossier. Continuez dans celui qui est "
                        "déjà ouvert, ou fermez-le puis relancez Velmaron.")
                        .arg(folder);
}

// No advice follows here: the detail alone, on its own line after the heading, says what went
// wrong.
QString backendFailureMessage(const QString& detail) {
  return kHeading + QStringLiteral(" :\n%1").arg(detail);
}

QString windowFailureMessage() { return kHeading + QStringLiteral(" : la fenêtre principale ne peut pas être créée."); }

}  // namespace app

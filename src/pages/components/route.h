#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <span>

namespace pages {

namespace routes {
Q_NAMESPACE
QML_NAMED_ELEMENT(Route)

// Every page the window can show. A page is opened by its route, never by the text
// of the entry or card that leads to it, so that renaming those texts moves nothing.
enum class Page {
  AuthGate,
  LoadingScreen,
  Welcome,
  Login,
  RegisterClub,
  AppShell,
  PresidentDashboard,
  SecretaryDashboard,
  TreasurerDashboard,
  TeamManagement,
  AddSecretary,
  AddTreasurer,
  Settings,
  Students,
  AddStudent,
  WhatsApp,
  WhatsAppMultiple,
  Attendance,
  Grades,
  GradeStudent,
  Finance,
  Cotisations,
  Paiements,
  FinancialStudentSheet,
  FinancialOperations,
  FinancialStatistics,
  Statistics,
  Backup,
};
Q_ENUM_NS(Page)

}  // namespace routes

using Route = routes::Page;

// Where a route's view lives: the view's file name and the URI of its QML module (the
// root module Velmaron, or the page folder's Velmaron.<Folder>).
struct RouteView {
  Route route;
  const char* file;
  const char* module;
};

// One row per route, in the order of the enumeration.
std::span<const RouteView> routeTable();

// Whether `route` is one of the enumeration's values (QML hands over plain numbers).
bool isKnown(Route route);
// The view's file name without its suffix ("LoginPage").
QString pageName(Route route);
// The route's view: qrc:/Velmaron/Finance/FinancePage.qml for Velmaron.Finance's FinancePage.
QUrl urlOf(Route route);

}  // namespace pages

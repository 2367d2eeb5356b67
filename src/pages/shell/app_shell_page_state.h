#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <optional>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "models/user_role.h"
#include "pages/components/club_value.h"
#include "pages/components/page_route.h"
#include "pages/components/session_access.h"

namespace pages {

// One rail entry: its label, its icon and the route of the page it opens.
struct SidebarItem {
  QString label;
  QString icon;
  Route route;
  friend bool operator==(const SidebarItem&, const SidebarItem&) = default;
};

// The signed-in workspace: the role's rail entries, the selected one and its page.
class AppShellPageState : public QObject, public SessionUser {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int role READ roleIndex WRITE setRoleIndex NOTIFY roleChanged)
  Q_PROPERTY(pages::ClubValue club READ club WRITE setClub NOTIFY clubChanged)
  Q_PROPERTY(QString clubName READ clubName NOTIFY clubChanged)
  Q_PROPERTY(QString roleLabel READ roleLabel NOTIFY roleChanged)
  Q_PROPERTY(QVariantList items READ itemList NOTIFY roleChanged)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
  Q_PROPERTY(QString currentLabel READ currentLabel NOTIFY selectionChanged)
  Q_PROPERTY(pages::PageRoute currentPage READ currentPage NOTIFY currentPageChanged)

 public:
  explicit AppShellPageState(QObject* parent = nullptr) : QObject(parent) {}

  models::UserRole role() const { return m_role; }
  int roleIndex() const { return static_cast<int>(m_role); }
  void setRoleIndex(int role);
  const ClubValue& club() const { return m_club; }
  void setClub(const ClubValue& club);
  QString clubName() const { return m_club.name(); }

  // The role's entries in rail order, without the sign-out entry that follows them.
  static std::vector<SidebarItem> itemsFor(models::UserRole role);
  static QString roleLabelFor(models::UserRole role);
  static const SidebarItem& logoutItem();
  const std::vector<SidebarItem>& items() const { return m_items; }
  QVariantList itemList() const;
  QString roleLabel() const { return roleLabelFor(m_role); }

  // The stored index when the role has that entry, else the home entry.
  int selectedIndex() const;
  int storedIndex() const { return m_storedIndex; }
  void setStoredIndex(int index);
  QString currentLabel() const;
  PageRoute currentPage() const { return pageFor(currentItem().route); }

  // The page of a route with the shell's club and role, made anew at each call; a
  // route that no entry opens is the home page.
  PageRoute pageFor(Route route) const;
  PageRoute homePage() const;
  static Route homeRouteFor(models::UserRole role);

  // A rail destination: the last one signs out, any other becomes the selection.
  Q_INVOKABLE void select(int index);

 Q_SIGNALS:
  void roleChanged();
  void clubChanged();
  void selectionChanged();
  // Only when the shown entry changes: the same entry keeps its page.
  void currentPageChanged();

 private:
  QCoro::Task<void> logout();
  void normalizeLater();
  void selectionMoved();
  const SidebarItem& currentItem() const;
  // The home entry is the same entry whatever the role: none stands for it.
  std::optional<Route> shownEntry() const;

  models::UserRole m_role = models::UserRole::president;
  ClubValue m_club;
  int m_storedIndex = 0;
  // Every role opens on its home entry.
  std::optional<Route> m_shownEntry;
  // The role's entries, kept so that the current one can be handed out by reference.
  std::vector<SidebarItem> m_items = itemsFor(m_role);
};

}  // namespace pages

#pragma once

#include <QElapsedTimer>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QStyleHints>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

#include "app/app_setup.h"
#include "pages/components/session_access.h"
#include "page_fixture.h"

namespace uitest {

// The program's real window over the session of PageTest, driven as a user
// would: mouse clicks at an item's centre and keys sent to the window.
class WindowTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    app::configureApplication();
    // The offscreen platform turns hover off; a desktop has it.
    m_hoverEffects = QGuiApplication::styleHints()->useHoverEffects();
    QGuiApplication::styleHints()->setUseHoverEffects(true);
  }

  void TearDown() override {
    m_engine.reset();
    drainEvents();
    QGuiApplication::styleHints()->setUseHoverEffects(m_hoverEffects);
    PageTest::TearDown();
  }

  // Loads the root view at `width` x `height` and waits until it is on screen.
  void openWindow(int width = 1280, int height = 800) {
    m_engine = std::make_unique<QQmlApplicationEngine>();
    pages::attachSession(*m_engine, session());
    ASSERT_TRUE(app::loadRootView(*m_engine));
    m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
    ASSERT_NE(m_window, nullptr);
    m_window->resize(width, height);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
  }

  QQuickWindow* window() const { return m_window; }

  // Whether `object`'s type is the QML type `name` or derives from it.
  static bool isA(const QObject* object, const char* name) {
    const QByteArray wanted(name);
    for (const QMetaObject* meta = object ? object->metaObject() : nullptr; meta; meta = meta->superClass()) {
      const QByteArray type(meta->className());
      if (type == wanted || type.startsWith(wanted + "_QMLTYPE_") || type.startsWith(wanted + "_QML_")) return true;
    }
    return false;
  }

  static bool hasAncestor(const QQuickItem* item, const char* type) {
    for (const QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem())
      if (isA(p, type)) return true;
    return false;
  }

  // Visible, not faded out, and not cut away by a clipping ancestor or the window.
  bool onScreen(const QQuickItem* item) const {
    if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0) return false;
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem* p = item; p; p = p->parentItem()) {
      if (p->opacity() <= 0.01) return false;
      if (p != item && p->clip()) rect &= p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
    }
    rect &= QRectF(0, 0, m_window->width(), m_window->height());
    return rect.width() >= 1 && rect.height() >= 1;
  }

  // Every item of the window, depth first.
  std::vector<QQuickItem*> items() const {
    std::vector<QQuickItem*> out;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
      out.push_back(item);
      for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(m_window->contentItem());
    return out;
  }

  QQuickItem* find(const std::function<bool(QQuickItem*)>& match) const {
    for (QQuickItem* item : items())
      if (onScreen(item) && match(item)) return item;
    return nullptr;
  }

  std::vector<QQuickItem*> findAll(const std::function<bool(QQuickItem*)>& match) const {
    std::vector<QQuickItem*> out;
    for (QQuickItem* item : items())
      if (onScreen(item) && match(item)) out.push_back(item);
    return out;
  }

  // A text on screen, optionally inside an item of type `within`.
  QQuickItem* text(const QString& text, const char* within = nullptr) const {
    return find([&](QQuickItem* item) {
      return item->inherits("QQuickText") && item->property("text").toString() == text &&
             (!within || hasAncestor(item, within));
    });
  }

  // The item of QML type `type` whose `property` is `value`.
  QQuickItem* typed(const char* type, const char* property = nullptr, const QVariant& value = {}) const {
    return find([&](QQuickItem* item) { return isA(item, type) && (!property || item->property(property) == value); });
  }

  QPoint centreOf(const QQuickItem* item) const {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  }

  // A missing item fails the test here rather than crashing it.
  void click(const QQuickItem* item) {
    if (!item) {
      ADD_FAILURE() << "nothing to click";
      return;
    }
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centreOf(item));
  }
  void hover(const QQuickItem* item) {
    if (!item) {
      ADD_FAILURE() << "nothing to hover";
      return;
    }
    QTest::mouseMove(m_window, centreOf(item));
  }
  void key(Qt::Key key) { QTest::keyClick(m_window, key); }

  // Presses Tab until the focus lies in an item that `match` accepts; false after
  // a whole round of the focus chain.
  bool tabTo(const std::function<bool(QQuickItem*)>& match) {
    for (int i = 0; i < 60; ++i) {
      key(Qt::Key_Tab);
      for (QQuickItem* f = m_window->activeFocusItem(); f; f = f->parentItem())
        if (match(f)) return true;
    }
    return false;
  }

  // The page on top of the window's page stack.
  QQuickItem* topPage() const {
    // Depth first: the window's stack comes before those inside its pages.
    for (QQuickItem* item : items())
      if (item->inherits("QQuickStackView")) return item->property("currentItem").value<QQuickItem*>();
    return nullptr;
  }

  // The page shown in the shell's content pane.
  QQuickItem* shellPage() const {
    QQuickItem* stack =
        find([](QQuickItem* item) { return item->inherits("QQuickStackView") && hasAncestor(item, "AppShellPage"); });
    return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
  }

  // Runs the event loop until the window has drawn again, so that what changed has
  // been laid out (a repeater's new items stand at the origin until then).
  void waitForFrame() {
    QSignalSpy drawn(m_window, &QQuickWindow::frameSwapped);
    m_window->update();
    EXPECT_TRUE(drawn.wait(static_cast<int>(testsupport::defaultConditionDeadline.count()))) << "no frame was drawn";
  }

  // The date picker's cell for `day` of the month it shows, once its grid is laid out.
  QQuickItem* dayCell(const QString& day) {
    waitForFrame();
    return find([&](QQuickItem* item) {
      return item->objectName() == QStringLiteral("dayCell") && item->property("text").toString() == day &&
             item->opacity() > 0.9;
    });
  }

  // Runs the event loop until `done` holds (see testsupport::waitUntil).
  template <typename Pred>
  [[nodiscard]] ::testing::AssertionResult waitFor(
      Pred done, std::string_view what = {}, std::chrono::milliseconds deadline = testsupport::defaultConditionDeadline,
      std::source_location where = std::source_location::current()) {
    return testsupport::waitUntil(done, what, deadline, where);
  }

  // Whether every popup shown has finished opening and none is closing: its items stand
  // where a click finds them.
  bool popupsAtRest() const {
    for (QQuickItem* item : items())
      if (item->inherits("QQuickPopupItem") && item->isVisible()) {
        const QObject* popup = item->parent();
        if (popup && popup->inherits("QQuickPopup") && !popup->property("opened").toBool()) return false;
      }
    return true;
  }

  // The rail lays its entries out again once the window has its size: wait for the entry.
  QQuickItem* railEntry(const QString& label) {
    QQuickItem* entry = nullptr;
    EXPECT_TRUE(waitFor([&] { return (entry = text(label, "NavigationRail")) != nullptr; }, "the rail's entry"))
        << label.toStdString();
    return entry;
  }

  // Whether the shell shows its page with its rail laid out: the rail's entries
  // are created on the layout pass after the shell appears.
  bool shellReady() const {
    return shellPage() != nullptr && settled() && text(QStringLiteral("Accueil"), "NavigationRail") != nullptr;
  }

  // Whether no page transition of either stack is running.
  bool settled() const {
    for (QQuickItem* item : items())
      if (item->inherits("QQuickStackView") && item->property("busy").toBool()) return false;
    return true;
  }

  std::unique_ptr<QQmlApplicationEngine> m_engine;
  QQuickWindow* m_window = nullptr;
  bool m_hoverEffects = false;
};

}  // namespace uitest

#pragma once

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace pages {

// The calendar of the date picker: the month shown, its day cells and the date
// chosen, kept between a first and a last date. Dates stay on the C++ side (cells
// carry their Julian day), so that no time zone shifts them on the way to QML.
class DatePickerState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY viewChanged)
  Q_PROPERTY(QString selectedText READ selectedText NOTIFY viewChanged)
  Q_PROPERTY(QVariantList days READ days NOTIFY viewChanged)
  Q_PROPERTY(QStringList weekDays READ weekDays CONSTANT)
  Q_PROPERTY(bool canGoBackMonth READ canGoBackMonth NOTIFY viewChanged)
  Q_PROPERTY(bool canGoForwardMonth READ canGoForwardMonth NOTIFY viewChanged)
  Q_PROPERTY(bool canGoBackYear READ canGoBackYear NOTIFY viewChanged)
  Q_PROPERTY(bool canGoForwardYear READ canGoForwardYear NOTIFY viewChanged)
  // The year list in place of the day grid, as the toolkit's own pickers offer it.
  Q_PROPERTY(bool choosingYear READ choosingYear NOTIFY viewChanged)
  Q_PROPERTY(QVariantList years READ years NOTIFY rangeChanged)
  Q_PROPERTY(int shownYear READ shownYear NOTIFY viewChanged)
  Q_PROPERTY(int shownYearIndex READ shownYearIndex NOTIFY viewChanged)

 public:
  explicit DatePickerState(QObject* parent = nullptr) : QObject(parent) {}

  // Sets the range and shows `initial`, clamped into it, as the chosen date.
  void setUp(const QDate& first, const QDate& initial, const QDate& last);

  const QDate& firstDate() const { return m_first; }
  const QDate& lastDate() const { return m_last; }
  const QDate& selected() const { return m_selected; }
  int shownYear() const { return m_year; }

  // "juin 2026".
  QString monthTitle() const;
  // The chosen date as dd/MM/yyyy.
  QString selectedText() const;
  // 42 cells from the Monday on or before the 1st: { day, key, inMonth, enabled, selected }.
  QVariantList days() const;
  QStringList weekDays() const;
  bool canGoBackMonth() const;
  bool canGoForwardMonth() const;
  bool canGoBackYear() const { return canShow(m_year - 1, m_month); }
  bool canGoForwardYear() const { return canShow(m_year + 1, m_month); }

  bool choosingYear() const { return m_choosingYear; }
  // Every year of the range, first to last. It changes with the range only, so that
  // the list keeps its place while the month moves.
  QVariantList years() const;
  // The shown year's place in `years`.
  int shownYearIndex() const { return m_year - m_first.year(); }

  // Shows the year list, or the day grid again.
  Q_INVOKABLE void toggleYearList();
  // Shows the shown month of `year` (the nearest month in the range) in the day grid.
  Q_INVOKABLE void chooseYear(int year);

  Q_INVOKABLE void previousMonth();
  Q_INVOKABLE void nextMonth();
  // A year back or forward; a month outside the range gives way to the nearest one inside.
  Q_INVOKABLE void previousYear();
  Q_INVOKABLE void nextYear();
  // Chooses the cell's date when it lies in the range.
  Q_INVOKABLE void choose(qint64 key);
  // Hands the chosen date on through `accepted`.
  Q_INVOKABLE void confirm();

 Q_SIGNALS:
  void viewChanged();
  void rangeChanged();
  void accepted(const QDate& date);

 private:
  bool canShow(int year, int month) const;
  void show(int year, int month);

  QDate m_first{1900, 1, 1};
  QDate m_last{2100, 12, 31};
  QDate m_selected;
  int m_year = 2000;
  int m_month = 1;
  bool m_choosingYear = false;
};

}  // namespace pages

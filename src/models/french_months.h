#pragma once

#include <QString>
#include <array>

namespace models {

// Month names as the club writes them on references and documents, January first.
inline const std::array<QString, 12>& frenchMonthNames() {
  static const std::array<QString, 12> names = {
      QStringLiteral("Janvier"), QStringLiteral("Février"),  QStringLiteral("Mars"),
      QStringLiteral("Avril"),   QStringLiteral("Mai"),      QStringLiteral("Juin"),
      QStringLiteral("Juillet"), QStringLiteral("Août"),     QStringLiteral("Septembre"),
      QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre"),
  };
  return names;
}

// The name of month 1 to 12; the empty text outside that range.
inline QString frenchMonthName(int month) {
  if (month < 1 || month > 12) return {};
  return frenchMonthNames()[static_cast<std::size_t>(month - 1)];
}

// "<Mois> <année>", the reference of a monthly fee: "Mars 2026".
inline QString monthReference(int month, int year) {
  return frenchMonthName(month) + u' ' + QString::number(year);
}

}  // namespace models

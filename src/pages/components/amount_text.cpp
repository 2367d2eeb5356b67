#include "pages/components/amount_text.h"

namespace pages {

QString groupedDigits(std::int64_t amount) {
  const bool negative = amount < 0;
  // Through unsigned so that the smallest value keeps its digits.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
  const QString digits = QString::number(magnitude);
  QString grouped;
  grouped.reserve(digits.size() + digits.size() / 3 + 1);
  if (negative) grouped += u'-';
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += u' ';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace pages

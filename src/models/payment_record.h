#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "models/local_date_time.h"
#include "platform/store/value.h"

namespace models {

// The natural keys of the payment records: the member's season, and for some kinds
// what in it was paid for. Built with designated initialisers, so that two parts are
// never given in each other's place.
struct SeasonPaymentKey {
  QString clubId;
  QString studentId;
  QString season;
};
struct TrainingPaymentKey {
  QString clubId;
  QString studentId;
  QString season;
  std::int64_t month = 0;
  std::int64_t year = 0;
};
struct GradePaymentKey {
  QString clubId;
  QString studentId;
  QString season;
  QString grade;  // the fee table key paid for
};
struct BeltPaymentKey {
  QString clubId;
  QString studentId;
  QString season;
  QString belt;  // the fee table key paid for
};

// A part of a key after the member's season: the field it is stored under and the
// key's member holding it (a text, compared trimmed, or a whole number).
template <typename Key, typename Part>
struct KeyPart {
  QStringView name;
  Part Key::*member;
};

// A member's payment record of one kind: its key, then what was paid in total for it.
// `Kind` describes the kind:
//   Key         its key, a struct beginning with clubId, studentId and season;
//   collection  the club's collection holding the records, clubs/{clubId}/{collection};
//   parts       a tuple of the KeyParts after the season, in their stored order.
// The stored fields are the key's, in that order, then amount, paidAt, recordedBy and
// paid. A record lives under a store-generated id, drawn when its key is first paid.
template <typename Kind>
struct PaymentRecord : Kind::Key {
  using Key = typename Kind::Key;

  QString id;
  std::int64_t amount = 0;
  LocalDateTime paidAt;
  QString recordedBy;
  bool paid = false;

  const Key& key() const { return *this; }

  store::Map toMap() const;
  static PaymentRecord fromMap(const QString& id, const store::Map& map);

  friend bool operator==(const PaymentRecord& a, const PaymentRecord& b) {
    return a.keyFields() == b.keyFields() && a.id == b.id && a.amount == b.amount && a.paidAt == b.paidAt &&
           a.recordedBy == b.recordedBy && a.paid == b.paid;
  }

 private:
  auto keyFields() const {
    return std::apply(
        [this](const auto&... part) {
          return std::tie(this->clubId, this->studentId, this->season, this->*part.member...);
        },
        Kind::parts);
  }
};

// The stored field names of a kind's records, in the order toMap writes them.
template <typename Kind>
constexpr auto paymentRecordFields() {
  constexpr std::size_t parts = std::tuple_size_v<decltype(Kind::parts)>;
  std::array<QStringView, parts + 7> names{};
  names[0] = u"clubId";
  names[1] = u"studentId";
  names[2] = u"season";
  [&names]<std::size_t... I>(std::index_sequence<I...>) {
    ((names[I + 3] = std::get<I>(Kind::parts).name), ...);
  }(std::make_index_sequence<parts>{});
  names[parts + 3] = u"amount";
  names[parts + 4] = u"paidAt";
  names[parts + 5] = u"recordedBy";
  names[parts + 6] = u"paid";
  return names;
}

// The kinds. Licence and insurance, and registration, keep one record per season.
struct SeasonPaymentKind {
  using Key = SeasonPaymentKey;
  static constexpr std::tuple<> parts{};
};
struct InsurancePaymentKind : SeasonPaymentKind {
  static constexpr QStringView collection = u"insurance_payments";
};
struct RegistrationPaymentKind : SeasonPaymentKind {
  static constexpr QStringView collection = u"registration_payments";
};
// The training fee of one month of one year, recorded in a season.
struct TrainingPaymentKind {
  using Key = TrainingPaymentKey;
  static constexpr QStringView collection = u"training_payments";
  static constexpr std::tuple parts{KeyPart{u"month", &Key::month}, KeyPart{u"year", &Key::year}};
};
// One grade examination, and one belt examination, in a season.
struct GradePaymentKind {
  using Key = GradePaymentKey;
  static constexpr QStringView collection = u"grade_payments";
  static constexpr std::tuple parts{KeyPart{u"grade", &Key::grade}};
};
struct BeltPaymentKind {
  using Key = BeltPaymentKey;
  static constexpr QStringView collection = u"belt_payments";
  static constexpr std::tuple parts{KeyPart{u"belt", &Key::belt}};
};

using InsurancePayment = PaymentRecord<InsurancePaymentKind>;
using RegistrationPayment = PaymentRecord<RegistrationPaymentKind>;
using TrainingPayment = PaymentRecord<TrainingPaymentKind>;
using GradePayment = PaymentRecord<GradePaymentKind>;
using BeltPayment = PaymentRecord<BeltPaymentKind>;

extern template struct PaymentRecord<InsurancePaymentKind>;
extern template struct PaymentRecord<RegistrationPaymentKind>;
extern template struct PaymentRecord<TrainingPaymentKind>;
extern template struct PaymentRecord<GradePaymentKind>;
extern template struct PaymentRecord<BeltPaymentKind>;

}  // namespace models

/*
 * Serialises every payment record kind with one template. toMap writes the season key, then the
 * kind's parts, then the four payment fields. fromMap finds all keys in one pass with
 * read::fields, in the order given by paymentRecordFields, and reads each value by its index. The
 * explicit instantiations at the end supply the definitions that the header's extern templates
 * point to.
 */
#include "models/payment_record.h"

#include <type_traits>
#include <utility>

#include "models/map_reading.h"

namespace models {

namespace {

// Chooses the reader from the part's type when compiling: a text part reads as empty when missing,
// and a number part reads as 0.
template <typename Key, typename Part>
void readPart(Key& key, const KeyPart<Key, Part>& part, const store::Value* value) {
  if constexpr (std::is_same_v<Part, QString>) {
    key.*part.member = read::text(value, part.name);
  } else {
    key.*part.member = read::integer(value, part.name);
  }
}

}  // namespace

template <typename Kind>
store::Map PaymentRecord<Kind>::toMap() const {
  store::Map map{
      {QStringLiteral("clubId"), this->clubId},
      {QStringLiteral("studentId"), this->studentId},
      {QStringLiteral("season"), this->season},
  };
  // Inserts the parts in tuple order; for the season kinds the tuple is empty and nothing is
  // inserted here.
  std::apply([&](const auto&... part) { (map.insert(part.name.toString(), this->*part.member), ...); }, Kind::parts);
  map.insert(QStringLiteral("amount"), amount);
  map.insert(QStringLiteral("paidAt"), paidAt.toIsoText());
  map.insert(QStringLiteral("recordedBy"), recordedBy);
  map.insert(QStringLiteral("paid"), paid);
  return map;
}

template <typename Kind>
PaymentRecord<Kind> PaymentRecord<Kind>::fromMap(const QString& id, const store::Map& map) {
  // Static constexpr, so the key names are built once when compiling.
  static constexpr auto keys = paymentRecordFields<Kind>();
  constexpr std::size_t parts = std::tuple_size_v<decltype(Kind::parts)>;
  const auto found = read::fields(map, keys);
  PaymentRecord p;
  p.id = id;
  p.clubId = read::text(found[0], keys[0]);
  p.studentId = read::text(found[1], keys[1]);
  p.season = read::text(found[2], keys[2]);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (readPart(static_cast<Key&>(p), std::get<I>(Kind::parts), found[I + 3]), ...);
  }(std::make_index_sequence<parts>{});
  p.amount = read::amount(found[parts + 3], keys[parts + 3]);
  p.paidAt = read::dateTime(found[parts + 4], keys[parts + 4]);
  p.recordedBy = read::text(found[parts + 5], keys[parts + 5]);
  p.paid = read::boolean(found[parts + 6], keys[parts + 6], false);
  return p;
}

template struct PaymentRecord<InsurancePaymentKind>;
template struct PaymentRecord<RegistrationPaymentKind>;
template struct PaymentRecord<TrainingPaymentKind>;
template struct PaymentRecord<GradePaymentKind>;
template struct PaymentRecord<BeltPaymentKind>;

}  // namespace models

/*
 * Checks that each of five payment services keeps one stored record per key and adds every later
 * payment to that record's amount. It also checks how the record models write and read their maps,
 * and how receipts are stored. Each `*Kind` struct tells the shared cases which service, record
 * type and collection to use, and how to turn a season and an optional third key part into a
 * `recordPayment` or `getPayment` call. `PaymentRecordTest` wraps those calls into blocking `pay`
 * and `find` helpers over a fresh embedded store. The typed suites then run every case once per
 * kind, or once per kind whose key has a third part.
 */
#include <gtest/gtest.h>

#include "models/payment_receipt.h"
#include "models/payment_record.h"
#include "platform/core/errors.h"
#include "services/payment_receipt_service.h"
#include "services/payment_record_service.h"
#include "store_fixture.h"

namespace {

using models::LocalDateTime;
using store::Map;
using store::Value;

// Dereferences the parse result unchecked, so every literal passed here must be a time that
// `LocalDateTime::parse` accepts.
LocalDateTime at(const char* iso) { return *LocalDateTime::parse(QString::fromLatin1(iso)); }

// How each kind of payment record is keyed. `part` is the key's third part (a month,
// a grade key, a belt key), which the season-only kinds ignore.
struct InsuranceKind {
  using Service = services::InsurancePaymentService;
  using Record = models::InsurancePayment;
  // The club subcollection the service writes to; the cases read it raw through `clubCollection`
  // to count documents and inspect what was stored.
  static inline const QString collection = QStringLiteral("insurance_payments");
  // A season-only key, so the blank-key case passes no third part for this kind.
  static constexpr bool hasPart = false;
  // The key the shared cases pay for when they name no season or part.
  static models::SeasonPaymentKey key() { return {.clubId = "C1", .studentId = "S1", .season = "2025-2026"}; }
  // Field names in the order `toMap` must write them; the format case compares them against the
  // map's keys and then corrupts each one in turn.
  static std::vector<QString> keys() {
    return {"clubId", "studentId", "season", "amount", "paidAt", "recordedBy", "paid"};
  }
  // The third-part argument is ignored and club and student are fixed to C1/S1, so only the season
  // selects the record.
  static QCoro::Task<Record> record(Service& s, std::int64_t amount, QString season, QString, LocalDateTime paidAt,
                                    QString by) {
    return s.recordPayment({.clubId = "C1", .studentId = "S1", .season = season}, amount, paidAt, by);
  }
  // Builds the same key as `record`, so a `find` with the same season reaches the record that
  // `pay` wrote.
  static QCoro::Task<std::optional<Record>> lookup(Service& s, QString season, QString) {
    return s.getPayment({.clubId = "C1", .studentId = "S1", .season = season});
  }
};

struct RegistrationKind {
  using Service = services::RegistrationPaymentService;
  using Record = models::RegistrationPayment;
  static inline const QString collection = QStringLiteral("registration_payments");
  static constexpr bool hasPart = false;
  // Registration records share the insurance key and field list, so every shared case expects
  // identical shapes from both services.
  static models::SeasonPaymentKey key() { return InsuranceKind::key(); }
  static std::vector<QString> keys() { return InsuranceKind::keys(); }
  static QCoro::Task<Record> record(Service& s, std::int64_t amount, QString season, QString, LocalDateTime paidAt,
                                    QString by) {
    return s.recordPayment({.clubId = "C1", .studentId = "S1", .season = season}, amount, paidAt, by);
  }
  static QCoro::Task<std::optional<Record>> lookup(Service& s, QString season, QString) {
    return s.getPayment({.clubId = "C1", .studentId = "S1", .season = season});
  }
};

// A month given as text by the shared cases; March when none is given.
int monthOf(const QString& month) { return month.isEmpty() ? 3 : month.trimmed().toInt(); }

struct TrainingKind {
  using Service = services::TrainingPaymentService;
  using Record = models::TrainingPayment;
  static inline const QString collection = QStringLiteral("training_payments");
  // The month is the third key part, so the keyed suite also runs over this kind.
  static constexpr bool hasPart = true;
  // Month 3 is what `monthOf` returns for an empty part, so default `pay` and `find` calls address
  // exactly this key.
  static models::TrainingPaymentKey key() {
    return {.clubId = "C1", .studentId = "S1", .season = "2025-2026", .month = 3, .year = 2026};
  }
  static std::vector<QString> keys() {
    return {"clubId", "studentId", "season", "month", "year", "amount", "paidAt", "recordedBy", "paid"};
  }
  // The month text is trimmed and parsed, so "  5 " becomes 5; the year is always 2026 here.
  static QCoro::Task<Record> record(Service& s, std::int64_t amount, QString season, QString month,
                                    LocalDateTime paidAt, QString by) {
    return s.recordPayment({.clubId = "C1", .studentId = "S1", .season = season, .month = monthOf(month), .year = 2026},
                           amount, paidAt, by);
  }
  // Uses the same `monthOf` reading as `record`, so equal month text reaches the same record.
  static QCoro::Task<std::optional<Record>> lookup(Service& s, QString season, QString month) {
    return s.getPayment({.clubId = "C1", .studentId = "S1", .season = season, .month = monthOf(month), .year = 2026});
  }
};

struct GradeKind {
  using Service = services::GradePaymentService;
  using Record = models::GradePayment;
  static inline const QString collection = QStringLiteral("grade_payments");
  static constexpr bool hasPart = true;
  // "Jaune" is also the fallback for an empty part in `record` and `lookup`, keeping default calls
  // on this key.
  static models::GradePaymentKey key() {
    return {.clubId = "C1", .studentId = "S1", .season = "2025-2026", .grade = "Jaune"};
  }
  static std::vector<QString> keys() {
    return {"clubId", "studentId", "season", "grade", "amount", "paidAt", "recordedBy", "paid"};
  }
  static QCoro::Task<Record> record(Service& s, std::int64_t amount, QString season, QString grade,
                                    LocalDateTime paidAt, QString by) {
    // The grade is passed untrimmed; the blank-key case relies on the service itself to trim it.
    return s.recordPayment(
        {.clubId = "C1", .studentId = "S1", .season = season, .grade = grade.isEmpty() ? "Jaune" : grade}, amount,
        paidAt, by);
  }
  static QCoro::Task<std::optional<Record>> lookup(Service& s, QString season, QString grade) {
    return s.getPayment({.clubId = "C1", .studentId = "S1", .season = season, .grade = grade.isEmpty() ? "Jaune" : grade});
  }
};

struct BeltKind {
  using Service = services::BeltPaymentService;
  using Record = models::BeltPayment;
  static inline const QString collection = QStringLiteral("belt_payments");
  static constexpr bool hasPart = true;
  // "9e KUP" is also the fallback for an empty part below, so default calls hit this key.
  static models::BeltPaymentKey key() {
    return {.clubId = "C1", .studentId = "S1", .season = "2025-2026", .belt = "9e KUP"};
  }
  static std::vector<QString> keys() {
    return {"clubId", "studentId", "season", "belt", "amount", "paidAt", "recordedBy", "paid"};
  }
  static QCoro::Task<Record> record(Service& s, std::int64_t amount, QString season, QString belt, LocalDateTime paidAt,
                                    QString by) {
    return s.recordPayment(
        {.clubId = "C1", .studentId = "S1", .season = season, .belt = belt.isEmpty() ? "9e KUP" : belt}, amount,
        paidAt, by);
  }
  static QCoro::Task<std::optional<Record>> lookup(Service& s, QString season, QString belt) {
    return s.getPayment({.clubId = "C1", .studentId = "S1", .season = season, .belt = belt.isEmpty() ? "9e KUP" : belt});
  }
};

// Fixture shared by all five kinds; `Kind` supplies the service, record type and call shapes.
template <typename Kind>
class PaymentRecordTest : public financetest::StoreTest {
 protected:
  using Service = typename Kind::Service;
  using Record = typename Kind::Record;

  // The raw collection for this kind in club C1, used to count and read documents without going
  // through the service.
  store::CollectionReference records() { return clubCollection(Kind::collection); }
  // With defaults, this pays for the kind's `key()` at a fixed time as user U1, and blocks until
  // the coroutine finishes.
  Record pay(Service& s, std::int64_t amount, const QString& season = "2025-2026", const QString& part = {},
             const char* when = "2026-03-05T10:00:00.000", const QString& by = "U1") {
    return testsupport::wait(Kind::record(s, amount, season, part, at(when), by));
  }
  // Returns `std::nullopt` when no record exists under the key built from `season` and `part`.
  std::optional<Record> find(Service& s, const QString& season = "2025-2026", const QString& part = {}) {
    return testsupport::wait(Kind::lookup(s, season, part));
  }
};

using Kinds = ::testing::Types<InsuranceKind, RegistrationKind, TrainingKind, GradeKind, BeltKind>;
// Every `TYPED_TEST` of this suite runs once for each of the five kinds.
TYPED_TEST_SUITE(PaymentRecordTest, Kinds);

// Pays 5000 and then 7000 on the same key. A single document must result, with amount 5000 + 7000
// = 12000 and with `paidAt` and `recordedBy` taken from the later payment.
TYPED_TEST(PaymentRecordTest, APaymentInTwoPartsLeavesOneRecordWithTheTotal) {
  typename TypeParam::Service service(this->db());
  const auto first = this->pay(service, 5000, "2025-2026", {}, "2026-03-05T10:00:00.000", "U1");
  const auto second = this->pay(service, 7000, "2025-2026", {}, "2026-03-20T16:30:00.250", "U2");
  const auto docs = this->all(this->records());
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(first.amount, 5000);
  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(second.id, docs.front().id());
  EXPECT_EQ(second.amount, 12000);
  EXPECT_EQ(second.paidAt, at("2026-03-20T16:30:00.250"));
  EXPECT_EQ(second.recordedBy, "U2");
  EXPECT_TRUE(second.paid);
  // The stored document must equal the returned record's map, so what the service returns is what
  // it wrote.
  EXPECT_EQ(docs.front().data(), second.toMap());
  EXPECT_EQ(this->find(service), second);
}

// The record written by `pay` must carry the key fields of `key()`, the generated id and the paid
// amount, whether read from the reply, from the raw document or through `getPayment`.
TYPED_TEST(PaymentRecordTest, ARecordReadsBackWithItsKeyIdAndAmount) {
  typename TypeParam::Service service(this->db());
  const auto written = this->pay(service, 5000, "2025-2026", {}, "2026-03-05T10:00:00.000", "U1");
  typename TypeParam::Record expected;
  // Assigns only the key base of the record, filling its key fields from the kind's default key.
  static_cast<typename TypeParam::Record::Key&>(expected) = TypeParam::key();
  expected.id = written.id;
  expected.amount = 5000;
  expected.paidAt = at("2026-03-05T10:00:00.000");
  expected.recordedBy = "U1";
  expected.paid = true;
  EXPECT_EQ(written, expected);
  EXPECT_EQ(TypeParam::Record::fromMap(written.id, this->stored(this->records().doc(written.id))), expected);
  EXPECT_EQ(testsupport::wait(service.getPayment(TypeParam::key())), expected);
}

// The season is padded with a leading space and a trailing no-break space. For keyed kinds the
// part is "  5 ", which is month 5 or the literal grade or belt text "  5 ".
TYPED_TEST(PaymentRecordTest, KeysTypedWithBlanksFindTheirRecordAgain) {
  typename TypeParam::Service service(this->db());
  const QString part = TypeParam::hasPart ? QStringLiteral("  5 ") : QString();
  const auto first = this->pay(service, 5000, " 2025-2026\u00a0", part.isEmpty() ? QString() : part);
  // The stored season must come back trimmed, so the service normalises keys before writing.
  EXPECT_EQ(first.season, "2025-2026");
  EXPECT_EQ(this->stored(this->records().doc(first.id)).value("season"), Value("2025-2026"));
  // Pays again with a differently padded season and a trimmed part. It must reach the same record:
  // 5000 + 1000 = 6000.
  const auto second = this->pay(service, 1000, "2025-2026 ", part.isEmpty() ? QString() : part.trimmed());
  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(second.amount, 6000);
  // A tab before the season must still find the record.
  EXPECT_EQ(this->find(service, "\t2025-2026", part)->id, first.id);
  EXPECT_EQ(this->all(this->records()).size(), 1u);
}

// Only the season is varied here: two seasons give two documents, and a season never paid reads as
// empty.
TYPED_TEST(PaymentRecordTest, AnotherSeasonOrMemberIsAnotherRecord) {
  typename TypeParam::Service service(this->db());
  this->pay(service, 5000, "2025-2026");
  this->pay(service, 6000, "2026-2027");
  EXPECT_EQ(this->all(this->records()).size(), 2u);
  EXPECT_EQ(this->find(service, "2025-2026")->amount, 5000);
  EXPECT_EQ(this->find(service, "2026-2027")->amount, 6000);
  EXPECT_FALSE(this->find(service, "2024-2025").has_value());
}

// Checks write order, a lossless round trip through `fromMap`, and how `fromMap` treats missing
// and mistyped fields.
TYPED_TEST(PaymentRecordTest, WritesItsKeysInOrderAndReadsLeniently) {
  typename TypeParam::Service service(this->db());
  const auto record = this->pay(service, 5000);
  EXPECT_EQ(record.toMap().keys(), TypeParam::keys());
  EXPECT_EQ(TypeParam::Record::fromMap(record.id, record.toMap()), record);

  // A map holding only a fractional amount still decodes: 4999.9 is truncated to 4999, `paid`
  // reads false and the season reads empty.
  const auto empty = TypeParam::Record::fromMap("P", Map{{"amount", 4999.9}});
  EXPECT_EQ(empty.id, "P");
  EXPECT_EQ(empty.amount, 4999);
  EXPECT_FALSE(empty.paid);
  EXPECT_EQ(empty.season, "");
  // Each field is given a value of the wrong type in turn, and every one must raise `TypeError`.
  for (const QString& key : TypeParam::keys()) {
    if (key == "paidAt") continue;  // an unreadable date reads as now, a number is a type error below
    // `paid` gets text, numeric fields get the text "1", and text fields get the integer 1.
    const Map bad{{key, key == "paid"                                        ? Value("oui")
                        : key == "amount" || key == "month" || key == "year" ? Value("1")
                                                                             : Value(1)}};
    EXPECT_THROW(TypeParam::Record::fromMap("P", bad), platform::TypeError) << key.toStdString();
  }
  // `paidAt` is tested separately: a number there is a type error.
  EXPECT_THROW(TypeParam::Record::fromMap("P", Map{{"paidAt", 5}}), platform::TypeError);
}

// A negative amount, stored as an integer or as a double, must be rejected when decoded, when
// looked up and when paid over.
TYPED_TEST(PaymentRecordTest, AStoredAmountBelowZeroIsADamagedRecord) {
  typename TypeParam::Service service(this->db());
  const auto record = this->pay(service, 5000);
  for (const Value& amount : {Value(-1), Value(-5000.0)}) {
    // Shows the amount as a double whichever kind the value holds, so each failure names its case.
    SCOPED_TRACE(amount.kind() == Value::Kind::Double ? amount.toDouble() : double(amount.toInteger()));
    Map damaged = record.toMap();
    damaged.insert("amount", amount);
    // Overwrites the stored document directly, bypassing the service's checks.
    this->put(this->records().doc(record.id), damaged);
    EXPECT_THROW(TypeParam::Record::fromMap("P", damaged), platform::FormatException);
    EXPECT_THROW(this->find(service), platform::FormatException);
    // A payment over it would add to a sum that means nothing: refused, nothing written.
    EXPECT_THROW(this->pay(service, 1000), platform::FormatException);
    // The refused payment must leave the damaged document exactly as it was, with no second record
    // created.
    EXPECT_EQ(this->all(this->records()).size(), 1u);
    EXPECT_EQ(this->stored(this->records().doc(record.id)), damaged);
  }
}

// An amount stored as text must fail both the lookup and a new payment with `TypeError`, leaving
// the one document in place.
TYPED_TEST(PaymentRecordTest, AStoredRecordOfAnotherKindFailsTheLookupAndWritesNothing) {
  typename TypeParam::Service service(this->db());
  const auto record = this->pay(service, 5000);
  this->put(this->records().doc(record.id), [&] {
    Map m = record.toMap();
    m.insert("amount", "5000");
    return m;
  }());
  EXPECT_THROW(this->find(service), platform::TypeError);
  EXPECT_THROW(this->pay(service, 1000), platform::TypeError);
  EXPECT_EQ(this->all(this->records()).size(), 1u);
}

TYPED_TEST(PaymentRecordTest, TwoPaymentsAtOnceBothCount) {
  // A second backend over the same database whose query hook the test controls.
  auto backend = this->interposed();
  typename TypeParam::Service slow{store::DocumentStore(backend)};
  typename TypeParam::Service other(this->db());
  // 5000 is already paid before the concurrent pair starts.
  this->pay(other, 5000);
  // The other machine pays right after this one found the record.
  backend->afterQuery = [&] { this->pay(other, 2000); };
  // The hook fires once, after the slow service's first query, and pays 2000 through the other
  // service. The result must be 5000 + 2000 + 3000 = 10000, so the slow write cannot simply
  // overwrite with 5000 + 3000 = 8000 based on what it first read.
  const auto result = this->pay(slow, 3000);
  EXPECT_EQ(result.amount, 10000);
  EXPECT_EQ(this->find(other)->amount, 10000);
}

// The kinds whose key has a third part.
template <typename Kind>
class KeyedPaymentRecordTest : public PaymentRecordTest<Kind> {};
using KeyedKinds = ::testing::Types<TrainingKind, GradeKind, BeltKind>;
// Runs only over the kinds whose key has a third part.
TYPED_TEST_SUITE(KeyedPaymentRecordTest, KeyedKinds);

// The second payment uses month 4, grade "Verte" or belt "8e KUP", while the first keeps the
// default part. The two must stay separate records.
TYPED_TEST(KeyedPaymentRecordTest, AnotherThirdKeyPartIsAnotherRecord) {
  typename TypeParam::Service service(this->db());
  const QString other = std::is_same_v<TypeParam, TrainingKind> ? QStringLiteral("4")
                        : std::is_same_v<TypeParam, GradeKind>  ? QStringLiteral("Verte")
                                                                : QStringLiteral("8e KUP");
  this->pay(service, 5000);
  this->pay(service, 3000, "2025-2026", other);
  EXPECT_EQ(this->all(this->records()).size(), 2u);
  EXPECT_EQ(this->find(service)->amount, 5000);
  EXPECT_EQ(this->find(service, "2025-2026", other)->amount, 3000);
}

class TrainingPaymentTest : public financetest::StoreTest {};

// S1's first two payments differ only in year, so the year is part of the key.
// `getStudentPayments` must return all three S1 records across seasons, months and years, exclude
// S2, and return empty for an unknown student.
TEST_F(TrainingPaymentTest, StudentPaymentsAreEveryRecordOfTheMember) {
  services::TrainingPaymentService service(db());
  // Builds a full training key per call, each paying 5000 at the same time as U1.
  const auto pay = [&](QString student, QString season, int month, int year) {
    return testsupport::wait(
        service.recordPayment({.clubId = "C1", .studentId = student, .season = season, .month = month, .year = year},
                              5000, at("2026-03-05T10:00:00.000"), "U1"));
  };
  pay("S1", "2025-2026", 3, 2025);
  pay("S1", "2025-2026", 3, 2026);
  pay("S1", "2026-2027", 12, 2025);
  pay("S2", "2025-2026", 3, 2025);
  const auto records = testsupport::wait(service.getStudentPayments("C1", "S1"));
  ASSERT_EQ(records.size(), 3u);
  for (const auto& r : records) EXPECT_EQ(r.studentId, "S1");
  EXPECT_TRUE(testsupport::wait(service.getStudentPayments("C1", "S3")).empty());
  EXPECT_EQ(all(clubCollection("training_payments")).size(), 4u);
}

class PaymentReceiptTest : public financetest::StoreTest {
 protected:
  // A receipt with every field set except `printedAt` and `dan`.
  static models::PaymentReceipt receipt() {
    models::PaymentReceipt r;
    r.id = "receipt_1772719629123456";
    r.clubId = "C1";
    r.studentId = "S1";
    r.season = "2025-2026";
    r.receiptNumber = "REC-2026-629123";
    r.type = models::FinancialTransactionType::licenseInsurance;
    r.reference = "2025-2026";
    r.amount = 7000;
    r.issuedAt = at("2026-03-05T14:07:09.123456");
    r.issuedBy = "U1";
    r.label = "Licence + assurance";
    r.studentName = "Awa Diallo";
    r.studentCode = "VMR-0001";
    r.grade = "Blanche";
    r.kup = "10e KUP";
    r.amountDue = 15000;
    r.advance = 5000;
    r.remainingAmount = 3000;
    return r;
  }
};

// The stored map must hold all nineteen fields: `printedAt` written as null, the unset `dan` as an
// empty string, the type as its name and `issuedAt` with its microseconds.
TEST_F(PaymentReceiptTest, IsWrittenWithItsNineteenKeysAndNoPrintTime) {
  services::PaymentReceiptService service(db());
  testsupport::wait(service.createReceipt(receipt()));
  const Map expected{{"clubId", "C1"},
                     {"studentId", "S1"},
                     {"season", "2025-2026"},
                     {"receiptNumber", "REC-2026-629123"},
                     {"type", "licenseInsurance"},
                     {"reference", "2025-2026"},
                     {"amount", 7000},
                     {"issuedAt", "2026-03-05T14:07:09.123456"},
                     {"printedAt", Value()},
                     {"issuedBy", "U1"},
                     {"label", "Licence + assurance"},
                     {"studentName", "Awa Diallo"},
                     {"studentCode", "VMR-0001"},
                     {"grade", "Blanche"},
                     {"kup", "10e KUP"},
                     {"dan", ""},
                     {"amountDue", 15000},
                     {"advance", 5000},
                     {"remainingAmount", 3000}};
  EXPECT_EQ(stored(clubCollection("payment_receipts").doc("receipt_1772719629123456")), expected);
}

// `copyWith` with a time must set `printedAt` and nothing else; clearing it again gives back the
// original receipt.
TEST_F(PaymentReceiptTest, CopyWithSetsThePrintTimeOnly) {
  const models::PaymentReceipt printed = receipt().copyWith(at("2026-03-05T14:08:00.000"));
  EXPECT_EQ(printed.toMap().value("printedAt"), Value("2026-03-05T14:08:00.000"));
  models::PaymentReceipt back = printed;
  back.printedAt.reset();
  EXPECT_EQ(back, receipt());
}

// A document already stored under the receipt's id must be replaced whole, not merged: its extra
// field disappears and the amount becomes 7000.
TEST_F(PaymentReceiptTest, AReceiptUnderAnExistingIdentifierReplacesIt) {
  const auto ref = clubCollection("payment_receipts").doc("receipt_1772719629123456");
  put(ref, Map{{"old", true}, {"amount", 1}});
  services::PaymentReceiptService service(db());
  testsupport::wait(service.createReceipt(receipt()));
  EXPECT_FALSE(stored(ref).contains("old"));
  EXPECT_EQ(stored(ref).value("amount"), Value(7000));
}

}  // namespace

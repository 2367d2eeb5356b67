// Field projections of the Firestore back end against the emulator, and what they
// save on the wire.
#include <QDate>
#include <gtest/gtest.h>

#include <cstdio>

#include "emulators.h"
#include "models/attendance_record.h"
#include "models/financial_transaction.h"
#include "models/student.h"
#include "platform/http/http_client.h"
#include "platform/store/document_store.h"
#include "platform/store/firestore/firestore_backend.h"
#include "support/wait.h"

namespace {

using store::Map;
using store::Value;

QString S(const char* text) { return QString::fromUtf8(text); }

// Counts the requests and the bytes of their answers.
class CountingHttpClient : public http::HttpClient {
 public:
  // Every answered request adds to the counts; a request that throws is not counted, because
  // counted runs only after the inner call returns.
  QCoro::Task<http::Response> get(QUrl url, http::Headers headers, std::chrono::milliseconds deadline) override {
    co_return counted(co_await m_inner.get(std::move(url), std::move(headers), deadline));
  }
  QCoro::Task<http::Response> post(QUrl url, http::Headers headers, QByteArray body,
                                   std::chrono::milliseconds deadline) override {
    // Request body sizes are tallied before the request is forwarded.
    m_sent += body.size();
    co_return counted(co_await m_inner.post(std::move(url), std::move(headers), std::move(body), deadline));
  }
  void reset() { m_requests = m_received = m_sent = 0; }
  qint64 requests() const { return m_requests; }
  qint64 received() const { return m_received; }

 private:
  // Adds one request and the length of the answer's body, then passes the answer through
  // unchanged.
  http::Response counted(http::Response r) {
    ++m_requests;
    m_received += r.body.size();
    return r;
  }
  // Requests go out on the real network, here to the emulator.
  http::NetworkHttpClient m_inner;
  qint64 m_requests = 0, m_received = 0, m_sent = 0;
};

// Ignores the force flag and always returns the same token. The Firestore emulator treats the
// bearer token "owner" as an administrator, so these reads and writes are not held to security
// rules.
QCoro::Task<std::optional<QString>> ownerToken(bool) { co_return S("owner"); }

class ProjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::firestoreEmulator().ensureRunning()) {
      if (!testsupport::firestoreEmulator().skipReason().isEmpty())
        GTEST_SKIP() << "Firestore emulator not available: " << testsupport::firestoreEmulator().skipReason().toStdString();
      FAIL() << "the Firestore emulator did not start";
    }
    store::firestore::FirestoreConfig config;
    config.endpoint = testsupport::firestoreEmulator().endpoint();
    // Each test writes into the project id that freshProjectId returns for it.
    config.projectId = testsupport::freshProjectId(S("projection"));
    // A long deadline leaves room for the large commits of the generated club.
    config.deadline = std::chrono::seconds(60);
    config.tokens = ownerToken;
    m_http = std::make_shared<CountingHttpClient>();
    m_db = std::make_unique<store::DocumentStore>(std::make_shared<store::firestore::FirestoreBackend>(config, m_http));
  }

  store::DocumentStore& db() { return *m_db; }

  // Writes in batches of the size the store allows.
  void writeAll(const std::vector<std::pair<QString, Map>>& docs) {
    // Commits at most 500 writes at a time. For example, 1,001 documents go out as batches of 500,
    // 500 and 1; an empty list commits nothing.
    for (std::size_t i = 0; i < docs.size(); i += 500) {
      auto batch = db().batch();
      for (std::size_t j = i; j < std::min(docs.size(), i + 500); ++j) batch.set(db().doc(docs[j].first), docs[j].second);
      testsupport::wait(batch.commit());
    }
  }

  std::shared_ptr<CountingHttpClient> m_http;
  std::unique_ptr<store::DocumentStore> m_db;
};

TEST_F(ProjectionTest, ASelectedReadHoldsOnlyTheSelectedFieldsTheDocumentHas) {
  // a3 has no status field, and only a1 has the nested meta map.
  writeAll({
      {S("clubs/c/attendance/a1"),
       Map{{S("status"), S("present")}, {S("studentId"), S("s1")}, {S("date"), S("2026-03-05")},
           {S("meta"), Map{{S("by"), S("x")}, {S("at"), 1}}}}},
      {S("clubs/c/attendance/a2"), Map{{S("status"), S("late")}, {S("studentId"), S("s2")}, {S("date"), S("2026-03-05")}}},
      {S("clubs/c/attendance/a3"), Map{{S("studentId"), S("s1")}, {S("date"), S("2026-03-06")}}},
  });
  const store::CollectionReference attendance = db().collection(S("clubs/c/attendance"));
  using Expected = std::vector<std::pair<const char*, Map>>;
  struct Case {
    const char* what;
    store::Query query;
    Expected expected;
  };
  // Results come in document-id order unless the query orders them. In the filtered case, a2 is
  // dropped by its studentId, and date descending puts a3 (2026-03-06) before a1. A document that
  // lacks every selected field still comes back, with an empty map.
  const std::vector<Case> cases = {
      {"one field", attendance.select({S("status")}),
       {{"a1", Map{{S("status"), S("present")}}}, {"a2", Map{{S("status"), S("late")}}}, {"a3", Map{}}}},
      {"no field: the documents alone", attendance.select({}), {{"a1", Map{}}, {"a2", Map{}}, {"a3", Map{}}}},
      {"filtered and ordered on fields not selected",
       attendance.whereEqualTo(S("studentId"), S("s1")).orderBy(S("date"), store::Direction::Descending).select({S("status")}),
       {{"a3", Map{}}, {"a1", Map{{S("status"), S("present")}}}}},
      {"a nested field comes back nested", attendance.select({S("meta.by")}),
       {{"a1", Map{{S("meta"), Map{{S("by"), S("x")}}}}}, {"a2", Map{}}, {"a3", Map{}}}},
      {"two fields, with a limit", attendance.select({S("date"), S("status")}).limit(2),
       {{"a1", Map{{S("status"), S("present")}, {S("date"), S("2026-03-05")}}},
        {"a2", Map{{S("status"), S("late")}, {S("date"), S("2026-03-05")}}}}},
      {"a field nobody has", attendance.select({S("note")}), {{"a1", Map{}}, {"a2", Map{}}, {"a3", Map{}}}},
  };
  for (const Case& c : cases) {
    const std::vector<store::DocumentSnapshot> docs = testsupport::wait(c.query.get());
    // A count mismatch stops the test, because the index loop below relies on both lists having
    // the same length.
    ASSERT_EQ(docs.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < docs.size(); ++i) {
      EXPECT_EQ(docs[i].id(), S(c.expected[i].first)) << c.what;
      EXPECT_TRUE(docs[i].exists()) << c.what;
      // Field order aside: the server sends fields in its own order.
      const Map& got = docs[i].data();
      const Map& want = c.expected[i].second;
      // Equal sizes plus every wanted key present with an equal value means the maps match,
      // whatever order the fields are in.
      EXPECT_EQ(got.size(), want.size()) << c.what << " " << c.expected[i].first;
      for (std::size_t k = 0; k < want.size(); ++k) {
        const Value* v = got.find(want.keyAt(k));
        EXPECT_TRUE(v && *v == want.valueAt(k)) << c.what << " " << c.expected[i].first << "." << want.keyAt(k).toStdString();
      }
    }
  }
}

// Twenty characters long, the same length as the ids storeLikeId makes.
const QString kBigClub = S("BigClub0000000000001");

// Twenty letters and digits, as the store draws them, numbered.
QString storeLikeId(const char* stem, int n) {
  // Left-pads with '0' to twenty characters, then keeps the last twenty. For example, ("Member",
  // 7) gives "0000000000000Member7"; longer text loses characters from the left.
  return (S(stem) + QString::number(n)).rightJustified(20, u'0').right(20);
}

// A club of `members` members with `days` days of attendance and six journal entries
// per member and season over five seasons, in the stored forms and with identifiers
// of the lengths of the program.
std::vector<std::pair<QString, Map>> generatedClub(int members, int days) {
  // Yields members × (1 + days + 30) documents, each member's student followed by its attendance
  // and transactions. For example, 5 members over 8 days give 195 documents.
  std::vector<std::pair<QString, Map>> docs;
  const QString club = S("clubs/") + kBigClub;
  int attendanceNumber = 0;
  for (int m = 0; m < members; ++m) {
    models::Student s;
    s.clubId = kBigClub;
    // Codes count from 1, padded to four digits: "VMR-0001" for m = 0.
    s.code = QStringLiteral("VMR-%1").arg(m + 1, 4, 10, QChar(u'0'));
    s.firstName = QStringLiteral("Prénom%1").arg(m);
    s.lastName = QStringLiteral("Nom%1").arg(m);
    // Even members get "F" and odd members get "M".
    s.gender = m % 2 ? S("M") : S("F");
    s.address = S("Quartier des Écoles, rue 12");
    s.phone = S("0700000000");
    const QString id = storeLikeId("Member", m);
    docs.emplace_back(club + S("/students/") + id, s.toMap());
    for (int d = 0; d < days; ++d) {
      models::AttendanceRecord r;
      r.clubId = kBigClub;
      r.studentId = id;
      r.date = QDate(2025, 9, 1).addDays(d).toString(Qt::ISODate);
      // Days 0, 7, 14 and so on are absences; all other days are presences.
      r.status = d % 7 ? S("present") : S("absent");
      r.createdAt = r.updatedAt = models::LocalDateTime::now();
      // The number runs across all members, so the ids are unique in the collection: Att1 to Att40
      // for 5 members over 8 days.
      docs.emplace_back(club + S("/attendance/") + storeLikeId("Att", ++attendanceNumber), r.toMap());
    }
    for (int e = 0; e < 30; ++e) {
      models::FinancialTransaction t;
      t.clubId = kBigClub;
      t.studentId = id;
      // Six entries per season: e from 0 to 5 gives "2021-2022", and e from 24 to 29 gives
      // "2025-2026".
      t.season = QStringLiteral("%1-%2").arg(2021 + e / 6).arg(2022 + e / 6);
      t.type = models::FinancialTransactionType::training;
      t.reference = S("03/2026");
      t.amount = 5000;
      t.transactionDate = models::LocalDateTime::now();
      // A twenty-character id plus eight letters, 28 characters in all.
      t.recordedBy = storeLikeId("Treasurer", 1) + S("abcdefgh");
      // The payment page's identifiers: the member and the time in microseconds.
      docs.emplace_back(club + S("/financial_transactions/") + id + QStringLiteral("_17700000000%1").arg(e, 5, 10, QChar(u'0')),
                        t.toMap());
    }
  }
  return docs;
}

// 5 members over 8 days give 40 attendance documents.
TEST_F(ProjectionTest, AProjectionDownloadsAFractionOfTheWholeDocuments) {
  writeAll(generatedClub(5, 8));
  const store::CollectionReference attendance = db().collection(S("clubs/") + kBigClub + S("/attendance"));
  // Resetting here leaves the write traffic out of the comparison.
  m_http->reset();
  EXPECT_EQ(testsupport::wait(attendance.get()).size(), 40u);
  const qint64 whole = m_http->received();
  m_http->reset();
  EXPECT_EQ(testsupport::wait(attendance.select({S("status")}).get()).size(), 40u);
  const qint64 projected = m_http->received();
  // The projected query is read in a single request, so its byte count is one whole answer.
  EXPECT_EQ(m_http->requests(), 1);
  EXPECT_LT(projected * 2, whole) << "projected " << projected << " bytes, whole " << whole;
}

// What the statistics of a home-page visit download, whole and projected; run by hand
// (--gtest_also_run_disabled_tests), it writes a generated club into the emulator first.
TEST_F(ProjectionTest, DISABLED_HomePageVisitOfAGeneratedClub) {
  // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so the
  // defaults of 250 members and 200 days apply then. The default club is 250 × 231 = 57,750
  // documents, written in 116 batches.
  const int members = qEnvironmentVariableIntValue("VELMARON_VISIT_MEMBERS") > 0
                          ? qEnvironmentVariableIntValue("VELMARON_VISIT_MEMBERS")
                          : 250;
  const int days = qEnvironmentVariableIntValue("VELMARON_VISIT_DAYS") > 0 ? qEnvironmentVariableIntValue("VELMARON_VISIT_DAYS")
                                                                           : 200;
  writeAll(generatedClub(members, days));
  struct Read {
    const char* collection;
    std::optional<std::vector<QString>> fields;
  };
  // Students are read whole on both visits; the projected visit keeps only status for attendance
  // and only type and amount for transactions.
  const std::vector<std::pair<const char*, std::vector<Read>>> visits = {
      {"whole documents", {{"students", std::nullopt}, {"attendance", std::nullopt}, {"financial_transactions", std::nullopt}}},
      {"projected", {{"students", std::nullopt},
                     {"attendance", std::vector<QString>{S("status")}},
                     {"financial_transactions", std::vector<QString>{S("type"), S("amount")}}}},
  };
  for (const auto& [name, reads] : visits) {
    qint64 requests = 0, bytes = 0, documents = 0;
    for (const Read& r : reads) {
      // Counts restart for each collection, so each printed line shows that read alone; the visit
      // line sums them.
      m_http->reset();
      store::Query q = db().collection(S("clubs/") + kBigClub + u'/' + S(r.collection));
      if (r.fields) q = q.select(*r.fields);
      const auto docs = testsupport::wait(q.get());
      std::printf("%-16s %-24s %8zu documents %12lld bytes %4lld requests\n", name, r.collection, docs.size(),
                  static_cast<long long>(m_http->received()), static_cast<long long>(m_http->requests()));
      requests += m_http->requests();
      bytes += m_http->received();
      documents += static_cast<qint64>(docs.size());
    }
    std::printf("%-16s %-24s %8lld documents %12lld bytes %4lld requests\n", name, "visit",
                static_cast<long long>(documents), static_cast<long long>(bytes), static_cast<long long>(requests));
  }
}

}  // namespace

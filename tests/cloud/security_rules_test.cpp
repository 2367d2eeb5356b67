// The Firestore security rules of deploy/ against the emulator, with the tokens of
// the officers of two clubs.
#include <QDateTime>
#include <algorithm>
#include <functional>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "emulators.h"
#include "finance_payments/payment_fixtures.h"
#include "platform/http/http_client.h"
#include "platform/store/document_store.h"
#include "platform/store/firestore/firestore_backend.h"
#include "support/wait.h"

namespace {

using store::Map;
using store::Value;

// Builds a QString from UTF-8 bytes, so names with accented letters keep them.
QString S(const char* text) { return QString::fromUtf8(text); }

// An unsigned identity token of the kind the emulators accept.
QString tokenFor(const QString& uid, const QString& projectId) {
  // Encodes one JWT segment: compact JSON, then URL-safe base64 with the trailing '=' padding
  // removed.
  auto part = [](const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toBase64(QByteArray::Base64UrlEncoding |
                                                                    QByteArray::OmitTrailingEquals);
  };
  // The token is issued now and expires an hour later (now + 3600), long enough for any single
  // test.
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  QJsonObject header{{S("alg"), S("none")}, {S("typ"), S("JWT")}};
  QJsonObject firebase{{S("sign_in_provider"), S("password")}, {S("identities"), QJsonObject()}};
  // The issuer and audience name the test's own project, and sub and user_id both carry the uid
  // that the store sees as the caller.
  QJsonObject payload{{S("iss"), S("https://securetoken.google.com/") + projectId},
                      {S("aud"), projectId},
                      {S("sub"), uid},
                      {S("user_id"), uid},
                      {S("iat"), now},
                      {S("auth_time"), now},
                      {S("exp"), now + 3600},
                      {S("firebase"), firebase}};
  // The result is header "." payload ".", with an empty signature segment after the last dot.
  return QString::fromLatin1(part(header) + '.' + part(payload) + '.');
}

// A token source that ignores the force-refresh flag and always yields the same token.
QCoro::Task<std::optional<QString>> fixedToken(QString token, bool) { co_return token; }

// Builds a user profile keyed by uid. The email and display name are derived from the uid, and the
// profile is active unless told otherwise.
Map profile(const char* uid, const char* club, const char* role, bool active = true) {
  return Map{{S("uid"), S(uid)},          {S("clubId"), S(club)}, {S("email"), S(uid) + S("@club.test")},
             {S("displayName"), S(uid)}, {S("phone"), S("")},    {S("role"), S(role)},
             {S("active"), active}};
}

class SecurityRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // When the emulator is not running, a reason given by the emulator helper turns the test into
    // a skip. With no reason, the test fails instead.
    if (!testsupport::firestoreEmulator().ensureRunning()) {
      if (!testsupport::firestoreEmulator().skipReason().isEmpty())
        GTEST_SKIP() << "Firestore emulator not available: " << testsupport::firestoreEmulator().skipReason().toStdString();
      FAIL() << "the Firestore emulator did not start";
    }
    // Each test gets a new project id, so documents written by one test never reach another.
    m_project = testsupport::freshProjectId(S("rules"));
    store::DocumentStore admin = as(S("owner"));
    // Seeds, in one commit, the data every test starts from. Clubs A and B are created with their
    // presidents. Club A gets a president, secretary and treasurer, plus a former president with
    // an inactive profile. Club A also gets one member and one journal entry, and club B one
    // member.
    auto batch = admin.batch();
    const Map clubA{{S("name"), S("Club A")}, {S("presidentId"), S("presA")}, {S("active"), true}};
    const Map clubB{{S("name"), S("Club B")}, {S("presidentId"), S("presB")}, {S("active"), true}};
    batch.set(admin.doc(S("clubs/A")), clubA);
    batch.set(admin.doc(S("clubs/B")), clubB);
    batch.set(admin.doc(S("users/presA")), profile("presA", "A", "president"));
    batch.set(admin.doc(S("users/secA")), profile("secA", "A", "secretaire"));
    batch.set(admin.doc(S("users/tresA")), profile("tresA", "A", "tresorier"));
    batch.set(admin.doc(S("users/oldA")), profile("oldA", "A", "president", false));
    batch.set(admin.doc(S("users/presB")), profile("presB", "B", "president"));
    batch.set(admin.doc(S("clubs/A/students/s1")), Map{{S("firstName"), S("Awa")}});
    batch.set(admin.doc(S("clubs/A/financial_transactions/j1")), Map{{S("amount"), 5000}});
    batch.set(admin.doc(S("clubs/B/students/s9")), Map{{S("firstName"), S("Koffi")}});
    testsupport::wait(batch.commit());
  }

  // The store as the account `uid` sees it; "owner" passes every rule.
  store::DocumentStore as(const QString& uid) {
    store::firestore::FirestoreConfig config;
    config.endpoint = testsupport::firestoreEmulator().endpoint();
    config.projectId = m_project;
    // A 20 s deadline per request to the emulator.
    config.deadline = std::chrono::seconds(20);
    // "owner" is sent as the token text itself rather than as a JWT. Every other uid, including
    // ones with no profile such as "nobody", gets a token built by tokenFor.
    const QString token = uid == u"owner" ? uid : tokenFor(uid, m_project);
    config.tokens = [token](bool force) { return fixedToken(token, force); };
    // Each call builds its own backend and HTTP client, so stores for different callers share no
    // state.
    return store::DocumentStore(
        std::make_shared<store::firestore::FirestoreBackend>(config, std::make_shared<http::NetworkHttpClient>()));
  }

  // "allowed", or the refusal's code.
  static QString outcome(const std::function<void()>& action) {
    try {
      action();
    } catch (const platform::CloudException& e) {
      return e.code();
    }
    return S("allowed");
  }

  // The project id chosen in SetUp. It is read by as() for both the backend config and the token
  // audience.
  QString m_project;
};

// One read or write by one caller on one path, with the expected result.
struct Case {
  const char* who;
  const char* what;
  const char* op;  // read, set, delete
  const char* path;
  bool allowed;
};

TEST_F(SecurityRulesTest, OfficersReadTheirOwnClubOnly) {
  const std::vector<Case> cases = {
      // Profiles.
      {"presA", "own profile", "read", "users/presA", true},
      {"oldA", "own inactive profile", "read", "users/oldA", true},
      {"presA", "another officer's profile", "read", "users/secA", false},
      {"presB", "a profile of another club", "read", "users/presA", false},
      {"nobody", "a profile, without a profile of one's own", "read", "users/presA", false},
      // The club and its members.
      {"presA", "own club", "read", "clubs/A", true},
      {"secA", "own club's members", "read", "clubs/A/students/s1", true},
      {"tresA", "own club's members", "read", "clubs/A/students/s1", true},
      {"secA", "own club's journal, for the statistics", "read", "clubs/A/financial_transactions/j1", true},
      {"presB", "another club", "read", "clubs/A", false},
      {"presB", "another club's members", "read", "clubs/A/students/s1", false},
      {"oldA", "own club while inactive", "read", "clubs/A/students/s1", false},
      {"nobody", "a club", "read", "clubs/A", false},
      // Clubs and profiles are never changed once written, by any role.
      {"presA", "own club", "set", "clubs/A", false},
      {"presA", "own club", "delete", "clubs/A", false},
      {"secA", "own club", "set", "clubs/A", false},
      {"tresA", "own club", "delete", "clubs/A", false},
      {"presB", "another club", "delete", "clubs/A", false},
      {"presA", "own profile", "set", "users/presA", false},
      {"tresA", "own profile", "set", "users/tresA", false},
      {"presA", "own profile", "delete", "users/presA", false},
      {"presA", "an officer's profile", "delete", "users/tresA", false},
      {"oldA", "own inactive profile", "set", "users/oldA", false},
  };
  // A fresh store per case, so each case runs with its own caller's token.
  for (const Case& c : cases) {
    store::DocumentStore db = as(S(c.who));
    const QString path = S(c.path);
    const QString op = S(c.op);
    const QString got = outcome([&] {
      if (op == u"read") {
        testsupport::wait(db.doc(path).get());
      } else if (op == u"set") {
        const Map data{{S("by"), S(c.who)}};
        // The set merges into the document. For paths that already exist this is an update;
        // otherwise it would be a create.
        testsupport::wait(db.doc(path).set(data, {.merge = true}));
      } else {
        testsupport::wait(db.doc(path).remove());
      }
    });
    // Any refusal must be exactly "permission-denied". Another error code also fails the case.
    EXPECT_EQ(got, c.allowed ? S("allowed") : S("permission-denied")) << c.who << " " << c.op << " " << c.what;
  }
}

// One collection of a club, with the document the program writes there (as `who`, in
// club A) and which roles may create, update and delete.
struct CollectionRights {
  const char* collection;
  const char* existingId;  // stored before each case
  const char* newId;       // absent before each case
  // Builds the document the program writes when `who` creates one in this collection.
  std::function<Map(const QString& who)> created;
  // Builds the document the program writes when `who` updates the stored one.
  std::function<Map(const QString& who)> updated;
  // The uids allowed to create, update and delete here. Any uid not listed is expected to be
  // refused.
  std::vector<const char*> create, update, remove;
};

// A journal entry of 5000 for member s1 of club A, with the writer named in recordedBy.
Map journalEntry(const QString& who) {
  return Map{{S("clubId"), S("A")},       {S("studentId"), S("s1")}, {S("season"), S("2025-2026")},
             {S("type"), S("training")},  {S("reference"), S("03/2026")}, {S("amount"), 5000},
             {S("transactionDate"), S("2026-03-05T10:00:00.000")}, {S("recordedBy"), who}};
}

// A receipt of 5000 that is paid in full (amountDue 5000, advance 0, remaining 0) and not printed
// yet. Its number is the first of its year's series.
Map receipt(const QString& who) {
  return Map{{S("clubId"), S("A")},        {S("studentId"), S("s1")},    {S("season"), S("2025-2026")},
             {S("receiptNumber"), S("REC-2026-000001")}, {S("type"), S("training")}, {S("reference"), S("03/2026")},
             {S("amount"), 5000},          {S("issuedAt"), S("2026-03-05T10:00:00.000")}, {S("printedAt"), Value()},
             {S("issuedBy"), who},         {S("label"), S("Mensualité")}, {S("studentName"), S("Awa Koné")},
             {S("studentCode"), S("VMR-0001")}, {S("grade"), S("Blanche")}, {S("kup"), S("10e KUP")},
             {S("dan"), S("")},            {S("amountDue"), 5000},        {S("advance"), 0},
             {S("remainingAmount"), 0}};
}

// The club, member and season come first, then any extra keys such as month and year, then amount,
// paidAt, recordedBy and paid, in that insertion order.
Map payment(const QString& who, Map extra = {}) {
  Map m{{S("clubId"), S("A")}, {S("studentId"), S("s1")}, {S("season"), S("2025-2026")}};
  for (std::size_t i = 0; i < extra.size(); ++i) m.insert(extra.keyAt(i), extra.valueAt(i));
  m.insert(S("amount"), 5000);
  m.insert(S("paidAt"), S("2026-03-05T10:00:00.000"));
  m.insert(S("recordedBy"), who);
  m.insert(S("paid"), true);
  return m;
}

// A new member document. It is the same whoever writes it, so the writer is ignored.
Map member(const QString&) {
  return Map{{S("clubId"), S("A")}, {S("code"), S("VMR-0002")}, {S("firstName"), S("Moussa")},
             {S("lastName"), S("Traoré")}, {S("active"), true}, {S("createdAt"), S("2026-03-05T10:00:00.000")}};
}

// An attendance record with no recorder, session or note.
Map attendance(const QString&) {
  return Map{{S("clubId"), S("A")},  {S("studentId"), S("s1")}, {S("date"), S("2026-03-05")},
             {S("status"), S("late")}, {S("session"), Value()}, {S("note"), Value()},
             {S("recordedBy"), Value()}, {S("createdAt"), S("2026-03-05T10:00:00.000")},
             {S("updatedAt"), S("2026-03-05T10:00:00.000")}};
}

// A promotion from one grade to the next, with the dan fields, recorder and note left null.
Map promotion(const QString&) {
  return Map{{S("clubId"), S("A")},         {S("studentId"), S("s1")},   {S("previousGrade"), S("Blanche")},
             {S("previousKup"), S("10e KUP")}, {S("previousDan"), Value()}, {S("newGrade"), S("Jaune")},
             {S("newKup"), S("9e KUP")},     {S("newDan"), Value()},       {S("date"), S("2026-03-05T10:00:00.000")},
             {S("recordedBy"), Value()},     {S("note"), Value()},         {S("createdAt"), S("2026-03-05T10:00:00.000")}};
}

// Fee settings with whole-number fees and empty grade and belt fee tables.
Map settings(const QString&) {
  return Map{{S("clubId"), S("A")},           {S("assuranceAnnualAmount"), 15000}, {S("trainingMonthlyAmount"), 5000},
             {S("registrationAmount"), 40000}, {S("gradeFees"), Map{}},            {S("beltFees"), Map{}},
             {S("updatedAt"), S("2026-03-05T10:00:00.000")}};
}

// A counter at n. updatedAt is the server-timestamp sentinel, so the server sets the time rather
// than the caller.
Map counterAt(std::int64_t n) { return Map{{S("lastNumber"), n}, {S("updatedAt"), Value::serverTimestamp()}}; }

// The officers who may write members, attendance, promotions and the member counter.
const std::vector<const char*> kMembersOffice{"presA", "secA"};
// The officers who may write payments, fee settings and the receipt counter.
const std::vector<const char*> kFinanceOffice{"presA", "tresA"};
// Every caller tried: club A's three officers, A's inactive former president, B's president, and a
// uid with no profile.
const std::vector<const char*> kEveryone{"presA", "secA", "tresA", "oldA", "presB", "nobody"};

std::vector<CollectionRights> clubCollections() {
  // `same` wraps a plain function as the std::function the table needs. `paymentOf` captures extra
  // keys and adds them to each payment it builds.
  auto same = [](Map (*f)(const QString&)) { return std::function<Map(const QString&)>(f); };
  auto paymentOf = [](Map extra) {
    return std::function<Map(const QString&)>([extra](const QString& who) { return payment(who, extra); });
  };
  return {
      {"students", "s1", "s2", same(member), same(member), kMembersOffice, kMembersOffice, {}},
      // The counter starts at one and moves on by one (it holds 5 before each case).
      {"counters", "students", "students", [](const QString&) { return counterAt(1); },
       [](const QString&) { return counterAt(6); }, kMembersOffice, kMembersOffice, {}},
      // The receipt counter of a year, drawn by the finance office in the same way.
      {"counters", "receipts_2026", "receipts_2026", [](const QString&) { return counterAt(1); },
       [](const QString&) { return counterAt(6); }, kFinanceOffice, kFinanceOffice, {}},
      {"attendance", "a1", "a2", same(attendance), same(attendance), kMembersOffice, kMembersOffice, {}},
      // A promotion is recorded, never rewritten.
      {"grade_history", "g1", "g2", same(promotion), same(promotion), kMembersOffice, {}, {}},
      {"financial_settings", "general", "general", same(settings), same(settings), kFinanceOffice, kFinanceOffice, {}},
      // Written alone, by nobody: each comes in the commit of its payment (see the
      // transaction test below).
      {"financial_transactions", "j1", "j2", same(journalEntry), same(journalEntry), {}, {}, {"presA"}},
      {"payment_receipts", "r1", "r2", same(receipt), same(receipt), {}, {}, {}},
      {"insurance_payments", "p1", "p2", paymentOf({}), paymentOf({}), kFinanceOffice, kFinanceOffice, {}},
      {"registration_payments", "p1", "p2", paymentOf({}), paymentOf({}), kFinanceOffice, kFinanceOffice, {}},
      {"training_payments", "p1", "p2", paymentOf({{S("month"), 3}, {S("year"), 2026}}),
       paymentOf({{S("month"), 3}, {S("year"), 2026}}), kFinanceOffice, kFinanceOffice, {}},
      {"grade_payments", "p1", "p2", paymentOf({{S("grade"), S("Jaune")}}), paymentOf({{S("grade"), S("Jaune")}}),
       kFinanceOffice, kFinanceOffice, {}},
      {"belt_payments", "p1", "p2", paymentOf({{S("belt"), S("Jaune")}}), paymentOf({{S("belt"), S("Jaune")}}),
       kFinanceOffice, kFinanceOffice, {}},
      // Nobody writes these.
      {"financial_debts", "d1", "d2", paymentOf({}), paymentOf({}), {}, {}, {}},
      {"notes", "n1", "n2", paymentOf({}), paymentOf({}), {}, {}, {}},
  };
}

// True when `who` is one of the uids in the list.
bool contains(const std::vector<const char*>& roles, const QString& who) {
  return std::any_of(roles.begin(), roles.end(), [&](const char* r) { return who == QLatin1String(r); });
}

// Every role, every collection of a club, every kind of write, with the document the
// program writes there: the roles of the table may, nobody else may.
TEST_F(SecurityRulesTest, EachRoleWritesExactlyWhatThePageOfItsRoleWrites) {
  store::DocumentStore admin = as(S("owner"));
  for (const CollectionRights& c : clubCollections()) {
    // Each collection is reached under club A, whose officers are the ones listed in the role
    // tables.
    const QString base = S("clubs/A/") + S(c.collection) + u'/';
    const QString existing = base + S(c.existingId);
    const QString fresh = base + S(c.newId);
    // Counters are stored at 5 with a plain-text time, so counterAt(6) is the next number and
    // counterAt(1) only fits a fresh counter. Every other collection stores the document presA
    // would create.
    const Map stored = S(c.collection) == u"counters" ? Map{{S("lastNumber"), 5}, {S("updatedAt"), S("x")}}
                                                       : c.created(S("presA"));
    // Six callers times three kinds of write gives 18 cases per collection.
    for (const char* who : kEveryone) {
      store::DocumentStore db = as(S(who));
      for (const char* op : {"create", "update", "delete"}) {
        // Each case starts from the same stored state.
        testsupport::wait(admin.doc(fresh).remove());
        testsupport::wait(admin.doc(existing).set(stored));
        const QString kind = S(op);
        const QString got = outcome([&] {
          if (kind == u"create") {
            // Where the new id equals the existing one, as with counters and financial_settings,
            // the stored document is removed first so that the write really is a create.
            if (fresh == existing) testsupport::wait(admin.doc(existing).remove());
            testsupport::wait(db.doc(fresh).set(c.created(S(who)), {.merge = true}));
          } else if (kind == u"update") {
            testsupport::wait(db.doc(existing).set(c.updated(S(who)), {.merge = true}));
          } else {
            testsupport::wait(db.doc(existing).remove());
          }
        });
        // Selects the role list that matches the kind of write.
        const auto& roles = kind == u"create" ? c.create : kind == u"update" ? c.update : c.remove;
        EXPECT_EQ(got, contains(roles, S(who)) ? S("allowed") : S("permission-denied"))
            << who << " " << op << " " << c.collection;
      }
    }
  }
}

// Writes by a role that may write there, of a document the program never writes.
TEST_F(SecurityRulesTest, RecordsCannotBeForgedRewrittenOrWoundBack) {
  store::DocumentStore admin = as(S("owner"));
  // Both counters start at 5 with no time stored.
  const Map stored{{S("lastNumber"), 5}};
  struct Attack {
    const char* who;
    const char* what;
    const char* op;  // create (plain set of a new document), merge, update (plain set over it)
    const char* path;
    Map data;
  };
  // Returns a copy of the map with one key set, leaving the original unchanged.
  auto with = [](Map m, const char* key, Value v) {
    m.insert(S(key), std::move(v));
    return m;
  };
  const QString sec = S("secA"), tres = S("tresA"), pres = S("presA");
  // Every entry comes from a caller whose role may write in that collection, yet must be refused.
  // "delete" removes the document. "merge" sets with merge. "create" and "update" are both plain
  // sets; they differ only in whether the path already holds a document. With the counters at 5,
  // counterAt(4), (5) and (7) are refused, as are counters whose name is not one the program uses.
  const std::vector<Attack> attacks = {
      // The journal and the receipts are only ever added to.
      {"tresA", "empty a journal entry", "update", "clubs/A/financial_transactions/j1", Map{}},
      {"tresA", "rewrite a journal entry's amount", "merge", "clubs/A/financial_transactions/j1",
       Map{{S("amount"), 1}}},
      {"presA", "rewrite a journal entry", "update", "clubs/A/financial_transactions/j1", journalEntry(pres)},
      {"tresA", "empty a receipt", "update", "clubs/A/payment_receipts/r1", Map{}},
      {"tresA", "delete a receipt", "delete", "clubs/A/payment_receipts/r1", {}},
      {"tresA", "delete a payment record", "delete", "clubs/A/insurance_payments/p1", {}},
      {"tresA", "delete the fee settings", "delete", "clubs/A/financial_settings/general", {}},
      // Who recorded it and where it is filed.
      {"tresA", "a journal entry in another's name", "create", "clubs/A/financial_transactions/j9",
       journalEntry(pres)},
      {"tresA", "a journal entry without recorder", "create", "clubs/A/financial_transactions/j9",
       with(journalEntry(tres), "recordedBy", Value())},
      {"tresA", "a journal entry of club B", "create", "clubs/A/financial_transactions/j9",
       with(journalEntry(tres), "clubId", S("B"))},
      {"tresA", "a receipt in another's name", "create", "clubs/A/payment_receipts/r9", receipt(pres)},
      {"tresA", "a receipt of club B", "create", "clubs/A/payment_receipts/r9", with(receipt(tres), "clubId", S("B"))},
      {"tresA", "a payment record in another's name", "create", "clubs/A/training_payments/p9", payment(pres)},
      {"tresA", "a payment record moved to another's name", "merge", "clubs/A/insurance_payments/p1",
       Map{{S("recordedBy"), pres}}},
      {"tresA", "a payment record of club B", "create", "clubs/A/belt_payments/p9",
       with(payment(tres), "clubId", S("B"))},
      {"tresA", "fee settings of club B", "merge", "clubs/A/financial_settings/general",
       with(settings(tres), "clubId", S("B"))},
      {"tresA", "a second fee settings document", "create", "clubs/A/financial_settings/other", settings(tres)},
      {"secA", "a member of club B", "create", "clubs/A/students/s9", with(member(sec), "clubId", S("B"))},
      {"secA", "a member moved to club B", "merge", "clubs/A/students/s1", Map{{S("clubId"), S("B")}}},
      {"secA", "attendance in another's name", "create", "clubs/A/attendance/a9",
       with(attendance(sec), "recordedBy", pres)},
      {"secA", "attendance of club B", "create", "clubs/A/attendance/a9", with(attendance(sec), "clubId", S("B"))},
      {"secA", "a promotion in another's name", "create", "clubs/A/grade_history/g9",
       with(promotion(sec), "recordedBy", pres)},
      // A payment record's amount only grows, as each payment adds to it, and the
      // record keeps the key it is found by.
      {"tresA", "a payment record's amount down to 0", "merge", "clubs/A/insurance_payments/p1", Map{{S("amount"), 0}}},
      {"tresA", "a payment record's amount lowered", "update", "clubs/A/insurance_payments/p1",
       with(payment(tres), "amount", 4999)},
      {"tresA", "a negative payment record amount", "merge", "clubs/A/insurance_payments/p1",
       Map{{S("amount"), -5000}}},
      {"tresA", "a payment record amount as text", "merge", "clubs/A/insurance_payments/p1",
       Map{{S("amount"), S("999999")}}},
      {"tresA", "a payment record amount as a real number", "merge", "clubs/A/insurance_payments/p1",
       Map{{S("amount"), 5000.5}}},
      {"tresA", "a payment record moved to another member", "merge", "clubs/A/insurance_payments/p1",
       Map{{S("studentId"), S("s2")}}},
      {"tresA", "a payment record moved to another season", "merge", "clubs/A/insurance_payments/p1",
       Map{{S("season"), S("2024-2025")}}},
      {"tresA", "a monthly fee record moved to another month", "merge", "clubs/A/training_payments/t1",
       Map{{S("month"), 4}}},
      {"tresA", "a monthly fee record moved to another year", "update", "clubs/A/training_payments/t1",
       payment(tres, {{S("month"), 3}, {S("year"), 2025}})},
      {"tresA", "a grade record moved to another grade", "merge", "clubs/A/grade_payments/gp1",
       Map{{S("grade"), S("Verte")}}},
      {"tresA", "a belt record moved to another belt", "merge", "clubs/A/belt_payments/bp1",
       Map{{S("belt"), S("Noire")}}},
      {"tresA", "a payment record of 0", "create", "clubs/A/registration_payments/p9", with(payment(tres), "amount", 0)},
      {"tresA", "a negative payment record", "create", "clubs/A/registration_payments/p9",
       with(payment(tres), "amount", -5000)},
      {"tresA", "a payment record amount as text", "create", "clubs/A/registration_payments/p9",
       with(payment(tres), "amount", S("5000"))},
      {"tresA", "a payment record without amount", "create", "clubs/A/registration_payments/p9",
       with(payment(tres), "amount", Value())},
      // Receipts and journal entries come only in the commit of their payment.
      {"tresA", "a receipt alone, with the next number", "create", "clubs/A/payment_receipts/receipt_300",
       with(receipt(tres), "receiptNumber", S("REC-2026-000006"))},
      {"tresA", "a journal entry alone", "create", "clubs/A/financial_transactions/s1_300", journalEntry(tres)},
      {"tresA", "a journal entry alone with a negative amount", "create", "clubs/A/financial_transactions/s1_300",
       with(journalEntry(tres), "amount", -5000)},
      {"tresA", "a journal entry beside a receipt already stored", "create", "clubs/A/financial_transactions/s1_100",
       journalEntry(tres)},
      // A promotion is recorded once.
      {"secA", "rewrite a promotion's grade", "merge", "clubs/A/grade_history/g1", Map{{S("newGrade"), S("Noire")}}},
      {"secA", "replace a promotion", "update", "clubs/A/grade_history/g1", with(promotion(sec), "newGrade", S("Noire"))},
      {"presA", "redate a promotion", "merge", "clubs/A/grade_history/g1",
       Map{{S("date"), S("2020-01-01T00:00:00.000")}}},
      // A member keeps the code drawn for them.
      {"secA", "give a member another member's code", "merge", "clubs/A/students/s1", Map{{S("code"), S("VMR-0001")}}},
      {"presA", "replace a member under another code", "update", "clubs/A/students/s1",
       with(member(sec), "code", S("VMR-0001"))},
      {"secA", "take a member's code away", "merge", "clubs/A/students/s1", Map{{S("code"), Value()}}},
      // Fees are whole amounts of at least 0, and the fee tables, which the program
      // never fills, keep what is stored.
      {"tresA", "a negative insurance fee", "merge", "clubs/A/financial_settings/general",
       Map{{S("assuranceAnnualAmount"), -15000}}},
      {"tresA", "a monthly fee as text", "merge", "clubs/A/financial_settings/general",
       Map{{S("trainingMonthlyAmount"), S("5000")}}},
      {"tresA", "a registration fee as a real number", "merge", "clubs/A/financial_settings/general",
       Map{{S("registrationAmount"), 40000.5}}},
      {"presA", "fee settings with a negative fee", "update", "clubs/A/financial_settings/general",
       with(settings(pres), "registrationAmount", -1)},
      {"tresA", "a negative grade fee", "merge", "clubs/A/financial_settings/general",
       Map{{S("gradeFees"), Map{{S("Jaune"), -1000}}}}},
      {"tresA", "a belt fee as text", "merge", "clubs/A/financial_settings/general",
       Map{{S("beltFees"), Map{{S("Verte"), S("1000")}}}}},
      {"tresA", "a fee table filled in", "merge", "clubs/A/financial_settings/general",
       Map{{S("gradeFees"), Map{{S("Jaune"), 1000}}}}},
      {"tresA", "a fee table replaced by a list", "merge", "clubs/A/financial_settings/general",
       Map{{S("gradeFees"), store::Array{Value(-1000)}}}},
      // Members and what follows them are never removed.
      {"secA", "delete a member", "delete", "clubs/A/students/s1", {}},
      {"presA", "delete a member", "delete", "clubs/A/students/s1", {}},
      {"secA", "delete attendance", "delete", "clubs/A/attendance/a1", {}},
      {"secA", "delete a promotion", "delete", "clubs/A/grade_history/g1", {}},
      // The member counter only moves on by one.
      {"secA", "delete the member counter", "delete", "clubs/A/counters/students", {}},
      {"secA", "lower the member counter", "merge", "clubs/A/counters/students", counterAt(4)},
      {"secA", "keep the member counter", "merge", "clubs/A/counters/students", counterAt(5)},
      {"secA", "skip a number", "merge", "clubs/A/counters/students", counterAt(7)},
      {"secA", "a counter number as text", "merge", "clubs/A/counters/students",
       Map{{S("lastNumber"), S("6")}, {S("updatedAt"), Value::serverTimestamp()}}},
      {"secA", "a counter time of one's own", "merge", "clubs/A/counters/students",
       Map{{S("lastNumber"), 6}, {S("updatedAt"), S("2026-03-05T10:00:00.000")}}},
      {"secA", "another field in the counter", "merge", "clubs/A/counters/students",
       with(counterAt(6), "note", S("x"))},
      {"presA", "another counter", "create", "clubs/A/counters/other", counterAt(1)},
      // So does each year's receipt counter.
      {"tresA", "delete a receipt counter", "delete", "clubs/A/counters/receipts_2026", {}},
      {"tresA", "lower a receipt counter", "merge", "clubs/A/counters/receipts_2026", counterAt(4)},
      {"tresA", "keep a receipt counter", "merge", "clubs/A/counters/receipts_2026", counterAt(5)},
      {"tresA", "skip a receipt number", "merge", "clubs/A/counters/receipts_2026", counterAt(7)},
      {"presA", "restart a receipt counter", "update", "clubs/A/counters/receipts_2026", counterAt(1)},
      {"tresA", "a receipt counter of no year", "create", "clubs/A/counters/receipts_26", counterAt(1)},
      {"tresA", "a receipt counter of another name", "create", "clubs/A/counters/receipts_2026b", counterAt(1)},
      {"tresA", "the member counter", "merge", "clubs/A/counters/students", counterAt(6)},
      // Profiles are not edited, not even one's own.
      {"secA", "edit one's own profile", "merge", "users/secA", Map{{S("displayName"), S("Chef")}}},
      {"presA", "edit one's own profile", "merge", "users/presA", Map{{S("phone"), S("0102030405")}}},
      {"presA", "replace an officer's profile", "update", "users/secA", profile("secA", "A", "tresorier")},
      {"secA", "delete one's own profile", "delete", "users/secA", {}},
  };
  for (const Attack& a : attacks) {
    // Each attack meets the documents as the program leaves them.
    auto batch = admin.batch();
    // All records are rewritten in one commit before each attack. Every attack therefore meets the
    // same documents, whether or not an earlier one got through.
    batch.set(admin.doc(S("clubs/A/financial_transactions/j1")), journalEntry(tres));
    batch.set(admin.doc(S("clubs/A/payment_receipts/r1")), receipt(tres));
    batch.set(admin.doc(S("clubs/A/insurance_payments/p1")), payment(tres));
    batch.set(admin.doc(S("clubs/A/training_payments/t1")), payment(tres, {{S("month"), 3}, {S("year"), 2026}}));
    batch.set(admin.doc(S("clubs/A/grade_payments/gp1")), payment(tres, {{S("grade"), S("Jaune")}}));
    batch.set(admin.doc(S("clubs/A/belt_payments/bp1")), payment(tres, {{S("belt"), S("Jaune")}}));
    // A receipt stored under receipt_100 for the attack that files a journal entry beside it as
    // s1_100.
    batch.set(admin.doc(S("clubs/A/payment_receipts/receipt_100")), receipt(tres));
    batch.set(admin.doc(S("clubs/A/financial_settings/general")), settings(tres));
    batch.set(admin.doc(S("clubs/A/students/s1")), member(sec));
    batch.set(admin.doc(S("clubs/A/attendance/a1")), attendance(sec));
    batch.set(admin.doc(S("clubs/A/grade_history/g1")), promotion(sec));
    // Both counters are reset to 5, so the only allowed next value is 6.
    batch.set(admin.doc(S("clubs/A/counters/students")), stored);
    batch.set(admin.doc(S("clubs/A/counters/receipts_2026")), stored);
    testsupport::wait(batch.commit());

    store::DocumentStore db = as(S(a.who));
    const QString op = S(a.op);
    const QString got = outcome([&] {
      if (op == u"delete") {
        testsupport::wait(db.doc(S(a.path)).remove());
      } else {
        // Only "merge" sets with merge. "create" and "update" are plain sets that replace the
        // whole document.
        testsupport::wait(db.doc(S(a.path)).set(a.data, {.merge = op == u"merge"}));
      }
    });
    // Every attack must be refused as permission-denied. A different error code also fails the
    // case.
    EXPECT_EQ(got, S("permission-denied")) << a.who << ": " << a.what;
  }

  // What the program does write next to those attacks passes.
  store::DocumentStore treasurer = as(tres);
  // The stored record holds 5000. Raising it to 8000 is a payment adding to it, so it passes where
  // lowering it failed.
  EXPECT_EQ(outcome([&] {
              testsupport::wait(treasurer.doc(S("clubs/A/insurance_payments/p1"))
                                    .set(with(payment(tres), "amount", 8000), {.merge = true}));
            }),
            S("allowed"))
      << "a later payment adds to the record";
  // A fee of 0 is a whole amount of at least 0, so it passes.
  EXPECT_EQ(outcome([&] {
              testsupport::wait(treasurer.doc(S("clubs/A/financial_settings/general"))
                                    .set(with(settings(tres), "trainingMonthlyAmount", 0), {.merge = true}));
            }),
            S("allowed"))
      << "a fee of 0";
  // The admin stores a filled grade fee table. The treasurer may then write it back unchanged,
  // though filling a table was refused above.
  testsupport::wait(admin.doc(S("clubs/A/financial_settings/general"))
                        .set(with(settings(tres), "gradeFees", Map{{S("Jaune"), 2500}})));
  EXPECT_EQ(outcome([&] {
              testsupport::wait(treasurer.doc(S("clubs/A/financial_settings/general"))
                                    .set(with(settings(tres), "gradeFees", Map{{S("Jaune"), 2500}}), {.merge = true}));
            }),
            S("allowed"))
      << "a fee table written back as it is stored";
  // The grade fee table is stored as text. Settings written with an empty table over it must still
  // pass.
  testsupport::wait(admin.doc(S("clubs/A/financial_settings/general"))
                        .set(with(settings(tres), "gradeFees", S("unreadable"))));
  EXPECT_EQ(outcome([&] {
              testsupport::wait(treasurer.doc(S("clubs/A/financial_settings/general")).set(settings(tres), {.merge = true}));
            }),
            S("allowed"))
      << "a fee table that is not a map is written back empty, as it reads";
  // The member is stored with a null code. An update that gives an empty code must pass.
  testsupport::wait(admin.doc(S("clubs/A/students/s1")).set(with(member(sec), "code", Value())));
  store::DocumentStore secretary = as(sec);
  EXPECT_EQ(outcome([&] {
              testsupport::wait(secretary.doc(S("clubs/A/students/s1")).update(with(member(sec), "code", S(""))));
            }),
            S("allowed"))
      << "a member without a code keeps reading as one with an empty code";
  // The member counter moves from 5 to 6, which is the next number.
  EXPECT_EQ(outcome([&] { testsupport::wait(secretary.doc(S("clubs/A/counters/students")).set(counterAt(6), {.merge = true})); }),
            S("allowed"));
  // An attendance record naming the secretary themselves as recorder passes, unlike one that names
  // the president.
  EXPECT_EQ(outcome([&] {
              testsupport::wait(
                  secretary.doc(S("clubs/A/attendance/a9")).set(with(attendance(sec), "recordedBy", sec), {.merge = true}));
            }),
            S("allowed"))
      << "a recorder, when there is one, is the caller";
  // The counter is stored without lastNumber. Setting it to 1 must then pass.
  testsupport::wait(admin.doc(S("clubs/A/counters/students")).set(Map{{S("updatedAt"), S("x")}}));
  EXPECT_EQ(outcome([&] { testsupport::wait(secretary.doc(S("clubs/A/counters/students")).set(counterAt(1), {.merge = true})); }),
            S("allowed"))
      << "a counter without a number starts at one";
}

// Commits shaped as the payment page's (the year's receipt counter, the receipt, the
// journal entry), each with one part falsified: a receipt carries the number its
// commit draws and whole amounts, a journal entry comes with its receipt.
TEST_F(SecurityRulesTest, APaymentsCommitCarriesItsOwnNumberAndWholeAmounts) {
  store::DocumentStore admin = as(S("owner"));
  const QString tres = S("tresA");
  using Write = std::pair<QString, Map>;
  // Returns a copy of m with each key of changes set on it.
  auto changed = [](Map m, const Map& changes) {
    for (std::size_t i = 0; i < changes.size(); ++i) m.insert(changes.keyAt(i), changes.valueAt(i));
    return m;
  };
  // The receipt counter drawn from 5 to 6 in the same commit as the receipt.
  const Write counter{S("clubs/A/counters/receipts_2026"), counterAt(6)};
  // A receipt stored as receipt_200 with the given number, plus any further changes applied on
  // top.
  auto receiptNumbered = [&](const char* number, Map changes = {}) {
    return Write{S("clubs/A/payment_receipts/receipt_200"),
                 changed(receipt(tres), changed(Map{{S("receiptNumber"), S(number)}}, changes))};
  };
  // The journal entry stored as s1_200 that goes with the receipt.
  auto entry = [&](Map changes = {}) {
    return Write{S("clubs/A/financial_transactions/s1_200"), changed(journalEntry(tres), changes)};
  };
  const struct {
    const char* what;
    std::vector<Write> writes;
    bool allowed;
  } commits[] = {
      {"the payment page's commit", {counter, receiptNumbered("REC-2026-000006"), entry()}, true},
      {"a receipt that reuses a stored receipt's number", {counter, receiptNumbered("REC-2026-000001"), entry()}, false},
      {"a receipt with the counter's number before the draw", {counter, receiptNumbered("REC-2026-000005"), entry()},
       false},
      {"a receipt that skips a number", {counter, receiptNumbered("REC-2026-000007"), entry()}, false},
      {"a receipt numbered in another year", {counter, receiptNumbered("REC-2027-000006"), entry()}, false},
      {"a receipt number of another form", {counter, receiptNumbered("6"), entry()}, false},
      {"a negative receipt",
       {counter, receiptNumbered("REC-2026-000006", {{S("amount"), -5000}}), entry({{S("amount"), -5000}})}, false},
      {"a receipt amount as text", {counter, receiptNumbered("REC-2026-000006", {{S("amount"), S("5000")}}), entry()},
       false},
      {"a receipt with a negative amount due",
       {counter, receiptNumbered("REC-2026-000006", {{S("amountDue"), -5000}}), entry()}, false},
      {"a receipt with a negative advance", {counter, receiptNumbered("REC-2026-000006", {{S("advance"), -5000}}), entry()},
       false},
      {"a receipt with a negative remaining amount",
       {counter, receiptNumbered("REC-2026-000006", {{S("remainingAmount"), -1}}), entry()}, false},
      {"a journal entry with a negative amount",
       {counter, receiptNumbered("REC-2026-000006"), entry({{S("amount"), -5000}})}, false},
      {"a journal entry of 0",
       {counter, receiptNumbered("REC-2026-000006", {{S("amount"), 0}}), entry({{S("amount"), 0}})}, false},
      {"a journal entry amount as text", {counter, receiptNumbered("REC-2026-000006"), entry({{S("amount"), S("5000")}})},
       false},
      {"a journal entry of another amount than its receipt",
       {counter, receiptNumbered("REC-2026-000006"), entry({{S("amount"), 50000}})}, false},
      {"a journal entry of another member than its receipt",
       {counter, receiptNumbered("REC-2026-000006"), entry({{S("studentId"), S("s2")}})}, false},
      {"a journal entry without its receipt", {counter, entry()}, false},
  };
  for (const auto& c : commits) {
    // The reset leaves the receipt counter at 5 and keeps r1 holding the number REC-2026-000001.
    // It removes any receipt_200 and s1_200 left from the last commit. So REC-2026-000006 is the
    // only number that fits: 000005 is the counter's value before the draw, 000007 skips a number,
    // and 000001 is already r1's.
    auto reset = admin.batch();
    reset.set(admin.doc(S("clubs/A/counters/receipts_2026")), Map{{S("lastNumber"), 5}});
    reset.set(admin.doc(S("clubs/A/payment_receipts/r1")), receipt(tres));
    reset.remove(admin.doc(S("clubs/A/payment_receipts/receipt_200")));
    reset.remove(admin.doc(S("clubs/A/financial_transactions/s1_200")));
    testsupport::wait(reset.commit());

    // The store is rebuilt each time, so the batch belongs to this case alone.
    store::DocumentStore db = as(tres);
    auto batch = db.batch();
    for (const auto& [path, data] : c.writes) {
      // The counter is drawn with a merge, the receipt and the entry are plain sets.
      batch.set(db.doc(path), data, {.merge = path.contains(u"/counters/")});
    }
    // The batch commits as one unit: a single refused write refuses the whole commit, and nothing
    // from it is stored.
    const QString got = outcome([&] { testsupport::wait(batch.commit()); });
    EXPECT_EQ(got, c.allowed ? S("allowed") : S("permission-denied")) << c.what;
  }
}

// A payment as the payment page records it: record, journal entry, receipt and its
// number in one transaction, by each role.
TEST_F(SecurityRulesTest, TheFinanceOfficeRecordsAPaymentInOneTransaction) {
  const struct {
    const char* who;
    bool allowed;
  } cases[] = {{"tresA", true}, {"presA", true}, {"secA", false}, {"oldA", false}, {"presB", false}};
  // Each payment gets a moment one microsecond later than the last, so no two payments in this
  // test share a moment.
  int micros = 0;
  for (const auto& c : cases) {
    services::PaymentToRecord p =
        paymenttest::payment(paymenttest::at(2026, 3, 5, 10, 0, 0, ++micros), 5000, services::PaymentRecordKind::training);
    // The entry and the receipt are filed in club A under the caller's own uid, the one form the
    // rules accept.
    p.entry.clubId = p.receipt.clubId = S("A");
    p.entry.recordedBy = p.receipt.issuedBy = S(c.who);
    store::DocumentStore db = as(S(c.who));
    // Records the payment through the service the payment page uses, in one transaction.
    const QString got = outcome([&] { testsupport::wait(services::PaymentRecordingService(db).recordPayment(p)); });
    EXPECT_EQ(got, c.allowed ? S("allowed") : S("permission-denied")) << c.who;
  }
  // Every kind of payment, twice, so that the second adds to the record the first made.
  using Kind = services::PaymentRecordKind;
  // Six kinds times two officers gives 12 more payments. For kinds with a record, the second
  // payment adds to the record the first made.
  for (const Kind kind : {Kind::insurance, Kind::registration, Kind::training, Kind::grade, Kind::belt, Kind::none}) {
    for (const char* who : {"tresA", "presA"}) {
      services::PaymentToRecord p = paymenttest::payment(paymenttest::at(2026, 3, 6, 10, 0, 0, ++micros), 2500, kind);
      p.entry.clubId = p.receipt.clubId = S("A");
      p.entry.recordedBy = p.receipt.issuedBy = S(who);
      store::DocumentStore db = as(S(who));
      EXPECT_EQ(outcome([&] { testsupport::wait(services::PaymentRecordingService(db).recordPayment(p)); }),
                S("allowed"))
          << who << " " << static_cast<int>(kind);
    }
  }
  // The receipt counter starts absent. Two payments passed in the first loop and twelve in the
  // second, so 14 numbers were drawn.
  EXPECT_EQ(testsupport::wait(as(S("owner")).doc(S("clubs/A/counters/receipts_2026")).get()).get(S("lastNumber")),
            Value(14));
  // One receipt per recorded payment, 14 in all.
  EXPECT_EQ(testsupport::wait(as(S("owner")).collection(S("clubs/A/payment_receipts")).get()).size(), 14u);
  const auto records = testsupport::wait(as(S("owner")).collection(S("clubs/A/grade_payments")).get());
  ASSERT_EQ(records.size(), 1u);
  // Two grade payments of 2500 add up to 5000 in a single record.
  EXPECT_EQ(records[0].get(S("amount")), Value(5000));
}

TEST_F(SecurityRulesTest, QueriesStayInsideTheOfficersClub) {
  // A filtered query in the secretary's own club finds the one member seeded by SetUp.
  const store::Query own = as(S("secA")).collection(S("clubs/A/students")).whereEqualTo(S("firstName"), S("Awa"));
  EXPECT_EQ(testsupport::wait(own.get()).size(), 1u);
  const store::Query other = as(S("presA")).collection(S("clubs/B/students"));
  // A query over another club's members is refused as a whole rather than returning an empty
  // result.
  EXPECT_EQ(outcome([&] { testsupport::wait(other.get()); }), S("permission-denied"));
}

TEST_F(SecurityRulesTest, ANewAccountRegistersOneClubAsItsPresident) {
  // An account with no profile yet.
  store::DocumentStore fresh = as(S("newP"));
  const Map club{{S("name"), S("Club C")}, {S("presidentId"), S("newP")}, {S("active"), true}};
  const Map someoneElses{{S("name"), S("Club D")}, {S("presidentId"), S("presA")}, {S("active"), true}};
  // A new club is refused when it names someone other than its creator as president.
  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("clubs/D")).set(someoneElses)); }), S("permission-denied"))
      << "a club names its creator as president";
  // A club that names its creator as president is allowed.
  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("clubs/C")).set(club)); }), S("allowed"));

  // A profile is refused when it names a club whose president is someone else.
  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("users/newP")).set(profile("newP", "A", "president"))); }),
            S("permission-denied"))
      << "not the president of club A";
  // A profile is refused when it gives a role other than president.
  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("users/newP")).set(profile("newP", "C", "secretaire"))); }),
            S("permission-denied"))
      << "a registration makes a president";
  // Once the club exists, a president profile in it is allowed, and the club is readable
  // afterwards.
  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("users/newP")).set(profile("newP", "C", "president"))); }),
            S("allowed"));
  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("clubs/C")).get()); }), S("allowed"));

  const Map second{{S("name"), S("Club E")}, {S("presidentId"), S("newP")}, {S("active"), true}};
  // Once the account has a profile, a second club is refused even when it names the account as
  // president.
  EXPECT_EQ(outcome([&] { testsupport::wait(fresh.doc(S("clubs/E")).set(second)); }), S("permission-denied"))
      << "an account with a profile registers no other club";
}

TEST_F(SecurityRulesTest, APresidentCreatesSecretaryAndTreasurerProfilesInTheirClub) {
  store::DocumentStore president = as(S("presA"));
  // Each tuple gives the caller, a label, the new profile and the expected outcome. Only an active
  // president of the profile's own club may create a secretary or treasurer. Another president, a
  // profile for club B, a secretary as caller, and an inactive president are all refused.
  const std::vector<std::tuple<const char*, const char*, Map, const char*>> cases = {
      {"presA", "a secretary of club A", profile("newSec", "A", "secretaire"), "allowed"},
      {"presA", "a treasurer of club A", profile("newTres", "A", "tresorier"), "allowed"},
      {"presA", "a second president", profile("newPres", "A", "president"), "permission-denied"},
      {"presA", "a secretary of club B", profile("newSecB", "B", "secretaire"), "permission-denied"},
      {"secA", "a treasurer, by a secretary", profile("newTres2", "A", "tresorier"), "permission-denied"},
      {"oldA", "a secretary, by an inactive president", profile("newSec2", "A", "secretaire"), "permission-denied"},
  };
  for (const auto& [who, what, data, expected] : cases) {
    store::DocumentStore db = as(S(who));
    // The profile is written under users/ at its own uid.
    const QString path = S("users/") + data.value(S("uid")).toString();
    EXPECT_EQ(outcome([&] { testsupport::wait(db.doc(path).set(data)); }), S(expected)) << who << ": " << what;
  }
  // The new secretary then works in the club.
  EXPECT_EQ(outcome([&] { testsupport::wait(as(S("newSec")).doc(S("clubs/A/students/s1")).get()); }), S("allowed"));
}

}  // namespace

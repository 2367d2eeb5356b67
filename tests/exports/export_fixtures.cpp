/*
 * Builds backup maps as nlohmann ordered_json values for the export tests, so keys come out in the
 * order they are set and the tests can compare flattened text exactly. entry wraps a data map with
 * its id, member and attendance make records through entry, and smallClub puts them together with
 * a club document, a counter and a fee settings document.
 */
#include "export_fixtures.h"

namespace exports_test {

const std::vector<std::string>& collectionNames() {
  // Built once on first call and handed out by reference. smallClub inserts collections in this
  // order, and the tests expect the sheets in the same order.
  static const std::vector<std::string> names{
      "students",         "attendance",           "grade_history",         "belt_payments",
      "grade_payments",   "insurance_payments",   "registration_payments", "training_payments",
      "payment_receipts", "financial_transactions", "financial_debts",     "financial_settings"};
  return names;
}

Json entry(const QString& id, Json data) {
  Json e = Json::object();
  e["id"] = id.toStdString();
  e["data"] = std::move(data);
  return e;
}

Json member(int number) {
  Json data = Json::object();
  data["clubId"] = "club-1";
  // Pads the number to four digits with zeros, so 1 gives "VMR-0001" and 12 gives "VMR-0012".
  data["code"] = QStringLiteral("VMR-%1").arg(number, 4, 10, QLatin1Char('0')).toStdString();
  data["firstName"] = QStringLiteral("Élève %1").arg(number).toStdString();
  data["lastName"] = "N’Diaye";
  data["kup"] = "10e KUP";
  data["isActive"] = true;
  // A nested map rather than plain text, so the exports must flatten it: the tests expect
  // "createdAt: __type: timestamp | value: …".
  data["createdAt"] = {{"__type", "timestamp"}, {"value", "2025-09-01T08:00:00.000Z"}};
  data["emergencyContacts"] = Json::array({"77 123 45 67", "78 000 00 00"});
  data["photoUrl"] = nullptr;
  return entry(QStringLiteral("s%1").arg(number), std::move(data));
}

Json attendance(int count) {
  Json records = Json::array();
  for (int i = 1; i <= count; ++i) {
    Json data = Json::object();
    data["studentId"] = "s1";
    // Day is i % 28 + 1, padded to two digits: i = 1 gives "02", i = 28 gives "01", and i = 250
    // gives 250 − 224 + 1 = 27, so "2026-03-27".
    data["date"] = QStringLiteral("2026-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).toStdString();
    // Every third record is absent; i = 250 leaves remainder 1, so it is present.
    data["status"] = i % 3 == 0 ? "absent" : "present";
    records.push_back(entry(QStringLiteral("a%1").arg(i), std::move(data)));
  }
  return records;
}

Json smallClub(int attendanceCount) {
  Json club = Json::object();
  club["format"] = "Velmaron Backup";
  club["formatVersion"] = 1;
  club["createdAt"] = "2026-03-05T14:07:09.123Z";
  club["clubId"] = "club-1";
  Json clubData = Json::object();
  clubData["name"] = "Club Étoile";
  clubData["presidentId"] = "u1";
  clubData["isActive"] = true;
  club["club"] = entry("club-1", std::move(clubData));
  club["counterStudents"] = entry("students", Json{{"count", 3}});
  Json collections = Json::object();
  // Every key is created empty first, in collectionNames order; the assignments below replace
  // values in place and keep those positions.
  for (const std::string& name : collectionNames()) collections[name] = Json::array();
  for (int i = 1; i <= 3; ++i) collections["students"].push_back(member(i));
  collections["attendance"] = attendance(attendanceCount);
  Json settings = Json::object();
  settings["assuranceAnnualAmount"] = 15000;
  settings["monthlyTrainingAmount"] = 5000.0;
  settings["gradeAmounts"] = {{"Jaune", 2000}, {"Verte", 3000}};
  collections["financial_settings"].push_back(entry("general", std::move(settings)));
  club["collections"] = std::move(collections);
  club["photos"] = {{"s1", "/9j/4AAQ"}};
  return club;
}

}  // namespace exports_test

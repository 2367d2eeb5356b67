#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// Backup data maps shaped as the backup reader returns them, for the export tests.
namespace exports_test {

using Json = nlohmann::ordered_json;

// The twelve collection names in the backup's order.
const std::vector<std::string>& collectionNames();

// A document entry: "id" then "data".
Json entry(const QString& id, Json data);

// A member's stored fields, with a time stamp marker and a list among them.
Json member(int number);

// `count` attendance records.
Json attendance(int count);

// A small club: three members, `attendanceCount` attendance records, one fee
// settings document, every other collection empty.
Json smallClub(int attendanceCount = 4);

}  // namespace exports_test

#pragma once

// What the backup tests share: an authentication client whose account and token a
// test sets, a REST server over an in-memory club (behind FakeHttpClient), and the
// error text of a task.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "cloud/fake_http_client.h"
#include "platform/auth/auth_client.h"
#include "platform/core/errors.h"
#include "support/wait.h"

namespace backuptest {

using Json = nlohmann::ordered_json;

class FakeAuthClient : public auth::AuthClient {
 public:
  void signIn(const QString& uid, const QString& token) {
    m_token = token;
    publish({auth::AuthUser{uid, uid + QStringLiteral("@club.test")}, std::nullopt});
  }
  void setToken(std::optional<QString> token) { m_token = std::move(token); }
  // Forced renewals give this token.
  void setRenewedToken(QString token) { m_renewed = std::move(token); }
  int forcedRefreshes() const { return m_forced; }

  QCoro::Task<auth::UserCredential> signInWithEmailAndPassword(QString, QString) override { co_return {}; }
  QCoro::Task<auth::UserCredential> createUserWithEmailAndPassword(QString, QString) override { co_return {}; }
  QCoro::Task<void> signOut() override {
    m_token.reset();
    publish({});
    co_return;
  }
  QCoro::Task<std::optional<QString>> getIdToken(bool forceRefresh) override {
    if (forceRefresh && m_token) {
      ++m_forced;
      m_token = m_renewed;
    }
    co_return std::optional<QString>(m_token);
  }
  QCoro::Task<void> updatePassword(QString) override { co_return; }
  QCoro::Task<void> deleteCurrentUser() override { co_return; }

 private:
  std::optional<QString> m_token;
  QString m_renewed = QStringLiteral("renewed");
  int m_forced = 0;
};

// The documents of one project as the REST interface lists them: each collection
// in pages of the size asked, the page token naming the next offset (with "+" and
// "/" in it, as an opaque token may have).
class FakeRestServer {
 public:
  static inline const QString kPrefix = QStringLiteral("/v1/projects/p/databases/(default)/documents/");

  // `fields` is the REST "fields" object.
  void put(const QString& path, Json fields) { m_documents[path] = std::move(fields); }
  // Answers `status` with `body` for requests of `path` (a document or a collection).
  void fail(const QString& path, int status, std::string body) { m_failures[path] = {status, std::move(body)}; }

  // A query item as a server reads it: "+" is a blank, so the client must encode it.
  static QString queryItem(const QUrl& url, const QString& name) {
    for (const QString& pair : url.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts)) {
      const qsizetype eq = pair.indexOf(u'=');
      if (eq < 0 || pair.left(eq) != name) continue;
      return QUrl::fromPercentEncoding(pair.mid(eq + 1).replace(u'+', u' ').toLatin1());
    }
    return {};
  }

  static QString tokenFor(int offset) { return QStringLiteral("p+%1/x=").arg(offset); }

  http::Response answer(const testsupport::FakeHttpClient::Request& request) const {
    const QString path = request.url.path().mid(kPrefix.size());
    if (const auto failure = m_failures.find(path); failure != m_failures.end())
      return testsupport::FakeHttpClient::answer(failure->second.first, failure->second.second);
    const bool listing = path.count(u'/') % 2 == 0;
    if (!listing) {
      const auto found = m_documents.find(path);
      if (found == m_documents.end()) return testsupport::FakeHttpClient::answer(404, R"({"error":{"code":404}})");
      return testsupport::FakeHttpClient::answer(200, document(found->first, found->second).dump());
    }
    const int pageSize = queryItem(request.url, QStringLiteral("pageSize")).toInt();
    const QString token = queryItem(request.url, QStringLiteral("pageToken"));
    int offset = 0;
    if (!token.isEmpty()) {
      if (!token.startsWith(QStringLiteral("p+")) || !token.endsWith(QStringLiteral("/x=")))
        return testsupport::FakeHttpClient::answer(400, R"({"error":{"message":"bad token"}})");
      offset = token.mid(2, token.size() - 5).toInt();
    }
    std::vector<const std::pair<const QString, Json>*> members;
    for (const auto& entry : m_documents) {
      if (entry.first.startsWith(path + u'/') && !entry.first.mid(path.size() + 1).contains(u'/')) members.push_back(&entry);
    }
    Json body = Json::object();
    Json documents = Json::array();
    for (int i = offset; i < static_cast<int>(members.size()) && i < offset + pageSize; ++i)
      documents.push_back(document(members[i]->first, members[i]->second));
    if (!documents.empty()) body["documents"] = documents;
    if (offset + pageSize < static_cast<int>(members.size())) body["nextPageToken"] = tokenFor(offset + pageSize).toStdString();
    return testsupport::FakeHttpClient::answer(200, body.dump());
  }

 private:
  static Json document(const QString& path, const Json& fields) {
    return Json{{"name", ("projects/p/databases/(default)/documents/" + path).toStdString()}, {"fields", fields}};
  }

  // Ordered by path; identifiers that sort as the test wants.
  std::map<QString, Json> m_documents;
  std::map<QString, std::pair<int, std::string>> m_failures;
};

// The text of the error that `task` ends with; empty when it succeeds.
template <typename T>
QString errorOf(QCoro::Task<T>&& task) {
  try {
    testsupport::wait(std::move(task));
  } catch (const platform::AppException& e) {
    return e.text();
  }
  return {};
}

// A REST string, integer or boolean field.
inline Json str(const std::string& s) { return Json{{"stringValue", s}}; }
inline Json integer(long long n) { return Json{{"integerValue", std::to_string(n)}}; }
inline Json boolean(bool b) { return Json{{"booleanValue", b}}; }

}  // namespace backuptest

/*
 * Signs users in against a remote account service's REST interface through the shared HTTP client,
 * keeping the uid, email and refresh token in a session file between runs. Account calls go
 * through callAccounts to authEndpoint/v1/accounts:<method>, and token refreshes go to
 * secureTokenEndpoint/v1/token. Both pass through post, which adds the API key and maps service
 * errors to auth codes with identityToolkitErrorCode. getIdToken returns the cached identity token
 * until close to expiry; otherwise all waiting callers share a single in-flight refresh through
 * m_refresh. Times are milliseconds since the epoch.
 */
#include "platform/auth/identity_toolkit_auth_client.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoroFuture>
#include <QPromise>
#include <QSaveFile>
#include <QUrl>
#include <QUrlQuery>

namespace auth {

namespace {

// A token this close to its expiry is refreshed before it is handed out.
constexpr qint64 kRefreshMarginMs = 5 * 60 * 1000;

QJsonObject parseObject(const QByteArray& body) { return QJsonDocument::fromJson(body).object(); }

// The service may send durations as strings ("3600") or as JSON numbers; either becomes seconds. A
// missing or unparsable field becomes 0.
qint64 secondsField(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  return v.isString() ? v.toString().toLongLong() : static_cast<qint64>(v.toDouble());
}

}  // namespace

// Maps the name at the start of a service error message to a local code. Names missing from the
// table become internalError.
QString identityToolkitErrorCode(const QString& serverMessage) {
  static const QHash<QString, QString> table = {
      {QStringLiteral("EMAIL_EXISTS"), codes::emailAlreadyInUse},
      {QStringLiteral("INVALID_PASSWORD"), codes::wrongPassword},
      {QStringLiteral("MISSING_PASSWORD"), codes::wrongPassword},
      {QStringLiteral("EMAIL_NOT_FOUND"), codes::userNotFound},
      {QStringLiteral("USER_NOT_FOUND"), codes::userNotFound},
      {QStringLiteral("INVALID_LOGIN_CREDENTIALS"), codes::invalidCredential},
      {QStringLiteral("USER_DISABLED"), codes::userDisabled},
      {QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"), codes::tooManyRequests},
      {QStringLiteral("WEAK_PASSWORD"), codes::weakPassword},
      {QStringLiteral("INVALID_EMAIL"), codes::invalidEmail},
      {QStringLiteral("MISSING_EMAIL"), codes::invalidEmail},
      {QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"), codes::requiresRecentLogin},
      {QStringLiteral("TOKEN_EXPIRED"), codes::userTokenExpired},
      {QStringLiteral("INVALID_ID_TOKEN"), codes::invalidUserToken},
      {QStringLiteral("INVALID_REFRESH_TOKEN"), codes::invalidUserToken},
      {QStringLiteral("OPERATION_NOT_ALLOWED"), codes::operationNotAllowed},
      {QStringLiteral("PASSWORD_LOGIN_DISABLED"), codes::operationNotAllowed},
  };
  // "WEAK_PASSWORD : Password should be at least 6 characters"
  const QString name = serverMessage.section(u':', 0, 0).trimmed();
  return table.value(name, codes::internalError);
}

// Trailing slashes are stripped so that appending "/v1/..." gives exactly one slash.
IdentityToolkitAuthClient::IdentityToolkitAuthClient(IdentityToolkitConfig config,
                                                     std::shared_ptr<http::HttpClient> http, QObject* parent)
    : AuthClient(parent), m_config(std::move(config)), m_http(std::move(http)) {
  while (m_config.authEndpoint.endsWith(u'/')) m_config.authEndpoint.chop(1);
  while (m_config.secureTokenEndpoint.endsWith(u'/')) m_config.secureTokenEndpoint.chop(1);
}

IdentityToolkitAuthClient::~IdentityToolkitAuthClient() = default;

qint64 IdentityToolkitAuthClient::nowMs() const {
  return m_config.clock ? m_config.clock() : QDateTime::currentMSecsSinceEpoch();
}

void IdentityToolkitAuthClient::start() {
  AuthState first;
  if (!m_config.sessionFile.isEmpty()) {
    QFile file(m_config.sessionFile);
    if (file.open(QIODevice::ReadOnly)) {
      const QJsonObject saved = parseObject(file.readAll());
      const QString uid = saved.value(QLatin1String("uid")).toString();
      const QString refresh = saved.value(QLatin1String("refreshToken")).toString();
      // A saved session needs both uid and refresh token. The identity token starts empty with
      // expiry 0, so the first getIdToken refreshes. The first state is published at once, inside
      // start.
      if (!uid.isEmpty() && !refresh.isEmpty()) {
        // The identity token is fetched when first asked for.
        m_session = Session{{uid, saved.value(QLatin1String("email")).toString()}, QString(), refresh, 0};
        first.user = m_session->user;
      }
    }
  }
  publish(first);
}

void IdentityToolkitAuthClient::saveSession() const {
  // Does nothing without a configured file or a session.
  if (m_config.sessionFile.isEmpty() || !m_session) return;
  QDir().mkpath(QFileInfo(m_config.sessionFile).absolutePath());
  QSaveFile file(m_config.sessionFile);
  if (!file.open(QIODevice::WriteOnly)) return;
  // Owner only, before anything secret is written.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QJsonObject saved;
  saved.insert(QLatin1String("uid"), m_session->user.uid);
  saved.insert(QLatin1String("email"), m_session->user.email);
  saved.insert(QLatin1String("refreshToken"), m_session->refreshToken);
  file.write(QJsonDocument(saved).toJson(QJsonDocument::Compact));
  file.commit();
}

void IdentityToolkitAuthClient::beginSession(Session session) {
  // A new state is published only when the user changes or no state has been published yet. A
  // sign-in as the same user only replaces the tokens.
  const bool changed = !m_session || m_session->user != session.user;
  m_session = std::move(session);
  saveSession();
  if (changed || !hasState()) publish(AuthState{m_session->user, std::nullopt});
}

void IdentityToolkitAuthClient::endSession() {
  m_session.reset();
  if (!m_config.sessionFile.isEmpty()) QFile::remove(m_config.sessionFile);
  publish(AuthState{});
}

IdentityToolkitAuthClient::Session IdentityToolkitAuthClient::requireSession() const {
  if (!m_session) throw authError(codes::noCurrentUser, QStringLiteral("No user is currently signed in."));
  // Returns a copy, so later changes to m_session do not affect it.
  return *m_session;
}

QCoro::Task<QByteArray> IdentityToolkitAuthClient::post(QString url, QByteArray body, QByteArray contentType) {
  QUrl target(url);
  // Any query already in url is replaced by key=apiKey.
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("key"), m_config.apiKey);
  target.setQuery(query);
  const http::Headers headers{qMakePair(QByteArray("Content-Type"), contentType),
                              qMakePair(QByteArray("Accept"), QByteArray("application/json"))};
  http::Response response;
  try {
    response = co_await m_http->post(target, headers, body, m_config.deadline);
  } catch (const http::HttpException& e) {
    // Transport failures, such as a missed deadline, become networkRequestFailed.
    throw authError(codes::networkRequestFailed, e.text());
  }
  if (response.isSuccess()) co_return response.body;
  const QJsonObject error = parseObject(response.body).value(QLatin1String("error")).toObject();
  const QString message = error.value(QLatin1String("message")).toString();
  // An error reply without error.message becomes internalError naming the HTTP status; otherwise
  // the message decides the code.
  if (message.isEmpty()) {
    throw authError(codes::internalError, QStringLiteral("The authentication service answered %1.").arg(response.status));
  }
  throw authError(identityToolkitErrorCode(message), message);
}

QCoro::Task<QByteArray> IdentityToolkitAuthClient::callAccounts(QString method, QByteArray jsonBody) {
  const QString url = m_config.authEndpoint + QStringLiteral("/v1/accounts:") + method;
  co_return co_await post(url, std::move(jsonBody), QByteArrayLiteral("application/json"));
}

QCoro::Task<UserCredential> IdentityToolkitAuthClient::signInWith(QString method, QString email, QString password) {
  QJsonObject request;
  request.insert(QLatin1String("email"), email);
  request.insert(QLatin1String("password"), password);
  request.insert(QLatin1String("returnSecureToken"), true);
  const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
  const QJsonObject reply = parseObject(co_await callAccounts(method, body));
  Session session;
  session.user = {reply.value(QLatin1String("localId")).toString(), reply.value(QLatin1String("email")).toString()};
  session.idToken = reply.value(QLatin1String("idToken")).toString();
  session.refreshToken = reply.value(QLatin1String("refreshToken")).toString();
  // expiresIn is in seconds. For example, "3600" at nowMs 1000 gives expiresAtMs 3601000.
  session.expiresAtMs = nowMs() + secondsField(reply, "expiresIn") * 1000;
  beginSession(session);
  co_return UserCredential{session.user};
}

QCoro::Task<UserCredential> IdentityToolkitAuthClient::signInWithEmailAndPassword(QString email, QString password) {
  co_return co_await signInWith(QStringLiteral("signInWithPassword"), email, password);
}

QCoro::Task<UserCredential> IdentityToolkitAuthClient::createUserWithEmailAndPassword(QString email,
                                                                                      QString password) {
  co_return co_await signInWith(QStringLiteral("signUp"), email, password);
}

QCoro::Task<void> IdentityToolkitAuthClient::signOut() {
  endSession();
  co_return;
}

QCoro::Task<std::optional<QString>> IdentityToolkitAuthClient::getIdToken(bool forceRefresh) {
  if (!m_session) co_return std::nullopt;
  if (!forceRefresh && !m_session->idToken.isEmpty() && m_session->expiresAtMs - kRefreshMarginMs > nowMs()) {
    co_return QString(m_session->idToken);
  }
  // Callers that need a new token while one is being fetched wait for that one:
  // one refresh request, however many requests found their token expired.
  if (m_refresh) {
    // Copied locally before waiting, because m_refresh is reset when the refresh finishes.
    const QFuture<Refresh> pending = *m_refresh;
    const Refresh shared = co_await pending;
    if (shared.failure) std::rethrow_exception(shared.failure);
    co_return shared.token;
  }
  QPromise<Refresh> promise;
  // m_refresh is set before the first await, so callers arriving during the refresh find it and
  // wait.
  m_refresh = promise.future();
  promise.start();
  Refresh outcome;
  try {
    outcome.token = co_await refreshIdToken();
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  // Reset before the result is delivered, so any caller after this point starts its own refresh.
  m_refresh.reset();
  promise.addResult(outcome);
  promise.finish();
  // The caller that started the refresh rethrows here; callers that waited rethrow the same
  // exception above.
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  co_return outcome.token;
}

QCoro::Task<std::optional<QString>> IdentityToolkitAuthClient::refreshIdToken() {
  if (!m_session) co_return std::nullopt;
  // A copy taken before the network wait, so the session can be compared afterwards.
  const Session before = *m_session;
  QUrlQuery form;
  form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
  form.addQueryItem(QStringLiteral("refresh_token"), before.refreshToken);
  QJsonObject reply;
  try {
    reply = parseObject(co_await post(m_config.secureTokenEndpoint + QStringLiteral("/v1/token"),
                                      form.toString(QUrl::FullyEncoded).toUtf8(),
                                      QByteArrayLiteral("application/x-www-form-urlencoded")));
  } catch (const platform::CloudException& e) {
    // A refresh token the service no longer honours ends the session.
    const bool revoked = e.code() == codes::userTokenExpired || e.code() == codes::invalidUserToken ||
                         e.code() == codes::userDisabled || e.code() == codes::userNotFound;
    // The session ends only if it still uses the same refresh token; a sign-in made in the
    // meantime is left alone.
    if (revoked && m_session && m_session->refreshToken == before.refreshToken) endSession();
    throw;
  }
  // Signed out or signed in as someone else meanwhile: this token is not theirs.
  if (!m_session || m_session->user != before.user) co_return std::nullopt;
  m_session->idToken = reply.value(QLatin1String("id_token")).toString();
  // The service may rotate the refresh token, so it is replaced and saved along with the identity
  // token.
  m_session->refreshToken = reply.value(QLatin1String("refresh_token")).toString();
  m_session->expiresAtMs = nowMs() + secondsField(reply, "expires_in") * 1000;
  saveSession();
  co_return QString(m_session->idToken);
}

QCoro::Task<void> IdentityToolkitAuthClient::updatePassword(QString newPassword) {
  requireSession();
  // getIdToken refreshes first when needed, so the service receives a token that is still valid.
  const std::optional<QString> token = co_await getIdToken();
  if (!token) throw authError(codes::noCurrentUser, QStringLiteral("No user is currently signed in."));
  QJsonObject request;
  request.insert(QLatin1String("idToken"), *token);
  request.insert(QLatin1String("password"), newPassword);
  request.insert(QLatin1String("returnSecureToken"), true);
  const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
  const QJsonObject reply = parseObject(co_await callAccounts(QStringLiteral("update"), body));
  // The change revokes the earlier tokens; the answer carries new ones.
  if (m_session && reply.contains(QLatin1String("idToken"))) {
    m_session->idToken = reply.value(QLatin1String("idToken")).toString();
    m_session->refreshToken = reply.value(QLatin1String("refreshToken")).toString();
    m_session->expiresAtMs = nowMs() + secondsField(reply, "expiresIn") * 1000;
    saveSession();
  }
}

QCoro::Task<void> IdentityToolkitAuthClient::deleteCurrentUser() {
  requireSession();
  // The session ends only after the service accepts the delete. A failed call throws and leaves
  // the user signed in.
  const std::optional<QString> token = co_await getIdToken();
  if (!token) throw authError(codes::noCurrentUser, QStringLiteral("No user is currently signed in."));
  QJsonObject request;
  request.insert(QLatin1String("idToken"), *token);
  const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
  co_await callAccounts(QStringLiteral("delete"), body);
  endSession();
}

}  // namespace auth

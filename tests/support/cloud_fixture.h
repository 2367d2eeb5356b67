#pragma once

#include <QCoroTask>
#include <gtest/gtest.h>

#include "platform/cloud/cloud_app.h"
#include "services/session.h"
#include "support/temp_dir.h"
#include "support/wait.h"

namespace testsupport {

// A session over the default app, for tests of the app itself and of what runs on it.
inline std::shared_ptr<services::Session> defaultAppSession() {
  return services::Session::overApp(cloud::CloudApp::instance());
}

// The default cloud app on the embedded back end, in a fresh folder per test.
class CloudTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    cloud::CloudApp::shutdownAll();
    m_settings = settings();
    testsupport::wait(cloud::CloudApp::initializeDefault(m_settings));
    waitForFirstState(cloud::CloudApp::instance().auth());
  }

  void TearDown() override { cloud::CloudApp::shutdownAll(); }

  // Tests adjust the deployment settings by overriding this.
  virtual cloud::DeploymentSettings settings() { return cloud::DeploymentSettings::embeddedDefaults(path()); }

  // Lets the event loop run until `client` has published its first state.
  static void waitForFirstState(auth::AuthClient& client) {
    for (int i = 0; i < 1000 && !client.hasState(); ++i) QCoreApplication::processEvents();
  }

  // Runs the event loop until queued deliveries have happened.
  static void drainEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  store::DocumentStore firestore() { return cloud::CloudApp::instance().firestore(); }
  auth::AuthClient& authClient() { return cloud::CloudApp::instance().auth(); }

  cloud::DeploymentSettings m_settings;
};

}  // namespace testsupport

#pragma once
// A stand-in for the query window, main frame and application in tests of the connect
// sequence, and scripted answers for the dialogs that stand in for the driver manager's.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "live/OdbcLiveCases.h"
#include "connection/ConnectPrompts.h"
#include "common/ConnectString.h"
#include "connection/ConnectSession.h"
#include "support/TestEnv.h"

namespace kvtest {

// Stands in for the window, the main frame and the application, and records what the
// sequence asked of them.
class TestHost : public IConnectHost {
 public:
  bool NextConnectNoPrompt() const override { return nextNoPrompt; }
  std::string RequestedConnect() const override { return requested; }
  bool ConnectNoPrompt() const override { return appNoPrompt; }
  void ClearConnectNoPrompt() override { appNoPrompt = false; }
  void SetConnectRetryFailed(bool failed) override { retryFailed = failed; }
  bool KeepConnectOptions() const override { return keepOptions; }
  bool CatalogReconnectRunning() const override { return false; }
  int LoginTimeout() const override { return 20; }
  int QueryTimeout() const override { return 0; }
  int IsolationLevel() const override { return isolation; }
  int ConfiguredIsolationLevel() const override { return isolation; }
  bool AutoCommitOption() const override { return autoCommit; }
  std::string BatchSeparator() const override { return "GO"; }
  bool UseQuotedIdentifiers() const override { return true; }
  void SetMainStatusText(const std::string& text) override { status.push_back(text); }
  void BringWindowUp() override {}
  bool AskRetryConnect(const std::string& text) override {
    boxes.push_back(text);
    return onRetry ? onRetry(int(boxes.size())) : false;
  }
  bool RecoverLostFocus() override { return false; }
  void ShowStopBox(const std::string& text) override { boxes.push_back("stop:" + text); }
  void PostMainCloseOnce() override { ++closeRequests; }
  void ResetConnectionState(bool loadOptions) override { resets.push_back(loadOptions); }
  IRecordsetOwner* RecordsetOwner() override { return &owner; }
  bool FillCatalogCombo(bool) override { return false; }
  void OnConnected() override { ++connectedSequences; }
  void SetAutoCommitTip(const std::string& tip) override { autoCommitTip = tip; }
  void ConnectionLeft(const std::string& what) override { boxes.push_back("left:" + what); }

  bool nextNoPrompt = false;
  std::string requested;
  bool appNoPrompt = false;
  bool retryFailed = false;
  bool keepOptions = false;
  bool autoCommit = true;
  int isolation = 0;
  std::function<bool(int)> onRetry;
  std::vector<std::string> status;
  std::vector<std::string> boxes;
  std::vector<bool> resets;
  int closeRequests = 0;
  int connectedSequences = 0;
  std::string autoCommitTip;
  kvlive::TestOwner owner;
};

// Answers the dialogs that stand in for the driver manager's, and records what they showed.
class ScriptedPrompts : public IConnectPrompts {
 public:
  std::optional<std::string> ChooseDataSource() override {
    shown.push_back("sources");
    return source;
  }
  std::optional<std::string> ChooseFileDataSource() override {
    shown.push_back("files");
    return fileSource;
  }
  std::optional<std::string> EditConnectAttributes(const std::string& connect) override {
    shown.push_back("attributes");
    edited.push_back(connect);
    if (!edit) return std::nullopt;
    return edit(connect);
  }
  std::optional<std::string> source;
  std::optional<std::string> fileSource;
  std::function<std::optional<std::string>(const std::string&)> edit;
  std::vector<std::string> shown;
  std::vector<std::string> edited;
};


// A user data source file for the case, found through ODBCINI.
inline std::string WriteDataSource(const std::string& caseConnect, const std::string& dsn) {
  std::string dir = kvtest::MakeTempDir("odbcini");
  std::string ini = dir + "/odbc.ini";
  std::ofstream out(ini);
  out << "[" << dsn << "]\n";
  for (const ConnectStringEntry& e : ParseConnectString(caseConnect))
    if (e.hasEquals) out << e.key << "=" << e.value << "\n";
  out.close();
  setenv("ODBCINI", ini.c_str(), 1);
  return ini;
}

}  // namespace kvtest

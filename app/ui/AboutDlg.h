#pragma once
#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>

class CStaticLink;
class wxStaticText;

// Help > About: the program's version, the driver manager's version (known after the first
// connection of the process), a link and the page-file usage, refreshed every second.
class CAboutDlg : public wxDialog {
 public:
  explicit CAboutDlg(wxWindow* parent);
  ~CAboutDlg() override;

  // The usage in percent, or -1 when it cannot be read. Tests may replace the source.
  using UsageSource = std::function<int()>;
  static void SetPageFileUsageSource(UsageSource source);

  void RefreshPageFileUsage();

  wxString GetVersionText() const;
  wxString GetOdbcVersionText() const;
  wxString GetPageFileUsageText() const;
  CStaticLink* GetLink() const { return m_link; }
  bool IsRefreshing() const { return m_timer.IsRunning(); }
  int GetRefreshInterval() const { return m_timer.GetInterval(); }

 private:
  void OnTimer(wxTimerEvent& event);

  wxStaticText* m_pVersion = nullptr;      // control 1030
  wxStaticText* m_pOdbcVersion = nullptr;  // control 1039
  wxStaticText* m_pUsage = nullptr;        // control 1124
  CStaticLink* m_link = nullptr;           // control 1035, the readme
  wxTimer m_timer;
};

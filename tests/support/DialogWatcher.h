#pragma once
// Answers the dialogs a call shows modally, from inside their loops: any wxDialog, those of
// a component's own copy of the window classes included. A dialog the answer left open is
// closed after a while with a failure, so that no test ever waits for a user.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kvtest {

inline void SettleFor(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    wxTheApp->Yield(true);
    wxMilliSleep(10);
  }
}

// Lets the program run until the condition holds (at most a minute); false when it never did.
template <class Condition>
bool WaitUntil(Condition done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    SettleFor(1);
  }
  return true;
}

class DialogWatcher : public wxEventFilter {
 public:
  using Answer = std::function<void(wxDialog&)>;
  explicit DialogWatcher(Answer answer) : m_answer(std::move(answer)) { wxEvtHandler::AddFilter(this); }
  ~DialogWatcher() override { wxEvtHandler::RemoveFilter(this); }

  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() != wxEVT_INIT_DIALOG) return Event_Skip;
    auto* d = dynamic_cast<wxDialog*>(event.GetEventObject());
    if (d == nullptr) return Event_Skip;
    titles.push_back(d->GetTitle().utf8_string());
    wxTheApp->CallAfter([this, d] {
      SettleFor(20);
      m_answer(*d);
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (IsOpen(d) && std::chrono::steady_clock::now() < end) SettleFor(1);
      if (IsOpen(d)) {
        ADD_FAILURE() << "dialog left open: " << d->GetTitle().utf8_string();
        d->EndModal(wxID_CANCEL);
      }
    });
    return Event_Skip;
  }

  std::vector<std::string> titles;

 private:
  static bool IsOpen(wxDialog* d) {
    for (wxWindow* w : wxTopLevelWindows)
      if (w == d) return d->IsModal();
    return false;
  }
  Answer m_answer;
};

}  // namespace kvtest

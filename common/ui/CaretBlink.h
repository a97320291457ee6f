#pragma once
// The caret of the program's editing controls (the SQL editor, the results text) blinks only
// for a while after the user's last key or click in them, as the desktop's own text fields do;
// then it stays on. A caret that blinks for good wakes the program twice a second, and every
// wake runs the idle updates of the whole frame: an idle program must be able to sleep.
//
// The desktop's settings decide: no blinking when caret blinking is off, and blinking stops
// after its blink time-out (seconds without input; ten by default). A key, a click, a wheel turn
// or the focus coming back starts the blinking again.
#include <memory>

class CaretBlinkLimit {
 public:
  // Watches every editing control of the program from now on, until destroyed.
  CaretBlinkLimit();
  ~CaretBlinkLimit();
  CaretBlinkLimit(const CaretBlinkLimit&) = delete;
  CaretBlinkLimit& operator=(const CaretBlinkLimit&) = delete;

 private:
  class Watch;
  std::unique_ptr<Watch> m_watch;
};

// The desktop's caret blink time-out in milliseconds: 0 when carets must not blink at all.
int DesktopCaretBlinkTimeoutMs();

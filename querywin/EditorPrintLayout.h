#pragma once
// Page layout of a printed SQL editor, in twips (1440 per inch), apart from any device:
// margins, the header band with the document's path or title and the footer band with the
// date and the page number.
#include <string>
#include <string_view>

namespace kv::editorprint {

struct TwipsRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct Margins {
  int left = 720;
  int right = 720;
  int top = 1080;
  int bottom = 1080;
};

// Half an inch at the sides; three quarters above and below a whole-text job (room for the
// header and footer), half an inch for a selection job, which has neither.
Margins MarginsFor(bool selectionJob);

// Where the page's text goes: the paper less the margins.
TwipsRect BodyRect(int paperWidth, int paperHeight, const Margins& m);
// From a quarter of the top margin down to the top margin, between the side margins.
TwipsRect HeaderRect(int paperWidth, const Margins& m);
// From the bottom margin's top edge down three quarters of that margin.
TwipsRect FooterRect(int paperWidth, int paperHeight, const Margins& m);

// The footer is printed when the editors have a preferred face (the desktop's fixed-pitch
// face the program found at start-up).
bool WantsFooter(std::string_view preferredFace);

// A selection is offered as what to print when it holds more than white space.
bool OffersSelection(std::string_view selectedText);

}  // namespace kv::editorprint

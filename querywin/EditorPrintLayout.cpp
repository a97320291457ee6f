/*
 * Computes the bands of a printed page from the paper size and one set of margins, so that header,
 * body and footer share their edges, and decides from trimmed texts whether a footer or a
 * selection is offered.
 */
#include "querywin/EditorPrintLayout.h"

#include "common/StringHelpers.h"

namespace kv::editorprint {

Margins MarginsFor(bool selectionJob) {
  Margins m;
  m.top = m.bottom = selectionJob ? 720 : 1080;
  return m;
}

TwipsRect BodyRect(int paperWidth, int paperHeight, const Margins& m) {
  return {m.left, m.top, paperWidth - m.right, paperHeight - m.bottom};
}

TwipsRect HeaderRect(int paperWidth, const Margins& m) {
  return {m.left, m.top / 4, paperWidth - m.right, m.top};
}

TwipsRect FooterRect(int paperWidth, int paperHeight, const Margins& m) {
  const int top = paperHeight - m.bottom;
  // Multiplying first keeps the integer division exact for longer: with paper 15840 high and a
  // margin of 1080 the footer runs from 14760 to 15570.
  return {m.left, top, paperWidth - m.right, top + m.bottom * 3 / 4};
}

bool WantsFooter(std::string_view preferredFace) { return !Trim(preferredFace).empty(); }

bool OffersSelection(std::string_view selectedText) { return !Trim(selectedText).empty(); }

}  // namespace kv::editorprint

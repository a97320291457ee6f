#pragma once
// The printed pages of an SQL editor: the whole text with the document's path (or title) above
// every page and, when the editors have a preferred face, the date and the page number below;
// or a selection alone, with narrower margins and neither.
#include <wx/print.h>
#include <wx/stc/stc.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

#include "querywin/EditorPrintLayout.h"


class CEditorPrintout : public wxPrintout {
 public:
  // `from`..`to`: the selection offered to print; `header` the path or, with `headerIsTitle`,
  // the title. `dialogData`, while set, tells whether the user chose to print the selection.
  CEditorPrintout(wxStyledTextCtrl* text, int from, int to, const wxString& header, bool headerIsTitle,
                  bool footer);
  ~CEditorPrintout() override;

  void SetSelectionJob(bool selection) { m_selectionJob = selection; }
  void SetDialogData(const wxPrintDialogData* const* dialogData) { m_dialogData = dialogData; }
  bool IsSelectionJob() const { return m_selectionJob; }

  void OnPreparePrinting() override;
  bool HasPage(int page) override;
  void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;
  bool OnPrintPage(int page) override;

  int PageCount() const { return static_cast<int>(m_pageStarts.size()); }
  // The text position each page begins with, and where the printed text ends (positions of the
  // text control printed).
  const std::vector<int>& PageStarts() const { return m_pageStarts; }
  int PrintEnd() const { return m_end; }
  // The texts drawn in the header and footer bands of the last page printed.
  const wxString& LastHeader() const { return m_lastHeader; }
  const wxString& LastFooterLeft() const { return m_lastFooterLeft; }
  const wxString& LastFooterRight() const { return m_lastFooterRight; }

 private:
  struct Rects {
    wxRect paper, body, header, footer;
  };
  Rects Layout();
  void DrawHeaderAndFooter(wxDC& dc, const Rects& r, int page);
  // The control whose text a page is laid out from, and what to add to its positions to get
  // those of the text control printed.
  wxStyledTextCtrl* Source() const;
  int SourceOffset() const { return m_selectionJob ? m_start : 0; }
  void MakeSelectionCopy();

  wxStyledTextCtrl* m_text;
  // The control lays out whole lines: a selection job prints from a hidden control that holds
  // the selected characters alone.
  wxWeakRef<wxStyledTextCtrl> m_selectionCopy;
  int m_selFrom;
  int m_selTo;
  wxString m_header;
  bool m_headerIsTitle;
  bool m_footer;
  bool m_selectionJob = false;
  const wxPrintDialogData* const* m_dialogData = nullptr;
  int m_start = 0;
  int m_end = 0;
  std::vector<int> m_pageStarts;
  wxString m_lastHeader;
  wxString m_lastFooterLeft;
  wxString m_lastFooterRight;
};

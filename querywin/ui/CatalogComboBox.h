#pragma once
// The catalog combo box of a query window and its base, a combo box of items with images.
#include <wx/bmpcbox.h>

class CChildFrame;

class CImageComboBoxEx : public wxBitmapComboBox {
 public:
  CImageComboBoxEx(wxWindow* parent, wxWindowID id);

  int InsertItem(const wxString& text, int image, int index, long lParam);
  int SelectItemByText(const wxString& text);
  wxString GetItemText(int index) const;
  long GetItemLParam(int index) const;
  int SelectNextItemStartingWith(wxChar ch);
  void InsertAndRemoveBlankItem();
  int AdjustDroppedWidth();

  int m_nDroppedWidth = -1;

#ifdef __WXGTK__
 protected:
  // A list without an edit field has no input method of its own: the toolkit's combo would
  // hand a key it leaves to the edit field's input method all the same, and complain on
  // stderr that there is none.
  int GTKIMFilterKeypress(GdkEventKey* event) const override {
    return m_entry ? wxBitmapComboBox::GTKIMFilterKeypress(event) : wxWindow::GTKIMFilterKeypress(event);
  }
#endif
};

class CCatalogComboBox : public CImageComboBoxEx {
 public:
  CCatalogComboBox(wxWindow* parent, wxWindowID id);
  CChildFrame* m_pFrame = nullptr;
};

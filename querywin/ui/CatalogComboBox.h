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
};

class CCatalogComboBox : public CImageComboBoxEx {
 public:
  CCatalogComboBox(wxWindow* parent, wxWindowID id);
  CChildFrame* m_pFrame = nullptr;
};

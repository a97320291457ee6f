/*
 * Keeps a read-only list of texts, each with a number attached, and selects items by text or by
 * typed character. Indexes are checked against the item count: insertion falls back to the end,
 * and reads give an empty string or 0.
 */
#include "querywin/ui/CatalogComboBox.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <vector>

#include "querywin/ComboTypeAhead.h"

CImageComboBoxEx::CImageComboBoxEx(wxWindow* parent, wxWindowID id)
    : wxBitmapComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0, nullptr,
                       wxCB_READONLY) {}

int CImageComboBoxEx::InsertItem(const wxString& text, int image, int index, long lParam) {
  (void)image;  // the images of the catalog list come with the connection code
  const unsigned pos = index < 0 || index > static_cast<int>(GetCount()) ? GetCount() : index;
  const int at = Insert(text, wxNullBitmap, pos);
  // The number itself is stored as the pointer value, so there is nothing to free; GetItemLParam
  // casts it back.
  if (at >= 0) SetClientData(at, reinterpret_cast<void*>(lParam));
  return at;
}

int CImageComboBoxEx::SelectItemByText(const wxString& text) {
  for (unsigned i = 0; i < GetCount(); ++i) {
    // The first match in list order wins; with none the selection stays.
    if (GetString(i).CmpNoCase(text) == 0) {
      SetSelection(i);
      return static_cast<int>(i);
    }
  }
  return -1;
}

wxString CImageComboBoxEx::GetItemText(int index) const {
  return index >= 0 && index < static_cast<int>(GetCount()) ? GetString(index) : wxString();
}

long CImageComboBoxEx::GetItemLParam(int index) const {
  if (index < 0 || index >= static_cast<int>(GetCount())) return 0;
  return reinterpret_cast<long>(GetClientData(index));
}

int CImageComboBoxEx::SelectNextItemStartingWith(wxChar ch) {
  std::vector<std::string> items;
  for (unsigned i = 0; i < GetCount(); ++i) items.push_back(GetString(i).utf8_string());
  const wxString typed(ch);
  const std::string t = typed.utf8_string();
  // A character of more than one UTF-8 byte is refused, which leaves ASCII only: "é" has 2 bytes
  // and gives -1.
  if (t.size() != 1) return -1;
  const int found = kv::NextItemStartingWith(items, GetSelection(), t[0]);
  if (found >= 0) SetSelection(found);
  return found;
}

void CImageComboBoxEx::InsertAndRemoveBlankItem() {
  // The list stays as it was and the combo shows no current item.
  SetSelection(wxNOT_FOUND);
}

int CImageComboBoxEx::AdjustDroppedWidth() {
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  int widest = 0;
  for (unsigned i = 0; i < GetCount(); ++i)
    widest = std::max(widest, dc.GetTextExtent(GetString(i)).x + dc.GetCharWidth());
  // For a widest item of 150, an edge of 2 and a scroll bar of 17 this gives 150 + 2 * 19 = 188.
  m_nDroppedWidth = widest + 2 * (wxSystemSettings::GetMetric(wxSYS_EDGE_X) +
                                  wxSystemSettings::GetMetric(wxSYS_VSCROLL_X));
  return m_nDroppedWidth;
}

CCatalogComboBox::CCatalogComboBox(wxWindow* parent, wxWindowID id) : CImageComboBoxEx(parent, id) {}

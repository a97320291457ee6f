#pragma once
// The query window's toolbar. Its buttons come in groups (the runs between separators), each
// group a toolbar of its own; the groups wrap onto further rows when the window is too narrow
// for one, so that every button stays visible and nothing goes into an overflow menu.
#include <wx/gdicmn.h>
#include <wx/panel.h>
#include <wx/toolbar.h>

#include <vector>

class CChildToolBar : public wxPanel {
 public:
  explicit CChildToolBar(wxWindow* parent);

  // Starts a new group; the tools added until the next call belong to it.
  void AddSeparator() { m_groups.push_back(NewGroup()); }
  // A tool of the current group; the label names it wherever the toolkit shows a text for it.
  wxToolBarToolBase* AddTool(int id, const wxString& label, const wxBitmap& bitmap, const wxString& tip,
                             wxItemKind kind);
  void Realize();

  wxToolBarToolBase* FindById(int id) const;
  // The group that holds the tool (null when there is none).
  wxToolBar* GroupOf(int id) const;
  const std::vector<wxToolBar*>& Groups() const { return m_groups; }
  bool GetToolEnabled(int id) const;

  // Places the groups in rows no wider than `width`, a group that does not fit on the row
  // beginning the next; returns the height the rows need.
  int WrapButtons(int width);
  // The height the rows would need at `width`, the groups left where they are.
  int HeightFor(int width) const;
  // The width of the widest group: the narrowest the bar can be without cutting a group.
  int WidestGroupWidth() const;
  // Number of rows the last wrap made.
  int RowCount() const { return m_nRows; }

 protected:
  wxSize DoGetBestSize() const override;
  // The width the window's layout gives the bar: the rows and their height follow from it.
  bool InformFirstDirection(int direction, int size, int availableOtherDir) override;

 private:
  wxToolBar* NewGroup();
  // Where each group goes in rows no wider than `width`, the rows' height and number.
  std::vector<wxPoint> RowPositions(int width, int& height, int& rows) const;
  void OnSize(wxSizeEvent& event);

  std::vector<wxToolBar*> m_groups;
  int m_nRows = 1;
  int m_nHeight = 0;
};

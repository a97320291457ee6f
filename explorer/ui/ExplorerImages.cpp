/*
 * Paints one 18 by 18 bitmap per node kind with plain drawing calls and collects them in an image
 * list. CreateExplorerImageList goes from 0 to kKindCount - 1, so a kind's number is also its
 * image index. Each bitmap starts filled with the mask colour, DrawKind puts a shape on it, and
 * what still has that colour becomes transparent.
 */
#include "explorer/ui/ExplorerImages.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "explorer/SchemaItems.h"

namespace {

// No shape may use this colour, since its pixels turn transparent in the list.
const wxColour kMask(255, 0, 255);

void DrawFolder(wxDC& dc, const wxColour& c) {
  dc.SetPen(wxPen(wxColour(150, 110, 20)));
  dc.SetBrush(wxBrush(c));
  dc.DrawRectangle(2, 4, 7, 3);
  dc.DrawRectangle(2, 6, 14, 9);
}

void DrawGrid(wxDC& dc, const wxColour& head) {
  dc.SetPen(wxPen(wxColour(60, 60, 60)));
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(2, 3, 14, 12);
  dc.SetBrush(wxBrush(head));
  dc.DrawRectangle(2, 3, 14, 4);
  dc.DrawLine(2, 11, 16, 11);
  dc.DrawLine(8, 3, 8, 15);
}

void DrawKey(wxDC& dc, const wxColour& c) {
  dc.SetPen(wxPen(wxColour(90, 70, 0)));
  dc.SetBrush(wxBrush(c));
  dc.DrawCircle(6, 9, 4);
  dc.DrawRectangle(9, 8, 7, 3);
  dc.DrawRectangle(13, 10, 2, 3);
}

// The triangle goes over the lower right corner of a shape already drawn. As y grows downward, the
// tip at y 12 points up and the tip at y 17 points down.
void DrawArrow(wxDC& dc, bool up) {
  dc.SetPen(wxPen(wxColour(0, 100, 0)));
  dc.SetBrush(wxBrush(wxColour(0, 160, 0)));
  if (up) {
    wxPoint tri[3] = {{11, 17}, {17, 17}, {14, 12}};
    dc.DrawPolygon(3, tri);
  } else {
    wxPoint tri[3] = {{11, 12}, {17, 12}, {14, 17}};
    dc.DrawPolygon(3, tri);
  }
}

void DrawKind(wxDC& dc, int kind) {
  const wxColour folder(240, 200, 80), table(70, 120, 200), view(90, 170, 110), sys(150, 150, 150),
      syn(170, 120, 200), temp(220, 140, 60);
  switch (kind) {
    case kKindPlaceholder:
    case kKindNotCapable:
      dc.SetPen(wxPen(kind == kKindNotCapable ? wxColour(180, 0, 0) : wxColour(120, 120, 120), 2));
      dc.DrawLine(4, 9, 14, 9);
      break;
    case kKindRoot:
      dc.SetPen(wxPen(wxColour(40, 60, 120)));
      dc.SetBrush(wxBrush(wxColour(120, 150, 220)));
      dc.DrawRectangle(3, 5, 12, 10);
      dc.DrawEllipse(3, 2, 12, 6);
      dc.DrawEllipse(3, 12, 12, 5);
      break;
    case kKindColumn:
      dc.SetPen(wxPen(wxColour(60, 60, 60)));
      dc.SetBrush(wxBrush(wxColour(200, 220, 250)));
      dc.DrawRectangle(6, 2, 6, 14);
      break;
    case kKindParameter:
      dc.SetPen(wxPen(wxColour(60, 60, 60)));
      dc.SetBrush(wxBrush(wxColour(250, 230, 150)));
      dc.DrawCircle(9, 9, 4);
      break;
    case kKindPrimaryKeyColumn:
      DrawKey(dc, wxColour(250, 210, 40));
      break;
    case kKindForeignKeyColumn:
      DrawKey(dc, wxColour(190, 190, 190));
      break;
    case kKindProcedure:
      dc.SetPen(wxPen(wxColour(80, 40, 20)));
      dc.SetBrush(wxBrush(wxColour(200, 120, 80)));
      dc.DrawRoundedRectangle(3, 3, 12, 12, 3);
      dc.SetPen(wxPen(*wxWHITE, 2));
      dc.DrawLine(6, 7, 12, 7);
      dc.DrawLine(6, 11, 12, 11);
      break;
    default: {
      const int base = UnsortedFolderKind(kind);
      if (IsFolderKind(kind)) {
        DrawFolder(dc, folder);
        // A folder kind that differs from its unsorted base is a sorted one. Counted from
        // kKindTablesFolderAsc, even offsets (0, 2) get the up arrow and odd ones (1, 3) the down
        // arrow, so the sorted folder kinds must keep alternating.
        if (kind != base) DrawArrow(dc, (kind - kKindTablesFolderAsc) % 2 == 0);
        break;
      }
      // Kinds not named below keep the table colour, the sorted table kinds among them.
      wxColour head = table;
      if (kind == kKindView || kind == kKindViewSortedAsc || kind == kKindViewSortedDesc) head = view;
      if (kind == kKindSystemTable) head = sys;
      if (kind == kKindSynonym) head = syn;
      if (kind == kKindTempTable) head = temp;
      DrawGrid(dc, head);
      if (kind == kKindTableSortedAsc || kind == kKindViewSortedAsc) DrawArrow(dc, true);
      if (kind == kKindTableSortedDesc || kind == kKindViewSortedDesc) DrawArrow(dc, false);
      break;
    }
  }
}

}  // namespace

wxImageList* CreateExplorerImageList() {
  auto* list = new wxImageList(18, 18, true, kKindCount);
  for (int kind = 0; kind < kKindCount; ++kind) {
    wxBitmap bmp(18, 18);
    {
      // The inner block destroys the DC before Add, because a bitmap must not be used elsewhere
      // while it is selected into a DC.
      wxMemoryDC dc(bmp);
      dc.SetBackground(wxBrush(kMask));
      dc.Clear();
      DrawKind(dc, kind);
    }
    list->Add(bmp, kMask);
  }
  return list;
}

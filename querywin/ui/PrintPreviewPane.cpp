#include "querywin/ui/PrintPreviewPane.h"

#include <wx/print.h>
#include <wx/sizer.h>

namespace {

// The page area of the preview. The stock canvas expects to live in a preview frame of its
// own for its keys and wheel; here they are answered by the pane's own bar instead.
class PreviewCanvas : public wxPreviewCanvas {
 public:
  PreviewCanvas(wxPrintPreview* preview, wxWindow* parent, std::function<void()> close,
                std::function<void()> print, std::function<void()> painted)
      : wxPreviewCanvas(preview, parent), m_close(std::move(close)), m_print(std::move(print)),
        m_painted(std::move(painted)) {
    Bind(wxEVT_CHAR, &PreviewCanvas::OnKey, this);
    Bind(wxEVT_MOUSEWHEEL, &PreviewCanvas::OnWheel, this);
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
      OnPaint(event);
      m_painted();
    });
  }
  void SetBar(wxPreviewControlBar* bar) { m_bar = bar; }

 private:
  void OnKey(wxKeyEvent& event) {
    if (!m_bar) return;
    switch (event.GetKeyCode()) {
      case WXK_ESCAPE: m_close(); return;
      case WXK_RETURN: m_print(); return;
      case '+':
      case WXK_NUMPAD_ADD: m_bar->DoZoomIn(); return;
      case '-':
      case WXK_NUMPAD_SUBTRACT: m_bar->DoZoomOut(); return;
      default: break;
    }
    if (event.ControlDown()) {
      switch (event.GetKeyCode()) {
        case WXK_PAGEDOWN: m_bar->OnNext(); return;
        case WXK_PAGEUP: m_bar->OnPrevious(); return;
        case WXK_HOME: m_bar->OnFirst(); return;
        case WXK_END: m_bar->OnLast(); return;
        default: break;
      }
    }
    HandleOnChar(event);
  }
  void OnWheel(wxMouseEvent& event) {
    if (m_bar && event.ControlDown() && event.GetWheelRotation() != 0) {
      if (event.GetWheelRotation() > 0) m_bar->DoZoomOut();
      else m_bar->DoZoomIn();
      return;
    }
    HandleOnMouseWheel(event);
  }

  wxPreviewControlBar* m_bar = nullptr;
  std::function<void()> m_close;
  std::function<void()> m_print;
  std::function<void()> m_painted;
};

}  // namespace

CPrintPreviewPane::CPrintPreviewPane(wxWindow* parent, wxPrintPreview* preview, std::function<void()> onClose,
                                     std::function<void()> onPrint)
    : wxPanel(parent, wxID_ANY), m_preview(preview), m_onClose(std::move(onClose)), m_onPrint(std::move(onPrint)) {
  SetName("PrintPreviewPane");
  auto* canvas = new PreviewCanvas(
      preview, this, [this] { RequestClose(); }, [this] { RequestPrint(); },
      [this] {
        // The bar learns the page count once the first page has been laid out.
        if (m_bar && m_preview->GetMaxPage() != m_shownMaxPage) {
          m_shownMaxPage = m_preview->GetMaxPage();
          m_bar->SetPageInfo(m_preview->GetMinPage(), m_shownMaxPage);
        }
      });
  m_canvas = canvas;
  m_bar = new wxPreviewControlBar(preview, wxPREVIEW_DEFAULT | wxPREVIEW_PRINT, this);
  m_bar->CreateButtons();
  canvas->SetBar(m_bar);
  // The bar's own Close and Print would act on a preview frame of their own; here they end
  // the preview in the window and print the pane as its own Print command does.
  m_bar->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RequestClose(); }, wxID_PREVIEW_CLOSE);
  m_bar->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RequestPrint(); }, wxID_PREVIEW_PRINT);
  preview->SetCanvas(m_canvas);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_bar, 0, wxEXPAND);
  sizer->Add(m_canvas, 1, wxEXPAND);
  SetSizer(sizer);
  Layout();
  preview->AdjustScrollbars(m_canvas);
}

CPrintPreviewPane::~CPrintPreviewPane() {
  m_canvas->SetPreview(nullptr);
  m_preview->SetCanvas(nullptr);
  delete m_preview;
}

int CPrintPreviewPane::PageCount() const { return m_preview->GetMaxPage(); }

void CPrintPreviewPane::RequestClose() {
  if (m_onClose) CallAfter([this] { m_onClose(); });
}

void CPrintPreviewPane::RequestPrint() {
  if (m_onPrint) CallAfter([this] { m_onPrint(); });
}

#pragma once
// What a printout puts on paper, read back as text: every page is printed into an SVG file, as
// a printer would print it, and the texts drawn on it are read from the file, line by line from
// the top. A4 paper, the printer at 72 dots per inch.
#include <wx/dcmemory.h>
#include <wx/dcsvg.h>
#include <wx/print.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kvtest {

namespace printed {

// An SVG page that measures text as the screen does. (The toolkit's SVG device measures the
// width of each character of a text as zero, so that a text control would lay out nothing.)
class MeasuringSvgDCImpl : public wxSVGFileDCImpl {
 public:
  MeasuringSvgDCImpl(wxDC* owner, const wxString& file, const wxSize& size)
      // The implementation keeps its owner as the plain device it is.
      : wxSVGFileDCImpl(reinterpret_cast<wxSVGFileDC*>(owner), file, size.x, size.y, 72) {}
  bool DoGetPartialTextExtents(const wxString& text, wxArrayInt& widths) const override {
    wxBitmap bitmap(1, 1);
    wxMemoryDC dc(bitmap);
    dc.SetFont(GetFont());
    return dc.GetPartialTextExtents(text, widths);
  }
};

class MeasuringSvgDC : public wxDC {
 public:
  MeasuringSvgDC(const wxString& file, const wxSize& size) : wxDC(new MeasuringSvgDCImpl(this, file, size)) {}
};

inline std::string Unescape(const std::string& s) {
  static const std::pair<const char*, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < s.size();) {
    bool done = false;
    for (const auto& [entity, c] : kEntities) {
      const std::string e = entity;
      if (s.compare(i, e.size(), e) == 0) {
        out += c;
        i += e.size();
        done = true;
        break;
      }
    }
    if (!done) out += s[i++];
  }
  return out;
}

inline double Attribute(const std::string& element, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const size_t at = element.find(key);
  return at == std::string::npos ? 0 : std::stod(element.substr(at + key.size()));
}

// The lines of text of one SVG page: the texts drawn at one height, left to right.
inline std::vector<std::string> ReadLines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<double, std::vector<std::pair<double, std::string>>> rows;
  for (size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
    const size_t open = svg.find('>', at), close = svg.find("</text>", at);
    if (open == std::string::npos || close == std::string::npos || close < open) break;
    const std::string element = svg.substr(at, open - at);
    rows[Attribute(element, "y")].emplace_back(Attribute(element, "x"), Unescape(svg.substr(open + 1, close - open - 1)));
  }
  std::vector<std::string> lines;
  for (auto& [y, parts] : rows) {
    std::sort(parts.begin(), parts.end());
    std::string line;
    for (const auto& part : parts) line += part.second;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace printed

// Prints every page of `printout` into SVG files in `folder` and answers the lines of text of
// each page.
inline std::vector<std::vector<std::string>> PrintToText(wxPrintout& printout, const std::string& folder) {
  const wxSize paper(595, 842);
  printout.SetPPIScreen(96, 96);
  printout.SetPPIPrinter(72, 72);
  printout.SetPageSizePixels(paper.x, paper.y);
  printout.SetPageSizeMM(210, 297);
  printout.SetPaperRectPixels(wxRect(wxPoint(0, 0), paper));
  std::vector<std::vector<std::string>> pages;
  {
    printed::MeasuringSvgDC dc(wxString::FromUTF8(folder + "/prepare.svg"), paper);
    printout.SetDC(&dc);
    printout.OnPreparePrinting();
    printout.SetDC(nullptr);
  }
  int minPage = 0, maxPage = 0, from = 0, to = 0;
  printout.GetPageInfo(&minPage, &maxPage, &from, &to);
  for (int page = minPage; page <= maxPage && printout.HasPage(page); ++page) {
    const std::string file = folder + "/page" + std::to_string(page) + ".svg";
    {
      printed::MeasuringSvgDC dc(wxString::FromUTF8(file), paper);
      printout.SetDC(&dc);
      printout.OnPrintPage(page);
      printout.SetDC(nullptr);
    }
    pages.push_back(printed::ReadLines(file));
  }
  return pages;
}

}  // namespace kvtest

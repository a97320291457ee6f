#include "results/ui/ResultClipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <cstring>

#include "platform/text/Utf8.h"
#include "platform/text/ui/WxText.h"

namespace {

// Bytes offered under one format as they stand: no terminating NUL, no conversion.
class BytesDataObject : public wxDataObjectSimple {
 public:
  BytesDataObject(const wxDataFormat& format, std::string bytes)
      : wxDataObjectSimple(format), m_bytes(std::move(bytes)) {}
  size_t GetDataSize() const override { return m_bytes.size(); }
  bool GetDataHere(void* buf) const override {
    if (!m_bytes.empty()) std::memcpy(buf, m_bytes.data(), m_bytes.size());
    return true;
  }
  bool SetData(size_t len, const void* buf) override {
    m_bytes.assign(static_cast<const char*>(buf), len);
    return true;
  }
  size_t GetDataSize(const wxDataFormat&) const override { return GetDataSize(); }
  bool GetDataHere(const wxDataFormat&, void* buf) const override { return GetDataHere(buf); }
  bool SetData(const wxDataFormat&, size_t len, const void* buf) override { return SetData(len, buf); }

 private:
  std::string m_bytes;
};

}  // namespace

bool PutResultsOnClipboard(const std::string& text, const std::string& htmlDocument) {
  wxClipboardLocker locker;
  if (!locker) return false;
  auto* data = new wxDataObjectComposite;
  // The clipboard carries text only: bytes a driver sent that are not UTF-8 go as U+FFFD,
  // and every other cell goes with them.
  if (!htmlDocument.empty())
    data->Add(new BytesDataObject(wxDataFormat("text/html"), kv::ToValidUtf8(htmlDocument)), true);
  data->Add(new wxTextDataObject(WxFromUtf8(text)), htmlDocument.empty());
  return wxTheClipboard->SetData(data);
}

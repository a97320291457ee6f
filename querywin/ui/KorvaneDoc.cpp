/*
 * Moves one query window's SQL between its editor and a file, and keeps the path, encoding, line
 * ending and title that go with it. The text lives in the view, so loading, saving and the
 * modified state go through View(), which needs the frame. Opening and saving both end in
 * AfterFileUsed, which retitles the window and tells the shell. The save commands first cut the
 * title to the bare name and put the full one back when nothing was saved.
 */
#include "querywin/ui/KorvaneDoc.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "exec/QueryRunData.h"
#include "querywin/DocTitle.h"
#include "querywin/Profile.h"
#include "querywin/ui/ChildFrame.h"
#include "common/ui/MessageBox.h"
#include "querywin/ui/Prompts.h"
#include "querywin/ui/QryView.h"
#include "querywin/ui/QueryWindowShell.h"

namespace {

std::string U8(const wxString& s) { return s.utf8_string(); }
wxString W(const std::string& s) { return wxString::FromUTF8(s); }

wxString FileNameOf(const wxString& path) { return path.AfterLast('/'); }

// Programs that keep files beside their executable show those by name alone.
wxString ProgramFolder() { return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath(); }

}  // namespace

CQryView* CKorvaneDoc::View() const { return m_pFrame ? m_pFrame->m_pQryView : nullptr; }

bool CKorvaneDoc::IsModified() const {
  CQryView* v = View();
  return v && v->IsModified();
}

// Stores a finished title and tells the frame. Code that assigns m_strTitle directly, as
// ReduceTitleToName does, changes it without telling the frame.
void CKorvaneDoc::SetTitleText(const wxString& title) {
  m_strTitle = title;
  if (m_pFrame) m_pFrame->OnDocumentTitleChanged(title);
}

// A text recognised as a new query gives its part before the first dash as the name, with a fixed
// snippet. Another text is the name itself, with a snippet from the selection or, when nothing is
// selected, from the start of the editor's text. Without a frame there is no caption, so just the
// cleaned text is stored.
void CKorvaneDoc::SetTitle(const wxString* text) {
  namespace dt = kv::doctitle;
  if (!m_pFrame) {
    SetTitleText(W(dt::Clean(text ? U8(*text) : std::string())));
    return;
  }
  std::string name, snippet;
  if (text && dt::IsNewQueryText(U8(*text))) {
    name = dt::NameBeforeFirstDash(U8(*text));
    snippet = "New Query";
  } else if (text) {
    name = U8(*text);
    CQryView* v = View();
    std::string sql;
    if (v) {
      int from = std::min(v->GetSelectionStart(), v->GetSelectionEnd());
      int to = std::max(v->GetSelectionStart(), v->GetSelectionEnd());
      if (from == to) {
        from = 0;
        to = v->GetLength();
      }
      // The snippet needs only the first bytes of a text that may be very long.
      sql = v->GetUtf8Range(from, std::min(to, from + dt::kSnippetSourceBytes));
    }
    snippet = dt::MakeSnippet(sql);
  } else {
    name = dt::NameFromTitle(U8(m_strTitle));
    const std::shared_ptr<QueryRunData> run = m_pFrame->RunData();
    snippet = dt::MakeSnippet(run ? run->m_strRunText : std::string());
  }
  const std::string caption = m_pFrame->FormatCaption(false, m_pFrame->m_bDisplayDbmsNameVersion);
  SetTitleText(W(dt::Compose(caption, name, snippet)));
}

void CKorvaneDoc::SetPathName(const wxString& path, bool addToRecent) {
  try {
    m_strPathName = path;
    if (addToRecent && m_pFrame && m_pFrame->Shell()) m_pFrame->Shell()->AddToRecentFiles(path);
  } catch (...) {
  }
}

// LoadText drops the undo history and sets the save point, so the new document counts as
// unmodified. The title text is left alone.
bool CKorvaneDoc::OnNewDocument() {
  m_strPathName.clear();
  m_fileStatus = {};
  m_encoding = {};
  m_lineEnd = kv::sqltext::LineEnd::Lf;
  m_bTitleMarked = false;
  if (CQryView* v = View()) v->LoadText("", m_lineEnd);
  return true;
}

// The flag is set only once there was a name to mark, so a document without one tries again at its
// next change. While it is set, further changes return at once.
void CKorvaneDoc::MarkModified() {
  if (m_bTitleMarked) return;
  const std::string name = kv::doctitle::MarkedName(U8(m_strTitle));
  if (name.empty()) return;
  SetTitle(W(name));
  m_bTitleMarked = true;
}

void CKorvaneDoc::ReduceTitleToName() {
  m_strTitle = W(kv::doctitle::ReduceToName(U8(m_strTitle), m_bTitleMarked));
}

void CKorvaneDoc::AfterFileUsed(const wxString& path) {
  m_fileStatus = kv::sqlfile::GetFileStatus(U8(path));
  if (path.Find('/') != wxNOT_FOUND) {
    SetTitle(FileNameOf(path));
    m_bTitleMarked = false;
  }
  if (m_pFrame && m_pFrame->Shell()) {
    m_pFrame->Shell()->RememberFileConnection(m_pFrame, path);
    m_pFrame->Shell()->RememberFolderLocation(m_pFrame, path);
  }
}

bool CKorvaneDoc::DoOpenDocument(const wxString& path, bool reload) {
  wxBusyCursor wait;
  const std::string p = U8(path);
  const auto status = kv::sqlfile::GetFileStatus(p);
  // The same file, unchanged in both time and size, is not read again.
  if (!reload && !m_strPathName.empty() && path.CmpNoCase(m_strPathName) == 0 &&
      kv::sqlfile::IsUnchanged(m_fileStatus, status)) {
    if (m_pFrame) m_pFrame->ActivateEditorPane();
    return true;
  }
  if (m_pFrame) m_pFrame->SetMainStatus("Opening " + path + "...");
  const auto lf = kv::sqlfile::ReadSqlFile(p);
  wxString error;
  switch (lf.result) {
    case kv::sqlfile::ReadResult::NotFound: error = W(kv::sqlfile::NotFoundMessage(p)); break;
    case kv::sqlfile::ReadResult::TooLarge: error = W(kv::sqlfile::TooLargeMessage(p)); break;
    case kv::sqlfile::ReadResult::Failed:
    case kv::sqlfile::ReadResult::BrokenMark: error = "'" + path + "'\n" + W(lf.error); break;
    case kv::sqlfile::ReadResult::Ok: break;
  }
  // ReadResult::Ok leaves the message empty, so the message doubles as the failure flag. Nothing
  // of the document has changed yet: a failed open keeps the old text, encoding and status.
  if (!error.empty()) {
    if (m_pFrame) m_pFrame->SetMainStatus("");
    if (m_pFrame && m_pFrame->Shell())
      m_pFrame->Shell()->ReportOpenError(error);
    else
      KvMessageBox(error, wxOK | wxICON_ERROR);
    return false;
  }
  if (CQryView* v = View()) v->LoadText(lf.text, lf.lineEnd);
  m_encoding = lf.encoding;
  m_lineEnd = lf.lineEnd;
  // The view must hold the new text by now, because retitling takes the snippet from it. The
  // status that came with the read then replaces the one AfterFileUsed has just taken, so that it
  // belongs to the text loaded. m_strPathName is not set here; SetPathName does that.
  AfterFileUsed(path);
  m_fileStatus = lf.status;
  if (m_pFrame) m_pFrame->SetMainStatus("");
  return true;
}

bool CKorvaneDoc::OnSaveDocument(const wxString& path) {
  wxBusyCursor wait;
  CQryView* v = View();
  if (!v) return false;
  // The spaces go into the editor too, so that it shows what the file will hold. The caret returns
  // to its old byte offset, capped at the text length.
  if (kv::AppProfile().GetInt("Options\\Editor", "Save Tabs As Spaces", 0) != 0) {
    const std::string text = v->GetUtf8Text();
    if (text.find('\t') != std::string::npos) {
      const int start = v->GetSelectionStart();
      const std::string spaced = kv::sqltext::ReplaceTabsWithSpaces(text, v->m_nTabSize);
      v->SetTargetStart(0);
      v->SetTargetEnd(v->GetTextLength());
      v->ReplaceTargetRaw(spaced.data(), static_cast<int>(spaced.size()));
      v->GotoPos(std::min(start, v->GetTextLength()));
    }
  }
  std::string bytes;
  if (!kv::sqltext::EncodeForFile(v->GetUtf8Text(), m_encoding, bytes)) {
    // Typed characters that the file's encoding cannot hold: saving them as they are would
    // lose them, so the file becomes UTF-8 only when the user agrees.
    const int answer = KvMessageBox(
        "'" + path + "'\nThe text contains characters that cannot be saved in the file's " +
            wxString(kv::sqltext::EncodingName(m_encoding.encoding)) +
            " encoding. Do you want to save the file as UTF-8?",
        wxYES_NO | wxICON_QUESTION, m_pFrame);
    if (answer != wxYES) return false;
    // A mark the file came with stays.
    m_encoding.encoding = kv::sqltext::Encoding::Utf8;
    kv::sqltext::EncodeForFile(v->GetUtf8Text(), m_encoding, bytes);
  }
  const std::string err = kv::sqlfile::WriteFileSafely(U8(path), bytes);
  if (!err.empty()) {
    KvMessageBox("'" + path + "'\n" + W(err), wxOK | wxICON_ERROR, m_pFrame);
    return false;
  }
  v->SetSavePoint();
  AfterFileUsed(path);
  return true;
}

// True means the text may be given up: it was unmodified, it was saved, or the user answered No.
// Cancel and a failed save, including a cancelled file dialog, give false.
bool CKorvaneDoc::PromptToSave() {
  if (!IsModified()) return true;
  wxString name;
  if (!m_strPathName.empty()) {
    name = m_strPathName;
    if (wxFileName(name).GetPath() == ProgramFolder()) name = FileNameOf(name);
  } else {
    name = m_strTitle.empty() ? wxString("Untitled") : m_strTitle;
  }
  const int answer = KvMessageBox("Save changes to:\n'" + name + "'?",
                                       wxYES_NO | wxCANCEL | wxICON_QUESTION, m_pFrame);
  if (answer == wxCANCEL) return false;
  if (answer == wxYES) return DoSave(m_strPathName, true);
  return true;
}

// The question shows the reduced title, and DoSave proposes a file name from it. After No the
// title still equals the reduced one, which is how the full title is known to be due back.
bool CKorvaneDoc::SaveModified() {
  const wxString full = m_strTitle;
  ReduceTitleToName();
  const wxString reduced = m_strTitle;
  const bool ok = PromptToSave();
  // A document that was saved has its new title already; otherwise the full one comes back.
  if (!ok || m_strTitle == reduced) m_strTitle = full;
  return ok;
}

// An empty path brings up the file dialog, starting from the document's own path if it has one.
// With `replace` the document takes the chosen path; without it m_strPathName stays.
bool CKorvaneDoc::DoSave(const wxString& path, bool replace) {
  wxString name = path;
  if (name.empty()) {
    name = m_strPathName;
    if (name.empty() && replace)
      name = W(kv::doctitle::ProposedFileName(U8(m_strTitle)));
    wxString folder, file = name;
    // "/work/a.sql" opens the dialog in "/work" with "a.sql" filled in; a name without a slash
    // starts in the folder the shell gives for this window.
    if (name.Find('/') == wxNOT_FOUND) {
      if (m_pFrame && m_pFrame->Shell()) folder = m_pFrame->Shell()->GetInitialFileFolder(m_pFrame, false);
    } else {
      folder = name.BeforeLast('/');
      file = FileNameOf(name);
    }
    kvui::FileRequest req;
    req.save = true;
    req.title = replace ? "Save As" : "Save a Copy";
    req.folder = folder;
    req.fileName = file;
    req.wildcard = "SQL Files (*.sql)|*.sql|All Files (*.*)|*.*";
    req.defaultExtension = "sql";
    name = kvui::AskFilePath(req, m_pFrame);
    if (name.empty()) return false;
  }
  // A failed save leaves the target as it was (it is replaced only once the new text is
  // safely on disk), so nothing needs to be removed here.
  if (!OnSaveDocument(name)) return false;
  if (replace) SetPathName(name, true);
  return true;
}

bool CKorvaneDoc::SaveQuery() {
  const wxString full = m_strTitle;
  ReduceTitleToName();
  bool ok = false;
  {
    wxBusyCursor wait;
    ok = DoSave(m_strPathName, true);
  }
  if (!ok) m_strTitle = full;
  return ok;
}

void CKorvaneDoc::OnFileSave() {
  wxBusyCursor wait;
  SaveQuery();
}

// When a path is set, the empty one handed to DoSave forces the dialog, which starts at the
// present file. A document without a path asks here, offering its reduced title plus ".sql".
// Either way a cancel or failure restores the full title.
void CKorvaneDoc::OnFileSaveAs() {
  const wxString full = m_strTitle;
  ReduceTitleToName();
  if (!m_strPathName.empty()) {
    if (!DoSave(wxString(), true)) m_strTitle = full;
    return;
  }
  kvui::FileRequest req;
  req.save = true;
  req.title = "Save As";
  req.fileName = m_strTitle + ".sql";
  req.wildcard = "SQL Files (*.sql)|*.sql|All Files (*.*)|*.*";
  req.defaultExtension = "sql";
  if (m_pFrame && m_pFrame->Shell()) req.folder = m_pFrame->Shell()->GetInitialFileFolder(m_pFrame, false);
  const wxString path = kvui::AskFilePath(req, m_pFrame);
  if (path.empty() || !OnSaveDocument(path)) {
    m_strTitle = full;
    return;
  }
  SetPathName(path, true);
}

// A window whose document has no path, or whose file no longer exists, is activated before its
// save. The first save that fails or is cancelled ends the loop, leaving the remaining windows
// unsaved.
void CKorvaneDoc::OnFileSaveAll() {
  try {
    if (!m_pFrame || !m_pFrame->Shell()) return;
    const auto windows = m_pFrame->Shell()->QueryWindows();
    for (IQueryWindow* w : windows) {
      CChildFrame* f = w->GetChildFrame();
      if (!f || !f->m_pDocument) continue;
      CKorvaneDoc* doc = f->m_pDocument.get();
      if (doc->GetPathName().empty() || !wxFileName::FileExists(doc->GetPathName()))
        m_pFrame->Shell()->ActivateChildFrame(w);
      if (!doc->SaveQuery()) break;
    }
  } catch (...) {
  }
}

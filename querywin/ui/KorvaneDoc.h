#pragma once
// The document of one query window: the SQL text of its editor, read from and written to
// ".sql" files byte for byte, and the window title built from the connection, the document
// name and a snippet of the SQL.
#include <wx/string.h>

#include "querywin/SqlFile.h"
#include "querywin/SqlText.h"

class CChildFrame;
class CQryView;

class CKorvaneDoc {
 public:
  CKorvaneDoc() = default;

  // nullptr refreshes the title from the current name and the SQL of the last run.
  void SetTitle(const wxString* text);
  void SetTitle(const wxString& text) { SetTitle(&text); }
  const wxString& GetTitle() const { return m_strTitle; }
  // Puts back a whole title that GetTitle gave, as it was: SetTitle would take it for a name
  // and compose a title around it.
  void RestoreTitle(const wxString& title) { SetTitleText(title); }
  void SetPathName(const wxString& path, bool addToRecent);
  const wxString& GetPathName() const { return m_strPathName; }
  bool IsModified() const;

  bool OnNewDocument();
  bool OnOpenDocument(const wxString& path) { return DoOpenDocument(path, false); }
  // Opens (or with `reload` reads again) a file; true when the document holds it afterwards.
  bool DoOpenDocument(const wxString& path, bool reload);
  bool OnSaveDocument(const wxString& path);
  // The save question before the document's text is given up; false when cancelled.
  bool SaveModified();
  bool PromptToSave();
  bool DoSave(const wxString& path, bool replace);
  bool SaveQuery();

  void OnFileSave();
  void OnFileSaveAs();
  void OnFileSaveAll();

  // The first change marks the name with "*" and takes the snippet from the editor.
  void MarkModified();
  // Cuts the title down to the name; the caller puts the full title back when needed.
  void ReduceTitleToName();

  CQryView* View() const;

  bool m_bTitleMarked = false;
  CChildFrame* m_pFrame = nullptr;
  kv::sqlfile::FileStatus m_fileStatus;
  kv::sqltext::FileEncoding m_encoding;
  kv::sqltext::LineEnd m_lineEnd = kv::sqltext::LineEnd::Lf;

 private:
  void AfterFileUsed(const wxString& path);
  void SetTitleText(const wxString& title);

  wxString m_strTitle;
  wxString m_strPathName;
};

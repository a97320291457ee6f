/*
 * Prepares a save run, decides whether its files get published, and builds the texts for status
 * and log. SetExportOptions has to come before the save worker, which reads the options it fills;
 * ShouldPublishSavedFiles then judges what that worker left behind.
 */
#include "exec/SaveRunSteps.h"

#include "exec/ExcelPublisher.h"
#include "exec/QueryRunData.h"

bool SetExportOptions(QueryRunData& data, const ExportOptions& choices) {
  ExportOptions& o = data.m_exportOptions;
  {
    QueryRunData::Guard guard(data.m_lock);
    data.m_nResultSetsSaved = 0;
    data.m_numericColumns.clear();
  }
  data.m_bExecuteAndSave = true;
  o.nFormat = choices.nFormat;
  o.strPath = choices.strPath;
  o.strQualifier = choices.strQualifier;
  o.strDelimiter = choices.strDelimiter;
  o.bColumnNames = choices.bColumnNames;
  o.bPublishExcel = choices.bPublishExcel;
  o.bPublishHtml = choices.bPublishHtml;
  o.pFrame = &data;
  // A path left from an earlier run would pass the test in ShouldPublishSavedFiles even if this
  // run saved nothing.
  o.strLastTextFile.clear();
  o.strLastHtmlFile.clear();
  o.nColumns = -1;
  o.nLines = -1;
  // Text mode was already on, so the forced flag is not set and false tells the caller that there
  // is nothing to switch back.
  if (data.m_bResultsInText.load()) return false;
  data.m_bResultsInText = true;
  data.m_bTextModeForcedBySave = true;
  return true;
}

bool ShouldPublishSavedFiles(const QueryRunData& data, bool hadError, bool continues,
                             bool memoryStopShown) {
  if (memoryStopShown || !data.m_bExecuteAndSave.load() || hadError || continues ||
      data.m_bCanceled.load())
    return false;
  const ExportOptions& o = data.m_exportOptions;
  return (o.nFormat == 1 && o.bPublishExcel && !o.strLastTextFile.empty()) ||
         (o.nFormat == 2 && o.bPublishHtml && !o.strLastHtmlFile.empty());
}

std::string PublishingStatusText(const ExportOptions& o) {
  const std::string file = o.nFormat == 1 ? WorkbookPathFor(o.strLastTextFile) : o.strLastHtmlFile;
  return "Executing query batch and publishing '" + file + "' ...";
}

std::string FormatRunSummary(const std::string& documentPath, const std::string& statusText,
                             const std::string& output, const std::string& autocommitPane,
                             const std::string& execTime, const std::string& caption,
                             const std::string& connectionSummary) {
  std::string text = output;
  // Replaced one for one, so the length stays the same and "a\r\nb" becomes "a\n\nb", with an
  // empty line.
  for (char& c : text)
    if (c == '\r') c = '\n';
  return "[" + documentPath + "]\n" + statusText + "\n\n" + text + "\n\n" + statusText + " | " +
         autocommitPane + "* | " + execTime + " | " + caption + "\n\n" + "*" + connectionSummary +
         "\n\n";
}

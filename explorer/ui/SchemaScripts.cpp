/*
 * Turns a menu command on the caret's node into a catalog script and hands it to the window to
 * run. One check, TargetNode, decides both whether a command is enabled and whether it runs.
 * RunDefinitionCommand copies the object and column from the tree, builds the script, reading
 * index names from the server first where needed, and passes it to Run. Run sets the window's
 * one-run switches before the text goes to the editor and is executed.
 */
#include "explorer/ui/SchemaScripts.h"

#include <wx/utils.h>

#include <optional>

#include "explorer/CatalogText.h"
#include "explorer/DefinitionSql.h"
#include "explorer/ExplorerMenu.h"
#include "explorer/ui/SchemaView.h"
#include "resources/CommandIds.h"

namespace {

bool IsTableDefinitionKind(int kind) { return IsTableLikeKind(kind); }
bool IsObjectTextKind(int kind) { return IsViewKind(kind) || kind == kKindProcedure; }
bool IsDependencyKind(int kind) {
  return IsTableLikeKind(kind) || IsViewKind(kind) || kind == kKindProcedure || IsColumnKind(kind);
}

// The caret's node when the command applies to it.
SchemaNode* TargetNode(const CSchemaView& view, int command) {
  // The window must be idle and connected before the node is looked at; a null result means the
  // command does not apply.
  ISchemaViewHost* host = view.m_pFrame;
  if (host == nullptr || host->IsExecuting() || host->IsFindInFilesRunning()) return nullptr;
  if (host->GetExplorerDatabase() == nullptr) return nullptr;
  SchemaNode* node = view.NodeOf(view.GetCaret());
  if (node == nullptr) return nullptr;
  const ExplorerConnectionInfo& info = host->GetExplorerConnectionInfo();
  switch (command) {
    case explorercmd::kTableDefinition:
      return IsTableDefinitionKind(node->kind) && info.m_bCanScriptTableDefinition ? node : nullptr;
    case explorercmd::kObjectDefinition:
      return IsObjectTextKind(node->kind) && info.m_bCanShowObjectText ? node : nullptr;
    case explorercmd::kDependencies:
      if (!IsDependencyKind(node->kind)) return nullptr;
      // The query covers the caret's column alone, so a selection of several columns does not
      // qualify.
      if (IsColumnKind(node->kind) && view.GetSelectedCount() != 1) return nullptr;
      // One of these capabilities is enough, whichever kind of node it is.
      return info.m_bCanShowDependencies || info.m_bCanShowProcDependencies || info.m_bDbmsInformix ||
                     info.m_bDbmsDb2
                 ? node
                 : nullptr;
    default:
      return nullptr;
  }
}

// Hands the script to the window with its one-run switches and runs it.
void Run(CSchemaView& view, DefinitionScript&& script, bool textMode) {
  ISchemaViewHost* host = view.m_pFrame;
  // Leaving before the switches are set keeps an empty script from changing how a later run
  // behaves.
  if (script.sql.empty()) return;
  if (script.oneRunSeparator) host->SetOneRunBatchSeparator(script.batchSeparator);
  if (!script.textOutputColumn.empty()) host->SetTextOutputColumn(script.textOutputColumn);
  if (script.adoxDefinition) host->SetAdoxDefinitionForOneRun();
  if (textMode && !host->IsResultsInText()) {
    host->SetResultsInTextForOneRun(true);
    // Recorded only when this call switched the mode, not when the window already showed text.
    view.m_bTextModeForced = true;
  }
  view.InsertAndExecute(std::move(script.sql));
}

}  // namespace

bool CanRunDefinitionCommand(const CSchemaView& view, int command) { return TargetNode(view, command) != nullptr; }

// The target is looked up again here, so a command that arrives after the state changed does
// nothing.
void RunDefinitionCommand(CSchemaView& view, int command) {
  SchemaNode* node = TargetNode(view, command);
  if (node == nullptr) return;
  ISchemaViewHost* host = view.m_pFrame;
  const ExplorerConnectionInfo& info = host->GetExplorerConnectionInfo();
  const std::string separator = host->GetBatchSeparator();

  // Columns take their object from the parent node. Copies: the tree may change while a
  // reading waits on the server.
  const CSchemaObjectItem* objectItem = node->pObject;
  // Holds the column by value; the pointer handed to the builder below points into it, so it must
  // outlive the build.
  std::optional<CSchemaColumnItem> columnItem;
  if (IsColumnKind(node->kind)) {
    objectItem = node->parent != nullptr ? node->parent->pObject : nullptr;
    if (node->pColumn != nullptr) columnItem = *node->pColumn;
  }
  if (objectItem == nullptr) return;
  const CSchemaObjectItem object = *objectItem;
  const CSchemaColumnItem* column = columnItem ? &*columnItem : nullptr;
  const bool procedure = node->kind == kKindProcedure;

  wxBusyCursor wait;
  host->SetMainStatusText("Please wait...");
  DefinitionScript script;
  bool textMode = false;
  try {
    if (command == explorercmd::kTableDefinition) {
      // Stays empty when the server is not read, and the script is then built without index names.
      IndexNameSet indexes;
      if (info.m_bOracle92OrLater)
        indexes = host->CallServerFor(
            "Reading the indexes of " + ObjectNodeText(object.m_strName, object.m_strSchema) + "...",
            [info = ExplorerConnectionInfo(info), object](CKVDatabase& db) {
              // The body uses only its own copies and returns the names by value, so it does not
              // depend on this function's locals.
              IndexNameSet names = LoadIndexNames(db, info, object);
              ThrowIfServerCallCanceled();
              return names;
            });
      script = BuildTableDefinitionSql(info, object, indexes, separator);
      textMode = TableDefinitionWantsText(info);
    } else if (command == explorercmd::kObjectDefinition) {
      script = BuildObjectTextSql(info, object, procedure, separator);
      textMode = true;  // source texts are long single values
    } else {
      script = BuildDependenciesSql(info, column, object, separator);
    }
  } catch (const ServerCallCanceled&) {
    // Nothing runs that the user did not wait for.
    host->SetMainStatusText("");
    return;
  } catch (...) {
    // Any other failure ends silently: with the text cleared, Run returns at once.
    script.sql.clear();
  }
  host->SetMainStatusText("");
  Run(view, std::move(script), textMode);
}

void BindSchemaScriptCommands(CSchemaView& view) {
  // The command is captured by value because the loop variable changes; the view is captured by
  // reference, as the handlers are bound on that same view.
  for (int command : {explorercmd::kTableDefinition, explorercmd::kObjectDefinition, explorercmd::kDependencies}) {
    view.Bind(wxEVT_MENU, [&view, command](wxCommandEvent&) { RunDefinitionCommand(view, command); },
              kvid::WindowId(command));
    view.Bind(wxEVT_UPDATE_UI,
              [&view, command](wxUpdateUIEvent& event) { event.Enable(CanRunDefinitionCommand(view, command)); },
              kvid::WindowId(command));
  }
}

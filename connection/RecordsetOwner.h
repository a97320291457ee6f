#pragma once
// What a statement recordset needs of the query window that owns it. The query window
// implements this; a recordset without an owner collects no driver messages and adds no
// binary literal affixes.
#include <functional>
#include <string>

// The literal prefix and suffix of the three binary SQL types as the driver reports them
// (LITERAL_PREFIX and LITERAL_SUFFIX of SQLGetTypeInfo), in this order: SQL_BINARY,
// SQL_VARBINARY, SQL_LONGVARBINARY. All empty when unknown.
struct BinaryLiteralAffixes {
  std::string m_strBinaryPrefix;
  std::string m_strBinarySuffix;
  std::string m_strVarBinaryPrefix;
  std::string m_strVarBinarySuffix;
  std::string m_strLongVarBinaryPrefix;
  std::string m_strLongVarBinarySuffix;
};

class IRecordsetOwner {
 public:
  // A run of the window is active (the window's executing flag). Read without the lock, from
  // the worker that performs the statement step.
  virtual bool IsExecuting() const = 0;
  // The run's error text has already been found and selected in the messages pane (the
  // bErrorShown flag of the window's query context). Read without the lock.
  virtual bool IsRunErrorShown() const = 0;
  // A cancel is in progress (the window's cancel-pending flag). Read without the lock.
  virtual bool IsCancelPending() const = 0;
  // The window's option to trim trailing white space of each driver message.
  virtual bool TrimsMessageWhitespace() const = 0;
  // Runs edit on the text that driver messages go to, under the window's lock: the
  // results-in-text text when the window is in results-in-text mode, else the messages text.
  // The choice is made anew for every call. No driver call is made inside edit.
  virtual void EditMessageTarget(const std::function<void(std::string&)>& edit) = 0;
  // Records that at least one driver message was added during the run.
  virtual void SetInfoMessagesAdded() = 0;
  // The binary literal affixes of the window's driver. Changed only while no run is active.
  virtual const BinaryLiteralAffixes& GetBinaryLiterals() const = 0;

 protected:
  ~IRecordsetOwner() = default;
};

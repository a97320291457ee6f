#pragma once
// Follows the SET statements by which a Transact-SQL session switches quoted identifiers on
// or off, so that the SQL the window generates afterwards (object explorer, USE) quotes
// identifiers the way the connection now expects.
#include <string_view>

#include "connection/ConnectionInfo.h"

enum class QuotedIdentifierChange { None, Off, On };

// What the executed SQL does to quoted identifiers. The off tests come first, so a batch
// that switches them off and on again counts as off; the last test of each kind is broad
// (SET with either option name and the word anywhere in the text).
QuotedIdentifierChange FindQuotedIdentifierChange(std::string_view sql);

// Applies the change to the connection's quote strings and returns it. Off clears the quotes
// (brackets where the DBMS takes them); on takes the driver's quote character, else the
// double quote, and never brackets.
QuotedIdentifierChange TrackSessionSetOptions(std::string_view sql, ConnectionInfo& info);

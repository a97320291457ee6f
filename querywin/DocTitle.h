#pragma once
// Titles of SQL documents: "caption - name[*] - (snippet)".
#include <string>
#include <string_view>

namespace kv::doctitle {

// Carriage returns and line feeds become blanks; blanks are trimmed at both ends.
std::string Clean(std::string_view text);

// The first 15 characters of the SQL, "..." when it was longer, cleaned; "New Query" when empty.
std::string MakeSnippet(std::string_view sql);
constexpr int kSnippetChars = 15;
// The most bytes MakeSnippet reads of the SQL: its characters at four bytes each, and one more
// to tell that the SQL goes on.
constexpr int kSnippetSourceBytes = 4 * kSnippetChars + 1;

// The full title; every " - " inside the caption becomes " -- " so that the first " - " of a
// title always ends the caption.
std::string Compose(std::string_view caption, std::string_view name, std::string_view snippet);

// The name part of a text given to the title: what precedes its first " - "
// (for "Untitled_1 - (New Query)"), empty when there is none.
std::string NameBeforeFirstDash(std::string_view text);

// The name part of a current title: after its first " - " and before the following " - (".
std::string NameFromTitle(std::string_view title);

// True when a text given to the title is the new-query form.
bool IsNewQueryText(std::string_view text);

// The name that the first change of a document gives to its title (the name with "*"),
// or empty when the title has not the full form.
std::string MarkedName(std::string_view title);

// The title cut down to the document name, for prompts and proposed file names.
std::string ReduceToName(std::string_view title, bool marked);

// The file name proposed for saving a document without a path: the name cut before the first
// character that file names cannot hold, with ".sql" added.
std::string ProposedFileName(std::string_view reducedTitle);

// "%s_%d - (New Query)" with "Untitled" and the window counter.
std::string NewQueryText(int counter);

}  // namespace kv::doctitle

#pragma once
// "Definition" of tables, views and procedures and "Dependencies" of objects and columns in
// the object explorer: the catalog query of the connected DBMS for the caret node is appended
// to the editor and run like typed SQL, with the switches its one run needs (results in text
// for the long definition texts, a batch separator, the one column a MySQL-family text run
// prints).
class CSchemaView;

// Carries out 33064 (table definition), 32847 (view and procedure definition) or 33075
// (dependencies) for the caret node; does nothing where the command does not apply.
void RunDefinitionCommand(CSchemaView& view, int command);

// Binds the three commands on the view, each enabled while it applies.
void BindSchemaScriptCommands(CSchemaView& view);

// Whether the command applies to the caret node now (its kind, the DBMS's capability, no run
// and no Find in Files in the window).
bool CanRunDefinitionCommand(const CSchemaView& view, int command);

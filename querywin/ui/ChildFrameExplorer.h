#pragma once
// The query window's object explorer: the tree in the explorer column, fed from the window's
// record and connection, writing its SQL into the window's editor and running it there.
class CChildFrame;
class CSchemaView;
class wxWindow;

// Creates the explorer column's tree for the window (the window owns it as a child).
wxWindow* CreateObjectExplorer(CChildFrame& frame, wxWindow* parent);

// The window's explorer, or null when the column holds none.
CSchemaView* GetObjectExplorer(const CChildFrame& frame);

// After every connect and reconnect: copies the window's quotes, reads the driver's type
// information (its binary literal affixes going to the window's statements) and rebuilds the
// tree (the root with the connection caption and its folders).
void UpdateObjectExplorer(CChildFrame& frame);

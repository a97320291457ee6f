#pragma once
// The 35 node images of the object explorer, 18 pixels square, in the order of the node kinds.
#include <wx/imaglist.h>

// A new image list holding one image per node kind.
wxImageList* CreateExplorerImageList();

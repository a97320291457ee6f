#pragma once
// The windows of the driver-information component: the wait cursor, the program's own
// connection dialogs in place of the driver manager's (which has none here), and the sheet.
// The component installs them when it is loaded into a program with a wx application.

// Makes the component's calls show their dialogs and the sheet through wx.
void InstallDrvinfoWindows();

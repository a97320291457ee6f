#pragma once
// Installs how query windows connect: the program's own connection dialogs as the connect
// code's prompts, the connector that connects each new window, and the scope that keeps the
// program's windows disabled while the driver manager connects. The program does this once
// at start.
void InstallQueryWindowConnector();

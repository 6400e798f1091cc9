#pragma once
// The finance windows in the window-class registry: the accounts window,
// the pre-receipt list, the receipts window, the movement search, and the
// remittance order's deletion.
// The program calls it once, before the main window opens.
void EnregistrerFenetresFinance();

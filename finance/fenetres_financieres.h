#pragma once
// Every finance window in the window-class registry: the accounts,
// receipts and transfers windows (EnregistrerFenetresFinance), the runs over
// a selection of individuals, the automatic refunds, and the quarter and
// year input. The program calls it once at start-up, before the main window
// opens.
void EnregistrerFenetresFinancieres();

#pragma once
// Every banking window in the window-class registry: the bank identifiers,
// the daily receipts sheet, the direct debits and SEPA transfers, the
// remittance orders, the closing, the bank files, the individual's bank
// details, the revenue orders and the established rights. The program calls
// it once at start-up, before the main window opens.
void EnregistrerFenetresBancaires();

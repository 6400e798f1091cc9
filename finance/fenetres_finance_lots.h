#pragma once
// The finance windows that work on a selection of individuals, in the
// window-class registry: the automatic transfers, the collective product
// and scholarship attributions, the products wallets' check.
// The program calls it once, before the main window opens.
void EnregistrerFenetresFinanceLots();

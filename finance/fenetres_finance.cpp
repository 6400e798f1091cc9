#include "finance/fenetres_finance.h"
#include "finance/compte_form.h"

void EnregistrerFenetresFinance() { EnregistrerFCompte(); }

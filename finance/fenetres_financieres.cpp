/*
 * Chains the two group registrations, then the refunds windows, then installs the quarter and year
 * input.
 */
#include "finance/fenetres_financieres.h"
#include "finance/fenetres_finance.h"
#include "finance/fenetres_finance_lots.h"
#include "finance/get_trimestre_annee_form.h"
#include "finance/remboursement_auto_form.h"

void EnregistrerFenetresFinancieres() {
  EnregistrerFenetresFinance();
  EnregistrerFenetresFinanceLots();
  EnregistrerFenetresRemboursements();
  InstallerSaisieTrimestreAnnee();
}

#include "finance/fenetres_finance.h"
#include "finance/compte_form.h"
#include "finance/encaissement_form.h"
#include "finance/pre_encaissement_form.h"

void EnregistrerFenetresFinance() {
  EnregistrerFCompte();
  EnregistrerPreEncaissementForm();
  TFEncaissement::Enregistrer();
}

/*
 * Runs the set-up functions of the banking areas one after the other, so that start-up code needs
 * a single call and need not know each form. It creates no window itself and keeps no state. A new
 * banking area becomes part of this start-up step once its own function is added to the list here.
 */
#include "banking/fenetres_bancaires.h"
#include "banking/bankfile/disquette_banque_form.h"
#include "banking/cloture_forms.h"
#include "banking/droits_constates_form.h"
#include "banking/etat_mandat_sepa_form.h"
#include "banking/etat_ordre_recettes_valider_form.h"
#include "banking/fenetres_banque.h"
#include "banking/fenetres_fiche_quotidienne.h"
#include "banking/fenetres_remises_ordre.h"
#include "banking/prelevement_auto_form.h"
#include "banking/responsables_prelevement_fiche.h"
#include "banking/rib_indiv_form.h"
#include "banking/sepa/sepa_virement_form.h"

void EnregistrerFenetresBancaires() {
  EnregistrerFenetresBanque();
  EnregistrerFenetresFicheQuotidienne();
  EnregistrerFenetresPrelevements();
  EnregistrerFenetresMandatSEPA();
  // The two debit payers of the individual's file, driven by its guardians list.
  InstallerResponsablesPrelevement();
  EnregistrerFenetresSEPA();
  EnregistrerFenetresRemisesOrdre();
  EnregistrerFenetresRemiseCollective();
  EnregistrerFenetresCloture();
  EnregistrerFenetresDisquetteBanque();
  EnregistrerFenetresRIBIndiv();
  EnregistrerFenetresOrdreRecettes();
  EnregistrerFenetresDroitsConstates();
}

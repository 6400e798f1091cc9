/*
 * Registers two dialogs under their class names, the text by which callers ask the registry for
 * them.
 */
#include "banking/fenetres_fiche_quotidienne.h"
#include "app/window_classes.h"
#include "banking/etat_fiche_quotidienne_form.h"
#include "banking/num_fqe_archive_form.h"

void EnregistrerFenetresFicheQuotidienne() {
  EnregistrerDialogue<TFEtatFinancesFicheQuotidienne>("TFEtatFinancesFicheQuotidienne");
  EnregistrerDialogue<TNUMFQE_ArchiveForm>("TNUMFQE_ArchiveForm");
}

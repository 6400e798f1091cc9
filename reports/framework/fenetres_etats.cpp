#include "reports/framework/fenetres_etats.h"
#include "app/window_classes.h"
#include "reports/framework/form_test_select_etat.h"
#include "reports/finance/fenetres_soldes.h"
#include "reports/attendance/etats_passages_forms.h"
#include "reports/finance/listes_finances_forms.h"
#include "reports/individuals/historique_individus_forms.h"
#include "reports/informations/etats_informations_forms.h"
#include "reports/finance/etat_soldes_essai_form.h"
#include "reports/finance/fenetres_encaissements.h"
#include "reports/finance/etats_historiques_forms.h"
#include "reports/attendance/absences_forms.h"
#include "reports/individuals/liste_individus_forms.h"
#include "reports/individuals/etiquettes_forms.h"
#include "reports/individuals/photos_etat_forms.h"
#include "reports/attendance/presences_forms.h"
#include "reports/attendance/etats_cafeteria_acces_forms.h"
#include "reports/finance/etats_ordres_recettes_forms.h"
#include "reports/finance/etats_droits_constates_forms.h"
#include "reports/finance/etats_bourses_quotient_forms.h"

void EnregistrerFenetresEtats() {
  // "select etat" of the main menu.
  EnregistrerDialogue<TFormTestSelectEtat>("TFormTestSelectEtat");
  EnregistrerFenetresSoldes();
  // The passage reports.
  EnregistrerFenetresEtatsPassages();
  // The reference-data reports, the generic list, drinks and suspensions.
  EnregistrerFenetresInformations();
  // Guardians, direct debits, refunds and transfers.
  EnregistrerFenetresListesFinances();
  // Badge transfers and deleted individuals.
  EnregistrerFenetresHistoriqueIndividus();
  // "Soldes essai".
  EnregistrerFenetresSoldesEssai();
  // The receipt reports.
  EnregistrerFenetresEncaissements();
  // The history reports ("Modifications FQE", movements, "Historique fiche").
  EnregistrerFenetresHistoriquesFinances();
  // The absence and theoretical attendance reports.
  EnregistrerFenetresEtatsAbsences();
  // The general list of individuals and its variants.
  EnregistrerFenetresListeIndividus();
  // The label sheets.
  EnregistrerFenetresEtiquettes();
  // Photo labels, boards and cards.
  EnregistrerFenetresPhotos();
  // The attendance lists and summaries.
  EnregistrerFenetresEtatsPresences();
  // The cafeteria and common-room reports, access times, access hours, late
  // arrivals, consumed meals, presence and authorised passages.
  EnregistrerFenetresEtatsCafeteriaAcces();
  // The revenue orders, the finance situations and the days by family quotient.
  EnregistrerFenetresOrdresRecettes();
  // The receivables statement per workstation and the reconstated records.
  EnregistrerFenetresDroitsConstatesZyl();
  // The scholarship reminders and the collège aids by family quotient.
  EnregistrerFenetresBoursesQuotient();
}

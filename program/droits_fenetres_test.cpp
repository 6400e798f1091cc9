// The windows that write money or individuals, opened from their menu entry
// in the real program under the consult-only login: each write action,
// called as its button calls it (a shrunk or disabled button reached by a
// key, a shortcut or a script), is refused with its French message before
// any question, and the tables it writes keep every row.
#include "access/gestion_regime_form.h"
#include "admin/editeur_reference.h"
#include "admin/editeurs_reference.h"
#include "admin/fenetre_outils.h"
#include "admin/gestion_division.h"
#include "admin/gestion_etablissements.h"
#include "admin/lancer_vrk.h"
#include "aids/aide_form.h"
#include "aids/aide_indiv_form.h"
#include "aids/aide_indiv_produit_form.h"
#include "aids/aide_produit_add_form.h"
#include "aids/quotient/forms_ogil.h"
#include "aids/aides_collectives_form.h"
#include "aids/dotation_form.h"
#include "aids/paiement_bourses_form.h"
#include "aids/reduction_bourse_form.h"
#include "app/client_main.h"
#include "app/gestion_form.h"
#include "app/session/droits_actions.h"
#include "app/session/form_pass.h"
#include "app/session/installation_settings.h"
#include "app/session/login_form.h"
#include "app/session/mot_passe_memoire.h"
#include "app/session/password_hash.h"
#include "banking/bankfile/disquette_banque_form.h"
#include "banking/bic_code_banque_form.h"
#include "banking/cloture_forms.h"
#include "banking/droits_constates_form.h"
#include "banking/etat_ordre_recettes_valider_form.h"
#include "banking/remise_ordre_collective_form.h"
#include "banking/remise_ordre_form.h"
#include "banking/rib_indiv_form.h"
#include "banking/rib_to_iban_form.h"
#include "banking/sepa/sepa_virement_form.h"
#include "exchange/cartes_jeunes_import_forms.h"
#include "exchange/echanges_jours_forms.h"
#include "exchange/fiches_forms.h"
#include "exchange/import_apb_forms.h"
#include "exchange/import_aplon_form.h"
#include "exchange/import_gep_form.h"
#include "exchange/import_sconet_form.h"
#include "exchange/import_simple_forms.h"
#include "finance/aides_produits_fenetre.h"
#include "finance/bourses_collectives_form.h"
#include "finance/compte_form.h"
#include "finance/encaissement_form.h"
#include "finance/modif_porte_monnaies_form.h"
#include "finance/pre_encaissement_form.h"
#include "finance/produit_collectif_form.h"
#include "finance/remboursement_auto_form.h"
#include "finance/virement_auto_form.h"
#include "finance/virement_form.h"
#include "foundation/common/workstation.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/zyl_date_edit.h"
#include "individuals/creation/creation_fiches_form.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "platform/base/errors.h"
#include "platform/base/user_interaction.h"
#include "platform/db/schema_runner.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/lignes_tables.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/school_presences.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "program/lancement.h"
#include "program/programme_consultation.h"
#include "reports/attendance/presences_forms.h"
#include "terminals/badges/attribution_badge_form.h"
#include "terminals/badges/badge_oubli_max_form.h"
#include "terminals/badges/badge_tempo_form.h"
#include "terminals/badges/exports_badges_forms.h"
#include "terminals/passages/badges_jetables_encaissement_form.h"
#include "terminals/passages/badges_jetables_forms.h"
#include "terminals/passages/detail_cafet_form.h"
#include "terminals/passages/passages_multiples_forms.h"
#include "terminals/passages/rattrapage_stylo_form.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// One write action of a window: its name and how its button reaches it.
struct Action {
  const char* nom;
  std::function<void(QWidget*)> lancer;
  // The answers to what it asks (yes to all by default: an action that is
  // not refused writes); "no" where a yes would start more than a write.
  std::deque<int> reponses = {};
};

struct CasFenetre {
  const char* commande;  // the menu entry's handler
  const char* classe;  // the window it opens
  bool dialogue;       // modal (run from the script) or a child window
  std::vector<const char*> tables;
  std::vector<Action> actions;
  // How the window is reached when not from its menu entry.
  std::function<void(TFClientMain&)> ouvrir = nullptr;
  // The modal windows on the way that `ouvrir` answers itself (a code, a parent window).
  std::vector<const char*> chemin = {};
  // A report's preview comes before the refusal (the reports are anyone's).
  bool apercu = false;
};

template <class T, void (T::*M)()>
Action appel(const char* nom) {
  return {nom, [](QWidget* w) {
            T* f = qobject_cast<T*>(w);
            if (!f) throw Error(QStringLiteral("fenêtre inattendue : ") + QString::fromLatin1(w->metaObject()->className()));
            (f->*M)();
          }};
}

// The button itself, enabled and clicked: its handler shows what it raises.
Action bouton(const char* nom) {
  return {nom, [nom](QWidget* w) {
            auto* b = w->findChild<QPushButton*>(QString::fromLatin1(nom));
            if (!b) throw Error(QStringLiteral("pas de bouton ") + QString::fromLatin1(nom));
            b->setEnabled(true);
            b->click();
          }};
}

// The individual's file, open on MARTIN Léa.
TFGestionIndividu* fiche(TFClientMain& f) {
  f.ExecuterCommande(U("Rechercherunefiche1Click"), nullptr);
  auto* fiche = qobject_cast<TFGestionIndividu*>(f.Gestion().GetFenetre(U("TFGestionIndividu")));
  if (!fiche) throw Error(U("pas de fiche individuelle"));
  fiche->AfficherIndividu(Ecole::Individu::MartinLea);
  return fiche;
}

// A write button of the window, which must be disabled, and its action run
// all the same (as a key or a script would): an enabled button is said
// after the action, whatever the action did.
template <class T>
Action desactive(const char* nom, QPushButton* T::*bouton, std::function<void(T&)> action) {
  return {nom, [nom, bouton, action](QWidget* w) {
            T* f = qobject_cast<T*>(w);
            if (!f) throw Error(QStringLiteral("fenêtre inattendue : ") + QString::fromLatin1(w->metaObject()->className()));
            const bool actif = (f->*bouton)->isEnabled();
            const Error erreur(QStringLiteral("« %1 » actif").arg(QString::fromLatin1(nom)));
            try {
              action(*f);
            } catch (...) {
              if (actif) throw erreur;
              throw;
            }
            if (actif) throw erreur;
          }};
}

// A valid IBAN and BIC of the school's fixtures (a guardian's account).
constexpr const char* IbanResponsable = "FR7630006000011234567890189";
constexpr const char* BicResponsable = "PSSTFRPPPAR";

// The installation's codes, typed where the way in asks them.
constexpr const char* CodeAdministrateur = "ADMIN-7";
constexpr const char* CodeComptes = "COMPTES-9";

const std::vector<const char*> Mouvements = {"FINANCES", "VENTILATION", "PORTE_MONNAIE"};

const std::vector<CasFenetre>& Cas() {
  static const std::vector<CasFenetre> cas = {
      {"Rechercherunefiche1Click", "TFGestionIndividu", false,
       {"INDIVIDU", "RESPONSABLE", "PORTE_MONNAIE", "SUSPENSION", "FRAIS_LIEN", "ACCES", "PASSAGE"},
       {appel<TFGestionIndividu, &TFGestionIndividu::NavFrame1AjouterClick>("ajouter"),
        appel<TFGestionIndividu, &TFGestionIndividu::NavFrame1ModifierClick>("modifier"),
        appel<TFGestionIndividu, &TFGestionIndividu::NavFrame1SupprimerClick>("supprimer"),
        appel<TFGestionIndividu, &TFGestionIndividu::ButtonCopierClick>("copier"),
        // The buttons of the "Informations" and restaurant pages that write the file at once, browsing.
        desactive<TFGestionIndividu>("RUM", &TFGestionIndividu::ButtonRUM,
                                     [](TFGestionIndividu& f) { f.ButtonRUMClick(false); }),
        desactive<TFGestionIndividu>("RUM 2", &TFGestionIndividu::ButtonRUM2,
                                     [](TFGestionIndividu& f) { f.ButtonRUMClick(true); }),
        desactive<TFGestionIndividu>("- du message", &TFGestionIndividu::ButtonDeleteMessage,
                                     [](TFGestionIndividu& f) { f.ButtonDeleteMessageClick(); }),
        desactive<TFGestionIndividu>("- du commentaire", &TFGestionIndividu::ButtonDeleteCommentaire,
                                     [](TFGestionIndividu& f) { f.ButtonDeleteCommentaireClick(); }),
        desactive<TFGestionIndividu>("quotient familial", &TFGestionIndividu::ButtonQuotientFamTicket,
                                     [](TFGestionIndividu& f) { f.ButtonQuotientFamTicketClick(); }),
        // The remittance order's double click, recomputing the individual's orders.
        appel<TFGestionIndividu, &TFGestionIndividu::DBEdit18DblClick>("remises d'ordre"),
        // The card reader's "..." beside the badge: a card read.
        desactive<TFGestionIndividu>("enregistrer le badge", &TFGestionIndividu::ButtonEnregistrerbadge,
                                     [](TFGestionIndividu& f) {
                                       TFGestionIndividu::SetEnregistrerCarte([](int, int) { return 158199; });
                                       const auto oubli =
                                           qScopeGuard([] { TFGestionIndividu::SetEnregistrerCarte(nullptr); });
                                       f.ButtonEnregistrerbadgeClick();
                                     })},
       [](TFClientMain& f) { fiche(f); }},
      // The scholarship payment, as in the program started for it; a payment, not a simulation.
      {"Paiementdesbourses1Click", "TFPaiementBourses", true, {"BOURSE_INDIV", "BOURSES", "FINANCES", "VENTILATION"},
       {{"payer", [](QWidget* w) {
           auto* f = qobject_cast<TFPaiementBourses*>(w);
           f->ButtonAllClick(1);
           f->CheckBoxSimul->setChecked(false);
           f->ValiderClick();
         }}},
       [](TFClientMain& f) {
         TLancerVRKv2::SetActionRelance(relance_bourses);
         f.ExecuterCommande(U("Paiementdesbourses1Click"), nullptr);
       }},
      // The badges of the tools window.
      {"MenuOutilsClick", "TAttribuerBadgeForm", true, {"INDIVIDU"},
       {appel<TAttribuerBadgeForm, &TAttribuerBadgeForm::ExecuterClick>("exécuter")},
       [](TFClientMain&) { OuvrirDialogueClasse(U("TAttribuerBadgeForm"), U("Attribuer badge")); }},
      {"MenuOutilsClick", "TAttributionBadgeForm", true, {"INDIVIDU"},
       {{"badge saisi", [](QWidget* w) { qobject_cast<TAttributionBadgeForm*>(w)->Grid->item(0, 3)->setText(U("158100")); }}},
       [](TFClientMain&) { OuvrirDialogueClasse(U("TAttributionBadgeForm"), U("Attribution badge")); }},
      // The guardians' bank details: Léa's scholarship guardian's cleared, Emma's copied.
      {"MenuRIBClick", "TRIBIndivForm", true, {"RESPONSABLE"},
       {{"RIB saisi", [](QWidget* w) {
           auto* f = qobject_cast<TRIBIndivForm*>(w);
           f->CDS.Locate(U("ID"), Ecole::Individu::MartinLea);
           f->DBEditRIBRespBourse->clear();
           emit f->DBEditRIBRespBourse->textEdited(QString());
           f->DBEditRIBRespBourseExit();
         }},
        {"copier <-", [](QWidget* w) {
           auto* f = qobject_cast<TRIBIndivForm*>(w);
           f->CDS.Locate(U("ID"), Ecole::Individu::BernardEmma);
           f->Button2To1Click();
         }},
        appel<TRIBIndivForm, &TRIBIndivForm::Button1to2Click>("copier ->"),
        appel<TRIBIndivForm, &TRIBIndivForm::Button1Click>("organismes")}},
      {"Encaissement1Click", "TFEncaissement", false, Mouvements,
       {appel<TFEncaissement, &TFEncaissement::NavFrame1AjouterClick>("ajouter"),
        appel<TFEncaissement, &TFEncaissement::ButtonAjouterIdentiqueClick>("ajouter identique"),
        appel<TFEncaissement, &TFEncaissement::NavFrame1ModifierClick>("modifier"),
        appel<TFEncaissement, &TFEncaissement::NavFrame1SupprimerClick>("supprimer")}},
      {"Remboursement1Click", "TFEncaissement", false, Mouvements,
       {appel<TFEncaissement, &TFEncaissement::NavFrame1AjouterClick>("ajouter"),
        appel<TFEncaissement, &TFEncaissement::NavFrame1ModifierClick>("modifier"),
        appel<TFEncaissement, &TFEncaissement::NavFrame1SupprimerClick>("supprimer")}},
      {"Virement1Click", "TFVirement", false, Mouvements,
       {appel<TFVirement, &TFVirement::NavFrame1AjouterClick>("ajouter"),
        appel<TFVirement, &TFVirement::NavFrame1ModifierClick>("modifier"),
        appel<TFVirement, &TFVirement::NavFrame1SupprimerClick>("supprimer")}},
      {"RemiseOrdre1Click", "TFRemiseOrdre", false, Mouvements,
       {appel<TFRemiseOrdre, &TFRemiseOrdre::NavFrame1AjouterClick>("ajouter"),
        appel<TFRemiseOrdre, &TFRemiseOrdre::NavFrame1ModifierClick>("modifier"),
        appel<TFRemiseOrdre, &TFRemiseOrdre::NavFrame1SupprimerClick>("supprimer")}},
      {"Remisedordrecollective1Click", "TFRemiseOrdreCollective", true, Mouvements,
       {appel<TFRemiseOrdreCollective, &TFRemiseOrdreCollective::OKBClick>("créer")}},
      {"Compte1Click", "TFCompte", false, {"COMPTE"},
       {appel<TFCompte, &TFCompte::NavFrame1AjouterClick>("ajouter"),
        appel<TFCompte, &TFCompte::NavFrame1ModifierClick>("modifier"),
        appel<TFCompte, &TFCompte::NavFrame1SupprimerClick>("supprimer")}},
      {"Aides1Click", "TFAide", false, {"AIDES", "AIDE_INDIV"},
       {appel<TFAide, &TFAide::NavFrame1AjouterClick>("ajouter"),
        appel<TFAide, &TFAide::NavFrame1ModifierClick>("modifier"),
        appel<TFAide, &TFAide::NavFrame1SupprimerClick>("supprimer")}},
      {"MenuPreEncaissementClick", "TPreEncaissementForm", false, {"PRE_ENCAISSEMENT", "FINANCES", "VENTILATION"},
       {appel<TPreEncaissementForm, &TPreEncaissementForm::ValiderSelection>("valider"),
        appel<TPreEncaissementForm, &TPreEncaissementForm::ValiderTout>("valider tout"),
        appel<TPreEncaissementForm, &TPreEncaissementForm::SupprimerSelection>("supprimer"),
        appel<TPreEncaissementForm, &TPreEncaissementForm::SupprimerLignesSelectionnees>("supprimer les lignes")}},
      {"BadgeJetable1Click", "TFBadgeJetableEncaissement", false, {"BADGE_JETABLE", "FINANCES"},
       {appel<TFBadgeJetableEncaissement, &TFBadgeJetableEncaissement::Ajouter>("ajouter"),
        appel<TFBadgeJetableEncaissement, &TFBadgeJetableEncaissement::GenererTicket>("ticket"),
        appel<TFBadgeJetableEncaissement, &TFBadgeJetableEncaissement::Modifier>("modifier"),
        appel<TFBadgeJetableEncaissement, &TFBadgeJetableEncaissement::Supprimer>("supprimer")}},
      {"Division1Click", "TFGestionDivision", false, {"DIVISION", "INDIVIDU", "SUSPENSION", "FRAIS_LIEN"},
       {appel<TFGestionDivision, &TFGestionDivision::NavFrame1AjouterClick>("ajouter"),
        appel<TFGestionDivision, &TFGestionDivision::NavFrame1ModifierClick>("modifier"),
        appel<TFGestionDivision, &TFGestionDivision::NavFrame1SupprimerClick>("supprimer")}},
      // The runs over a selection of individuals (modal dialogs).
      {"MenuPrelevementAutoClick", "TFPrelevementAuto", true, Mouvements,
       {bouton("Valider")}},
      {"MenuRemboursementAutoClick", "TFRemboursementAuto", true, Mouvements,
       {appel<TFRemboursementAuto, &TFRemboursementAuto::ValiderClick>("valider")}},
      {"MenuVirementautomatiqueClick", "TFVirementAuto", true, Mouvements,
       {appel<TFVirementAuto, &TFVirementAuto::ValiderClick>("valider")}},
      {"MenuAideAutomatiqueClick", "TAidesCollectivesForm", true, {"AIDE_INDIV", "FINANCES", "VENTILATION"},
       {appel<TAidesCollectivesForm, &TAidesCollectivesForm::ValiderClick>("valider")}},
      {"MenuDotationClick", "TFDotation", true, Mouvements,
       {appel<TFDotation, &TFDotation::ValiderClick>("valider")}},
      {"menuFinancesBourseAutoClick", "TBoursesCollectivesForm", true, {"BOURSE_INDIV", "BOURSES", "FINANCES"},
       {appel<TBoursesCollectivesForm, &TBoursesCollectivesForm::ValiderClick>("valider")}},
      {"MenuAttribuerProduitCollectifClick", "TProduitCollectifForm", true, {"PORTE_MONNAIE", "FINANCES"},
       {appel<TProduitCollectifForm, &TProduitCollectifForm::ValiderClick>("valider")}},
      // The aids of one individual, from his file.
      {"Rechercherunefiche1Click", "TFAideIndiv", true, {"AIDE_INDIV", "PORTE_MONNAIE"},
       {appel<TFAideIndiv, &TFAideIndiv::ValiderClick>("valider")},
       [](TFClientMain&) { TFAideIndiv::Executer(Ecole::Individu::MartinLea); }},
      {"Rechercherunefiche1Click", "TFAideIndivProduit", true, {"AIDE_INDIV_PRODUIT", "AIDES"},
       {{"valider", [](QWidget* w) {  // an amount typed: the window has something to write
           auto* f = qobject_cast<TFAideIndivProduit*>(w);
           f->AideGrid->setCurrentCell(0, 1);
           f->EditMontant->setText(U("5"));
           f->EditMontantKeyUp();
           f->ValiderClick();
         }},
        appel<TFAideIndivProduit, &TFAideIndivProduit::ButtonAddAideClick>("ajouter une aide")},
       [](TFClientMain& f) { OuvrirAidesProduits(&f, Ecole::Individu::MartinLea); }},
      // The wallets' corrections, behind the accounts' code typed as the user does.
      {"Accsgestion1Click", "TFModifPorteMonnaies", true, {"PORTE_MONNAIE", "MODIF_PORTEMONNAIE"},
       {appel<TFModifPorteMonnaies, &TFModifPorteMonnaies::NavFrame1ModifierClick>("modifier"),
        {"valider", [](QWidget* w) {  // a window left in edition: its validation
           auto* f = static_cast<TFModifPorteMonnaies*>(w);
           f->SetEdition(true);
           f->Modele().Saisir(PagePM::Ticket, ChampPM::Paye, Money::fromInt(99));
           f->NavFrame1ValiderClick();
         }}},
       [](TFClientMain& f) {
         ModalScript code;
         code.then("TFormMotPasse", [](QWidget* w) {
           auto* p = static_cast<TFormMotPasse*>(w);
           p->EditLogin->setText(U(Ecole::Droits::Login));
           p->EditPasse->setText(U(CodeComptes));
           p->Valider();
         });
         f.ExecuterCommande(U("Accsgestion1Click"), nullptr);
       },
       {"TFormMotPasse"}},
      // The validated revenue orders' picker: its deletions, before the administrator password.
      {"EtatRecettesRestaurationOrdreRecettesTicketValiderClick", "TArchiveORTValiderEtatForm", true, {"ORT"},
       {appel<TArchiveORTValiderEtatForm, &TArchiveORTValiderEtatForm::ButtondeleteSelectedClick>("supprimer"),
        appel<TArchiveORTValiderEtatForm, &TArchiveORTValiderEtatForm::ButtonDeleteAllClick>("supprimer tout")},
       [](TFClientMain& f) {
         ModalScript parent;
         parent.then("TFEtatRecettesOrdreRecettesValider", [](QWidget* w) {
           static_cast<TFEtatRecettesOrdreRecettesValider*>(w)->ORTFrame1->ButtonShowArchiveClick();
           static_cast<QDialog*>(w)->done(QDialog::Rejected);
         });
         f.ExecuterCommande(U("EtatRecettesRestaurationOrdreRecettesTicketValiderClick"), nullptr);
       },
       {"TFEtatRecettesOrdreRecettesValider"}},
      // The missing meals added, and the manual passages in bulk (from the tools window).
      {"MenuAjouterPassagesClick", "TFormAjouterPassages", true, {"PASSAGE", "PORTE_MONNAIE"},
       {appel<TFormAjouterPassages, &TFormAjouterPassages::AjouterClick>("ajouter")}},
      {"MenuOutilsClick", "TFormPassagesManuels_MultiIndividus", true, {"PASSAGE", "PORTE_MONNAIE"},
       {{"enregistrer", [](QWidget* w) {  // a prestation chosen, then "Enregistrer"
           auto* f = static_cast<TFormPassagesManuels_MultiIndividus*>(w);
           if (f->ComboPrestation->currentIndex() < 0) f->ComboPrestation->setCurrentIndex(0);
           f->EnregistrerClick();
         }}},
       [](TFClientMain& f) {
         ModalScript outils;
         outils.then("TFormMotPasse", [](QWidget* w) {
           auto* p = static_cast<TFormMotPasse*>(w);
           p->EditPasse->setText(U(CodeAdministrateur));
           p->Valider();
         }).then("TFOutils", [](QWidget* w) {
           w->findChild<QPushButton*>(U("ButtonPassagesManuelsMultiples"))->click();
           static_cast<QDialog*>(w)->done(QDialog::Rejected);
         });
         f.ExecuterCommande(U("MenuOutilsClick"), nullptr);
       },
       {"TFormMotPasse", "TFOutils"}},
      {"Rgimes1Click", "TFGestionRegime", false, {"REGIME", "TARIF", "ACCES", "INDIVIDU", "SUSPENSION", "FRAIS_LIEN"},
       {appel<TFGestionRegime, &TFGestionRegime::NavFrame1SupprimerClick>("supprimer"),
        appel<TFGestionRegime, &TFGestionRegime::NavFrame1AjouterClick>("ajouter"),
        appel<TFGestionRegime, &TFGestionRegime::NavFrame1ModifierClick>("modifier")}},
      // The unused reservations turned into restaurant passages: the day of the attendance rows.
      {"MenuResaNotUsed_addPassagesClick", "TFEtatPassagesListePresences", true, {"PASSAGE", "PORTE_MONNAIE"},
       // The preview is anyone's: the adding of the passages is refused in place of its question.
       {{"visualiser puis ajouter", [](QWidget* w) {
           auto* f = static_cast<TFEtatPassagesListePresences*>(w);
           if (!f->Visualiser->isEnabled()) throw Error(U("« Visualiser » inactif"));
           f->DateJour->SetDate(DateTime::fromQDate(QDate(2024, 6, 10)));
           f->Visualiser->click();
         }}},
       nullptr, {}, true},
      // The payment files: the SEPA one saved the school's bank details
      // before anything else, the fixed-record one the remitter's fields.
      {"EtatFinancesDisquetteVirement_SEPAClick", "TSEPAVirementForm", true,
       {"ETABLISSEMENT", "FINANCES", "INDIVIDU", "PARAMETRES_GENERAUX", "FICHIER_PAIEMENT"},
       {desactive<TSEPAVirementForm>("OK", &TSEPAVirementForm::Valider, [](TSEPAVirementForm& f) {
         f.DirectoryEdit->setText(qEnvironmentVariable("VARNOKE_HOME"));
         f.EditNomRemettant->setText(U("LYCEE"));
         f.EditNumeroEtablissement->setText(U("0750001A"));
         f.EditNom_DFT->setText(U("DFT"));
         f.EditIBAN_DFT->SetIBANFormate(U(IbanResponsable));
         f.EditBIC_DFT->setText(U(BicResponsable));
         f.EditIBAN_Etab->SetIBANFormate(U(IbanResponsable));
         f.EditBIC_Etab->setText(U(BicResponsable));
         f.EditIdentPartenaire->setText(U("ZZTEST01"));
         f.ValiderClick();
       })}},
      {"EtatFinancesDisquetteVirementClick", "TFDisquetteBanque", true,
       {"PARAMETRES_GENERAUX", "FINANCES", "FICHIER_PAIEMENT"},
       {desactive<TFDisquetteBanque>("OK", &TFDisquetteBanque::Valider, [](TFDisquetteBanque& f) {
         f.DirectoryEdit->setText(qEnvironmentVariable("VARNOKE_HOME"));
         f.EditNomRemettant->setText(U("AUTRE REMETTANT"));
         f.EditCodeGuichet->setText(U("12345"));
         f.EditIdentifiantClient->setText(U("1234"));
         f.EditNumeroEtablissement->setText(U("0750001A"));
         f.ValiderClick();
       })}},
      // The cafeteria sales of 17 January (passage 8, 8,00 €, two articles).
      {"MenuDetailPassageCafetClick", "TFormDetailCafet", true, {"PASSAGE", "CFDETAIL", "PORTE_MONNAIE"},
       {desactive<TFormDetailCafet>("supprimer l'article", &TFormDetailCafet::BtnSupprimerArticle,
                                    [](TFormDetailCafet& f) {
                                      f.DateEdit->setDate(QDate(2025, 1, 17));
                                      f.SupprimerArticleClick();
                                    }),
        desactive<TFormDetailCafet>("supprimer le passage", &TFormDetailCafet::BtnSupprimerPassage,
                                    [](TFormDetailCafet& f) {
                                      f.DateEdit->setDate(QDate(2025, 1, 17));
                                      f.SupprimerPassageClick();
                                    })}},
      // The badges: the temporary one of the file's "...", the disposable
      // badges' numbers, the virtual badges' export.
      {"Rechercherunefiche1Click", "TFormBadgeTempo", true, {"BADGE", "INDIVIDU"},
       {desactive<TFormBadgeTempo>("Enregistrer", &TFormBadgeTempo::ButtonEnregistrer, [](TFormBadgeTempo& f) {
         f.EditBadgeNum->setText(U("04A1B2"));
         f.EnregistrerClick();
       })},
       [](TFClientMain&) { TFormBadgeTempo::EnregistrerBadgeTempo(Ecole::Individu::MartinLea); }},
      {"BadgeJetable2Click", "TFBadgeJetableGestion", false, {"BADGE_JETABLE_GESTION"},
       {desactive<TFBadgeJetableGestion>("Activer", &TFBadgeJetableGestion::ButtonActiver,
                                         [](TFBadgeJetableGestion& f) { f.Activer(true); }),
        desactive<TFBadgeJetableGestion>("Désactiver", &TFBadgeJetableGestion::ButtonDesactiver,
                                         [](TFBadgeJetableGestion& f) {
                                           f.EditDebut->setValue(1);
                                           f.EditFin->setValue(3);
                                           f.Activer(false);
                                         })}},
      {"menuExportSTIDMobileIDClick", "TFormExportSTIDMobileID", true, {"BADGE"},
       {desactive<TFormExportSTIDMobileID>("Exporter", &TFormExportSTIDMobileID::ButtonExporter,
                                           [](TFormExportSTIDMobileID& f) {
                                             f.Dossier = qEnvironmentVariable("VARNOKE_HOME");
                                             f.EditDestinataire->clear();
                                             f.ExporterClick();
                                           })}},
      // The validation of this workstation's run of the "droits constatés".
      {"EtatRecettesRestaurationDroitsConstatesGEPClick", "TFEtatRecettesRestaurationDroitsConstatesGEP", true,
       {"DROITS_CONSTATES"},
       {{"valider", [](QWidget* w) {
          static_cast<TFEtatRecettesRestaurationDroitsConstatesGEP*>(w)->ValiderDroitsConstates(true);
        }}}},
      // The "Utilitaires" that write: the mandate references, the records' bulk creation.
      {"MenuUtilitaireRUMAutoClick", "TRUMAutoForm", true, {"INDIVIDU"},
       {desactive<TRUMAutoForm>("Exécuter", &TRUMAutoForm::Valider, [](TRUMAutoForm& f) { f.ValiderClick(); })}},
      {"MenuGenerationFicheClick", "TCIV_creation_fiche_auto_form", true, {"INDIVIDU", "PORTE_MONNAIE"},
       {desactive<TCIV_creation_fiche_auto_form>("Exécuter", &TCIV_creation_fiche_auto_form::ButtonExecuter,
                                                 [](TCIV_creation_fiche_auto_form& f) {
                                                   f.EditNom->setText(U("CREE"));
                                                   f.SpinNombre->setValue(2);
                                                   f.ExecuterClick();
                                                 })}},
      // The imports of individuals (the import function).
      {"MenuSCONETClick", "TImportSconetForm", true, {"INDIVIDU", "REGIME", "DIVISION"},
       {{"importer", [](QWidget* w) { static_cast<TImportSconetForm*>(w)->ButtonImportClick(); }},
        {"régimes", [](QWidget* w) { static_cast<TImportSconetForm*>(w)->ButtonSaveRegimeClick(); }}}},
      {"ImportationGep2Click", "TFImportGep", true, {"INDIVIDU", "REGIME", "DIVISION"},
       {desactive<TFImportGep>("OK", &TFImportGep::OKBtn, [](TFImportGep& f) { f.OKBtnClick(); })}},
      {"MenuImporterIndividusClick", "TFImportIndividusTexte", true, {"INDIVIDU"},
       {desactive<TFImportIndividusTexte>("Executer", &TFImportIndividusTexte::Valider,
                                          [](TFImportIndividusTexte& f) { f.ValiderClick(); })}},
      {"MenuCarteJeuneMidiPyrClick", "TTraiterFichierOccitanieForm", true, {"INDIVIDU", "BADGE"},
       {desactive<TTraiterFichierOccitanieForm>("Importer", &TTraiterFichierOccitanieForm::ButtonImporter,
                                                [](TTraiterFichierOccitanieForm& f) { f.Importer(); }),
        {"associer", [](QWidget* w) { static_cast<TTraiterFichierOccitanieForm*>(w)->AssocierIndividu(); }}}},
      // The closings (the closing function), as in a program restarted for
      // them; a "no" to the first question would stop a closing not refused.
      {"Clturetrimestrielle1Click", "TFClotureT", true, {"PARAMETRES_GENERAUX", "FINANCES", "PORTE_MONNAIE"},
       {{"valider", [](QWidget* w) {
           auto* f = static_cast<TFClotureT*>(w);
           if (f->Valider->isEnabled()) throw Error(U("« Valider » actif"));
           f->ValiderClick();
         }, {MsgButton::Non}}},
       [](TFClientMain& f) {
         TLancerVRKv2::SetActionRelance(relance_cloture_T);
         f.ExecuterCommande(U("Clturetrimestrielle1Click"), nullptr);
         TLancerVRKv2::SetActionRelance(relance_noAction);
       }},
      {"Clotreannuelle1Click", "TFClotureAnnu", true, {"PARAMETRES_GENERAUX", "FINANCES", "PORTE_MONNAIE"},
       {{"valider", [](QWidget* w) {
           auto* f = static_cast<TFClotureAnnu*>(w);
           if (f->Valider->isEnabled()) throw Error(U("« Valider » actif"));
           f->ValiderClick();
         }, {MsgButton::Non}}},
       [](TFClientMain& f) {
         TLancerVRKv2::SetActionRelance(relance_cloture_A);
         f.ExecuterCommande(U("Clotreannuelle1Click"), nullptr);
         TLancerVRKv2::SetActionRelance(relance_noAction);
       }},
      // The reference editors, with the right their menu asks.
      {"MenuGestionGroupeClick", "TFGestionGroupe", false, {"GROUPE"},
       {appel<TFEditeurReference, &TFEditeurReference::NavFrame1AjouterClick>("ajouter"),
        appel<TFEditeurReference, &TFEditeurReference::NavFrame1ModifierClick>("modifier"),
        appel<TFEditeurReference, &TFEditeurReference::NavFrame1SupprimerClick>("supprimer")}},
      {"Mode1Click", "TFModeReglement", false, {"MODE_REGLEMENT"},
       {appel<TFEditeurReference, &TFEditeurReference::NavFrame1AjouterClick>("ajouter"),
        appel<TFEditeurReference, &TFEditeurReference::NavFrame1ModifierClick>("modifier"),
        appel<TFEditeurReference, &TFEditeurReference::NavFrame1SupprimerClick>("supprimer")}},
      {"Frais1Click", "TFGestionFrais", false, {"FRAIS"},
       {appel<TFEditeurReference, &TFEditeurReference::NavFrame1AjouterClick>("ajouter"),
        appel<TFEditeurReference, &TFEditeurReference::NavFrame1ModifierClick>("modifier"),
        appel<TFEditeurReference, &TFEditeurReference::NavFrame1SupprimerClick>("supprimer")}},
      {"AutresBourses1Click", "TFAutreBourse", false, {"BOURSES_DEF"},
       {appel<TFEditeurReference, &TFEditeurReference::NavFrame1AjouterClick>("ajouter"),
        appel<TFEditeurReference, &TFEditeurReference::NavFrame1ModifierClick>("modifier"),
        appel<TFEditeurReference, &TFEditeurReference::NavFrame1SupprimerClick>("supprimer")}},
      {"Etablissement1Click", "TFGestionEtablissements", false, {"ETABLISSEMENT"},
       {appel<TFEditeurReference, &TFEditeurReference::NavFrame1AjouterClick>("ajouter"),
        appel<TFEditeurReference, &TFEditeurReference::NavFrame1ModifierClick>("modifier"),
        appel<TFEditeurReference, &TFEditeurReference::NavFrame1SupprimerClick>("supprimer")}},
      {"MenuQuotientdebourse1Click", "TReductionBourseForm", false, {"BOURSES_DEF"},
       {appel<TReductionBourseForm, &TReductionBourseForm::NavFrame1AjouterClick>("ajouter"),
        appel<TReductionBourseForm, &TReductionBourseForm::NavFrame1ModifierClick>("modifier"),
        appel<TReductionBourseForm, &TReductionBourseForm::NavFrame1SupprimerClick>("supprimer")}},
      // The guardians' and the school's bank details converted ("Utilitaires").
      {"MenuRIBversIBANClick", "TRIBToIBANForm", true, {"RESPONSABLE", "ETABLISSEMENT", "FINANCES"},
       {{"RIB vers IBAN", [](QWidget* w) { static_cast<TRIBToIBANForm*>(w)->ButtonRIBToIBANClick(TRIBToIBANForm::Responsables); }},
        appel<TRIBToIBANForm, &TRIBToIBANForm::ButtonIBANToRIBClick>("IBAN vers RIB"),
        appel<TRIBToIBANForm, &TRIBToIBANForm::ButtonBICFromClick>("BIC")}},
      // Other imports of individuals and of their data.
      {"MenuLibelluleClick", "TFImportLibellule", true, {"INDIVIDU"},
       {desactive<TFImportLibellule>("Executer", &TFImportLibellule::Valider,
                                     [](TFImportLibellule& f) { f.ValiderClick(); })}},
      {"MenuYPareoClick", "TFormImportYPareo", true, {"INDIVIDU"},
       {desactive<TFormImportYPareo>("Executer", &TFormImportYPareo::Valider,
                                     [](TFormImportYPareo& f) { f.ValiderClick(); })}},
      {"MenuSIECLEJoursClick", "TImportSIECLEJoursForm", true, {"INDIVIDU", "SUSPENSION"},
       {desactive<TImportSIECLEJoursForm>("Exécuter l'importation", &TImportSIECLEJoursForm::ButtonExec,
                                          [](TImportSIECLEJoursForm& f) { f.ButtonExecClick(); })}},
      {"MenuImportMailClick", "TFormExportationFiche", true, {"INDIVIDU", "RESPONSABLE"},
       {desactive<TFormExportationFiche>("Importer", &TFormExportationFiche::ButtonImport,
                                         [](TFormExportationFiche& f) { f.ButtonImportClick(); })}},
      {"MenuFasteClick", "TFImportFaste", true, {"INDIVIDU"},
       {desactive<TFImportFaste>("Executer", &TFImportFaste::Valider, [](TFImportFaste& f) { f.ValiderClick(); })}},
      {"APB1Click", "TImportAplonForm", true, {"INDIVIDU", "REGIME", "DIVISION"},
       {desactive<TImportAplonForm>("Lancer l'importation", &TImportAplonForm::ButtonImport,
                                    [](TImportAplonForm& f) { f.ButtonImportClick(); }),
        {"régimes", [](QWidget* w) { static_cast<TImportAplonForm*>(w)->ButtonSaveRegimeClick(); }}}},
      // The export, on a tab of its own: the last export's date and the absences marked.
      {"MenuPronoteClick", "TPronote", true, {"INDIVIDU", "SUSPENSION", "PASSAGE", "PRONOTE_PARAMS", "ABSENCES"},
       {desactive<TPronote>("Importer", &TPronote::ButtonImporter, [](TPronote& f) { f.ImporterClick(); }),
        desactive<TPronote>("Exporter", &TPronote::ButtonExporter, [](TPronote& f) { f.ExporterClick(); })}},
      {"MenuImportCartejeuneAuvergneRhonesAlpes1Click", "TFormImportationCarteJeuneRhonesAlpes", true,
       {"INDIVIDU", "BADGE"},
       {desactive<TFormImportationCarteJeuneRhonesAlpes>("Importer",
                                                         &TFormImportationCarteJeuneRhonesAlpes::ButtonImporter,
                                                         [](TFormImportationCarteJeuneRhonesAlpes& f) { f.Importer(); }),
        // The history of a day's imports deleted, on its own tab.
        desactive<TFormImportationCarteJeuneRhonesAlpes>("Supprimer",
                                                         &TFormImportationCarteJeuneRhonesAlpes::ButtonDelete,
                                                         [](TFormImportationCarteJeuneRhonesAlpes& f) { f.Supprimer(); })}},
      // The windows the consult-only sweep found writing (program/balayage_fenetres_test.cpp).
      // An aid added to the catalogue, the dialog opened alone.
      {"", "TAideProduitAddForm", true, {"AIDES"},
       {desactive<TAideProduitAddForm>("Valider", &TAideProduitAddForm::ButtonValid,
                                       [](TAideProduitAddForm& f) {
                                         f.EditDesignation->setText(U("Aide du balayage"));
                                         f.ButtonValidClick();
                                       })},
       [](TFClientMain&) { OuvrirDialogueClasse(U("TAideProduitAddForm"), U("Ajouter une aide")); }},
      // The BIC codes' list ("Utilitaires"): a code added, typed and validated, deleted, the guardians updated.
      {"MenuBICClick", "TBICCodeBanqueForm", true, {"BIC_CODE_BANQUE", "RESPONSABLE"},
       {desactive<TBICCodeBanqueForm>("Ajouter", &TBICCodeBanqueForm::ButtonAdd2,
                                      [](TBICCodeBanqueForm& f) { f.ButtonAdd2Click(); }),
        desactive<TBICCodeBanqueForm>("Valider le code", &TBICCodeBanqueForm::ButtonValideChangeBIC,
                                      [](TBICCodeBanqueForm& f) {
                                        f.editCodeBanque->setText(U("30006"));
                                        f.editCodeGuichet->setText(U("00001"));
                                        f.editBIC->setText(U("AGRIFRPPXXX"));
                                        f.ButtonValideChangeBICClick();
                                      }),
        desactive<TBICCodeBanqueForm>("Supprimer", &TBICCodeBanqueForm::ButtonDelete,
                                      [](TBICCodeBanqueForm& f) { f.ButtonDeleteClick(); }),
        desactive<TBICCodeBanqueForm>("Tous les responsables", &TBICCodeBanqueForm::ButtonAllBIC,
                                      [](TBICCodeBanqueForm& f) { f.ButtonAllBIC->setEnabled(true); f.ButtonAllBIC->click(); })}},
      // The forgotten badges' passwords generated for Léa.
      {"", "TBadgeOubliMaxForm", true, {"INDIVIDU"},
       {desactive<TBadgeOubliMaxForm>("mots de passe", &TBadgeOubliMaxForm::ButtonAleatoire,
                                      [](TBadgeOubliMaxForm& f) {
                                        f.Selection = [] { return std::optional<QList<int>>(QList<int>{Ecole::Individu::MartinLea}); };
                                        f.Generer(GenreMotPasse::Aleatoire);
                                      })},
       [](TFClientMain&) { OuvrirDialogueClasse(U("TBadgeOubliMaxForm"), U("Badge oublié")); }},
      // The family quotient of any individual, Léa's validated.
      {"", "TFormOgil_AllIndividus", true, {"OGIL_INDIVIDU"},
       {desactive<TFormOgil_AllIndividus>("Valider", &TFormOgil_AllIndividus::Valider,
                                          [](TFormOgil_AllIndividus& f) {
                                            f.Afficher(Ecole::Individu::MartinLea, -1);
                                            f.ValiderClick();
                                          })},
       [](TFClientMain&) { OuvrirDialogueClasse(U("TFormOgil_AllIndividus"), U("Quotient familial")); }},
      // The tools window's repairs, behind the administrator's code typed as the user does.
      {"MenuOutilsClick", "TFOutils", true, {"RESPONSABLE", "PORTE_MONNAIE"},
       {appel<TFOutils, &TFOutils::GenerateursClick>("générateurs"), appel<TFOutils, &TFOutils::RibClick>("IBAN"),
        appel<TFOutils, &TFOutils::SoldesCloturesClick>("soldes clôturés"),
        appel<TFOutils, &TFOutils::PorteMonnaiesClick>("porte-monnaie")},
       [](TFClientMain& f) {
         ModalScript code;
         code.then("TFormMotPasse", [](QWidget* w) {
           auto* p = static_cast<TFormMotPasse*>(w);
           p->EditPasse->setText(U(CodeAdministrateur));
           p->Valider();
         });
         f.ExecuterCommande(U("MenuOutilsClick"), nullptr);
       },
       {"TFormMotPasse"}},
      // The catch-up import of a passage file: one forced line for DUPONT Nathan.
      {"menuImporterPassagesClick", "TFRattrapageStylo", true, {"PASSAGE", "PORTE_MONNAIE", "TYPE_PASSAGE"},
       {{"importer", [](QWidget* w) {
           const QString chemin = qEnvironmentVariable("VARNOKE_HOME") + U("/passages.txt");
           QFile fichier(chemin);
           if (!fichier.open(QIODevice::WriteOnly)) throw Error(U("pas de fichier ") + chemin);
           fichier.write("x;1004;14/03/2025 12:05:00;0;1\n");
           fichier.close();
           auto* f = static_cast<TFRattrapageStylo*>(w);
           if (f->ButtonImport->isEnabled()) throw Error(U("« Importer » actif"));
           f->EditFichier->setText(chemin);
           f->ButtonImport->setEnabled(true);
           f->ButtonImport->click();
         }}}},
  };
  return cas;
}

bool refus(const QString& texte) {
  return texte == U("Votre profil ne permet pas d'ajouter") || texte == U("Votre profil ne permet pas de modifier") ||
         texte == U("Votre profil ne permet pas de supprimer") ||
         texte == MessageFonctionRefusee(FonctionPassagesManuels) || texte == MessageFonctionRefusee(FonctionImport);
}

class DroitsFenetresTest : public ProgrammeConsultationTest {
protected:
  DroitsFenetresTest() {
    codeAdministrateur = U(CodeAdministrateur);
    codeComptes = U(CodeComptes);
  }
  void preparer() override {
    QDir().mkpath(home + "/client");
    // The installation's report templates: the project's.
    ASSERT_TRUE(QFile::link(U(VARNOKE_REPORT_TEMPLATES), home + "/client/Etats"));
    Ecole::Presences::Ajouter(*db);  // June 2024's unused reservations
    // A message and a comment on Léa's file, for its "-" to empty.
    exec("update INDIVIDU set MESSAGES = 'Régime sans porc', COMMENTAIRES = 'Dossier complet' where ID = 1");
    // The cafeteria wallet the wallets' window would make for the first individual on showing him.
    exec("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE, CONSOMME, ISCLOTURER, REPAS_CONSOMMES, "
         "RESPECT_REGIME, PRELEVEMENT) values (158201, 1, 5, 2024, 0, 0, 0, 1, 0)");
    // A validated revenue order and its printed copy in the reports database beside.
    exec("insert into ORT (ID, DEBUT, FIN, ANNEE, TRIMESTRE) values (158200, '2025-01-06', '2025-01-31', 2024, 2)");
    {
      auto etats = Schema::createReportsDatabase(TestDb::optionsFor(Schema::reportsPathBeside(dbPath)));
      Transaction tr(*etats);
      executeSql(tr, U("insert into ARCHIVE_ETATS (ID, DESIGNATION, JOUR, NUM) values (158200, ?, '2025-02-01', 158200)"),
                 {U("Ordre de recettes Restauration validé")});
      tr.commit();
    }
    // A run of the "droits constatés" of this workstation, not validated yet.
    exec("insert into DROITS_CONSTATES (ID, INDIVIDU, LIGNE, MONTANT, POSTE) values (158202, 1, 1, 5, ?)",
         {GetNomOrdinateur()});
    // The pre-receipts switched on for this workstation.
    exec("insert into PARAMETERS (\"SECTION\", NAME, COMPUTER, DESIGNATION, \"TYPE\", CONTENT) "
         "values ('PreEncaissement', 'Activer', ?, 'PreEncaissement activé', 'unknown', '1')",
         {GetNomOrdinateur()});
  }
  QStringList lignes(Attachment& att, const std::vector<const char*>& tables) {
    QStringList l;
    for (const char* t : tables) l += LignesTables(att, {t});
    return l;
  }
  void ouvrir(TFClientMain& f, const CasFenetre& c) {
    try {
      if (c.ouvrir) c.ouvrir(f);
      else f.ExecuterCommande(QString::fromLatin1(c.commande), nullptr);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "opening: " << e.what();
    }
  }
  // A modal window an action opens (a question asked before the refusal, a
  // box of the navigator): noted, and answered yes where it can be, so that an
  // action that is not refused writes.
  void garder() {
    garde.setInterval(100);
    QObject::connect(&garde, &QTimer::timeout, [this] {
      QWidget* m = QApplication::activeModalWidget();
      if (!m || (attendu && m->inherits(attendu)) || m->inherits("TLoginForm")) return;
      // The progress window of a run closes itself.
      if (m->windowTitle() == U("En cours")) return;
      // A report's preview reads: closed, and counted as a preview.
      if (m->inherits("ReportPreview")) {
        ++apercus;
        m->close();
        return;
      }
      for (const char* c : chemin)
        if (m->inherits(c)) return;
      auto* boite = qobject_cast<QMessageBox*>(m);
      intrus << QString::fromLatin1(m->metaObject()->className()) + U(": ") + (boite ? boite->text() : m->windowTitle());
      if (boite && boite->button(QMessageBox::Yes)) boite->button(QMessageBox::Yes)->click();
      else if (auto* d = qobject_cast<QDialog*>(m)) d->done(QDialog::Accepted);
      else m->close();
    });
    garde.start();
  }
  // Each action of the window: the text of its refusal (or of what it did).
  void essayer(const CasFenetre& c, QWidget* w) {
    for (const Action& a : c.actions) {
      SCOPED_TRACE(a.nom);
      ui.shown.clear();
      // Whatever it asks is answered yes: an action that is not refused writes.
      ui.answers = a.reponses.empty() ? std::deque<int>{MsgButton::Oui, MsgButton::Oui, MsgButton::Oui, MsgButton::Oui}
                                      : a.reponses;
      QString texte;
      try {
        a.lancer(w);
        texte = ui.lastText();
      } catch (const Error& e) {
        texte = e.message();
      } catch (const std::exception& e) {
        texte = QString::fromUtf8(e.what());
      }
      EXPECT_TRUE(refus(texte)) << "answered: " << texte.toStdString();
      EXPECT_TRUE(intrus.isEmpty()) << intrus.join(U(" / ")).toStdString();
      intrus.clear();
      for (const auto& s : ui.shown)
        EXPECT_NE(s.kind, U("ask")) << "a question before the refusal: " << s.text.toStdString();
      ui.answers.clear();
    }
  }

  QTimer garde;
  const char* attendu = nullptr;  // the dialog under test, driven by its script
  std::vector<const char*> chemin;  // the windows on its way, driven by its opening
  QStringList intrus;
  int apercus = 0;  // the previews shown (the reports are anyone's)
};

TEST_F(DroitsFenetresTest, EveryWriteActionIsRefusedToAConsultOnlyProfile) {
  repondreLogin();
  options.FenetreOuverte = [this](TFClientMain& f) {
    std::unique_ptr<Attachment> att = attachAgain();
    garder();
    for (const CasFenetre& c : Cas()) {
      SCOPED_TRACE(c.classe);
      attendu = c.dialogue ? c.classe : nullptr;
      chemin = c.chemin;
      apercus = 0;
      ui.shown.clear();
      QStringList avant;
      if (!c.dialogue) {
        ouvrir(f, c);
        QWidget* w = f.Gestion().GetFenetre(QString::fromLatin1(c.classe));
        // A window outside the record windows' registry: among the child windows.
        if (!w)
          for (QWidget* e : f.findChildren<QWidget*>())
            if (e->inherits(c.classe)) w = e;
        if (!w) {
          ADD_FAILURE() << "no window " << c.classe << (ui.shown.isEmpty() ? "" : ": " + ui.lastText().toStdString());
          continue;
        }
        EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()), QString::fromLatin1(c.classe));
        avant = lignes(*att, c.tables);
        essayer(c, w);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      } else {
        // As for a window: what its actions write, from its opening on (an
        // empty wallet made on reading is made for whoever looks).
        ModalScript script;
        script.then(c.classe, [&](QWidget* w) {
          avant = lignes(*att, c.tables);
          essayer(c, w);
          static_cast<QDialog*>(w)->done(QDialog::Rejected);
        });
        ouvrir(f, c);
        EXPECT_EQ(script.pending(), 0) << "the dialog did not show: " << ui.texts().join(U(" / ")).toStdString();
      }
      // The rows the actions added, changed or removed, each as it reads.
      const QStringList apres = lignes(*att, c.tables);
      QStringList ecrites;
      for (const QString& l : apres)
        if (!avant.contains(l)) ecrites << U("+ ") + l;
      for (const QString& l : avant)
        if (!apres.contains(l)) ecrites << U("- ") + l;
      EXPECT_TRUE(ecrites.isEmpty()) << ecrites.join(U("\n")).toStdString();
      if (c.apercu) EXPECT_GT(apercus, 0) << "no preview";
    }
    garde.stop();
    f.close();
    QCoreApplication::quit();
  };
  EXPECT_EQ(LancerProgramme(*qApp, {"VarnokeCSv2"}, options), 0);
}

}  // namespace

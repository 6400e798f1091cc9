// The individual's file: the actions besides editing (copy, the money,
// regime-change, aids and report windows, suspension test, portal logins,
// letters, mandates, the OGIL family quotient), its keys and its closing.
// The rules are in fiche_actions.h; the other subsystems' windows are
// created through the window registry (a placeholder only for a class no
// routine registered) or the main window's opener.
#include "access/fiche_frames.h"
#include "app/session/droits_actions.h"
#include "aids/aide_indiv_form.h"
#include "aids/fiche_frames.h"
#include "aids/quotient/forms_ogil.h"
#include "aids/quotient/ogil_indiv.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/nav_frame.h"
#include "app/gestion_form.h"
#include "app/session/dm_login.h"
#include "app/session/form_pass.h"
#include "app/session/login_vrk.h"
#include "app/window_classes.h"
#include "banking/fiche_fenetres.h"
#include "finance/fiche_frames.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/help.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/select_one_value_form.h"
#include "foundation/ui/skin_unit.h"
#include "individuals/fiche/fiche_actions.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "letters/lettre_builder.h"
#include "letters/lettre_builder_word.h"
#include <QtWidgets/QTextEdit>
#include "individuals/recherche/recherche_forms.h"
#include "individuals/suppression/copie_individu.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <tuple>

namespace {
// The regime's reaction detached while another window changes REGIME, put
// back however the window ends.
class ReactionRegimeSuspendue {
public:
  explicit ReactionRegimeSuspendue(std::function<void()>& reaction)
      : reaction_(reaction), gardee_(std::exchange(reaction, nullptr)) {}
  ~ReactionRegimeSuspendue() { reaction_ = std::move(gardee_); }

private:
  std::function<void()>& reaction_;
  std::function<void()> gardee_;
};
}  // namespace

// ---------------------------------------------------------------- controls and wiring

void TFGestionIndividu::relierActions() {
  actions_ = std::make_unique<TActionsFiche>(ServeurRDM() ? ServeurRDM()->Database() : nullptr);
  completerPageSituation(TQuotientFamilialOGIL::IsInscriptionAnneeSuivante(fiche_->AnneeCourante));
  completerPageSuspensions();
  completerPageInformations(*this);
  completerEntete(Contexte.SousDebogueur);
  relierActionsSituation(*this);
  relierActionsPortesMonnaie(*this);
  relierActionsCadres(*this);
  relierActionsInformations(*this);
  relierActionsEntete(*this);
}

// ---------------------------------------------------------------- shared steps

bool TFGestionIndividu::ValiderEditionEnCours() {
  if (!BrowseMode) NavFrame1ValiderClick();
  return BrowseMode;
}

bool TFGestionIndividu::IndividuPresent() {
  if (!Nom->text().trimmed().isEmpty() && fiche_->IdCourant() > 0) return true;
  AfficheMessage(TextesActions::IndividuInexistant);
  return false;
}

QWidget* TFGestionIndividu::ouvrirSurEnregistrement(const QString& classe, const QString& libelle, int mode, int id) {
  // The main window's opener (null: it refused the window, and said why);
  // a file shown outside it (no main window) opens the window alone.
  if (OuvreurFenetreDefini()) return OuvrirFenetreSurEnregistrement(classe, libelle, mode, id);
  if (TgestionForm* registre = GestionForm(); registre && registre->EstOuverte(classe)) {
    registre->Activer(classe, false, id);
    return registre->GetFenetre(classe);
  }
  if (!FermerVoisines(classe, libelle)) return nullptr;
  const FabriqueFenetre* f = TrouverClasseFenetre(classe);
  QWidget* fenetre = f ? f->Creer(mode, id) : CreerFenetreAttente(classe, libelle, GenreFenetre::Editeur);
  if (fenetre) fenetre->show();
  return fenetre;
}

bool TFGestionIndividu::fermerFenetre(const QString& classe, const QString& libelle) {
  TgestionForm* registre = GestionForm();
  QWidget* w = registre ? registre->GetFenetre(classe) : nullptr;
  if (!w) return true;
  // Its MDI frame goes with it.
  auto* cadre = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  const QString titre = w->windowTitle();
  if (cadre ? cadre->close() : w->close()) return true;
  // A record still typed there (it said so): the other window is not opened beside it.
  AfficheMessage(MessageVoisineEnSaisie(titre, libelle));
  return false;
}

// ---------------------------------------------------------------- copy and money windows

void TFGestionIndividu::ButtonCopierClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Ajouter);
  // The copy is read from the database: a pending edit is stored first, or nothing is copied.
  if (!ValiderEditionEnCours() || !IndividuPresent()) return;
  if (!Confirmer(S("Souhaitez-vous copier cette fiche individuelle ?"))) return;
  const int nouvel = TCopyIndividuDatamod::CopierIndividu(fiche_->IdCourant());
  if (Tcdm* c = cdm()) ReopenKeepingId(c->ListIndividuCDS);
  AfficheMessage(S("La fiche individuelle a été copiée. La nouvelle fiche va être affichée"));
  AfficherIndividu(nouvel);
}

void TFGestionIndividu::EncaissementClick() {
  if (!fermerFenetre(S("TFVirement"), S("Encaissement"))) return;
  if (!ValiderEditionEnCours() || !IndividuPresent()) return;
  ReturnToId = fiche_->IdCourant();
  ouvrirSurEnregistrement(S("TFEncaissement"), S("Encaissement"), 1, -1);
}

void TFGestionIndividu::BtnVirementClick() {
  if (!fermerFenetre(S("TFEncaissement"), S("Virement"))) return;
  if (!ValiderEditionEnCours() || !IndividuPresent()) return;
  ReturnToId = fiche_->IdCourant();
  ouvrirSurEnregistrement(S("TFVirement"), S("Virement"), 1, -1);
}

void TFGestionIndividu::RemiseOrdreClick() {
  if (!ValiderEditionEnCours() || !IndividuPresent()) return;
  ReturnToId = fiche_->IdCourant();
  ouvrirSurEnregistrement(S("TFRemiseOrdre"), S("Remise d'ordre"), 1, -1);
}

void TFGestionIndividu::FrameHistoriqueMouvement1MouvementGridDblClick() {
  if (Contexte.VieScolaire) return;
  if (DMLogin && DMLogin->LoginActif() && DMLogin->GetDroitsDomaine(1).Aucun) return;
  ReturnToId = fiche_->IdCourant();
  FrameHistoriqueMouvement->OuvrirMouvement();
}

// ---------------------------------------------------------------- regime, aids, scholarships, reports

void TFGestionIndividu::ReconstatationClick() {
  // The change writes her row and reads it again: what is typed is stored first.
  if (!ValiderEditionEnCours() || !IndividuPresent()) return;
  const int id = fiche_->IdCourant();
  TFReconstatation form(id);
  {
    // Its changes to REGIME are not the operator's choice of a regime.
    ReactionRegimeSuspendue suspendue(DBLookupRegime->OnClick);
    form.ShowModal();
  }
  VerrouillerRegime(actions_->ReconstatationTrimestre(id));
  if (form.Changed) LoadIndividu(id);
}

void TFGestionIndividu::AidesClick() {
  if (!IndividuPresent()) return;
  TFAideIndiv::Executer(fiche_->IdCourant());
  if (Plan.SansSoldes) return;
  RefreshSoldes();
  afficherPagesPorteMonnaie();
  SizeStrips();
  Warnings.Arrange();
}

void TFGestionIndividu::BoursesFrame1ID_SITUATIONBOURSEClick() {
  if (!ValiderEditionEnCours() || !IndividuPresent()) return;
  BoursesFrame->ID_SITUATIONBOURSEClick();
}

void TFGestionIndividu::buttonSituationFicheClick() {
  if (!IndividuPresent()) return;
  // The sheet is a report form, above this library: opened by its class,
  // on the individual given as the record id.
  const FabriqueFenetre* f = TrouverClasseFenetre(S("TEtatSituationFicheForm"));
  QWidget* fenetre = f ? f->Creer(0, fiche_->IdCourant())
                       : CreerFenetreAttente(S("TEtatSituationFicheForm"), S("Situation fiche"), GenreFenetre::Dialogue);
  if (!fenetre) return;
  fenetre->setAttribute(Qt::WA_DeleteOnClose, false);
  MontrerModal(fenetre);
  delete fenetre;
}

// ---------------------------------------------------------------- pages and histories

void TFGestionIndividu::ButtonHistoMouvementsClick() {
  AfficherVueHistorique(VueMouvements);
}

void TFGestionIndividu::ButtonTicketRetardClick() {
  AfficherVueHistorique(VueTicketRetard);
}

void TFGestionIndividu::ButtonCommentaireClick() { InformationTPC->setCurrentWidget(Informations); }

// ---------------------------------------------------------------- suspension test

void TFGestionIndividu::BtnCheckSuspensionClick() {
  if (!IndividuPresent()) return;
  const DateTime moment =
      MomentTestSuspension(DateTime::fromQDate(DateCheckSuspension->date()), HeureCheckSuspension->text());
  AfficheMessage(TexteTestSuspension(actions_->TesterSuspension(fiche_->IdCourant(), moment)));
}

// ---------------------------------------------------------------- portal logins

void TFGestionIndividu::loginCreate_itemClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  if (!IndividuPresent()) return;
  QString login, passe;
  TLoginVRK::GenererLoginIndividu(fiche_->IdCourant(), login, passe);
  if (login.isEmpty()) return;
  TActionsFiche::EcrireIndividu(fiche_->Individu(), {{S("SESSION"), login}, {S("MOT_PASSE"), passe}});
}

void TFGestionIndividu::ButtonCreateLoginClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // before the question
  if (!IndividuPresent()) return;
  const Field* session = fiche_->Individu().FindField(S("SESSION"));
  if (session && !session->AsString().trimmed().isEmpty() &&
      !DemandeOuiNon(S("Confirmer la modification du login ?"), true))
    return;
  loginCreate_itemClick();
}

void TFGestionIndividu::loginCreateAll_itemClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  // Every row is written, his among them, and his is read again: what is typed is stored first.
  if (!ValiderEditionEnCours()) return;
  if (!Confirmer(S("Confirmer la création de login pour tous les individus qui n'en ont pas"))) return;
  TLoginVRK::CreerLoginsTous(true);
  AfficheMessage(S("Traitement terminé"));
  LoadIndividu(fiche_->IdCourant());
}

void TFGestionIndividu::loginDeleteAll_itemClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  if (!ValiderEditionEnCours()) return;
  // The installation's administrator code opens it.
  if (!DemanderMotPasse(QString())) return;
  if (!DemandeOuiNon(S("Confirmer la suppression de tous les logins ?"), true)) return;
  TLoginVRK::SupprimerTousLogins();
  LoadIndividu(fiche_->IdCourant());
}

void TFGestionIndividu::OpenLoginFormClick() {
  const FabriqueFenetre* f = TrouverClasseFenetre(S("TSessionForm"));
  QWidget* fenetre = f ? f->Creer(0, fiche_->IdCourant())
                       : CreerFenetreAttente(S("TSessionForm"), S("Gestion des logins"), GenreFenetre::Dialogue);
  if (!fenetre) return;
  fenetre->setAttribute(Qt::WA_DeleteOnClose, false);
  MontrerModal(fenetre);
  delete fenetre;
}

void TFGestionIndividu::CheckBoxDisplayPassClick() {
  DBEditPass->setEchoMode(CheckBoxAfficherPass->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

// ---------------------------------------------------------------- message and comment

// Both fields are the file's: emptied at once, so its change right first.
void TFGestionIndividu::ButtonDeleteMessageClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  TActionsFiche::ViderChamp(fiche_->Individu(), S("MESSAGES"));
}

void TFGestionIndividu::ButtonDeleteCommentaireClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  TActionsFiche::ViderChamp(fiche_->Individu(), S("COMMENTAIRES"));
}

// ---------------------------------------------------------------- letters

void TFGestionIndividu::ButtonPrintFicheClick(bool ficheInfo) {
  if (!IndividuPresent()) return;
  int modele = ficheInfo ? actions_->ModeleFicheInfo() : 0;
  if (modele == 0) {
    if (ficheInfo)
      AfficheMessage(S("Aucun modèle de lettres n'a été défini pour la \"Fiche info\". Veuillez sélectionner une lettre"));
    TZylClientDataSet& lettres = actions_->Requete();
    lettres.Close();
    lettres.OpenSQL(TActionsFiche::RequeteLettres());
    const std::optional<int> choix = TFSelectOneValue::SelectValueDataset(
        lettres, S("Sélectionner une lettre à imprimer"), S("Si la lettre n'existe pas , veuillez d'abord la créer"), 0);
    lettres.Close();
    if (!choix || *choix <= 0) return;
    modele = *choix;
    if (ficheInfo) {
      actions_->EnregistrerModeleFicheInfo(modele);
      if (Tcdm* c = cdm()) try {
          c->ParamAppliSDS.Close();
          c->ParamAppliSDS.Open();
        } catch (const std::exception&) {
        }
    }
  }
  if (actions_->EstLettreWord(modele)) {
    // A Word model: merged from its template, previewed as its PDF.
    TDMLettreBuilder_Word builder;
    builder.LettreIndividuWord(modele, fiche_->IdCourant(), true);
    return;
  }
  // A rich-text model: merged in the hidden editor, previewed, then mailed
  // or printed as the user chooses.
  if (EditeurLettre == nullptr) {
    EditeurLettre = new QTextEdit(this);
    EditeurLettre->hide();
  }
  TDMLettreBuilder builder;
  builder.LettreIndividu(modele, fiche_->IdCourant(), true, EditeurLettre->document());
}

// ---------------------------------------------------------------- SEPA mandates

void TFGestionIndividu::ButtonRUMClick(bool second) {
  // The mandate reference is a field of the file, written at once.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  if (!IndividuPresent()) return;
  TCDM2* cdm2 = CDM2();
  if (!cdm2) return;
  const QString rum = cdm2->GetRUM(fiche_->IdCourant(), second);
  TActionsFiche::EcrireIndividu(fiche_->Individu(), {{second ? S("RUM2") : S("RUM"), rum}});
}

void TFGestionIndividu::ButtonPrintRUMClick(bool second) {
  if (!IndividuPresent()) return;
  // The mandate form of that individual and payer, through the window registry.
  OuvrirFenetreSurEnregistrement(S("TFEtatMandatPrelevSEPA"), S("Mandat de prélèvement SEPA"), second ? 2 : 1,
                                 fiche_->IdCourant());
}

// ---------------------------------------------------------------- OGIL family quotient

void TFGestionIndividu::ButtonQuotientFamTicketClick() {
  // The dialog registers the bracket and the file stores it: the file's change right, before either.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  if (NavFrame1->Etat == 1) {
    AfficheMessage(S("En mode insertion, veuillez valider l'enregistrement avant de modifier le quotient familial"));
    return;
  }
  if (!IndividuPresent()) return;
  const int id = fiche_->IdCourant();
  DataSet& r = fiche_->Individu();
  const Field& quotient = r.FieldByName(S("QUOTIENT_FAMILIAL"));
  const int avant = quotient.IsNull() ? 0 : quotient.AsInteger();
  // The tranche the registration form gives; -1: nothing validated.
  const int tranche = TFormOgilIndividu::Executer(
      id, avant, CheckboxOGILAnneeSuivante->isChecked() && CheckboxOGILAnneeSuivante->isVisible());
  if (tranche == -1 || tranche == avant) return;
  if (!BrowseMode) {
    r.FieldByName(S("QUOTIENT_FAMILIAL")).SetAsInteger(tranche);
    QuotientChanged = true;
    return;
  }
  TActionsFiche::EcrireIndividu(fiche_->Individu(), {{S("QUOTIENT_FAMILIAL"), tranche}});
  try {
    MajRemisesOrdreIndividu(id);
  } catch (const std::exception&) {
    AfficheMessage(S("Erreur de mise à jour des remises d'ordres de l'individu"));
  }
  LoadIndividu(id);
}

void TFGestionIndividu::DBEdit18DblClick() {
  // The individual's remittance orders are recomputed as a quotient change of the file does.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  if (TQuotientfamilialParams::Instance().OgilUseCollege != 1) return;
  if (!Confirmer(S("Voulez vous mettre à jour les remises d'ordre de cet individu"))) return;
  MajRemisesOrdreIndividu(fiche_->IdCourant());
}

void TFGestionIndividu::CheckboxOGILAnneeSuivanteEnter() { ogilSaisie_ = true; }

void TFGestionIndividu::CheckboxOGILAnneeSuivanteExit() { ogilSaisie_ = false; }

void TFGestionIndividu::CheckboxOGILAnneeSuivanteClick() {
  if (!CheckboxOGILAnneeSuivante->isChecked()) return;
  if (actions_->InscriptionsOgil(fiche_->IdCourant()) == 0) return;
  if (!DemandeOuiNon(S("Le paramètre \"Inscription année suivante\" concerne uniquement les nouveaux élèves.\r\r"
                       "Confirmer la validation de cette fiche avec ce paramètre activé ?"),
                     true))
    CheckboxOGILAnneeSuivante->setChecked(false);
}

// ---------------------------------------------------------------- badge table

void TFGestionIndividu::AfficherTableBadge() {
  // No password of its own: the installation's administrator code opens it.
  if (!DemanderMotPasse(QString())) return;
  const Field* badge = fiche_->Individu().FindField(S("BADGE"));
  TZylClientDataSet& q = actions_->Requete();
  q.Close();
  q.OpenSQL(TActionsFiche::RequeteTableBadge(badge && !badge->IsNull() ? badge->AsLargeInt() : 0));
  AfficherResultatDataset(q, S("Résultat"), S("Numéros de carte du badge"));
  q.Close();
}

void TFGestionIndividu::ButtonTableBadgeDebugEDIClick() {
  Tcdm* c = cdm();
  if (!c || c->ListIndividuCDS.IsEmpty()) return;
  const int id = c->ListIndividuCDS.FieldByName(S("ID")).AsInteger();
  const bool tempo = c->ListIndividuCDS.FindField(S("BADGE_TEMPO")) != nullptr;
  TZylClientDataSet& q = actions_->Requete();
  q.Close();
  actions_->OuvrirBadgesIndividu(id, tempo);
  AfficherResultatDataset(q, S("Résultat"), QString());
  q.Close();
}

// ---------------------------------------------------------------- search

void TFGestionIndividu::NavFrame1RechercheClick() {
  if (!BrowseMode) return;
  auto recherche = std::make_unique<TFRecherche>();
  recherche->ModeFiche = true;
  if (recherche->exec() != QDialog::Accepted) return;
  Tcdm* c = cdm();
  int id = recherche->IdChoisi;
  if (id <= 0 && c && !c->ListIndividuCDS.IsEmpty()) id = c->ListIndividuCDS.FieldByName(S("ID")).AsInteger();
  TFiltreEnAttente filtre;
  filtre.Division = recherche->IdDivision;
  filtre.Regime = recherche->IdRegime;
  filtre.Statut = recherche->IdStatut;
  filtre.Etablissement = recherche->IdEtablissement;
  AfficherFiltresRecherche(filtre, {recherche->FiltreDivision, recherche->FiltreRegime, recherche->FiltreStatut,
                                    recherche->FiltreEtablissement});
  recherche.reset();
  if (id <= 0) return;
  NavFrame1->SynchroniserCombo(id);
  AfficherIndividu(id);
}

// ---------------------------------------------------------------- closing

void TFGestionIndividu::FormClose(bool& fermer) {
  TFrmModele::FormClose(fermer);
  if (!BrowseMode) {
    try {
      if (AfficheMessageDlg(S("Voulez vous enregistrer les modifications ?"), MessageKind::Information,
                            MsgButton::Oui | MsgButton::Non) == ModalResult::mrYes)
        NavFrame1ValiderClick();
      else
        NavFrame1AnnulerClick();
    } catch (...) {
      ExceptionBoundary::afficher(std::current_exception());
    }
    // The file stays open: the next close closes it.
    fermer = false;
  }
  if (Tcdm* c = cdm()) {
    c->ListIndividuCDS.SetFiltered(false);
    c->ListIndividuCDS.SetFilter(QString());
  }
  // Kept open: the list's moves are followed again.
  if (!fermer) Fermeture = false;
}

// ---------------------------------------------------------------- keys

bool TFGestionIndividu::FormKeyDown(QKeyEvent* event) {
  // A popup (a combo's list, a menu) keeps its keys.
  if (QApplication::activePopupWidget() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return false;
  switch (event->key()) {
    case Qt::Key_Escape:
      close();
      return true;
    case Qt::Key_F1: {
      QWidget* page = InformationTPC->currentWidget();
      THelp::AfficherAideID(ContexteAidePage(page ? page->objectName() : QString()), true);
      return true;
    }
    case Qt::Key_F3:
      NavFrame1RechercheClick();
      return true;
    case Qt::Key_F5:
      // A file being typed keeps what was typed, as the form's refresh does.
      if (!BrowseMode) {
        AfficheMessage(MessageRafraichissementImpossible());
        return true;
      }
      AfficherDetailsIndividu();
      return true;
    case Qt::Key_F6:
      // The banner's layout with division and regime, as the program option gives it.
      if (!BandeauDivisionRegime) AfficherDivisionRegimeBandeau();
      for (QWidget* w : {static_cast<QWidget*>(LabelDivision2), static_cast<QWidget*>(EditDivision2),
                         static_cast<QWidget*>(LabelRegime2), static_cast<QWidget*>(EditRegime2)})
        w->show();
      return true;
    case Qt::Key_F10:
      AfficherTableBadge();
      return true;
    case Qt::Key_F12: {
      FileDialogs::Request demande;
      demande.kind = FileDialogs::Request::Open;
      demande.caption = S("Fichier de skin");
      demande.filter = S("Skins (*.skn);;Tous les fichiers (*)");
      const QString fichier = FileDialogs::choose(this, demande);
      if (!fichier.isEmpty()) InitSkinFile(SkinEngine(), fichier);
      return true;
    }
    default:
      return false;
  }
}

bool TFGestionIndividu::touche(QKeyEvent* event) {
  // Every key runs through the guard: an error is shown, never thrown into Qt.
  bool prise = false;
  GuardedSlot([&] { prise = FormKeyDown(event); })();
  if (prise) return true;
  const QString texte = event->text();
  if (texte.size() != 1) return false;
  if (BrowseMode) {
    QString complet;
    switch (TypedBadge.Touche(texte[0], &complet)) {
      case TSaisieBadge::Action::Rien: return false;
      case TSaisieBadge::Action::Focus: ButtonNothing->setFocus(); return true;
      case TSaisieBadge::Action::Badge: {
        const bool rechercher = !GlobalIni() || GlobalIni()->SearchIndivOnPassBadge;
        Tcdm* c = cdm();
        const int id = fiche_->BadgeTape(complet, c ? &c->ListIndividuCDS : nullptr, rechercher);
        if (id > 0) AfficherDetailsIndividu();
        else if (!rechercher) LoadIndividu(fiche_->IdCourant());
        return true;
      }
    }
    return false;
  }
  // Editing: the badge edit at twelve characters.
  if (BadgeE->hasFocus() && BadgeE->text().size() + 1 >= 12 && texte[0].isDigit()) {
    const QString saisi = BadgeE->text() + texte;
    TypedBadge.Vider();
    try {
      const qint32 numero = fiche_->ParseBadgeText(saisi);
      BadgeE->setText(QString::number(numero));
      if (!fiche_->AssignBadge(numero)) {
        BadgeE->setText(fiche_->Individu().FieldByName(S("BADGE")).AsString());
        BadgeE->setFocus();
        BadgeE->selectAll();
      }
    } catch (const std::exception& e) {
      AfficheMessageTempo(MessageException(e),
                          1500);
      BadgeE->setText(fiche_->Individu().FieldByName(S("BADGE")).AsString());
      BadgeE->setFocus();
      BadgeE->selectAll();
    }
    return true;
  }
  return false;
}

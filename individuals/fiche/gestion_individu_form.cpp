#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/fiche/gestion_individu_controles.h"
#include "foundation/common/montant_saisi.h"
#include "app/session/droits_actions.h"
#include "foundation/data/dataset_attachment.h"
#include "individuals/fiche/fiche_actions.h"
#include "access/fiche_frames.h"
#include "aids/fiche_frames.h"
#include "aids/quotient/forms_ogil.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/nav_frame.h"
#include "app/session/login_vrk.h"
#include "app/window_classes.h"
#include "app/gestion_form.h"
#include "banking/frame_one_service_finance.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_params.h"
#include "finance/fiche_frames.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/clavier_virtuel_form.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/saisie_majuscules.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "individuals/badges/frame_badge_tempo.h"
#include "individuals/recherche/recherche_individu.h"
#include "individuals/responsables/frame_responsable.h"
#include "individuals/responsables/frame_responsable_list.h"
#include "letters/archive_courrier_frames.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/update_delta.h"
#include "platform/base/user_interaction.h"
#include "platform/data/sql_connection.h"
#include "platform/db/colonne_existe.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/field_data_link.h"
#include "platform/ui/nomme.h"
#include "terminals/badges/frame_badge_tempo_vabrune.h"
#include "terminals/devices/morpho_users.h"
#include "terminals/fiche_frames.h"
#include "terminals/terminal_tables.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>
#include "individuals/photos/frame_photo.h"
#include "individuals/photos/frame_photo_display.h"
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>

namespace {
QPointer<TFGestionIndividu> g_fiche;
std::function<void()> g_rafraichirIndividus;
std::function<int()> g_choisirBadgeDisponible;
std::function<int(int, int)> g_enregistrerCarte;
std::function<void(int)> g_enregistrerCarteKorrigo;

// A whole-number column of the record; 0 when empty or absent.
int entierOuZero(const DataSet& r, const char* champ) {
  const Field* f = r.FindField(S(champ));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}

// An owner of the access plan: its id as text, empty when he has none.
QString idOuVide(int id) { return id > 0 ? QString::number(id) : QString(); }
}  // namespace

TFGestionIndividu* FGestionIndividu() { return g_fiche; }

// ---------------------------------------------------------------- construction

TFGestionIndividu::TFGestionIndividu(const Creation& creation) : TFrmModele(creation) {
  setObjectName(S("FGestionIndividu"));
  setWindowTitle(S("Fiche individuelle"));
  HelpContext = 38;
  resize(900, 640);
  g_fiche = this;
  construire();
}

TFGestionIndividu::~TFGestionIndividu() {
  suiviRegime_.reset();
  suiviDivision_.reset();
  // The controls leave their datasets (which outlive the window) while the window is whole.
  for (auto* c : findChildren<TZylDBCheckBox*>()) c->SetDataSet(nullptr);
  for (auto* c : findChildren<TDBEdit*>()) c->SetDataSet(nullptr);
  for (auto* c : findChildren<TDBMemo*>()) c->SetDataSet(nullptr);
  for (auto* c : findChildren<TDBRadioGroup*>()) c->SetDataSet(nullptr);
  for (auto* c : findChildren<TDBLookupCombo*>()) c->SetDataSet(nullptr);
  if (CDMMonnaie()) CDMMonnaie()->SetIndividuDataSet(nullptr);
  if (fiche_) fiche_->Deverrouiller();
  if (GlobalIni() && GlobalIni()->utiliserClavierVirtuel) delete TFormClavierVirtuel::Instance();
  if (g_fiche == this) g_fiche = nullptr;
}

void TFGestionIndividu::construire() {
  TCDM2* cdm2 = CDM2();
  DataSet* ind = cdm2 ? &cdm2->IndividuCDS : nullptr;

  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(6, 6, 6, 6);
  construireEntete(*this, racine, ind, static_cast<bool>(g_choisirBadgeDisponible));

  // The pages, tabs at the bottom.
  InformationTPC = nomme(new QTabWidget(this), "InformationTPC");
  InformationTPC->setTabPosition(QTabWidget::South);
  racine->addWidget(InformationTPC, 1);
  const auto nouvellePage = [&](const char* nom, const char* titre) {
    return ControlesFiche::ajouterPage(InformationTPC, pagesInfo_, nom, titre);
  };
  Situation = nouvellePage("Situation", "Situation");
  TabSheetAcces = nouvellePage("TabSheetAcces", "Accès");
  TabSheetCalendrier = nouvellePage("TabSheetCalendrier", "Calendrier");
  Suspensions = nouvellePage("Suspensions", "Suspensions");
  Bourses = nouvellePage("Bourses", "Bourses");
  TabSheetFrais = nouvellePage("TabSheetFrais", "Produits");
  Responsables = nouvellePage("Responsables", "Responsables");
  Informations = nouvellePage("Informations", "Informations");
  Historiques = nouvellePage("Historiques", "Historiques");

  construirePageSituation(ind);
  construirePortesMonnaie(Situation);
  construirePagesCadres(*this);
  construirePageResponsables();
  construirePageInformations(ind);
  // Made after the other pages' controls, where they take their turn in the focus chain.
  completerPortesMonnaie(this);
  ajouterLabelBoursier();
  construirePageHistoriques(*this);
}

// ---------------------------------------------------------------- creation and showing

void TFGestionIndividu::FormCreate() {
  TFrmModele::FormCreate();
  creerFiche();
  relierEntete(*this);
  relierPageSituation(*this);
  suivreRegimeEtDivision();
  relierPortesMonnaie(*this);
  ConnecterSuppression();
  relierOnglets();
  ResponsableList = new TFrameResponsableList(this);
  relierPhoto(*this);
  TZylClientDataSet requete;
  lireContexte(requete);
  relierPageResponsables(Plan.Responsables, Plan.BoursesNonGerees);
  lierClavierVirtuel();
  ajouterPagesOptionnelles();
  initialiserSoldes();
  afficherChampsInformations(requete);
  creerBadgeTempo(requete);
  relierActions();
  // The typed badge: every key of the window first.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  installEventFilter(this);
}

void TFGestionIndividu::creerFiche() {
  TCDM2* cdm2 = CDM2();
  TCDMMonnaie* monnaie = CDMMonnaie();
  SqlConnection* connexion = ServeurRDM() ? ServeurRDM()->Database() : nullptr;
  fiche_ = std::make_unique<TFicheIndividu>(cdm2->IndividuCDS, connexion, monnaie, GlobalIni(), this);
  if (monnaie) monnaie->SetIndividuDataSet(&cdm2->IndividuCDS);

  // The navigator walks the central list; the record is read by the file
  // itself: the navigator's states never touch the list.
  NavFrame1->GereDataSet = false;
  if (Tcdm* c = cdm()) {
    if (!c->ListIndividuCDS.Active()) c->ListIndividuCDS.Open();
    SetMasterDataSet(&c->ListIndividuCDS);
    c->ListIndividuCDS.AfterScroll = nullptr;
  }
}

void TFGestionIndividu::suivreRegimeEtDivision() {
  // Every change of the regime or of the division while editing (a choice
  // in a combo, a filter, another window writing the record) runs its
  // reaction once.
  const auto suivre = [this](FieldDataLink& lien, const char* champ, QVariant& vu, std::function<void(int)> reaction) {
    lien.SetDataSet(&fiche_->Individu());
    lien.SetFieldName(S(champ));
    lien.OnDataChange = [this, &lien, &vu, reaction] {
      const Field* f = lien.GetField();
      const QVariant valeur = f && !f->IsNull() ? QVariant(f->AsInteger()) : QVariant();
      const bool change = valeur != vu;
      vu = valeur;
      if (!change || BrowseMode || creation_ || !f || !f->Dataset().IsEditing()) return;
      try {
        reaction(valeur.toInt());
      } catch (...) {
        ExceptionBoundary::afficher(std::current_exception());
      }
    };
  };
  suiviRegime_ = std::make_unique<FieldDataLink>();
  suiviDivision_ = std::make_unique<FieldDataLink>();
  // The regime's reaction is the combo's: detached with it (while the
  // regime-change window writes REGIME), and run once for a choice that
  // changed the regime.
  suivre(*suiviRegime_, "REGIME", regimeVu_, [this](int regime) {
    if (!DBLookupRegime->OnClick) return;
    regimeSuivi_ = true;
    RegimeChanged(regime);
  });
  suivre(*suiviDivision_, "DIVISION", divisionVu_, [this](int division) { DivisionChanged(division); });
  DBLookupRegime->OnClick = GuardedSlot([this] {
    if (std::exchange(regimeSuivi_, false)) return;
    RegimeChanged(entierOuZero(fiche_->Individu(), "REGIME"));
  });
}

void TFGestionIndividu::relierOnglets() {
  connect(InformationTPC, &QTabWidget::currentChanged, this, [this](int index) {
    PreviousPageIndex = LastPageIndex;
    LastPageIndex = index;
    // Editing, the first guardian takes the individual's name when he has none.
    if (!BrowseMode && InformationTPC->widget(index) == Responsables && FrameResponsable1)
      if (TZylClientDataSet* r = FrameResponsable1->Dataset(); r && r->Active() && r->IsEditing()) {
        Field& nom = r->FieldByName(S("RESPONSABLE"));
        if (nom.AsString().trimmed().isEmpty()) nom.SetAsString(fiche_->Individu().FieldByName(S("NOM")).AsString());
      }
    // Browsing, the photo is read again; editing keeps the pending one for
    // the validation or the cancellation to decide.
    if (BrowseMode) {
      try {
        FramePhoto1->ChargerIndividu(FramePhoto1->IdIndividu);
      } catch (const std::exception&) {
      }
    }
  });
}

void TFGestionIndividu::lireContexte(TZylClientDataSet& requete) {
  TCDMMonnaie* monnaie = CDMMonnaie();
  requete.SetConnection(ServeurRDM() ? ServeurRDM()->Database() : nullptr);
  Contexte = LireContexteFiche(requete, *GlobalIni(), monnaie ? monnaie->Services : QList<int>{}, DMLogin);
  Plan = PlanFiche(Contexte);
  appliquerPlan();
  Tcdm* c = cdm();
  HandKeyActif = c && c->HandKeyActif();
  // The biometric terminals' users, when their table is in use, take the
  // hand readers' place on the image, which then offers their reload.
  MorphoActif = TMorphoUsers::IsActif();
  if (MorphoActif) activerMorpho();
}

void TFGestionIndividu::lierClavierVirtuel() {
  // The on-screen keyboard beside the file, shown for the edit entered.
  if (GlobalIni() && GlobalIni()->utiliserClavierVirtuel) {
    TFormClavierVirtuel::PositionnerFormulaire(this, 450);
    TFormClavierVirtuel::LierEditions(this, [](QWidget* edit) { TFormClavierVirtuel::AfficherClavier(edit, -1, 450); });
  }
}

void TFGestionIndividu::ajouterPagesOptionnelles() {
  // The monthly family quotient: its page, after the others.
  bool quotientMois = false;
  try {
    quotientMois = TQuotientfamilialParams::Instance().UseQuotientFamilialMois;
  } catch (const std::exception&) {
  }
  if (quotientMois) ajouterPageQFMois(InformationTPC);
}

void TFGestionIndividu::initialiserSoldes() {
  WarningsEnabled = Plan.WarningsEnabled;
  relierPageHistoriques(*this);
  SizeStrips();
  Warnings.Arrange();
  if (Plan.UnSeulService) Warnings.CollapseForOneService();
  // The cafeteria page under the service's own name ("Pressing" where it is one).
  PorteMonnaieTPC->setTabText(PorteMonnaieTPC->indexOf(PageCafeteria), LibelleCafeteria());
}

QWidget* TFGestionIndividu::page(const QString& nom) const { return findChild<QWidget*>(nom); }

TFicheBadgeTempo TFGestionIndividu::ficheBadgeTempo() {
  TFicheBadgeTempo f;
  f.PanelIdentite = IdentitePanel;
  f.EditBadge = BadgeE;
  f.LabelPrenom = LabelPrenom;
  f.EditPrenom = Prenom;
  f.Individu = &fiche_->Individu();
  f.DisposerBandeauDivisionRegime = [this] {
    if (!BandeauDivisionRegime) AfficherDivisionRegimeBandeau();
  };
  return f;
}

void TFGestionIndividu::creerBadgeTempo(TZylClientDataSet& requete) {
  if (!TFrameBadgeTempo::BadgeTempoUtilise()) return;
  // The banner stays enabled for the list's button; its edits follow the edit state.
  if (Tag(IdentitePanel) == 0) SetTag(IdentitePanel, -9);
  if (TFrameBadgeTempoVabrune::VarianteActive(requete)) {
    TFicheBadgeTempoVabrune f;
    f.PanelIdentite = IdentitePanel;
    f.Reference = BadgeE;
    f.Individu = &fiche_->Individu();
    f.IdIndividuCourant = [this] {
      const DataSet& individu = fiche_->Individu();
      return individu.Active() && !individu.IsEmpty() ? individu.FieldByName(S("ID")).AsInteger() : 0;
    };
    FrameBadgeTempo1 = new TFrameBadgeTempoVabrune(this, f);
  } else {
    FrameBadgeTempo1 = new TFrameBadgeTempo(this, ficheBadgeTempo());
  }
}

void TFGestionIndividu::placerBadgeTempo() {
  badgeTempoPlace_ = true;
  // The banner laid out by hand, the first name and the badge moved aside;
  // the frame's line under the badge edit makes the banner that much higher.
  TFrameBadgeTempo::AjusterFiche(ficheBadgeTempo());
  FrameBadgeTempo1->setGeometry(2, BadgeE->y() + 22, qMax(FrameBadgeTempo1->width(), 180), 22);
  IdentitePanel->setFixedHeight(FrameBadgeTempo1->geometry().bottom() + 6);
  FrameBadgeTempo1->show();
  FrameBadgeTempo1->raise();
}

void TFGestionIndividu::appliquerPlan() {
  for (int i = 0; i < pagesInfo_.size(); ++i)
    InformationTPC->setTabVisible(i, Plan.Pages.contains(pagesInfo_[i]->objectName()));
  for (int i = 0; i < ResponsableTPC->count(); ++i)
    ResponsableTPC->setTabVisible(i, Plan.Responsables.contains(ResponsableTPC->tabText(i)));
  for (const QString& nom : Plan.Caches)
    if (QWidget* w = page(nom)) w->hide();
  if (Plan.Caches.contains(S("Ajouter"))) NavFrame1->Ajouter->hide();
  if (Plan.Caches.contains(S("Supprimer"))) NavFrame1->Supprimer->hide();
  if (Plan.Caches.contains(S("Modifier"))) NavFrame1->Modifier->hide();
  for (const QString& nom : Plan.Figes)
    if (QWidget* w = page(nom)) {
      SetTag(w, -10);
      w->setEnabled(false);
    }
  for (const QString& nom : Plan.Desactives)
    if (QWidget* w = page(nom)) SetTag(w, -8);
  if (!Plan.Bandeau)
    for (QWidget* w : {static_cast<QWidget*>(LabelDivision2), static_cast<QWidget*>(EditDivision2),
                       static_cast<QWidget*>(LabelRegime2), static_cast<QWidget*>(EditRegime2)})
      w->hide();
  afficherPagesPorteMonnaie();
}

void TFGestionIndividu::FormShow() {
  TFrmModele::FormShow();
  InformationTPC->setCurrentIndex(LastPageIndex);
  ResponsableTPC->setCurrentIndex(0);
  if (Plan.Bandeau && !BandeauDivisionRegime) AfficherDivisionRegimeBandeau();
  if (FrameBadgeTempo1 && !badgeTempoPlace_) placerBadgeTempo();
  // Activated in the main window's area: FormActivate, once per activation.
  if (QMdiSubWindow* cadre = CadreMdi(); cadre && !property("ActivationReliee").toBool())
    if (QMdiArea* zone = cadre->mdiArea()) {
      setProperty("ActivationReliee", true);
      connect(zone, &QMdiArea::subWindowActivated, this, GuardedSlot([this](QMdiSubWindow* w) {
                if (w && w == CadreMdi()) FormActivate();
              }));
      if (zone->activeSubWindow() == cadre) FormActivate();
    }
  SetEditMode(false);
  NavFrame1->MajBoutons();
  if (Tcdm* c = cdm(); c && IdEnregistrement > 0) c->ListIndividuCDS.Locate(S("ID"), IdEnregistrement);
  AfficherDetailsIndividu();
  // TimerAjout: opened to add, the new record starts once the opener has
  // handed over its filters.
  if (Mode == 1)
    QTimer::singleShot(200, this, GuardedSlot([this] {
                         if (Mode != 1) return;
                         Mode = 0;
                         NavFrame1AjouterClick();
                       }));
}

// ---------------------------------------------------------------- loading

void TFGestionIndividu::AfficherDetailsIndividu() {
  // A record being typed is not read over: another window asking to show an
  // individual (a list, a money window) would drop the typing, and the next
  // "Valider" would have no edit to store.
  if (!BrowseMode) return;
  Tcdm* c = cdm();
  const int id = c && c->ListIndividuCDS.Active() && !c->ListIndividuCDS.IsEmpty()
                     ? c->ListIndividuCDS.FieldByName(S("ID")).AsInteger()
                     : 0;
  LoadIndividu(id);
}

void TFGestionIndividu::SetIdEnregistrement(int id) {
  TFrmModele::SetIdEnregistrement(id);
  if (fiche_ && isVisible() && BrowseMode && id > 0) AfficherIndividu(id);
}

void TFGestionIndividu::RafraichirMaster() {
  if (!fiche_) return;
  // A file being typed keeps what was typed.
  if (!BrowseMode) {
    AfficheMessage(MessageRafraichissementImpossible());
    return;
  }
  const int id = fiche_->IdCourant();
  // The list is only read here: rows it dropped after a deletion are no
  // pending change to keep.
  if (Tcdm* c = cdm(); c && c->ListIndividuCDS.Active()) ReopenKeepingId(c->ListIndividuCDS);
  LoadIndividu(id);
}

void TFGestionIndividu::AfficherIndividu(int id) {
  // The list stays on the individual being typed too.
  if (!BrowseMode) return;
  Tcdm* c = cdm();
  if (c && c->ListIndividuCDS.Locate(S("ID"), id)) AfficherDetailsIndividu();
}

void TFGestionIndividu::LoadIndividu(int id) {
  TypedBadge.Vider();
  QuotientChanged = false;
  // A record another workstation deleted: said once, then the list's current one.
  while (!fiche_->LireIndividu(id) && id != 0) {
    AfficheMessage(S("La fiche selectionnée n'est plus disponible sur le serveur"));
    Tcdm* c = cdm();
    if (!c) break;
    // Read again in the query's order: a sort whose definition went with the
    // others would stop the reopening and leave the list closed.
    c->ListIndividuCDS.Close();
    c->ListIndividuCDS.IndexDefs().Clear();
    c->ListIndividuCDS.RefreshIndex();
    c->ListIndividuCDS.Open();
    id = c->ListIndividuCDS.IsEmpty() ? 0 : c->ListIndividuCDS.FieldByName(S("ID")).AsInteger();
  }
  NavFrame1->SynchroniserCombo(id);
  // The quotient's validation date follows the record read.
  for (TFrameDateQF* d : {FrameDateQFForfait, FrameDateQFTicket})
    if (d) d->SetDataSet(&fiche_->Individu());
  for (QWidget* b : Warnings.Bandes()) b->hide();
  // A regime change of the quarter freezes the regime (school life has its own rule).
  if (!Contexte.VieScolaire) {
    bool change = false;
    try {
      Tcdm* c = cdm();
      change = id && c && fiche_->ChangementRegimeTrimestre(id, c->GetTrimestreCourant());
    } catch (const std::exception&) {
    }
    VerrouillerRegime(change);
  }
  if (ResponsableList) ResponsableList->Charger();
  afficherSuspensions(id);
  // The letters kept for the individual (workstations that keep letters).
  if (FrameArchiveCourrier && TFrameArchiveCourrier::Actif()) FrameArchiveCourrier->AfficherIndividu(id);
  if (!Plan.SansSoldes) {
    RefreshSoldes();
    BoursesFrame->AfficherIndividu(id);
    FramefraisIndiv->Charger(id);
    FrameCafet->Charger(id);
    FrameFoyer->Charger(id);
    if (WarningsEnabled) {
      WarningCafetSolde->setVisible(FrameCafet->SoldeNegatif());
      WarningFoyerSolde->setVisible(FrameFoyer->SoldeNegatif());
    }
  }
  // The history shown follows the individual: a passage deleted from it is his.
  if (InformationTPC->currentWidget() == Historiques && BrowseMode) ShowHistorique(false);
  DataSet& r = fiche_->Individu();
  const auto entier = [&](const char* champ) {
    const Field* f = r.FindField(S(champ));
    return f && !f->IsNull() ? f->AsInteger() : 0;
  };
  PlanningAcces->SetOwnerFilter(idOuVide(id), idOuVide(entier("REGIME")), idOuVide(entier("DIVISION")),
                                idOuVide(entier("GROUPE")));
  FrameSuspension->ChargerIndividu(id);
  // The red strip: a regime change of the quarter that moved money.
  bool reconstate = false;
  try {
    TCDM2* c2 = CDM2();
    reconstate = id && c2 && c2->ReconstatationIndividu();
  } catch (const std::exception&) {
  }
  WarningReconstatation->setVisible(reconstate);
  MajBadgeNonEnrole();
  AfficherImageMain();
  if (Contexte.Service(1)) FrameCalendrier->LoadIndividu(id);
  const Field* commentaires = r.FindField(S("COMMENTAIRES"));
  ButtonCommentaires->setVisible(commentaires && !commentaires->AsString().trimmed().isEmpty());
  afficherPagesPorteMonnaie();
  SizeStrips();
  Warnings.Arrange();
  // "QF mois": shown beside a visible bracket panel.
  if (MonthlyQuotientFrame) {
    MonthlyQuotientFrame->Ouvrir(id);
    bool tranche = false;
    for (const char* nom : {"PanelQuotientForfait", "PanelQuotientTicket"})
      if (QWidget* w = page(S(nom)); w && !w->isHidden()) tranche = true;
    InformationTPC->setTabVisible(InformationTPC->indexOf(PageQFMois), tranche);
  }
  // SEPA: the kind of the next debit of a debited restaurant wallet.
  TCDMMonnaie* monnaie = CDMMonnaie();
  const bool preleve = monnaie && (monnaie->PMForfait->Prelevement || monnaie->PMTicket->Prelevement);
  const Field* sepa = r.FindField(S("SEPA_LAST_PRELEV"));
  Label_SEPA_LAST_PRELEV->setText(!preleve ? QString()
                                  : sepa && !sepa->IsNull() ? S("Type du prochain prélèvement : Rcur")
                                                            : S("Type du prochain prélèvement : First"));
  WarningCourriers->setVisible(entier("NO_COURRIER") == 1);
  // Registered for next year when his OGIL year is past the current one.
  CheckboxOGILAnneeSuivante->setChecked(!CheckboxOGILAnneeSuivante->isHidden() &&
                                        entier("OGIL_ANNEE") > fiche_->AnneeCourante);
  if (FrameBadgeOubliPrint->Active) FrameBadgeOubliPrint->ChargerIndividu(id);
  ChargerPhoto(id);
}

void TFGestionIndividu::ChargerPhoto(int id) {
  try {
    FramePhoto1->Vider();
    if (id) FramePhoto1->ChargerIndividu(id);
  } catch (const std::exception&) {
  }
  RafraichirMiniature();
}

void TFGestionIndividu::RafraichirMiniature() {
  bool photo = false;
  try {
    const int id = FramePhoto1->IdIndividu;
    if (!FramePhoto1->ModeBase()) FramePhotoDisplay1->AfficherImage(FramePhoto1->ImageFichier());
    else if (id) FramePhotoDisplay1->Afficher(id);
    else FramePhotoDisplay1->Vider();
    FramePhotoDisplay1->IdIndividu = id;
    photo = id && FramePhotoDisplay1->PhotoPresente;
  } catch (const std::exception&) {
  }
  FramePhotoDisplay1->setVisible(photo);
  // With the thumbnail, the navigator and the banner leave it its place
  // (on the left, as wide as the navigator's buttons and combo: 629, placed
  // by hand, it has no layout to say so); without, they take the width.
  NavFrame1->setMinimumWidth(LargeurNavigateur);
  NavFrame1->setMaximumWidth(photo ? LargeurNavigateur : QWIDGETSIZE_MAX);
  IdentitePanel->setMinimumWidth(photo ? LargeurNavigateur : 0);
  IdentitePanel->setMaximumWidth(photo ? LargeurNavigateur : QWIDGETSIZE_MAX);
  if (BandeauDivisionRegime) placerDivisionRegime();
  if (layout())
    for (QLayout* l : layout()->findChildren<QLayout*>())
      for (QWidget* w : {static_cast<QWidget*>(NavFrame1), IdentitePanel})
        l->setAlignment(w, photo ? Qt::AlignLeft : Qt::Alignment());
}

void TFGestionIndividu::FramePhoto1MenuShowWebcamClick() { FramePhoto1->ActiverScanner(); }

void TFGestionIndividu::FramePhoto1Changerformatadapteraucadretailleoriginal1Click() { FramePhoto1->ChangerFormat(); }

void TFGestionIndividu::FramePhotoDisplay1Panel1MouseDown(const QPoint& global) { FramePhoto1->PopupMenu->popup(global); }

void TFGestionIndividu::afficherSuspensions(int id) {
  QStringList services;
  try {
    if (id) services = fiche_->GetSuspendedServices(id);
  } catch (const std::exception&) {
  }
  const char* const codes[] = {"6", "1", "5", "7", "3"};
  for (int i = 0; i < CasesSuspension.size(); ++i) CasesSuspension[i]->setVisible(services.contains(S(codes[i])));
}

void TFGestionIndividu::SizeStrips() {
  const std::pair<QWidget*, QWidget*> bandes[] = {
      {WarningForfaitSolde, PageForfait},       {WarningTicketSolde, PageTicket},   {WarningCafetSolde, PageCafeteria},
      {WarningFraisSolde, PageProduits},        {WarningPhotocopieSolde, PagePhotocopie},
      {WarningFoyerSolde, PageFoyer},           {WarningOneServiceSolde, PageOneService}};
  for (const auto& [bande, pagePM] : bandes)
    bande->setFixedHeight(PorteMonnaieTPC->isTabVisible(PorteMonnaieTPC->indexOf(pagePM)) ? 4 : 0);
}

void TFGestionIndividu::AfficherFiltresRecherche(const TFiltreEnAttente& ids, const QStringList& textes) {
  fiche_->PendingFilter = ids;
  const char* const titres[] = {"Division : ", "Régime : ", "Statut : ", "Etabl. : "};
  QStringList lignes;
  for (int i = 0; i < 4 && i < textes.size(); ++i)
    if (!textes[i].isEmpty()) lignes << S(titres[i]) + textes[i];
  LabelFiltres->setText(lignes.join(QLatin1Char('\n')));
  PanelFiltres->setVisible(!lignes.isEmpty());
}

void TFGestionIndividu::AfficherFiltresRecherche(const RechercheIndividu& recherche, bool listeFiltree) {
  TFiltreEnAttente ids;
  ids.Division = recherche.IdDivision;
  ids.Regime = recherche.IdRegime;
  ids.Statut = recherche.IdStatut;
  ids.Etablissement = recherche.IdEtablissement;
  AfficherFiltresRecherche(ids, {recherche.FiltreDivision, recherche.FiltreRegime, recherche.FiltreStatut,
                                 recherche.FiltreEtablissement});
  if (!listeFiltree) PanelFiltres->hide();
}

// ---------------------------------------------------------------- edit cycle

void TFGestionIndividu::SetEditMode(bool edition) {
  BrowseMode = !edition;
  ::ActiverControles(InformationTPC, edition);
  ::ActiverControles(IdentitePanel, edition);
  BtnCancelFiltres->setEnabled(!edition);
  // The quotient's validation date sets its own edit state.
  for (TFrameDateQF* d : {FrameDateQFForfait, FrameDateQFTicket})
    if (d) d->SetEdition(edition);
  // A profile that may not change scholarships keeps the page disabled.
  BoursesFrame->SetActif(edition && !Droits.Desactives.contains(S("BoursesFrame")));
  if (Droits.Desactives.contains(S("BoursesFrame"))) BoursesFrame->setEnabled(false);
  FrameCafet->SetEdition(edition);
  FrameFoyer->SetEdition(edition);
  FramePhotocopieur->Activer(edition);
  // The access calendar and the late arrivals are frames of their own.
  if (FrameCalendrier) FrameCalendrier->SetEditable(edition);
  if (FrameRetard) FrameRetard->SetEdition(edition);
  if (FrameTicketRetard) FrameTicketRetard->Activer(edition);
  FramefraisIndiv->SetEdition(edition);
  SituationFraisFrame->SetEdition(edition);
  // A profile that may not change suspensions sees them, locked.
  FrameSuspension->SetVerrouille(Plan.SuspensionsLectureSeule);
  FrameSuspension->SetEditable(edition);
  if (ResponsableList) ResponsableList->ActiverSaisie(Contexte.VieScolaire, !edition);
  DBRadioGroupPrelevForfait->setEnabled(edition && DBCheckBoxPrelevForfait->isChecked());
  DBRadioGroupPrelevTicket->setEnabled(edition && CheckPrelevTicket->isChecked());
  if (!Plan.BadgeEditable) BadgeE->setEnabled(false);
  PlanningAcces->SetAccessReadOnly(!edition || Plan.AccesLectureSeule);
  PlanningAcces->AttacherPopup(PlanningAcces->AccessReadOnly() ? nullptr : PlanningAcces->PopupIndiv);
  if (edition && PlanningAcces->CheckBoxCumul->isChecked()) {
    PlanningAcces->CheckBoxCumul->setChecked(false);
    PlanningAcces->CheckBoxCumulClick();
  }
  // The photo's edit buttons follow the edit; the frame itself always acts.
  FramePhoto1->ModeEdition(edition);
  FramePhoto1->setEnabled(true);
  for (QWidget* w : FramePhoto1->findChildren<QWidget*>()) w->setEnabled(true);
  AppliquerDroits(3);
  // The free numbers serve the badge edit: they follow it.
  ButtonBadgesDisponibles->setVisible(static_cast<bool>(g_choisirBadgeDisponible));
  ButtonBadgesDisponibles->setEnabled(edition && BadgeE->isEnabled());
}

// The rights come after the tags: the edit state enables what its tag
// lets follow it, then every control the profile may not change is
// disabled again (a frozen control, tag -10, stays disabled whatever).
void TFGestionIndividu::AppliquerDroits(quint8 domaine) {
  TFrmModele::AppliquerDroits(domaine);
  Droits = ::AppliquerDroits(Contexte);
  const auto controle = [this](const QString& nom) -> QWidget* {
    if (nom == QLatin1String("FrameSuspension")) return FrameSuspension;
    if (nom == QLatin1String("FrameCalendrier")) return FrameCalendrier;
    if (nom == QLatin1String("BoursesFrame")) return BoursesFrame;
    return page(nom);
  };
  for (const QString& nom : Droits.Desactives)
    if (QWidget* w = controle(nom)) w->setEnabled(false);
  for (const QString& nom : Droits.Caches)
    if (QWidget* w = controle(nom)) w->hide();
  // "Modifier", refused by the base form for the file's domain, comes back
  // when the profile may change the badge, group, division or regime.
  if (Droits.MontrerModifier && NavFrame1->Modifier->Refuse())
    NavFrame1->Modifier->Retablir(NavFrame1->Valider->sizeHint().height());
  // The buttons that write the file at once, browsing too: its change right.
  if (!DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier))
    for (QPushButton* b : {ButtonRUM, ButtonRUM2, ButtonDeleteMessage, ButtonDeleteCommentaire,
                           ButtonQuotientFamForfait, ButtonQuotientFamTicket})
      if (b) b->setEnabled(false);
}

void TFGestionIndividu::VerrouillerRegime(bool verrouille) {
  // A regime frozen or disabled by the workstation's mode keeps its tag.
  if (Plan.Figes.contains(S("DBLookupRegime")) || Plan.Desactives.contains(S("DBLookupRegime"))) return;
  SetTag(DBLookupRegime, verrouille ? -10 : 0);
  DBLookupRegime->setEnabled(!verrouille && !BrowseMode && !Droits.Desactives.contains(S("DBLookupRegime")));
}

void TFGestionIndividu::AfficherDivisionRegimeBandeau() {
  BandeauDivisionRegime = true;
  NavFrame1->setFixedHeight(72);
  PanelFiltres->setFixedHeight(38);
  if (auto* racine = qobject_cast<QVBoxLayout*>(layout())) {
    const QMargins m = racine->contentsMargins();
    racine->setContentsMargins(m.left(), 0, m.right(), m.bottom());
    racine->setSpacing(2);  // the banner at 72 + 2
  }
  // The banner's controls are placed by hand from here on.
  delete IdentitePanel->layout();
  IdentitePanel->setFixedHeight(60);
  LabelBadge->setGeometry(8, 8, 60, 17);
  BadgeE->setGeometry(8, 30, 105, 22);
  ButtonBadgesDisponibles->setGeometry(8 + 105 - 24, 8, 24, 20);
  LabelNom->setGeometry(121, 8, 45, 17);
  Nom->setGeometry(170, 4, 230, 22);
  LabelPrenom->setGeometry(121, 34, 45, 17);
  Prenom->setGeometry(170, 30, 230, 22);
  EditIndivID->setGeometry(405, 4, 50, 22);
  ButtonNothing->setGeometry(0, 0, 1, 1);
  placerDivisionRegime();
  for (QWidget* w : {static_cast<QWidget*>(LabelDivision2), static_cast<QWidget*>(EditDivision2),
                     static_cast<QWidget*>(LabelRegime2), static_cast<QWidget*>(EditRegime2)})
    w->show();
}

// Division and regime right of the identifier: without the thumbnail at 530
// (the badge's warning and button beyond them); with it, the banner is the
// navigator's width, and their edits end in it, never under the identifier.
void TFGestionIndividu::placerDivisionRegime() {
  const bool photo = FramePhotoDisplay1 && !FramePhotoDisplay1->isHidden();
  const int gauche = photo ? 510 : 530;
  const int largeur = photo ? LargeurNavigateur - 4 - gauche : 173;
  LabelDivision2->setGeometry(gauche - 50, 8, 48, 17);
  EditDivision2->setGeometry(gauche, 4, largeur, 22);
  LabelRegime2->setGeometry(gauche - 50, 34, 48, 17);
  EditRegime2->setGeometry(gauche, 30, largeur, 22);
  PanelNoBadgeNum->setGeometry(gauche + largeur + 7, 4, 110, 22);
  ButtonEnregistrerbadge->setGeometry(gauche + largeur + 7, 30, 28, 22);
  ImageHK->setGeometry(gauche + largeur + 39, 30, 22, 22);
}

void TFGestionIndividu::FormActivate() {
  // Regimes and divisions are not changed beside an individual's file.
  if (TgestionForm* gestion = GestionForm())
    for (const char* classe : {"TFGestionRegime", "TFGestionDivision"})
      if (QWidget* w = gestion->GetFenetre(S(classe))) {
        QWidget* cadre = w->parentWidget() && w->parentWidget()->inherits("QMdiSubWindow") ? w->parentWidget() : w;
        cadre->close();
      }
  if (++Activations == 1) return;
  Tcdm* c = cdm();
  if (!c || !c->ListIndividuCDS.Active()) return;
  const auto idListe = [c] {
    return c->ListIndividuCDS.IsEmpty() ? 0 : c->ListIndividuCDS.FieldByName(S("ID")).AsInteger();
  };
  if (ReturnToId && ReturnToId != idListe()) {
    c->ListIndividuCDS.Locate(S("ID"), ReturnToId);
    ReturnToId = 0;
  }
  if (BrowseMode) AfficherDetailsIndividu();
  NavFrame1->SynchroniserCombo(idListe());
}

void TFGestionIndividu::AfficherImageMain() {
  if (!MorphoActif && !HandKeyActif) return;
  const Field* champ = fiche_->Individu().Active() ? fiche_->Individu().FindField(S("BADGE")) : nullptr;
  const qint64 badge = champ && !champ->IsNull() ? champ->AsLargeInt() : 0;
  try {
    ImageHK->setVisible(MorphoActif ? badge != 0 && TMorphoUsers::HasBadge(badge) : fiche_->BadgeHandKey(badge));
  } catch (const std::exception&) {
  }
}

QString TFGestionIndividu::MessageMorphoRefuse() {
  return S("L'individu est enregistré, mais la base MorphoWave n'a pas accepté son badge : ");
}

void TFGestionIndividu::menuMorphoLoadClick() {
  TMorphoUsers::Rafraichir();
  AfficherImageMain();
}

void TFGestionIndividu::MajBadgeNonEnrole() {
  bool montrer = false;
  if (Contexte.EnregistrementBadgesProx) {
    const Field* badge = fiche_->Individu().Active() ? fiche_->Individu().FindField(S("BADGE")) : nullptr;
    const qint64 numero = badge && !badge->IsNull() ? badge->AsLargeInt() : 0;
    try {
      montrer = numero > 0 && !fiche_->BadgeEnrole(numero);
    } catch (const std::exception&) {
    }
  }
  PanelNoBadgeNum->setVisible(montrer);
}

void TFGestionIndividu::ButtonEnregistrerbadgeClick() {
  // The card read becomes the individual's badge at once: the badge right, before the reader.
  const ActionEnCours action(DomaineBadges, ActionDroit::Modifier);
  const int id = fiche_->IdCourant();
  if (!id) return;
  Tcdm* c = cdm();
  // The smart-card registration has its own form and writes itself.
  if (c && ColonneExiste(BoundAttachment(c->CDSBaseInfos), S("BADGE"), S("KORRIGO"))) {
    if (g_enregistrerCarteKorrigo) g_enregistrerCarteKorrigo(id);
    MajBadgeNonEnrole();
    return;
  }
  if (!g_enregistrerCarte) return;
  const Field& badge = fiche_->Individu().FieldByName(S("BADGE"));
  const int numero = g_enregistrerCarte(id, badge.IsNull() ? 0 : badge.AsInteger());
  if (fiche_->EnregistrerNumeroCarte(numero) && c) {
    ReopenKeepingId(c->ListIndividuCDS);
    if (BrowseMode) LoadIndividu(id);
  }
  MajBadgeNonEnrole();
}

// The regime's reaction: the access plan's owner, then (unless the
// workstation is access-only) the balances for the regime and the
// division, the wallets, their pages and the family-quotient panels for the
// regime, and the products frame.
void TFGestionIndividu::RegimeChanged(int regime) {
  const auto entier = [this](const char* champ) { return entierOuZero(fiche_->Individu(), champ); };
  PlanningAcces->SetOwnerFilter(idOuVide(fiche_->IdCourant()), idOuVide(regime), idOuVide(entier("DIVISION")),
                                idOuVide(entier("GROUPE")));
  if (Plan.SansSoldes) return;
  if (TCalculSoldes* calcul = CalculSoldes()) calcul->RecalculerRegime(regime, entier("DIVISION"));
  afficherPagesPorteMonnaie(regime);
  FramefraisIndiv->SetRegime(regime);
}

// The division's reaction: the balances for the division and the regime
// and the wallets (unless access-only), the scholarships' cycle, the access
// plan's owner and the products frame.
void TFGestionIndividu::DivisionChanged(int division) {
  const auto entier = [this](const char* champ) { return entierOuZero(fiche_->Individu(), champ); };
  if (!Plan.SansSoldes) {
    if (TCalculSoldes* calcul = CalculSoldes()) calcul->RecalculerDivision(division, entier("REGIME"));
    DisplayPorteMonnaies();
  }
  if (TBourseDM* bourses = BourseDM()) bourses->ChangerDivision(division);
  PlanningAcces->SetOwnerFilter(idOuVide(fiche_->IdCourant()), idOuVide(entier("REGIME")), idOuVide(division),
                                idOuVide(entier("GROUPE")));
  FramefraisIndiv->SetDivision(division);
}

void TFGestionIndividu::SetRafraichirIndividus(std::function<void()> rafraichir) {
  g_rafraichirIndividus = std::move(rafraichir);
}

void TFGestionIndividu::SetChoisirBadgeDisponible(std::function<int()> choisir) {
  g_choisirBadgeDisponible = std::move(choisir);
}

void TFGestionIndividu::SetEnregistrerCarte(std::function<int(int, int)> enregistrer) {
  g_enregistrerCarte = std::move(enregistrer);
}

void TFGestionIndividu::SetEnregistrerCarteKorrigo(std::function<void(int)> enregistrer) {
  g_enregistrerCarteKorrigo = std::move(enregistrer);
}

// A number chosen among the free ones goes into the badge of the record
// being edited; the file's own checks judge it at "Valider".
void TFGestionIndividu::ButtonBadgesDisponiblesClick() {
  if (!g_choisirBadgeDisponible || BrowseMode || !BadgeE->isEnabled()) return;
  const int numero = g_choisirBadgeDisponible();
  if (numero == 0 || BrowseMode) return;
  fiche_->Individu().FieldByName(S("BADGE")).SetAsInteger(numero);
}

void TFGestionIndividu::NavFrame1AjouterClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Ajouter);
  // A pending edit the validation refused stays as it is: no new record over it.
  if (!ValiderEditionEnCours()) return;
  BrowseMode = false;
  NavFrame1->AjouterClick();  // "Création", the combo emptied
  SetTag(DBLookupRegime, 0);
  InformationTPC->setCurrentWidget(Situation);
  {
    // The new record's own values are not changes: its balances follow.
    creation_ = true;
    const auto fin = qScopeGuard([this] { creation_ = false; });
    fiche_->Ajouter();
  }
  if (ResponsableList) ResponsableList->EditerOuCreer(true);
  if (!Plan.SansSoldes) RefreshSoldes();
  BoursesFrame->Vider();
  BoursesFrame->EditerBoursesIndividu(fiche_->JustCreatedId);
  BoursesFrame->AfficherBourses();
  // A grey calendar, without individual: nothing to save.
  if (Contexte.Service(1)) FrameCalendrier->LoadIndividu(0);
  FrameSuspension->ViderGrille();
  for (QCheckBox* c : CasesSuspension) c->hide();
  // No photo for a new record (the frame no longer points at the previous individual).
  ChargerPhoto(0);
  NavFrame1->MajBoutons();
  // "Ajouter" stays offered while creating: pressed again, it validates this record first.
  NavFrame1->Ajouter->setEnabled(true);
  afficherPagesPorteMonnaie();
  SetEditMode(true);
  Nom->setFocus();
}

void TFGestionIndividu::NavFrame1PremierClick() { deplacer(&TNavFrame::PremierClick); }
void TFGestionIndividu::NavFrame1PrecedentClick() { deplacer(&TNavFrame::PrecedentClick); }
void TFGestionIndividu::NavFrame1SuivantClick() { deplacer(&TNavFrame::SuivantClick); }
void TFGestionIndividu::NavFrame1DernierClick() { deplacer(&TNavFrame::DernierClick); }

void TFGestionIndividu::deplacer(void (TNavFrame::*deplacement)()) {
  // Leaving the individual validates what is being typed on him first.
  if (!ValiderEditionEnCours()) return;
  (NavFrame1->*deplacement)();
  // The list no longer reads the file as it scrolls (FormCreate): the file
  // follows it here, once the move is done.
  Tcdm* c = cdm();
  if (!c || !c->ListIndividuCDS.Active() || c->ListIndividuCDS.IsEmpty()) return;
  if (c->ListIndividuCDS.FieldByName(S("ID")).AsInteger() != fiche_->IdCourant()) AfficherDetailsIndividu();
}

void TFGestionIndividu::NavFrame1ModifierClick() {
  // The badge, group, division or regime alone may be changed by a profile with those rights.
  if (!Droits.MontrerModifier) ExigerDroit(DomaineFicheIndiv, ActionDroit::Modifier);
  const int id = fiche_->IdCourant();
  if (!id) return;
  try {
    fiche_->Modifier(id, Contexte.Service(1) && !Plan.SansSoldes, [this, id] {
      BrowseMode = false;
      NavFrame1->ModifierClick();  // "Modification"
      BoursesFrame->EditerBoursesIndividu(id);
      BoursesFrame->AfficherBourses();
      if (ResponsableList) ResponsableList->EditerOuCreer(false);
      SetEditMode(true);
    });
  } catch (...) {
    // The lock is released already; the file browses the individual again and the error shows.
    if (ResponsableList) ResponsableList->Annuler();
    NavFrame1->RetourNavigation();
    SetEditMode(false);
    LoadIndividu(id);
    throw;
  }
}

namespace {
// The overdraft of a wallet: its field's exact value (the edit shows it
// formatted, with group separators). Text typed and not yet written to the
// field is read as the field will read it; unreadable, it stops the
// validation on its edit.
Money decouvert(const TDBEdit* edit) {
  const Field* f = edit->GetField();
  if (!f) return Money();
  if (!edit->IsModified()) return f->AsMoney();
  const QString texte = edit->text().trimmed();
  if (texte.isEmpty()) return Money();
  if (const std::optional<Money> m = MontantSaisiVerifie(texte)) return *m;
  throw TSaisieException(edit->objectName(), S("Montant invalide : ") + texte);
}
}  // namespace

TTypePaiement TFGestionIndividu::TypePaiementForfait() const {
  TTypePaiement t;
  t.RespectRegime = CheckRespectForfait->isChecked();
  t.Prepaiement = CheckPrepaiementForfait->isChecked();
  t.Prelevement = DBCheckBoxPrelevForfait->isChecked();
  t.TypePrelevement = DBRadioGroupPrelevForfait->ItemIndex();
  t.Decouvert = decouvert(EditDecouvertForfait);
  return t;
}

TTypePaiement TFGestionIndividu::TypePaiementTicket() const {
  TTypePaiement t;
  t.RespectRegime = CheckRespectTicket->isChecked();
  t.Prepaiement = CheckPrepaiementTicket->isChecked();
  t.Prelevement = CheckPrelevTicket->isChecked();
  t.TypePrelevement = DBRadioGroupPrelevTicket->ItemIndex();
  t.Decouvert = decouvert(EditDecouvertTicket);
  return t;
}

void TFGestionIndividu::montrerPage(const QString& nom) {
  QWidget* p = page(nom);
  if (!p) return;
  if (InformationTPC->indexOf(p) >= 0) InformationTPC->setCurrentWidget(p);
  else if (PorteMonnaieTPC->indexOf(p) >= 0) PorteMonnaieTPC->setCurrentWidget(p);
}

TValidationFiche TFGestionIndividu::EtapesValidation() {
  TValidationFiche v;
  v.Verifications.Forfait = TypePaiementForfait();
  v.Verifications.Ticket = TypePaiementTicket();
  v.Verifications.VerifierBourses = [this] { BoursesFrame->ValiderDeduction(); };
  v.Verifications.VerifierResponsables = [this] {
    if (ResponsableList) ResponsableList->Verifier();
  };
  v.Verifications.VerifierSuspensions = [this] {
    try {
      FrameSuspension->Verifier();
    } catch (const TSaisieException&) {
      InformationTPC->setCurrentWidget(Suspensions);
      throw;
    }
  };
  v.Verifications.MontrerPage = [this](const QString& nom) { montrerPage(nom); };
  v.OgilVisible = !CheckboxOGILAnneeSuivante->isHidden();
  v.InscriptionAnneeSuivante = CheckboxOGILAnneeSuivante->isChecked();
  const int id = fiche_->IdCourant();
  // The guardians' rows are applied with no error limit: a refused one is
  // counted here and fails the validation.
  const auto enregistrerResponsables = [this] {
    if (!ResponsableList) return;
    QList<TZylClientDataSet*> datasets;
    for (TFrameResponsable* f : ResponsableList->Frames())
      if (f->Dataset() && !datasets.contains(f->Dataset())) datasets << f->Dataset();
    int refus = 0;
    QString erreur;
    QList<ClientDataSet::ReconcileErrorEvent> anciens;
    for (TZylClientDataSet* ds : datasets) {
      anciens << ds->OnReconcileError;
      ds->OnReconcileError = [&refus, &erreur](ClientDataSet&, const UpdateError& e) {
        ++refus;
        erreur = e.message;
        return ReconcileAction::Skip;
      };
    }
    const auto remettre = [&] {
      for (int i = 0; i < datasets.size(); ++i) datasets[i]->OnReconcileError = anciens[i];
    };
    try {
      ResponsableList->Enregistrer();
    } catch (...) {
      remettre();
      throw;
    }
    remettre();
    if (refus) throw Error(S("Impossible d'enregistrer les responsables : ") + erreur);
  };
  // A new individual gets his portal login when automatic logins are on
  // for his regime; a failure there keeps the individual without one.
  const bool insertion = NavFrame1->Etat == 1;
  const auto loginAuto = [this, insertion] {
    if (!insertion) return;
    try {
      TLoginVRK::CreerLoginAuto(fiche_->Individu());
    } catch (const std::exception&) {
    }
  };
  // SyncMorpho: a badge no stored individual has yet goes to the biometric
  // database, counted before the row is written and added once committed.
  auto morpho = std::make_shared<bool>(false);
  const auto compterMorpho = [this, morpho] {
    const Field& badge = fiche_->Individu().FieldByName(S("BADGE"));
    *morpho = IsMorphoActif() && !badge.IsNull() && badge.AsLargeInt() > 0 && !fiche_->BadgeStocke(badge.AsLargeInt());
  };
  v.AvantIndividu = {{S("Suspensions"), [this, id] {
                       TCDM2* c2 = CDM2();
                       if (!c2) throw Error(S("Module central non créé"));
                       FrameSuspension->Enregistrer(c2->SuspensionIndivCDS, id);
                     }},
                     {S("Responsables"), enregistrerResponsables},
                     {S("Morpho"), compterMorpho},
                     {S("Logins"), loginAuto}};
  // The photo lives in its own database: stored once the record is.
  v.ApresCommit << TEtapeValidation{S("Photo"), [this] { FramePhoto1->ValiderPhoto(); }};
  v.ApresCommit << TEtapeValidation{S("Morpho"), [this, morpho] {
                     if (!*morpho) return;
                     const DataSet& r = fiche_->Individu();
                     // The individual is stored: a refusal of the terminals'
                     // database is said, and the save's later steps run.
                     try {
                       EnvoyerIndividuMorpho(r.FieldByName(S("ID")).AsInteger(), r.FieldByName(S("BADGE")).AsLargeInt(),
                                             r.FieldByName(S("PRENOM")).AsString(), r.FieldByName(S("NOM")).AsString());
                     } catch (const std::exception& e) {
                       AfficheMessage(MessageMorphoRefuse() + MessageException(e));
                     }
                   }};
  // A family quotient changed while editing: the remittance orders follow
  // it, once the record is stored; a failure there keeps the record.
  v.ApresCommit << TEtapeValidation{S("Quotient"), [this, id] {
                     if (!QuotientChanged) return;
                     QuotientChanged = false;
                     try {
                       MajRemisesOrdreIndividu(id);
                     } catch (const std::exception&) {
                     }
                   }};
  v.AccesSeul = Plan.SansSoldes;
  v.ApresIndividu = {{S("Cafeteria"), [this, id] { FrameCafet->Enregistrer(id); }},
                     {S("Foyer"), [this, id] { if (PorteMonnaieTPC->isTabVisible(PorteMonnaieTPC->indexOf(PageFoyer))) FrameFoyer->Enregistrer(id); }},
                     {S("Bourses"), [this] { BoursesFrame->EnregistrerBoursesFrame(); }},
                     {S("Produits"), [this, id] {
                       FramefraisIndiv->Enregistrer(id);
                       SituationFraisFrame->EnregistrerPrelevement();
                     }},
                     {S("Photocopieur"), [this, id] { FramePhotocopieur->Enregistrer(id); }},
                     {S("Retard"), [this] { FrameRetard->Enregistrer(); }},
                     {S("Calendrier"), [this] { if (Contexte.Service(1)) FrameCalendrier->Enregistrer(); }}};
  if (Plan.SansSoldes)
    v.ApresIndividu.removeIf([](const TEtapeValidation& e) {
      return e.Nom != QLatin1String("Retard") && e.Nom != QLatin1String("Calendrier");
    });
  return v;
}

void TFGestionIndividu::NavFrame1ValiderClick() {
  if (BrowseMode) return;
  const bool insertion = NavFrame1->Etat == 1;
  const int id = fiche_->IdCourant();
  try {
    fiche_->Valider(EtapesValidation());
  } catch (const TSaisieException& e) {
    if (!fiche_->Individu().IsEditing()) {
      // Raised after the checks: the file is back on the stored individual.
      if (ResponsableList) ResponsableList->Annuler();
      FramePhoto1->AnnulerPhoto();
      NavFrame1->RetourNavigation();
      SetEditMode(false);
      LoadIndividu(id);
      throw;
    }
    AfficheMessageDlg(e.message(), MessageKind::Warning, MsgButton::OK);
    QWidget* w = qobject_cast<QWidget*>(e.Controle());
    if (!w && !e.NomControle().isEmpty()) w = page(e.NomControle());
    // A guardian's control: his page and tab first.
    if (w && Responsables->isAncestorOf(w)) {
      InformationTPC->setCurrentWidget(Responsables);
      for (int i = 0; i < ResponsableTPC->count(); ++i)
        if (ResponsableTPC->widget(i)->isAncestorOf(w)) ResponsableTPC->setCurrentIndex(i);
    }
    if (w && w->isVisible()) w->setFocus();
    return;
  } catch (...) {
    // A record not stored drops its pending photo too.
    if (ResponsableList) ResponsableList->Annuler();
    FramePhoto1->AnnulerPhoto();
    NavFrame1->RetourNavigation();
    SetEditMode(false);
    LoadIndividu(id);
    throw;
  }
  NavFrame1->RetourNavigation();
  SetEditMode(false);
  if (insertion)
    if (Tcdm* c = cdm()) {
      c->ListIndividuCDS.Close();
      c->ListIndividuCDS.Open();
      c->ListIndividuCDS.Locate(S("ID"), id);
      // The buttons were set while the list was still read without him: the
      // first individual of an empty list must be offered to change at once.
      NavFrame1->MajBoutons();
    }
  if (g_rafraichirIndividus) g_rafraichirIndividus();
  LoadIndividu(id);
}

void TFGestionIndividu::NavFrame1AnnulerClick() {
  const bool insertion = NavFrame1->Etat == 1;
  const bool ligneCreee = insertion && fiche_->JustCreatedId != 0;
  if (ResponsableList) ResponsableList->Annuler();
  BoursesFrame->AnnulerBourses();
  FramePhoto1->AnnulerPhoto();
  fiche_->Annuler(insertion);
  if (Contexte.Service(1)) FrameCalendrier->Recharger();
  FrameSuspension->ViderGrille();
  NavFrame1->RetourNavigation();
  SetEditMode(false);
  // The row "Ajouter" stored is gone: the lists follow.
  if (ligneCreee && g_rafraichirIndividus) g_rafraichirIndividus();
  AfficherDetailsIndividu();
}

// ---------------------------------------------------------------- typed badge

bool TFGestionIndividu::eventFilter(QObject* watched, QEvent* event) {
  // A key climbs from the focused control through its parents: it is read
  // once, where it arrives.
  QWidget* cible = QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget()
                                                                                            : this;
  if (event->type() == QEvent::KeyPress && watched == cible)
    if (touche(static_cast<QKeyEvent*>(event))) return true;
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      (watched == FramePhotoDisplay1 || FramePhotoDisplay1->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
    FramePhotoDisplay1Panel1MouseDown(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    return true;
  }
  // The red "Badge non enrolé" strip opens the card registration, as its button does.
  if (event->type() == QEvent::MouseButtonPress && watched == PanelNoBadgeNum &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    GuardedSlot([this] { ButtonEnregistrerbadgeClick(); })();
    return true;
  }
  // Editing, the forfait's debit kinds wait for their "Prélèvement": a click on them says so.
  if (event->type() == QEvent::MouseButtonPress && !BrowseMode && !DBRadioGroupPrelevForfait->isEnabled() &&
      (watched == DBRadioGroupPrelevForfait || DBRadioGroupPrelevForfait->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
    AfficheMessage(S("Vous devez valider la création de l'individu pour modifier cette propriété"));
    return true;
  }
  return TFrmModele::eventFilter(watched, event);
}

// ---------------------------------------------------------------- registration

void EnregistrerFGestionIndividu() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Editeur;
  f.Creer = [](int mode, int id) -> QWidget* {
    if (TFGestionIndividu* ouverte = FGestionIndividu()) {
      if (id > 0) ouverte->AfficherIndividu(id);
      return ouverte;
    }
    return TFrmModele::CreateAvecId<TFGestionIndividu>(quint8(mode), id);
  };
  // Regimes and divisions are not changed beside an individual's file.
  f.Voisines = {S("TFGestionRegime"), S("TFGestionDivision")};
  EnregistrerClasseFenetre(S("TFGestionIndividu"), std::move(f));
}

TFGestionIndividu* OuvrirFicheDepuisRecherche(const RechercheIndividu& recherche,
                                              const std::function<QWidget*(int mode, int id)>& ouvrir) {
  DataSet* liste = recherche.Liste();
  int id = recherche.IdChoisi;
  if (liste && liste->Active() && !liste->IsEmpty()) id = liste->FieldByName(S("ID")).AsInteger();
  const bool filtree = liste && liste->Filtered();
  if (ouvrir) ouvrir(recherche.AjoutDemande ? 1 : 0, id);
  TFGestionIndividu* fiche = FGestionIndividu();
  if (fiche) fiche->AfficherFiltresRecherche(recherche, filtree);
  return fiche;
}

/*
 * Builds the transfers window and passes what the user does to a TVirementControleur, then redraws
 * the controls from that object's state. Edits and choices go down through guarded slots. Changes
 * in the debit lines come back through OnChange, which calls afficherPrelevements, and
 * remplissage_ keeps that redraw from being taken for user input. The controller exists only from
 * FormCreate on. ActiverSaisie reads Saisie, so each button handler calls the controller before it
 * switches the controls.
 */
#include "finance/virement_form.h"
#include "app/session/droits_actions.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/finances_selection.h"
#include "app/data/nav_frame.h"
#include "app/window_classes.h"
#include "finance/solde_frame.h"
#include "finance/ventilation_frame.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/help.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/grid_zyl.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/nomme.h"
#include <QtCore/QItemSelectionModel>
#include <QtCore/QLocale>
#include <algorithm>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// A '.' typed becomes the decimal comma, whatever the workstation's locale.
void virgule(QLineEdit* e) { TFSaisieMouvement::RemplacerSeparateur(e, S("."), QLatin1Char(',')); }
}  // namespace

// The frame as the rules see it.
class TFVirement::AdaptateurVentilation : public IVentilationVirement {
public:
  explicit AdaptateurVentilation(TFrameVentil& f) : f_(f) {}
  void Vider() override { f_.Vider(); }
  void SetIndividu(int individu) override { f_.SetIndividu(individu); }
  void SetMontant(Money montant) override { f_.SetMontant(montant); }
  Money TotalVentile() const override { return f_.TotalVentile(); }
  void Verifier() override { f_.Verifier(); }
  void Enregistrer() override { f_.Enregistrer(); }
  void AfficheDetail(int finance) override { f_.AfficheDetail(finance); }

private:
  // Not owned. The frame is a child widget, deleted by the QWidget base destructor, which runs
  // after the member holding this adapter has been destroyed.
  TFrameVentil& f_;
};

// Creates widgets and connections only. The controller does not exist yet, so the lambdas below
// look it up when their signal fires rather than capturing it now.
TFVirement::TFVirement(const Creation& creation)
    : TFSaisieMouvement(creation, "FVirement", S("Virement"), 59, S("Recherche d'un virement")) {
  auto* racine = new QVBoxLayout(this);
  racine->addWidget(NavFrame1);

  QGridLayout* g = CreerIdentite(NomPrenomEncaiss, "NomPrenomEncaiss", 90, 260, &BtnSearch);
  g->addWidget(Libelle(S("Montant"), "LabelMontant"), 1, 0);
  // A plain edit despite its name: no dataset fills it. Its text reaches the row through
  // dbedit2Change and comes back through afficherMontant.
  dbedit2 = nomme(new QLineEdit(IdentP), "dbedit2");
  dbedit2->setAlignment(Qt::AlignRight);
  dbedit2->setMaximumWidth(110);
  g->addWidget(dbedit2, 1, 1);
  g->addWidget(Libelle(S("Date"), "LabelDate"), 1, 2);
  DBDateEdit1 = ChampMouvement("DBDateEdit1", "DATE_ENCAISSEMENT");
  DBDateEdit1->setMaximumWidth(160);
  g->addWidget(DBDateEdit1, 1, 3);
  g->addWidget(Libelle(S("N° enregistrement"), "LabelPiece"), 1, 4);
  PieceE = CreerPiece("PieceE");
  PieceE->setMaximumWidth(90);
  g->addWidget(PieceE, 1, 5);
  CreerLogin()->setMaximumWidth(120);
  g->addWidget(DBEditUser_login, 1, 6);
  g->setColumnStretch(3, 1);
  racine->addWidget(IdentP);

  SoldeFrame1 = nomme(new TSoldeFrame(this), "SoldeFrame1");
  racine->addWidget(SoldeFrame1);

  auto* milieu = new QHBoxLayout;
  auto* gauche = new QVBoxLayout;
  PrelevementsL = nomme(new QLabel(S("Prélèvements"), this), "PrelevementsL");
  gauche->addWidget(PrelevementsL);
  PrelevementGrid = nomme(new TGridZyl(this), "PrelevementGrid");
  PrelevementGrid->SetColCount(TPrelevementsVirement::NombreColonnes);
  PrelevementGrid->SetRowCount(TPrelevementsVirement::LignesAffichees + 1);
  PrelevementGrid->SetTitle(TPrelevementsVirement::Titres());
  PrelevementGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  PrelevementGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  PrelevementGrid->SetColAlignment(TPrelevementsVirement::ColMontant, 2);
  PrelevementGrid->SetColAlignment(TPrelevementsVirement::ColSolde, 2);
  // One width per column: the loop below indexes this array up to NombreColonnes, so a new column
  // needs a new width here.
  const int largeurs[] = {300, 60, 80, 80, 60, 45, 55, 70, 10};
  for (int c = 0; c < TPrelevementsVirement::NombreColonnes; ++c) PrelevementGrid->SetColWidth(c, largeurs[c]);
  // The ids are for whoever checks a line; the user works on the others.
  if (!IsDebugMode())
    for (int c = TPrelevementsVirement::ColVentilId; c <= TPrelevementsVirement::ColVide; ++c)
      PrelevementGrid->setColumnHidden(c, true);
  // Needed for the Delete key, which eventFilter turns into the removal of the current line.
  PrelevementGrid->installEventFilter(this);
  gauche->addWidget(PrelevementGrid, 1);

  PanelPrelevement = nomme(new QWidget(this), "PanelPrelevement");
  auto* saisie = new QGridLayout(PanelPrelevement);
  saisie->setContentsMargins(0, 0, 0, 0);
  AffectationPrLC = nomme(new QComboBox(PanelPrelevement), "AffectationPrLC");
  TrimestrePrLC = nomme(new QComboBox(PanelPrelevement), "TrimestrePrLC");
  FTPr = nomme(new QComboBox(PanelPrelevement), "FTPr");
  FraisPrCB = nomme(new QComboBox(PanelPrelevement), "FraisPrCB");
  MontantPr = nomme(new QLineEdit(PanelPrelevement), "MontantPr");
  CompteVt = nomme(new QComboBox(PanelPrelevement), "CompteVt");
  TotalDetailPr = nomme(new QLabel(PanelPrelevement), "TotalDetailPr");
  FTPr->addItems({S("Forfait"), S("Ticket")});
  FraisPrCB->view()->setMinimumWidth(250);
  MontantPr->setAlignment(Qt::AlignRight);
  MontantPr->setMaximumWidth(100);
  TotalDetailPr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  const char* titres[] = {"Service", "Affectation", "F/T", "Compte", "Montant"};
  for (int i = 0; i < 5; ++i) saisie->addWidget(new QLabel(S(titres[i]), PanelPrelevement), 0, i);
  saisie->addWidget(AffectationPrLC, 1, 0);
  // The quarter list and the product list share one cell; afficherPrelevements sets the visibility
  // of each from the debit lines' state.
  saisie->addWidget(TrimestrePrLC, 1, 1);
  saisie->addWidget(FraisPrCB, 1, 1);
  saisie->addWidget(FTPr, 1, 2);
  saisie->addWidget(CompteVt, 1, 3);
  saisie->addWidget(MontantPr, 1, 4);
  saisie->addWidget(new QLabel(S("Total prélevé"), PanelPrelevement), 2, 3, Qt::AlignRight);
  saisie->addWidget(TotalDetailPr, 2, 4);
  saisie->setColumnStretch(1, 2);
  gauche->addWidget(PanelPrelevement);
  milieu->addLayout(gauche, 2);

  FrameVentil1 = nomme(new TFrameVentil(this), "FrameVentil1");
  milieu->addWidget(FrameVentil1, 3);
  racine->addLayout(milieu, 1);

  // Has to follow the creation of the frame, because the adapter binds a reference to it.
  adaptateur_ = std::make_unique<AdaptateurVentilation>(*FrameVentil1);

  // textEdited fires for typing only, not for setText, so filling the edits from code does not
  // start a search or an amount change.
  connect(Badge, &QLineEdit::textEdited, this, GuardedSlot([this] { BadgeKeyUp(); }));
  connect(BtnSearch, &QPushButton::clicked, this, GuardedSlot([this] { BtnSearchClick(); }));
  // OnClick is a plain callback rather than a signal, so the guarded wrapper is built and called
  // on the spot.
  NomPrenomEncaiss->OnClick = [this] { GuardedSlot([this] { NomPrenomEncaissClick(); })(); };
  connect(dbedit2, &QLineEdit::textEdited, this, GuardedSlot([this] { dbedit2Change(); }));
  // activated is sent only for a choice made by the user, so the setCurrentIndex calls of a redraw
  // do not come back here.
  connect(AffectationPrLC, QOverload<int>::of(&QComboBox::activated), this,
          GuardedSlot([this](int) { AffectationPrLCClick(); }));
  connect(TrimestrePrLC, QOverload<int>::of(&QComboBox::activated), this,
          GuardedSlot([this](int) { TrimestrePrLCClick(); }));
  connect(FTPr, QOverload<int>::of(&QComboBox::activated), this, GuardedSlot([this](int) { FTPrClick(); }));
  connect(FraisPrCB, QOverload<int>::of(&QComboBox::activated), this, GuardedSlot([this](int) { FraisPrCBClick(); }));
  connect(CompteVt, QOverload<int>::of(&QComboBox::activated), this, GuardedSlot([this](int) { CompteVtClick(); }));
  connect(MontantPr, &QLineEdit::textEdited, this, GuardedSlot([this] { MontantPrChange(); }));
  // Once left, each amount edit shows the amount that will be stored.
  connect(dbedit2, &QLineEdit::editingFinished, this, [this] {
    // An emptied edit stays empty. A text that could not be read was never passed on, so leaving
    // the edit brings back the last amount that was.
    if (controleur_->Saisie != 0 && !dbedit2->text().trimmed().isEmpty()) afficherMontant();
  });
  connect(MontantPr, &QLineEdit::editingFinished, this, [this] {
    if (controleur_->Saisie != 0 && !MontantPr->text().trimmed().isEmpty()) afficherPrelevements();
  });
  connect(PrelevementGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          GuardedSlot([this](const QModelIndex& courant, const QModelIndex&) {
            // The selection model counts rows without the fixed ones: with one title row, its row
            // 0 becomes grid row 1, the first debit line.
            if (courant.isValid()) PrelevementGridSelectCell(courant.row() + PrelevementGrid->FixedRows());
          }));
}

TFVirement::~TFVirement() {
  // The callback holds this window's pointer, so it is cut before the widgets it would redraw are
  // gone. The controller is null if FormCreate never ran.
  if (controleur_) controleur_->Prelevements().OnChange = nullptr;
}

// Gate for the debit line editors: an event raised while the controls are being filled, or before
// the controller exists, is dropped.
void TFVirement::acte(const std::function<void()>& f) {
  if (remplissage_ || !controleur_) return;
  f();
}

// ------------------------------------------------------------------ creation

void TFVirement::FormCreate() {
  TCDM2* cdm2 = &CentralCree();
  const auto [annee, trimestre] = PeriodeCourante();
  // Made before the base FormCreate, so whatever that step calls back in this class finds a
  // controller.
  controleur_ = std::make_unique<TVirementControleur>(*cdm2, *adaptateur_, annee, trimestre);
  TPrelevementsVirement& p = controleur_->Prelevements();
  p.OnChange = [this] { afficherPrelevements(); };
  TFrmModele::FormCreate();
  RelierNavigateur();
  RelierIndividu(NomPrenomEncaiss);

  FrameVentil1->Initialiser(4);
  if (FrameVentil1->VentilationsL) FrameVentil1->VentilationsL->setText(S("Ventilations"));
  // The editors' lists: services, the five quarter positions, accounts.
  for (const auto& s : p.Services()) AffectationPrLC->addItem(s.Nom, s.Id);
  // The items are added in position order, so an index in this list is the quarter position
  // itself, 0 to 4, as ChoisirTrimestre and PositionTrimestre use it.
  TTrimestreAn t(nullptr, annee, trimestre);
  for (int i = 0; i < 5; ++i) {
    t.SetIndex(i);
    TrimestrePrLC->addItem(t.GetLibelle());
  }
  // Takes index 0, so the accounts start at 1 and CompteVtClick can read index 0 as no account.
  CompteVt->addItem(S("<Aucun>"));
  for (const QString& numero : p.NumerosComptes()) CompteVt->addItem(numero);
  if (p.ServiceUnique()) {
    // With a single service this list stays empty, which is why afficherPrelevements does not set
    // an index in it.
    FTPr->clear();
    FTPr->hide();
  }
  DBEditUser_login->setVisible(cdm() && cdm()->AfficherLoginModifFinances());

  if (NonMDI) {
    // The hidden variant shows the one transfer it was given.
    if (cdm2->Selection && IdEnregistrement > 0) cdm2->Selection->ChargerId(IdEnregistrement);
    unMouvement_ = true;
    NavFrame1->MajBoutons();
    AfficherEnregistrement();
    ActiverSaisie(false);
  }
}

// ------------------------------------------------------------------ showing

void TFVirement::FormShow() {
  TFrmModele::FormShow();
  // This variant was already filled and made read-only in FormCreate.
  if (NonMDI) return;
  TCDM2& cdm2 = *CDM2();
  if (Tcdm* central = cdm())
    if (!central->ListIndividuCDS.Active()) central->ListIndividuCDS.Open();
  AppliquerDroits(1);
  if (NonAutorise) return;
  const int id = IdEnregistrement;
  // One transfer, for the deletion tool.
  if (SuppressionEnCours && id > 0 && cdm2.Selection && cdm2.Selection->ChargerId(id)) {
    MontrerUnMouvement();
  } else if (cdm2.Selection) {
    // Limits the selection to transfers, whose TYPE_ENREG is 4; only then is the requested row
    // looked for in it.
    cdm2.Selection->SetTypeEnreg(4);
    if (Mode == 0 && id > 0) cdm2.Selection->LocaliserId(id);
  }
  NavFrame1->MajBoutons();
  if (Mode == 1 && DroitAccorde(DomaineEncaissements, ActionDroit::Ajouter)) {
    const int individu =
        cdm2.IndividuCDS.Active() && !cdm2.IndividuCDS.IsEmpty() ? cdm2.IndividuCDS.FieldByName(S("ID")).AsInteger() : 0;
    // Starts the entry first, since ChoisirIndividu does nothing unless Saisie is 1. The
    // individual was read above, before the new entry begins.
    NavFrame1AjouterClick();
    if (individu > 0) ChoisirIndividu(individu);
    dbedit2->setFocus();
  } else {
    AfficherEnregistrement();
    ActiverSaisie(false);
  }
  // Applied a second time because the navigator and ActiverSaisie have set control states since
  // the first call.
  AppliquerDroits(1);
}

bool TFVirement::EnNavigation() const { return navigation_ && controleur_; }

void TFVirement::AfficherEnregistrement() {
  TZylClientDataSet& finances = CDM2()->FinancesCDS;
  const bool vide = !finances.Active() || finances.IsEmpty();
  AfficherSolde(SoldeFrame1, vide ? 0 : finances.FieldByName(S("INDIVIDU")).AsInteger());
  // Reloads the controller's amount from the row, so it has to come before afficherMontant, which
  // shows that amount.
  controleur_->Afficher();
  afficherMontant();
  Badge->setText(vide ? QString() : finances.FieldByName(S("BADGE")).AsString());
  AfficherLogin();
}

void TFVirement::afficherMontant() {
  const std::optional<Money> m = controleur_->Montant();
  // No amount gives an empty edit, not a zero.
  dbedit2->setText(m ? MontantToStr(*m) : QString());
}

void TFVirement::afficherPrelevements() {
  // The former value is put back at the end rather than false, so a redraw nested in another does
  // not reopen the gate too early.
  const bool avant = remplissage_;
  remplissage_ = true;
  TPrelevementsVirement& p = controleur_->Prelevements();
  const int lignes = p.NombreLignes();
  if (PrelevementGrid->RowCount() != lignes + 1) PrelevementGrid->SetRowCount(lignes + 1);
  for (int r = 1; r <= lignes; ++r)
    for (int c = 0; c < TPrelevementsVirement::NombreColonnes; ++c) {
      const QString t = p.Cellule(c, r);
      // Only cells whose text differs are written, which spares the grid needless updates on each
      // keystroke.
      if (PrelevementGrid->Cells(c, r) != t) PrelevementGrid->SetCells(c, r, t);
    }
  // Moving the current cell raises currentRowChanged, which would select the line again; acte
  // drops it because remplissage_ is set.
  if (PrelevementGrid->Row() != p.LigneCourante()) PrelevementGrid->SetCurrentCell(0, p.LigneCourante());
  const TPrelevementsVirement::TControles& k = p.Controles();
  AffectationPrLC->setCurrentIndex(k.Service ? AffectationPrLC->findData(k.Service) : -1);
  TrimestrePrLC->setCurrentIndex(k.PositionTrimestre);
  if (!p.ServiceUnique()) FTPr->setCurrentIndex(k.FT);
  // An account missing from the list gives -1 from findText, which max turns into 0, the "<Aucun>"
  // item.
  CompteVt->setCurrentIndex(k.Compte.isEmpty() ? 0 : std::max(0, CompteVt->findText(k.Compte)));
  // The products are reloaded on every redraw, and the index is set only once the new items are
  // in.
  FraisPrCB->clear();
  for (const auto& e : p.Produits()) FraisPrCB->addItem(e.Texte);
  FraisPrCB->setCurrentIndex(k.Produit);
  TrimestrePrLC->setVisible(k.TrimestreVisible);
  FraisPrCB->setVisible(k.ProduitsVisible);
  FTPr->setVisible(k.FTVisible);
  // What the user is typing stays as typed.
  const QString montant = k.Montant ? MontantToStr(*k.Montant) : QString();
  // Without the flag, a half-typed "5," would be replaced by the formatted amount under the user's
  // cursor.
  if (!saisieMontant_ && MontantPr->text() != montant) MontantPr->setText(montant);
  TotalDetailPr->setText(p.TexteTotal());
  remplissage_ = avant;
}

void TFVirement::ActiverSaisie(bool actif) {
  const bool ajout = controleur_->Saisie == 1;
  ActiverIdentite(actif, ajout, {NomPrenomEncaiss, Badge, BtnSearch});
  // Read-only even during an entry: the record number is never typed.
  PieceE->setReadOnly(true);
  dbedit2->setReadOnly(!actif);
  ::ActiverControles(PanelPrelevement, actif);
  FrameVentil1->SetEdition(actif, ajout);
}

// ------------------------------------------------------------------ entry

void TFVirement::NavFrame1AjouterClick() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Ajouter);
  // Ignored while an entry is open, so a second click cannot append another row over it.
  if (controleur_->Saisie != 0) return;
  navigation_ = false;
  controleur_->Ajouter();
  NavFrame1->AjouterClick();
  dbedit2->clear();
  Badge->clear();
  ActiverSaisie(true);
  Badge->setFocus();
}

void TFVirement::NavFrame1ModifierClick() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  if (!controleur_->Modifier()) return;
  // Set only after Modifier has accepted; a refusal leaves the window in navigation.
  navigation_ = false;
  NavFrame1->ModifierClick();
  ActiverSaisie(true);
}

void TFVirement::NavFrame1ValiderClick() {
  if (controleur_->Saisie == 0) return;
  // A failed check or write throws here, so the lines below are skipped and the window stays in
  // entry with what was typed.
  controleur_->Valider();
  NavFrame1->RetourNavigation();
  navigation_ = true;
  ActiverSaisie(false);
  AfficherEnregistrement();
}

void TFVirement::NavFrame1AnnulerClick() {
  // Comes first so that Saisie is already 0 when ActiverSaisie reads it and the redraw shows the
  // row left current.
  controleur_->Annuler();
  NavFrame1->RetourNavigation();
  navigation_ = true;
  ActiverSaisie(false);
  AfficherEnregistrement();
}

void TFVirement::NavFrame1SupprimerClick() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Supprimer);
  // The outcome goes through SuppressionNonMdi, and the record is redrawn only when that returns
  // false.
  if (SuppressionNonMdi(controleur_->Supprimer())) return;
  AfficherEnregistrement();
}

// ------------------------------------------------------------------ the individual

void TFVirement::ChoisirIndividu(int individu) {
  if (controleur_->Saisie != 1) return;
  controleur_->ChargerIndividu(individu);
  // The result of the search is read from the row instead of the return value: when nobody was
  // found, charger has cleared INDIVIDU and this gives 0.
  const int choisi = CDM2()->FinancesCDS.FieldByName(S("INDIVIDU")).AsInteger();
  AfficherSolde(SoldeFrame1, choisi);
  // The badge is not rewritten while the user is in it, as that would disturb the typing.
  if (!Badge->hasFocus()) Badge->setText(CDM2()->FinancesCDS.FieldByName(S("BADGE")).AsString());
  // Choosing an individual drops the amount typed before, so the edit has to be refreshed as well.
  afficherMontant();
}

void TFVirement::NomPrenomEncaissClick() {
  if (controleur_->Saisie != 1) return;
  const QVariant choix = NomPrenomEncaiss->KeyValue();
  // An empty choice keeps the individual already loaded.
  if (!choix.isValid() || choix.isNull()) return;
  ChoisirIndividu(choix.toInt());
}

void TFVirement::BadgeKeyUp() {
  if (controleur_->Saisie != 1 || Badge->text().trimmed().isEmpty()) return;
  // Runs at each keystroke: typing 123 searches 1, then 12, then 123, and each search clears the
  // amount and the lines first. An emptied badge stops above and keeps the last result.
  controleur_->ChargerIndividuBadge(Badge->text());
  AfficherSolde(SoldeFrame1, CDM2()->FinancesCDS.FieldByName(S("INDIVIDU")).AsInteger());
  afficherMontant();
}

void TFVirement::BtnSearchClick() {
  if (controleur_->Saisie != 1) return;
  // Only opens the list; the pick itself arrives through NomPrenomEncaissClick.
  NomPrenomEncaiss->showPopup();
}

void TFVirement::dbedit2Change() {
  if (controleur_->Saisie == 0 || !dbedit2->hasFocus()) return;
  // The separator is replaced before the text is read, so "12.5" is parsed as "12,5".
  virgule(dbedit2);
  std::optional<Money> montant;
  try {
    montant = MontantTape(dbedit2->text());
  } catch (const std::exception&) {
    // A text that is not yet an amount is no error while typing; the controller keeps the previous
    // amount.
    return;
  }
  controleur_->SetMontant(montant);
}

// ------------------------------------------------------------------ the debit lines

void TFVirement::AffectationPrLCClick() {
  // The item's data is the service id stored by FormCreate, so the order of the list does not
  // matter.
  acte([this] { Prelevements().ChoisirService(AffectationPrLC->currentData().toInt()); });
}

void TFVirement::TrimestrePrLCClick() {
  acte([this] { Prelevements().ChoisirTrimestre(TrimestrePrLC->currentIndex()); });
}

void TFVirement::FTPrClick() {
  acte([this] { Prelevements().ChoisirFT(FTPr->currentIndex()); });
}

void TFVirement::FraisPrCBClick() {
  acte([this] { Prelevements().ChoisirProduit(FraisPrCB->currentIndex()); });
}

void TFVirement::CompteVtClick() {
  // Covers both "<Aucun>" at index 0 and -1 when nothing is selected; the debit lines get an empty
  // account for either.
  acte([this] { Prelevements().ChoisirCompte(CompteVt->currentIndex() <= 0 ? QString() : CompteVt->currentText()); });
}

void TFVirement::MontantPrChange() {
  acte([this] {
    virgule(MontantPr);
    std::optional<Money> montant;
    try {
      montant = MontantTape(MontantPr->text());
    } catch (const std::exception&) {
      return;
    }
    // SaisirMontant may notify through OnChange, which redraws this very edit. The flag is lowered
    // on the error path too, or later redraws would no longer update the amount.
    saisieMontant_ = true;
    try {
      // An emptied edit counts as zero here, whereas dbedit2Change passes on the absence of an
      // amount.
      Prelevements().SaisirMontant(montant.value_or(Money()));
    } catch (...) {
      saisieMontant_ = false;
      throw;
    }
    saisieMontant_ = false;
  });
}

void TFVirement::PrelevementGridSelectCell(int row) {
  // Row 0 holds the titles and is no debit line.
  if (row <= 0) return;
  acte([&] { Prelevements().SelectionnerLigne(row); });
}

void TFVirement::PrelevementGridKeyDown() {
  if (controleur_->Saisie == 0) return;
  acte([this] { Prelevements().SupprimerLigne(); });
}

// ------------------------------------------------------------------ keys

bool TFVirement::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PrelevementGrid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    GuardedSlot([this] { PrelevementGridKeyDown(); })();
    // Delete is consumed even outside an entry, where PrelevementGridKeyDown does nothing, so the
    // grid never handles it itself.
    return true;
  }
  return TFrmModele::eventFilter(watched, event);
}

// Returns true when the key has been dealt with. Enter validates during an entry only; otherwise
// it is reported as unhandled, so the caller may still use it.
bool TFVirement::ToucheFiche(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (controleur_->Saisie == 0) return false;
      // This call does not come from a connected signal, so it is wrapped here to give errors from
      // the validation the same handling as a click.
      GuardedSlot([this] { NavFrame1ValiderClick(); })();
      return true;
    case Qt::Key_F1:
      THelp::AfficherAideID(59, true);
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------------ registration

void TFVirement::Enregistrer() {
  // Registered twice under one name, as a window class and for deletions; both strings have to
  // stay identical to what callers ask for.
  EnregistrerClasseFenetre(QStringLiteral("TFVirement"), Fabrique<TFVirement>());
  EnregistrerSuppression<TFVirement>(QStringLiteral("TFVirement"));
}

/*
 * Shows, creates, changes and deletes the remittance order of one individual. The rules and the
 * entry state sit in TRemiseOrdreControleur: the handlers copy the fields into it, let it compute
 * or decide, then redraw from it. Its Saisie is 0 while browsing and non-zero during an entry, and
 * most handlers do nothing in the wrong state. montre_ tells the user's input from the form's own:
 * methods that fill fields switch it off, and handlers that could be set off by that return at
 * once. FormCreate must run before FormShow, since the controller is created there.
 */
#include "banking/remise_ordre_form.h"
#include "app/session/droits_actions.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/finances_selection.h"
#include "app/data/nav_frame.h"
#include "app/gestion_form.h"
#include "app/window_classes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/help.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_modale.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/nomme.h"
#include <QtCore/QLocale>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

// Builds the controls and their connections only; the controller does not exist yet, so nothing
// here may read it. Date and reason are created on a named column and are not copied by
// NavFrame1ValiderClick, while days, amount, quarter and regime are plain controls that it has to
// copy.
TFRemiseOrdre::TFRemiseOrdre(const Creation& creation)
    : TFSaisieMouvement(creation, "FRemiseOrdre", S("Remises d'ordre"), 55, S("Recherche d'une remise d'ordre")) {
  auto* racine = new QVBoxLayout(this);
  racine->addWidget(NavFrame1);

  QGridLayout* g = CreerIdentite(NomPrenomLCB, "NomPrenomLCB", 100, 280, nullptr);
  auto label = [this](const QString& texte, const char* nom) { return Libelle(texte, nom); };

  g->addWidget(label(S("Date"), "LabelDate"), 1, 0);
  DateE = ChampMouvement("DateE", "DATE_ENCAISSEMENT");
  DateE->setMaximumWidth(160);
  g->addWidget(DateE, 1, 1);
  g->addWidget(label(S("Trimestre"), "LabelTrimestre"), 1, 2);
  EditTrimestre = nomme(new QSpinBox(IdentP), "EditTrimestre");
  EditTrimestre->setRange(0, 3);
  // The special text replaces the minimum, so quarter 0 shows as blank. It has to be a space: Qt
  // ignores an empty special text and would show "0".
  EditTrimestre->setSpecialValueText(S(" "));
  EditTrimestre->setMaximumWidth(60);
  g->addWidget(EditTrimestre, 1, 3);
  g->addWidget(label(S("N° pièce"), "LabelPiece"), 1, 4);
  Piece = CreerPiece("Piece");
  Piece->setMaximumWidth(100);
  g->addWidget(Piece, 1, 5);

  LabelRegimeReconstate = label(S("Choisir un régime reconstaté"), "LabelRegimeReconstate");
  g->addWidget(LabelRegimeReconstate, 2, 0, 1, 2);
  ComboRegime = nomme(new QComboBox(IdentP), "ComboRegime");
  ComboRegime->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  ComboRegime->setMinimumWidth(220);
  g->addWidget(ComboRegime, 2, 2, 1, 2);
  g->addWidget(label(S("Régime"), "LabelRegime"), 3, 0);
  PanelRegime = label(QString(), "PanelRegime");
  PanelRegime->setFrameShape(QFrame::Panel);
  PanelRegime->setFrameShadow(QFrame::Sunken);
  PanelRegime->setMinimumWidth(200);
  g->addWidget(PanelRegime, 3, 1, 1, 3);
  g->addWidget(label(S("Forfait"), "LabelForfait"), 3, 4);
  Forfait = label(QString(), "Forfait");
  Forfait->setFrameShape(QFrame::Panel);
  Forfait->setFrameShadow(QFrame::Sunken);
  Forfait->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Forfait->setMinimumWidth(100);
  g->addWidget(Forfait, 3, 5);

  g->addWidget(label(S("Nombre de jours"), "LabelNbJours"), 4, 0);
  auto* jours = new QHBoxLayout;
  // NbJours and NbJoursP share one place in the row: afficherMontants shows either the field or
  // the panel. MontantRemise and MontantRemiseP work the same way, except that both are hidden in
  // an entry without days when amounts are not allowed.
  NbJours = nomme(new QLineEdit(IdentP), "NbJours");
  NbJours->setMaximumWidth(70);
  NbJoursP = label(QString(), "NbJoursP");
  NbJoursP->setFrameShape(QFrame::Panel);
  NbJoursP->setFrameShadow(QFrame::Sunken);
  NbJoursP->setMinimumWidth(70);
  LabelNJourTrimestre = label(QString(), "LabelNJourTrimestre");
  jours->addWidget(NbJours);
  jours->addWidget(NbJoursP);
  jours->addWidget(LabelNJourTrimestre);
  jours->addStretch(1);
  g->addLayout(jours, 4, 1, 1, 2);
  LabelMontant = label(S("Montant"), "LabelMontant");
  g->addWidget(LabelMontant, 4, 3, Qt::AlignRight);
  auto* montant = new QHBoxLayout;
  MontantRemise = nomme(new QLineEdit(IdentP), "MontantRemise");
  MontantRemise->setAlignment(Qt::AlignRight);
  MontantRemise->setMaximumWidth(110);
  MontantRemiseP = label(QString(), "MontantRemiseP");
  MontantRemiseP->setFrameShape(QFrame::Panel);
  MontantRemiseP->setFrameShadow(QFrame::Sunken);
  MontantRemiseP->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  MontantRemiseP->setMinimumWidth(110);
  montant->addWidget(MontantRemise);
  montant->addWidget(MontantRemiseP);
  g->addLayout(montant, 4, 4, 1, 2);

  g->addWidget(label(S("Motif"), "LabelMotif"), 5, 0);
  MotifE = ChampMouvement("MotifE", "REFERENCE");
  g->addWidget(MotifE, 5, 1, 1, 3);
  CreerLogin()->setMaximumWidth(140);
  g->addWidget(DBEditUser_login, 5, 5);
  g->setColumnStretch(3, 1);
  racine->addWidget(IdentP);

  auto* bas = new QHBoxLayout;
  bas->addStretch(1);
  ROCollective = NamedPushButton(this, "ROCollective", S("Remise d'ordre collective"));
  bas->addWidget(ROCollective);
  racine->addLayout(bas);
  racine->addStretch(1);

  connect(Badge, &QLineEdit::textEdited, this, GuardedSlot([this] { BadgeKeyUp(); }));
  // BadgeKeyUp ignores an empty text, so a user may erase a badge and type another without losing
  // the individual in between. Only leaving the field empty, or pressing Enter in it, drops the
  // individual.
  connect(Badge, &QLineEdit::editingFinished, this, GuardedSlot([this] {
            if (!montre_ || !controleur_ || controleur_->Saisie == 0 || !Badge->text().trimmed().isEmpty() ||
                controleur_->Individu <= 0)
              return;
            // An emptied badge empties the individual.
            ChoisirIndividu(0);
          }));
  NomPrenomLCB->OnClick = [this] { GuardedSlot([this] { NomPrenomLCBClick(); })(); };
  connect(NbJours, &QLineEdit::textEdited, this, GuardedSlot([this] { NbJoursChange(); }));
  connect(MontantRemise, &QLineEdit::textEdited, this, GuardedSlot([this] { MontantRemiseChange(); }));
  // valueChanged is also emitted by setValue(), so EditTrimestreChange relies on montre_ to ignore
  // the form's own changes. The regime box uses activated, which only the user's choice emits.
  connect(EditTrimestre, QOverload<int>::of(&QSpinBox::valueChanged), this,
          GuardedSlot([this](int) { EditTrimestreChange(); }));
  connect(ComboRegime, QOverload<int>::of(&QComboBox::activated), this,
          GuardedSlot([this](int) { ComboRegimeClick(); }));
  connect(ROCollective, &QPushButton::clicked, this, GuardedSlot([this] { ROCollectiveClick(); }));
}

TFRemiseOrdre::~TFRemiseOrdre() = default;

// ------------------------------------------------------------------ creation

void TFRemiseOrdre::FormCreate() {
  // No receipt nor transfer open beside it: its openers closed them
  // (FermerVoisines, the factory's Voisines below).
  TCDM2& cdm2 = CentralCree();
  TCDMMonnaie* monnaie = CDMMonnaie();
  // The controller takes the module by reference, so it cannot be built without one.
  if (!monnaie) throw Error(S("Module des porte-monnaie non créé"));
  const auto [annee, trimestre] = PeriodeCourante();
  // ActiverSaisie, FormShow's later steps and the entry handlers use controleur_ without testing
  // it, so it has to be in place before any of them runs.
  controleur_ = std::make_unique<TRemiseOrdreControleur>(cdm2, *monnaie, annee, trimestre);
  TFrmModele::FormCreate();
  RelierNavigateur();
  RelierIndividu(NomPrenomLCB);
  DBEditUser_login->setVisible(false);
}

void TFRemiseOrdre::FormShow() {
  TFrmModele::FormShow();
  TCDM2& cdm2 = *CDM2();
  if (!cdm2.IndividuCDS.Active()) cdm2.IndividuCDS.Open();
  // Remembers the individual the shared dataset stands on, 0 when it is empty. A creation starts
  // with this individual, and FormClose puts the dataset back on it after the form may have moved
  // it.
  individuRelocalise_ =
      !cdm2.IndividuCDS.IsEmpty() ? cdm2.IndividuCDS.FieldByName(S("ID")).AsInteger() : 0;
  if (cdm2.Selection) {
    cdm2.Selection->SetTypeEnreg(2);
    // Opened on one given order: the selection is placed on it before AfficherEnregistrement reads
    // the current row.
    if (Mode == 0 && IdEnregistrement > 0) cdm2.Selection->LocaliserId(IdEnregistrement);
  }
  NavFrame1->MajBoutons();
  // From here on the handlers guarded by montre_ answer to the user; the signals sent while the
  // form was being built and opened were ignored.
  montre_ = true;
  // Opening for a creation without the add right falls back to plain display instead of failing.
  if (Mode == 1 && DroitAccorde(DomaineRemisesOrdre, ActionDroit::Ajouter)) {
    NavFrame1AjouterClick();
    // Has to follow NavFrame1AjouterClick, because ChoisirIndividu does nothing while Saisie is
    // still 0.
    if (individuRelocalise_ > 0) ChoisirIndividu(individuRelocalise_);
    NomPrenomLCB->setFocus();
    ROCollective->setEnabled(false);
  } else {
    AfficherEnregistrement();
    ActiverSaisie(false);
  }
  AppliquerDroits(2);
}

void TFRemiseOrdre::FormClose(bool& fermer) {
  TFSaisieMouvement::FormClose(fermer);
  // The base class may have refused to close; the dataset is then left where it is, since the form
  // goes on using it.
  if (!fermer) return;
  // The individual's file finds its individual again.
  if (TCDM2* cdm2 = CDM2(); cdm2 && individuRelocalise_ > 0 && cdm2->IndividuCDS.Active())
    cdm2->IndividuCDS.Locate(S("ID"), individuRelocalise_);
}

// Also false before FormCreate has made the controller.
bool TFRemiseOrdre::EnNavigation() const { return controleur_ && controleur_->Saisie == 0; }

// ------------------------------------------------------------------ showing

void TFRemiseOrdre::afficherRegime(int regime) {
  // Looks for the name in three places, stopping at the first that gives one: the central list of
  // regimes, the regimes found over the periods, then a lookup by DesignationRegime. Regime 0
  // matches none of them and blanks the panel. The first search moves the cursor of the shared
  // RegimeCDS.
  QString nom;
  if (Tcdm* central = cdm(); central && regime > 0 && central->RegimeCDS.Active()) {
    if (central->RegimeCDS.Locate(S("ID"), regime)) nom = central->RegimeCDS.FieldByName(S("DESIGNATION")).AsString();
  }
  if (nom.isEmpty() && regime > 0) {
    for (const auto& p : controleur_->RegimesPeriodes)
      if (p.first == regime) nom = p.second;
  }
  if (nom.isEmpty() && regime > 0) {
    nom = TRemiseOrdreControleur::DesignationRegime(CDM2()->SelectCDS, regime);
  }
  PanelRegime->setText(nom);
}

void TFRemiseOrdre::remplirComboRegime() {
  // The former value is put back rather than true, because callers such as AfficherEnregistrement
  // have already switched montre_ off and still have fields to fill afterwards.
  const bool avant = montre_;
  montre_ = false;
  ComboRegime->clear();
  for (const auto& p : controleur_->RegimesPeriodes) ComboRegime->addItem(p.second, p.first);
  // findData gives -1 when the chosen regime is not in the list, which leaves the box without a
  // selection; NavFrame1ValiderClick then keeps RegimeChoisi as it is.
  ComboRegime->setCurrentIndex(ComboRegime->findData(controleur_->RegimeChoisi));
  const bool visible = controleur_->ComboRegimeVisible();
  ComboRegime->setVisible(visible);
  LabelRegimeReconstate->setVisible(visible);
  montre_ = avant;
}

// Decides which of the fields and panels for days and amount are shown, from the controller's
// state and not from the widgets. The controller's NbJoursTexte, MontantTexte and Trimestre
// therefore have to be up to date before the call.
void TFRemiseOrdre::afficherMontants() {
  TRemiseOrdreControleur& c = *controleur_;
  const bool edition = c.Saisie != 0;
  const std::optional<int> jours = c.Jours();
  const bool avecJours = jours && *jours > 0;
  if (!edition) {
    // An order with days shows them and its amount read only; an amount order the reverse.
    NbJours->setVisible(avecJours || c.MontantSaisi().isZero());
    // isVisibleTo(this) answers even while the window is not on screen yet, when isVisible() would
    // be false for every control. With no days and no amount both entry fields stay visible.
    NbJoursP->setVisible(!NbJours->isVisibleTo(this));
    NbJoursP->setText(avecJours ? QString::number(*jours) : QString());
    MontantRemise->setVisible(!avecJours);
    MontantRemiseP->setVisible(avecJours);
    MontantRemiseP->setText(c.MontantTexte);
    LabelMontant->setVisible(true);
    // The days of the quarter are not touched while browsing: AfficherEnregistrement has already
    // set them from the values stored with the order.
    return;
  }
  const bool saisieMontant = c.SaisieMontantAutorisee();
  NbJoursP->setVisible(false);
  NbJours->setVisible(true);
  if (avecJours) {
    MontantRemise->setVisible(false);
    MontantRemiseP->setVisible(true);
    // A blank quarter is valued at the current one, so an amount can be shown before the user has
    // chosen.
    const int q = c.Trimestre > 0 ? c.Trimestre : c.TrimestreCourant();
    // For an earlier year the amount is not computed again and the panel keeps its text;
    // ActiverSaisie locks both fields in that case.
    if (!c.AnneeAnterieure()) MontantRemiseP->setText(MontantToStr(c.CalculerMontantRemise(*jours, q)));
  } else {
    MontantRemise->setVisible(saisieMontant);
    MontantRemiseP->setVisible(false);
    // An amount already entered closes the days: the field gives way to the panel, as
    // MontantRemiseChange does while the user types.
    if (!c.MontantSaisi().isZero()) {
      NbJours->setVisible(false);
      NbJoursP->setVisible(true);
    }
  }
  LabelMontant->setVisible(saisieMontant || avecJours);
  // Gives for example "/ 62" beside the number of days; a count of 0 hides the label.
  const int n = c.JoursTrimestre();
  LabelNJourTrimestre->setText(n > 0 ? S("/ ") + QString::number(n) : QString());
  LabelNJourTrimestre->setVisible(n > 0);
}

// Redraws everything that depends on the individual, the quarter or the regime, once the
// controller has received them. The regimes come first, then the flat rate, then the regime's
// name, and the amounts last.
void TFRemiseOrdre::chargerIndividu() {
  TRemiseOrdreControleur& c = *controleur_;
  remplirComboRegime();
  const Money forfait = c.RafraichirForfait();
  Forfait->setText(c.Individu > 0 ? MontantToStr(forfait) : QString());
  // While browsing, the regime is the one of the order's quarter; in an entry it is the wallet
  // module's, read after RafraichirForfait has run.
  afficherRegime(c.Saisie == 0 ? c.GetRegimeRemise(c.Trimestre) : CDMMonnaie()->CTFRegime);
  // Without days afficherMontants does not write this panel, so the amount worked out for the
  // previous individual would remain in it.
  if (c.Saisie != 0 && c.Jours().value_or(0) <= 0) MontantRemiseP->setText(MontantToStr(Money()));
  afficherMontants();
}

// Redraws the whole form from the current row. Called after a validation, a cancellation, a
// deletion or the collective dialog, so that the screen follows the data and not what was typed.
void TFRemiseOrdre::AfficherEnregistrement() {
  if (!controleur_) return;
  const bool avant = montre_;
  montre_ = false;
  TRemiseOrdreControleur& c = *controleur_;
  // Must come first: it brings the controller's fields in line with the row, and the quarter,
  // badge, days and amount below are read from them.
  c.Afficher();
  TZylClientDataSet& finances = CDM2()->FinancesCDS;
  const bool vide = !finances.Active() || finances.IsEmpty();
  EditTrimestre->setValue(c.Trimestre);
  Badge->setText(c.BadgeIndividu > 0 ? QString::number(c.BadgeIndividu) : QString());
  NbJours->setText(c.NbJoursTexte);
  MontantRemise->setText(c.MontantTexte);
  remplirComboRegime();
  afficherRegime(vide ? 0 : c.GetRegimeRemise(c.Trimestre));
  // The flat rate and the days of the quarter are those stored with the order, not recomputed as
  // in an entry. A null flat rate shows blank, which keeps it apart from a stored 0.
  const Field* theo = vide ? nullptr : finances.FindField(S("MONTANT_THEO"));
  Forfait->setText(theo && !theo->IsNull() ? MontantToStr(theo->AsMoney()) : QString());
  const Field* joursTheo = vide ? nullptr : finances.FindField(S("JOURS_THEO"));
  const int n = joursTheo && !joursTheo->IsNull() ? joursTheo->AsInteger() : 0;
  LabelNJourTrimestre->setText(n > 0 ? S("/ ") + QString::number(n) : QString());
  LabelNJourTrimestre->setVisible(n > 0);
  afficherMontants();
  AfficherLogin();
  if (!vide) NavFrame1->SynchroniserCombo(finances.FieldByName(S("ID")).Value());
  montre_ = avant;
}

// Opens or locks the fields. It reads Saisie, so the controller has to change state before each
// call. For an order of an earlier year the days and the amount stay locked even during a change.
void TFRemiseOrdre::ActiverSaisie(bool actif) {
  // The individual and the quarter of an order never change.
  ActiverIdentite(actif, controleur_->Saisie == 1, {NomPrenomLCB, Badge, EditTrimestre});
  const bool montants = actif && !controleur_->AnneeAnterieure();
  NbJours->setEnabled(montants);
  MontantRemise->setEnabled(montants);
  Piece->setReadOnly(true);
  DBEditUser_login->setReadOnly(true);
}

// ------------------------------------------------------------------ entry

void TFRemiseOrdre::NavFrame1AjouterClick() {
  const ActionEnCours action(DomaineRemisesOrdre, ActionDroit::Ajouter);
  if (controleur_->Saisie != 0) return;
  const bool avant = montre_;
  montre_ = false;
  // Before the screen changes, because ActiverSaisie and afficherMontants read Saisie and the
  // quarter box takes the controller's quarter.
  controleur_->Ajouter();
  NavFrame1->AjouterClick();
  Badge->clear();
  NbJours->clear();
  MontantRemise->clear();
  // The panels are emptied as well, or the flat rate, regime and amount of the order shown before
  // would seem to belong to the new one.
  Forfait->clear();
  PanelRegime->clear();
  NbJoursP->clear();
  MontantRemiseP->clear();
  EditTrimestre->setValue(controleur_->Trimestre);
  remplirComboRegime();
  ActiverSaisie(true);
  afficherMontants();
  montre_ = avant;
  Badge->setFocus();
}

void TFRemiseOrdre::NavFrame1ModifierClick() {
  const ActionEnCours action(DomaineRemisesOrdre, ActionDroit::Modifier);
  // A refusal leaves both the controller's state and the screen in browsing.
  if (!controleur_->Modifier()) return;
  const bool avant = montre_;
  montre_ = false;
  NavFrame1->ModifierClick();
  EditTrimestre->setValue(controleur_->Trimestre);
  NbJours->setText(controleur_->NbJoursTexte);
  MontantRemise->setText(controleur_->MontantTexte);
  remplirComboRegime();
  ActiverSaisie(true);
  afficherMontants();
  montre_ = avant;
}

void TFRemiseOrdre::NavFrame1ValiderClick() {
  TRemiseOrdreControleur& c = *controleur_;
  if (c.Saisie == 0) return;
  c.NbJoursTexte = NbJours->text();
  // A hidden amount still holds text. Changing an order of 3 days loads its amount into the hidden
  // field, and passing that on would send days and amount together, so an empty text goes instead.
  c.MontantTexte = MontantRemise->isVisibleTo(this) ? MontantRemise->text() : QString();
  c.Trimestre = EditTrimestre->value();
  // Only a visible box with a selection overrides RegimeChoisi; otherwise the controller keeps the
  // regime it had.
  if (ComboRegime->isVisibleTo(this) && ComboRegime->currentIndex() >= 0) c.RegimeChoisi = ComboRegime->currentData().toInt();
  // On a refusal the entry stays open with what was typed, apart from the fields brought back from
  // the controller below.
  if (!c.Valider()) {
    // The refusal may have reset the quarter and the amount.
    const bool avant = montre_;
    montre_ = false;
    EditTrimestre->setValue(c.Trimestre);
    if (c.MontantTexte.isEmpty()) MontantRemise->clear();
    montre_ = avant;
    return;
  }
  NavFrame1->RetourNavigation();
  ActiverSaisie(false);
  AfficherEnregistrement();
}

// The typed values are dropped by redrawing from the row, once the controller has left the entry.
void TFRemiseOrdre::NavFrame1AnnulerClick() {
  controleur_->Annuler();
  NavFrame1->RetourNavigation();
  ActiverSaisie(false);
  AfficherEnregistrement();
}

void TFRemiseOrdre::NavFrame1SupprimerClick() {
  const ActionEnCours action(DomaineRemisesOrdre, ActionDroit::Supprimer);
  if (controleur_->Saisie != 0) return;
  if (!controleur_->Supprimer()) return;
  // The individual's file shows his wallets again.
  if (GestionForm())
    if (QWidget* fiche = GestionForm()->GetFenetre(S("TFGestionIndividu")))
      QMetaObject::invokeMethod(fiche, "AfficherDetailsIndividu");
  // Opened for this one order, the form has nothing left to show once it is deleted.
  if (Mode == 0 && IdEnregistrement > 0) {
    close();
    return;
  }
  AfficherEnregistrement();
}

// ------------------------------------------------------------------ the individual

void TFRemiseOrdre::ChoisirIndividu(int individu) {
  // An individual of 0 empties the choice, as the cleared badge does. Nothing happens while
  // browsing, where the individual belongs to the row.
  if (controleur_->Saisie == 0) return;
  const bool avant = montre_;
  montre_ = false;
  // The quarter and days on screen go to the controller before the individual changes, so that the
  // new flat rate and amount are worked out for what the user sees.
  controleur_->Trimestre = EditTrimestre->value();
  controleur_->NbJoursTexte = NbJours->text();
  controleur_->ChoisirIndividu(individu);
  Badge->setText(controleur_->BadgeIndividu > 0 ? QString::number(controleur_->BadgeIndividu) : QString());
  // Without an individual the picker returns to its first entry.
  NomPrenomLCB->setCurrentIndex(controleur_->Individu > 0 ? NomPrenomLCB->findData(controleur_->Individu) : 0);
  chargerIndividu();
  montre_ = avant;
}

void TFRemiseOrdre::NomPrenomLCBClick() {
  // Loading a row or an individual moves the picker too: only the user's choice counts.
  if (!montre_ || controleur_->Saisie == 0) return;
  const QVariant choix = NomPrenomLCB->KeyValue();
  const int individu = choix.isValid() && !choix.isNull() ? choix.toInt() : 0;
  // Picking the same individual again stops here and does not reload the regimes and the flat
  // rate.
  if (individu == controleur_->Individu) return;
  ChoisirIndividu(individu);
}

// Runs at each keystroke, so a partial badge is normal: "12" on the way to "123" may match nobody
// and just clears the flat rate, or match someone else for a moment. Unlike ChoisirIndividu, it
// does not rewrite the badge field, which would disturb the typing.
void TFRemiseOrdre::BadgeKeyUp() {
  if (controleur_->Saisie == 0 || Badge->text().trimmed().isEmpty()) return;
  const bool avant = montre_;
  montre_ = false;
  controleur_->Trimestre = EditTrimestre->value();
  controleur_->NbJoursTexte = NbJours->text();
  if (!controleur_->ChoisirBadge(Badge->text())) Forfait->clear();
  NomPrenomLCB->setCurrentIndex(controleur_->Individu > 0 ? NomPrenomLCB->findData(controleur_->Individu) : 0);
  if (controleur_->Individu > 0) chargerIndividu();
  montre_ = avant;
}

void TFRemiseOrdre::NbJoursChange() {
  if (!montre_ || controleur_->Saisie == 0) return;
  controleur_->NbJoursTexte = NbJours->text();
  controleur_->Trimestre = EditTrimestre->value();
  // Without an individual there is no flat rate to value the days at, so the amount waits until
  // one is chosen.
  if (controleur_->Individu > 0) afficherMontants();
}

void TFRemiseOrdre::MontantRemiseChange() {
  if (!montre_ || controleur_->Saisie == 0) return;
  // A '.' typed becomes the workstation's separator.
  RemplacerSeparateur(MontantRemise, S("."), QLocale().decimalPoint().at(0));
  // Stored before MontantSaisi is asked, so that the answer is about the new text. A non-zero
  // amount replaces the days field by its empty panel; erasing the amount brings the field back.
  controleur_->MontantTexte = MontantRemise->text();
  const bool montant = !controleur_->MontantSaisi().isZero();
  NbJours->setVisible(!montant);
  NbJoursP->setVisible(montant);
  NbJoursP->setText(QString());
}

void TFRemiseOrdre::EditTrimestreChange() {
  if (!montre_ || controleur_->Saisie == 0) return;
  const int q = EditTrimestre->value();
  // A blank quarter is not passed on here; the next change of the days or the validation hands it
  // to the controller. Without an individual there is nothing to recompute.
  if (q < 1 || q > 3 || controleur_->Individu <= 0) return;
  controleur_->Trimestre = q;
  controleur_->NbJoursTexte = NbJours->text();
  chargerIndividu();
}

void TFRemiseOrdre::ComboRegimeClick() {
  if (!montre_ || controleur_->Saisie == 0) return;
  // The item's data is the regime's id, stored by remplirComboRegime; the text is only its name.
  controleur_->RegimeChoisi = ComboRegime->currentData().toInt();
  controleur_->NbJoursTexte = NbJours->text();
  chargerIndividu();
}

void TFRemiseOrdre::ROCollectiveClick() {
  const FabriqueFenetre* f = TrouverClasseFenetre(S("TFRemiseOrdreCollective"));
  // The dialog is found by its registered name. If that name is not registered or has no factory,
  // the button does nothing.
  if (!f || !f->Creer) return;
  // The form owns the dialog and deletes it when this method ends. The row is redrawn whatever the
  // dialog answered, as a run may have written orders.
  std::unique_ptr<QWidget> w(f->Creer(0, -1));
  if (auto* d = qobject_cast<QDialog*>(w.get())) d->exec();
  AfficherEnregistrement();
}

// ------------------------------------------------------------------ keys

bool TFRemiseOrdre::ToucheFiche(int key) {
  // The result tells the caller whether the key was used up. F3 counts as used even during an
  // entry, where the search is not opened.
  switch (key) {
    case Qt::Key_F1:
      THelp::AfficherAideID(55, true);
      return true;
    case Qt::Key_F3:
      // An order being typed stays the one shown, as the search button's.
      if (NavFrame1->Etat == 0) GuardedSlot([this] { NavFrame1RechercheClick(); })();
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------------ registration

void TFRemiseOrdre::Enregistrer() {
  // They write the same receipts and wallets.
  EnregistrerClasseFenetre(QStringLiteral("TFRemiseOrdre"),
                           Fabrique<TFRemiseOrdre>({QStringLiteral("TFEncaissement"), QStringLiteral("TFVirement")}));
}

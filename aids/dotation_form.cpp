/*
 * Builds the endowment window in code and turns its choices into one run of dotation_, the
 * TDotation it keeps as a member. The constructor creates the widgets, loads the division and
 * regime lists from two datasets it owns, and gives dotation_ callbacks that drive the label, the
 * gauge and the buttons. OK copies every choice into dotation_ and calls Executer within the
 * click, so those callbacks fire before the click returns. Annuler works on the same object during
 * that call: it raises a flag which the run picks up when it lets messages through.
 */
#include "aids/dotation_form.h"
#include "foundation/common/montant_saisi.h"
#include "app/session/droits_actions.h"
#include "aids/bourse_dm.h"
#include "app/data/listes_references.h"
#include "app/window_classes.h"
#include "foundation/common/event_loops.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/texte_utf8.h"
#include "platform/ui/push_button.h"
#include "reports/dm.h"
#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

TFDotation::TFDotation(QWidget* parent)
    : TFormModale(parent), divisions_(std::make_unique<TZylClientDataSet>()),
      regimes_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(S("FDotation"));
  setWindowTitle(S("Dotation"));
  // Both datasets are bound to the connection before the frames load their lists from them further
  // down.
  BindToGlobalConnection(*divisions_);
  BindToGlobalConnection(*regimes_);

  auto* groupeSelection = new QGroupBox(S("  Sélection des individus"), this);
  auto* selection = new QVBoxLayout(groupeSelection);
  FSelectEtablissement = new TFrameSelectIndivEtab(groupeSelection);
  FSelectEtablissement->setObjectName(S("FSelectEtablissement"));
  FSelectEtablissement->Initialiser();
  selection->addWidget(FSelectEtablissement);
  auto* ligneDivision = new QHBoxLayout;
  FSelectDivision = new TFrameSelect(groupeSelection);
  FSelectDivision->setObjectName(S("FSelectDivision"));
  ButtonDivisionsTempo = NamedPushButton(groupeSelection, "ButtonDivisionsTempo", S("..."));
  ButtonDivisionsTempo->setFixedWidth(36);
  ligneDivision->addWidget(FSelectDivision, 1);
  ligneDivision->addWidget(ButtonDivisionsTempo);
  selection->addLayout(ligneDivision);
  // Comes after FSelectDivision is created and divisions_ is bound, since it uses both.
  chargerDivisions();
  FSelectRegime = new TFrameSelect(groupeSelection);
  FSelectRegime->setObjectName(S("FSelectRegime"));
  regimes_->SetCommandText(RequeteListeRegimes());
  FSelectRegime->Initialiser(*regimes_, S("REGIME"), S("Régime"));
  selection->addWidget(FSelectRegime);
  auto* statuts = new QHBoxLayout;
  CheckBoxEleve = new QCheckBox(S("Elève"), groupeSelection);
  CheckBoxEleve->setObjectName(S("CheckBoxEleve"));
  CheckBoxEleve->setChecked(true);
  CheckBoxCommensal = new QCheckBox(S("Commensal"), groupeSelection);
  CheckBoxCommensal->setObjectName(S("CheckBoxCommensal"));
  statuts->addWidget(CheckBoxEleve);
  statuts->addWidget(CheckBoxCommensal);
  statuts->addStretch(1);
  selection->addLayout(statuts);

  auto* choix = new QHBoxLayout;
  RadioGroupBoursier = new QGroupBox(S("Boursiers"), this);
  RadioGroupBoursier->setObjectName(S("RadioGroupBoursier"));
  GroupeBoursier = new QButtonGroup(this);
  auto* boursiers = new QVBoxLayout(RadioGroupBoursier);
  const QStringList libellesBoursiers{S("Tous"), S("boursiers"), S("non boursiers")};
  // The button's id is its index, and ValiderClick passes that id on as TDotation::Boursier: 0 for
  // everyone, 1 for scholarship holders, 2 for the others. Reordering the labels would therefore
  // change the filter, not just the display.
  for (int i = 0; i < libellesBoursiers.size(); ++i) {
    auto* r = new QRadioButton(libellesBoursiers[i], RadioGroupBoursier);
    r->setObjectName(S("RadioBoursier%1").arg(i));
    GroupeBoursier->addButton(r, i);
    boursiers->addWidget(r);
  }
  GroupeBoursier->button(0)->setChecked(true);
  boursiers->addStretch(1);
  RadioGroupService = new QGroupBox(S("Service"), this);
  RadioGroupService->setObjectName(S("RadioGroupService"));
  GroupeService = new QButtonGroup(this);
  auto* services = new QVBoxLayout(RadioGroupService);
  // The id is the index in TDotation::Services(), which is what TDotation::Service expects. No
  // button is checked at the start, so checkedId() gives -1 until the user picks one.
  for (int i = 0; i < TDotation::Services().size(); ++i) {
    auto* r = new QRadioButton(TDotation::Services()[i].Libelle, RadioGroupService);
    r->setObjectName(S("RadioService%1").arg(i));
    GroupeService->addButton(r, i);
    services->addWidget(r);
  }
  choix->addWidget(RadioGroupBoursier, 1);
  choix->addWidget(RadioGroupService, 1);

  auto* groupeMontant = new QGroupBox(this);
  auto* formulaire = new QFormLayout(groupeMontant);
  EditMontant = new TZylCurrencyEdit(groupeMontant);
  EditMontant->setObjectName(S("EditMontant"));
  EditMontant->SetAuCentime(true);
  EditReference = new QLineEdit(groupeMontant);
  EditReference->setObjectName(S("EditReference"));
  // Every receipt keeps it in FINANCES.REFERENCE: no more is typed than
  // the column holds.
  EditReference->setMaxLength(34);
  formulaire->addRow(S("Montant"), EditMontant);
  formulaire->addRow(S("Référence"), EditReference);

  Gauge = new QProgressBar(this);
  Gauge->setObjectName(S("Gauge"));
  // Stays hidden until a run reports a position of 0 or more.
  Gauge->hide();
  LabelMessage = new QLabel(this);
  LabelMessage->setObjectName(S("LabelMessage"));
  ButtonOK = NamedPushButton(this, "Valider", S("OK"));
  ButtonAnnuler = NamedPushButton(this, "Annuler", S("   Annuler"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("   Fermer"));
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(LabelMessage, 1);
  boutons->addWidget(ButtonOK);
  boutons->addWidget(ButtonAnnuler);
  boutons->addWidget(ButtonFermer);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(groupeSelection);
  layout->addLayout(choix);
  layout->addWidget(groupeMontant);
  layout->addWidget(Gauge);
  layout->addLayout(boutons);
  resize(560, 560);

  // "Annuler" stops the run; nothing else takes input meanwhile.
  dotation_.TraiterMessages = [this] { RunPendingEventsAnswering(ButtonAnnuler); };
  dotation_.AfficherLignes = [](const QStringList& lignes, const QString& legende, const QString& message) {
    AfficherResultatLignes(lignes, legende, message);
  };
  // This callback and the two after it capture the window; they are held by dotation_, a member of
  // that window, and go away with it.
  dotation_.EtatChange = [this](const QString& texte) { LabelMessage->setText(texte); };
  // -1 hides the gauge and is not passed to setValue, as it lies outside the bar's range of 0 to
  // 100.
  dotation_.Jauge = [this](int position) {
    Gauge->setVisible(position >= 0);
    if (position >= 0) Gauge->setValue(position);
  };
  // Override cursors form a stack, so one is pushed when none is set: two calls with true still
  // need a single call with false to bring the normal cursor back.
  dotation_.EnCours = [this](bool enCours) {
    ButtonOK->setEnabled(!enCours);
    ButtonFermer->setEnabled(!enCours);
    // Annuler stays enabled in both states, as it is the button that can stop a run in progress.
    ButtonAnnuler->setEnabled(true);
    if (enCours && !QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!enCours && QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  };
  connect(ButtonOK, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(ButtonAnnuler, &QPushButton::clicked, this, [this] { AnnulerClick(); });
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(2); });
  connect(ButtonDivisionsTempo, &QPushButton::clicked, this, GuardedSlot([this] { ButtonDivisionsTempoClick(); }));
}

// Defined here because the header just forward-declares TZylClientDataSet, and unique_ptr needs
// the complete type to delete it.
TFDotation::~TFDotation() = default;

// Runs at construction and again after the display choice changes, hence the Close before the new
// command text and the renewed Initialiser of the frame. Without a DM the plain list of divisions
// is used.
void TFDotation::chargerDivisions() {
  QString sql = RequeteListeDivisions();
  if (TDM* dm = DM()) dm->GetSQLDivisions(sql);
  divisions_->Close();
  divisions_->SetCommandText(sql);
  FSelectDivision->Initialiser(*divisions_, S("DIVISION"), S("Division"));
}

// The list is reloaded when the choice returns true; a refusal, or no DM, leaves it and the
// current selection as they are.
void TFDotation::ButtonDivisionsTempoClick() {
  if (TDM* dm = DM(); dm && dm->ChoisirAffichageDivisionsTempo(this)) chargerDivisions();
}

// Joins the non-empty conditions of the three frames. With no establishment condition, a division
// condition A and a regime condition B give "A AND B"; with none at all the result is empty. No
// parentheses are added, so each fragment has to stand on its own beside an AND.
QString TFDotation::ConditionSelection() const {
  QString condition = FSelectEtablissement->GetSQLCondition(false);
  for (const TFrameSelect* f : {static_cast<const TFrameSelect*>(FSelectDivision), static_cast<const TFrameSelect*>(FSelectRegime)}) {
    const QString c = f->GetSQLCondition(false);
    if (c.isEmpty()) continue;
    condition = condition.isEmpty() ? c : condition + S(" AND ") + c;
  }
  return condition;
}

// Overwrites every choice at each click, because dotation_ outlives a run and would otherwise keep
// the previous values.
void TFDotation::ValiderClick() {
  // Lives until the end of the function, so it spans the whole run and not just the reading of the
  // choices.
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  dotation_.ConditionSelection = ConditionSelection();
  dotation_.Eleve = CheckBoxEleve->isChecked();
  dotation_.Commensal = CheckBoxCommensal->isChecked();
  // checkedId() is -1 when nothing is checked, which is taken as 0, "Tous".
  dotation_.Boursier = GroupeBoursier->checkedId() < 0 ? 0 : GroupeBoursier->checkedId();
  dotation_.Echelon = BourseDM() && BourseDM()->UseEchelon();
  // Here -1 is passed on unchanged: Executer answers it with its own message.
  dotation_.Service = GroupeService->checkedId();
  // A text that is no amount is refused on the edit, never run as nought.
  dotation_.Montant = MontantSaisiControle(EditMontant, EditMontant->text());
  // Trimmed so that a blank text counts as empty, in which case the log formats the amount itself.
  dotation_.MontantTexte = EditMontant->text().trimmed();
  dotation_.Reference = EditReference->text();
  dotation_.Executer();
}

// Just raises the flag and returns; the run stops when it next looks at it, and Executer then
// returns false.
void TFDotation::AnnulerClick() { dotation_.ArretDemande = true; }

void EnregistrerFDotation() { EnregistrerDialogue<TFDotation>("TFDotation"); }

/*
 * Turns the dialog's controls into a TChoixVirement, hands it to the run object it owns and shows
 * what came of it. The constructor takes the default choices from virement_ first, fills the lists
 * from them and then ties the run's two callbacks to the result window and the simulation box. OK
 * copies the controls into virement_->Choix and starts Executer; the ">>" button shows the last
 * result again and stays hidden until there is one.
 */
#include "finance/virement_auto_form.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "individuals/selection/selection_frames.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

// The object name repeats the member's name, so the control can be found by it; the parent owns
// the box.
QComboBox* combo(QWidget* parent, const char* nom) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(nom));
  return c;
}

// The item data is the wallet's Forfait flag, which Choix() reads back, so the shown text is free
// to change. The index in the last line depends on the order of the two items.
void remplirForfaitTicket(QComboBox* c, bool forfait) {
  c->addItem(QStringLiteral("Forfait"), true);
  c->addItem(QStringLiteral("Ticket"), false);
  c->setCurrentIndex(forfait ? 0 : 1);
}

// The current year - 2 to + 1, shown "2024/2025".
void remplirAnnees(QComboBox* c, int courante) {
  // With 2024 as the current year the list runs from 2022/2023 to 2025/2026. The item data is the
  // first year alone, as TChoixVirement takes it.
  for (int an = courante - 2; an <= courante + 1; ++an)
    c->addItem(QString::number(an) + QLatin1Char('/') + QString::number(an + 1), an);
  c->setCurrentIndex(c->findData(courante));
}

// findData turns quarter 2 into index 1; a value outside 1 to 3 gives -1, which leaves nothing
// selected.
void remplirTrimestres(QComboBox* c, int courant) {
  for (int t = 1; t <= 3; ++t) c->addItem(QStringLiteral("T") + QString::number(t), t);
  c->setCurrentIndex(c->findData(courant));
}

}  // namespace

TFVirementAuto::TFVirementAuto(QWidget* parent, std::unique_ptr<TVirementAuto> virement)
    : TFormModale(parent), virement_(virement ? std::move(virement) : std::make_unique<TVirementAuto>()) {
  setObjectName(QStringLiteral("FVirementAuto"));
  setWindowTitle(QStringLiteral("Virement automatique"));
  // Also overwrites the choices of a run passed in by the caller, so they cannot be preset that
  // way.
  virement_->ChoixParDefaut();
  const TChoixVirement defaut = virement_->Choix;

  auto* texte = new QLabel(TVirementAuto::TexteExplicatif().join(QLatin1Char('\n')), this);
  texte->setObjectName(QStringLiteral("LabelExplication"));

  auto* groupeSelection = new QGroupBox(QStringLiteral("Individus"), this);
  FrameSelectIndiv = new TFrameSelectIndivListBoxEtabDivisionRegime(groupeSelection);
  FrameSelectIndiv->setObjectName(QStringLiteral("FrameSelectIndiv"));
  // Every status is reached (a commensal's ticket is covered as a pupil's):
  // the page is hidden, no status chosen.
  FrameSelectIndiv->Pages->setTabVisible(FrameSelectIndiv->Pages->indexOf(FrameSelectIndiv->ListeStatuts), false);
  (new QVBoxLayout(groupeSelection))->addWidget(FrameSelectIndiv);

  auto* groupeComptes = new QGroupBox(QStringLiteral("Comptes"), this);
  auto* grille = new QGridLayout(groupeComptes);
  comboFTFrom = combo(groupeComptes, "comboFTFrom");
  comboFTTo = combo(groupeComptes, "comboFTTo");
  comboAnFrom = combo(groupeComptes, "comboAnFrom");
  comboAnTo = combo(groupeComptes, "comboAnTo");
  comboTrimFrom = combo(groupeComptes, "comboTrimFrom");
  comboTrimTo = combo(groupeComptes, "comboTrimTo");
  // The two wallet kinds are fixed here and have to agree with the defaults of TChoixVirement,
  // while years and quarters come from the run.
  remplirForfaitTicket(comboFTFrom, true);
  remplirForfaitTicket(comboFTTo, false);
  remplirAnnees(comboAnFrom, defaut.AnFrom);
  remplirAnnees(comboAnTo, defaut.AnTo);
  remplirTrimestres(comboTrimFrom, defaut.TrimFrom);
  remplirTrimestres(comboTrimTo, defaut.TrimTo);
  grille->addWidget(new QLabel(QStringLiteral("DE :"), groupeComptes), 0, 0);
  grille->addWidget(comboFTFrom, 0, 1);
  grille->addWidget(comboAnFrom, 0, 2);
  grille->addWidget(comboTrimFrom, 0, 3);
  grille->addWidget(new QLabel(QStringLiteral("VERS :"), groupeComptes), 1, 0);
  grille->addWidget(comboFTTo, 1, 1);
  grille->addWidget(comboAnTo, 1, 2);
  grille->addWidget(comboTrimTo, 1, 3);
  grille->addWidget(new QLabel(QStringLiteral("Motif :"), groupeComptes), 2, 0);
  EditMotif = new QLineEdit(groupeComptes);
  EditMotif->setObjectName(QStringLiteral("EditMotif"));
  // The width of FINANCES.REFERENCE; TraiterIndividu cuts a longer reason to the same length.
  EditMotif->setMaxLength(34);
  grille->addWidget(EditMotif, 2, 1, 1, 3);
  CheckBoxSimulation = new QCheckBox(QStringLiteral("Simulation"), groupeComptes);
  CheckBoxSimulation->setObjectName(QStringLiteral("CheckBoxSimulation"));
  // Ticked at first, so OK only simulates unless the user unticks it or agrees to the real run
  // afterwards.
  CheckBoxSimulation->setChecked(true);
  grille->addWidget(CheckBoxSimulation, 3, 1);

  PanelDisplayResult = new QWidget(this);
  PanelDisplayResult->setObjectName(QStringLiteral("PanelDisplayResult"));
  auto* panneau = new QHBoxLayout(PanelDisplayResult);
  panneau->setContentsMargins(0, 0, 0, 0);
  panneau->addWidget(new QLabel(QStringLiteral("Résultat"), PanelDisplayResult));
  ButtonDisplayResult = NamedPushButton(PanelDisplayResult, "ButtonDisplayResult", QStringLiteral(">>"));
  panneau->addWidget(ButtonDisplayResult);
  PanelDisplayResult->hide();

  ButtonOK = NamedPushButton(this, "ButtonOK", QStringLiteral("OK"));
  ButtonAnnuler = NamedPushButton(this, "ButtonAnnuler", QStringLiteral("Annuler"));
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(PanelDisplayResult);
  boutons->addStretch(1);
  boutons->addWidget(ButtonOK);
  boutons->addWidget(ButtonAnnuler);

  auto* droite = new QVBoxLayout;
  droite->addWidget(texte);
  droite->addWidget(groupeComptes);
  droite->addStretch(1);
  auto* haut = new QHBoxLayout;
  haut->addWidget(groupeSelection, 1);
  haut->addLayout(droite);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(haut, 1);
  layout->addLayout(boutons);
  resize(1080, 560);

  virement_->AfficherLignes = [](const QStringList& lignes, const QString& legende, const QString& message) {
    AfficherResultatLignes(lignes, legende, message);
  };
  // Follows the switch made by AfficherResultat. Otherwise the box would still show a simulation,
  // and the next OK would turn it on again through Choix().
  virement_->SimulationChangee = [this](bool simulation) { CheckBoxSimulation->setChecked(simulation); };
  // ValiderClick rethrows, for instance after a cancel, so its exceptions end in the guarded slot
  // and not in Qt's event loop.
  connect(ButtonOK, &QPushButton::clicked, this, GuardedSlot([this] { ValiderClick(); }));
  connect(ButtonDisplayResult, &QPushButton::clicked, this, GuardedSlot([this] { ButtonDisplayResultClick(); }));
  connect(ButtonAnnuler, &QPushButton::clicked, this, [this] { SetModalResult(2); });
}

TFVirementAuto::~TFVirementAuto() = default;

bool TFVirementAuto::IsSimulation() const { return CheckBoxSimulation->isChecked(); }

// With nothing selected, currentData() is an invalid QVariant and toInt() makes it 0.
TChoixVirement TFVirementAuto::Choix() const {
  TChoixVirement c;
  c.ForfaitFrom = comboFTFrom->currentData().toBool();
  c.AnFrom = comboAnFrom->currentData().toInt();
  c.TrimFrom = comboTrimFrom->currentData().toInt();
  c.ForfaitTo = comboFTTo->currentData().toBool();
  c.AnTo = comboAnTo->currentData().toInt();
  c.TrimTo = comboTrimTo->currentData().toInt();
  c.Motif = EditMotif->text();
  c.Simulation = IsSimulation();
  return c;
}

void TFVirementAuto::ValiderClick() {
  // Held in a local so that it covers the whole run, questions and result included.
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  virement_->Choix = Choix();
  try {
    virement_->Executer(FrameSelectIndiv->GetSQLCondition(false), FrameSelectIndiv->IsAllSelected());
  } catch (...) {
    // A cancelled run throws but still has lines to look at, so the panel is updated on this way
    // out too.
    PanelDisplayResult->setVisible(virement_->ResultatDisponible());
    throw;
  }
  PanelDisplayResult->setVisible(virement_->ResultatDisponible());
}

// Passing false shows the result again without saving another log.
void TFVirementAuto::ButtonDisplayResultClick() { virement_->AfficherResultat(false); }

// The transfers move the wallets the other windows show: its openers close
// every other window first.
void EnregistrerFVirementAuto() { EnregistrerDialogue<TFVirementAuto>("TFVirementAuto", true); }

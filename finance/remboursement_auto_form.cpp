/*
 * Builds the modal dialog that gathers the refund choices and turns them into one run. The
 * constructor creates the controls and reads the payment modes once, and Choix() later copies the
 * state of the controls into a plain structure. ValiderClick() hands that structure to
 * TRemboursementAuto together with the two result windows, and routes the run's progress to the
 * gauge and label. The free clause can be entered from the box or from its button. Both ways pass
 * the password hook and share clause_ and basculeInterne_, which keep the tick and the text in
 * agreement.
 */
#include "finance/remboursement_auto_form.h"
#include "app/session/droits_actions.h"
#include "app/data/cdm2.h"
#include "app/session/form_pass.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/memo_info_form.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/texte_utf8.h"
#include "platform/base/user_interaction.h"
#include "platform/data/field.h"
#include "foundation/ui/progression_fenetre.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// The order must follow PositionRemboursement, because the row number in the list becomes the
// index in Services: "Cafétéria" is row 3, the value of Cafeteria.
const char* const kServices[] = {"Restauration forfait", "Restauration ticket", "Produits annexes", "Cafétéria",
                                 "Photocopie"};

}  // namespace

// The leading :: reaches the program's global function. Inside this initializer the bare name
// would find the static member being defined.
std::function<bool()> TFRemboursementAuto::DemanderMotPasse = [] { return ::DemanderMotPasse(QString()); };

// The clause is both input and output: it fills the memo, and it is replaced only when the user
// does not cancel, so a caller's text survives a false return.
std::function<bool(QString&)> TFRemboursementAuto::EditerClause = [](QString& clause) {
  TFMemoInfo memo;
  memo.SetMessage(S("Rentrer la clause SQL Where (Sans le mot \"Where\") pour sélectionner des individus et cliquer "
                    "sur \"fermer\". Cette clause s'ajoute aux autres clauses de sélections des individus"));
  memo.MemoInfos->setPlainText(clause);
  memo.exec();
  if (memo.Resultat() == TFMemoInfo::Annule) return false;
  // Line breaks become spaces, so a clause typed over several lines is handed on as one line of
  // SQL.
  clause = memo.MemoInfos->toPlainText().split(QLatin1Char('\n')).join(QLatin1Char(' '));
  return true;
};

TFRemboursementAuto::TFRemboursementAuto(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FRemboursementAuto"));
  setWindowTitle(S("Remboursements"));
  auto* l = new QVBoxLayout(this);

  FrameSelectIndiv = new TFrameSelectIndivListBoxEtabDivisionRegime(this);
  FrameSelectIndiv->setObjectName(QStringLiteral("FrameSelectIndiv"));
  // The statuses are chosen by the two boxes below.
  FrameSelectIndiv->Pages->setTabVisible(FrameSelectIndiv->Pages->indexOf(FrameSelectIndiv->ListeStatuts), false);
  l->addWidget(FrameSelectIndiv, 1);

  auto* statuts = new QHBoxLayout;
  CBEleve = new QCheckBox(S("Elève"), this);
  CBEleve->setObjectName(QStringLiteral("CBEleve"));
  CBCommensal = new QCheckBox(S("Commensal"), this);
  CBCommensal->setObjectName(QStringLiteral("CBCommensal"));
  CheckBoxBoursier = new QCheckBox(S("Seulement les boursiers"), this);
  CheckBoxBoursier->setObjectName(QStringLiteral("CheckBoxBoursier"));
  CheckBoxAutreSelect = new QCheckBox(S("Autre sélection"), this);
  CheckBoxAutreSelect->setObjectName(QStringLiteral("CheckBoxAutreSelect"));
  ButtonAutreSelect = new QPushButton(S("..."), this);
  ButtonAutreSelect->setObjectName(QStringLiteral("ButtonAutreSelect"));
  ButtonAutreSelect->setFixedWidth(32);
  statuts->addWidget(CBEleve);
  statuts->addWidget(CBCommensal);
  statuts->addSpacing(16);
  statuts->addWidget(CheckBoxBoursier);
  statuts->addStretch(1);
  statuts->addWidget(CheckBoxAutreSelect);
  statuts->addWidget(ButtonAutreSelect);
  l->addLayout(statuts);

  auto* groupeServices = new QGroupBox(S("Porte-monnaie à rembourser"), this);
  auto* ls = new QVBoxLayout(groupeServices);
  ServicesListBox = new QListWidget(groupeServices);
  ServicesListBox->setObjectName(QStringLiteral("ServicesListBox"));
  // Three columns over two rows, never scrolled.
  ServicesListBox->setFlow(QListView::LeftToRight);
  ServicesListBox->setWrapping(true);
  ServicesListBox->setResizeMode(QListView::Adjust);
  ServicesListBox->setGridSize(QSize(190, 24));
  ServicesListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ServicesListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (const char* s : kServices) {
    auto* item = new QListWidgetItem(S(s), ServicesListBox);
    // The flag lets the user toggle the item; the check state set next is what makes Qt draw a box
    // at all.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // Two rows of 24 pixels plus the frame and a margin: with a frame 1 pixel wide, 48 + 2 + 4 = 54.
  // The scroll bars are off, so a sixth row of height or a seventh service would need these
  // figures changed with the grid size.
  ServicesListBox->setFixedHeight(2 * 24 + 2 * ServicesListBox->frameWidth() + 4);
  ServicesListBox->setMinimumWidth(3 * 190 + 2 * ServicesListBox->frameWidth() + 4);
  ls->addWidget(ServicesListBox);
  l->addWidget(groupeServices);

  auto* motif = new QHBoxLayout;
  motif->addWidget(new QLabel(S("Motif du remboursement"), this));
  EditMotif = new QLineEdit(this);
  EditMotif->setObjectName(QStringLiteral("EditMotif"));
  // Typing stops at 34 characters, the length to which the run also cuts the reason when it stores
  // it as the reference. Choix() trims afterwards, so outer blanks count towards the limit here.
  EditMotif->setMaxLength(34);
  motif->addWidget(EditMotif, 1);
  l->addLayout(motif);

  PanelMode = new QGroupBox(S("Type de remboursement"), this);
  PanelMode->setObjectName(QStringLiteral("PanelMode"));
  auto* lm = new QGridLayout(PanelMode);
  RadioResponsable = new QRadioButton(S("Remboursement au \"responsable bourse\""), PanelMode);
  RadioModeDefini = new QRadioButton(S("Remboursement sur un mode de réglement défini"), PanelMode);
  // Both radio buttons have PanelMode as parent, which makes them exclude each other; checking one
  // here gives the pair its starting state.
  RadioResponsable->setChecked(true);
  ComboMode = new QComboBox(PanelMode);
  ComboMode->setObjectName(QStringLiteral("ComboMode"));
  ComboMode->setMinimumWidth(200);
  lm->addWidget(RadioResponsable, 0, 0);
  lm->addWidget(RadioModeDefini, 1, 0);
  lm->addWidget(ComboMode, 1, 1);
  lm->setColumnStretch(2, 1);
  l->addWidget(PanelMode);
  {
    // The payment modes of the central module's list.
    TZylClientDataSet modes;
    // The dataset has to be bound to the connection before OpenSQL. It lives only in this block,
    // as the combo box keeps its own copy of the rows.
    BindToGlobalConnection(modes);
    modes.OpenSQL(TRemboursementAuto::RequeteModes());
    // The user reads field 1, the designation. Field 0, the ID, travels as item data and comes
    // back as Mode in Choix().
    for (modes.First(); !modes.Eof(); modes.Next())
      ComboMode->addItem(modes.Fields(1).AsString(), modes.Fields(0).AsInteger());
  }
  // Set by hand because the toggled signal that normally drives this visibility is connected
  // further down.
  ComboMode->setVisible(false);
  // Without a settings object the group stays hidden. Choix() tests isHidden(), which follows this
  // explicit choice even before the dialog is shown, when isVisible() would still be false.
  PanelMode->setVisible(GlobalIni() && GlobalIni()->RemboursementAutoDisplayMode);

  CheckBoxSimul = new QCheckBox(S("Simulation"), this);
  CheckBoxSimul->setObjectName(QStringLiteral("CheckBoxSimul"));
  CheckBoxSimul->setChecked(true);
  l->addWidget(CheckBoxSimul);

  labelInfo = new QLabel(this);
  labelInfo->setObjectName(QStringLiteral("labelInfo"));
  Gauge1 = new QProgressBar(this);
  Gauge1->setObjectName(QStringLiteral("Gauge1"));
  Gauge1->setRange(0, 100);
  Gauge1->hide();
  l->addWidget(labelInfo);
  l->addWidget(Gauge1);

  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  BtnOK = new QPushButton(S("OK"), this);
  BtnOK->setObjectName(QStringLiteral("Valider"));
  BtnAnnuler = new QPushButton(S("Annuler"), this);
  BtnAnnuler->setObjectName(QStringLiteral("Annuler"));
  boutons->addWidget(BtnOK);
  boutons->addWidget(BtnAnnuler);
  l->addLayout(boutons);

  // The connections come after the initial states are set, so no handler runs during construction.
  connect(BtnOK, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(BtnAnnuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(ButtonAutreSelect, &QPushButton::clicked, this, GuardedClick([this] { ButtonAutreSelectClick(); }));
  connect(CheckBoxAutreSelect, &QCheckBox::toggled, this, GuardedSlot([this](bool c) { autreSelectionBasculee(c); }));
  // toggled fires both when this button is checked and when the other one unchecks it, so one
  // connection covers both directions.
  connect(RadioModeDefini, &QRadioButton::toggled, this, [this] { RadioGroupModeClick(); });
  resize(640, 620);
}

TFRemboursementAuto::~TFRemboursementAuto() = default;

void TFRemboursementAuto::RadioGroupModeClick() { ComboMode->setVisible(RadioModeDefini->isChecked()); }

void TFRemboursementAuto::autreSelectionBasculee(bool coche) {
  // ButtonAutreSelectClick() ticks the box after asking for the password itself; without this test
  // the resulting signal would ask a second time.
  if (basculeInterne_) return;
  // The free clause is the administrator's: unticking is free, ticking
  // asks for his password, and the box never stands for an empty clause.
  auto cocher = [this](bool c) {
    basculeInterne_ = true;
    CheckBoxAutreSelect->setChecked(c);
    basculeInterne_ = false;
  };
  // Unticking keeps clause_, so a later tick finds it again once the password is accepted.
  if (!coche) return;
  if (!DemanderMotPasse()) {
    cocher(false);
    return;
  }
  // The editor opens only when there is no clause yet; an existing one is taken back as it is and
  // is changed through the button.
  if (clause_.trimmed().isEmpty()) {
    QString clause = clause_;
    if (EditerClause(clause)) clause_ = clause.trimmed();
  }
  // Leaving the editor without a clause lands here with clause_ empty, which unticks the box the
  // user has just ticked.
  cocher(!clause_.isEmpty());
}

// Unlike the box, the button opens the editor even when a clause exists. A refused password
// unticks the box but keeps the text, while a cancelled edit changes neither.
void TFRemboursementAuto::ButtonAutreSelectClick() {
  if (!DemanderMotPasse()) {
    basculeInterne_ = true;
    CheckBoxAutreSelect->setChecked(false);
    basculeInterne_ = false;
    return;
  }
  QString clause = clause_;
  if (!EditerClause(clause)) return;
  clause_ = clause.trimmed();
  basculeInterne_ = true;
  CheckBoxAutreSelect->setChecked(!clause_.isEmpty());
  basculeInterne_ = false;
}

TChoixRemboursement TFRemboursementAuto::Choix() const {
  TChoixRemboursement c;
  FrameSelectIndiv->GetConditionListes(c.ConditionListes);
  c.Eleve = CBEleve->isChecked();
  c.Commensal = CBCommensal->isChecked();
  c.Boursiers = CheckBoxBoursier->isChecked();
  c.AutreSelection = CheckBoxAutreSelect->isChecked();
  // The clause is passed on only while the box is ticked, although clause_ may still hold one.
  c.ClauseAutreSelection = c.AutreSelection ? clause_ : QString();
  // The loop relies on the list having Nombre rows, since item(i) returns null past the end.
  for (int i = 0; i < PositionRemboursement::Nombre; ++i)
    c.Services[std::size_t(i)] = ServicesListBox->item(i)->checkState() == Qt::Checked;
  c.Motif = EditMotif->text().trimmed();
  // Without the group the guardian is always paid.
  c.Mode = !PanelMode->isHidden() && RadioModeDefini->isChecked() && ComboMode->currentIndex() >= 0
               ? ComboMode->currentData().toInt()
               : -1;
  c.Simulation = CheckBoxSimul->isChecked();
  return c;
}

// Being static, it can serve as a callback without a dialog instance. exec() returns only once the
// window is closed, so the run waits for the reader.
void TFRemboursementAuto::afficherListe(const QString& titre, const QString& message, const QStringList& lignes) {
  TFRichEditInfo f;
  f.setWindowTitle(S("Résultat"));
  f.SetInfoTitre(titre);
  f.SetMessage(message);
  f.AjouterLignes(lignes);
  f.exec();
}

void TFRemboursementAuto::ValiderClick() {
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Modifier);
  ServicesRemboursement s;
  s.AfficherListe = &TFRemboursementAuto::afficherListe;
  s.AfficherResultat = [](const QStringList& lignes, const QString& caption, const QString& message) {
    AfficherResultatLignes(lignes, caption, message);
  };
  TRemboursementAuto run(s);
  // The current interaction is read before portee receives this one. Locals are destroyed in
  // reverse order, so portee ends before the object it points to.
  ProgressionFenetre progression(UserInteraction::get(), *Gauge1, *labelInfo);
  ScopedUserInteraction portee(&progression);
  // The controls are read once, before the run starts. A simulation, a "no", a run without refunds
  // or a raised error leaves the dialog open with its choices.
  if (run.Executer(Choix()) == TRemboursementAuto::Issue::Termine) SetModalResult(ModalResult::mrOk);
}

// A run reads and writes every individual's wallets: its openers close
// every other window first.
void EnregistrerFenetresRemboursements() { EnregistrerDialogue<TFRemboursementAuto>("TFRemboursementAuto", true); }

/*
 * Drives an import wizard in six steps: the file, the school, the divisions and regimes, the first
 * badge number, the fields to update, then the launch. "Suivant" passes through quitterEtape,
 * which checks or saves what the step holds before afficherEtape shows the next one.
 * etapesPassees_ remembers how far the user has got, and Resume turns the confirmed choices into
 * the text beside the steps. The regime grid, its combo and its check box edit the entries of
 * regimesFichier, matched by row number. During an import, ExecutionImport turns the "Précédent"
 * button into "Stop", then into "Fermer", while the progress callbacks let that button answer.
 */
#include "exchange/assistant_import_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/ui/push_button.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {
QLabel* titreEtape(QWidget* parent, const QString& texte) {
  auto* l = new QLabel(texte, parent);
  QFont f = l->font();
  f.setBold(true);
  // Scales the inherited size instead of fixing one, so the title follows the application's font:
  // 10 points become 12.
  f.setPointSizeF(f.pointSizeF() * 1.2);
  l->setFont(f);
  return l;
}
}  // namespace

TAssistantImportForm::TAssistantImportForm(QWidget* parent, SqlConnection* connexion)
    : TFormModale(parent), connexion_(connexion) {
  // The filter is a default that the "..." button's dialog reads at the time of the click, so a
  // value set after construction still takes effect.
  filtreFichier_ = QStringLiteral("Fichier csv (*.csv);;All files (*.*)");
  // The widgets must exist before the lists and the badge number are loaded into them below.
  construire();
  // The establishments, with the provisional one in the window only.
  try {
    etablissements_ = AssistantSiecle::Etablissements(connexion_);
  } catch (const std::exception& e) {
    // The window still opens after a failed read. The list is then empty, etablissementChoisi
    // returns -1 and the second step can't be left.
    AfficheMessageErreur(MessageException(e));
  }
  {
    // The first item added would select itself and copy its code into the
    // edit: nothing is chosen until the workstation's code or the user is.
    const QSignalBlocker bloque(ListeEtablissement);
    // The combo's rows follow the order of etablissements_, since etablissementChoisi and
    // ListeEtablissementChange use the row number as an index into that vector. Sorting or
    // filtering the combo alone would select the wrong school.
    for (const EtablissementSiecle& e : etablissements_) ListeEtablissement->addItem(e.designation);
    ListeEtablissement->setCurrentIndex(-1);
  }
  // The first badge.
  try {
    // The clamp repeats the range given to EditBadge in etapeBadges: a proposal of 0 becomes 1,
    // and one of 950000 becomes 899999. Both places must change together.
    EditBadge->setValue(std::clamp(AssistantSiecle::PremierBadge(connexion_), 1, 899999));
  } catch (const std::exception&) {
    // A failed read is not reported here: 1 is merely a starting value, which the user can change
    // in the fourth step.
    EditBadge->setValue(1);
  }
  // ButtonChoixDivisionClick opens its selection window through this callable and takes anything
  // but mrOk as a cancellation. A replacement must keep that convention.
  ChoisirDivisions = [](TFormSelection& f) { return f.Choisir(); };
  AfficherLog = [](const QStringList& lignes) {
    TFRichEditInfo::AfficherLignes(lignes, QStringLiteral("Log de l'importation"),
                                   QStringLiteral("Des problèmes sont intervenus lors de l'importation"));
  };
  Pages->setCurrentIndex(0);
}

TAssistantImportForm::~TAssistantImportForm() = default;

// An empty text hides the label as well as clearing it, so an unused note takes no room in its
// layout.
void TAssistantImportForm::note(QLabel* label, const QString& texte) {
  label->setText(texte);
  label->setVisible(!texte.isEmpty());
}

// Builds the pages first, then the summary and the buttons, and connects the signals last.
// brancher needs the widgets of both earlier stages, and AfficherResume, which many of its slots
// call, writes into MemoResume.
void TAssistantImportForm::construire() {
  setWindowTitle(QStringLiteral("Importation SCONET"));
  Pages = new QStackedWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  // The order of these calls fixes the step numbers, from 0 for the file to 5 for the launch.
  // quitterEtape, Resume and the tests on step 5 rely on those numbers, so moving or inserting a
  // page means revising them too.
  Pages->addWidget(etapeFichier());
  Pages->addWidget(etapeEtablissement());
  Pages->addWidget(etapeRegimes());
  Pages->addWidget(etapeBadges());
  Pages->addWidget(etapeRubriques());
  Pages->addWidget(etapeLancement());
  construireDisposition();
  brancher();
}

// Step 1: the file, the wizard's options and the loading's progress.
QWidget* TAssistantImportForm::etapeFichier() {
  auto* p1 = new QWidget(Pages);
  LabelFichier = new QLabel(p1);
  EditFichier = new QLineEdit(p1);
  EditFichier->setObjectName(QStringLiteral("EditFichier"));
  ButtonParcourir = NamedPushButton(p1, "ButtonParcourir", QStringLiteral("..."));
  ButtonParcourir->setMaximumWidth(40);
  // The wizard puts its options in the panel's row.
  PanelOptions = new QGroupBox(QStringLiteral("Options"), p1);
  PanelOptions->setObjectName(QStringLiteral("PanelOptions"));
  new QHBoxLayout(PanelOptions);
  LabelChargement = new QLabel(p1);
  ProgressChargement = new QProgressBar(p1);
  // Hidden until lireFichier shows it for the time of a load.
  ProgressChargement->setVisible(false);
  {
    auto* l = new QVBoxLayout(p1);
    l->addWidget(titreEtape(p1, QStringLiteral("Etape 1")));
    l->addWidget(LabelFichier);
    auto* h = new QHBoxLayout;
    h->addWidget(EditFichier, 1);
    h->addWidget(ButtonParcourir);
    l->addLayout(h);
    l->addWidget(PanelOptions);
    l->addStretch(1);
    l->addWidget(LabelChargement);
    l->addWidget(ProgressChargement);
  }
  return p1;
}

// Step 2: the school and its kind.
QWidget* TAssistantImportForm::etapeEtablissement() {
  auto* p2 = new QWidget(Pages);
  ListeEtablissement = new QComboBox(p2);
  ListeEtablissement->setObjectName(QStringLiteral("ListeEtablissement"));
  CodeEtablissement = new QLineEdit(p2);
  CodeEtablissement->setObjectName(QStringLiteral("CodeEtablissement"));
  CodeEtablissement->setMaximumWidth(40);
  // Routes the edit's focus and key events through eventFilter, which empties the field on entry
  // and limits typing to one character.
  CodeEtablissement->installEventFilter(this);
  auto* type = GroupeType = new QGroupBox(QStringLiteral("Type d'établissement"), p2);
  RadioCollege = new QRadioButton(QStringLiteral("Collège"), type);
  RadioLycee = new QRadioButton(QStringLiteral("Lycée"), type);
  // Gives the pair a default, kept when the chosen establishment has no known type. It is set
  // before brancher connects the radio buttons, so no summary is refreshed while MemoResume
  // doesn't exist yet.
  RadioLycee->setChecked(true);
  NoteEtablissement = new QLabel(p2);
  NoteType = new QLabel(p2);
  for (QLabel* n : {NoteEtablissement, NoteType}) {
    n->setWordWrap(true);
    n->setVisible(false);
  }
  {
    auto* t = new QHBoxLayout(type);
    t->addWidget(RadioCollege);
    t->addWidget(RadioLycee);
    t->addStretch(1);
    auto* l = new QVBoxLayout(p2);
    l->addWidget(titreEtape(p2, QStringLiteral("Etape 2")));
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Etablissement"), ListeEtablissement);
    f->addRow(QStringLiteral("Code établissement"), CodeEtablissement);
    l->addLayout(f);
    l->addWidget(NoteEtablissement);
    l->addWidget(type);
    l->addWidget(NoteType);
    l->addStretch(1);
  }
  return p2;
}

// Step 3: the divisions and the regimes' matching.
QWidget* TAssistantImportForm::etapeRegimes() {
  auto* p3 = new QWidget(Pages);
  ButtonChoixDivision = NamedPushButton(p3, "ButtonChoixDivision", QStringLiteral(">"));
  ButtonChoixDivision->setMaximumWidth(40);
  LabelDivisions = new QLabel(p3);
  LabelDivisions->setObjectName(QStringLiteral("LabelDivisions"));
  // Column 0 holds the "oui" or "non" of the import, column 1 the file's identifier and column 2
  // the matching designation. remplirRegimes and the edit handlers use these column numbers
  // directly.
  DBGridSconetVRK = new QTableWidget(0, 3, p3);
  DBGridSconetVRK->setObjectName(QStringLiteral("DBGridSconetVRK"));
  DBGridSconetVRK->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGridSconetVRK->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGridSconetVRK->verticalHeader()->setVisible(false);
  DBGridSconetVRK->horizontalHeader()->setStretchLastSection(true);
  ComboRegimeVRK = new QComboBox(p3);
  ComboRegimeVRK->setObjectName(QStringLiteral("ComboRegimeVRK"));
  CheckBoxImport = new QCheckBox(QStringLiteral("Importer"), p3);
  CheckBoxImport->setObjectName(QStringLiteral("CheckBoxImport"));
  {
    auto* l = new QVBoxLayout(p3);
    l->addWidget(titreEtape(p3, QStringLiteral("Etape 3")));
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Choix des divisions à traiter"), p3));
    h->addWidget(ButtonChoixDivision);
    h->addWidget(LabelDivisions, 1);
    l->addLayout(h);
    l->addWidget(new QLabel(QStringLiteral("Correspondance des régimes"), p3));
    l->addWidget(DBGridSconetVRK, 1);
    auto* h2 = new QHBoxLayout;
    h2->addWidget(ComboRegimeVRK, 1);
    h2->addWidget(CheckBoxImport);
    l->addLayout(h2);
  }
  return p3;
}

// Step 4: the first badge number.
QWidget* TAssistantImportForm::etapeBadges() {
  auto* p4 = new QWidget(Pages);
  EditBadge = new QSpinBox(p4);
  EditBadge->setObjectName(QStringLiteral("EditBadge"));
  // Keeps the typed number between 1 and 899999, the same bounds as the clamp in the constructor.
  EditBadge->setRange(1, 899999);
  CheckExternes = new QCheckBox(QStringLiteral("Affecter des badges aux externes"), p4);
  CheckExternes->setObjectName(QStringLiteral("CheckExternes"));
  NoteBadge = new QLabel(p4);
  NoteBadge->setWordWrap(true);
  NoteBadge->setVisible(false);
  {
    auto* l = new QVBoxLayout(p4);
    l->addWidget(titreEtape(p4, QStringLiteral("Etape 4")));
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Affecter les badges à partir du numéro"), p4));
    h->addWidget(EditBadge);
    h->addStretch(1);
    l->addLayout(h);
    l->addWidget(CheckExternes);
    l->addWidget(NoteBadge);
    l->addStretch(1);
  }
  return p4;
}

// Step 5: the fields the import updates.
QWidget* TAssistantImportForm::etapeRubriques() {
  auto* p5 = new QWidget(Pages);
  auto* groupe = GroupeRubriques = new QGroupBox(QStringLiteral("Mise à jour des rubriques"), p5);
  NoteRubriques = new QLabel(p5);
  NoteRubriques->setWordWrap(true);
  NoteRubriques->setVisible(false);
  CheckDivision = new QCheckBox(QStringLiteral("Division"), groupe);
  CheckRegime = new QCheckBox(QStringLiteral("Régime"), groupe);
  CheckBourses = new QCheckBox(QStringLiteral("Bourses"), groupe);
  CheckCiviles = new QCheckBox(QStringLiteral("Coordonnées civiles"), groupe);
  CheckFinancieres = new QCheckBox(QStringLiteral("Coordonnées financières"), groupe);
  ButtonAllRubriques = NamedPushButton(p5, "ButtonAllRubriques", QStringLiteral("Tout sélectionner"));
  ButtonNoRubriques = NamedPushButton(p5, "ButtonNoRubriques", QStringLiteral("Ne rien sélectionner"));
  {
    auto* g = new QVBoxLayout(groupe);
    for (QCheckBox* c : {CheckDivision, CheckRegime, CheckBourses, CheckCiviles, CheckFinancieres}) g->addWidget(c);
    auto* l = new QVBoxLayout(p5);
    l->addWidget(titreEtape(p5, QStringLiteral("Etape 5")));
    l->addWidget(groupe);
    auto* h = new QHBoxLayout;
    h->addWidget(ButtonAllRubriques);
    h->addWidget(ButtonNoRubriques);
    h->addStretch(1);
    l->addLayout(h);
    l->addWidget(NoteRubriques);
    l->addStretch(1);
  }
  return p5;
}

// Step 6: the import's launch and progress.
QWidget* TAssistantImportForm::etapeLancement() {
  auto* p6 = new QWidget(Pages);
  auto* consigne = new QLabel(
      QStringLiteral("Vérifier les options sélectionnées pour l'importation du fichier. Pour modifier certaines "
                     "options, cliquer sur le bouton Précédent. Lorsque toutes les options choisies sont correctes, "
                     "cliquer sur Lancer l'importation"),
      p6);
  consigne->setWordWrap(true);
  ButtonImport = NamedPushButton(p6, "ButtonImport", QStringLiteral("Lancer l'importation"));
  ProgressImport = new QProgressBar(p6);
  ProgressImport->setObjectName(QStringLiteral("ProgressImport"));
  LabelInfo = new QLabel(p6);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  {
    auto* l = new QVBoxLayout(p6);
    l->addWidget(titreEtape(p6, QStringLiteral("Etape 6")));
    l->addWidget(consigne);
    l->addWidget(ButtonImport, 0, Qt::AlignLeft);
    l->addWidget(ProgressImport);
    l->addWidget(LabelInfo);
    l->addStretch(1);
  }
  return p6;
}

// The summary beside the steps and the buttons' row.
void TAssistantImportForm::construireDisposition() {
  MemoResume = new QPlainTextEdit(this);
  MemoResume->setObjectName(QStringLiteral("MemoResume"));
  MemoResume->setReadOnly(true);
  ButtonPrecedent = NamedPushButton(this, "Buttonprecedent1", QStringLiteral("<- Précédent"));
  ButtonSuivant = NamedPushButton(this, "ButtonSuivant1", QStringLiteral("Suivant ->"));
  ButtonAide = NamedPushButton(this, "ButtonAide", QStringLiteral("?"));
  ButtonAide->setMaximumWidth(40);

  auto* haut = new QHBoxLayout;
  haut->addWidget(Pages, 3);
  haut->addWidget(MemoResume, 2);
  auto* bas = new QHBoxLayout;
  bas->addWidget(ButtonAide);
  bas->addStretch(1);
  bas->addWidget(ButtonPrecedent);
  bas->addWidget(ButtonSuivant);
  auto* l = disposition_ = new QVBoxLayout(this);
  l->addLayout(haut, 1);
  l->addLayout(bas);
  resize(900, 520);
}

// The buttons' and the controls' actions.
void TAssistantImportForm::brancher() {
  connect(ButtonParcourir, &QPushButton::clicked, this, GuardedSlot([this] {
            const QString f = QFileDialog::getOpenFileName(
                this, LabelFichier->text(), dossierInitial_, filtreFichier_);
            // A cancelled dialog returns an empty string, and the path already entered is then
            // kept.
            if (!f.isEmpty()) EditFichier->setText(f);
          }));
  connect(ButtonPrecedent, &QPushButton::clicked, this, GuardedClick([this] { Buttonprecedent1Click(); }));
  connect(ButtonSuivant, &QPushButton::clicked, this, GuardedClick([this] { ButtonSuivant1Click(); }));
  connect(ButtonAide, &QPushButton::clicked, this, GuardedSlot([this] { ButtonAideClick(); }));
  connect(ButtonImport, &QPushButton::clicked, this, GuardedClick([this] { ButtonImportClick(); }));
  // The imports are the import function's; the others go through the steps and read.
  ButtonImport->setEnabled(FonctionAccordee(FonctionImport));
  connect(ButtonChoixDivision, &QPushButton::clicked, this, GuardedClick([this] { ButtonChoixDivisionClick(); }));
  connect(ButtonAllRubriques, &QPushButton::clicked, this, [this] { ButtonAllRubriquesClick(true); });
  connect(ButtonNoRubriques, &QPushButton::clicked, this, [this] { ButtonAllRubriquesClick(false); });
  connect(CodeEtablissement, &QLineEdit::textChanged, this, [this](const QString& t) { CodeEtablissementChange(t); });
  connect(ListeEtablissement, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int i) { ListeEtablissementChange(i); });
  connect(DBGridSconetVRK, &QTableWidget::cellClicked, this, [this](int ligne, int) { DBGridSconetVRKCellClick(ligne); });
  connect(DBGridSconetVRK, &QTableWidget::currentCellChanged, this,
          [this](int ligne, int, int, int) { DBGridSconetVRKCellClick(ligne); });
  connect(DBGridSconetVRK, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // The import column accepts "oui"; anything else means no.
    if (!item || item->column() != 0) return;
    // The grid's row number is the index into this list. The bounds test below guards against a
    // row that has no entry in it.
    auto& regimes = regimesFichier();
    if (item->row() < 0 || item->row() >= int(regimes.size())) return;
    const bool oui = item->text().trimmed().compare(QStringLiteral("oui"), Qt::CaseInsensitive) == 0;
    regimes[size_t(item->row())].DoImport = oui;
    const QString texte = oui ? QStringLiteral("oui") : QStringLiteral("non");
    // Rewriting the cell emits itemChanged again and runs this handler a second time. That pass
    // finds the text already normalised and stops there: " OUI" is accepted, rewritten as "oui",
    // then left alone. Without the comparison, the end of the recursion would rest on the item
    // itself ignoring an equal text.
    if (item->text() != texte) item->setText(texte);
    // The check box shows the current row, so editing another row must not alter it.
    if (DBGridSconetVRK->currentRow() == item->row()) CheckBoxImport->setChecked(oui);
    AfficherResume();
  });
  // textActivated is emitted for the user's choices and not for changes made by code, so filling
  // the combo or showing another row doesn't overwrite a regime.
  connect(ComboRegimeVRK, &QComboBox::textActivated, this, [this](const QString& t) { ComboRegimeVRKChange(t); });
  connect(CheckBoxImport, &QCheckBox::clicked, this, [this](bool c) { CheckBoxImportClick(c); });
  for (QCheckBox* c : {CheckDivision, CheckRegime, CheckBourses, CheckCiviles, CheckFinancieres, CheckExternes})
    connect(c, &QCheckBox::toggled, this, [this] { AfficherResume(); });
  connect(EditBadge, qOverload<int>(&QSpinBox::valueChanged), this, [this] { AfficherResume(); });
  // Watching one radio button is enough: the two share a parent and exclude each other, so
  // choosing either one toggles this one.
  connect(RadioCollege, &QRadioButton::toggled, this, [this] { AfficherResume(); });
}

// ---------------------------------------------------------------- steps

int TAssistantImportForm::Etape() const { return Pages->currentIndex(); }

// Shows a step and brings the buttons and the summary into line with it. Callers update
// etapesPassees_ first, because AfficherResume reads it at the end.
void TAssistantImportForm::afficherEtape(int etape) {
  Pages->setCurrentIndex(etape);
  // The button stays enabled after a run whatever the step, since it then serves to close the
  // window.
  ButtonPrecedent->setEnabled(etape > 0 || termine_);
  ButtonSuivant->setEnabled(etape < Pages->count() - 1);
  // The caption also tells ButtonStopClick what to do, so arriving on the launch step before any
  // run must give it the "Précédent" meaning.
  if (etape == 5 && !enCours_ && !termine_) ButtonPrecedent->setText(QStringLiteral("<- Précédent"));
  AfficherResume();
}

// On the launch step the button has three possible roles, which ButtonStopClick sorts out.
// Elsewhere it moves back one step and lowers etapesPassees_, so the summary drops the step being
// reopened: going back from step 3 to step 2 brings the count from 3 to 2, and the regimes leave
// the text.
void TAssistantImportForm::Buttonprecedent1Click() {
  if (Etape() == 5) {
    ButtonStopClick();
    return;
  }
  if (Etape() > 0) {
    etapesPassees_ = std::min(etapesPassees_, Etape() - 1);
    afficherEtape(Etape() - 1);
  }
}

// Moves forward only when quitterEtape agrees. The count is raised with max so that it never goes
// down here: leaving step 1 makes it at least 2, which adds the establishment to the summary.
void TAssistantImportForm::ButtonSuivant1Click() {
  const int e = Etape();
  if (e >= Pages->count() - 1) return;
  if (!quitterEtape(e)) return;
  etapesPassees_ = std::max(etapesPassees_, e + 1);
  afficherEtape(e + 1);
}

// Returns whether the given step may be left, and does the work tied to leaving it. A refusal
// returns false and keeps the window on the same step. Steps without a case of their own have
// nothing to check.
bool TAssistantImportForm::quitterEtape(int etape) {
  switch (etape) {
    case 0: {
      if (EditFichier->text().isEmpty() || !QFileInfo::exists(EditFichier->text())) {
        AfficheMessage(QStringLiteral("Vous devez choisir un fichier à importer"));
        return false;
      }
      // Disabled for the time of the load, so that a second click can't ask for another one
      // meanwhile.
      ButtonSuivant->setEnabled(false);
      // The file is loaded on leaving the first step because the third one shows its divisions and
      // regimes. Coming back to the first step and going forward again calls chargerFichier once
      // more.
      const bool ok = chargerFichier();
      ButtonSuivant->setEnabled(true);
      if (ok) remplirRegimes();
      return ok;
    }
    case 1:
      if (CodeEtablissement->text().isEmpty()) {
        AfficheMessage(QStringLiteral("Vous devez renseigner un code établissement"));
        return false;
      }
      // A code can be present with no school selected, when it matches no entry and there is no
      // provisional one to receive it. Both tests are therefore needed.
      if (etablissementChoisi() < 0) {
        AfficheMessage(QStringLiteral("Vous devez renseigner un établissement"));
        return false;
      }
      return true;
    case 2:
      // Someone without the import function can still walk through the steps, but the regime
      // matching is not saved for them.
      if (FonctionAccordee(FonctionImport)) ButtonSaveRegimeClick();
      return true;
    default:
      return true;
  }
}

// Returns the selected row as an index into etablissements_, or -1 when nothing is selected, so
// callers can test for a negative value before indexing.
int TAssistantImportForm::etablissementChoisi() const {
  const int i = ListeEtablissement->currentIndex();
  return i >= 0 && i < int(etablissements_.size()) ? i : -1;
}

// ---------------------------------------------------------------- establishment

bool TAssistantImportForm::CodeEtablissementKeyPress(const QString& actuel, QString& touche) {
  if (touche.size() != 1 || !touche.at(0).isPrint()) return true;  // editing keys
  if (!actuel.isEmpty()) return false;
  const QChar c = touche.at(0);
  if (!c.isDigit() && !(c.isLetter() && c.unicode() < 128)) return false;
  touche = c.toUpper();
  return true;
}

bool TAssistantImportForm::eventFilter(QObject* objet, QEvent* event) {
  if (objet == CodeEtablissement) {
    if (event->type() == QEvent::FocusIn) {
      // Entering the code empties it.
      CodeEtablissement->clear();
    } else if (event->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      QString touche = k->text();
      if (touche.size() == 1 && touche.at(0).isPrint()) {
        // A typed character replaces the selection, so a field whose code is selected counts as
        // empty. Otherwise the one-character limit would refuse the replacement.
        const QString actuel = CodeEtablissement->hasSelectedText() ? QString() : CodeEtablissement->text();
        if (!CodeEtablissementKeyPress(actuel, touche)) return true;
        if (touche != k->text()) {
          // The key event still carries the original letter, so the capital is written directly
          // and the event is consumed. Letting it through as well would add the lower-case letter.
          // The new text still reaches CodeEtablissementChange through textChanged.
          CodeEtablissement->setText(touche);
          return true;
        }
      }
    }
  }
  return TFormModale::eventFilter(objet, event);
}

// Finds the school for a code, looking first among the real establishments without regard to case.
// If none has it, the provisional entry takes the code and is selected; without such an entry the
// list is left unselected. An empty code changes nothing, and majCode_ ignores texts that
// ListeEtablissementChange writes itself.
void TAssistantImportForm::CodeEtablissementChange(const QString& code) {
  if (majCode_ || code.isEmpty()) return;
  int trouve = -1;
  for (size_t i = 0; i < etablissements_.size(); ++i)
    if (!etablissements_[i].provisoire && etablissements_[i].code.compare(code, Qt::CaseInsensitive) == 0) {
      trouve = int(i);
      break;
    }
  if (trouve < 0) {
    for (size_t i = 0; i < etablissements_.size(); ++i)
      if (etablissements_[i].provisoire) {
        etablissements_[i].code = code;
        trouve = int(i);
      }
  }
  // Selecting the row calls ListeEtablissementChange through the signal. The flag stops that call
  // from writing the code back into the edit the user is filling.
  majCode_ = true;
  ListeEtablissement->setCurrentIndex(trouve);
  majCode_ = false;
  // setCurrentIndex emits nothing when the row was already selected, for instance when the
  // provisional entry receives another code, so the handler is called directly too. With the flag
  // lowered, it also replaces the typed code with the stored one: a pasted "b" becomes "B" if the
  // school is stored that way.
  if (trouve >= 0) ListeEtablissementChange(trouve);
  AfficherResume();
}

// Copies the selected school's code and type into the other controls. The index is -1 when the
// selection is cleared, and nothing is touched then.
void TAssistantImportForm::ListeEtablissementChange(int index) {
  if (index < 0 || index >= int(etablissements_.size())) return;
  const EtablissementSiecle& e = etablissements_[size_t(index)];
  if (!majCode_) {
    majCode_ = true;
    CodeEtablissement->setText(e.code);
    majCode_ = false;
  }
  // Type 1 selects Collège and higher values Lycée, in line with the 1 and 2 that choixImport
  // sends. With 0 or less, the radio buttons keep their present choice.
  if (e.type > 0) {
    if (e.type - 1 == 0) RadioCollege->setChecked(true);
    else RadioLycee->setChecked(true);
  }
  AfficherResume();
}

// ---------------------------------------------------------------- regimes and divisions

void TAssistantImportForm::remplirRegimes() {
  // Filling the cells would otherwise emit itemChanged for each of them and rebuild the summary
  // many times over. The block lasts until the end of the method.
  const QSignalBlocker bloque(DBGridSconetVRK);
  auto& regimes = regimesFichier();
  DBGridSconetVRK->setRowCount(int(regimes.size()));
  for (int i = 0; i < int(regimes.size()); ++i) {
    const auto& r = regimes[size_t(i)];
    DBGridSconetVRK->setItem(i, 0, new QTableWidgetItem(r.DoImport ? QStringLiteral("oui") : QStringLiteral("non")));
    auto* ident = new QTableWidgetItem(r.ident);
    // The identifier and the designation are read-only in the grid; the designation is changed
    // through ComboRegimeVRK. The import column stays editable and its text is checked by the
    // itemChanged handler.
    ident->setFlags(ident->flags() & ~Qt::ItemIsEditable);
    DBGridSconetVRK->setItem(i, 1, ident);
    auto* des = new QTableWidgetItem(r.rdes);
    des->setFlags(des->flags() & ~Qt::ItemIsEditable);
    DBGridSconetVRK->setItem(i, 2, des);
  }
  DBGridSconetVRK->setColumnWidth(0, 80);
  DBGridSconetVRK->setColumnWidth(1, 140);
  ComboRegimeVRK->clear();
  ComboRegimeVRK->addItems(listeRegimesVRK());
  if (!regimes.empty()) {
    DBGridSconetVRK->setCurrentCell(0, 0);
    // The grid's signals are still blocked, so selecting the first row doesn't update the combo
    // and the check box. This call does it.
    DBGridSconetVRKCellClick(0);
  }
}

// Shows a row's regime in the combo and the check box without changing the regime. One mouse click
// can lead here twice, through cellClicked and currentCellChanged, which does no harm since the
// method only reads the list.
void TAssistantImportForm::DBGridSconetVRKCellClick(int ligne) {
  auto& regimes = regimesFichier();
  if (ligne < 0 || ligne >= int(regimes.size())) return;
  const auto& r = regimes[size_t(ligne)];
  const QSignalBlocker b1(ComboRegimeVRK);
  const int i = ComboRegimeVRK->findText(r.rdes, Qt::MatchFixedString);
  // findText gives -1 for a designation that isn't in the list, and max turns it into the first
  // entry. This affects the display alone: the regime keeps its own designation until the user
  // picks another.
  ComboRegimeVRK->setCurrentIndex(std::max(i, 0));
  CheckBoxImport->setChecked(r.DoImport);
}

void TAssistantImportForm::ComboRegimeVRKChange(const QString& designation) {
  const int ligne = DBGridSconetVRK->currentRow();
  auto& regimes = regimesFichier();
  if (ligne < 0 || ligne >= int(regimes.size())) return;
  // A lone blank (the list's empty entry) means none.
  regimes[size_t(ligne)].rdes = designation.trimmed().isEmpty() ? QString() : designation;
  // This emits itemChanged too, but its handler leaves at once for any column other than 0.
  if (auto* item = DBGridSconetVRK->item(ligne, 2)) item->setText(regimes[size_t(ligne)].rdes);
  AfficherResume();
}

void TAssistantImportForm::CheckBoxImportClick(bool importer) {
  const int ligne = DBGridSconetVRK->currentRow();
  auto& regimes = regimesFichier();
  if (ligne < 0 || ligne >= int(regimes.size())) return;
  // Changing the text runs the itemChanged handler, which also sets DoImport. The assignment below
  // still counts when the cell has no item or already shows that text, as no signal is emitted
  // then.
  if (auto* item = DBGridSconetVRK->item(ligne, 0)) item->setText(importer ? QStringLiteral("oui") : QStringLiteral("non"));
  regimes[size_t(ligne)].DoImport = importer;
  AfficherResume();
}

void TAssistantImportForm::ButtonChoixDivisionClick() {
  auto& divisions = divisionsFichier();
  // A temporary in-memory table carries the divisions to the check list and back. It is declared
  // before the form so that it is destroyed after it, as the form's list works on it.
  ClientDataSet ds;
  ds.FieldDefs().Add(QStringLiteral("ID"), FieldType::String, 20);
  ds.FieldDefs().Add(QStringLiteral("DESIGNATION"), FieldType::String, 20);
  ds.FieldDefs().Add(QStringLiteral("DOIMPORT"), FieldType::Boolean);
  ds.CreateDataSet();
  for (const auto& d : divisions) {
    ds.Append();
    ds.FieldByName(QStringLiteral("ID")).SetAsString(d.id);
    ds.FieldByName(QStringLiteral("DESIGNATION")).SetAsString(d.designation);
    ds.FieldByName(QStringLiteral("DOIMPORT")).SetValue(d.doImport);
    ds.Post();
  }
  TFormSelection f(this);
  TZylDatasetCheckListBox* liste = f.GetCheckListBox();
  liste->SetFieldname(QStringLiteral("ID"));
  liste->SetFieldLabel(QStringLiteral("DESIGNATION"));
  liste->SetStringIdentifiers(true);
  liste->LoadDatasetCheckField(ds, QStringLiteral("DOIMPORT"));
  // Leaving here on a cancellation keeps the earlier choices, because the divisions are not
  // modified until the loop below.
  if (ChoisirDivisions(f) != ModalResult::mrOk) return;
  // The ticks live in the list until this call, so it must come before the table is read.
  liste->SaveChecksToDataset();
  bool decoche = false;
  ds.First();
  while (!ds.Eof()) {
    const QString id = ds.FieldByName(QStringLiteral("ID")).AsString();
    const bool coche = ds.FieldByName(QStringLiteral("DOIMPORT")).AsBoolean();
    // The rows are matched to the divisions by identifier, so the result doesn't depend on the
    // order of the table.
    for (auto& d : divisions)
      if (d.id == id) d.doImport = coche;
    decoche = decoche || !coche;
    ds.Next();
  }
  // The label and the summary mention the divisions only if at least one was left out. With three
  // divisions, unticking one gives a selection text; ticking all three again removes it.
  if (decoche) {
    LabelDivisions->setText(QStringLiteral("Des divisions ont été sélectionnées"));
    texteDivisions_ = liste->GetSelectionLabel(QStringLiteral("-Divisions"));
  } else {
    LabelDivisions->clear();
    texteDivisions_.clear();
  }
  AfficherResume();
}

void TAssistantImportForm::ButtonAllRubriquesClick(bool tout) {
  for (QCheckBox* c : {CheckDivision, CheckRegime, CheckBourses, CheckCiviles, CheckFinancieres})
    if (!c->isHidden()) c->setChecked(tout);
}

// ---------------------------------------------------------------- summary

QStringList TAssistantImportForm::Resume() const {
  QStringList r;
  const QString m = nomFichierResume();
  if (etapesPassees_ >= 1) r << resumeFichier();
  if (etapesPassees_ >= 2) {
    const int i = etablissementChoisi();
    r << QString() << QStringLiteral("-Etablissement : ") + (i >= 0 ? etablissements_[size_t(i)].designation : QString())
      << QStringLiteral("-Code établissement : ") + CodeEtablissement->text()
      << QStringLiteral("-Type établissement : ") +
             (RadioCollege->isChecked() ? QStringLiteral("Collège") : QStringLiteral("Lycée"));
  }
  if (etapesPassees_ >= 3) {
    r << QString();
    if (!texteDivisions_.isEmpty()) r << texteDivisions_;
    r << QStringLiteral("-Régimes ") + m + QStringLiteral(" importés vers :");
    // The cast is there because regimesFichier is not const; the loop only reads the entries.
    for (const auto& g : const_cast<TAssistantImportForm*>(this)->regimesFichier()) {
      // A regime to import without a matching designation is shown as going to its own identifier.
      if (g.DoImport) r << g.ident + QStringLiteral(" importé vers ") + (g.rdes.isEmpty() ? g.ident : g.rdes);
      else r << g.ident + QStringLiteral(" NON importé");
    }
  }
  if (etapesPassees_ >= 4) {
    r << QString() << QStringLiteral("-Affecter les badges à partir de :") + QString::number(EditBadge->value())
      << (CheckExternes->isChecked() ? QStringLiteral("-Badges affectés aux externes")
                                     : QStringLiteral("-Badges non affectés aux externes"));
  }
  if (etapesPassees_ >= 5) {
    r << QString() << QStringLiteral("-Données à modifier :");
    // isHidden is used rather than isVisible because the summary is also drawn from other steps.
    // The whole page is then invisible, yet its boxes are not hidden themselves and must still be
    // listed.
    for (QCheckBox* c : {CheckDivision, CheckRegime, CheckBourses, CheckCiviles, CheckFinancieres})
      if (c->isChecked() && !c->isHidden()) r << QStringLiteral("  - ") + c->text();
  }
  return r;
}

void TAssistantImportForm::AfficherResume() { MemoResume->setPlainText(Resume().join(QLatin1Char('\n'))); }

// ---------------------------------------------------------------- the run

void TAssistantImportForm::ButtonStopClick() {
  if (ButtonPrecedent->text() == QLatin1String("Stop")) {
    // This only raises a flag. The import learns of it when the callback from progressionImport
    // next returns false.
    stop_ = true;
    return;
  }
  if (ButtonPrecedent->text() == QLatin1String("Fermer")) {
    SetModalResult(ModalResult::mrOk);
    return;
  }
  etapesPassees_ = std::min(etapesPassees_, Etape() - 1);
  afficherEtape(Etape() - 1);
}

// Runs a reading function between the display and the removal of the progress bar. A standard
// exception is shown to the user and becomes a false result, so the label and the bar are restored
// in that case too. The regime grid is refilled only after a success.
bool TAssistantImportForm::lireFichier(const std::function<void()>& lire, const QString& libelle) {
  ProgressChargement->setVisible(true);
  LabelChargement->setText(QStringLiteral("Chargement du fichier en cours ..."));
  bool ok = true;
  try {
    lire();
  } catch (const std::exception& e) {
    AfficheMessageErreur(MessageException(e));
    ok = false;
  }
  ProgressChargement->setVisible(false);
  LabelChargement->setText(libelle);
  if (ok) remplirRegimes();
  return ok;
}

std::function<void(int, int)> TAssistantImportForm::progressionChargement() {
  return [this](int position, int total) {
    // A maximum of 0 would turn the bar into Qt's busy indicator, so an empty file counts as 1.
    ProgressChargement->setMaximum(std::max(total, 1));
    ProgressChargement->setValue(position);
  };
}

// Gives the school to import into, or null when the import must not start: one is running or has
// already run, the folders could not be prepared, or no school is selected. The pointer refers to
// an element of etablissements_, so it must not be kept across a change to that vector.
const EtablissementSiecle* TAssistantImportForm::etablissementImport() {
  if (enCours_ || termine_ || !PreparerDossiers()) return nullptr;
  const int i = etablissementChoisi();
  if (i < 0) {
    AfficheMessage(QStringLiteral("Vous devez renseigner un établissement"));
    return nullptr;
  }
  return &etablissements_[size_t(i)];
}

TAssistantImportForm::ChoixImport TAssistantImportForm::choixImport() {
  ChoixImport c;
  // The same numbers as the establishments' own types: 1 for Collège, 2 for Lycée.
  c.typeEtablissement = RadioCollege->isChecked() ? 1 : 2;
  c.premierBadge = EditBadge->value();
  c.badgesExternes = CheckExternes->isChecked();
  c.division = CheckDivision->isChecked();
  c.regime = CheckRegime->isChecked();
  c.civiles = CheckCiviles->isChecked();
  c.financieres = CheckFinancieres->isChecked();
  bool tous = true;
  for (const auto& r : regimesFichier()) {
    if (r.DoImport) c.regimes << r.ident;
    else tous = false;
  }
  if (tous) c.regimes.clear();
  return c;
}

std::function<bool(int, int)> TAssistantImportForm::progressionImport() {
  // The callback may be copied as a std::function; sharing the timer makes the copies keep one
  // common interval.
  auto horloge = std::make_shared<QElapsedTimer>();
  horloge->start();
  return [this, horloge](int position, int total) {
    ProgressImport->setMaximum(std::max(total, 1));
    ProgressImport->setValue(position);
    // Pending events are handled at most about every 50 ms, as doing it for each record would slow
    // a long import. The bar's value, however, is updated on each call.
    if (horloge->elapsed() >= 50) {
      // "Stop" (the "Précédent" button meanwhile) answers; nothing else.
      RunPendingEventsAnswering(ButtonPrecedent);
      horloge->restart();
    }
    // False asks the caller to stop. The flag is read after the events have run, so a click on
    // "Stop" handled just above counts in this same call.
    return !stop_;
  };
}

void TAssistantImportForm::afficherEtat(const QString& texte) {
  LabelInfo->setText(texte);
  // The import occupies the interface's thread, so the events are run here for the new text to
  // appear. A click on "Stop" can be taken at this point as well.
  RunPendingEventsAnswering(ButtonPrecedent);
}

// Puts the window in its running state for as long as the object lives. The destructor ends that
// state even when the import leaves through an exception, so the object must be created in the
// scope that runs the import.
TAssistantImportForm::ExecutionImport::ExecutionImport(TAssistantImportForm& f) : f_(f) {
  f_.LabelInfo->clear();
  // Lowered before the run begins, since a flag still raised would make the first progress call
  // ask for a stop.
  f_.stop_ = false;
  f_.enCours_ = true;
  f_.ButtonPrecedent->setText(QStringLiteral("Stop"));
  f_.ButtonPrecedent->setEnabled(true);
  f_.ButtonImport->setEnabled(false);
  f_.ButtonSuivant->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Marks the window as finished however the run ended, whether completed, stopped or failed.
// etablissementImport then refuses another run, and ButtonImport is not enabled again, so a new
// import needs a new window.
TAssistantImportForm::ExecutionImport::~ExecutionImport() {
  // Pairs with the constructor's setOverrideCursor. Qt stacks these cursors, so a missing call
  // would leave the wait cursor on the whole application.
  QApplication::restoreOverrideCursor();
  f_.enCours_ = false;
  f_.termine_ = true;
  // With this caption, ButtonStopClick closes the window instead of going back a step.
  f_.ButtonPrecedent->setText(QStringLiteral("Fermer"));
  f_.ButtonPrecedent->setEnabled(true);
}

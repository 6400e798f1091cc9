/*
 * Shows and edits the scholarships of one individual, and opens a dialog that breaks them down
 * into what is deducted and what is paid out. Input goes from the widgets into the data module's
 * BourseIndiv record or into Grille, the model behind the grid; a recomputation then stores Grille
 * back in the module and redraws the widgets from it. Four flags steer this: affichage_ and
 * selection_ mute slots while widgets are being filled, ecriture_ mutes row selection, and
 * lectureSeule_ blocks changes. Edits are saved only between EditerBoursesIndividu, which sets
 * edition_, and EnregistrerBoursesFrame or AnnulerBourses, which clear it. The dialog reads the
 * same module and engine, so it can show values that are typed but not yet saved.
 */
#include "aids/bourses_frame.h"
#include "aids/bourse_dm.h"
#include "finance/calcul_soldes.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/pourcentage_saisi.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/montant_saisi.h"
#include "foundation/common/constants.h"
#include "foundation/data/help.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/skin_unit.h"
#include "platform/base/texte_utf8.h"
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// An amount typed, to the cent as every amount typed is read: 0 for a blank
// text, nullopt for a text that is no amount.
std::optional<Money> montantTape(const QString& texte) {
  // Blank is tested first so that an emptied edit means zero, while nullopt is left for text that
  // cannot be read. Callers rely on the difference: zero is stored, nullopt leaves the record as
  // it was.
  if (texte.trimmed().isEmpty()) return Money();
  return MontantSaisiVerifie(texte);
}
QFont gras(QFont f) {
  f.setBold(true);
  return f;
}

// A typed whole number, 0 when it is not one.
int nombre(const QString& texte) {
  bool ok = false;
  // toInt reads the whole text, so "12" gives 12 while "12a", a blank or a number too big for an
  // int gives 0. The caller cannot tell such a text from a typed 0.
  const int n = texte.trimmed().toInt(&ok);
  return ok ? n : 0;
}

// The position in this array is the position of the radio button, both when a click is stored and
// when the record is displayed. It must keep the order of the captions in
// construireRemisePrincipe: button 2 reads "30 %" and stores tauxRemise[2], which is 30.
const int tauxRemise[] = {0, 20, 30, 40};
}  // namespace

// The widgets are built before Initialiser runs, because it fills combos and sets the visibility
// of groups that construire creates. A null module or engine is accepted: Module() and Calcul()
// then use the shared ones.
TBoursesFrame::TBoursesFrame(QWidget* parent, TBourseDM* module, TCalculSoldes* calcul)
    : QFrame(parent), module_(module), calcul_(calcul) {
  setObjectName(S("BoursesFrame"));
  construire();
  Initialiser();
}

// Looked up again at each call, so a frame built without a module follows what BourseDM() returns
// at that moment. The callers test the result for null before using it.
TBourseDM* TBoursesFrame::Module() const { return module_ ? module_ : BourseDM(); }

TCalculSoldes* TBoursesFrame::Calcul() const { return calcul_ ? calcul_ : CalculSoldes(); }

// Lays out a left column of fixed width for the individual's settings and a right part that takes
// the remaining width for the grid. The signals made with their group can name TimerDoBourseChange
// before it exists, since their lambdas read the member only when the user acts.
void TBoursesFrame::construire() {
  auto* racine = new QHBoxLayout(this);
  auto* gauche = new QVBoxLayout;
  auto* droite = new QVBoxLayout;
  auto* colonne = new QWidget(this);
  colonne->setFixedWidth(215);
  colonne->setLayout(gauche);
  gauche->setContentsMargins(0, 0, 0, 0);
  racine->addWidget(colonne, 0);
  racine->addLayout(droite, 1);

  construireBourseNationale(gauche);
  construireRemisePrincipe(gauche);
  construireDivers(gauche);
  construireDeduction(gauche);
  construireQuotient(gauche);
  construireReduction(gauche);
  gauche->addStretch(1);

  construireAutresBourses(droite);
  construireGrille(droite);
  construireEditeurs(droite);

  // Restarting a running single-shot timer pushes its deadline back, so changes less than 10 ms
  // apart end in one DoBourseChange. The delay also lets the widget's own signal finish before the
  // redraw rewrites its text.
  TimerDoBourseChange = new QTimer(this);
  TimerDoBourseChange->setSingleShot(true);
  TimerDoBourseChange->setInterval(10);
  connect(TimerDoBourseChange, &QTimer::timeout, this, GuardedSlot([this] { DoBourseChange(); }));
  connecter();
}

// Parts, rate and echelon, or the text saying why there is none.
void TBoursesFrame::construireBourseNationale(QVBoxLayout* gauche) {
  ID_BN = new QGroupBox(S("Bourse nationale"), this);
  ID_BN->setObjectName(S("ID_BN"));
  auto* bn = new QGridLayout(ID_BN);
  LabelParts = new QLabel(S("Parts"), ID_BN);
  EditParts = new QSpinBox(ID_BN);
  EditParts->setObjectName(S("EditParts"));
  EditParts->setRange(0, 99);
  LabelTaux = new QLabel(S("Taux"), ID_BN);
  EditTaux = new QSpinBox(ID_BN);
  EditTaux->setObjectName(S("EditTaux"));
  EditTaux->setRange(0, 3);
  LabelEchelon = new QLabel(S("Echelon"), ID_BN);
  EditEchelon = new QSpinBox(ID_BN);
  EditEchelon->setObjectName(S("EditEchelon"));
  EditEchelon->setRange(0, 99);
  bn->addWidget(LabelParts, 0, 0);
  bn->addWidget(EditParts, 0, 1);
  bn->addWidget(LabelTaux, 1, 0);
  bn->addWidget(EditTaux, 1, 1);
  bn->addWidget(LabelEchelon, 2, 0);
  bn->addWidget(EditEchelon, 2, 1);
  gauche->addWidget(ID_BN);

  GroupBoxNoCycle = new QGroupBox(S("Bourse nationale"), this);
  GroupBoxNoCycle->setObjectName(S("GroupBoxNoCycle"));
  LabelNoCycle = new QLabel(GroupBoxNoCycle);
  LabelNoCycle->setObjectName(S("LabelNoCycle"));
  (new QVBoxLayout(GroupBoxNoCycle))->addWidget(LabelNoCycle);
  gauche->addWidget(GroupBoxNoCycle);
}

void TBoursesFrame::construireRemisePrincipe(QVBoxLayout* gauche) {
  DBRadioRemisePrincipe = new QGroupBox(S("Remise de principe"), this);
  DBRadioRemisePrincipe->setObjectName(S("DBRadioRemisePrincipe"));
  auto* rp = new QGridLayout(DBRadioRemisePrincipe);
  const char* remises[] = {"Aucune", "20 %", "30 %", "40 %"};
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(S(remises[i]), DBRadioRemisePrincipe);
    RadiosRemise << r;
    rp->addWidget(r, i / 2, i % 2);
    // toggled fires for the button that goes off as well as for the one that comes on, and also
    // when AfficherBourses sets the buttons. Testing both on and affichage_ leaves one call per
    // choice made by the user.
    connect(r, &QRadioButton::toggled, this, [this, i](bool on) {
      if (on && !affichage_) GuardedSlot([this, i] { DBRadioRemisePrincipeChange(tauxRemise[i]); })();
    });
  }
  gauche->addWidget(DBRadioRemisePrincipe);
}

// Merit, repeater, the excess, the days and the reminders.
void TBoursesFrame::construireDivers(QVBoxLayout* gauche) {
  auto* divers = new QGroupBox(this);
  auto* dv = new QGridLayout(divers);
  BourseMeriteDBCheck = new QCheckBox(S("Bourse au mérite"), divers);
  BourseMeriteDBCheck->setObjectName(S("BourseMeriteDBCheck"));
  RedoublantDBCheck = new QCheckBox(S("Redoublant"), divers);
  RedoublantDBCheck->setObjectName(S("RedoublantDBCheck"));
  DBCheckDeductionExcedant = new QCheckBox(S("Déduction de l'excédent"), divers);
  DBCheckDeductionExcedant->setObjectName(S("DBCheckDeductionExcedant"));
  DBJours = new QLineEdit(divers);
  DBJours->setObjectName(S("DBJours"));
  DBEditJours_internat = new QLineEdit(divers);
  DBEditJours_internat->setObjectName(S("DBEditJours_internat"));
  LabelJours_internat = new QLabel(S("Jours internat"), divers);
  DBCheckBoxRappel = new QCheckBox(S("Rappel de bourses"), divers);
  DBCheckBoxRappel->setObjectName(S("DBCheckBoxRappel"));
  LabelRappel_done = new QLabel(divers);
  dv->addWidget(BourseMeriteDBCheck, 0, 0, 1, 2);
  dv->addWidget(RedoublantDBCheck, 1, 0, 1, 2);
  dv->addWidget(DBCheckDeductionExcedant, 2, 0, 1, 2);
  dv->addWidget(new QLabel(S("Jours"), divers), 3, 0);
  dv->addWidget(DBJours, 3, 1);
  dv->addWidget(LabelJours_internat, 4, 0);
  dv->addWidget(DBEditJours_internat, 4, 1);
  dv->addWidget(DBCheckBoxRappel, 5, 0, 1, 2);
  dv->addWidget(LabelRappel_done, 6, 0, 1, 2);
  gauche->addWidget(divers);
}

void TBoursesFrame::construireDeduction(QVBoxLayout* gauche) {
  RadioGroupDEDUCTION_TYPE = new QGroupBox(S("Condition de déduction"), this);
  RadioGroupDEDUCTION_TYPE->setObjectName(S("RadioGroupDEDUCTION_TYPE"));
  auto* dt = new QGridLayout(RadioGroupDEDUCTION_TYPE);
  const char* deductions[] = {"Normale", "Limitée", "Imposée"};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(S(deductions[i]), RadioGroupDEDUCTION_TYPE);
    RadiosDeduction << r;
    dt->addWidget(r, i, 0);
    // The index of the button is the stored DeductionType: 0 for normal, 1 for limited, 2 for
    // imposed. Changing the order of the captions would change the meaning of stored records. The
    // display path is skipped through affichage_, as AfficherBourses calls ComboDeductionChange
    // itself once the buttons are set.
    connect(r, &QRadioButton::toggled, this, [this, i](bool on) {
      if (!on || affichage_) return;
      if (TBourseDM* m = Module()) m->BourseIndiv.DeductionType = i;
      ComboDeductionChange();
    });
  }
  LabelMontantDeduction = new QLabel(RadioGroupDEDUCTION_TYPE);
  DBEditMontantDeduction = new QLineEdit(RadioGroupDEDUCTION_TYPE);
  DBEditMontantDeduction->setObjectName(S("DBEditMontantDeduction"));
  dt->addWidget(LabelMontantDeduction, 3, 0);
  dt->addWidget(DBEditMontantDeduction, 4, 0);
  gauche->addWidget(RadioGroupDEDUCTION_TYPE);
}

// The four edits are kept in DBEditQuotient in the order Quotient1 to Quotient4. The index
// captured by each slot, the display loop in AfficherBourses and the check in ValiderDeduction
// depend on that order.
void TBoursesFrame::construireQuotient(QVBoxLayout* gauche) {
  GroupBoxQuotient = new QGroupBox(S("Quotient %"), this);
  GroupBoxQuotient->setObjectName(S("GroupBoxQuotient"));
  auto* gq = new QHBoxLayout(GroupBoxQuotient);
  for (int i = 0; i < 4; ++i) {
    auto* e = new QLineEdit(GroupBoxQuotient);
    e->setObjectName(QStringLiteral("DBEditQuotient%1").arg(i + 1));
    e->setMaximumWidth(40);
    DBEditQuotient << e;
    gq->addWidget(e);
    // The event filter turns a typed "." into a comma in this edit.
    e->installEventFilter(this);
    connect(e, &QLineEdit::textEdited, this, [this, i](const QString& t) {
      TBourseDM* m = Module();
      if (!m || lectureSeule_) return;
      // BOURSE_INDIV.QUOTIENTn keeps two decimals: the percentage computed
      // with is the one stored. A text that is no amount changes nothing
      // (the file's checks refuse it on the edit).
      const std::optional<Money> q = montantTape(t);
      if (!q) return;
      // Maps the position of the edit to its field: the third edit has i = 2 and writes Quotient3.
      // The array is rebuilt at each call because Module() may return another object than the last
      // time.
      Money* cibles[] = {&m->BourseIndiv.Quotient1, &m->BourseIndiv.Quotient2, &m->BourseIndiv.Quotient3,
                         &m->BourseIndiv.Quotient4};
      *cibles[i] = *q;
      TimerDoBourseChange->start();
    });
  }
  gauche->addWidget(GroupBoxQuotient);
}

void TBoursesFrame::construireReduction(QVBoxLayout* gauche) {
  GroupBoxReduction = new QGroupBox(S("Réduction en %"), this);
  GroupBoxReduction->setObjectName(S("GroupBoxReduction"));
  ComboReduction = new QComboBox(GroupBoxReduction);
  ComboReduction->setObjectName(S("ComboReduction"));
  (new QVBoxLayout(GroupBoxReduction))->addWidget(ComboReduction);
  gauche->addWidget(GroupBoxReduction);
}

// The combo lists the other scholarships that can be added; picking one adds a line to the module
// through LookUpAutresBoursesClick.
void TBoursesFrame::construireAutresBourses(QVBoxLayout* droite) {
  auto* haut = new QHBoxLayout;
  LookUpAutresBourses = new QComboBox(this);
  LookUpAutresBourses->setObjectName(S("LookUpAutresBourses"));
  LookUpAutresBourses->setMinimumWidth(220);
  haut->addWidget(new QLabel(S("Autres bourses"), this));
  haut->addWidget(LookUpAutresBourses, 1);
  ID_SITUATIONBOURSE = new QPushButton(S("Compte boursier"), this);
  ID_SITUATIONBOURSE->setObjectName(S("ID_SITUATIONBOURSE"));
  SetTag(ID_SITUATIONBOURSE, -9);  // the account is always there to look at
  haut->addWidget(ID_SITUATIONBOURSE);
  droite->addLayout(haut);
}

void TBoursesFrame::construireGrille(QVBoxLayout* droite) {
  // Row 0 carries the column titles as ordinary cells, which is why both headers are hidden and
  // the scholarship lines start at row 1. Grid rows and Grille lines therefore share the same
  // numbers.
  Grid = new QTableWidget(1, TGrilleBourses::NbColonnes, this);
  Grid->setObjectName(S("Grid"));
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setColumnWidth(0, 2);
  Grid->setColumnWidth(1, 50);
  Grid->setColumnWidth(2, 230);
  Grid->setColumnWidth(3, 90);
  Grid->setColumnWidth(4, 80);
  // Columns from 5 on are filled like the others by ecrireLigneGrille but stay out of sight; the
  // user sees columns 0 to 4.
  for (int c = 5; c < TGrilleBourses::NbColonnes; ++c) Grid->setColumnHidden(c, true);
  // The filter sends the Delete key to GridKeyDown.
  Grid->installEventFilter(this);
  SetTag(Grid, -9);
  droite->addWidget(Grid, 1);
}

// The editors of the current row and the total.
void TBoursesFrame::construireEditeurs(QVBoxLayout* droite) {
  auto* editeurs = new QHBoxLayout;
  ActifCB = new QCheckBox(S("Actif"), this);
  ActifCB->setObjectName(S("ActifCB"));
  Valeur = new QLineEdit(this);
  Valeur->setObjectName(S("Valeur"));
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(S("ComboBox1"));
  editeurs->addWidget(ActifCB);
  editeurs->addWidget(Valeur);
  editeurs->addWidget(ComboBox1);
  editeurs->addStretch(1);
  editeurs->addWidget(new QLabel(S("Total"), this));
  TotalBourses = new QLabel(this);
  TotalBourses->setObjectName(S("TotalBourses"));
  TotalBourses->setMinimumWidth(80);
  TotalBourses->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  editeurs->addWidget(TotalBourses);
  droite->addLayout(editeurs);
}

// The editors' signals that are not made with their group.
void TBoursesFrame::connecter() {
  // valueChanged also fires when the code calls setValue, so the affichage_ test is what keeps a
  // display from being taken for typing. The edits, check boxes and combos below use textEdited,
  // clicked and activated, which setText, setChecked and setCurrentIndex do not emit.
  for (QSpinBox* e : {EditParts, EditTaux, EditEchelon})
    connect(e, &QSpinBox::valueChanged, this, [this, e](int) {
      if (!affichage_) EditButtonTauxClick(e);
    });
  for (QLineEdit* e : {DBJours, DBEditJours_internat})
    connect(e, &QLineEdit::textEdited, this, [this, e](const QString&) { GuardedSlot([this, e] { DBJoursChange(e); })(); });
  connect(BourseMeriteDBCheck, &QCheckBox::clicked, this, GuardedSlot([this] { BourseMeriteDBCheckClick(); }));
  connect(RedoublantDBCheck, &QCheckBox::clicked, this, GuardedSlot([this] { RedoublantDBCheckClick(); }));
  connect(DBCheckDeductionExcedant, &QCheckBox::clicked, this, [this](bool coche) {
    // The box says that the excess is deducted while the field says that it is paid, so the value
    // is inverted here and again in AfficherBourses. Changing one side alone would flip the
    // setting at each display.
    if (TBourseDM* m = Module(); m && !lectureSeule_) m->BourseIndiv.PayeExcedant = !coche;
  });
  connect(DBCheckBoxRappel, &QCheckBox::clicked, this, [this](bool coche) {
    if (TBourseDM* m = Module(); m && !lectureSeule_) {
      m->BourseIndiv.RappelT1 = coche;
      TimerDoBourseChange->start();
    }
  });
  connect(DBEditMontantDeduction, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (TBourseDM* m = Module(); m && !lectureSeule_) {
      const std::optional<Money> montant = montantTape(t);
      if (!montant) return;
      // A blank amount and a typed 0 both give a zero Money, so the blank is remembered apart.
      // Without the flag AfficherBourses could not show an empty edit again, and ValiderDeduction
      // requires a text in the limited and imposed modes.
      m->BourseIndiv.DeductionMontantVide = t.trimmed().isEmpty();
      m->BourseIndiv.DeductionMontant = *montant;
    }
  });
  DBEditMontantDeduction->installEventFilter(this);
  connect(ComboReduction, &QComboBox::activated, this, [this](int index) {
    TBourseDM* m = Module();
    if (!m || lectureSeule_) return;
    // The item's data holds the id of the reduction, not its row, and 0 stands for "Aucun".
    m->BourseIndiv.ReductionBoursesDef = ComboReduction->itemData(index).toInt();
    TimerDoBourseChange->start();
  });
  connect(LookUpAutresBourses, &QComboBox::activated, this,
          [this](int index) { GuardedSlot([this, index] { LookUpAutresBoursesClick(index); })(); });
  connect(Grid, &QTableWidget::currentCellChanged, this, [this](int ligne, int, int, int) { GridSelectCell(ligne); });
  connect(ActifCB, &QCheckBox::clicked, this, [this] { ActifCBClick(); });
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Click(); });
  connect(Valeur, &QLineEdit::textEdited, this, [this] { ValeurChange(); });
  connect(ID_SITUATIONBOURSE, &QPushButton::clicked, this, GuardedSlot([this] { ID_SITUATIONBOURSEClick(); }));
}

// Brings the frame to its neutral state: choices reloaded from the module, no individual shown,
// read-only. It works without a module too, in which case the quotient, reduction, reminder and
// echelon controls are hidden.
void TBoursesFrame::Initialiser() {
  TBourseDM* m = Module();
  if (m) m->AssurerParametres();
  const bool quotient = m && m->UseQuotientBourse;
  const bool reduction = m && m->UseReduction();
  GroupBoxQuotient->setVisible(quotient);
  GroupBoxReduction->setVisible(reduction);
  ComboReduction->clear();
  // Item 0 is present even when reductions are not in use, so AfficherBourses has an entry to fall
  // back on when the stored id is not in the list.
  ComboReduction->addItem(S("Aucun"), 0);
  if (reduction)
    for (const TBourseDM::TReduction& r : m->Reductions) ComboReduction->addItem(r.Affichage(), r.Id);
  LookUpAutresBourses->clear();
  if (m)
    for (const TBourseDM::TAutreBourse& a : m->AutresBourses) LookUpAutresBourses->addItem(a.Designation, a.Id);
  // No entry is preselected, because choosing one adds a line.
  LookUpAutresBourses->setCurrentIndex(-1);
  ComboBox1->clear();
  // The order is fixed: GridSelectCell and ComboBox1Click take index 1 for a line that is paid out
  // and index 0 for one that is deducted.
  ComboBox1->addItems({S("Déduire"), S("Verser")});
  ComboBox1->setCurrentIndex(0);
  // The frame refuses changes until SetActif(true) is called.
  lectureSeule_ = true;
  DBCheckBoxRappel->setVisible(m && m->RappelAutoT1 && m->GetTrimestre() != 1);
  EditEchelon->setVisible(m && m->UseEchelon());
  LabelEchelon->setVisible(m && m->UseEchelon());
  GroupBoxNoCycle->hide();
  for (QGroupBox* g : {ID_BN, GroupBoxNoCycle, DBRadioRemisePrincipe, RadioGroupDEDUCTION_TYPE, GroupBoxQuotient,
                       GroupBoxReduction})
    g->setFont(gras(g->font()));
  Grille.Vider();
  Grid->setRowCount(1);
  for (int c = 0; c < TGrilleBourses::NbColonnes; ++c) Grid->setItem(0, c, new QTableWidgetItem(Grille.Texte(0, c)));
  ComboDeductionChange();
}

// Passes on the division and regime chosen in the open file, which may not be saved yet.
// FicheOuverte marks that these values are in use; AfficherIndividu and AnnulerBourses clear it
// again. The cycle is reloaded for the new division before AfficherCycle picks the edits to show.
void TBoursesFrame::SetDivisionRegime(int division, int regime) {
  if (TBourseDM* m = Module()) {
    m->FicheOuverte = true;
    m->DivisionFiche = division;
    m->RegimeFiche = regime;
    m->ChargerCycleDivision(division);
  }
  AfficherCycle();
}

// Starts an edit. Nothing is reloaded when the module already holds this individual with his lines
// open, so what is displayed is what gets edited. The engine does the loading only if it works on
// this very module; otherwise its load would fill another one and leave this frame with the
// previous individual.
void TBoursesFrame::EditerBoursesIndividu(int individu) {
  individu_ = individu;
  TBourseDM* m = Module();
  if (!m) return;
  TCalculSoldes* c = Calcul();
  if (m->Individu != individu || !m->LignesOuvertes) {
    // The engine loads the individual's wallets and lines together.
    if (c && c->BourseDM() == m) c->CalculSoldeIndividu(individu);
    else m->ChargerIndividu(individu);
  }
  edition_ = true;
}

// Displays without loading: the module must already hold this individual with his lines open,
// otherwise the frame is emptied. Individual 0 means nobody. FicheOuverte is cleared before the
// cycle is read, so that a division chosen in an earlier edit is no longer announced as the
// current one.
void TBoursesFrame::AfficherIndividu(int individu) {
  individu_ = individu;
  edition_ = false;
  TBourseDM* m = Module();
  if (m && individu != 0 && m->Individu == individu && m->LignesOuvertes) {
    m->FicheOuverte = false;
    m->ChargerCycleIndividu(individu);
    AfficherBourses();
  } else {
    Vider();
  }
}

// The tag is written in both cases, so a lock set for one individual is lifted when the next one
// does not need it. Unlocking does not override read-only mode: the widget is enabled only when
// lectureSeule_ is false.
void TBoursesFrame::verrouiller(QWidget* w, bool verrou) {
  SetTag(w, verrou ? -8 : 0);
  if (verrou) w->setEnabled(false);
  else w->setEnabled(!lectureSeule_);
}

// Redraws the whole frame from the module: fields first, then the grid, the total and the locks.
// It reads Grille anew, so choices made in the grid must have gone through EnregistrerGrille
// beforehand or they are lost.
void TBoursesFrame::AfficherBourses() {
  TBourseDM* m = Module();
  affichage_ = true;
  // The guard clears affichage_ on the early return below and on an exception too. If the flag
  // stayed set, the radio buttons, spin edits and day edits would stop reacting to the user.
  const auto fin = qScopeGuard([this] { affichage_ = false; });
  Grille.Vider();
  Grid->setRowCount(1);
  if (!m || !m->LignesOuvertes) return;
  AfficherJoursInternat();
  const TBourseDM::TBourseIndivValeurs& b = m->BourseIndiv;
  EditParts->setValue(b.Part);
  EditTaux->setValue(b.Taux);
  EditEchelon->setValue(b.Echelon);
  for (int i = 0; i < 4; ++i) RadiosRemise[i]->setChecked(b.RemisePrincipe == tauxRemise[i]);
  BourseMeriteDBCheck->setChecked(b.BourseMerite);
  RedoublantDBCheck->setChecked(b.Redoublant);
  DBCheckDeductionExcedant->setChecked(!b.PayeExcedant);
  DBJours->setText(QString::number(b.Jours));
  // Zero boarding days are shown as a blank, whereas DBJours shows "0". The blank reads back as 0
  // through nombre.
  DBEditJours_internat->setText(b.JoursInternat ? QString::number(b.JoursInternat) : QString());
  DBCheckBoxRappel->setChecked(b.RappelT1);
  for (int i = 0; i < 3; ++i) RadiosDeduction[i]->setChecked(b.DeductionType == i);
  DBEditMontantDeduction->setText(b.DeductionMontantVide ? QString() : MontantToStr(b.DeductionMontant));
  const Money quotients[] = {b.Quotient1, b.Quotient2, b.Quotient3, b.Quotient4};
  // A zero quotient is shown as a blank, and montantTape turns the blank back into zero, so the
  // display loses nothing.
  for (int i = 0; i < 4; ++i) DBEditQuotient[i]->setText(quotients[i].isZero() ? QString() : quotients[i].toString());
  // findData returns -1 for an id that is not in the list; max turns that into 0, the "Aucun"
  // entry.
  ComboReduction->setCurrentIndex(std::max(0, ComboReduction->findData(b.ReductionBoursesDef)));

  const int courante = Grid->currentRow();
  Grille.Remplir(*m);
  // One row more than the lines, for the titles: 3 lines give 4 rows, and the loop writes rows 1
  // to 3.
  Grid->setRowCount(Grille.NbLignes() + 1);
  for (int l = 1; l <= Grille.NbLignes(); ++l) ecrireLigneGrille(l);
  selection_ = true;
  if (Grille.NbLignes() == 0) {
    Grid->setCurrentCell(-1, -1);
    Grid->clearSelection();
  } else {
    Grid->setCurrentCell(courante <= 1 || courante > Grille.NbLignes() ? 1 : Grille.NbLignes(), 2);
  }
  selection_ = false;
  // Called directly because setCurrentCell signals only a change of cell, while the values of the
  // row may have changed even if the cell has not. With no line the row is -1 and the call returns
  // at once.
  GridSelectCell(Grid->currentRow());
  m->CalculerTotaux();
  TotalBourses->setText(MontantToStr(m->TotalActif));

  if (b.RappelDone) {
    DBCheckBoxRappel->hide();
    LabelRappel_done->setText(S("Bourses déjà rappelées au T2"));
  } else {
    LabelRappel_done->clear();
    DBCheckBoxRappel->setVisible(m->RappelAutoT1 && m->GetTrimestre() != 1);
  }
  // From here on, the controls whose code IsCodeTraite reports as treated are locked, even while
  // the file is being edited. Several controls can hang on one code: the three spin edits on the
  // national scholarship, and merit, repeater, days and excess on the merit one.
  const bool national = m->IsCodeTraite(BourseNationale);
  for (QWidget* w : {static_cast<QWidget*>(EditParts), static_cast<QWidget*>(EditTaux), static_cast<QWidget*>(EditEchelon)})
    verrouiller(w, national);
  verrouiller(DBRadioRemisePrincipe, m->IsCodeTraite(RemisePrincipe));
  const bool merite = m->IsCodeTraite(BourseMerite);
  for (QWidget* w : {static_cast<QWidget*>(BourseMeriteDBCheck), static_cast<QWidget*>(RedoublantDBCheck),
                     static_cast<QWidget*>(DBJours), static_cast<QWidget*>(DBCheckDeductionExcedant)})
    verrouiller(w, merite);
  verrouiller(DBCheckBoxRappel, m->IsCodeTraite(TRappelBourses::GetCodeRappel(BourseNationale, 1)));
  verrouiller(DBEditJours_internat, m->IsCodeTraite(PrimeInternat));
  verrouiller(GroupBoxQuotient, m->IsCodeTraite(Quotient_Bourses1));
  // The id 0 is ruled out before asking about the code, since it means that no reduction is
  // chosen.
  verrouiller(ComboReduction, m->UseReduction() && b.ReductionBoursesDef != 0 && m->IsCodeTraite(b.ReductionBoursesDef));
  // The slots of the radio buttons were muted during this display, so the visibility of the amount
  // is brought up to date here.
  ComboDeductionChange();
  AfficherCycle();
}

// Rebuilds the cells of one row from Grille; setItem takes ownership of the new item and deletes
// the old one. Lines marked Traiter are in italics. While ecriture_ is set GridSelectCell does
// nothing, so rewriting a row during typing cannot refill the editor in use.
void TBoursesFrame::ecrireLigneGrille(int ligne) {
  ecriture_ = true;
  const TGrilleBourses::TLigneGrille* g = Grille.Ligne(ligne);
  for (int c = 0; c < TGrilleBourses::NbColonnes; ++c) {
    auto* item = new QTableWidgetItem(Grille.Texte(ligne, c));
    if (c == 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (g && g->Traiter) {
      QFont f = item->font();
      f.setItalic(true);
      item->setFont(f);
    }
    Grid->setItem(ligne, c, item);
  }
  ecriture_ = false;
}

// The full recomputation, reached from the timer or directly from a slot. Its order matters: the
// module computes the lines, the engine adds the remission if it shares this module and has a
// forfait wallet, Grille's choices are stored, and only then does AfficherBourses refill Grille.
// Redrawing before storing would drop the choices made since the last display.
void TBoursesFrame::DoBourseChange() {
  // A direct call may come while the timer is running; stopping it avoids a second identical pass.
  TimerDoBourseChange->stop();
  if (lectureSeule_) return;
  TBourseDM* m = Module();
  if (!m) return;
  m->CalculerBoursesIndividu();
  if (TCalculSoldes* c = Calcul(); c && c->BourseDM() == m && c->GetPorteMonnaieForfait()) c->CalculRemisePrincipe();
  EnregistrerGrille();
  AfficherBourses();
}

void TBoursesFrame::DBJoursChange(QLineEdit* sender) {
  TBourseDM* m = Module();
  if (!m || lectureSeule_ || affichage_) return;
  const int n = nombre(sender->text());
  // Checked at each keystroke, with limits included. Typing 275 stores and computes 2, then 27;
  // 275 is over 270 and is ignored, so the record stays at 27. A text that is no number counts as
  // 0 and is stored.
  if (n < 0 || n > 270) return;
  if (sender == DBJours) m->BourseIndiv.Jours = n;
  else m->BourseIndiv.JoursInternat = n;
  DoBourseChange();
}

void TBoursesFrame::BourseMeriteDBCheckClick() {
  TBourseDM* m = Module();
  if (!m || lectureSeule_) return;
  m->BourseIndiv.BourseMerite = BourseMeriteDBCheck->isChecked();
  DoBourseChange();
}

void TBoursesFrame::RedoublantDBCheckClick() {
  TBourseDM* m = Module();
  if (!m || lectureSeule_) return;
  m->BourseIndiv.Redoublant = RedoublantDBCheck->isChecked();
  DoBourseChange();
}

// The rate is a percentage taken from tauxRemise, not a button index. Only the remission is
// recomputed here, without CalculerBoursesIndividu, and the grid's choices are stored before the
// redraw, as in DoBourseChange.
void TBoursesFrame::DBRadioRemisePrincipeChange(int taux) {
  TBourseDM* m = Module();
  if (!m || lectureSeule_) return;
  m->BourseIndiv.RemisePrincipe = taux;
  if (TCalculSoldes* c = Calcul(); c && c->BourseDM() == m && c->GetPorteMonnaieForfait()) c->CalculRemisePrincipe();
  EnregistrerGrille();
  AfficherBourses();
}

// Parts, rate and echelon exclude each other: the one typed clears the two others.
void TBoursesFrame::EditButtonTauxClick(QSpinBox* sender) {
  TBourseDM* m = Module();
  if (!m || lectureSeule_ || !edition_) return;
  // Setting the other edits to 0 emits valueChanged; without the flag each would re-enter this
  // method as the sender and clear the value just typed.
  affichage_ = true;
  for (QSpinBox* e : {EditParts, EditTaux, EditEchelon})
    if (e != sender) e->setValue(0);
  affichage_ = false;
  m->BourseIndiv.Part = EditParts->value();
  m->BourseIndiv.Taux = EditTaux->value();
  m->BourseIndiv.Echelon = EditEchelon->value();
  TimerDoBourseChange->start();
}

// Does nothing while the module has no open lines, as there would be nothing to write the choices
// to.
void TBoursesFrame::EnregistrerGrille() {
  if (TBourseDM* m = Module(); m && m->LignesOuvertes) Grille.Enregistrer(*m);
}

// Inside the file's transaction: a refused line reaches the file, which
// rolls the whole validation back.
void TBoursesFrame::EnregistrerBoursesFrame() {
  TBourseDM* m = Module();
  if (!m || !edition_) return;
  // Grille's choices must reach the module's lines before those lines are saved, otherwise the
  // last changes of the grid would be missing.
  EnregistrerGrille();
  m->EnregistrerBourses();
  m->BourseIndiv.Part = EditParts->value();
  m->BourseIndiv.Taux = EditTaux->value();
  m->BourseIndiv.Echelon = EditEchelon->value();
  m->EnregistrerBourseIndiv();
  // Cleared last: if a save throws, edition_ stays true and the validation can be tried again.
  // After a success, a second call returns without saving.
  edition_ = false;
}

// Drops what was typed by loading the individual again. The timer is stopped first, so that a
// computation still waiting does not run on the reloaded record. The widgets are not redrawn here.
void TBoursesFrame::AnnulerBourses() {
  TimerDoBourseChange->stop();
  edition_ = false;
  if (TBourseDM* m = Module(); m && individu_ != 0) {
    m->FicheOuverte = false;
    m->ChargerIndividu(individu_);
  }
}

void TBoursesFrame::Vider() {
  Grille.Vider();
  Grid->setRowCount(1);
  // Muted so that the zeros are not taken for typing, which could write them to the module's
  // record and start a computation.
  affichage_ = true;
  for (QSpinBox* e : {EditParts, EditTaux, EditEchelon}) e->setValue(0);
  affichage_ = false;
  TotalBourses->clear();
}

// lectureSeule_ is what the slots test before they write, so it must follow the state of the
// controls. It also decides whether verrouiller may enable a widget at the next display.
void TBoursesFrame::SetActif(bool enabled) {
  ActiverControles(this, enabled);
  lectureSeule_ = !enabled;
}

void TBoursesFrame::ComboDeductionChange() {
  // The amount has a meaning only in the limited and imposed modes, buttons 1 and 2; in normal
  // mode its edit is hidden, which also takes it out of the format check in ValiderDeduction.
  const bool montant = RadiosDeduction[1]->isChecked() || RadiosDeduction[2]->isChecked();
  DBEditMontantDeduction->setVisible(montant);
  LabelMontantDeduction->setText(montant ? S("Montant") : QString());
}

// Throws on the first entry that is refused, with the edit concerned, and changes nothing itself.
// Hidden or disabled edits are left out of the format checks, as the user could not correct them.
// isVisibleTo(this) looks at visibility within the frame, so the checks still run when the frame
// itself is not on screen.
void TBoursesFrame::ValiderDeduction() {
  // Every amount edit holds an amount or nothing, else it is refused on it.
  for (QLineEdit* e : {Valeur, DBEditMontantDeduction})
    if (e->isVisibleTo(this) && e->isEnabled()) MontantSaisiControle(e, e->text());
  // A quotient is a percentage of what is owed: from 0 to 100.
  for (QLineEdit* e : DBEditQuotient)
    if (e->isVisibleTo(this) && e->isEnabled() && !PourcentageValide(MontantSaisiControle(e, e->text())))
      throw TSaisieException(e, MessagePourcentageHorsLimites(e->text()));
  const bool montant = RadiosDeduction[1]->isChecked() || RadiosDeduction[2]->isChecked();
  if (montant && DBEditMontantDeduction->text().trimmed().isEmpty())
    throw TSaisieException(DBEditMontantDeduction,
                           S("En mode limité ou imposé le montant de déduction des bourses doit être renseigné"));
}

void TBoursesFrame::AfficherJoursInternat() {
  TBourseDM* m = Module();
  // The individual is the frame's own, set by EditerBoursesIndividu or AfficherIndividu; 0 hides
  // the edit without asking the module.
  const bool visible = m && individu_ != 0 && m->JoursInternatSaisis(individu_);
  DBEditJours_internat->setVisible(visible);
  LabelJours_internat->setVisible(visible);
}

// Chooses the edits from the module's cycle: -1 means no division, 0 a division without a cycle, 1
// the rate, and other values the parts, with the echelon when it is in use. Without a module it
// behaves as for -1.
void TBoursesFrame::AfficherCycle() {
  TBourseDM* m = Module();
  const int cycle = m ? m->CycleAffiche() : -1;
  const bool sansCycle = cycle == -1 || cycle == 0;
  GroupBoxNoCycle->setVisible(sansCycle);
  ID_BN->setVisible(!sansCycle);
  if (cycle == -1) LabelNoCycle->setText(S("Division non renseignée"));
  else if (cycle == 0) LabelNoCycle->setText(S("Cycle non renseigné sur la division"));
  else if (cycle == 1) {
    // The rate's label stands beside its spin edit.
    LabelTaux->setText(S("Taux"));
    LabelTaux->show();
    LabelEchelon->hide();
    EditTaux->show();
    EditParts->hide();
    EditEchelon->hide();
    // Emptied rather than hidden, which is why the other branch sets the text "Parts" again.
    LabelParts->clear();
  } else {
    const bool echelon = m && m->UseEchelon();
    LabelTaux->hide();
    EditParts->show();
    LabelParts->setText(S("Parts"));
    EditTaux->hide();
    EditEchelon->setVisible(echelon);
    LabelEchelon->setVisible(echelon);
    LabelEchelon->setText(S("Echelon"));
  }
}

void TBoursesFrame::GridSelectCell(int ligne) {
  // Row 0 is the title row and -1 means no current row; neither has a line to edit.
  if (ecriture_ || ligne < 1) return;
  const TGrilleBourses::TLigneGrille* g = Grille.Ligne(ligne);
  if (!g) return;
  // Keeps the slots of the three editors from writing the displayed values back to the line while
  // they are being set.
  selection_ = true;
  ComboBox1->setCurrentIndex(g->Verser ? 1 : 0);
  ActifCB->setChecked(g->Actif);
  Valeur->setText(MontantToStr(g->Valeur));
  const int autre = LookUpAutresBourses->findData(g->Bourse);
  // A line that is not one of the other scholarships leaves the combo without a choice, so the
  // entry of the previous row does not linger.
  LookUpAutresBourses->setCurrentIndex(g->AutreBourse ? autre : -1);
  selection_ = false;
}

void TBoursesFrame::ActifCBClick() {
  if (selection_) return;
  const int l = Grid->currentRow();
  // SetActif can refuse the change; the box then goes back to the state of the line, so that
  // screen and Grille agree. An accepted change stays in Grille until the next EnregistrerGrille.
  if (Grille.SetActif(l, ActifCB->isChecked())) ecrireLigneGrille(l);
  else if (const auto* g = Grille.Ligne(l)) ActifCB->setChecked(g->Actif);
}

void TBoursesFrame::ComboBox1Click() {
  if (selection_) return;
  const int l = Grid->currentRow();
  if (Grille.SetVerser(l, ComboBox1->currentIndex() == 1)) ecrireLigneGrille(l);
  else if (const auto* g = Grille.Ligne(l)) ComboBox1->setCurrentIndex(g->Verser ? 1 : 0);
}

void TBoursesFrame::ValeurChange() {
  if (selection_ || lectureSeule_) return;
  const int l = Grid->currentRow();
  const std::optional<Money> valeur = montantTape(Valeur->text());
  // A blank is tried as 0. An unreadable or refused value leaves both the line and the typed text
  // alone, since restoring the text at each keystroke would disturb the typing; ValiderDeduction
  // refuses a bad text later.
  if (valeur && Grille.SetValeur(l, *valeur)) ecrireLigneGrille(l);
}

void TBoursesFrame::GridKeyDown(int key) {
  if (key != Qt::Key_Delete || lectureSeule_) return;
  TBourseDM* m = Module();
  if (!m) return;
  // Supprimer answers false when it removes nothing, and the grid is then left as it is, without a
  // redraw.
  if (!Grille.Supprimer(Grid->currentRow(), *m)) return;
  EnregistrerGrille();
  AfficherBourses();
}

void TBoursesFrame::LookUpAutresBoursesClick(int index) {
  TBourseDM* m = Module();
  if (!m || lectureSeule_ || index < 0) return;
  // The entry is matched by id, so the combo and the module's list need not be in the same order.
  // At most one line is added, with a new id taken from the module.
  const int id = LookUpAutresBourses->itemData(index).toInt();
  for (const TBourseDM::TAutreBourse& a : m->AutresBourses) {
    if (a.Id != id) continue;
    TGrilleBourses::AjouterAutreBourse(*m, a, m->GetNouvelId(S("BOURSES")));
    break;
  }
  // The new line goes straight into the module, but Grille still holds choices that are not
  // stored; they are written before AfficherBourses refills it with the new line included.
  EnregistrerGrille();
  AfficherBourses();
}

void TBoursesFrame::ID_SITUATIONBOURSEClick() {
  // The grid's choices typed since the last computation go to the lines first.
  if (edition_ && !lectureSeule_) EnregistrerGrille();
  // The dialog is modal and lives on the stack until it is closed. edition_ tells it whether the
  // module holds typed values that a reload would wipe out.
  TFSituationBourse f(window(), individu_, Module(), Calcul(), edition_);
  f.exec();
}

bool TBoursesFrame::eventFilter(QObject* watched, QEvent* event) {
  // Two keys are taken over: Delete on the grid and "." in the line edits that have this filter,
  // the quotients and the deduction amount. Returning true stops the key there, so the "." itself
  // is not inserted; other events go on to QFrame.
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (watched == Grid && k->key() == Qt::Key_Delete) {
      GuardedSlot([this] { GridKeyDown(Qt::Key_Delete); })();
      return true;
    }
    // A typed "." is the decimal comma.
    if (k->text() == QLatin1String(".") && qobject_cast<QLineEdit*>(watched)) {
      static_cast<QLineEdit*>(watched)->insert(S(","));
      // Runs the slot of the edit on the text that now holds the comma, so "12." is read as "12,".
      emit static_cast<QLineEdit*>(watched)->textEdited(static_cast<QLineEdit*>(watched)->text());
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the scholarship account

TFSituationBourse::TFSituationBourse(QWidget* parent, int individu, TBourseDM* module, TCalculSoldes* calcul, bool saisie)
    : QDialog(parent), individu_(individu), module_(module ? module : BourseDM()), calcul_(calcul ? calcul : CalculSoldes()),
      saisie_(saisie) {
  setObjectName(S("FSituationBourse"));
  setWindowTitle(S("Compte boursier"));
  auto* racine = new QVBoxLayout(this);
  auto* recap = new QGroupBox(S("Récapitulatif des bourses"), this);
  Grid = new QTableWidget(0, 4, recap);
  Grid->setObjectName(S("Grid"));
  Grid->setHorizontalHeaderLabels({S("Désignation"), S("Montant"), S("Déduction"), S("Versement")});
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setColumnWidth(0, 260);
  (new QVBoxLayout(recap))->addWidget(Grid);
  racine->addWidget(recap, 1);

  auto* ventil = new QGroupBox(S("Ventilation des bourses"), this);
  auto* g = new QGridLayout(ventil);
  // Creates a caption with its value label to the right and returns the value label, so each call
  // fills two grid columns. This is why the second block starts at column 2: the first one uses 0
  // and 1.
  const auto label = [&](const char* nom, const char* texte, int ligne, int colonne) {
    auto* l = new QLabel(S("0.00"), ventil);
    l->setObjectName(S(nom));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(80);
    g->addWidget(new QLabel(S(texte), ventil), ligne, colonne);
    g->addWidget(l, ligne, colonne + 1);
    return l;
  };
  VentilOnForfait = label("VentilOnForfait", "Déduit du forfait", 0, 0);
  VentilOnTicket = label("VentilOnTicket", "Déduit du ticket", 1, 0);
  VentilOnFrais = label("VentilOnFrais", "Déduit des produits", 2, 0);
  TotalDeduit = label("TotalDeduit", "Total déduit", 3, 0);
  ExcedentDeduction = label("ExcedentDeduction", "Excédent à verser", 4, 0);
  BourseAPayer = label("BourseAPayer", "Total bourses à verser", 0, 2);
  ExcedentPayable = label("ExcedentPayable", "Excédent à verser", 1, 2);
  DejaPayer = label("DejaPayer", "Déjà versé", 2, 2);
  APayer = label("APayer", "Total à verser", 3, 2);
  racine->addWidget(ventil);
  resize(640, 480);
  FormShow();
}

void TFSituationBourse::FormShow() {
  ApplySkinRecursive(this, 0);
  // The amounts are reset before the early return, so that without an engine, a module or an
  // individual the dialog shows zeros and an empty grid.
  for (QLabel* l : {VentilOnForfait, VentilOnTicket, VentilOnFrais, TotalDeduit, ExcedentPayable, BourseAPayer,
                    ExcedentDeduction, DejaPayer, APayer})
    l->setText(S("0.00"));
  Grid->setRowCount(0);
  if (!calcul_ || !module_ || individu_ == 0) return;
  TBourseDM& m = *module_;
  if (saisie_ && calcul_->BourseDM() == module_ && m.Individu == individu_ && m.LignesOuvertes) {
    // What is typed in the file lives in the module: a new read of the
    // individual would put back what is stored, and the file would save that.
    // The typed record and lines are distributed over his wallets as they stand.
    if (calcul_->Individu() != individu_) {
      // These must be copies and not references, because CalculSoldeIndividu below replaces the
      // contents they come from. Record, both lists of lines and cycle are put back together to
      // keep them consistent. None of this is needed when the engine already holds the individual.
      const TBourseDM::TBourseIndivValeurs bourseIndiv = m.BourseIndiv;
      const QList<TBourseDM::TLigne> stockees = m.LignesStockees, calculees = m.LignesCalculees;
      const int cycle = m.Cycle;
      calcul_->CalculSoldeIndividu(individu_, false);
      m.BourseIndiv = bourseIndiv;
      m.LignesStockees = stockees;
      m.LignesCalculees = calculees;
      m.Cycle = cycle;
    }
    // The totals are refreshed after the typed lines are back, then the engine distributes them
    // again; reversing this with the restoration would show the stored amounts.
    m.CalculerTotaux();
    calcul_->Recalculer();
  } else {
    calcul_->CalculSoldeIndividu(individu_, false);
  }
  const TBourseDM::TBourseIndivValeurs& b = m.BourseIndiv;
  Money deduit, verse;
  QList<QStringList> lignes;
  for (const TBourseDM::TLigne& l : m.LignesCalculees) {
    if (!l.Actif || l.ParamMontant.isZero()) continue;
    QString designation = TBourseDM::GetDesignationLigne(l);
    if (l.Bourse == BourseNationale) {
      // The echelon comes first, then the rate when there is less than one part, and otherwise the
      // parts. With Echelon 0 and Part 3 the text is "Parts ( 3 x " followed by the amount of one
      // part.
      if (b.Echelon > 0)
        designation = S("Echelon ( ") + QString::number(b.Echelon) + S(" = ") + MontantToStr(m.GetMontantEchelon(b.Echelon)) +
                      S(" €)");
      else if (b.Part < 1)
        designation = S("Taux ( ") + MontantToStr(b.MontantTaux) + S(" )");
      else
        designation = S("Parts ( ") + QString::number(b.Part) + S(" x ") + MontantToStr(b.MontantPart) + S(" )");
    }
    const QString montant = MontantToStr(l.ParamMontant);
    // Each line counts on one side only. A paid line of 50 and a deducted one of 30 give verse =
    // 50 and deduit = 30, and fill the last and the third column respectively.
    if (l.Paye) verse += l.ParamMontant;
    else deduit += l.ParamMontant;
    lignes << QStringList{designation, montant, l.Paye ? QString() : montant, l.Paye ? montant : QString()};
  }
  // The total row is added even when there are no lines, so the list is never empty and its last
  // index, set in bold below, is valid.
  lignes << QStringList{S("Total bourses"), MontantToStr(m.TotalActif), MontantToStr(deduit), MontantToStr(verse)};
  Grid->setRowCount(lignes.size());
  for (int r = 0; r < lignes.size(); ++r)
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(lignes[r][c]);
      if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (r == lignes.size() - 1) item->setFont(gras(item->font()));
      Grid->setItem(r, c, item);
    }
  // A wallet the engine does not have counts as zero, so the sum below can be made in each case:
  // 100 on the forfait, no ticket wallet and 5 on the products give 105.
  const Money forfait = calcul_->GetPorteMonnaieForfait() ? calcul_->GetPorteMonnaieForfait()->GetBoursesTotal() : Money();
  const Money ticket = calcul_->GetPorteMonnaieTicket() ? calcul_->GetPorteMonnaieTicket()->GetBoursesTotal() : Money();
  const Money frais = calcul_->GetPorteMonnaieFrais() ? calcul_->GetPorteMonnaieFrais()->GetBoursesTotal() : Money();
  VentilOnForfait->setText(MontantToStr(forfait));
  VentilOnTicket->setText(MontantToStr(ticket));
  VentilOnFrais->setText(MontantToStr(frais));
  TotalDeduit->setText(MontantToStr(forfait + ticket + frais));
  // Without a distribution these five labels keep the "0.00" set at the start. The excess is shown
  // twice, once in the block of deductions and once in that of payments, from the same field.
  if (const Tventilation* v = calcul_->Ventilation()) {
    ExcedentPayable->setText(MontantToStr(v->Excedent));
    ExcedentDeduction->setText(MontantToStr(v->Excedent));
    BourseAPayer->setText(MontantToStr(v->BoursesAVerser));
    DejaPayer->setText(MontantToStr(v->DejaVerse));
    APayer->setText(MontantToStr(v->GetBoursesVersees()));
  }
}

void TFSituationBourse::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    THelp::AfficherAideID(49, true);
    return;
  }
  // Other keys must reach QDialog, which among other things closes the window on Escape.
  QDialog::keyPressEvent(event);
}

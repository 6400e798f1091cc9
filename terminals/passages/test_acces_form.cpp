/*
 * Builds a window of four tabs for trying access decisions by hand; each click reads the fields,
 * calls moteurs_ and shows the answer. Whole numbers go through entier, which raises on bad input
 * before an engine is run. The datasets in moteurs_ come from the caller or, failing that, from
 * jeux_, which the window owns. The meal list is loaded when its tab is shown, and the cumul tab
 * gets its rows from TCumulAcces.
 */
#include "terminals/passages/test_acces_form.h"
#include "platform/base/errors.h"
#include "foundation/data/global_connection.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_db_grid.h"
#include "foundation/ui/zyl_db_grid.h"
#include "individuals/recherche/recherche_forms.h"
#include "platform/base/texte_utf8.h"
#include "platform/ui/nomme.h"
#include "terminals/passages/cumul_acces.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QVBoxLayout>

namespace {
// The read-only form is for the result fields, which the click handlers fill and the user can
// still select and copy.
QLineEdit* edit(const char* nom, const char* valeur, bool lectureSeule = false) {
  auto* e = nomme(new QLineEdit(S(valeur)), nom);
  e->setReadOnly(lectureSeule);
  return e;
}

// A typed value that is not a whole number is said, never tried as 0.
int entier(QLineEdit* e, const char* libelle) {
  bool ok = false;
  // Spaces around the number are accepted, so " 4 " gives 4. An empty field, "4a" or a number too
  // large for an int leaves ok false.
  const int n = e->text().trimmed().toInt(&ok);
  // Both values go into one arg() call, which replaces them in a single pass, so a "%1" typed by
  // the user is shown as typed.
  if (!ok) throw Error(S("Nombre entier attendu dans « %1 » : « %2 »").arg(S(libelle), e->text()));
  return n;
}
}  // namespace

TFTestAcces::TFTestAcces(QWidget* parent, TTestAcces moteurs) : TFormModale(parent), moteurs_(moteurs) {
  setObjectName(S("FTestAcces"));
  setWindowTitle(S("Contrôle d'accès"));
  // DataSet alone decides. A caller who gives it must also give DataSetAux, and the balances
  // engine if wanted; when it is null, all three are replaced, whatever the other two held.
  if (!moteurs_.DataSet) {
    // The decision's datasets are the window's own (TJeuxDecision).
    jeux_ = std::make_unique<TJeuxDecision>();
    // These pointers lead into jeux_, so they are valid only as long as the window keeps it.
    moteurs_.DataSet = &jeux_->DataSet;
    moteurs_.DataSetAux = &jeux_->DataSetAux;
    moteurs_.CalculSoldes = ::CalculSoldes();
  }
  // Kept as a replaceable function, so CumulClick can be given another way of choosing. The
  // default opens the individual search and returns the ID it filled in; CumulClick takes 0 or
  // less as no choice.
  ChoisirIndividu = [] {
    TIndivInfo info;
    RechercherIndividu(false, info);
    return info.id;
  };
  // Replaceable in the same way; an empty function makes CumulClick skip this display.
  AfficherGrille = [](DataSet* ds) { AfficheDataSetGrille(ds); };

  PageControl = nomme(new QTabWidget(this), "PageControl");

  // ------------------------------------------------------------ "Passage régularisé"
  auto* page1 = new QWidget;
  auto* groupe1 = nomme(new QGroupBox(S("Controle acces")), "GroupBox1");
  auto* f1 = new QFormLayout(groupe1);
  Editbadge = edit("Editbadge", "4");
  editlecteur = edit("editlecteur", "1");
  LaDate = nomme(new QDateEdit(QDate::currentDate()), "LaDate");
  LaDate->setDisplayFormat(S("dd/MM/yyyy"));
  LaDate->setCalendarPopup(true);
  Laheure = nomme(new QTimeEdit(QTime::currentTime()), "Laheure");
  Laheure->setDisplayFormat(S("HH:mm"));
  CBJetable = nomme(new QCheckBox(S("Badge jetable ?")), "CBJetable");
  CheckAcces = nomme(new QPushButton(S("CheckAcces")), "CheckAcces");
  Edit1 = edit("Edit1", "", true);
  f1->addRow(S("Badge"), Editbadge);
  f1->addRow(S("Lecteur"), editlecteur);
  f1->addRow(S("Date"), LaDate);
  f1->addRow(S("Heure"), Laheure);
  f1->addRow(QString(), CBJetable);
  f1->addRow(QString(), CheckAcces);
  f1->addRow(S("Résultat"), Edit1);
  auto* l1 = new QVBoxLayout(page1);
  l1->addWidget(groupe1);
  l1->addStretch(1);
  PageControl->addTab(page1, S("Passage régularisé"));

  // ------------------------------------------------------------ "Remise ordre collective"
  auto* page2 = new QWidget;
  auto* groupe2 = nomme(new QGroupBox(S("Controle acces, jour, prestation")), "GroupBox2");
  auto* f2 = new QFormLayout(groupe2);
  EditIndividu = edit("EditIndividu", "1");
  // 0 leaves the moment of the check alone; 1 to 7 run from Monday to Sunday, as isoDayOfWeek
  // counts them.
  EditJour = edit("EditJour", "0");
  EditPrestation = edit("EditPrestation", "0");
  CheckIndividu = nomme(new QPushButton(S("CheckAcces")), "CheckIndividu");
  Edit2 = edit("Edit2", "", true);
  f2->addRow(S("Individu"), EditIndividu);
  f2->addRow(S("Jour"), EditJour);
  f2->addRow(S("Prestation"), EditPrestation);
  f2->addRow(QString(), CheckIndividu);
  f2->addRow(S("Résultat"), Edit2);
  auto* l2 = new QVBoxLayout(page2);
  l2->addWidget(groupe2);
  l2->addStretch(1);
  PageControl->addTab(page2, S("Remise ordre collective"));

  // ------------------------------------------------------------ "Héritage regime division"
  auto* page3 = new QWidget;
  Cumul = nomme(new QPushButton(S("cumul")), "Cumul");
  DBGrid1 = nomme(new TZyldbGrid, "DBGrid1");
  auto* l3 = new QVBoxLayout(page3);
  auto* b3 = new QHBoxLayout;
  b3->addWidget(Cumul);
  b3->addStretch(1);
  l3->addLayout(b3);
  l3->addWidget(DBGrid1, 1);
  PageControl->addTab(page3, S("Héritage regime division"));

  // ------------------------------------------------------------ "Réservation"
  auto* page4 = new QWidget;
  auto* groupe4a = nomme(new QGroupBox(S("Controle acces")), "GroupBox4");
  // This group has no entry fields: the check reads the badge, reader, date and hour of the first
  // tab.
  BtnCheckResa = nomme(new QPushButton(S("CheckAcces")), "BtnCheckResa");
  auto* l4a = new QHBoxLayout(groupe4a);
  l4a->addWidget(BtnCheckResa);
  l4a->addStretch(1);
  auto* groupe4b = nomme(new QGroupBox(S("Controle heure de réservation")), "GroupBox5");
  auto* f4 = new QFormLayout(groupe4b);
  dBComboRepas = nomme(new QComboBox, "dBComboRepas");
  EditBadgeResa = edit("EditBadgeResa", "4");
  EditDateResa = nomme(new QDateEdit(QDate::currentDate()), "EditDateResa");
  EditDateResa->setDisplayFormat(S("dd/MM/yyyy"));
  EditDateResa->setCalendarPopup(true);
  EditHeureResa = nomme(new QTimeEdit(QTime::currentTime()), "EditHeureResa");
  EditHeureResa->setDisplayFormat(S("HH:mm"));
  Check = nomme(new QPushButton(S("Check")), "Check");
  f4->addRow(S("ID repas"), dBComboRepas);
  f4->addRow(S("Badge"), EditBadgeResa);
  f4->addRow(S("Date"), EditDateResa);
  f4->addRow(S("Heure"), EditHeureResa);
  f4->addRow(QString(), Check);
  auto* l4 = new QVBoxLayout(page4);
  l4->addWidget(groupe4a);
  l4->addWidget(groupe4b);
  l4->addStretch(1);
  PageControl->addTab(page4, S("Réservation"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl);
  resize(620, 420);

  // The handlers let their errors out, those of entier among them, so each one is connected
  // through GuardedSlot.
  connect(CheckAcces, &QPushButton::clicked, this, GuardedSlot([this] { CheckAccesClick(); }));
  connect(CheckIndividu, &QPushButton::clicked, this, GuardedSlot([this] { CheckIndividuClick(); }));
  connect(Cumul, &QPushButton::clicked, this, GuardedSlot([this] { CumulClick(); }));
  connect(BtnCheckResa, &QPushButton::clicked, this, GuardedSlot([this] { BtnCheckResaClick(); }));
  connect(Check, &QPushButton::clicked, this, GuardedSlot([this] { CheckClick(); }));
  // The page is compared by widget and not by number, so the tabs can be reordered without
  // changing this test. Connecting after the tabs are added matters too, because adding the first
  // tab to an empty QTabWidget already emits currentChanged. The meals are reloaded on each visit.
  connect(PageControl, &QTabWidget::currentChanged, this, GuardedSlot([this, page4](int) {
            if (PageControl->currentWidget() == page4) ChargerRepas();
          }));
}

// Defined here, where TJeuxDecision is a complete type, as destroying jeux_ requires.
TFTestAcces::~TFTestAcces() = default;

void TFTestAcces::CheckAccesClick() {
  const int badge = entier(Editbadge, "Badge");
  const int lecteur = entier(editlecteur, "Lecteur");
  // Only the day of the first value and the time of the second count, since ControleBadge joins
  // the two; the day carried by the fromQTime value has no effect.
  Edit1->setText(moteurs_.ControleBadge(badge, lecteur, DateTime::fromQDate(LaDate->date()),
                                        DateTime::fromQTime(Laheure->time()), CBJetable->isChecked()));
}

void TFTestAcces::CheckIndividuClick() {
  // The individual and the day are read in statements of their own because C++ does not fix the
  // order in which arguments are evaluated. With several bad fields, the error names the topmost
  // one.
  const int individu = entier(EditIndividu, "Individu");
  const int jour = entier(EditJour, "Jour");
  Edit2->setText(moteurs_.ControleIndividu(individu, jour, entier(EditPrestation, "Prestation")));
}

// The verdict goes to Edit1, on the first tab beside the values it was computed from, and replaces
// the result of the last badge check.
void TFTestAcces::BtnCheckResaClick() {
  const int badge = entier(Editbadge, "Badge");
  const int lecteur = entier(editlecteur, "Lecteur");
  Edit1->setText(moteurs_.ControleReservation(badge, lecteur,
                                              DateTime::fromQDate(LaDate->date()),
                                              DateTime::fromQTime(Laheure->time())));
}

void TFTestAcces::CheckClick() {
  // The meal's ID is the item data set by ChargerRepas. With an empty combo currentData() is an
  // invalid variant and the ID passed is 0.
  AfficheMessage(moteurs_.JourReservation(dBComboRepas->currentData().toInt(), entier(EditBadgeResa, "Badge"),
                                          DateTime::fromQDate(EditDateResa->date()),
                                          DateTime::fromQTime(EditHeureResa->time())));
}

void TFTestAcces::ChargerRepas() {
  // The choice is remembered by ID and not by row, as rows can shift between two loads: if meal 3
  // was on row 2 and meal 1 has since gone, it is found again on row 1. If the meal itself has
  // gone, the combo stays on the first item, which Qt selects when an empty combo is filled.
  const int avant = dBComboRepas->currentData().toInt();
  dBComboRepas->clear();
  for (const auto& [id, designation] : moteurs_.Repas()) dBComboRepas->addItem(designation, id);
  const int i = dBComboRepas->findData(avant);
  if (i >= 0) dBComboRepas->setCurrentIndex(i);
}

void TFTestAcces::CumulClick() {
  const int individu = ChoisirIndividu ? ChoisirIndividu() : 0;
  // Stopping here leaves both result datasets and the grid as the previous calculation left them.
  if (individu <= 0) return;
  // One calculation gives both sets of rows, with the decision's main dataset as its working
  // dataset. Lignes goes to CumulCDS and is displayed first; Fusion then goes to ResultatCDS,
  // which is filled before DBGrid1 is bound to it.
  const TCumulAcces::Resultat r = TCumulAcces::Calculer(*moteurs_.DataSet, individu);
  TCumulAcces::VersDataSet(r.Lignes, CumulCDS);
  if (AfficherGrille) AfficherGrille(&CumulCDS);
  TCumulAcces::VersDataSet(r.Fusion, ResultatCDS);
  DBGrid1->SetDataSet(&ResultatCDS);
}

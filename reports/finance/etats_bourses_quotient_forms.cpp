/*
 * Runs seven report dialogs on scholarships and the family quotient, from the choice of filters to
 * the display of the report. Each constructor builds the filter pages and sorts and wires the
 * button, FormShow loads the lists and the state that depends on the database, and VisualiserClick
 * turns the checked items into SQL conditions, gets the rows, loads a template, sets its
 * variables, binds the datasets and calls Montrer. FormShow has to come first, since years, flags
 * and the base rate are read there. Two dialogs build their rows in memory; the others bind a
 * query's dataset, often with calculated fields.
 */
#include "reports/finance/etats_bourses_quotient_forms.h"
#include "aids/bourse_dm.h"
#include "app/data/listes_references.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/amount_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/db/colonne_existe.h"
#include "platform/report/report.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/table_lignes.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/disposition_etats.h"
#include "reports/framework/modele_etat_regles.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace {
using DispositionEtats::Liste;
using DispositionEtats::PageListe;
using DispositionEtats::Tri;
using ModeleEtat::SansEt;
const QString kFin = QStringLiteral("\r\n");
// Establishments, divisions and regimes: the three pages of the scholarship lists.
QTabWidget* pagesBourses(TZylDatasetCheckListBox*& etab, TFrameListBox_Division*& divisions,
                         TZylDatasetCheckListBox*& regimes) {
  // The three lists are handed back through the reference parameters, and addTab makes the tab
  // widget their owner. They take positions 0 to 2, so pages the dialogs add afterwards start at 3
  // unless they are inserted in front.
  auto* pages = nomme(new QTabWidget, "PageControl");
  etab = Liste("ListBox1", "INDIVIDU.ETABLISSEMENT", "Etablissements");
  divisions = nomme(new TFrameListBox_Division, "listbox2");
  regimes = Liste("ListBox3", "INDIVIDU.REGIME", "Régimes");
  pages->addTab(PageListe(etab), S("Etablissements"));
  pages->addTab(divisions, S("Divisions"));
  pages->addTab(PageListe(regimes), S("Régimes"));
  return pages;
}
QString selectionsBourses(TZylDatasetCheckListBox* etab, TFrameListBox_Division* divisions,
                          TZylDatasetCheckListBox* regimes) {
  return S("Sélections") + kFin + etab->GetSelectionLabel(kFin) + divisions->GetSelectionLabel(kFin) +
         regimes->GetSelectionLabel(kFin);
}
// Builds the establishment condition from the list's rules, starting from an empty string, and
// passes it through SansEt so that it can stand alone in a selection or a list of conditions.
QString etablissements(TZylDatasetCheckListBox* etab) {
  QString c;
  TFModelEtat::AjouterFiltreEtablissement(c, etab->Rules());
  return SansEt(c);
}
// Fills a list with the rows `ouvrir` opens.
void charger(TZylDatasetCheckListBox* liste, void (*ouvrir)(TZylClientDataSet&), bool avecAucun = false) {
  // The function passed in opens the dataset itself, unlike the overload below, which binds the
  // connection and runs an SQL text. The type of the second argument picks the overload.
  TZylClientDataSet ds;
  ouvrir(ds);
  liste->LoadOpenDataset(ds, avecAucun);
  ds.Close();
}
void charger(TZylDatasetCheckListBox* liste, const QString& requete, bool avecAucun = false) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(requete);
  liste->LoadOpenDataset(ds, avecAucun);
  ds.Close();
}
}  // namespace

// ---------------------------------------------------------------- "Rappels de bourses"

TFEtatBoursesRappel::TFEtatBoursesRappel(QWidget* parent) : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatBoursesRappel"));
  setWindowTitle(S("Rappels de bourses"));
  SetTag(this, 1);
  // removeTab takes the fourth page out of view without deleting its widget, so Onglets can still
  // fill the list it holds. The report accordingly uses the first three lists and
  // SelectionsSansStatuts.
  Onglets.PageControl->removeTab(3);
  // These sorts name fields instead of the column positions used by the other dialogs, because the
  // lines are sorted in memory. A name added here needs its own case in the valeur lambda of
  // VisualiserClick, which otherwise compares the scholarship's name.
  RadioGroup = Tri({{"Nom/Prénom", "nom;prenom"}, {"Badge", "badge;nom;prenom"}, {"Division", "division;nom;prenom"},
                    {"Régime", "regime;nom;prenom"}, {"Bourse", "bourse;nom;prenom"}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  DispositionEtats::Disposer(this, Onglets.PageControl, RadioGroup, Visualiser);
  resize(760, 460);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatBoursesRappel::~TFEtatBoursesRappel() = default;

void TFEtatBoursesRappel::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  Onglets.PageControl->setCurrentIndex(0);
}

// Selects candidate pupils by SQL, runs the balance engine on each one, keeps the reminder lines
// it yields, then sorts them and fills the two tables the report prints from.
void TFEtatBoursesRappel::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // The destructor restores the cursor on the way out, including when the query or the engine
  // throws.
  struct Sablier {
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
  } sablier;
  TCalculSoldes moteur;
  moteur.CreerModules();
  // Set before the first calculation, so it applies to each pupil computed in the loop below.
  moteur.BourseDM()->CreerBourseIndivManquante = false;
  // The three fragments are joined as they are and appended after a space to the scholarship
  // condition, hence the true argument here, where the other dialogs pass false.
  QString conditions = Onglets.ListBox1->GetSQLCondition(true) + Onglets.listbox2->GetWhere(true) +
                       Onglets.ListBox3->GetSQLCondition(true);
  TZylClientDataSet candidats;
  BindToGlobalConnection(candidats);
  candidats.OpenSQL(RappelsBourses::RequeteCandidats(moteur.BourseDM()->GetWhereBoursier(false), S(" ") + conditions));
  struct Ligne {
    QVariantList identite;
    RappelsBourses::TLigne rappel;
  };
  QList<Ligne> lignes;
  RappelsBourses::TTotaux totaux;
  for (candidats.First(); !candidats.Eof(); candidats.Next()) {
    const int id = candidats.FieldByName(S("ID")).AsInteger();
    // The engine leaves its result in BourseDM()->LignesCalculees, so it has to run for this pupil
    // before the lines are read. A pupil may give no line, or several that repeat the same
    // identity.
    moteur.CalculSoldeIndividu(id, false);
    for (const RappelsBourses::TLigne& r : RappelsBourses::LignesRappels(moteur.BourseDM()->LignesCalculees,
                                                                                 moteur.BourseDM()->DesignationsDef)) {
      QVariantList identite;
      // The order of these names fixes the indexes used further down: 1 is the badge, 2 and 3 the
      // names, 5 the division, 6 the regime. Changing it means changing valeur and the table
      // filling too.
      for (const char* c : {"ID", "BADGE", "NOM", "PRENOM", "ETB", "DIVISION", "REGIME"})
        identite << (candidats.FieldByName(S(c)).IsNull() ? QVariant() : QVariant(candidats.FieldByName(S(c)).AsString()));
      lignes << Ligne{identite, r};
      RappelsBourses::Ajouter(totaux, r);
    }
  }
  candidats.Close();
  // The chosen sort over the lines (field lists "nom;prenom" …).
  const QStringList champs = RadioGroup->GetOrderByFields().split(QLatin1Char(';'));
  const auto valeur = [](const Ligne& l, const QString& champ) -> QString {
    const QString c = champ.toLower();
    if (c == S("nom")) return l.identite[2].toString();
    if (c == S("prenom")) return l.identite[3].toString();
    // Badges are text, so they are padded with zeros to compare like numbers: "45" becomes
    // 000000000045 and comes before 000000000123, whereas the plain texts would sort the other way
    // round. A badge longer than 12 characters is left as it is.
    if (c == S("badge")) return l.identite[1].toString().rightJustified(12, QLatin1Char('0'));
    if (c == S("division")) return l.identite[5].toString();
    if (c == S("regime")) return l.identite[6].toString();
    return l.rappel.Bourse;
  };
  // The first field that differs decides. Lines equal on each field compare as false both ways, as
  // the sort requires, and stay in the order in which the engine gave them.
  std::stable_sort(lignes.begin(), lignes.end(), [&](const Ligne& a, const Ligne& b) {
    for (const QString& c : champs) {
      const int k = QString::localeAwareCompare(valeur(a, c), valeur(b, c));
      if (k != 0) return k < 0;
    }
    return false;
  });
  // The identity's empty values stay null.
  RemplirTable(Lignes,
               {{"ID", FieldType::Integer},
                {"BADGE", FieldType::String, 50},
                {"NOM", FieldType::String, 50},
                {"PRENOM", FieldType::String, 50},
                {"etablissement", FieldType::String, 50},
                {"DIVISION", FieldType::String, 50},
                {"REGIME", FieldType::String, 50},
                {"bourse", FieldType::String, 50},
                {"montant", FieldType::Money},
                {"trimestre", FieldType::Integer}},
               lignes, [](const Ligne& l) {
                 // The values must follow the column list above: the identifier as a number, the
                 // six identity texts from badge to regime, then the scholarship, amount and
                 // quarter.
                 QVariantList v{l.identite[0].toInt()};
                 for (int i = 1; i <= 6; ++i) v << (l.identite[i].isNull() ? QVariant() : QVariant(l.identite[i].toString()));
                 return v << l.rappel.Bourse << QVariant::fromValue(l.rappel.Montant) << l.rappel.Trimestre;
               });
  RemplirTable(Totaux, {{"bourse", FieldType::String, 50}, {"montant", FieldType::Money}}, totaux.ParBourse,
               [](const QPair<QString, Money>& t) { return QVariantList{t.first, QVariant::fromValue(t.second)}; });
  TotalT1 = totaux.TotalT1;
  TotalT2 = totaux.TotalT2;
  // The tables are passed by address to the export and to the report, so they are members of the
  // form and not locals of this method.
  SetExportDataSet(&Lignes);
  Report& etat = ChargerEtat(S("Bourses\\Rappel"));
  etat.setVariableIfDeclared(S("TotalT1"), QVariant::fromValue(TotalT1));
  etat.setVariableIfDeclared(S("TotalT2"), QVariant::fromValue(TotalT2));
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), Onglets.SelectionsSansStatuts());
  etat.bindDataset(S("main"), &Lignes);
  etat.bindDataset(S("totaux"), &Totaux);
  Montrer(etat, Lignes);
}

// ---------------------------------------------------------------- "Aides Quotient familial "

TFEtatQuotientAidesCollege::TFEtatQuotientAidesCollege(QWidget* parent)
    : TFModelEtat(parent), Onglets(this, "ETABLISSEMENT.id", "REGIME.id") {
  setObjectName(S("FEtatQuotientAidesCollege"));
  setWindowTitle(S("Aides Quotient familial "));
  SetTag(this, 1);
  // Done before the quotient page is added, which then takes the freed fourth position.
  Onglets.PageControl->removeTab(3);
  ListBoxTranches = Liste("ListBoxTranches", "INDIVIDU.QUOTIENT_FAMILIAL", "Quotient familial");
  Onglets.PageControl->addTab(PageListe(ListBoxTranches), S("Quotient familial"));
  // These are column positions in the query's result, so they depend on the order of its select
  // list. "Tranche" is sorted again in memory after the query.
  RadioGroup = Tri({{"Nom/Prénom", "3,2"}, {"Badge", "1"}, {"Division", "5,2,3"}, {"Régime", "6,2,3"}, {"Tranche", "8,3,2"}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  DispositionEtats::Disposer(this, Onglets.PageControl, RadioGroup, Visualiser);
  resize(760, 460);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatQuotientAidesCollege::~TFEtatQuotientAidesCollege() = default;

void TFEtatQuotientAidesCollege::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  charger(ListBoxTranches, RequeteListeTranchesAnnee());
  Onglets.PageControl->setCurrentIndex(0);
  // Read once when the window is shown; the report quotes it at the end of its selections text.
  TarifBase = AidesCollege::TarifBase(*GetGlobalConnection());
}

void TFEtatQuotientAidesCollege::VisualiserClick() {
  // One display per window: a second click stops here, before the base class or the database is
  // touched. The flag is raised after the base method returns, so an exception thrown there does
  // not use up the single run.
  if (DejaVisualise) throw Error(AidesCollege::MessageSecondClic);
  TFModelEtat::VisualiserClick();
  DejaVisualise = true;
  QStringList conditions;
  QString etab;
  TFModelEtat::AjouterFiltreEtablissement(etab, Onglets.ListBox1->Rules());
  conditions << etab << Onglets.listbox2->GetWhere(false) << Onglets.ListBox3->GetSQLCondition(false)
             << ListBoxTranches->GetSQLCondition(false);
  QList<AidesCollege::TLigne> lignes =
      AidesCollege::Lignes(*GetGlobalConnection(), AidesCollege::GetRequestWhere(conditions), RadioGroup->GetOrderByFields());
  // The lines' tranche is the pupil's OGIL one: "Tranche" sorts them on it.
  if (RadioGroup->GetSelectedCaption() == S("Tranche"))
    std::stable_sort(lignes.begin(), lignes.end(), [](const AidesCollege::TLigne& a, const AidesCollege::TLigne& b) {
      // Compares tranche, then name, then first name: (T1, Petit) comes before (T2, Arnaud), and
      // the names matter just within the same tranche.
      return std::tie(a.Tranche, a.Nom, a.Prenom) < std::tie(b.Tranche, b.Nom, b.Prenom);
    });
  QList<ColonneTable> colonnes;
  // Seven text columns, then four integers and five amounts make sixteen. The list of values built
  // per line below must keep that order and that count, as values and columns are matched by
  // position.
  for (const char* c : {"badge", "nom", "prenom", "etablissement", "division", "regime", "tranche"})
    colonnes.append({S(c), FieldType::String, 50});
  for (const char* c : {"individu", "njours", "RONJours", "reconstate"}) colonnes.append({S(c), FieldType::Integer});
  for (const char* c : {"montant_tranche", "ROMt", "montant_max", "montant_reel", "aides"})
    colonnes.append({S(c), FieldType::Money});
  RemplirTable(Lignes, colonnes, lignes, [](const AidesCollege::TLigne& l) {
    const auto m = [](Money v) { return QVariant::fromValue(v); };
    return QVariantList{l.Badge,    l.Nom,     l.Prenom,    l.Etablissement, l.Division,
                        l.Regime,   l.Tranche, l.Individu,  l.NJours,        l.RONJours,
                        l.Reconstate ? 1 : 0,  m(l.MontantTranche), m(l.ROMt), m(l.M.MontantMax),
                        m(l.M.MontantReel),    m(l.M.Aides)};
  });
  SetExportDataSet(&Lignes);
  Report& etat = ChargerEtat(S("General\\QF_Aides_college"));
  etat.setVariableIfDeclared(S("Title"), S("Aides Quotient familial collège"));
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), Onglets.SelectionsSansStatuts() + ListBoxTranches->GetSelectionLabel(kFin) + S("tarif de base  : ") + MontantToStr(TarifBase) +
                                                  S(" ") + QString(QChar(0x20AC)));
  etat.bindDataset(S("main"), &Lignes);
  Montrer(etat, Lignes);
}

// ---------------------------------------------------------------- "Liste de bourses"

TFEtatBoursesListeType::TFEtatBoursesListeType(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatBoursesListe"));
  setWindowTitle(S("Liste de bourses"));
  SetTag(this, 1);
  BindToGlobalConnection(dataSDS);
  PageControl = pagesBourses(ListBox1, listbox2, ListBox3);
  ListBoxEntree = Liste("ListBoxEntree", "MPI.DESIGNATION_BOURSE", "Prime d'entrée");
  // The identifiers of this list are the designations themselves, compared with a text column, so
  // the condition has to treat them as strings and not as numbers.
  ListBoxEntree->SetStringIdentifiers(true);
  for (const char* c : {"Prime entrée seconde", "Prime entrée première", "Prime entrée terminale"})
    ListBoxEntree->AjouterItemCoche(S(c), S(c));
  PageEntree = PageListe(ListBoxEntree);
  PageControl->addTab(PageEntree, S("Prime d'entrée"));
  ListBoxAnnees = Liste("ListBoxAnnees", "PORTE_MONNAIE.ANNEE", "Années");
  ListBoxTrimestres = Liste("ListBoxTrimestres", "PORTE_MONNAIE.TRIMESTRE", "Trimestres");
  PageTrimestres = new QWidget;
  auto* l = new QHBoxLayout(PageTrimestres);
  l->addWidget(PageListe(ListBoxAnnees));
  l->addWidget(PageListe(ListBoxTrimestres));
  // Inserted in front, this page moves the establishments to position 1. The code that shows,
  // hides or selects pages therefore looks them up by widget and not by a fixed number.
  PageControl->insertTab(0, PageTrimestres, S("Trimestres précédents"));
  RadioGroup = Tri({{"Nom/Prénom", "2,3"}, {"Badge", "1,2,3"}, {"Division", "5,2,3"}, {"Régime", "6,2,3"}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  DispositionEtats::Disposer(this, PageControl, RadioGroup, Visualiser);
  resize(760, 460);
  dataSDS.AddField(S("rappel_trimestre"), FieldType::String, 15, FieldKind::Calculated);
  // AvecRappels is read when a row is calculated, not when this handler is installed, so the value
  // FormShow loads is the one used by the rows opened later.
  dataSDS.OnCalcFields = [this](DataSet& d) {
    d.FieldByName(S("rappel_trimestre"))
        .SetValue(BoursesListe::RappelTrimestre(d.FieldByName(S("BOURSE")).AsString(),
                                                d.FieldByName(S("TYPE_BOURSE")).AsInteger(), AvecRappels));
  };
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatBoursesListeType::~TFEtatBoursesListeType() = default;

QString TFEtatBoursesListeType::Mode() const {
  return DeductionTrimestres ? S("deductionsTrimestresPrecedents") : QString();
}

// Just the exact text turns the deduction mode on. Another text, the empty one included, turns it
// off, and Mode() then reads back as empty.
void TFEtatBoursesListeType::SetMode(const QString& mode) { DeductionTrimestres = mode == S("deductionsTrimestresPrecedents"); }

void TFEtatBoursesListeType::FormShow() {
  TFModelEtat::FormShow();
  RemplirListeEtablissements(*ListBox1);
  if (DM()) RemplirListeRegimes(*ListBox3, true);
  // The two extra pages exclude each other: the entrance premiums need type 5 outside the
  // deduction mode, the previous quarters need the deduction mode. Both settings must be in place
  // before the window is shown.
  PageControl->setTabVisible(PageControl->indexOf(PageEntree), TypeBourse_ == 5 && !DeductionTrimestres);
  PageControl->setTabVisible(PageControl->indexOf(PageTrimestres), DeductionTrimestres);
  // The same positions serve "Type" here and "Trimestre" below, because each mode runs its own
  // query, with its own seventh column.
  if (TypeBourse_ == 5 && !DeductionTrimestres) RadioGroup->AjouterTri(S("Type"), S("7,2,3"));
  if (DeductionTrimestres) {
    setWindowTitle(S("Déduction bourses trimestres précédents"));
    charger(ListBoxAnnees, LecturesEtatsBourses::OuvrirAnneesPorteMonnaie);
    ListBoxAnnees->UnCheckAll();
    charger(ListBoxTrimestres, LecturesEtatsBourses::OuvrirTrimestres);
    RadioGroup->AjouterTri(S("Trimestre"), S("7,2,3"));
    PageControl->setCurrentWidget(PageTrimestres);
  } else {
    const QVariant d = LecturesEtatsBourses::DesignationBourse(TypeBourse_);
    // Without a designation for this type, the constructor's title stays. The title matters beyond
    // the window, since VisualiserClick also prints it on the report.
    if (!d.isNull()) setWindowTitle(d.toString());
    // In this mode the page at position 0 is the hidden one, so the first visible page is at 1.
    // The test on the page's position keeps the choice right if the insertion changes.
    PageControl->setCurrentIndex(PageControl->indexOf(PageTrimestres) == 0 ? 1 : 0);
  }
  AvecRappels = LecturesEtatsBourses::RappelsSaisis();
}

// Collects the conditions of the six lists whatever the mode, each passed through SansEt.
// VisualiserClick hands the result to the query of the current mode.
BoursesListe::TSelection TFEtatBoursesListeType::Selection() const {
  BoursesListe::TSelection sel;
  sel.Etablissements = etablissements(ListBox1);
  sel.Divisions = SansEt(listbox2->GetWhere(false));
  sel.Regimes = SansEt(ListBox3->GetSQLCondition(false));
  sel.ClassesEntree = SansEt(ListBoxEntree->GetSQLCondition(false));
  sel.Annees = SansEt(ListBoxAnnees->GetSQLCondition(false));
  sel.Trimestres = SansEt(ListBoxTrimestres->GetSQLCondition(false));
  return sel;
}

void TFEtatBoursesListeType::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  const QString ordre = RadioGroup->GetOrderByFields();
  dataSDS.Close();
  dataSDS.OpenSQL(DeductionTrimestres ? BoursesListe::RequeteDeductions(Selection(), ordre)
                                      : BoursesListe::RequeteListe(Selection(), TypeBourse_, ordre));
  SetExportDataSet(&dataSDS);
  Report& etat = ChargerEtat(S("Bourses\\Liste"));
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("deduction"), DeductionTrimestres);
  etat.setVariableIfDeclared(S("TypeBourse"), TypeBourse_);
  etat.setVariableIfDeclared(S("Selections"), selectionsBourses(ListBox1, listbox2, ListBox3));
  etat.bindDataset(S("main"), &dataSDS);
  Montrer(etat, dataSDS);
}

// ---------------------------------------------------------------- "Proratisations des bourses"

TFEtatBoursesProratisation::TFEtatBoursesProratisation(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatBoursesProratisation"));
  setWindowTitle(S("Proratisations des bourses"));
  SetTag(this, 1);
  BindToGlobalConnection(dataSDS);
  PageControl = pagesBourses(ListBox1, listbox2, ListBox3);
  RadioType = nomme(new TZylRadioGroup, "RadioType");
  RadioType->setTitle(S("Type de bourses"));
  RadioType->AjouterItem(S("Parts"));
  RadioType->AjouterItem(S("Primes"));
  RadioType->SetColumns(2);
  RadioType->SetItemIndex(0);
  RadioGroup = Tri({{"Nom/Prénom", "2,3"}, {"Badge", "1,2,3"}, {"Division", "5,2,3"}, {"Régime", "6,2,3"},
                    {"Type Bourse", "10,2,3"}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QWidget;
  auto* l = new QVBoxLayout(options);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(RadioType);
  l->addWidget(RadioGroup);
  DispositionEtats::Disposer(this, PageControl, options, Visualiser);
  resize(760, 460);
  // While the report walks through the rows, this refreshes the variable that holds the
  // scholarship's label, which is worked out per row and is not a column of the query.
  dataSDS.AfterScroll = [this](DataSet&) { dataSDSAfterScroll(); };
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatBoursesProratisation::~TFEtatBoursesProratisation() = default;

void TFEtatBoursesProratisation::FormShow() {
  TFModelEtat::FormShow();
  RemplirListeEtablissements(*ListBox1);
  if (DM()) RemplirListeRegimes(*ListBox3, true);
  PageControl->setCurrentIndex(0);
}

// Scrolling also happens when there is no row to describe or no report loaded yet, so those cases
// leave the variable untouched. Null type, part or rate values count as 0 for the label.
void TFEtatBoursesProratisation::dataSDSAfterScroll() {
  Report* etat = Rapport();
  if (etat == nullptr || !dataSDS.Active() || dataSDS.IsEmpty() || dataSDS.Eof()) return;
  const auto entier = [this](const char* c) {
    const Field& f = dataSDS.FieldByName(S(c));
    return f.IsNull() ? 0 : f.AsInteger();
  };
  etat->setVariableIfDeclared(S("Designation_Bourse"),
                              BoursesProratisation::DesignationBourse(entier("TYPE_BOURSE"), entier("PART"), entier("TAUX"),
                                                                      dataSDS.FieldByName(S("DESIGNATION_BOURSE")).AsString()));
}

void TFEtatBoursesProratisation::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  const bool primes = RadioType->ItemIndex() == 1;
  BoursesListe::TSelection sel;
  sel.Etablissements = etablissements(ListBox1);
  sel.Divisions = SansEt(listbox2->GetWhere(false));
  sel.Regimes = SansEt(ListBox3->GetSQLCondition(false));
  dataSDS.Close();
  dataSDS.OpenSQL(BoursesProratisation::Requete(primes, sel, RadioGroup->GetOrderByFields()));
  SetExportDataSet(&dataSDS);
  Report& etat = ChargerEtat(S("Bourses\\proratisation"));
  etat.setVariableIfDeclared(S("Title"), primes ? S("Proratisation des primes") : S("Proratisation des bourses nationales"));
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("primes"), primes);
  etat.setVariableIfDeclared(S("Selections"), selectionsBourses(ListBox1, listbox2, ListBox3));
  etat.bindDataset(S("main"), &dataSDS);
  // Opening the query scrolled the dataset before this template was loaded. Going back to the
  // first row and calling the handler explicitly gives the new report its label for that row.
  dataSDS.First();
  dataSDSAfterScroll();
  Montrer(etat, dataSDS);
}

// ---------------------------------------------------------------- "Quotient bourses" / "Réduction bourses"

TFEtatBoursesQuotient::TFEtatBoursesQuotient(QWidget* parent) : TFModelEtat(parent), calcul_(std::make_unique<TCalculSoldes>()) {
  setObjectName(S("FEtatBoursesQuotient"));
  setWindowTitle(S("Quotient bourses"));
  SetTag(this, 1);
  // The engine lives as long as the form because the calculated fields call it for each row. Its
  // modules are created here, before the dataset can be opened.
  calcul_->CreerModules();
  BindToGlobalConnection(dataSDS);
  PageControl = pagesBourses(ListBox1, listbox2, ListBox3);
  ListBoxReduction = Liste("ListBoxReduction", "BD.ID", "Réduction %");
  PageReduction = PageListe(ListBoxReduction);
  PageControl->addTab(PageReduction, S("Réduction en %"));
  // Hidden until FormShow has found that reductions are in use.
  PageControl->setTabVisible(PageControl->indexOf(PageReduction), false);
  RadioGroup = Tri({{"Nom/Prénom", "2,3,1"}, {"Badge", "1,2,3"}, {"Division", "5,2,3,1"}, {"Régime", "6,2,3,1"}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  DispositionEtats::Disposer(this, PageControl, RadioGroup, Visualiser);
  resize(760, 460);
  dataSDS.AddField(S("base"), FieldType::String, 30, FieldKind::Calculated);
  for (const char* c : {"mt1", "mt2", "mt3", "mt4", "mtTotal"}) dataSDS.AddField(S(c), FieldType::Money, 0, FieldKind::Calculated);
  dataSDS.AddField(S("idReduction"), FieldType::Integer, 0, FieldKind::Calculated);
  dataSDS.OnCalcFields = [this](DataSet& d) {
    const BoursesQuotient::TMontants m =
        BoursesQuotient::Calculer(*calcul_, d.FieldByName(S("INDIVIDU")).AsInteger(), AvecReduction);
    // Leaving early keeps the calculated fields of this row null, which is how VisualiserClick
    // recognises rows to leave out of the totals.
    if (!m.Deduit) return;
    d.FieldByName(S("base")).SetValue(m.Base);
    // The index is shifted by one: Mt[0] goes to mt1 and Mt[3] to mt4. With reductions just mt1 is
    // filled and the other three stay null.
    for (int i = 0; i < 4; ++i)
      if (!AvecReduction || i == 0) d.FieldByName(S("mt%1").arg(i + 1)).SetAsMoney(m.Mt[i]);
    d.FieldByName(S("mtTotal")).SetAsMoney(m.Total);
    d.FieldByName(S("idReduction")).SetAsInteger(m.IdReduction);
  };
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatBoursesQuotient::~TFEtatBoursesQuotient() = default;

void TFEtatBoursesQuotient::FormShow() {
  TFModelEtat::FormShow();
  RemplirListeEtablissements(*ListBox1);
  if (DM()) RemplirListeRegimes(*ListBox3, true);
  AvecReduction = LecturesEtatsBourses::ReductionUtilisee();
  if (AvecReduction) {
    // The reduction list, its page and its sort are set up together, because position 12 is meant
    // for the query that runs with AvecReduction.
    charger(ListBoxReduction, LecturesEtatsBourses::OuvrirReductions);
    PageControl->setTabVisible(PageControl->indexOf(PageReduction), true);
    RadioGroup->AjouterTri(S("Réduction %"), S("12,2,3"));
    setWindowTitle(S("Réduction bourses"));
  }
  PageControl->setCurrentIndex(0);
}

QStringList TFEtatBoursesQuotient::GetRequestWhere() const {
  QStringList c{etablissements(ListBox1), listbox2->GetWhere(false), ListBox3->GetSQLCondition(false)};
  // Without reductions the list is never loaded, so its condition is left out.
  if (AvecReduction) c << ListBoxReduction->GetSQLCondition(false);
  return c;
}

void TFEtatBoursesQuotient::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  dataSDS.Close();
  dataSDS.OpenSQL(BoursesQuotient::Requete(AvecReduction, GetRequestWhere(), RadioGroup->GetOrderByFields()));
  // The totals per reduction, from the rows' computed amounts.
  QList<BoursesQuotient::TTotalReduction> totaux;
  // This pass reads each row's calculated amount, which runs the balance engine, and adds it to
  // the total of its reduction. The cursor then returns to the start so that the report begins
  // with the first row.
  if (AvecReduction) {
    for (dataSDS.First(); !dataSDS.Eof(); dataSDS.Next())
      if (!dataSDS.FieldByName(S("mtTotal")).IsNull())
        BoursesQuotient::AjouterReduction(totaux, dataSDS.FieldByName(S("idReduction")).AsInteger(),
                                          dataSDS.FieldByName(S("QUOTIENT_DES")).AsString(),
                                          dataSDS.FieldByName(S("mtTotal")).AsMoney());
    dataSDS.First();
  }
  // Filled in both modes: without reductions the list of totals is empty, and the table is not
  // bound to the report.
  RemplirTable(ReductionCDS,
               {{"id", FieldType::Integer},
                {"reduction", FieldType::String, 30},
                {"montant", FieldType::Money},
                {"nombre", FieldType::Integer}},
               totaux, [](const BoursesQuotient::TTotalReduction& t) {
                 return QVariantList{t.Id, t.Reduction, QVariant::fromValue(t.Montant), t.Nombre};
               });
  SetExportDataSet(&dataSDS);
  Report& etat = ChargerEtat(AvecReduction ? S("Bourses\\Reduction") : S("Bourses\\Quotient"));
  etat.setVariableIfDeclared(S("Title"), AvecReduction ? S("Réduction bourses") : S("Quotient bourses"));
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), selectionsBourses(ListBox1, listbox2, ListBox3) +
                                                  (AvecReduction ? ListBoxReduction->GetSelectionLabel(kFin) : QString()));
  AjouterSignatures();
  etat.bindDataset(S("main"), &dataSDS);
  if (AvecReduction) etat.bindDataset(S("reductions"), &ReductionCDS);
  Montrer(etat, dataSDS);
}

// ---------------------------------------------------------------- "Quotient familial"

TFEtatGeneral_Quotient::TFEtatGeneral_Quotient(QWidget* parent) : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatGeneral_Quotient"));
  setWindowTitle(S("Quotient familial"));
  SetTag(this, 1);
  BindToGlobalConnection(dataSDS);
  Listbox5 = Liste("Listbox5", "INDIVIDU.QUOTIENT_FAMILIAL", "Tranches");
  // Names the entry for pupils without a tranche, which FormShow asks for by passing true when it
  // loads this list.
  Listbox5->SetNoneSelectionDesignation(S("Non défini"));
  Listbox6 = Liste("Listbox6", "justificatif", "Justificatif");
  Listbox6->SetStringIdentifiers(true);
  Onglets.PageControl->addTab(PageListe(Listbox5), S("Tranches"));
  Onglets.PageControl->addTab(PageListe(Listbox6), S("Justificatif"));
  GroupBoxModification = nomme(new QGroupBox, "GroupBoxModification");
  CheckBoxModification = nomme(new QCheckBox(S("Modification du quotient depuis le  :")), "CheckBoxModification");
  Edit_OGIL_INDIVIDU_MAJ_dateMAJ = nomme(new TZyldateEdit, "Edit_OGIL_INDIVIDU_MAJ_dateMAJ");
  Edit_OGIL_INDIVIDU_MAJ_dateMAJ->SetDate(DateTime::fromQDate(QDate::currentDate()));
  auto* gm = new QHBoxLayout(GroupBoxModification);
  gm->addWidget(CheckBoxModification);
  gm->addWidget(Edit_OGIL_INDIVIDU_MAJ_dateMAJ);
  gm->addStretch(1);
  // "Justificatif" has the same position as the name because the justification is a calculated
  // field that SQL cannot sort on. VisualiserClick orders it afterwards with an index.
  RadioGroup = Tri({{"Nom/Prénom", "2"}, {"Badge", "1,2"}, {"Division", "5,2"}, {"Régime", "6,2"}, {"Tranche", "7,2"},
                    {"Justificatif", "2"}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QWidget;
  auto* l = new QVBoxLayout(options);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(GroupBoxModification);
  l->addWidget(RadioGroup);
  DispositionEtats::Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(1000, 480);
  dataSDS.AddField(S("QFID"), FieldType::Integer, 0, FieldKind::Calculated);
  dataSDS.AddField(S("QF_VALEUR"), FieldType::Money, 0, FieldKind::Calculated);
  dataSDS.AddField(S("justificatif"), FieldType::String, 60, FieldKind::Calculated);
  dataSDS.AddField(S("Tranche"), FieldType::String, 60, FieldKind::Calculated);
  dataSDS.AddField(S("DATE_MAJ"), FieldType::DateTime, 0, FieldKind::Calculated);
  dataSDS.AddField(S("DATE_DEBUT_TICKET"), FieldType::Date, 0, FieldKind::Calculated);
  // A row has two possible sources. With the change box ticked and a change date present, the MAJ_
  // columns already in the row are used; otherwise the pupil's current line is looked up with one
  // more call on the connection, for the year FormShow stored.
  dataSDS.OnCalcFields = [this](DataSet& d) {
    QuotientOgil::TLigne l;
    if (CheckBoxModification->isChecked() && !d.FieldByName(S("MAJ_DATE_MAJ")).IsNull())
      l = QuotientOgil::LigneModification(d.FieldByName(S("MAJ_QUOTIENT_FAMILIAL_ID")).AsInteger(),
                                          d.FieldByName(S("MAJ_TYPE_JUST_QF")).AsString(),
                                          d.FieldByName(S("MAJ_QF_VALEUR")).Value(), d.FieldByName(S("MAJ_DATE_MAJ")).Value(),
                                          d.FieldByName(S("MAJ_DATE_DEBUT_TICKET")).Value());
    else
      l = QuotientOgil::LigneCourante(*GetGlobalConnection(), d.FieldByName(S("INDIVIDU")).AsInteger(),
                                      d.FieldByName(S("QUOTIENT_FAMILIAL")).AsInteger(), Annee);
    d.FieldByName(S("QFID")).SetAsInteger(l.QFID);
    d.FieldByName(S("QF_VALEUR")).SetValue(l.QF_VALEUR);
    d.FieldByName(S("justificatif")).SetValue(l.Justificatif);
    d.FieldByName(S("Tranche")).SetValue(l.Tranche);
    d.FieldByName(S("DATE_MAJ")).SetValue(l.DATE_MAJ);
    d.FieldByName(S("DATE_DEBUT_TICKET")).SetValue(l.DATE_DEBUT_TICKET);
  };
  connect(CheckBoxModification, &QCheckBox::toggled, this, [this] { CheckBoxModificationClick(); });
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatGeneral_Quotient::~TFEtatGeneral_Quotient() = default;

void TFEtatGeneral_Quotient::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  // Loaded after Onglets.Remplir, so the regimes read here are the last ones put into this list.
  charger(Onglets.ListBox3, LecturesEtatsBourses::OuvrirRegimesOgil);
  charger(Listbox5, RequeteListeTranchesQuotient(), true);
  charger(Listbox6, LecturesEtatsBourses::OuvrirJustificatifsQuotient);
  // The change log's link to the OGIL rows tells whether changes are kept.
  bool journal = false;
  // A failed check counts as a missing column: journal stays false and the window opens without
  // the change option.
  try {
    journal = ColonneExiste(*GetGlobalConnection(), S("OGIL_INDIVIDU_MAJ"), S("ID_OGIL_INDIVIDU"));
  } catch (const std::exception&) {
  }
  if (!journal) {
    // Unticking matters as much as hiding, because VisualiserClick and the calculated fields look
    // at the box's state and not at its visibility.
    CheckBoxModification->setChecked(false);
    GroupBoxModification->hide();
  }
  Annee = LecturesEtatsBourses::AnneeCourante();
  Onglets.PageControl->setCurrentIndex(0);
  // toggled is emitted just when the state changes, so a box that was already unticked would leave
  // the date and the sorts as the constructor made them. The direct call sets their visibility.
  CheckBoxModificationClick();
}

void TFEtatGeneral_Quotient::CheckBoxModificationClick() {
  const bool modification = CheckBoxModification->isChecked();
  Edit_OGIL_INDIVIDU_MAJ_dateMAJ->setVisible(modification);
  RadioGroup->setVisible(!modification);
}

// The justification list is absent on purpose: its field is calculated on the client and unknown
// to the database, so VisualiserClick applies it as a filter on the opened dataset.
QStringList TFEtatGeneral_Quotient::GetRequestWhere() const {
  return {etablissements(Onglets.ListBox1), Onglets.listbox2->GetWhere(false), Onglets.ListBox3->GetSQLCondition(false),
          Onglets.ListBox4->GetSQLCondition(false), Listbox5->GetSQLCondition(false)};
}

void TFEtatGeneral_Quotient::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  const bool modification = CheckBoxModification->isChecked();
  // The sorts are hidden in this mode, so the choice returns to the first one. Otherwise an
  // earlier choice that the user no longer sees would still order the rows and be printed as the
  // sort.
  if (modification) RadioGroup->SetItemIndex(0);
  // An invalid date tells Preparer that no change date was asked for.
  const QDate depuis = modification ? Edit_OGIL_INDIVIDU_MAJ_dateMAJ->Date().toQDateTime().date() : QDate();
  // The filter and the index belong to the previous run. They are cleared before the new query is
  // prepared, so that an old justification filter cannot hide rows of the new result.
  dataSDS.SetFiltered(false);
  dataSDS.SetIndexFieldNames(QString());
  QuotientOgil::Preparer(dataSDS, depuis, GetRequestWhere(), RadioGroup->GetOrderByFields());
  dataSDS.Open();
  // The index can use the calculated field once the dataset is open; rows with the same
  // justification follow by name.
  if (!modification && RadioGroup->GetSelectedCaption() == S("Justificatif"))
    dataSDS.SetIndexFieldNames(S("justificatif;nomprenom"));
  // The justification list filters on the captions it has checked.
  if (!Listbox6->IsAllOrNoneChecked()) {
    const QStringList coches = Listbox6->GetCheckedItems();
    // The checked captions are captured by value, because the dataset calls this handler long
    // after the method's local list has gone. Rows are matched on the caption's text, so a row
    // without a justification passes just if the empty text is among the captions.
    dataSDS.OnFilterRecord = [coches](DataSet& d) { return coches.contains(d.FieldByName(S("justificatif")).AsString()); };
    dataSDS.SetFiltered(true);
  }
  dataSDS.First();
  SetExportDataSet(&dataSDS);
  Report& etat = ChargerEtat(S("General\\quotient_ogil"));
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), S("Sélections") + kFin + Onglets.Libelles(kFin) +
                                                  Listbox5->GetSelectionLabel(kFin) + Listbox6->GetSelectionLabel(kFin));
  etat.bindDataset(S("main"), &dataSDS);
  Montrer(etat, dataSDS);
}

// ---------------------------------------------------------------- "Aides attribuées Quotient Familial"

TFEtatGeneralAidesAttribueesQF::TFEtatGeneralAidesAttribueesQF(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatGeneralAidesAttribueesQF"));
  setWindowTitle(S("Aides attribuées Quotient Familial"));
  SetTag(this, 1);
  BindToGlobalConnection(dataSDS);
  PageControl = pagesBourses(ListBox1, listbox2, ListBox3);
  ListBox4 = Liste("ListBox4", "a.id", "Aides");
  ListBox5 = Liste("ListBox5", "PORTE_MONNAIE.trimestre", "Trimestres");
  // The quarters are fixed, so this list is filled once here and not from the database in
  // FormShow.
  for (int t = 1; t <= 3; ++t) ListBox5->AjouterItemCoche(QString::number(t), S("Trimestre ") + QString::number(t));
  ListBox6 = Liste("ListBox6", "INDIVIDU.QUOTIENT_FAMILIAL", "Tranches");
  PageControl->addTab(PageListe(ListBox4), S("Aides"));
  PageControl->addTab(PageListe(ListBox5), S("Trimestres"));
  PageControl->addTab(PageListe(ListBox6), S("Tranches"));
  DatePanel = DispositionEtats::PanneauPeriode("passage.jour");
  DatePanel->FieldLabel = S("Période des passages");
  // Sort "Trimestre" on the quarter's column (the twelfth), not the tranche's.
  RadioGroup = Tri({{"Nom/prénom", "3,4,2,8"}, {"Badge", "2,3,4,2,8"}, {"Division", "6,3,4,2,8"},
                    {"Régime", "7,3,4,2,8"}, {"Trimestre", "12,3,4,2,8"}, {"Aide", "8,3,4,2,10"},
                    {"Tranche", "11,3,4"}});
  RadioGroup->SetColumns(2);
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(DispositionEtats::CadrePeriode(DatePanel));
  options->addWidget(RadioGroup);
  DispositionEtats::Disposer(this, PageControl, options, Visualiser);
  resize(860, 500);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatGeneralAidesAttribueesQF::~TFEtatGeneralAidesAttribueesQF() = default;

void TFEtatGeneralAidesAttribueesQF::FormShow() {
  TFModelEtat::FormShow();
  RemplirListeEtablissements(*ListBox1);
  RemplirListeRegimes(*ListBox3, true);
  RemplirListeAides(*ListBox4);
  // If the tranches cannot be read, the window still opens with this list empty, and the other
  // filters remain usable.
  try {
    charger(ListBox6, RequeteListeTranchesQuotient(), true);
  } catch (const std::exception&) {
  }
  const int annee = LecturesEtatsBourses::AnneeCourante();
  // The period starts with the school year: for 2024 the start is 1 September 2024. When no year
  // is found, the panel keeps its own start date.
  if (annee > 0) DatePanel->EditDebut()->SetDate(DateTime::fromDate(annee, 9, 1));
  PageControl->setCurrentIndex(0);
}

// Joins the six lists and the period of the meals into one condition text, which AidesQF::Requete
// then receives.
QString TFEtatGeneralAidesAttribueesQF::GetRequestWhere() const {
  return AidesQF::GetRequestWhere({etablissements(ListBox1), listbox2->GetWhere(false), ListBox3->GetSQLCondition(false),
                                   ListBox4->GetSQLCondition(false), ListBox5->GetSQLCondition(false),
                                   ListBox6->GetSQLCondition(false), DatePanel->GetSQLCondition(false)});
}

void TFEtatGeneralAidesAttribueesQF::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  dataSDS.Close();
  // Clears the index left by an earlier run sorted on "Tranche", which would otherwise override
  // the order of the new query.
  dataSDS.SetIndexFieldNames(QString());
  dataSDS.OpenSQL(AidesQF::Requete(GetRequestWhere(), RadioGroup->GetOrderByFields()));
  if (RadioGroup->GetSelectedCaption() == S("Tranche")) dataSDS.SetIndexFieldNames(S("QF;NOM;PRENOM"));
  // The totals per tranche, every tranche at zero first.
  QList<AidesQF::TTotalTranche> totaux;
  {
    TZylClientDataSet t;
    BindToGlobalConnection(t);
    // One entry is created per tranche before the rows are read, so a tranche that received no aid
    // still appears, with zero amounts.
    t.OpenSQL(AidesQF::RequeteTotaux());
    for (t.First(); !t.Eof(); t.Next())
      totaux << AidesQF::TTotalTranche{t.FieldByName(S("id")).AsInteger(), t.FieldByName(S("QF")).AsString(),
                                       t.FieldByName(S("display")).AsString(), Money(), Money(), 0};
    t.Close();
  }
  // The tranche is passed as a raw value and not as text, so Ajouter can tell a null tranche from
  // an empty one.
  for (dataSDS.First(); !dataSDS.Eof(); dataSDS.Next())
    AidesQF::Ajouter(totaux, dataSDS.FieldByName(S("QF")).Value(), dataSDS.FieldByName(S("montant")).AsMoney(),
                     dataSDS.FieldByName(S("aideMt")).AsMoney(), dataSDS.FieldByName(S("nombre")).AsInteger());
  dataSDS.First();
  RemplirTable(DataCDSTotauxTranches,
               {{"id", FieldType::Integer},
                {"QF", FieldType::String, 60},
                {"display", FieldType::String, 100},
                {"montant", FieldType::Money},
                {"aide", FieldType::Money},
                {"nombre", FieldType::Integer}},
               totaux, [](const AidesQF::TTotalTranche& t) {
                 return QVariantList{t.Id, t.QF, t.Display, QVariant::fromValue(t.Montant), QVariant::fromValue(t.Aide),
                                     t.Nombre};
               });
  SetExportDataSet(&dataSDS);
  Report& etat = ChargerEtat(S("General\\AidesAttribueesQF"));
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), selectionsBourses(ListBox1, listbox2, ListBox3) + ListBox4->GetSelectionLabel(kFin) +
                                                  ListBox5->GetSelectionLabel(kFin) + ListBox6->GetSelectionLabel(kFin) +
                                                  DatePanel->GetSelectionLabel(kFin));
  AjouterSignatures();
  etat.bindDataset(S("main"), &dataSDS);
  etat.bindDataset(S("totaux"), &DataCDSTotauxTranches);
  // The totals per tranche print only with family-quotient pricing.
  const bool qf = DM() != nullptr && DM()->UtiliserQuotientFamilial;
  // A template may lack this band, hence the test. Without family-quotient pricing, or without the
  // data module, the band loses its dataset, although the totals are computed and bound in either
  // case.
  if (Band* b = etat.findBand(S("BandTotauxParTranche"))) b->setDataset(qf ? &DataCDSTotauxTranches : nullptr);
  Montrer(etat, dataSDS);
}

// Makes the seven dialogs available by class name. It has to run before a menu entry looks one of
// them up.
void EnregistrerFenetresBoursesQuotient() {
  EnregistrerDialogue<TFEtatBoursesRappel>("TFEtatBoursesRappel");
  EnregistrerDialogue<TFEtatQuotientAidesCollege>("TFEtatQuotientAidesCollege");
  // The registered name has no "Type" at the end, unlike the C++ class; lookups must use the
  // shorter form.
  EnregistrerDialogue<TFEtatBoursesListeType>("TFEtatBoursesListe");
  EnregistrerDialogue<TFEtatBoursesProratisation>("TFEtatBoursesProratisation");
  EnregistrerDialogue<TFEtatBoursesQuotient>("TFEtatBoursesQuotient");
  EnregistrerDialogue<TFEtatGeneral_Quotient>("TFEtatGeneral_Quotient");
  EnregistrerDialogue<TFEtatGeneralAidesAttribueesQF>("TFEtatGeneralAidesAttribueesQF");
}

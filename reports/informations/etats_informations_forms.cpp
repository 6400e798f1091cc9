/*
 * Turns what the user ticks and chooses in a report dialog into SQL, opens the rows in the form's
 * own dataSDS and hands them with a template to the preview. Constructors lay out the widgets and
 * bind dataSDS to the connection; the information and suspension forms fill their check lists
 * later, in FormShow. A click on "Visualiser" closes the dataset, reads the widgets afresh, opens
 * the new statement, sets the template's variables and binds the rows as "main". The one-list
 * reports share TFEtatInformations and differ by their description, while the division form
 * overrides its virtual steps. EnregistrerFenetresInformations ties the class names to the forms,
 * so it has to run before one is requested by name.
 */
#include "reports/framework/disposition_etats.h"
#include "platform/base/texte_utf8.h"
#include "reports/informations/etats_informations_forms.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "platform/base/errors.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/selection/selection_frames.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/report/report_path.h"
#include "reports/dm.h"
#include "reports/repertoire_etats.h"
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace EI = EtatsInformations;
using namespace DispositionEtats;

namespace {


// The sorts are added before the index is set, so that `choix` points at an existing item; -1
// leaves the group without a choice.
TZylRadioGroup* groupeTris(const QList<TTriEtat>& tris, int choix) {
  auto* g = Nomme(new TZylRadioGroup, "RadioGroup");
  g->setTitle(S("Tri d'impression"));
  for (const TTriEtat& t : tris) g->AjouterTri(t.libelle, t.orderBy);
  g->SetItemIndex(choix);
  return g;
}

// The ORDER BY list of the chosen sort; empty when none is chosen.
QString triChoisi(const TZylRadioGroup* g) {
  // Two cases give an empty text: a report without sorts, whose group was never made, and a group
  // where nothing is chosen yet. Callers can thus pass their RadioGroup untested.
  return g == nullptr || g->ItemIndex() < 0 ? QString() : g->GetOrderByFields();
}
// Same guard as triChoisi, so the sort printed on the report and the one in the statement are
// present or absent together.
QString libelleTri(const TZylRadioGroup* g) {
  return g == nullptr || g->ItemIndex() < 0 ? QString() : g->GetSelectedCaption();
}

void recharger(TZylDatasetCheckListBox& liste, TZylClientDataSet& source, bool avecAucun) {
  liste.LoadDataset(source, avecAucun);  // read again
}
}  // namespace

// ============================================================ the information reports

TFEtatInformations::TFEtatInformations(const TEtatInformation& etat, QWidget* parent)
    : TFModelEtat(parent), etat_(etat) {
  // The object name is the class name without its leading "T": "TFEtatInformationsAides" gives
  // "FEtatInformationsAides".
  setObjectName(etat.classe.mid(1));
  setWindowTitle(etat.caption);
  PageControl = Nomme(new QTabWidget, "PageControl1");
  ListeFinale = Nomme(new QTreeWidget, "ListeFinale");
  ListeFinale->setHeaderHidden(true);
  ListBox1 = Nomme(new TZylCheckListBoxTreeView, "ListBox1");
  ListBox1->SetFieldname(etat.champ);
  ListBox1->SetFieldLabel(etat.libelleListe);
  // The tree is handed to the list rather than owned by it: the division form gives this same tree
  // to its second list, so both show their selection in one place.
  ListBox1->SetTreeView(ListeFinale);
  // PageListe adds the tab itself, so PageControl must exist by now. As the first page added it
  // gets index 0, the one FormShow returns to.
  QWidget* page = PageListe(ListBox1, etat.libelleListe);
  page->setObjectName(S("TabSheet1"));
  auto* options = new QVBoxLayout;
  // Without sorts RadioGroup stays null; every later use in this class has to allow for that.
  if (!etat.tris.isEmpty()) {
    RadioGroup = groupeTris(etat.tris, etat.triInitial);
    options->addWidget(RadioGroup);
  }
  Visualiser = Nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* selection = new QWidget;
  auto* ls = new QHBoxLayout(selection);
  ls->setContentsMargins(0, 0, 0, 0);
  ls->addWidget(PageControl, 3);
  // The tree sits beside the tabs, not in one of them, so it stays in view when the page changes.
  // The stretch factors share the width 3 to 2.
  ls->addWidget(ListeFinale, 2);
  Disposer(this, selection, options, Visualiser);
  resize(820, 460);
  // VisualiserClick is virtual and called through `this`, so a derived form's override would run
  // without a new connection.
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(dataSDS);
}

TFEtatInformations::~TFEtatInformations() = default;

// Builds one tab around a list. The list must be the first widget put in the page, since
// CheckListSelectAll takes the page's first direct child to be the list.
QWidget* TFEtatInformations::PageListe(TZylCheckListBoxTreeView* liste, const QString& titre) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  // Adding to the page's layout reparents the list to `w`. The buttons are created with parent `w`
  // afterwards and so come later among its children; creating them first would make the lookup in
  // CheckListSelectAll find a button.
  l->addWidget(liste, 1);
  auto* b = new QHBoxLayout;
  auto* tout = new QPushButton(S("Tout sélectionner"), w);
  auto* rien = new QPushButton(S("Ne rien sélectionner"), w);
  tout->setObjectName(S("ButtonSelectAll"));
  rien->setObjectName(S("ButtonUnselectAll"));
  // The lambda captures this page's list, so each pair of buttons acts on its own list whatever
  // tab is current. With `w` as context the connection ends with the page.
  connect(tout, &QPushButton::clicked, w, [liste] { liste->CheckAll(); });
  connect(rien, &QPushButton::clicked, w, [liste] { liste->UnCheckAll(); });
  b->addWidget(tout);
  b->addWidget(rien);
  b->addStretch(1);
  l->addLayout(b);
  PageControl->addTab(w, titre);
  return w;
}

// Acts on the list of the visible tab, found as the first direct child of the current page.
void TFEtatInformations::CheckListSelectAll(bool coche) {
  auto* liste = qobject_cast<TZylCheckListBoxTreeView*>(PageControl->currentWidget()->findChild<QWidget*>(
      QString(), Qt::FindDirectChildrenOnly));
  // A first child of another type makes the cast null; the first list is then used instead of
  // dereferencing null.
  if (liste == nullptr) liste = ListBox1;
  coche ? liste->CheckAll() : liste->UnCheckAll();
}

// Without the report module the lists stay as they are. The source is reached through the
// description's pointer to member, which is null by default, so a description used here must set
// `liste`.
void TFEtatInformations::RemplirListes() {
  if (DM() == nullptr) return;
  recharger(*ListBox1, DM()->*etat_.liste, false);
}

// The lists are filled here and not in the constructor: during the base constructor a virtual call
// would not reach the division form's RemplirListes, and its ListBox2 would not exist yet. Each
// showing reads the tables again.
void TFEtatInformations::FormShow() {
  TFModelEtat::FormShow();
  RemplirListes();
  PageControl->setCurrentIndex(0);
}

// `false` asks for the condition without a leading " and ", as EI::Where puts the report's joiner
// in front itself.
QString TFEtatInformations::GetRequestWhere() const { return EI::Where(etat_, ListBox1->GetSQLCondition(false)); }

// No space is inserted between the SELECT and the WHERE text, so those pieces must carry their
// own. With the sort "2,1" the end becomes " ORDER BY 2,1"; without a chosen sort the clause is
// left out altogether, since a bare ORDER BY is not valid SQL.
QString TFEtatInformations::Requete() const {
  return etat_.select + GetRequestWhere() + S(" ") +
         (triChoisi(RadioGroup).isEmpty() ? QString() : S(" ORDER BY ") + triChoisi(RadioGroup));
}

QString TFEtatInformations::Criteres() const { return ListBox1->GetSelectionLabel(QString()); }

// Last step of VisualiserClick, with dataSDS already open. The report works on the member dataset
// and not on a copy, so dataSDS must stay open while the report is shown.
void TFEtatInformations::Montrer(Report& etat) {
  etat.bindDataset(S("main"), &dataSDS);
  SetExportDataSet(&dataSDS);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, dataSDS, etat);
}

void TFEtatInformations::VisualiserClick() {
  // No execution time for these lists: the base's VisualiserClick is not run.
  dataSDS.Close();
  QString countRegime;
  // The count uses the same WHERE text as the rows, so both cover the same selection. Its value is
  // copied to a string before the dataset is closed.
  if (etat_.countRegime) {
    TZylClientDataSet& count = OuvrirRequete(EI::RequeteCountRegime(GetRequestWhere()));
    countRegime = count.FieldByName(S("COUNT_REGIME")).AsString();
    count.Close();
  }
  dataSDS.OpenSQL(Requete());
  Report& etat = ChargerEtat(etat_.modele);
  // The "IfDeclared" setters let one code path serve templates that do not all declare the same
  // variables.
  if (RadioGroup != nullptr) etat.setVariableIfDeclared(S("Tri"), libelleTri(RadioGroup));
  if (etat_.titre) etat.setVariableIfDeclared(S("Title"), windowTitle());
  // QString::toInt gives 0 for an empty or non-numeric text, so the variable then receives 0.
  if (etat_.countRegime) etat.setVariableIfDeclared(S("CountRegime"), countRegime.toInt());
  etat.setVariableIfDeclared(S("Selections"), S("Sélections\r\n") + Criteres());
  Montrer(etat);
}

// ------------------------------------------------------------ divisions

namespace {
// The division report is not in the one-list table: its own description.
const TEtatInformation& etatDivisions() {
  // Static because TFEtatInformations keeps a reference to its description, not a copy: a local
  // object would be gone once the constructor returned. The SELECT is empty since the division
  // form's Requete supplies the whole statement, and the empty list of sorts means no RadioGroup.
  static const TEtatInformation e{S("TFEtatInformationsDivision"), S("Divisions"), S("ETABLISSEMENT.id"),
                                  S("Etablissements"), &TDM::CDSOngletEtablissements, QString(), S(" where "), {}, 0,
                                  S("Informations\\Division")};
  return e;
}
}  // namespace

TFEtatInformationsDivision::TFEtatInformationsDivision(QWidget* parent) : TFEtatInformations(etatDivisions(), parent) {
  // Its first page is the establishments': the header's chooser follows it.
  SetTag(this, 1);
  // Second list, created after the base constructor has made the page control and the tree it
  // needs. Its page becomes tab 1, behind the establishments.
  ListBox2 = Nomme(new TZylCheckListBoxTreeView, "ListBox2");
  ListBox2->SetFieldname(S("division.id"));
  ListBox2->SetFieldLabel(S("Divisions"));
  ListBox2->SetTreeView(ListeFinale);
  PageListe(ListBox2, S("Divisions"))->setObjectName(S("TabSheet2"));
}

// Replaces the base filling entirely: the establishments come through RemplirListeEtablissements
// and not through the description's `liste`. Unlike the one-list reports, the divisions are loaded
// with avecAucun true.
void TFEtatInformationsDivision::RemplirListes() {
  if (DM() == nullptr) return;
  RemplirListeEtablissements(*ListBox1);
  recharger(*ListBox2, DM()->CDSOngletDivision, true);
}

// Returns the complete statement, not just a WHERE text as in the base class: Requete passes it on
// unchanged. The establishment filter is built from the list's rules into a string that starts
// empty, and with conditions A and B the statement ends in " where A and B".
QString TFEtatInformationsDivision::GetRequestWhere() const {
  QString etablissements;
  AjouterFiltreEtablissement(etablissements, ListBox1->Rules());
  return EI::RequeteDivisions(etablissements, ListBox2->GetSQLCondition(false));
}

// Nothing is appended: the SELECT is already inside and this form has no sort to add.
QString TFEtatInformationsDivision::Requete() const { return GetRequestWhere(); }

QString TFEtatInformationsDivision::Criteres() const {
  return ListBox1->GetSelectionLabel(S("\r\n")) + ListBox2->GetSelectionLabel(S("\r\n"));
}

// The class name is also the lookup key: `#Classe` turns TFEtatInformationsAides into
// "TFEtatInformationsAides" for EI::Definition, which raises Error on an unknown name. Renaming a
// class therefore means renaming its entry in the table too.
#define VARNOKE_ETAT_INFORMATION(Classe)                                                                   \
  Classe::Classe(QWidget* parent) : TFEtatInformations(EI::Definition(QStringLiteral(#Classe)), parent) {}
VARNOKE_ETAT_INFORMATION(TFEtatInformationsAides)
VARNOKE_ETAT_INFORMATION(TFEtatInformationsAutresBourses)
VARNOKE_ETAT_INFORMATION(TFEtatInformationsFrais)
VARNOKE_ETAT_INFORMATION(TFEtatInformationsComptes)
VARNOKE_ETAT_INFORMATION(TFEtatInformationsReglementsOrganismes)
VARNOKE_ETAT_INFORMATION(TFEtatInformationsReglementsDomiciliations)
VARNOKE_ETAT_INFORMATION(TFEtatInformationsReglementsModes)
VARNOKE_ETAT_INFORMATION(TFEtatInformationsEtablissements)
VARNOKE_ETAT_INFORMATION(TFEtatInformationsPrestations)
VARNOKE_ETAT_INFORMATION(TFEtatInformationsRegimes)
#undef VARNOKE_ETAT_INFORMATION

// ============================================================ the generic list of individuals

std::function<void(TFormModelEtatIndividus&)> TFormModelEtatIndividus::AvantAffichage;

// Condition, template and SQL are kept as the form's own strings, because event() may replace them
// after construction. They are read when "Visualiser" is clicked, not here.
TFormModelEtatIndividus::TFormModelEtatIndividus(QWidget* owner, const QString& condition, const QString& modele,
                                                 const QString& sql, const QString& caption)
    : TFModelEtat(owner), condition_(condition), modele_(modele), sql_(sql) {
  setObjectName(S("FormModelEtatIndividus"));
  setWindowTitle(caption.isEmpty() ? S("Etats ...") : caption);
  FrameSelectIndiv = Nomme(new TFrameSelectIndivListBoxEtabDivisionRegime, "FrameSelectIndiv");
  // The first sort is chosen from the start; VisualiserClick depends on it, as it appends " ORDER
  // BY " without testing for a choice.
  RadioGroup = groupeTris(EI::TrisIndividus(), 0);
  Visualiser = Nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(RadioGroup);
  Disposer(this, FrameSelectIndiv, options, Visualiser);
  resize(860, 520);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(dataSDS);
}

TFormModelEtatIndividus::~TFormModelEtatIndividus() = default;

void TFormModelEtatIndividus::AfficherEtat(const QString& caption, const QString& sql, const QString& condition,
                                           const QString& modele) {
  // The form lives on the stack: exec() blocks until it is closed, and it is destroyed on return.
  // The hook runs in between, when the widgets already exist and MontrerEtat can still be set.
  TFormModelEtatIndividus f(nullptr, condition, modele, sql, caption);
  if (AvantAffichage) AvantAffichage(f);
  f.exec();
}

void TFormModelEtatIndividus::AfficherEtatChamps(const QString& caption, const QString& extraFields,
                                                 const QString& condition, const QString& modele) {
  AfficherEtat(caption, EI::GetSQLIndividus(extraFields), condition, modele);
}

// Qt sends this event when setProperty is called with a name that is not a declared property.
// Declaring "Condition", "Modele" or "Champs" with Q_PROPERTY would stop these events and the
// values would no longer reach the members.
bool TFormModelEtatIndividus::event(QEvent* e) {
  if (e->type() == QEvent::DynamicPropertyChange) {
    // Set by the menu on the registered form before it is shown.
    const QByteArray nom = static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName();
    if (nom == "Condition") condition_ = property("Condition").toString();
    if (nom == "Modele") modele_ = property("Modele").toString();
    // The extra fields are not stored: the whole SELECT is rebuilt from them and replaces the one
    // given to the constructor.
    if (nom == "Champs") sql_ = EI::GetSQLIndividus(property("Champs").toString());
  }
  // The event still goes to the base class, whichever property changed.
  return TFModelEtat::event(e);
}

// `true` asks for the frame's condition with its leading " and ", which can follow the fixed
// "where 1 = 1" directly.
QString TFormModelEtatIndividus::GetWhere() const {
  return EI::GetWhereIndividus(condition_, FrameSelectIndiv->GetSQLCondition(true));
}

// Tries the name as a file path first, then below the reports directory.
QString TFormModelEtatIndividus::FichierModele() const {
  if (modele_.isEmpty()) return QString();
  const QFileInfo tel(modele_);
  // QFileInfo resolves a relative name against the current directory, so a file found there wins
  // over the one in the reports directory.
  if (tel.isFile()) return tel.absoluteFilePath();
  // An Error from the lookup is turned into "no template": the user then gets the rows in a window
  // instead of a message. Exceptions of other types pass through.
  try {
    return ReportPath::resolve(GetRepertoireEtats(), modele_);
  } catch (const Error&) {
    return QString();
  }
}

void TFormModelEtatIndividus::VisualiserClick() {
  // Unlike the information reports, this form does run the base's handler, and before its own
  // query.
  TFModelEtat::VisualiserClick();
  dataSDS.Close();
  dataSDS.OpenSQL(sql_ + GetWhere() + S(" ORDER BY ") + triChoisi(RadioGroup));
  const QString fichier = FichierModele();
  if (fichier.isEmpty()) {
    // No template: the rows are shown, nothing is printed.
    AfficherResultatDataset(dataSDS, windowTitle(), windowTitle());
    return;
  }
  // FichierModele has already produced a full path, hence the loader that takes a path and not a
  // template name.
  Report& etat = ChargerEtatChemin(fichier);
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), libelleTri(RadioGroup));
  etat.setVariableIfDeclared(S("Selections"), FrameSelectIndiv->GetSelectionLabel(S("\r\n")));
  etat.bindDataset(S("main"), &dataSDS);
  SetExportDataSet(&dataSDS);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, dataSDS, etat);
}

// ============================================================ "Ticket boisson"

TFEtatPassageBoisson::TFEtatPassageBoisson(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatPassageBoisson"));
  setWindowTitle(S("Ticket boisson"));
  frameSelect = Nomme(new TFrameSelectIndivListBoxEtabDivisionRegime, "frameSelect");
  auto* cadreDates = new QGroupBox(S("Date"));
  auto* ld = new QHBoxLayout(cadreDates);
  dateEdit = Nomme(new TZylDateBetweenPanel(cadreDates), "dateEdit");
  // The panel builds its own condition on this column; Requete fetches it with GetSQLCondition.
  dateEdit->Fieldname = S("passage.jour");
  dateEdit->FieldLabel = S("Date");
  ld->addWidget(dateEdit);
  ld->addStretch(1);
  CheckBoxCumul = Nomme(new QCheckBox(S("Cumul par individu")), "CheckBoxCumul");
  RadioGroup = groupeTris(EI::TrisBoissons(false), 0);
  Visualiser = Nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(cadreDates);
  options->addWidget(CheckBoxCumul);
  options->addWidget(RadioGroup);
  Disposer(this, frameSelect, options, Visualiser);
  resize(900, 540);
  connect(CheckBoxCumul, &QCheckBox::toggled, this, [this] { CheckBoxCumulClick(); });
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(dataSDS);
  // Brings the sorts in line with the check box. At this point the box is unchecked and the five
  // sorts are in place, so the call returns at its first test.
  CheckBoxCumulClick();
}

TFEtatPassageBoisson::~TFEtatPassageBoisson() = default;

void TFEtatPassageBoisson::CheckBoxCumulClick() {
  // "Chronologique" has no meaning for a count per individual.
  const bool cumul = CheckBoxCumul->isChecked();
  // Read before ClearTris, which removes the items the index refers to.
  const int choix = RadioGroup->ItemIndex();
  // The number of items tells which set is shown: five without the cumul, four with it. Box
  // checked and five items gives true == false, so the group is rebuilt; checked and four items
  // gives true == true and nothing is done. The 5 must follow the number of sorts in
  // EI::TrisBoissons.
  if (cumul == (RadioGroup->Items().size() < 5)) return;
  RadioGroup->ClearTris();
  for (const TTriEtat& t : EI::TrisBoissons(cumul)) RadioGroup->AjouterTri(t.libelle, t.orderBy);
  // "Chronologique" is last, so indexes 0 to 3 mean the same sort in both sets and the choice
  // survives the rebuild. Index 4 is out of range among four items and falls back to 0; unchecking
  // the box later does not bring it back.
  RadioGroup->SetItemIndex(choix >= 0 && choix < RadioGroup->Items().size() ? choix : 0);
}

QString TFEtatPassageBoisson::Requete() const {
  return EI::RequeteBoissons(CheckBoxCumul->isChecked(), frameSelect->GetSQLCondition(true),
                             dateEdit->GetSQLCondition(false), triChoisi(RadioGroup));
}

void TFEtatPassageBoisson::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  dataSDS.Close();
  dataSDS.OpenSQL(Requete());
  Report& etat = ChargerEtat(S("passages\\ListePresencesBoisson"));
  etat.setVariableIfDeclared(S("Tri"), libelleTri(RadioGroup));
  // One template serves both layouts; this variable tells it whether the rows are totals per
  // individual.
  etat.setVariableIfDeclared(S("cumul"), CheckBoxCumul->isChecked());
  etat.setVariableIfDeclared(S("Selections"),
                             frameSelect->GetSelectionLabel(QString()) + S("\r\n") + dateEdit->GetSelectionLabel(QString()) +
                                 S("\r\n"));
  etat.bindDataset(S("main"), &dataSDS);
  SetExportDataSet(&dataSDS);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, dataSDS, etat);
}

// ============================================================ "Suspensions"

TFEtatGeneralSuspensions::TFEtatGeneralSuspensions(QWidget* parent) : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatGeneralSuspensions"));
  setWindowTitle(S("Suspensions"));
  // Same tag as the division form, whose first page is also the establishments'.
  SetTag(this, 1);
  ListBox5 = Nomme(new TZylDatasetCheckListBox, "ListBox5");
  ListBox5->SetFieldname(S("SUSPENSION.SERVICE"));
  ListBox5->SetFieldLabel(S("Service"));
  auto* services = new QWidget;
  auto* ls = new QVBoxLayout(services);
  ls->addWidget(ListBox5, 1);
  auto* b = new QHBoxLayout;
  auto* tout = new QPushButton(S("Tout sélectionner"), services);
  auto* rien = new QPushButton(S("Ne rien sélectionner"), services);
  connect(tout, &QPushButton::clicked, this, [this] { ListBox5->CheckAll(); });
  connect(rien, &QPushButton::clicked, this, [this] { ListBox5->UnCheckAll(); });
  b->addWidget(tout);
  b->addWidget(rien);
  b->addStretch(1);
  ls->addLayout(b);
  // Onglets is built in the initialiser list, so its page control already exists here and
  // "Services" is added to the tabs it holds.
  Onglets.PageControl->addTab(services, S("Services"));
  auto* cadrePeriode = new QGroupBox(S("Période"));
  auto* lp = new QHBoxLayout(cadrePeriode);
  DatePanel = Nomme(new TZylDateBetweenPanel(cadrePeriode), "DatePanel");
  // No Fieldname here, unlike the drink-ticket panel: the period goes into the statement as two
  // parameters, not as a condition made by the panel.
  DatePanel->FieldLabel = S("Période");
  lp->addWidget(DatePanel);
  lp->addStretch(1);
  RadioGroup = groupeTris(EI::TrisSuspensions(), 0);
  Visualiser = Nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(cadrePeriode);
  options->addWidget(RadioGroup);
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(900, 520);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(dataSDS);
}

TFEtatGeneralSuspensions::~TFEtatGeneralSuspensions() = default;

// Refills the tabs and the services at each showing, then returns to the first page.
void TFEtatGeneralSuspensions::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  TZylClientDataSet& services = OuvrirRequete(EI::RequeteServicesSuspensions());
  // The list reads from a dataset that is already open, so it must be filled before
  // services.Close().
  ListBox5->LoadOpenDataset(services, false);
  services.Close();
  Onglets.PageControl->setCurrentIndex(0);
}

// The two conditions differ in form: those of the tabs come with their leading " and ", the
// services' without, as EI::WhereSuspensions expects.
QString TFEtatGeneralSuspensions::GetRequestWhere() const {
  return EI::WhereSuspensions(Onglets.Conditions(), ListBox5->GetSQLCondition(false));
}

void TFEtatGeneralSuspensions::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  dataSDS.Close();
  // The text is set without opening, unlike OpenSQL in the other forms: the parameters it names
  // must get their values before Open runs the statement.
  dataSDS.SetCommandText(EI::RequeteSuspensions(GetRequestWhere(), triChoisi(RadioGroup)));
  // The period's dates are bound as dates.
  dataSDS.Params().ParamByName(S("DEBUT_PERIODE")).SetAsDate(DatePanel->EditDebut()->Date());
  // An open bound is not tested here; the statement's WHERE is what treats it as unbounded.
  dataSDS.Params().ParamByName(S("FIN_PERIODE")).SetAsDate(DatePanel->EditFin()->Date());
  dataSDS.Open();
  Report& etat = ChargerEtat(S("General\\Suspensions"));
  etat.setVariableIfDeclared(S("Tri"), libelleTri(RadioGroup));
  etat.setVariableIfDeclared(S("Selections"), S("Sélections\r\n") + Onglets.Libelles(S("\r\n")) +
                                                  ListBox5->GetSelectionLabel(S("\r\n")) +
                                                  DatePanel->GetSelectionLabel(S("\r\n")));
  etat.bindDataset(S("main"), &dataSDS);
  SetExportDataSet(&dataSDS);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, dataSDS, etat);
}

// ============================================================ registry

void EnregistrerFenetresInformations() {
  // Each string repeats the class name of its template argument, and is the name under which the
  // form is requested. Both must change together.
  EnregistrerDialogue<TFEtatInformationsDivision>("TFEtatInformationsDivision");
  EnregistrerDialogue<TFEtatInformationsAides>("TFEtatInformationsAides");
  EnregistrerDialogue<TFEtatInformationsAutresBourses>("TFEtatInformationsAutresBourses");
  EnregistrerDialogue<TFEtatInformationsFrais>("TFEtatInformationsFrais");
  EnregistrerDialogue<TFEtatInformationsComptes>("TFEtatInformationsComptes");
  EnregistrerDialogue<TFEtatInformationsReglementsOrganismes>("TFEtatInformationsReglementsOrganismes");
  EnregistrerDialogue<TFEtatInformationsReglementsDomiciliations>("TFEtatInformationsReglementsDomiciliations");
  EnregistrerDialogue<TFEtatInformationsReglementsModes>("TFEtatInformationsReglementsModes");
  EnregistrerDialogue<TFEtatInformationsEtablissements>("TFEtatInformationsEtablissements");
  EnregistrerDialogue<TFEtatInformationsPrestations>("TFEtatInformationsPrestations");
  EnregistrerDialogue<TFEtatInformationsRegimes>("TFEtatInformationsRegimes");
  EnregistrerDialogue<TFEtatPassageBoisson>("TFEtatPassageBoisson");
  EnregistrerDialogue<TFEtatGeneralSuspensions>("TFEtatGeneralSuspensions");
  // The generic list opened by the menu with its caption, condition and
  // template as properties ("Condition", "Modele", "Champs").
  FabriqueFenetre individus;
  individus.Genre = GenreFenetre::Dialogue;
  // Registered by hand because this constructor takes five arguments. The form starts with no
  // condition, no template and the plain SELECT; the properties set afterwards reach it through
  // event(). The two integers are not used.
  individus.Creer = [](int, int) -> QWidget* {
    return new TFormModelEtatIndividus(nullptr, QString(), QString(), EI::GetSQLIndividus(QString()), QString());
  };
  // The factory is moved into the registry, so `individus` must not be used after this line.
  EnregistrerClasseFenetre(QStringLiteral("TFormModelEtatIndividus"), std::move(individus));
}

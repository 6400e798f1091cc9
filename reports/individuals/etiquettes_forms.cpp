/*
 * Builds and runs the window that prints label sheets, for the kind of label held in type_. The
 * constructor lays out the selection pages and options, then FormShow hides, shows and presets
 * them for that kind, so ReportType has to be set before the window is shown. A print run turns
 * the filters into a where clause, reads the rows through IBQuery, writes the label texts into
 * DataSDS and hands that dataset to a report whose layout comes from the parameters. The
 * badge-only page shares DataSDS and the report display but fills its labels from two numbers,
 * without a query. Hidden panels count as switched off when options and filters are read.
 */
#include "reports/individuals/etiquettes_forms.h"
#include "aids/bourse_dm.h"
#include "app/data/listes_references.h"
#include "app/window_classes.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/parameters.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/parameters_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/disposition_etats.h"
#include <QtCore/QEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace E = Etiquettes;
using namespace DispositionEtats;

namespace {
// Margins are zeroed so that the panel adds no indent of its own among the other options. Grouping
// the controls in one widget lets FormShow hide them together, and isHidden() on that widget later
// tells whether the options apply.
QWidget* panneau(const char* nom, QLayout* contenu) {
  auto* w = nomme(new QWidget, nom);
  contenu->setContentsMargins(0, 0, 0, 0);
  w->setLayout(contenu);
  return w;
}

// A width of 0 means no maximum: the free line and the web address use it to stretch over their
// row, while badge numbers get a fixed ceiling.
QLineEdit* edit(const char* nom, int largeur) {
  auto* e = nomme(new QLineEdit, nom);
  if (largeur > 0) e->setMaximumWidth(largeur);
  return e;
}
}  // namespace

TFEtatCommunsEtiquettes::TFEtatCommunsEtiquettes(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatCommunsEtiquettes"));
  setWindowTitle(S("Etiquettes"));
  BindToGlobalConnection(IBQuery);

  // The selection pages.
  PageControl = nomme(new QTabWidget, "PageControl");
  ListBox1 = Liste("ListBox1", "INDIVIDU.ETABLISSEMENT", "Etablissements");
  Listbox2 = nomme(new TFrameListBox_Division, "Listbox2");
  ListBox3 = Liste("ListBox3", "INDIVIDU.regime", "Régimes");
  ListBox4 = Liste("ListBox4", "INDIVIDU.statut", "Statuts");
  PageControl->addTab(PageListe(ListBox1), S("Etablissements"));
  PageControl->addTab(Listbox2, S("Divisions"));
  PageControl->addTab(PageListe(ListBox3), S("Régimes"));
  PageControl->addTab(PageListe(ListBox4), S("Statuts"));

  auto* badges = new QWidget;
  auto* lb = new QHBoxLayout;
  lb->addWidget(new QLabel(S("Editer seulement le numéro du badge : de ")));
  lb->addWidget(EditBadgeDebut = edit("EditBadgeDebut", 90));
  lb->addWidget(new QLabel(S("à")));
  lb->addWidget(EditBadgeFin = edit("EditBadgeFin", 90));
  lb->addStretch(1);
  ButtonBadges = nomme(new QPushButton(S("Executer")), "ButtonBadges");
  auto* vb = new QVBoxLayout(badges);
  vb->addLayout(lb);
  auto* lbouton = new QHBoxLayout;
  lbouton->addWidget(ButtonBadges);
  lbouton->addStretch(1);
  vb->addLayout(lbouton);
  vb->addStretch(1);
  PageControl->addTab(badges, S("Badges seuls"));

  // The list of picked individuals must exist before the frame, which receives it by reference.
  // The form owns it, and GetRequestWhere reads the picked IDs straight from it.
  Individus = std::make_unique<DatasetListBox>();
  Individus->Fieldname = S("INDIVIDU.id");
  SelectMultipleIndividuFrame1 = new TSelectMultipleIndividuFrame(*Individus);
  SelectMultipleIndividuFrame1->setObjectName(S("SelectMultipleIndividuFrame1"));
  PageControl->addTab(SelectMultipleIndividuFrame1, S("Individus"));

  auto* autres = new QWidget;
  CheckBoxDateCreate = nomme(new QCheckBox(S("Date de création de la fiche ")), "CheckBoxDateCreate");
  DateCreateFicheBetween = PanneauPeriode("INDIVIDU.DATE_CREATE");
  DateCreateFicheBetween->setObjectName(S("DateCreateFicheBetween"));
  DateCreateFicheBetween->FieldLabel = S("Date de création de la fiche ");
  auto* va = new QVBoxLayout(autres);
  va->addWidget(CheckBoxDateCreate);
  va->addWidget(DateCreateFicheBetween);
  va->addStretch(1);
  PageControl->addTab(autres, S("Autres"));

  listbox8 = Liste("listbox8", "INDIVIDU.QUOTIENT_FAMILIAL", "Tranches");
  listbox8->SetNoneSelectionDesignation(S("Non défini"));
  TabSheetTranches = nomme(PageListe(listbox8), "TabSheetTranches");
  // The tab starts hidden and FormShow reveals it only for the guardians' kinds when the quotient
  // is in use. Its visibility is also the test by which GetRequestWhere decides to apply the
  // list's condition.
  PageControl->setTabVisible(PageControl->addTab(TabSheetTranches, S("Tranches")), false);

  // The options.
  EditFirstEtiquette = nomme(new QSpinBox, "EditFirstEtiquette");
  // The value is a position on the sheet counted from 1, not a number of labels to skip: 1 leaves
  // no blank label, 3 leaves two.
  EditFirstEtiquette->setRange(1, 999);
  EditFirstEtiquette->setValue(1);
  auto* position = new QHBoxLayout;
  position->addWidget(new QLabel(S("Position 1iere étiquette :")));
  position->addWidget(EditFirstEtiquette);
  position->addStretch(1);
  CheckBoxPrenomPos = nomme(new QCheckBox(S("Prénom en dessous du nom")), "CheckBoxPrenomPos");
  CheckBoxNoBadge = nomme(new QCheckBox(S("Ne pas afficher le badge")), "CheckBoxNoBadge");
  CheckBoxWithoutBadge =
      nomme(new QCheckBox(S("Imprimer uniquement les fiches qui ont un badge")), "CheckBoxWithoutBadge");
  CheckBoxWithoutBadge->setChecked(true);

  CheckBoxDisplayDivision = nomme(new QCheckBox(S("Afficher la division")), "CheckBoxDisplayDivision");
  CheckBoxDisplayDivision->setChecked(true);
  RadioGroupDivision = nomme(new TZylRadioGroup, "RadioGroupDivision");
  RadioGroupDivision->setTitle(S("Affichage division"));
  RadioGroupDivision->AjouterItem(S("Sur la 1iere ligne"));
  RadioGroupDivision->AjouterItem(S("Sur une 3ième ligne"));
  RadioGroupDivision->SetColumns(2);
  // The index goes unchanged into PlacementDivision, so the order of the items matters: 0 keeps
  // the division on the first line, 1 gives it a line of its own. FormShow changes the captions
  // for logins but keeps this order.
  RadioGroupDivision->SetItemIndex(0);
  CheckBoxDivisionNewPage = nomme(new QCheckBox(S("Saut de page division")), "CheckBoxDivisionNewPage");
  CheckBoxDivisionTitle = nomme(new QCheckBox(S("Titre \"division\"")), "CheckBoxDivisionTitle");
  auto* ld = new QVBoxLayout;
  auto* cases = new QHBoxLayout;
  cases->addWidget(CheckBoxDisplayDivision);
  cases->addWidget(CheckBoxDivisionNewPage);
  cases->addWidget(CheckBoxDivisionTitle);
  cases->addStretch(1);
  ld->addLayout(cases);
  ld->addWidget(RadioGroupDivision);
  PanelDivision = panneau("PanelDivision", ld);

  CheckBoxLigneLibre = nomme(new QCheckBox(S("Ajouter une ligne personnalisée")), "CheckBoxLigneLibre");
  EditLigneLibre = edit("EditLigneLibre", 0);
  auto* ll = new QHBoxLayout;
  ll->addWidget(CheckBoxLigneLibre);
  ll->addWidget(EditLigneLibre, 1);
  PanelLigneLibre = panneau("PanelLigneLibre", ll);

  CheckBoxURLWEB = nomme(new QCheckBox(S("Ajouter l'adresse du site WEB")), "CheckBoxURLWEB");
  EditURLWEB = edit("EditURLWEB", 0);
  EditURLWEB->setText(S("https://www.etablissement.fr"));
  // setText leaves the cursor at the end, which would scroll a long address to its tail; moving it
  // back shows the beginning.
  EditURLWEB->setCursorPosition(0);
  ButtonCheckURLWEB = nomme(new QPushButton(S(">")), "ButtonCheckURLWEB");
  ButtonCheckURLWEB->setToolTip(S("Tester l'adresse WEB"));
  ButtonCheckURLWEB->setFixedWidth(30);
  auto* lu = new QHBoxLayout;
  lu->addWidget(CheckBoxURLWEB);
  lu->addWidget(EditURLWEB, 1);
  lu->addWidget(ButtonCheckURLWEB);
  PanelURLWEB = panneau("PanelURLWEB", lu);

  GroupBoxbadgeNum = nomme(new QGroupBox(S("Badges")), "GroupBoxbadgeNum");
  auto* lg = new QHBoxLayout(GroupBoxbadgeNum);
  lg->addWidget(new QLabel(S("Du badge n°")));
  lg->addWidget(badgedebut = edit("badgedebut", 100));
  lg->addWidget(new QLabel(S("au n°")));
  lg->addWidget(badgefin = edit("badgefin", 100));
  lg->addStretch(1);

  RadioGroupTri = Tri(E::Tris(), "RadioGroupTri");
  RadioGroupTri->SetColumns(2);
  ButtonPageSetup = nomme(new QPushButton(S("Mise en page")), "ButtonPageSetup");
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");

  auto* options = new QVBoxLayout;
  options->addLayout(position);
  options->addWidget(CheckBoxPrenomPos);
  options->addWidget(CheckBoxNoBadge);
  options->addWidget(CheckBoxWithoutBadge);
  options->addWidget(PanelDivision);
  options->addWidget(PanelLigneLibre);
  options->addWidget(PanelURLWEB);
  options->addWidget(GroupBoxbadgeNum);
  options->addWidget(RadioGroupTri);
  auto* mise = new QHBoxLayout;
  mise->addStretch(1);
  mise->addWidget(ButtonPageSetup);
  options->addLayout(mise);
  Disposer(this, PageControl, options, Visualiser);
  resize(980, 620);
  // Both panels start hidden because the kind is not known yet; FormShow shows those that suit it.
  PanelDivision->setVisible(false);
  PanelURLWEB->setVisible(false);

  for (QWidget* w : std::initializer_list<QWidget*>{EditURLWEB, CheckBoxURLWEB, CheckBoxPrenomPos, CheckBoxDisplayDivision,
                                                    CheckBoxDivisionNewPage, CheckBoxDivisionTitle, EditLigneLibre,
                                                    CheckBoxLigneLibre})
    AjouterControleMemorise(w, true);

  // QLineEdit has no signal that fires on every loss of focus whatever the text, so the two bounds
  // are watched through eventFilter.
  badgedebut->installEventFilter(this);
  badgefin->installEventFilter(this);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  connect(ButtonBadges, &QPushButton::clicked, this, GuardedClick([this] { ButtonBadgesClick(); }));
  connect(ButtonPageSetup, &QPushButton::clicked, this, GuardedClick([this] { ButtonPageSetupClick(); }));
  connect(ButtonCheckURLWEB, &QPushButton::clicked, this, GuardedClick([this] { ButtonCheckURLWEBClick(); }));
  // The clicked signal is sent for a user's click, not for setChecked. States set from code
  // therefore don't run these handlers, which is why FormShow works out the dependent visibility
  // itself.
  connect(CheckBoxDisplayDivision, &QCheckBox::clicked, this, GuardedClick([this] { CheckBoxDisplayDivisionClick(); }));
  connect(CheckBoxDivisionNewPage, &QCheckBox::clicked, this, GuardedClick([this] { CheckBoxDivisionTitleClick(); }));
  connect(CheckBoxDivisionTitle, &QCheckBox::clicked, this, GuardedClick([this] { CheckBoxDivisionTitleClick(); }));
  connect(CheckBoxLigneLibre, &QCheckBox::clicked, this, GuardedClick([this] { CheckBoxLigneLibreClick(); }));
}

TFEtatCommunsEtiquettes::~TFEtatCommunsEtiquettes() = default;

// The event is only observed: it still goes to the base class, so the field loses focus normally.
// CheckInteger reports a bad value by throwing, and an exception must not travel through Qt's
// event dispatch, hence the guarded call.
bool TFEtatCommunsEtiquettes::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusOut && (o == badgedebut || o == badgefin)) {
    auto* edit = static_cast<QLineEdit*>(o);
    GuardedSlot([this, edit] { CheckInteger(edit); })();
  }
  return TFModelEtat::eventFilter(o, e);
}

void TFEtatCommunsEtiquettes::FormShow() {
  TFModelEtat::FormShow();
  setWindowTitle(E::Titre(type_));
  // Without the data module the three lists are not filled, and the quotient page stays hidden
  // because the test further down needs the module too.
  if (DM() != nullptr) {
    RemplirListeEtablissements(*ListBox1);
    RemplirListeRegimes(*ListBox3);
    RemplirListeStatuts(*ListBox4);
  }
  bool tranches = false;
  switch (type_) {
    case EtiquettesResponsables:
    case EtiquettesResponsablesBourses:
      for (QWidget* w : std::initializer_list<QWidget*>{GroupBoxbadgeNum, CheckBoxNoBadge, CheckBoxPrenomPos,
                                                        CheckBoxWithoutBadge})
        w->setVisible(false);
      tranches = DM() != nullptr && DM()->UtiliserQuotientFamilial;
      break;
    case EtiquettesLogin:
      for (QWidget* w :
           std::initializer_list<QWidget*>{CheckBoxNoBadge, CheckBoxWithoutBadge, GroupBoxbadgeNum, CheckBoxPrenomPos})
        w->setVisible(false);
      // Options() reads this box whatever its visibility, so a tick left in it would still put the
      // first name on its own line with no way for the user to remove it.
      CheckBoxPrenomPos->setChecked(false);
      PanelDivision->setVisible(true);
      PanelURLWEB->setVisible(true);
      RadioGroupDivision->ClearTris();
      RadioGroupDivision->AjouterItem(S("A coté du nom"));
      RadioGroupDivision->AjouterItem(S("En dessous du nom"));
      RadioGroupDivision->SetItemIndex(0);
      RadioGroupTri->SetItemIndex(2);
      // Puts the login layout in the parameters before printing, since AffecterVariablesMiseEnPage
      // reads it from there. The other kinds get no such preparation here and rely on a layout
      // already saved.
      CreerModeleLogins();
      break;
    default:
      PanelDivision->setVisible(true);
  }
  PageControl->setTabVisible(PageControl->indexOf(TabSheetTranches), tranches);
  // The list is loaded from the dataset while it is open, so the close has to come after.
  if (tranches) {
    TZylClientDataSet& ds = OuvrirRequete(RequeteListeTranchesQuotient());
    listbox8->LoadOpenDataset(ds, true);
    ds.Close();
  }
  RadioGroupDivision->setVisible(CheckBoxDisplayDivision->isChecked());
  // From here on CheckBoxDivisionTitleClick may react; before this point it returns at once, so no
  // message can appear while the window is being prepared.
  affiche_ = true;
  // A page break or title already ticked at opening needs the division order as well, and it is
  // selected here without the message a click would bring. isHidden() is used because isVisible()
  // would also be false while the window itself is not yet on screen.
  if (!PanelDivision->isHidden() && (CheckBoxDivisionNewPage->isChecked() || CheckBoxDivisionTitle->isChecked()))
    RadioGroupTri->SetItemIndex(2);
  EditLigneLibre->setVisible(CheckBoxLigneLibre->isChecked());
  PageControl->setCurrentIndex(0);
}

// Index 2 is the place of the division order in the list returned by E::Tris(). FormShow and
// CheckBoxDivisionTitleClick select the same number, so a change in that list's order must be
// carried to all of them.
bool TFEtatCommunsEtiquettes::triDivision() const { return RadioGroupTri->ItemIndex() == 2; }

void TFEtatCommunsEtiquettes::CheckBoxDisplayDivisionClick() {
  RadioGroupDivision->setVisible(CheckBoxDisplayDivision->isChecked());
}

// Page break and title only make sense when the rows of a division follow each other. Ticking
// either one under another order tells the user and switches to the division order; unticking
// leaves the order alone.
void TFEtatCommunsEtiquettes::CheckBoxDivisionTitleClick() {
  if (!affiche_ || triDivision()) return;
  if (!CheckBoxDivisionNewPage->isChecked() && !CheckBoxDivisionTitle->isChecked()) return;
  AfficheMessage(E::MessageTriDivision());
  RadioGroupTri->SetItemIndex(2);
}

void TFEtatCommunsEtiquettes::CheckBoxLigneLibreClick() { EditLigneLibre->setVisible(CheckBoxLigneLibre->isChecked()); }

// An empty bound is accepted and means no limit was typed. Spaces around the number are tolerated,
// so " 12 " passes and stays as typed, while "12a" fails. Clearing and refocusing come before the
// throw, as nothing after it would run.
void TFEtatCommunsEtiquettes::CheckInteger(QLineEdit* edit) {
  const QString t = edit->text().trimmed();
  if (t.isEmpty()) return;
  bool ok = false;
  t.toLongLong(&ok);
  if (ok) return;
  edit->clear();
  edit->setFocus();
  throw Error(E::MessageValeurIncorrecte());
}

void TFEtatCommunsEtiquettes::CreerModeleLogins() { E::CreerModeleLogins(EnsureParameters()); }

// Copies each layout parameter of the current kind into a report variable of the same name, for
// instance Columns with 3. A parameter missing for this computer raises an error, so printing
// stops before anything is displayed.
void TFEtatCommunsEtiquettes::AffecterVariablesMiseEnPage(Report& etat) {
  const QVariantMap v = E::VariablesMiseEnPage(EnsureParameters(), type_);
  for (auto it = v.begin(); it != v.end(); ++it) etat.setVariable(it.key(), it.value());
}

E::TOptions TFEtatCommunsEtiquettes::Options() const {
  E::TOptions o;
  o.Type = type_;
  o.SansBadge = CheckBoxNoBadge->isChecked();
  o.PrenomDessous = CheckBoxPrenomPos->isChecked();
  // With the panel hidden, as for guardians, the box keeps its default tick but must not count, so
  // the panel is tested too.
  o.AfficherDivision = CheckBoxDisplayDivision->isChecked() && !PanelDivision->isHidden();
  o.PlacementDivision = RadioGroupDivision->ItemIndex();
  o.AvecURL = CheckBoxURLWEB->isChecked() && type_ == EtiquettesLogin;
  o.URL = EditURLWEB->text();
  o.AvecLigneLibre = CheckBoxLigneLibre->isChecked();
  o.LigneLibre = EditLigneLibre->text();
  return o;
}

// Collects the filters from the pages and leaves the assembly to E::Where, where picked
// individuals take the place of the badge and list filters. Conditions may be empty when nothing
// is selected; they leave no trace in the clause.
QString TFEtatCommunsEtiquettes::GetRequestWhere() {
  E::TFiltres f;
  f.Type = type_;
  f.AvecBadgeSeulement = CheckBoxWithoutBadge->isChecked();
  for (const QString& id : Individus->Items().GetIDs()) f.Individus << id.toInt();
  QString etab;
  AjouterFiltreEtablissement(etab, ListBox1->Rules());
  f.Conditions << etab << Listbox2->GetWhere(false) << ListBox3->GetSQLCondition(false)
               << ListBox4->GetSQLCondition(false);
  if (CheckBoxDateCreate->isChecked()) f.Conditions << DateCreateFicheBetween->GetSQLCondition(false);
  if (PageControl->isTabVisible(PageControl->indexOf(TabSheetTranches)))
    f.Conditions << listbox8->GetSQLCondition(false);
  // When the badge group is hidden the bounds stay empty, so text typed there cannot restrict the
  // labels of guardians or logins.
  if (!badgedebut->isHidden() && !GroupBoxbadgeNum->isHidden()) {
    f.BadgeDebut = badgedebut->text();
    f.BadgeFin = badgefin->text();
  }
  if (type_ == EtiquettesResponsablesBourses) {
    TBourseDM module(nullptr, nullptr, false);
    f.ConditionBoursier = module.GetConditionBoursier();
  }
  return E::Where(f);
}

// The band needs the division order and at least one of the two options. With only the page break
// ticked, the band is shown to carry the break while the title memo stays hidden; with only the
// title ticked, there is a heading but no new page. A template lacking the band or the memo is
// accepted.
void TFEtatCommunsEtiquettes::piloterDivision(Report& etat) {
  const bool panneau = !PanelDivision->isHidden();
  const bool bande = panneau && triDivision() && (CheckBoxDivisionTitle->isChecked() || CheckBoxDivisionNewPage->isChecked());
  if (Band* b = etat.findBand(S("GroupHeaderDivision"))) {
    b->setVisible(bande);
    b->setNewPage(panneau && CheckBoxDivisionNewPage->isChecked() && triDivision());
    // Without the band its condition stays the template's: no group breaks.
    if (bande) b->setCondition(S("DataSDS.division"));
  }
  if (ReportObject* m = etat.findObject(S("MemoDivisionTitre")))
    m->setVisible(panneau && CheckBoxDivisionTitle->isChecked() && triDivision());
}

// The dataset must be bound before display, since the report reads its labels from it. When
// MontrerEtat is set it receives the report and no preview opens.
void TFEtatCommunsEtiquettes::montrer(Report& etat) {
  etat.bindDataset(S("DataSDS"), &DataSDS);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    PreviewReport(this, etat);
}

void TFEtatCommunsEtiquettes::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // An earlier run that failed between opening and closing would have left the query open.
  IBQuery.Close();
  IBQuery.OpenSQL(E::Requete(type_, GetRequestWhere(), RadioGroupTri->GetOrderByFields()));
  E::RemplirEtiquettes(DataSDS, IBQuery, Options(), EditFirstEtiquette->value());
  // The labels now live in DataSDS, so the query can be closed before the report is displayed.
  // Layout and division settings follow ChargerEtat because they act on the report it returns.
  IBQuery.Close();
  Report& etat = ChargerEtat(E::ModeleEtiquettes());
  AffecterVariablesMiseEnPage(etat);
  piloterDivision(etat);
  SetExportDataSet(&DataSDS);
  montrer(etat);
}

// Both bounds are required, as an empty text fails toInt too. The check comes before
// RemplirBadgesSeuls, so a refused entry leaves the current labels untouched. From 1 to 37 gives
// 37 labels, after any blanks asked for by the first position.
void TFEtatCommunsEtiquettes::ButtonBadgesClick() {
  bool okDe = false, okA = false;
  const int de = EditBadgeDebut->text().trimmed().toInt(&okDe);
  const int a = EditBadgeFin->text().trimmed().toInt(&okA);
  if (!okDe || !okA) throw Error(E::MessageValeurIncorrecte());
  E::RemplirBadgesSeuls(DataSDS, de, a, EditFirstEtiquette->value());
  Report& etat = ChargerEtat(E::ModeleBadgesSeuls());
  AffecterVariablesMiseEnPage(etat);
  montrer(etat);
}

void TFEtatCommunsEtiquettes::ButtonPageSetupClick() {
  // The section depends on the kind of label, so the layout edited here is the one
  // AffecterVariablesMiseEnPage reads for the same window.
  TFParameters::OpenParameters(S("Mise en page des étiquettes"), GetSectionEtiquettes(), 3, QString(), true);
}

void TFEtatCommunsEtiquettes::ButtonCheckURLWEBClick() { OuvrirDocument(EditURLWEB->text()); }

// Ties the form to its class name; the kind comes separately through the ReportType property,
// which FormShow expects to be set already.
void EnregistrerFenetresEtiquettes() {
  EnregistrerDialogue<TFEtatCommunsEtiquettes>("TFEtatCommunsEtiquettes");
}

#include "reports/attendance/etats_passages_forms.h"
#include "reports/attendance/controles_passages.h"
#include "reports/framework/disposition_etats.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/heure_saisie.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_mask_edit.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/modele_etat_regles.h"
#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

using namespace EtatsPassages;
using namespace ControlesPassages;

namespace {

// "Tous" first, then every meal of the report module's list (data: its id;
// -1 "Tous", 0 "Aucun" when asked).
void RemplirRepas(QComboBox* combo, bool avecAucun) {
  combo->clear();
  combo->addItem(S("Tous"), -1);
  if (avecAucun) combo->addItem(S("Aucun"), 0);
  if (DM() == nullptr) return;
  TZylClientDataSet& ds = DM()->CDSOngletDiversRepas;
  if (!ds.Active()) ds.Open();
  for (ds.First(); !ds.Eof(); ds.Next())
    combo->addItem(ds.FieldByName(S("DESIGNATION")).AsString(), ds.FieldByName(S("ID")).AsInteger());
}

QPushButton* Bouton(QWidget* parent, const QString& texte, const char* nom) {
  auto* b = new QPushButton(texte, parent);
  b->setObjectName(QString::fromLatin1(nom));
  return b;
}

}  // namespace

// ============================================================ readers' dialog

TDialogueLecteurs::TDialogueLecteurs(const QList<Lecteur>& existants, const QList<Lecteur>& choisis, QWidget* parent)
    : QDialog(parent) {
  setObjectName(S("RxDualListDialog1"));
  setWindowTitle(S("Lecteurs"));
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel(S("&Liste des lecteurs existants"), this), 0, 0);
  g->addWidget(new QLabel(S("&Liste des lecteurs sélectionnés"), this), 0, 2);
  ListeExistants = new QListWidget(this);
  ListeChoisis = new QListWidget(this);
  for (QListWidget* l : {ListeExistants, ListeChoisis}) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto ajouter = [](QListWidget* l, const Lecteur& x) {
    auto* it = new QListWidgetItem(x.designation, l);
    it->setData(Qt::UserRole, x.id);
  };
  for (const Lecteur& x : existants) {
    bool pris = false;
    for (const Lecteur& c : choisis) pris = pris || c.id == x.id;
    if (!pris) ajouter(ListeExistants, x);
  }
  for (const Lecteur& c : choisis) ajouter(ListeChoisis, c);
  auto* milieu = new QVBoxLayout;
  BoutonAjouter = Bouton(this, S(">"), "BoutonAjouter");
  BoutonTout = Bouton(this, S(">>"), "BoutonTout");
  BoutonRetirer = Bouton(this, S("<"), "BoutonRetirer");
  BoutonRien = Bouton(this, S("<<"), "BoutonRien");
  for (QPushButton* b : {BoutonAjouter, BoutonTout, BoutonRetirer, BoutonRien}) milieu->addWidget(b);
  milieu->addStretch(1);
  g->addWidget(ListeExistants, 1, 0);
  g->addLayout(milieu, 1, 1);
  g->addWidget(ListeChoisis, 1, 2);
  auto* boutons = new QDialogButtonBox(this);
  BoutonOK = boutons->addButton(S("OK"), QDialogButtonBox::AcceptRole);
  boutons->addButton(S("Annuler"), QDialogButtonBox::RejectRole);
  g->addWidget(boutons, 2, 0, 1, 3);
  connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(BoutonAjouter, &QPushButton::clicked, this, [this] { deplacer(ListeExistants, ListeChoisis, false); });
  connect(BoutonTout, &QPushButton::clicked, this, [this] { deplacer(ListeExistants, ListeChoisis, true); });
  connect(BoutonRetirer, &QPushButton::clicked, this, [this] { deplacer(ListeChoisis, ListeExistants, false); });
  connect(BoutonRien, &QPushButton::clicked, this, [this] { deplacer(ListeChoisis, ListeExistants, true); });
}

void TDialogueLecteurs::deplacer(QListWidget* de, QListWidget* vers, bool tout) {
  for (int i = 0; i < de->count();) {
    if (tout || de->item(i)->isSelected()) vers->addItem(de->takeItem(i));
    else ++i;
  }
}

QList<Lecteur> TDialogueLecteurs::Choisis() const {
  QList<Lecteur> l;
  for (int i = 0; i < ListeChoisis->count(); ++i)
    l.append({ListeChoisis->item(i)->data(Qt::UserRole).toInt(), ListeChoisis->item(i)->text()});
  return l;
}

// ============================================================ "Passages"

TFEtatPassages::TFEtatPassages(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatPassages"));
  resize(960, 660);
  auto* racine = DispositionEtats::Racine(this);
  auto* haut = new QHBoxLayout;
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(S("PageControl1"));
  haut->addWidget(PageControl, 3);
  ListeFinale = new QTreeWidget(this);
  ListeFinale->setObjectName(S("ListeFinale"));
  ListeFinale->setHeaderHidden(true);
  haut->addWidget(ListeFinale, 2);
  racine->addLayout(haut, 1);

  // "Divers".
  TabSheetDivers = new QWidget;
  TabSheetDivers->setObjectName(S("TabSheetDivers"));
  auto* g = new QGridLayout(TabSheetDivers);
  DBLService = new QComboBox(TabSheetDivers);
  DBLService->setObjectName(S("DBLService"));
  DBLPrestation = new QComboBox(TabSheetDivers);
  DBLPrestation->setObjectName(S("DBLPrestation"));
  ComboRepas = new QComboBox(TabSheetDivers);
  ComboRepas->setObjectName(S("ComboRepas"));
  ComboES = new QComboBox(TabSheetDivers);
  ComboES->setObjectName(S("ComboES"));
  ComboES->addItems({S("Tous"), S("Entrées"), S("Sorties")});
  for (QComboBox* c : {DBLService, DBLPrestation, ComboRepas, ComboES}) c->setMinimumContentsLength(16);
  g->addWidget(new QLabel(S("Service"), TabSheetDivers), 0, 0);
  g->addWidget(DBLService, 0, 1);
  g->addWidget(new QLabel(S("Prestation"), TabSheetDivers), 1, 0);
  g->addWidget(DBLPrestation, 1, 1);
  g->addWidget(new QLabel(S("Repas"), TabSheetDivers), 2, 0);
  g->addWidget(ComboRepas, 2, 1);
  g->addWidget(new QLabel(S("Entrées/Sorties"), TabSheetDivers), 3, 0);
  g->addWidget(ComboES, 3, 1);
  TimePanel = PanneauHeures(TabSheetDivers, "PASSAGE.heure");
  g->addWidget(TimePanel, 4, 0, 1, 2, Qt::AlignLeft);
  ListBoxLecteurs = new QListWidget(TabSheetDivers);
  ListBoxLecteurs->setObjectName(S("ListBoxLecteurs"));
  BoutonLecteurs = Bouton(TabSheetDivers, S("Ajouter/Supprimer"), "BoutonLecteurs");
  g->addWidget(new QLabel(S("Lecteurs"), TabSheetDivers), 0, 2);
  g->addWidget(ListBoxLecteurs, 1, 2, 3, 1);
  g->addWidget(BoutonLecteurs, 4, 2);
  auto* cases = new QGroupBox(TabSheetDivers);
  cases->setObjectName(S("GroupBoxCases"));
  auto* lc = new QVBoxLayout(cases);
  CheckBox1 = new QCheckBox(S("afficher les badges jetables"), cases);
  CheckBox1->setObjectName(S("CheckBox1"));
  CheckBox2 = new QCheckBox(S("afficher les badges \"Ouvre\""), cases);
  CheckBox2->setObjectName(S("CheckBox2"));
  RefusBox = new QCheckBox(S("afficher seulement les refus"), cases);
  RefusBox->setObjectName(S("RefusBox"));
  PMBox = new QCheckBox(S("afficher seulement les régularisations"), cases);
  PMBox->setObjectName(S("PMBox"));
  badgesjetablesbox = new QCheckBox(S("afficher seulement les badges jetables"), cases);
  badgesjetablesbox->setObjectName(S("badgesjetablesbox"));
  for (QCheckBox* c : {CheckBox1, CheckBox2, RefusBox, PMBox, badgesjetablesbox}) lc->addWidget(c);
  CheckBox1->setChecked(true);
  CheckBox2->setChecked(true);
  g->addWidget(cases, 5, 0, 1, 3);
  g->setRowStretch(6, 1);
  PageControl->addTab(TabSheetDivers, QString());

  auto creerListe = [this](TZylCheckListBox*& liste, QWidget*& page, const char* nomListe, const char* nomPage) {
    liste = new TZylCheckListBox;
    liste->setObjectName(QString::fromLatin1(nomListe));
    liste->SetColumns(2);
    TZylCheckListBox* l = liste;
    page = PageListe(
        liste,
        [this, l] {
          l->CheckAll();
          majNoeud(PageControl->tabText(PageControl->currentIndex()), l);
        },
        [this, l] {
          l->UnCheckAll();
          majNoeud(PageControl->tabText(PageControl->currentIndex()), l);
        });
    page->setObjectName(QString::fromLatin1(nomPage));
    PageControl->addTab(page, QString());
    liste->OnClickCheck = [this, l](int) {
      majNoeud(PageControl->tabText(PageControl->currentIndex()), l);
      ListeFinale->expandAll();
    };
  };
  creerListe(CheckListBox1, TabSheet1, "CheckListBox1", "TabSheet1");
  creerListe(CheckListBox2, TabSheet2, "CheckListBox2", "TabSheet2");
  creerListe(CheckListBox3, TabSheet3, "CheckListBox3", "TabSheet3");
  creerListe(CheckListBox4, TabSheet4, "CheckListBox4", "TabSheet4");

  auto* cadrePeriode = new QGroupBox(S("Période"), this);
  auto* lPeriode = new QHBoxLayout(cadrePeriode);
  DatePanel = PanneauDates(cadrePeriode, "PASSAGE.jour");
  lPeriode->addWidget(DatePanel);
  lPeriode->addStretch(1);
  auto* bas = new QHBoxLayout;
  bas->addWidget(cadrePeriode, 0, Qt::AlignTop);
  RadioGroup1 = new TZylRadioGroup(this);
  RadioGroup1->setObjectName(S("RadioGroup1"));
  RadioGroup1->setTitle(S("Tri d'impression"));
  RadioGroup1->SetColumns(4);
  bas->addWidget(RadioGroup1, 1);
  Button7 = Bouton(this, S("Visualiser"), "Button7");
  bas->addWidget(Button7, 0, Qt::AlignBottom);
  racine->addLayout(bas);

  connect(Button7, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  connect(BoutonLecteurs, &QPushButton::clicked, this, GuardedClick([this] { LecteursClick(); }));
  connect(DBLService, QOverload<int>::of(&QComboBox::activated), this, GuardedClick([this] { DBLServiceClick(); }));
  connect(DBLPrestation, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { InitTreeView(); });
  connect(badgesjetablesbox, &QCheckBox::toggled, this, [this](bool on) {
    if (on) CheckBox1->setChecked(true);
    CheckBox1->setEnabled(!on);
  });

  if (DM() != nullptr) texteLecteursInitial_ = DM()->CDSOngletDiversLecteur.CommandText();
  SetService(0);
}

TFEtatPassages::~TFEtatPassages() { restaurerListes(); }

void TFEtatPassages::SetService(int service) {
  service_ = service;
  setWindowTitle(TitrePassages(false, false, service));
  chargerLecteurs(service);
}

void TFEtatPassages::chargerLecteurs(int service) {
  lecteursDuService_.clear();
  if (DM() != nullptr) {
    TZylClientDataSet& ds = DM()->CDSOngletDiversLecteur;
    ds.Close();
    ds.SetCommandText(RequeteLecteurs(service));
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next())
      lecteursDuService_.append({ds.FieldByName(S("ID")).AsInteger(), ds.FieldByName(S("DESIGNATION")).AsString()});
  }
  Lecteurs = lecteursDuService_;
  ListBoxLecteurs->clear();
  for (const Lecteur& l : Lecteurs) ListBoxLecteurs->addItem(l.designation);
}

void TFEtatPassages::remplirListe(TZylCheckListBox* liste, TZylClientDataSet& ds) {
  liste->Clear();
  liste->AjouterItemCoche(S("0"), kAucunListe);
  ds.Close();
  ds.Open();
  for (ds.First(); !ds.Eof(); ds.Next())
    liste->AjouterItemCoche(ds.FieldByName(S("ID")).AsString(), ds.FieldByName(S("DESIGNATION")).AsString());
}

void TFEtatPassages::FormShow() {
  TFModelEtat::FormShow();
  PageControl->setTabText(0, S("Divers"));
  PageControl->setTabText(1, S("Etablissements"));
  PageControl->setTabText(2, S("Divisions"));
  PageControl->setTabText(3, S("Régimes"));
  PageControl->setTabText(4, S("Statuts"));
  if (DM() != nullptr) {
    remplirListe(CheckListBox1, DM()->CDSOngletEtablissements);
    remplirListe(CheckListBox2, DM()->CDSOngletDivision);
    remplirListe(CheckListBox3, DM()->CDSOngletRegime);
    remplirListe(CheckListBox4, DM()->CDSOngletStatut);
  }
  RadioGroup1->ClearTris();
  for (const Tri& t : TrisPassages()) RadioGroup1->AjouterTri(t.first, t.second);
  RadioGroup1->SetItemIndex(0);
  RemplirRepas(ComboRepas, false);
  ComboRepas->setEnabled(false);
  ComboES->setEnabled(false);
  DBLService->clear();
  DBLService->addItem(QString(), 0);
  DBLPrestation->clear();
  DBLPrestation->addItem(QString(), 0);
  if (DM() != nullptr) {
    TZylClientDataSet& services = DM()->CDSOngletDiversService;
    services.SetFilter(kFiltreServices);
    services.SetFiltered(true);
    if (!services.Active()) services.Open();
    for (services.First(); !services.Eof(); services.Next())
      DBLService->addItem(services.FieldByName(S("DESIGNATION")).AsString(), services.FieldByName(S("ID")).AsInteger());
    TZylClientDataSet& prestations = DM()->CDSOngletPrestations;
    prestations.Close();
    prestations.SetCommandText(RequetePrestations(0));
    prestations.Open();
    for (prestations.First(); !prestations.Eof(); prestations.Next())
      DBLPrestation->addItem(prestations.FieldByName(S("DESIGNATION")).AsString(),
                             prestations.FieldByName(S("ID")).AsInteger());
  }
  PMBox->setChecked(false);
  PageControl->setCurrentIndex(0);
  InitTreeView();
}

void TFEtatPassages::FormDestroy() {
  TFModelEtat::FormDestroy();
  restaurerListes();
}

void TFEtatPassages::restaurerListes() {
  if (DM() == nullptr) return;
  DM()->CDSOngletDiversService.SetFiltered(false);
  DM()->CDSOngletDiversService.SetFilter(QString());
  if (!texteLecteursInitial_.isEmpty()) {
    DM()->CDSOngletDiversLecteur.Close();
    DM()->CDSOngletDiversLecteur.SetCommandText(texteLecteursInitial_);
    texteLecteursInitial_.clear();
  }
}

void TFEtatPassages::majNoeud(const QString& caption, TZylCheckListBox* liste) {
  QTreeWidgetItem* noeud = nullptr;
  for (int i = 0; i < ListeFinale->topLevelItemCount() && noeud == nullptr; ++i)
    if (ListeFinale->topLevelItem(i)->text(0) == caption) noeud = ListeFinale->topLevelItem(i);
  if (noeud == nullptr) return;
  qDeleteAll(noeud->takeChildren());
  if (liste != nullptr)
    for (const QString& c : liste->GetCheckedItems()) new QTreeWidgetItem(noeud, {c});
  noeud->sortChildren(0, Qt::AscendingOrder);
}

void TFEtatPassages::InitTreeView() {
  ListeFinale->clear();
  for (const char* n : {"Service", "Prestation", "Lecteurs", "Etablissements", "Régimes", "Divisions", "Statuts"})
    new QTreeWidgetItem(ListeFinale, {S(n)});
  auto ajouter = [this](int i, const QString& texte) {
    if (!texte.isEmpty()) new QTreeWidgetItem(ListeFinale->topLevelItem(i), {texte});
  };
  ajouter(0, DBLService->currentText());
  ajouter(1, DBLPrestation->currentText());
  for (const Lecteur& l : Lecteurs) ajouter(2, l.designation);
  majNoeud(S("Etablissements"), CheckListBox1);
  majNoeud(S("Divisions"), CheckListBox2);
  majNoeud(S("Régimes"), CheckListBox3);
  majNoeud(S("Statuts"), CheckListBox4);
  ListeFinale->expandAll();
}

void TFEtatPassages::DBLServiceClick() {
  const int service = service_ != 0 ? service_ : DBLService->currentData().toInt();
  if (service != 0 && DM() != nullptr) {
    TZylClientDataSet& prestations = DM()->CDSOngletPrestations;
    prestations.Close();
    prestations.SetCommandText(RequetePrestations(service));
    prestations.Open();
    DBLPrestation->blockSignals(true);
    DBLPrestation->clear();
    DBLPrestation->addItem(QString(), 0);
    for (prestations.First(); !prestations.Eof(); prestations.Next())
      DBLPrestation->addItem(prestations.FieldByName(S("DESIGNATION")).AsString(),
                             prestations.FieldByName(S("ID")).AsInteger());
    DBLPrestation->blockSignals(false);
  }
  // The readers taken into account: those of the chosen service.
  chargerLecteurs(service);
  const auto [repas, es] = CombosDuService(service);
  if (repas) ComboRepas->setEnabled(*repas);
  if (es) ComboES->setEnabled(*es);
  InitTreeView();
}

void TFEtatPassages::LecteursClick() {
  std::optional<QList<Lecteur>> choix;
  if (ChoisirLecteurs) {
    choix = ChoisirLecteurs(lecteursDuService_, Lecteurs);
  } else {
    TDialogueLecteurs d(lecteursDuService_, Lecteurs, this);
    if (d.exec() == QDialog::Accepted) choix = d.Choisis();
  }
  if (!choix) return;
  Lecteurs = *choix;
  ListBoxLecteurs->clear();
  for (const Lecteur& l : Lecteurs) ListBoxLecteurs->addItem(l.designation);
  InitTreeView();
}

ChoixPassages TFEtatPassages::Choix() const {
  ChoixPassages c;
  auto elements = [](const TZylCheckListBox* l) {
    QList<ElementListe> e;
    for (int i = 0; i < l->Count(); ++i)
      e.append({l->Items().ID(i).toInt(), l->Items().Caption(i), l->Items().IsChecked(i)});
    return e;
  };
  c.etablissements = elements(CheckListBox1);
  c.divisions = elements(CheckListBox2);
  c.regimes = elements(CheckListBox3);
  c.statuts = elements(CheckListBox4);
  c.serviceForme = service_;
  c.service = service_ != 0 ? service_ : DBLService->currentData().toInt();
  c.prestation = DBLPrestation->currentData().toInt();
  c.prestationTexte = DBLPrestation->currentText();
  const int repas = ComboRepas->currentData().toInt();
  c.repas = repas > 0 ? repas : 0;
  c.repasTexte = ComboRepas->currentText();
  for (int i = 0; i < ComboRepas->count(); ++i)
    if (ComboRepas->itemData(i).toInt() > 0) c.tousLesRepas << ComboRepas->itemData(i).toInt();
  c.jetable = CheckBox1->isChecked();
  c.ouvre = CheckBox2->isChecked();
  c.refus = RefusBox->isChecked();
  c.regularises = PMBox->isChecked();
  c.entreesSorties = ComboES->isEnabled() ? ComboES->currentIndex() : 0;
  c.periode = PeriodeDe(DatePanel);
  c.heures = HeuresDe(TimePanel);
  c.libellePeriode = DatePanel->GetSelectionLabel(QString());
  c.libelleHeures = TimePanel->GetSelectionLabel(QString());
  c.lecteurs = Lecteurs;
  c.lecteursDuService = lecteursDuService_.size();
  c.tri = RadioGroup1->ItemIndex();
  return c;
}

void TFEtatPassages::Preparer() {
  ChoixPassages c = Choix();
  Derniere = ConstruireRequetePassages(c);
  // Nothing checked in a list: the run checked it all again.
  for (auto [liste, elements] : {std::pair{CheckListBox1, &c.etablissements}, std::pair{CheckListBox2, &c.divisions},
                                 std::pair{CheckListBox3, &c.regimes}, std::pair{CheckListBox4, &c.statuts}})
    if (elements->size() == liste->Count())
      for (int i = 0; i < liste->Count(); ++i) liste->Items().SetChecked(i, (*elements)[i].coche);
  TDM* dm = DM();
  if (dm == nullptr) return;
  Derniere.requete.Appliquer(dm->CDSPresenceResto);
  dm->CDSPresenceResto.Open();
  dm->CreerParamReport();
  RemplirParamReport(dm->CDSParamReport, c, Derniere);
}

bool TFEtatPassages::HeuresValides() {
  for (TZylHeureEdit* edit : {TimePanel->EditDebut(), TimePanel->EditFin()}) {
    // The time as the edit reads it once left; an empty edit sets no bound.
    const QString texte = NormaliserHeure(edit->Positions());
    if (!texte.contains(QRegularExpression(S("\\d")))) continue;
    if (!RecupHeures(texte)) {
      AfficheMessage(S("Format de date incorrecte"));
      edit->setFocus();
      return false;
    }
  }
  return true;
}

void TFEtatPassages::VisualiserClick() {
  // A typed time that is none would otherwise be dropped from the selection.
  if (!HeuresValides()) return;
  TFModelEtat::VisualiserClick();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Curseur {
    ~Curseur() { QApplication::restoreOverrideCursor(); }
  } curseur;
  Preparer();
  TDM* dm = DM();
  Report& etat = ChargerEtat(ModelesPassages::Presences);
  etat.setVariableIfDeclared(S("title"), Derniere.titre);
  etat.setVariableIfDeclared(S("service"), service_);
  if (dm != nullptr) {
    etat.bindDataset(S("PresenceResto"), &dm->CDSPresenceResto);
    etat.bindDataset(S("ParamReport"), &dm->CDSParamReport);
    etat.bindDataset(S("CoordEtab"), &dm->CDSCoordEtab);
    SetExportDataSet(&dm->CDSPresenceResto);
  }
  // Prepared and previewed at once, without the progress window.
  const PreparedReport pages = etat.prepare();
  ShowPreparedReport(this, pages);
  if (dm != nullptr) dm->CDSParamReport.Close();
  InitTreeView();
}

// ============================================================ the shared lists

TFEtatPassagesListes::TFEtatPassagesListes(QWidget* parent) : TFModelEtat(parent) {
  resize(640, 520);
  auto* racine = DispositionEtats::Racine(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(S("PageControl"));
  racine->addWidget(PageControl, 1);
  ListBox1 = ListeCochee("ListBox1", "INDIVIDU.ETABLISSEMENT", "Etablissements");
  ListBox3 = ListeCochee("ListBox3", "INDIVIDU.regime", "Régimes");
  ListBox4 = ListeCochee("ListBox4", "INDIVIDU.statut", "Statut");
  listbox2 = new TFrameListBox_Division;
  listbox2->setObjectName(S("listbox2"));
  PageControl->addTab(PageListe(ListBox1, [this] { CheckListSelectAll(1); }, [this] { CheckListUnSelectAll(1); }),
                      S("Etablissements"));
  PageControl->addTab(listbox2, S("Divisions"));
  PageControl->addTab(PageListe(ListBox3, [this] { CheckListSelectAll(3); }, [this] { CheckListUnSelectAll(3); }),
                      S("Régimes"));
  PageControl->addTab(PageListe(ListBox4, [this] { CheckListSelectAll(4); }, [this] { CheckListUnSelectAll(4); }),
                      S("Statuts"));
  PageControl->widget(0)->setObjectName(S("TabSheet1"));
  Divers = new QWidget(this);
  Divers->setObjectName(S("Divers"));
  racine->addWidget(Divers);
  auto* bas = new QHBoxLayout;
  RadioGroup = new TZylRadioGroup(this);
  RadioGroup->setObjectName(S("RadioGroup"));
  RadioGroup->setTitle(S("Tri d'impression"));
  bas->addWidget(RadioGroup, 1);
  bas->addSpacing(44);  // the base's CSV button
  Visualiser = Bouton(this, S("Visualiser"), "Visualiser");
  bas->addWidget(Visualiser, 0, Qt::AlignBottom);
  racine->addLayout(bas);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(Data);
  RemplirListeEtablissements(*ListBox1);
}

void TFEtatPassagesListes::FormShow() {
  TFModelEtat::FormShow();
  if (DM() != nullptr) {
    ListBox3->LoadDataset(DM()->CDSOngletRegime, true);
    ListBox4->LoadDataset(DM()->CDSOngletStatut, true);
  }
  PageControl->setCurrentIndex(0);
}

void TFEtatPassagesListes::ajouterTris(const QList<Tri>& tris) {
  RadioGroup->ClearTris();
  for (const Tri& t : tris) RadioGroup->AjouterTri(t.first, t.second);
  RadioGroup->SetItemIndex(0);
}

QStringList TFEtatPassagesListes::ConditionsListes() const {
  QString etabs;
  AjouterFiltreEtablissement(etabs, ListBox1->Rules());
  return {etabs, listbox2->GetWhere(false), ListBox3->GetSQLCondition(false), ListBox4->GetSQLCondition(false)};
}

QStringList TFEtatPassagesListes::LibellesListes() const {
  return {ListBox1->GetSelectionLabel(QString()), listbox2->GetSelectionLabel(QString()),
          ListBox3->GetSelectionLabel(QString()), ListBox4->GetSelectionLabel(QString())};
}

void TFEtatPassagesListes::CheckListSelectAll(int tag) {
  if (tag == 1) ListBox1->CheckAll();
  else if (tag == 3) ListBox3->CheckAll();
  else if (tag == 4) ListBox4->CheckAll();
}

void TFEtatPassagesListes::CheckListUnSelectAll(int tag) {
  if (tag == 1) ListBox1->UnCheckAll();
  else if (tag == 3) ListBox3->UnCheckAll();
  else if (tag == 4) ListBox4->UnCheckAll();
}

// ============================================================ "Retards"

TFEtatGeneralTicketRetard::TFEtatGeneralTicketRetard(QWidget* parent)
    : TFEtatPassagesListes(parent), Individus(std::make_unique<DatasetListBox>()) {
  setObjectName(S("FEtatGeneralTicketRetard"));
  setWindowTitle(S("Retards"));
  SelectMultipleIndividuFrame1 = PageIndividus(PageControl, *Individus);
  auto* l = LigneDivers(Divers);
  DateBetweenPanel = PanneauDates(Divers, "TR.jour", "Période", "DateBetweenPanel");
  CheckBoxCumul = Case(Divers, "Cumul par individu", "CheckBoxCumul");
  l->addWidget(DateBetweenPanel);
  l->addWidget(CheckBoxCumul);
  l->addStretch(1);
  ajouterTris(TrisTicketRetard());
  RadioGroup->SetColumns(3);
  connect(CheckBoxCumul, &QCheckBox::toggled, this, [this] { CheckBoxCumulClick(); });
}

TFEtatGeneralTicketRetard::~TFEtatGeneralTicketRetard() = default;

void TFEtatGeneralTicketRetard::CheckBoxCumulClick() {
  const bool cumul = CheckBoxCumul->isChecked();
  if (cumul) RadioGroup->SetItemIndex(TriTicketRetardCumul(RadioGroup->ItemIndex()));
  for (QRadioButton* b : RadioGroup->findChildren<QRadioButton*>())
    if (b->text() == TrisTicketRetard()[4].first) b->setEnabled(!cumul);
}

ChoixTicketRetard TFEtatGeneralTicketRetard::Choix() const {
  ChoixTicketRetard c;
  c.conditionsListes = ConditionsListes();
  for (const QString& id : Individus->Items().GetIDs()) c.individus << id.toInt();
  c.periode = PeriodeDe(DateBetweenPanel);
  c.cumul = CheckBoxCumul->isChecked();
  c.tri = RadioGroup->ItemIndex();
  return c;
}

void TFEtatGeneralTicketRetard::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  RequeteTicketRetard(Choix()).Appliquer(Data);
  Report& etat = ChargerEtat(ModelesPassages::TicketRetard);
  // The shared header's title: the caption.
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("cumul"), CheckBoxCumul->isChecked());
  etat.setVariableIfDeclared(S("Selections"),
                             TexteSelections(LibellesListes() << DateBetweenPanel->GetSelectionLabel(QString())));
  MontrerDonnees(etat, Data);
}

// ============================================================ "Refus"

TFEtatPassagesRefus::TFEtatPassagesRefus(QWidget* parent) : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassagesRefus"));
  auto* l = LigneDivers(Divers);
  DatePanel = PanneauDates(Divers, "PASSAGE.jour");
  LabelRepas = new QLabel(S("Repas"), Divers);
  ComboRepas = new QComboBox(Divers);
  ComboRepas->setObjectName(S("ComboRepas"));
  l->addWidget(DatePanel);
  l->addWidget(LabelRepas);
  l->addWidget(ComboRepas);
  l->addStretch(1);
  ajouterTris(TrisRefus());
  RemplirRepas(ComboRepas, true);
  ChoisirDonnee(ComboRepas, 2);
  SetService(1);
}

void TFEtatPassagesRefus::SetService(int service) {
  service_ = service;
  setWindowTitle(CaptionRefus(service));
  const bool repas = RefusAvecRepas(service);
  ComboRepas->setVisible(repas);
  LabelRepas->setVisible(repas);
  if (!repas) LabelRepas->clear();
}

Requete TFEtatPassagesRefus::RequeteCourante() const {
  return RequeteRefus(service_, ConditionsListes(), ComboRepas->currentData().toInt(), PeriodeDe(DatePanel),
                      RadioGroup->ItemIndex());
}

void TFEtatPassagesRefus::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  RequeteCourante().Appliquer(Data);
  Report& etat = ChargerEtat(ModelesPassages::Refus);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Service"), service_);
  QStringList libelles = LibellesListes();
  if (RefusAvecRepas(service_)) libelles << S("Repas : ") + ComboRepas->currentText();
  libelles << DatePanel->GetSelectionLabel(QString());
  etat.setVariableIfDeclared(S("Selections"), TexteSelections(libelles));
  MontrerDonnees(etat, Data);
}

// ============================================================ "Limite consommation"

TFEtatPassageRestaurationLimiteConso::TFEtatPassageRestaurationLimiteConso(QWidget* parent)
    : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassageRestaurationLimiteConso"));
  setWindowTitle(S("Limite consommation"));
  RadioSituation = new TZylRadioGroup;
  RadioSituation->setObjectName(S("RadioSituation"));
  RadioSituation->setTitle(S("Situation"));
  for (const QString& s : Situations()) RadioSituation->AjouterItem(s);
  RadioSituation->SetItemIndex(0);
  auto* page = new QWidget;
  page->setObjectName(S("TabSheetSituation"));
  auto* l = new QVBoxLayout(page);
  l->addWidget(RadioSituation);
  l->addStretch(1);
  PageControl->addTab(page, S("Situation"));
  ajouterTris(TrisLimiteConso());
  CreerLignesLimiteConso(Lignes);
}

int TFEtatPassageRestaurationLimiteConso::Charger() {
  const int annee = DM() != nullptr ? DM()->GetAnneeCourante().toInt() : QDate::currentDate().year();
  RequeteLimiteConso(annee, ConditionsListes()).Appliquer(Data);
  Data.Open();
  const int n = RemplirLignesLimiteConso(Data, Lignes);
  Data.Close();
  FiltrerSituation(Lignes, RadioSituation->ItemIndex());
  Lignes.SetIndexFieldNames(TrisLimiteConso()[qBound(0, RadioGroup->ItemIndex(), 4)].second);
  Lignes.First();
  return n;
}

void TFEtatPassageRestaurationLimiteConso::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  Charger();
  Report& etat = ChargerEtat(ModelesPassages::LimiteConso);
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  QStringList libelles = LibellesListes();
  if (RadioSituation->ItemIndex() > 0) libelles << RadioSituation->GetSelectedCaption();
  etat.setVariableIfDeclared(S("Selections"), TexteSelections(libelles));
  MontrerDonnees(etat, Lignes);
}

// ============================================================ "Repas gratuits"

TFEtatPassageRestaurationRepasGratuit::TFEtatPassageRestaurationRepasGratuit(QWidget* parent)
    : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassageRestaurationRepasGratuit"));
  setWindowTitle(S("Repas gratuits"));
  auto* l = LigneDivers(Divers);
  l->addWidget(new QLabel(S("Jour"), Divers));
  Jour = new TZyldateEdit(Divers);
  Jour->setObjectName(S("Jour"));
  l->addWidget(Jour);
  l->addStretch(1);
  ajouterTris(TrisRepasGratuit());
}

void TFEtatPassageRestaurationRepasGratuit::FormShow() {
  TFEtatPassagesListes::FormShow();
  Jour->SetDate(DateTime::fromQDate(QDate::currentDate()));
}

void TFEtatPassageRestaurationRepasGratuit::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  RequeteRepasGratuit(Jour->Date().toQDate(), ConditionsListes(), RadioGroup->ItemIndex()).Appliquer(Data);
  Report& etat = ChargerEtat(ModelesPassages::RepasGratuit);
  etat.setVariableIfDeclared(S("Title"), S("Repas gratuits"));
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), TexteSelections(LibellesListes()));
  MontrerDonnees(etat, Data);
}

// ============================================================ "Calendrier des passages"

TFEtatPassagesRestaurationCalendrier::TFEtatPassagesRestaurationCalendrier(QWidget* parent)
    : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassagesRestaurationCalendrier"));
  setWindowTitle(S("Calendrier des passages"));
  auto* l = LigneDivers(Divers);
  l->addWidget(new QLabel(S("Mois"), Divers));
  ComboMois = new QComboBox(Divers);
  ComboMois->setObjectName(S("ComboMois"));
  ComboMois->addItems(MoisCalendrier());
  l->addWidget(ComboMois);
  l->addWidget(new QLabel(S("Année"), Divers));
  EditAnnee = new QSpinBox(Divers);
  EditAnnee->setObjectName(S("EditAnnee"));
  EditAnnee->setRange(1990, 2100);
  l->addWidget(EditAnnee);
  l->addStretch(1);
  ajouterTris(TrisCalendrier());
}

void TFEtatPassagesRestaurationCalendrier::FormShow() {
  TFEtatPassagesListes::FormShow();
  ComboMois->setCurrentIndex(QDate::currentDate().month() - 1);
  EditAnnee->setValue(QDate::currentDate().year());
}

void TFEtatPassagesRestaurationCalendrier::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  const int annee = EditAnnee->value(), mois = ComboMois->currentIndex() + 1;
  RequeteCalendrier(annee, mois, ConditionsListes(), RadioGroup->ItemIndex()).Appliquer(Data);
  Report& etat = ChargerEtat(ModelesPassages::Calendrier);
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"),
                             TexteSelections(LibellesListes() << LibellePeriodeCalendrier(annee, mois)));
  MontrerDonnees(etat, Data);
}

// ============================================================ "Présences badges jetables"

TFEtatBadgesJetablesPassages::TFEtatBadgesJetablesPassages(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatBadgesJetablesPassages"));
  resize(620, 330);
  // The selections at the left, the sort and "Visualiser" at the right.
  auto* selections = new QWidget(this);
  selections->setObjectName(S("Selections"));
  auto* gauche = new QVBoxLayout(selections);
  gauche->setContentsMargins(0, 0, 0, 0);
  DatePanel = PanneauDates(selections, "PASSAGE.JOUR");
  TimePanel = PanneauHeures(selections, "PASSAGE.HEURE");
  gauche->addWidget(DatePanel);
  gauche->addWidget(TimePanel);
  auto* lr = new QHBoxLayout;
  lr->addWidget(new QLabel(S("Repas"), selections));
  ComboRepas = new QComboBox(selections);
  ComboRepas->setObjectName(S("ComboRepas"));
  lr->addWidget(ComboRepas);
  lr->addStretch(1);
  gauche->addLayout(lr);
  gauche->addStretch(1);
  RadioGroup = new TZylRadioGroup(this);
  RadioGroup->setObjectName(S("RadioGroup"));
  RadioGroup->setTitle(S("Tri d'impression"));
  for (const Tri& t : TrisBadgesJetables()) RadioGroup->AjouterTri(t.first, t.second);
  RadioGroup->SetItemIndex(0);
  Visualiser = Bouton(this, S("Visualiser"), "Visualiser");
  DispositionEtats::Disposer(this, selections, RadioGroup, Visualiser);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(Data);
  SetReportType(0);
}

void TFEtatBadgesJetablesPassages::SetReportType(int type) {
  reportType_ = type;
  setWindowTitle(CaptionBadgesJetables(type));
}

void TFEtatBadgesJetablesPassages::FormShow() {
  TFModelEtat::FormShow();
  RemplirRepas(ComboRepas, false);
  ChoisirDonnee(ComboRepas, 2);
}

Requete TFEtatBadgesJetablesPassages::RequeteCourante() const {
  return RequeteBadgesJetables(reportType_, PeriodeDe(DatePanel), HeuresDe(TimePanel), ComboRepas->currentData().toInt(),
                               RadioGroup->ItemIndex());
}

void TFEtatBadgesJetablesPassages::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  RequeteCourante().Appliquer(Data);
  Report& etat = ChargerEtat(ModelesPassages::BadgesJetables);
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"),
                             TexteSelections({DatePanel->GetSelectionLabel(QString()), TimePanel->GetSelectionLabel(QString()),
                                              S("Repas : ") + ComboRepas->currentText()}));
  MontrerDonnees(etat, Data);
}

// ============================================================ registry

void EnregistrerFenetresEtatsPassages() {
  EnregistrerDialogue<TFEtatPassages>("TFEtatPassages");
  EnregistrerDialogue<TFEtatGeneralTicketRetard>("TFEtatGeneralTicketRetard");
  EnregistrerDialogue<TFEtatPassagesRefus>("TFEtatPassagesRefus");
  EnregistrerDialogue<TFEtatPassageRestaurationLimiteConso>("TFEtatPassageRestaurationLimiteConso");
  EnregistrerDialogue<TFEtatPassageRestaurationRepasGratuit>("TFEtatPassageRestaurationRepasGratuit");
  EnregistrerDialogue<TFEtatPassagesRestaurationCalendrier>("TFEtatPassagesRestaurationCalendrier");
  EnregistrerDialogue<TFEtatBadgesJetablesPassages>("TFEtatBadgesJetablesPassages");
}

/*
 * Builds the report windows for the cafeteria and common room, access times, late arrivals, meals
 * consumed and presence. A window's choices go from its controls into a plain structure (Choix),
 * which the rule modules EtatsCafeteria and EtatsAcces turn into a bound query; the dataset then
 * goes to a report template together with its variables and a text of the criteria. Where a query
 * alone is not enough, a Charger step computes or assembles the rows before the template is
 * loaded. FormShow settles the service, the VAT mode and the lists that depend on them, so it has
 * to run before VisualiserClick in the windows that define it. The cafeteria list is also the base
 * of the summary and of the admission fees, which reuse its controls and its dataset.
 */
#include "reports/attendance/etats_cafeteria_acces_forms.h"
#include "access/acces_exception.h"
#include "access/allow_acces.h"
#include "app/data/listes_references.h"
#include "app/window_classes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/attendance/controles_passages.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/disposition_etats.h"
#include "reports/framework/etats_select_frame.h"
#include "reports/framework/select_indiv_frame.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

using EtatsPassages::Periode;
using EtatsPassages::Requete;
using EtatsPassages::Tri;
using namespace ControlesPassages;

namespace {

// "Tous" (-1), "Aucun" (0) when asked, then the meals of `sql` (ID, DESIGNATION).
void RemplirRepas(QComboBox* combo, bool avecAucun, const QString& sql = RequeteListeRepas(), bool avecTous = true) {
  // Emptied first, because FormShow calls this at each showing and would otherwise append the same
  // meals again. Each item carries its meal id as data, with -1 and 0 reserved for the two fixed
  // items, so readers go by the data and not by the position.
  combo->clear();
  if (avecTous) combo->addItem(S("Tous"), -1);
  if (avecAucun) combo->addItem(S("Aucun"), 0);
  try {
    TZylClientDataSet& ds = TFModelEtat::OuvrirRequete(sql);
    for (ds.First(); !ds.Eof(); ds.Next())
      combo->addItem(ds.FieldByName(S("DESIGNATION")).AsString(), ds.FieldByName(S("ID")).AsInteger());
    ds.Close();
  } catch (const Error&) {
    // Without a database (design), the combo keeps its first items.
  }
}

// The rows of a bound query (ID, DESIGNATION) into a check list.
void ChargerListe(TZylDatasetCheckListBox* liste, const Requete& r) {
  // Errors from the query are not caught here; the FormShow methods that call this catch them, so
  // that a window still opens without its tills.
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  r.Appliquer(ds);
  ds.Open();
  liste->LoadDataset(ds, false);
  ds.Close();
}

// A criteria text on a line of its own; a list that restricts nothing says nothing.
QString Ligne(const QString& t) {
  // Adds the line end only when the text lacks one: "Repas : Tous" gains it, a label already
  // ending in one stays as it is. Blank text gives an empty string, so no blank line enters the
  // criteria.
  if (t.trimmed().isEmpty()) return QString();
  return t.endsWith(S("\r\n")) ? t : t + S("\r\n");
}

}  // namespace

// ============================================================ "Statistiques"

TFEtatPassagesCafeteriaStatistiques::TFEtatPassagesCafeteriaStatistiques(QWidget* parent)
    : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassagesCafeteriaStatistiques"));
  setWindowTitle(S("Statistiques cafétéria"));
  auto* l = LigneDivers(Divers);
  DatePanel = PanneauDates(Divers, "PASSAGE.jour");
  l->addWidget(DatePanel);
  l->addStretch(1);
  ajouterTris(EtatsCafeteria::TrisStatistiques());
  RadioGroup->SetColumns(3);
  BindToGlobalConnection(DataSDS);
  BindToGlobalConnection(calcul_);
  // The balance is reached through a replaceable function. The default one creates its TCDMMonnaie
  // at the first balance asked for and keeps it in monnaie_ for the following individuals.
  SoldeCourant = [this](int individu, int service) {
    if (!monnaie_) monnaie_ = std::make_unique<TCDMMonnaie>(nullptr, nullptr, nullptr, false);
    return monnaie_->GetSoldeCloturer(individu, service);
  };
}

TFEtatPassagesCafeteriaStatistiques::~TFEtatPassagesCafeteriaStatistiques() = default;

// The service is stored after 0 has become 5, so the calculations that read service_ later never
// receive the 0.
void TFEtatPassagesCafeteriaStatistiques::SetService(int service) {
  service_ = EtatsCafeteria::Service(service);
  setWindowTitle(EtatsCafeteria::CaptionStatistiques(service_));
}

// Passing the stored service through SetService again resolves a 0 and renews the caption even if
// no caller chose a service. The VAT mode is read here and not at each print, so a change in the
// rates shows only once the window is shown again.
void TFEtatPassagesCafeteriaStatistiques::FormShow() {
  TFEtatPassagesListes::FormShow();
  SetService(service_);
  ModeTVA = EtatsCafeteria::ModeTVA(calcul_, EtatsCafeteria::kCompteTauxStatistiques);
}

// Computes an individual's figures once and then answers from the cache. This is more than a
// saving: TotauxTVA is handed to each computation and cleared only by Charger, so computing
// someone with 2.00 of VAT twice would put 4.00 into the totals.
EtatsCafeteria::FiguresIndividu TFEtatPassagesCafeteriaStatistiques::figures(int individu) {
  auto it = figures_.find(individu);
  if (it == figures_.end())
    it = figures_.insert(individu, EtatsCafeteria::CalculerIndividu(calcul_, individu, service_, PeriodeDe(DatePanel),
                                                                    ModeTVA, TotauxTVA, SoldeCourant, Aujourdhui()));
  return *it;
}

// Fills the cache for the whole list, then opens the report's dataset on top of it. The cached
// figures and the VAT totals are emptied together, since both belong to the period and service of
// the previous print.
void TFEtatPassagesCafeteriaStatistiques::Charger() {
  TotauxTVA.clear();
  figures_.clear();
  // The same statement gives the ids to compute and the rows to print, so the two passes see the
  // same lists and the same sort.
  const QString sql = EtatsCafeteria::RequeteIndividusStatistiques(ConditionsListes(), RadioGroup->ItemIndex());
  // Shown with a maximum of 0 because the number of individuals is not known yet; it is shown
  // again with the real count once the ids are read.
  TFProgress::ShowProgress(this, S("Calcul en cours ..."), S("Annulation en cours"), 0, 0, true);
  try {
    // The individuals first, then the figures of each, once, under the bar.
    QList<int> ids;
    {
      // This dataset lives only long enough to collect the ids. The figures are computed
      // afterwards through calcul_, with no list left open meanwhile.
      TZylClientDataSet liste;
      BindToGlobalConnection(liste);
      liste.SetCommandText(sql);
      liste.Open();
      for (; !liste.Eof(); liste.Next()) ids << liste.FieldByName(S("INDIVIDU")).AsInteger();
      liste.Close();
    }
    TFProgress::ShowProgress(this, S("Calcul en cours ..."), S("Annulation en cours"), 0, int(ids.size()), true);
    for (int i = 0; i < ids.size(); ++i) {
      // Cancelling is raised as an Error so that it leaves through the catch below, which closes
      // the bar. DataSDS has not been touched at that point; the partly filled cache is emptied by
      // the next Charger.
      if (TFProgress::IsCanceled()) throw Error(S("Opération annulée"));
      figures(ids[i]);
      // The bar moves once in ten individuals: with 25 of them, at 0, 10 and 20.
      if (i % 10 == 0) TFProgress::SetPosition(i);
    }
    TFProgress::CloseProgress();
  } catch (...) {
    // Whatever the exception, the bar is closed before it is passed on unchanged; otherwise it
    // would stay on screen after a failure.
    TFProgress::CloseProgress();
    throw;
  }
  // The dataset is closed before its statement and its calculated fields change. Those fields ask
  // figures(), which normally finds the value in the cache; an individual who appears between the
  // two reads is computed at that moment.
  DataSDS.Close();
  DataSDS.SetCommandText(sql);
  EtatsCafeteria::DeclarerChampsStatistiques(DataSDS, [this](int id) { return figures(id); });
  DataSDS.Open();
}

void TFEtatPassagesCafeteriaStatistiques::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // Has to come before the template variables are set: TotauxTVA is complete only once the figures
  // of the whole list have been computed.
  Charger();
  Report& etat = ChargerEtat(ModeTVA ? ModelesCafeteriaAcces::StatistiquesTVA : ModelesCafeteriaAcces::Statistiques);
  if (ModeTVA)
    for (const auto& [nom, valeur] : EtatsCafeteria::VariablesTVA(TotauxTVA)) etat.setVariableIfDeclared(nom, valeur);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  QStringList libelles = LibellesListes();
  libelles << DatePanel->GetSelectionLabel(QString());
  etat.setVariableIfDeclared(S("Selections"), TexteSelections(libelles));
  MontrerDonnees(etat, DataSDS);
}

// ============================================================ "Liste détail"

TFEtatPassagesCafeteriaListeDetail_Lecteur::TFEtatPassagesCafeteriaListeDetail_Lecteur(QWidget* parent)
    : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassagesCafeteriaListeDetail_Lecteur"));
  setWindowTitle(S("Liste détail cafétéria"));
  ListBox5 = ListeCochee("ListBox5", "PASSAGE.lecteur", "Caisses");
  // The tills' page is added last, and the admission fees window removes it as the last page. A
  // page added after this one would be removed in its place.
  PageControl->addTab(DispositionEtats::PageListe(ListBox5), S("Caisses"));
  auto* g = new QGridLayout(Divers);
  g->setContentsMargins(0, 0, 0, 0);
  DatePanel = PanneauDates(Divers, "PASSAGE.jour");
  TimePanel = PanneauHeures(Divers, "PASSAGE.heure", "Heure ");
  ComboRepas = new QComboBox(Divers);
  ComboRepas->setObjectName(S("ComboRepas"));
  SelectIndiv = new TSelectIndivFrame(Divers);
  SelectIndiv->setObjectName(S("SelectIndiv"));
  // The box acts on the template's Detail variable and on the criteria text; it is not part of
  // ChoixDetail, so the query is the same either way.
  CheckDetail = Case(Divers, "Consommations détaillées", "CheckDetail", true);
  g->addWidget(DatePanel, 0, 0);
  g->addWidget(TimePanel, 0, 1);
  g->addWidget(new QLabel(S("Repas"), Divers), 1, 0, Qt::AlignRight);
  g->addWidget(ComboRepas, 1, 1);
  g->addWidget(SelectIndiv, 2, 0);
  g->addWidget(CheckDetail, 2, 1);
  ajouterTris(EtatsCafeteria::TrisListeDetail());
  RadioGroup->SetColumns(4);
  BindToGlobalConnection(datasds);
}

TFEtatPassagesCafeteriaListeDetail_Lecteur::~TFEtatPassagesCafeteriaListeDetail_Lecteur() = default;

void TFEtatPassagesCafeteriaListeDetail_Lecteur::SetService(int service) {
  service_ = EtatsCafeteria::Service(service);
  setWindowTitle(EtatsCafeteria::CaptionListeDetail(service_));
}

// The service is settled before the tills are loaded because their query binds service_. The VAT
// count runs on datasds itself, which is free here since the list's own statement is set only when
// printing.
void TFEtatPassagesCafeteriaListeDetail_Lecteur::FormShow() {
  TFEtatPassagesListes::FormShow();
  ModeTVA = EtatsCafeteria::ModeTVA(datasds, EtatsCafeteria::kCompteTauxListe);
  SetService(service_);
  RemplirRepas(ComboRepas, true);
  try {
    ChargerListe(ListBox5, {S("select id,designation from lecteur where service = :SERVICE"), {{S("SERVICE"), service_}}});
  } catch (const Error&) {
  }
}

// Gathers the controls into the structure the queries take. The lists, the tills and the
// individual are all passed on, and it is the query that lets a picked individual replace the
// others.
EtatsCafeteria::ChoixDetail TFEtatPassagesCafeteriaListeDetail_Lecteur::Choix() const {
  EtatsCafeteria::ChoixDetail c;
  c.service = service_;
  c.conditionsListes = ConditionsListes();
  c.conditionLecteurs = ListBox5->GetSQLCondition(false);
  c.individu = SelectIndiv->GetIdIndividu();
  // A combo with no current item has invalid data, whose toInt() would give 0, the value of
  // "Aucun". The test turns that case into -1, no restriction on the meal.
  c.repas = ComboRepas->currentData().isValid() ? ComboRepas->currentData().toInt() : -1;
  c.periode = PeriodeDe(DatePanel);
  c.heures = HeuresDe(TimePanel);
  c.tva = ModeTVA;
  // The sort is passed as a position, so the captions in RadioGroup must come from the same list
  // of sorts as the one the query uses: TrisListeDetail here, another list in the derived windows.
  c.tri = RadioGroup->ItemIndex();
  return c;
}

// Builds the criteria text so that it tells what the query really used: with an individual picked,
// the ticked lists and the tills are left out, since that choice replaces them. The two flags let
// a window without tills or without the detail box drop those lines.
QString TFEtatPassagesCafeteriaListeDetail_Lecteur::Selections(bool lecteurs, bool detail) const {
  QString t = S("Sélections\r\n");
  const int individu = SelectIndiv->GetIdIndividu();
  if (individu == 0) {
    for (const QString& l : LibellesListes()) t += Ligne(l);
  } else {
    // Badge and name are joined by a dash: badge 12 with name NOM gives "Individu :12-NOM".
    t += S("Individu :") + SelectIndiv->EditBadge->text() + S("-") + SelectIndiv->EditNom->text() + S("\r\n");
  }
  t += Ligne(S("Repas : ") + ComboRepas->currentText());
  t += Ligne(DatePanel->GetSelectionLabel(QString()));
  t += Ligne(TimePanel->GetSelectionLabel(QString()));
  if (lecteurs && individu == 0) t += Ligne(ListBox5->GetSelectionLabel(QString()));
  if (detail) t += Ligne(CheckDetail->isChecked() ? S("Consommations détaillées") : S("Consommations non détaillées"));
  return t;
}

void TFEtatPassagesCafeteriaListeDetail_Lecteur::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // Appliquer sets the statement without opening the dataset (ChargerListe has to call Open after
  // it), which leaves room to declare the calculated fields before the rows are read.
  EtatsCafeteria::RequeteListeDetail(Choix()).Appliquer(datasds);
  EtatsCafeteria::DeclarerChampsListeDetail(datasds, ModeTVA);
  Report& etat = ChargerEtat(ModeTVA ? ModelesCafeteriaAcces::ListeDetailTVA : ModelesCafeteriaAcces::ListeDetail);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Detail"), CheckDetail->isChecked());
  etat.setVariableIfDeclared(S("Titre"), windowTitle());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  // The template without VAT also serves the admission fees, which set this variable to true; it
  // is set explicitly here to tell the two uses apart.
  etat.setVariableIfDeclared(S("Forfait"), false);
  etat.setVariableIfDeclared(S("Selections"), Selections(true, true));
  MontrerDonnees(etat, datasds);
}

// ============================================================ "Bilan détail"

TFEtatPassagesCafeteriaBilanDetail_Lecteur::TFEtatPassagesCafeteriaBilanDetail_Lecteur(QWidget* parent)
    : TFEtatPassagesCafeteriaListeDetail_Lecteur(parent) {
  setObjectName(S("FEtatPassagesCafeteriaBilanDetail_Lecteur"));
  // Hidden rather than removed: the base class still owns the box, and this window's print does
  // not send a Detail variable.
  CheckDetail->setVisible(false);
  // RadioGroup must offer the summary's own sorts, because RequeteBilanDetail receives the
  // position chosen here and not its caption.
  ajouterTris(EtatsCafeteria::TrisBilanDetail());
}

void TFEtatPassagesCafeteriaBilanDetail_Lecteur::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  EtatsCafeteria::ChoixDetail c = Choix();
  c.individu = 0;  // the summary has no individual
  // datasds is inherited along with whatever was declared on it. Declared fields and the
  // calculation handler are dropped so that the summary opens with just the columns of its own
  // statement.
  datasds.Close();
  datasds.ClearDeclaredFields();
  datasds.OnCalcFields = nullptr;
  EtatsCafeteria::RequeteBilanDetail(c).Appliquer(datasds);
  Report& etat = ChargerEtat(ModelesCafeteriaAcces::BilanDetail);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  // Written out here instead of calling Selections(): that method drops the lists and the tills
  // when an individual is picked, whereas this query ignores the individual and does apply them.
  QString t = S("Sélections\r\n");
  for (const QString& l : LibellesListes()) t += Ligne(l);
  t += Ligne(ListBox5->GetSelectionLabel(QString()));
  t += Ligne(S("Repas : ") + ComboRepas->currentText());
  t += Ligne(DatePanel->GetSelectionLabel(QString()));
  t += Ligne(TimePanel->GetSelectionLabel(QString()));
  etat.setVariableIfDeclared(S("Selections"), t);
  MontrerDonnees(etat, datasds);
}

// ============================================================ admission fees

TFEtatPassagesCafeteriaListeDetail::TFEtatPassagesCafeteriaListeDetail(QWidget* parent)
    : TFEtatPassagesCafeteriaListeDetail_Lecteur(parent) {
  setObjectName(S("FEtatPassagesCafeteriaListeDetail"));
  CheckDetail->setVisible(false);
  // Relies on the base constructor having added the tills' page last. Qt takes the page out of the
  // tabs without deleting its widget, so ListBox5 stays valid for the inherited FormShow, which
  // still fills it, and for Choix, which still reads it.
  PageControl->removeTab(PageControl->count() - 1);  // no tills
  ajouterTris(EtatsCafeteria::TrisForfaits());
  // During construction a call resolves to this class's own SetService at most, so the window gets
  // the admission fees' caption here.
  SetService(5);
}

void TFEtatPassagesCafeteriaListeDetail::SetMode(const QString& mode) { mode_ = mode; }

// The caption is the same whatever the service; the service is still kept, because Choix passes it
// to the query.
void TFEtatPassagesCafeteriaListeDetail::SetService(int service) {
  service_ = EtatsCafeteria::Service(service);
  setWindowTitle(EtatsCafeteria::CaptionForfaits());
}

void TFEtatPassagesCafeteriaListeDetail::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  EtatsCafeteria::ChoixDetail c = Choix();
  // The tills' list still exists behind the removed page and Choix reads it. Its condition is
  // cleared so that a choice the user cannot see does not restrict the fees.
  c.conditionLecteurs.clear();
  datasds.Close();
  datasds.ClearDeclaredFields();
  datasds.OnCalcFields = nullptr;
  EtatsCafeteria::RequeteForfaits(c).Appliquer(datasds);
  Report& etat = ChargerEtat(ModelesCafeteriaAcces::ListeDetail);
  // The template gets a fixed marker in place of the selected caption. The sort the user picked
  // still acts, through the position that Choix passed to the query.
  etat.setVariableIfDeclared(S("Tri"), S("FORFAIT"));
  // Always detailed, since the box that would decide is hidden in this window.
  etat.setVariableIfDeclared(S("Detail"), true);
  etat.setVariableIfDeclared(S("Titre"), windowTitle());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Forfait"), true);
  etat.setVariableIfDeclared(S("Selections"), Selections(false, false));
  MontrerDonnees(etat, datasds);
}

// ============================================================ "Prestations cafétéria"

TFEtatPrestationCafeteria::TFEtatPrestationCafeteria(QWidget* parent) : TModelBaseEtatForm(parent) {
  setObjectName(S("FEtatPrestationCafeteria"));
  setWindowTitle(S("Prestations cafétéria"));
  resize(640, 480);
  // The prestation's column is named by the statement's alias.
  try {
    EtatsSelectFrame1->AjouterOngletSQL(S("P.ID"), S("Prestation"), false, EtatsCafeteria::kPrestationsCafeteria);
  } catch (const Error&) {
  }
  // The select list and the joins are fixed here. The prestation tab filters on P.ID, so the alias
  // P must stay as it is in this statement.
  SelectSQL = EtatsCafeteria::kSelectPrestationCafet;
  CheminEtat = ModelesCafeteriaAcces::PrestationCafet;
  for (const Tri& t : EtatsCafeteria::TrisPrestationCafet()) radiogroup->AjouterTri(t.first, t.second);
  radiogroup->SetColumns(3);
  radiogroup->SetItemIndex(0);
}

// When MontrerEtat is set it takes over the finished report; otherwise the base form runs it as
// usual.
void TFEtatPrestationCafeteria::Executer(Report& etat) {
  if (MontrerEtat) MontrerEtat(etat);
  else TModelBaseEtatForm::Executer(etat);
}

// ============================================================ "Temps de présences"

TFEtatPassageAccesTemps::TFEtatPassageAccesTemps(QWidget* parent) : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassageAccesTemps"));
  setWindowTitle(S("Temps de présences"));
  resize(720, 540);
  auto* page = new QWidget;
  page->setObjectName(S("TabSheetPrestation"));
  auto* pl = new QVBoxLayout(page);
  PrestationRadiogroup = new TZylRadioGroup(page);
  PrestationRadiogroup->setObjectName(S("PrestationRadiogroup"));
  PrestationRadiogroup->setTitle(S("Prestation"));
  LabelNote = new QLabel(EtatsAcces::NoteAppariement(), page);
  LabelNote->setObjectName(S("LabelNote"));
  LabelNote->setWordWrap(true);
  pl->addWidget(PrestationRadiogroup);
  pl->addWidget(LabelNote);
  pl->addStretch(1);
  // Inserted in front, which shifts the inherited pages by one. It must come before the
  // individual's page is added below, whose index is remembered in pageIndividu_.
  PageControl->insertTab(0, page, S("Prestation"));
  SelectIndivFrame = new TSelectIndivFrame;
  SelectIndivFrame->setObjectName(S("SelectIndivFrame"));
  // The index is kept for the check on changing pages. Inserting or removing a page before this
  // one later on would make it point to the wrong page.
  pageIndividu_ = PageControl->addTab(SelectIndivFrame, S("Individu"));
  // Both Choix and the page check ask for the individual through this function, so replacing it
  // changes the two together.
  IndividuChoisi = [this] { return SelectIndivFrame->GetIdIndividu(); };
  try {
    TZylClientDataSet& ds = OuvrirRequete(EtatsAcces::kPrestationsAcces);
    // The id of each prestation is stored as text in the place where a sort would keep its field
    // list; Choix reads it back with GetOrderByFields() and converts it to a number.
    for (ds.First(); !ds.Eof(); ds.Next())
      PrestationRadiogroup->AjouterTri(ds.FieldByName(S("DESIGNATION")).AsString(), ds.FieldByName(S("ID")).AsString());
    ds.Close();
  } catch (const Error&) {
  }
  PrestationRadiogroup->SetItemIndex(0);
  auto* l = LigneDivers(Divers);
  DatePanel = PanneauDates(Divers, "TimeAcces.jour");
  TimePanel = PanneauHeures(Divers, "heure", "Heures : ");
  CheckDetail = Case(Divers, "Données détaillées", "CheckDetail", true);
  l->addWidget(DatePanel);
  l->addWidget(TimePanel);
  l->addWidget(CheckDetail);
  l->addStretch(1);
  ajouterTris(EtatsAcces::TrisTemps());
  RadioGroup->SetColumns(3);
  // The first page is selected before the handler is connected, so this initial change is not
  // checked.
  PageControl->setCurrentIndex(0);
  // Qt emits this signal once the page has already changed, so a refusal means going back to the
  // page held in pageCourante_, which is updated only when the change is accepted.
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == pageCourante_) return;
    if (!PageControl1Changing(i)) {
      // Without the blocker, going back would emit the signal again from inside its own handler.
      QSignalBlocker b(PageControl);
      PageControl->setCurrentIndex(pageCourante_);
      AfficheMessage(EtatsAcces::kRefusIndividuChoisi);
      return;
    }
    pageCourante_ = i;
  });
}

// Returns false only when leaving the individual's page with someone picked. With that page at
// index 6, going to page 2 is refused if the id is 12 and allowed if it is 0; changes between the
// other pages are not concerned.
bool TFEtatPassageAccesTemps::PageControl1Changing(int nouvelle) {
  return !(pageCourante_ == pageIndividu_ && nouvelle != pageIndividu_ && IndividuChoisi() != 0);
}

EtatsAcces::ChoixTemps TFEtatPassageAccesTemps::Choix() const {
  EtatsAcces::ChoixTemps c;
  // With no prestation to choose from, the text is empty and the conversion gives 0.
  c.prestation = PrestationRadiogroup->GetOrderByFields().toInt();
  c.individu = IndividuChoisi();
  c.conditionsListes = ConditionsListes();
  c.periode = PeriodeDe(DatePanel);
  c.heures = HeuresDe(TimePanel);
  c.tri = RadioGroup->ItemIndex();
  return c;
}

void TFEtatPassageAccesTemps::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  EtatsAcces::RequeteTemps(Choix()).Appliquer(Data);
  Report& etat = ChargerEtat(ModelesCafeteriaAcces::TempsPresences);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Detail"), CheckDetail->isChecked());
  // Fixed to true: the totals do not depend on the box, which drives Detail alone.
  etat.setVariableIfDeclared(S("Cumul"), true);
  etat.setVariableIfDeclared(S("prestation"), PrestationRadiogroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"),
                             TexteSelections(LibellesListes() << DatePanel->GetSelectionLabel(QString())));
  MontrerDonnees(etat, Data);
}

// ============================================================ "Accès division"

TFEtatPassageRestaurationAccesDivision::TFEtatPassageRestaurationAccesDivision(QWidget* parent)
    : TModelBaseEtatForm(parent) {
  setObjectName(S("FEtatPassageRestaurationAccesDivision"));
  setWindowTitle(S("Accès division"));
  resize(560, 420);
  try {
    EtatsSelectFrame1->AjouterOngletTable(S("Etablissement"), S("Etablissement"), true, S("ETABLISSEMENT"));
    EtatsSelectFrame1->AjouterOngletTable(S("Division"), S("Division"), true, S("DIVISION"));
  } catch (const Error&) {
  }
  auto* options = new QWidget(this);
  auto* g = new QGridLayout(options);
  ComboRepas = new QComboBox(options);
  ComboRepas->setObjectName(S("ComboRepas"));
  DateEdit = new TZyldateEdit(options);
  DateEdit->setObjectName(S("DateEdit"));
  DateEdit->SetDate(DateTime::fromQDate(QDate::currentDate()));
  CheckSansAcces = Case(options, "Afficher divisions sans accès", "CheckSansAcces", false);
  g->addWidget(new QLabel(S("Repas"), options), 0, 0);
  g->addWidget(ComboRepas, 0, 1);
  g->addWidget(new QLabel(S("Date"), options), 1, 0);
  g->addWidget(DateEdit, 1, 1);
  g->addWidget(CheckSansAcces, 2, 0, 1, 2);
  // The options go in second place of the form's vertical layout. With another kind of root layout
  // they would remain children of the form without being placed by it.
  if (auto* racine = qobject_cast<QVBoxLayout*>(layout())) racine->insertWidget(1, options);
  // Neither "Tous" nor "Aucun" is offered, because Charger needs one actual meal to find the
  // prestation.
  RemplirRepas(ComboRepas, false, EtatsAcces::kRepasAccesDivision, false);
  ChoisirDonnee(ComboRepas, 2);
  CheminEtat = ModelesCafeteriaAcces::AccesDivision;
  radiogroup->setVisible(false);
}

// The rows printed come from the memory dataset that Charger fills, so no where clause is handed
// to the base form.
void TFEtatPassageRestaurationAccesDivision::GetWhere(QString& where) { where.clear(); }

// Finds the prestation that serves the chosen meal on that weekday, reads its default hours, has
// the divisions' rows worked out from them, then copies the rows into CDS for the template.
// Finding no prestation raises EDateTimeAcces, which Visualiser handles.
void TFEtatPassageRestaurationAccesDivision::Charger() {
  const QDate jour = DateEdit->Date().toQDate();
  // Qt numbers the days from 1 for Monday to 7 for Sunday, so a Wednesday gives 3. The same number
  // serves to find the prestation and to read the divisions' access.
  const int w = jour.dayOfWeek();
  const int prestation = TAllowAcces::GetPrestationRepas(GetDataSetSelect(), ComboRepas->currentData().toInt(), w);
  // 30 December 1899 is day zero of the TDateTime calendar, so this value stands for midnight with
  // no date part. It remains the start, the end or both when the prestation has no row or the
  // field is null.
  QDateTime debut(QDate(1899, 12, 30), QTime(0, 0)), fin = debut;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  EtatsAcces::RequeteHeuresParDefaut(prestation).Appliquer(ds);
  ds.Open();
  if (!ds.Eof()) {
    if (!ds.FieldByName(S("HEURE_DEBUT")).IsNull()) debut = ds.FieldByName(S("HEURE_DEBUT")).AsDateTime().toQDateTime();
    if (!ds.FieldByName(S("HEURE_FIN")).IsNull()) fin = ds.FieldByName(S("HEURE_FIN")).AsDateTime().toQDateTime();
  }
  ds.Close();
  // The same dataset serves a second query, hence the Close just before. The rows are turned into
  // a list before it is closed again.
  EtatsAcces::RequeteDivisionsAcces(prestation).Appliquer(ds);
  ds.Open();
  const QList<EtatsAcces::LigneAccesDivision> lignes =
      EtatsAcces::LignesAccesDivision(EtatsAcces::LireAccesDivisions(ds, w), debut, fin, CheckSansAcces->isChecked());
  ds.Close();
  // The structure is rebuilt at each print. Without clearing the definitions, a second print would
  // add the same field names to those already there.
  CDS.Close();
  CDS.FieldDefs().Clear();
  CDS.FieldDefs().Add(S("heures"), FieldType::String, 25);
  CDS.FieldDefs().Add(S("divisions"), FieldType::String, 255);
  CDS.FieldDefs().Add(S("debut"), FieldType::DateTime);
  CDS.FieldDefs().Add(S("fin"), FieldType::DateTime);
  CDS.FieldDefs().Add(S("noAcces"), FieldType::Integer);
  CDS.FieldDefs().Add(S("debutFin"), FieldType::Integer);
  CDS.CreateDataSet();
  for (const EtatsAcces::LigneAccesDivision& l : lignes) {
    CDS.Append();
    CDS.FieldByName(S("heures")).SetValue(l.heures);
    CDS.FieldByName(S("divisions")).SetValue(l.divisions);
    // A division row may have no start or no end; the field is then left null instead of receiving
    // an invalid date.
    if (l.debut.isValid()) CDS.FieldByName(S("debut")).SetValue(l.debut);
    if (l.fin.isValid()) CDS.FieldByName(S("fin")).SetValue(l.fin);
    CDS.FieldByName(S("noAcces")).SetValue(l.noAcces);
    CDS.FieldByName(S("debutFin")).SetValue(l.debutFin);
    CDS.Post();
  }
  // Appending leaves the cursor on the last row, so it is put back on the first for the report.
  CDS.First();
}

// The data are loaded before the template, so a refusal shows its message and no report is opened.
// Only EDateTimeAcces is answered here; other errors go on to the caller.
void TFEtatPassageRestaurationAccesDivision::Visualiser() {
  // No restaurant prestation serves the meal that day: the refusal is the
  // answer to the question asked, said plainly, and there is nothing to print.
  try {
    Charger();
  } catch (const EDateTimeAcces& refus) {
    AfficheMessage(refus.message().trimmed() + S("\nAucune prestation de restauration n'est ouverte au repas « ") +
                   ComboRepas->currentText() + S(" » le ") + EtatsAcces::TexteJour(DateEdit->Date().toQDate()) +
                   S("."));
    return;
  }
  Report& etat = ChargerEtat(CheminEtat);
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("jour"), EtatsAcces::TexteJour(DateEdit->Date().toQDate()));
  MontrerDonnees(etat, CDS);
}

// ============================================================ "Retards"

TFEtatGeneralRetard::TFEtatGeneralRetard(QWidget* parent)
    : TFEtatPassagesListes(parent), Individus(std::make_unique<DatasetListBox>()) {
  setObjectName(S("FEtatGeneralRetard"));
  setWindowTitle(S("Retards"));
  SelectMultipleIndividuFrame1 = PageIndividus(PageControl, *Individus);
  auto* l = LigneDivers(Divers);
  EditPeriode = PanneauDates(Divers, "JOURHEURE", "Période ", "EditPeriode");
  RadioGroupCumul = new TZylRadioGroup(Divers);
  RadioGroupCumul->setObjectName(S("RadioGroupCumul"));
  RadioGroupCumul->AjouterItem(S("Données cumulées"));
  RadioGroupCumul->AjouterItem(S("Données détaillées"));
  // Selected before the buttons are connected, so the handler does not run here; the constructor
  // calls it once by hand at the end to put the matching sorts in place.
  RadioGroupCumul->SetItemIndex(0);
  EditNRetard = new QLineEdit(S("0"), Divers);
  EditNRetard->setObjectName(S("EditNRetard"));
  EditNRetard->setMaximumWidth(50);
  l->addWidget(EditPeriode);
  l->addWidget(RadioGroupCumul);
  l->addWidget(new QLabel(S("Afficher si nombre retard > "), Divers));
  l->addWidget(EditNRetard);
  l->addStretch(1);
  for (QRadioButton* b : RadioGroupCumul->findChildren<QRadioButton*>())
    connect(b, &QRadioButton::toggled, this, [this](bool on) {
      if (on) RadioGroupCumulClick();
    });
  RadioGroupCumulClick();
}

TFEtatGeneralRetard::~TFEtatGeneralRetard() = default;

// Keeps the threshold and the sorts in step with the chosen presentation. The minimum number of
// late arrivals has a meaning only for cumulated data, so the detailed mode resets it to 0 and
// disables it.
void TFEtatGeneralRetard::RadioGroupCumulClick() {
  const bool cumul = RadioGroupCumul->ItemIndex() == 0;
  if (!cumul) EditNRetard->setText(S("0"));
  EditNRetard->setEnabled(cumul);
  // Read before the sorts are replaced and set again afterwards. It is the position that is kept,
  // not the caption, so the third sort of one list becomes the third of the other.
  const int tri = RadioGroup->ItemIndex();
  ajouterTris(cumul ? EtatsAcces::TrisRetardsCumul() : EtatsAcces::TrisRetardsDetail());
  RadioGroup->SetColumns(3);
  if (tri > 0) RadioGroup->SetItemIndex(tri);
}

// The sort's position refers to the cumulated or to the detailed list according to c.cumul, so the
// two values must be used together.
EtatsAcces::ChoixRetards TFEtatGeneralRetard::Choix() const {
  EtatsAcces::ChoixRetards c;
  c.conditionsListes = ConditionsListes();
  for (const QString& id : Individus->Items().GetIDs()) c.individus << id.toInt();
  c.periode = PeriodeDe(EditPeriode);
  c.cumul = RadioGroupCumul->ItemIndex() == 0;
  c.tri = RadioGroup->ItemIndex();
  return c;
}

void TFEtatGeneralRetard::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  const EtatsAcces::ChoixRetards c = Choix();
  // Data is reused from one print to the next. The filter of an earlier cumulated print is removed
  // before the new statement is applied, or it would still act on the detailed rows.
  Data.Close();
  Data.SetFiltered(false);
  Data.SetFilter(QString());
  EtatsAcces::RequeteRetards(c).Appliquer(Data);
  if (c.cumul) {
    const QString filtre = EtatsAcces::FiltreRetards(EditNRetard->text());
    Data.SetFilter(filtre);
    // An empty filter switches filtering off, so that the rows are all shown.
    Data.SetFiltered(!filtre.isEmpty());
  }
  Report& etat = ChargerEtat(c.cumul ? EtatsAcces::kModeleRetardCumul : EtatsAcces::kModeleRetardDetail);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("retard_ticket"), true);
  QString t = S("Sélections\r\n");
  // Individuals picked by name take the place of the lists in the text: two of them give "
  // Individu :A, B" followed by the period, and the lists' labels are not printed.
  if (!c.individus.isEmpty()) {
    QStringList noms;
    for (int i = 0; i < Individus->Items().Count(); ++i) noms << Individus->Items().Caption(i);
    t += S(" Individu :") + noms.join(S(", ")) + S("\r\n") + EditPeriode->GetSelectionLabel(QString());
  } else {
    t += EditPeriode->GetSelectionLabel(QString());
    for (const QString& l : LibellesListes()) t += Ligne(l);
  }
  etat.setVariableIfDeclared(S("Selections"), t);
  MontrerDonnees(etat, Data);
}

// ============================================================ "Consommations restauration"

TFEtatPassageRestaurationConsomme::TFEtatPassageRestaurationConsomme(QWidget* parent) : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassageRestaurationConsomme"));
  setWindowTitle(S("Consommations restauration"));
  ListBoxLecteurs = ListeCochee("ListBoxLecteurs", "PASSAGE.lecteur", "Lecteurs");
  PageControl->addTab(DispositionEtats::PageListe(ListBoxLecteurs), S("Lecteurs"));
  auto* g = new QGridLayout(Divers);
  g->setContentsMargins(0, 0, 0, 0);
  DatePanel = PanneauDates(Divers, "PASSAGE.jour");
  ComboRepas = new QComboBox(Divers);
  ComboRepas->setObjectName(S("ComboRepas"));
  SelectIndiv = new TSelectIndivFrame(Divers);
  SelectIndiv->setObjectName(S("SelectIndiv"));
  CheckDetail = Case(Divers, "Données détaillées", "CheckDetail", true);
  g->addWidget(DatePanel, 0, 0);
  g->addWidget(new QLabel(S("Repas"), Divers), 0, 1, Qt::AlignRight);
  g->addWidget(ComboRepas, 0, 2);
  g->addWidget(SelectIndiv, 1, 0);
  g->addWidget(CheckDetail, 1, 1, 1, 2);
  ajouterTris(EtatsAcces::TrisConsomme());
  RadioGroup->SetColumns(3);
  RemplirRepas(ComboRepas, true);
  ChoisirDonnee(ComboRepas, 2);
}

int TFEtatPassageRestaurationConsomme::GetIndividuSelectionne() { return SelectIndiv->GetIdIndividu(); }

// The tills are loaded at each showing, whereas the meals were loaded once in the constructor. A
// database error leaves the window usable without the tills.
void TFEtatPassageRestaurationConsomme::FormShow() {
  TFEtatPassagesListes::FormShow();
  try {
    ChargerListe(ListBoxLecteurs, {EtatsAcces::kLecteursConsomme, {}});
  } catch (const Error&) {
  }
}

EtatsAcces::ChoixConsomme TFEtatPassageRestaurationConsomme::Choix() {
  EtatsAcces::ChoixConsomme c;
  c.service = service_;
  c.individu = GetIndividuSelectionne();
  c.conditionsListes = ConditionsListes();
  c.conditionLecteurs = ListBoxLecteurs->GetSQLCondition(false);
  // As in the cafeteria list, a combo without a current item must give -1, because the 0 that
  // toInt() would return already stands for "Aucun".
  c.repas = ComboRepas->currentData().isValid() ? ComboRepas->currentData().toInt() : -1;
  c.periode = PeriodeDe(DatePanel);
  // Unlike the cafeteria list's box, this one is part of the choices given to the query, and it
  // also sets the template's variable.
  c.detail = CheckDetail->isChecked();
  c.tri = RadioGroup->ItemIndex();
  return c;
}

void TFEtatPassageRestaurationConsomme::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  const EtatsAcces::ChoixConsomme c = Choix();
  EtatsAcces::RequeteConsomme(c).Appliquer(Data);
  Report& etat = ChargerEtat(ModelesCafeteriaAcces::Consomme);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  // The template expects the opposite of the box, as a number: 0 when the data are detailed, 1
  // when they are cumulated.
  etat.setVariableIfDeclared(S("cumul"), c.detail ? 0 : 1);
  QStringList libelles = LibellesListes();
  libelles << ListBoxLecteurs->GetSelectionLabel(QString()) << S("Repas : ") + ComboRepas->currentText()
           << DatePanel->GetSelectionLabel(QString());
  etat.setVariableIfDeclared(S("Selections"), TexteSelections(libelles));
  MontrerDonnees(etat, Data);
}

// ============================================================ "Prestation <PRESENCE>"

TEtatPrestationPresenceForm::TEtatPrestationPresenceForm(QWidget* parent) : TFEtatPassagesListes(parent) {
  setObjectName(S("EtatPrestationPresenceForm"));
  setWindowTitle(S("Prestation <PRESENCE>"));
  // The page is removed by its position among the inherited ones, so this depends on the order in
  // which the base class adds them. The statuses' list behind it still answers, which is why
  // Charger and VisualiserClick keep just the first three lists.
  PageControl->removeTab(3);  // pupils only: no statuses
  auto* g = new QGridLayout(Divers);
  g->setContentsMargins(0, 0, 0, 0);
  DatePanel = PanneauDates(Divers, "p.jour");
  TimePanel = PanneauHeures(Divers, "heure", "Heures : ");
  RadioPresence = new TZylRadioGroup(Divers);
  RadioPresence->setObjectName(S("RadioPresence"));
  RadioPresence->AjouterItem(S("Elèves présents"));
  RadioPresence->AjouterItem(S("Elèves non présents"));
  RadioPresence->SetItemIndex(0);
  CheckTous = Case(Divers, "Afficher tous les passages pour un jour", "CheckTous", false);
  SelectIndiv = new TSelectIndivFrame(Divers);
  SelectIndiv->setObjectName(S("SelectIndiv"));
  g->addWidget(DatePanel, 0, 0);
  g->addWidget(TimePanel, 0, 1);
  g->addWidget(RadioPresence, 1, 0);
  g->addWidget(CheckTous, 1, 1);
  g->addWidget(SelectIndiv, 2, 0);
  ajouterTris(EtatsAcces::TrisPresence());
  RadioGroup->SetColumns(3);
  // Position 4 is the fifth sort, so TrisPresence must keep at least five entries and their order.
  RadioGroup->SetItemIndex(4);
}

// Queries the presence day by day and gathers the results in the memory dataset dataSDS, which is
// created afresh at each print and sorted at the end.
void TEtatPrestationPresenceForm::Charger() {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  // Stays 0 when no presence prestation exists; the daily queries then run with 0.
  int prestation = 0;
  EtatsAcces::RequetePrestationPresence().Appliquer(ds);
  ds.Open();
  if (!ds.Eof()) prestation = ds.Fields(0).AsInteger();
  ds.Close();
  EtatsAcces::CreerDataSetPresence(dataSDS);
  EtatsAcces::ChoixPresence c;
  c.prestation = prestation;
  c.presents = RadioPresence->ItemIndex() == 0;
  c.tousLesPassages = CheckTous->isChecked();
  c.individu = SelectIndiv->GetIdIndividu();
  const QStringList listes = ConditionsListes();
  // Keeps establishments, divisions and regimes. The fourth condition would come from the
  // statuses, whose page is not shown here.
  c.conditionsListes = listes.mid(0, 3);
  c.heures = HeuresDe(TimePanel);
  const Periode p = PeriodeDe(DatePanel);
  // An open start becomes today and an open end becomes the start day, so the loop is always
  // bounded. With a start on 3 March and no end, one day is read; an end before the start reads
  // none.
  const QDate debut = p.debut.value_or(QDate::currentDate()), fin = p.fin.value_or(debut);
  // Both bounds are included: from 3 to 5 March, three queries run, one after the other on the
  // same dataset.
  for (QDate d = debut; d <= fin; d = d.addDays(1)) {
    EtatsAcces::RequetePresenceJour(c, d).Appliquer(ds);
    ds.Open();
    EtatsAcces::AjouterPresences(ds, dataSDS, d, c.tousLesPassages);
    ds.Close();
  }
  // The sort is done in memory because the rows come from several statements; an order in each of
  // them would hold only within its day.
  dataSDS.SetIndexFieldNames(RadioGroup->GetOrderByFields());
  dataSDS.First();
}

void TEtatPrestationPresenceForm::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  Charger();
  const Periode p = PeriodeDe(DatePanel);
  // The bounds are optional, so both are tested before being compared. With two different days the
  // template is told to group by "Date", whatever sort is selected.
  const bool plusieursJours = p.debut && p.fin && *p.debut != *p.fin;
  Report& etat = ChargerEtat(ModelesCafeteriaAcces::PrestationPresence);
  etat.setVariableIfDeclared(S("Tri"), plusieursJours ? S("Date") : RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), EtatsAcces::TitrePresence(RadioPresence->ItemIndex() == 0));
  etat.setVariableIfDeclared(S("heures"), TimePanel->GetSelectionLabel(QString()));
  QString t = S("Sélections\r\n");
  if (SelectIndiv->GetIdIndividu() != 0) {
    t += S(" Individu :") + SelectIndiv->EditNom->text() + S("\r\n") + DatePanel->GetSelectionLabel(QString());
  } else {
    const QStringList l = LibellesListes();
    // The same three lists that Charger applies; the size test avoids reading past the end if
    // fewer labels are returned.
    for (int i = 0; i < 3 && i < l.size(); ++i) t += Ligne(l[i]);
    t += DatePanel->GetSelectionLabel(QString());
  }
  etat.setVariableIfDeclared(S("Selections"), t);
  MontrerDonnees(etat, dataSDS);
}

// ============================================================ "Passages autorisés"

TFEtatPassagesRestaurationPassagesAutorises::TFEtatPassagesRestaurationPassagesAutorises(QWidget* parent)
    : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassagesRestaurationPassagesAutorises"));
  setWindowTitle(S("Passages autorisés"));
  auto* l = LigneDivers(Divers);
  LabelChoix = new QLabel(S("Repas"), Divers);
  ComboRepas = new QComboBox(Divers);
  ComboRepas->setObjectName(S("ComboRepas"));
  ComboPrestation = new QComboBox(Divers);
  ComboPrestation->setObjectName(S("ComboPrestation"));
  l->addWidget(LabelChoix);
  l->addWidget(ComboRepas);
  l->addWidget(ComboPrestation);
  l->addStretch(1);
  ajouterTris(EtatsAcces::TrisAutorises());
  RadioGroup->SetColumns(3);
  // The notice goes through a replaceable function, which VisualiserClick tests before calling, so
  // it may also be left empty.
  Informer = [](const QString& m) { AfficheMessage(m); };
}

// Service 1 chooses by meal, the others by prestation, so service_ has to be set before the window
// is shown. Both combos exist from the start, and just the relevant one is visible and filled.
void TFEtatPassagesRestaurationPassagesAutorises::FormShow() {
  TFEtatPassagesListes::FormShow();
  const bool repas = service_ == 1;
  if (!repas) setWindowTitle(S("Accès autorisés"));
  ComboRepas->setVisible(repas);
  ComboPrestation->setVisible(!repas);
  LabelChoix->setText(repas ? S("Repas") : S("Prestation"));
  if (repas) {
    RemplirRepas(ComboRepas, false);
    ChoisirDonnee(ComboRepas, 2);
  } else {
    ComboPrestation->clear();
    // Its 0 means that no prestation is chosen. It is also the one item that remains if the query
    // below fails.
    ComboPrestation->addItem(S("non définie"), 0);
    try {
      TZylClientDataSet ds;
      BindToGlobalConnection(ds);
      Requete{S("select ID,DESIGNATION from Prestation where service = :SERVICE"), {{S("SERVICE"), service_}}}
          .Appliquer(ds);
      ds.Open();
      for (; !ds.Eof(); ds.Next())
        ComboPrestation->addItem(ds.FieldByName(S("DESIGNATION")).AsString(), ds.FieldByName(S("ID")).AsInteger());
      ds.Close();
    } catch (const Error&) {
    }
  }
}

EtatsAcces::ChoixAutorises TFEtatPassagesRestaurationPassagesAutorises::Choix() const {
  EtatsAcces::ChoixAutorises c;
  c.service = service_;
  // isVisibleTo tells whether the combo would show inside this window, so the answer holds even
  // before the window itself is on screen, where isVisible would say false.
  c.prestation = ComboPrestation->isVisibleTo(this) ? ComboPrestation->currentData().toInt() : 0;
  c.repas = service_ == 1 && ComboRepas->currentData().isValid() ? ComboRepas->currentData().toInt() : -1;
  c.conditionsListes = ConditionsListes();
  c.tri = RadioGroup->ItemIndex();
  return c;
}

void TFEtatPassagesRestaurationPassagesAutorises::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  const EtatsAcces::ChoixAutorises c = Choix();
  // Decides at once the notice before the query and the form of the criteria text. Choosing "non
  // définie" gives 0 and is handled like a print without a prestation.
  const bool parPrestation = c.service != 1 && c.prestation > 0;
  if (parPrestation && Informer) Informer(EtatsAcces::kNotaDimanche);
  EtatsAcces::RequeteAutorises(c).Appliquer(Data);
  Report& etat = ChargerEtat(ModelesCafeteriaAcces::PassagesAutorises);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  QString t;
  if (parPrestation) {
    t = EtatsAcces::EnTetePrestation(ComboPrestation->currentText());
    for (const QString& l : LibellesListes()) t += Ligne(l);
  } else {
    QStringList libelles = LibellesListes();
    if (c.service == 1) libelles << S("Repas : ") + ComboRepas->currentText();
    t = TexteSelections(libelles);
  }
  etat.setVariableIfDeclared(S("Selections"), t);
  MontrerDonnees(etat, Data);
}

// Ties each window class to a text name for the dialogue registry. The two are written separately
// on each line, so renaming a class does not change the name it is registered under.
void EnregistrerFenetresEtatsCafeteriaAcces() {
  EnregistrerDialogue<TFEtatPassagesCafeteriaStatistiques>("TFEtatPassagesCafeteriaStatistiques");
  EnregistrerDialogue<TFEtatPassagesCafeteriaListeDetail_Lecteur>("TFEtatPassagesCafeteriaListeDetail_Lecteur");
  EnregistrerDialogue<TFEtatPassagesCafeteriaBilanDetail_Lecteur>("TFEtatPassagesCafeteriaBilanDetail_Lecteur");
  EnregistrerDialogue<TFEtatPassagesCafeteriaListeDetail>("TFEtatPassagesCafeteriaListeDetail");
  EnregistrerDialogue<TFEtatPrestationCafeteria>("TFEtatPrestationCafeteria");
  EnregistrerDialogue<TFEtatPassageAccesTemps>("TFEtatPassageAccesTemps");
  EnregistrerDialogue<TFEtatPassageRestaurationAccesDivision>("TFEtatPassageRestaurationAccesDivision");
  EnregistrerDialogue<TFEtatGeneralRetard>("TFEtatGeneralRetard");
  EnregistrerDialogue<TFEtatPassageRestaurationConsomme>("TFEtatPassageRestaurationConsomme");
  EnregistrerDialogue<TEtatPrestationPresenceForm>("TEtatPrestationPresenceForm");
  EnregistrerDialogue<TFEtatPassagesRestaurationPassagesAutorises>("TFEtatPassagesRestaurationPassagesAutorises");
}

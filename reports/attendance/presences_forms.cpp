/*
 * Drives two report windows, the presence list and the presence summary. A mode or service call
 * fills a plain state, FormShow() loads the pick lists and shows the widgets that fit that state,
 * and Choix() copies the widgets into a plain structure. VisualiserClick() turns that structure
 * into a query, a report model and its variables, then shows the preview. The list window can go
 * on to record the previewed reservations as passages. In its quotient modes the summary goes
 * through a second dataset, and for some of them a matrix, before the report.
 */
#include "reports/attendance/presences_forms.h"
#include "reports/attendance/controles_passages.h"
#include "aids/data_module_ogil.h"
#include "aids/quotient_familial_params.h"
#include "app/data/cdm.h"
#include "app/data/listes_references.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/recherche/recherche_individu.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/archive_etat_frame.h"
#include "reports/framework/frame_select_indiv.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Presences;
using namespace ControlesPassages;

namespace {

// The checked rows of a list; "Non défini" (the none item, -1) apart.
ListeIds IdsDe(const TZylDatasetCheckListBox* l) {
  // Checking everything and checking nothing both count as no restriction. With rows -1, 3 and 7
  // checked among others, the result is restreint = true, nonDefini = true and ids = 3, 7.
  ListeIds r;
  r.restreint = !l->IsAllOrNoneChecked();
  for (const QString& id : l->GetCheckedIDs()) {
    if (id == QLatin1String("-1")) r.nonDefini = true;
    else r.ids << id.toInt();
  }
  return r;
}

// A one-off list of the report module (id, designation).
void Charger(TZylDatasetCheckListBox* l, const QString& sql, bool avecAucun = false) {
  TZylClientDataSet& ds = TFModelEtat::OuvrirRequete(sql);
  l->LoadOpenDataset(ds, avecAucun);
}

// The item data carries the choice, not the position: -1 for "Tous", 0 for "Aucun", otherwise the
// ID read from the row. The combo is emptied first, so filling it again does not double the
// entries.
void RemplirRepas(QComboBox* combo, const QString& sql) {
  combo->clear();
  combo->addItem(S("Tous"), -1);
  combo->addItem(S("Aucun"), 0);
  TZylClientDataSet& ds = TFModelEtat::OuvrirRequete(sql);
  for (ds.First(); !ds.Eof(); ds.Next())
    combo->addItem(ds.FieldByName(S("DESIGNATION")).AsString(), ds.FieldByName(S("ID")).AsInteger());
  ChoisirDonnee(combo, 2);
}

// Turns a standard exception thrown by the reader into false, so a setting that cannot be read
// counts as switched off and does not stop the window from opening.
bool LireSwitch(const std::function<bool()>& lire) {
  try {
    return lire();
  } catch (const std::exception&) {
    return false;
  }
}

// The service's name in the chooser.
QString NomService(int service) {
  // Falling back to the number keeps one label per service. exec() needs this, because it uses the
  // position of the chosen label as an index into its list of services.
  try {
    return GetServiceDesignation(TServices(service));
  } catch (const std::exception&) {
    return QString::number(service);
  }
}

}  // namespace

// ============================================================ "Liste présences"

TFEtatPassagesListePresences::TFEtatPassagesListePresences(QWidget* parent) : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassagesListePresences"));
  setWindowTitle(S("Liste présences"));
  resize(760, 600);
  ListBox3->SetFieldname(S("regime.id"));
  // Readers, with the panel of the regularised passages in their place.
  ListBox5 = ListeCochee("ListBox5", "p.lecteur", "Lecteurs");
  PanelRegularises = new QLabel(S("Passages régularisés"));
  PanelRegularises->setObjectName(S("PanelRegularises"));
  PanelRegularises->setAlignment(Qt::AlignCenter);
  PanelRegularises->hide();
  // The reader list and the label share one page, and appliquerAffichage() shows one or the other.
  // The buttons go through the tag methods, where 5 stands for this list.
  TabLecteurs = PageListe(ListBox5, [this] { CheckListSelectAll(5); }, [this] { CheckListUnSelectAll(5); }, PanelRegularises);
  PageControl->addTab(TabLecteurs, S("Lecteurs"));
  FrameSelectIndiv1 = new TFrameSelectIndiv;
  FrameSelectIndiv1->setObjectName(S("FrameSelectIndiv1"));
  TabIndividu = FrameSelectIndiv1;
  PageControl->addTab(TabIndividu, S("Individu"));
  // Other choices and prestations.
  TabAutres = new QWidget;
  auto* la = new QVBoxLayout(TabAutres);
  CheckBoxDisplayPrestation = Case(TabAutres, "Afficher la prestation", "CheckBoxDisplayPrestation");
  ListBoxPrestations = ListeCochee("ListBoxPrestations", "p.prestation", "Prestations");
  auto* note = new QLabel(S("Si coché , \"repas\" peut désigner aussi \"prestation\" dans les états "), TabAutres);
  CheckBoxSansResa = Case(TabAutres, "Repas sans réservation", "CheckBoxSansResa");
  la->addWidget(CheckBoxDisplayPrestation);
  la->addWidget(ListBoxPrestations, 1);
  la->addWidget(note);
  la->addWidget(CheckBoxSansResa);
  PageControl->addTab(TabAutres, S("Autres / prestations"));
  ListBox6 = ListeCochee("ListBox6", "p.QUOTIENT_FAMILIAL", "Tranches");
  ListBox6->SetNoneSelectionDesignation(S("Non défini"));
  TabTranches = PageListe(ListBox6, [this] { CheckListSelectAll(6); }, [this] { CheckListUnSelectAll(6); });
  PageControl->addTab(TabTranches, S("Tranches"));

  // Below the pages.
  auto* g = new QGridLayout(Divers);
  g->setContentsMargins(0, 0, 0, 0);
  DatePanel = PanneauDates(Divers, "p.jour");
  TimePanel = PanneauHeures(Divers, "p.HEURE");
  LabelJour = new QLabel(S("Jour"), Divers);
  DateJour = new TZyldateEdit(Divers);
  DateJour->setObjectName(S("DateJour"));
  LabelRepas = new QLabel(S("Repas"), Divers);
  ComboRepas = new QComboBox(Divers);
  ComboRepas->setObjectName(S("ComboRepas"));
  CheckBoxJetable = Case(Divers, "Badge jetable", "CheckBoxJetable", true);
  CheckBoxLaisserPasser = Case(Divers, "Badge \"laisser passer\"", "CheckBoxLaisserPasser", true);
  CheckBoxDetail = Case(Divers, "Données détaillées", "CheckBoxDetail", true);
  CheckBoxMontantJourResa = Case(Divers, "Indiquer le montant et le jour de la réservation", "CheckBoxMontantJourResa", true);
  CheckBoxSeulementRegularises = Case(Divers, "Seulement les passages régularisés", "CheckBoxSeulementRegularises");
  CheckBoxEnregistrer =
      Case(Divers, "Enregistrer un passage par réservation non utilisée", "CheckBoxEnregistrer", true);
  // Shown for information: the user cannot change it and Choix() does not read it. The recording
  // itself depends on the mode and on the question asked after the preview.
  CheckBoxEnregistrer->setEnabled(false);
  CheckBoxInclureZero = Case(Divers, "Inclure les réservations à 0.00 €", "CheckBoxInclureZero", true);
  PanelBornes = new QWidget(Divers);
  PanelBornes->setObjectName(S("PanelBornes"));
  auto* lb = new QGridLayout(PanelBornes);
  lb->setContentsMargins(0, 0, 0, 0);
  EditMin = new QSpinBox(PanelBornes);
  EditMin->setObjectName(S("EditMin"));
  EditMax = new QSpinBox(PanelBornes);
  EditMax->setObjectName(S("EditMax"));
  // Zero has to stay in the range, since the label below gives it as the way to switch a limit
  // off.
  for (QSpinBox* s : {EditMin, EditMax}) s->setRange(0, 9999);
  lb->addWidget(new QLabel(S("Nbr de passages par individu  >="), PanelBornes), 0, 0);
  lb->addWidget(EditMin, 0, 1);
  lb->addWidget(new QLabel(S("et <="), PanelBornes), 0, 2);
  lb->addWidget(EditMax, 0, 3);
  lb->addWidget(new QLabel(S("Indiquer 0  pour ne pas prendre en compte ces limites"), PanelBornes), 1, 0, 1, 4);
  RadioGroupDateDeleted = new TZylRadioGroup(Divers);
  RadioGroupDateDeleted->setObjectName(S("RadioGroupDateDeleted"));
  RadioGroupDateDeleted->setTitle(S("Période "));
  RadioGroupDateDeleted->AjouterItem(S("Date des passages"));
  RadioGroupDateDeleted->AjouterItem(S("Date de suppression"));
  RadioGroupDateDeleted->SetItemIndex(0);
  RadioGroupDateDeleted->hide();
  g->addWidget(DatePanel, 0, 0, 1, 2);
  g->addWidget(LabelJour, 0, 2);
  g->addWidget(DateJour, 0, 3);
  g->addWidget(TimePanel, 1, 0, 1, 2);
  g->addWidget(LabelRepas, 1, 2);
  g->addWidget(ComboRepas, 1, 3);
  g->addWidget(CheckBoxJetable, 2, 0);
  g->addWidget(CheckBoxLaisserPasser, 2, 1);
  g->addWidget(CheckBoxDetail, 2, 2);
  g->addWidget(CheckBoxSeulementRegularises, 2, 3);
  g->addWidget(CheckBoxMontantJourResa, 3, 0, 1, 2);
  g->addWidget(CheckBoxEnregistrer, 3, 2, 1, 2);
  g->addWidget(CheckBoxInclureZero, 4, 2, 1, 2);
  g->addWidget(PanelBornes, 4, 0, 1, 2);
  g->addWidget(RadioGroupDateDeleted, 5, 0, 1, 2);
  // Starting state of the widgets that depend on the mode. appliquerAffichage() decides again for
  // them once FormShow() has run.
  LabelJour->hide();
  DateJour->hide();
  CheckBoxEnregistrer->hide();
  CheckBoxInclureZero->hide();
  CheckBoxSeulementRegularises->hide();
  PanelBornes->hide();
  CheckBoxMontantJourResa->hide();

  // Creation: the service, the family-quotient switches (an error leaves them off).
  etat_.qf = LireSwitch([] { return TQuotientfamilialParams::Instance().UseQuotientFamilial; });
  etat_.qfPassages = LireSwitch([] { return TQuotientfamilialParams::Instance().UseOGIL; });
  etat_.aideParPassage = LireSwitch([] { return TQuotientfamilialParams::UseAideParPassage(); });
  PageControl->setTabVisible(PageControl->indexOf(TabTranches), etat_.qf);
  // The bands are queried only when the quotient is in use. If the query fails the list stays
  // unfilled and the window still opens.
  if (etat_.qf) {
    try {
      Charger(ListBox6, RequeteListeTranchesQuotient(), true);
    } catch (const std::exception&) {
    }
  }
  ajouterTris(TrisListe(etat_.qf, false));
  RadioGroup->SetColumns(4);
  AjouterControleMemorise(CheckBoxMontantJourResa, true);
  // Service 1 applies until another is given. Going through appliquerService() also sets the
  // window title from the state.
  appliquerService(1);

  // The handlers are connected after the widgets have received their first values, so the setup
  // above does not trigger them.
  connect(CheckBoxDetail, &QCheckBox::toggled, this, GuardedSlot([this] { CheckBoxDetailClick(); }));
  connect(CheckBoxDisplayPrestation, &QCheckBox::toggled, this, GuardedSlot([this] { CheckBoxDisplayPrestationClick(); }));
  connect(RadioGroupDateDeleted, &QGroupBox::clicked, this, GuardedSlot([this] { RadioGroupDateDeletedClick(); }));
  // Moving from one radio button to the other toggles both, so the handler can run twice for one
  // click. It works everything out again from the current index, so the last run gives the final
  // result.
  for (QAbstractButton* b : RadioGroupDateDeleted->findChildren<QAbstractButton*>())
    connect(b, &QAbstractButton::toggled, this, GuardedSlot([this] { RadioGroupDateDeletedClick(); }));
  connect(DateJour, &QDateEdit::dateChanged, this, GuardedSlot([this] { DateEditChange(); }));
  // Leaving "Individu" with an individual picked is refused.
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
    // The signal arrives once the page has already changed, so a refusal means going back. Say
    // "Individu" is page 5 and the user clicks page 2: setCurrentIndex(5) calls this lambda again
    // with index 5, which stores 5, and the message then appears over the restored page. The
    // return keeps the refused index out of pagePrecedente_.
    const int individu = PageControl->indexOf(TabIndividu);
    if (pagePrecedente_ == individu && index != individu && GetIndividuSelectionne() > 0) {
      PageControl->setCurrentIndex(individu);
      AfficheMessage(S("Vous avez choisi un individu, vous ne pouvez acceder aux autres choix"));
      return;
    }
    pagePrecedente_ = index;
  });
}

TFEtatPassagesListePresences::~TFEtatPassagesListePresences() = default;

// The mode fills the state, service included. Passing that same service on to appliquerService()
// refreshes the title and, once the window has been shown, the widgets.
void TFEtatPassagesListePresences::SetMode(const QString& mode) {
  mode_ = mode;
  AppliquerModeListe(etat_.etat, mode);
  appliquerService(etat_.etat.service);
}

void TFEtatPassagesListePresences::SetTypeService(int service) {
  // Tells exec() that the service is settled, so it does not ask for one. SetMode() leaves this
  // flag alone.
  serviceDonne_ = true;
  appliquerService(service);
}

// Common end of the setters: it stores the service and rebuilds the title from the whole state.
// Widgets are touched only after FormShow() has set montre_, because the lists and the mode may
// not be ready before that.
void TFEtatPassagesListePresences::appliquerService(int service) {
  etat_.etat.service = service;
  setWindowTitle(CaptionListe(etat_.etat));
  if (montre_) appliquerAffichage();
}

void TFEtatPassagesListePresences::SetRegularises(bool on) {
  etat_.etat.regularises = on;
  appliquerService(etat_.etat.service);
}

void TFEtatPassagesListePresences::SetForces(bool on) {
  etat_.etat.forces = on;
  appliquerService(etat_.etat.service);
}

// In the deleted-passages mode, a service must be known before the window opens. If none was given
// the user picks one, and cancelling returns Rejected without showing the window.
int TFEtatPassagesListePresences::exec() {
  if (etat_.etat.supprimes && !serviceDonne_) {
    QList<int> services;
    try {
      TZylClientDataSet& ds = OuvrirRequete(kSelectServicesActifs);
      QList<int> actifs;
      for (ds.First(); !ds.Eof(); ds.Next()) actifs << ds.Fields(0).AsInteger();
      // Keeps the order of ServicesSupprimes() and drops the inactive ones: candidates 1, 2, 4
      // with 4 and 1 active give 1, 4. If the query fails, all the candidates are offered.
      for (int s : ServicesSupprimes())
        if (actifs.contains(s)) services << s;
    } catch (const std::exception&) {
      services = ServicesSupprimes();
    }
    QStringList noms;
    for (int s : services) noms << NomService(s);
    // ChoisirService, when set, replaces the selection dialog. Either way the answer is a position
    // in noms, which has the same order as services, hence the range test before it is used as an
    // index.
    const int i = ChoisirService ? ChoisirService(noms) : ChoixParmiListe(kSelectionnerService, noms, 0);
    if (i < 0 || i >= services.size()) return QDialog::Rejected;
    SetTypeService(services[i]);
  }
  return TFEtatPassagesListes::exec();
}

int TFEtatPassagesListePresences::GetIndividuSelectionne() { return FrameSelectIndiv1->GetIdIndividu(); }

// AffichageDe() takes the decisions from the state alone, and this method carries them over to the
// widgets. It can run again after any change of state.
void TFEtatPassagesListePresences::appliquerAffichage() {
  const EtatListe& e = etat_.etat;
  const AffichageListe a = AffichageDe(e);
  LabelRepas->setVisible(a.repas);
  ComboRepas->setVisible(a.repas);
  CheckBoxJetable->setVisible(a.jetable);
  if (a.jetableDecoche) CheckBoxJetable->setChecked(false);
  CheckBoxLaisserPasser->setVisible(a.laisserPasser);
  // The box is forced before the limits and the amount option are worked out further down, since
  // both depend on whether it is checked.
  if (a.detailForce) CheckBoxDetail->setChecked(true);
  CheckBoxDetail->setVisible(a.detail);
  TimePanel->setVisible(a.heures);
  CheckBoxSeulementRegularises->setVisible(a.seulementRegularises);
  ListBox5->setVisible(a.lecteurs);
  PanelRegularises->setVisible(!a.lecteurs);
  RadioGroupDateDeleted->setVisible(a.periodeSuppression);
  DatePanel->setVisible(!a.jourUnique);
  LabelJour->setVisible(a.jourUnique);
  DateJour->setVisible(a.jourUnique);
  CheckBoxEnregistrer->setVisible(a.optionsEnregistrement);
  CheckBoxInclureZero->setVisible(a.optionsEnregistrement);
  if (ArchiveEtat_Frame1) ArchiveEtat_Frame1->setVisible(a.archive);
  PanelBornes->setVisible(BornesVisibles(CheckBoxDetail->isChecked()));
  CheckBoxMontantJourResa->setVisible(MontantJourResaVisible(e, CheckBoxDetail->isChecked()));
  // The date column depends on the mode as well as on the radio button, so it is recomputed here
  // even if the user has not touched the button.
  RadioGroupDateDeletedClick();
}

void TFEtatPassagesListePresences::FormShow() {
  TFEtatPassagesListes::FormShow();
  const EtatListe& e = etat_.etat;
  // The mode is not yet known in the constructor, which asks for the ordinary sorts. The ones for
  // deleted passages can be requested only at this point.
  if (e.supprimes) ajouterTris(TrisListe(etat_.qf, true));
  // Looks for forgotten-badge rows from the last 30 days: on 31 March, those later than 1 March.
  // The answer is kept in etat_, so Choix() passes it on with the rest of the state. A failed
  // query counts as no such rows.
  if (e.badgesOublies) {
    try {
      TZylClientDataSet& ds = OuvrirRequete(
          S("select count(*) from badge_oubli_passage  where JOURHEURE_PASSAGE > cast('Now' as date) - 30 "));
      etat_.badgesOubliesRecents = !ds.Eof() && ds.Fields(0).AsInteger() > 0;
    } catch (const std::exception&) {
      etat_.badgesOubliesRecents = false;
    }
  }
  RemplirRepas(ComboRepas, RequeteListeRepas());
  Charger(ListBox5, S("select ID,DESIGNATION from LECTEUR where id <> 0 and service=") + QString::number(e.service) +
                        S(" order by DESIGNATION"));
  PageControl->setCurrentIndex(0);
  // Set by hand because Qt sends no currentChanged when page 0 is already the current one.
  pagePrecedente_ = 0;
  remplirPrestations();
  if (e.enregistrerPassagesResa) {
    DateJour->SetDate(DateTime::fromQDate(QDate::currentDate()));
    // Called explicitly because dateChanged is not sent when the field already holds today's date,
    // and the period panel must still receive it.
    DateEditChange();
  }
  // The flag has to be raised before the call, otherwise appliquerService() would update the title
  // and leave the widgets as they were.
  montre_ = true;
  appliquerService(e.service);
}

void TFEtatPassagesListePresences::CheckBoxDetailClick() {
  const bool details = CheckBoxDetail->isChecked();
  PanelBornes->setVisible(BornesVisibles(details));
  CheckBoxMontantJourResa->setVisible(MontantJourResaVisible(etat_.etat, details));
  // "Chronologique" needs the details.
  const int chrono = RadioGroup->Items().indexOf(kTriChronologique);
  // The selection moves to the first sort before the button is disabled, so a sort that needs the
  // details does not stay selected without them. The loop below finds the button by its text,
  // which works whatever its position.
  if (!details && RadioGroup->ItemIndex() == chrono) RadioGroup->SetItemIndex(0);
  for (QAbstractButton* b : RadioGroup->findChildren<QAbstractButton*>())
    if (b->text() == kTriChronologique) b->setEnabled(details);
}

void TFEtatPassagesListePresences::CheckBoxDisplayPrestationClick() { remplirPrestations(); }

// The prestations are read from the database when the box is ticked, and read again on each later
// call while it stays ticked. Unticking disables the list without emptying it; Choix() passes the
// state of the box along with the condition.
void TFEtatPassagesListePresences::remplirPrestations() {
  ListBoxPrestations->setEnabled(CheckBoxDisplayPrestation->isChecked());
  if (!CheckBoxDisplayPrestation->isChecked()) return;
  // Service 4 has no list of its own here and uses the prestations of service 1: 4 gives 1, while
  // 2 stays 2. The summary window applies the same rule.
  const int service = etat_.etat.service == 4 ? 1 : etat_.etat.service;
  Charger(ListBoxPrestations, S("select id,designation from PRESTATION where service = ") + QString::number(service));
}

// The period panel is the same for both choices; what changes is the column it filters on and its
// label. Index 1 is "Date de suppression", the second item added in the constructor.
void TFEtatPassagesListePresences::RadioGroupDateDeletedClick() {
  const ChampDate d = ChampDateListe(etat_.etat, RadioGroupDateDeleted->ItemIndex() == 1);
  DatePanel->Fieldname = d.champ;
  DatePanel->FieldLabel = d.libelle;
}

// Choix() reads the period from DatePanel even when the single-day field is shown in its place.
// Copying the day to both ends makes a one-day period: 12 May gives 12 May to 12 May.
void TFEtatPassagesListePresences::DateEditChange() {
  DatePanel->EditDebut()->SetDate(DateJour->Date());
  DatePanel->EditFin()->SetDate(DateJour->Date());
}

// Tags 5 and 6 are the lists added by this class; other tags go to the base class. The same split
// applies to unselecting, so a new list needs a branch in both methods.
void TFEtatPassagesListePresences::CheckListSelectAll(int tag) {
  if (tag == 5) ListBox5->CheckAll();
  else if (tag == 6) ListBox6->CheckAll();
  else TFEtatPassagesListes::CheckListSelectAll(tag);
}

void TFEtatPassagesListePresences::CheckListUnSelectAll(int tag) {
  if (tag == 5) ListBox5->UnCheckAll();
  else if (tag == 6) ListBox6->UnCheckAll();
  else TFEtatPassagesListes::CheckListUnSelectAll(tag);
}

ChoixListe TFEtatPassagesListePresences::Choix() const {
  // Starting from a copy of etat_ brings along the mode, the service and the quotient switches.
  // The lines below add what the user chose in the widgets.
  ChoixListe c = etat_;
  const AffichageListe a = AffichageDe(c.etat);
  c.individu = FrameSelectIndiv1->GetIdIndividu();
  c.nomIndividu = FrameSelectIndiv1->IndivInfo().nom + QLatin1Char(' ') + FrameSelectIndiv1->IndivInfo().prenom;
  // The order is fixed: establishments, divisions, regimes, statuses, and the labels follow it
  // too. value() gives an empty string when the list is shorter, where operator[] would go out of
  // range.
  const QStringList conditions = ConditionsListes();
  c.conditionEtablissements = conditions.value(0);
  c.conditionDivisions = conditions.value(1);
  c.conditionRegimes = conditions.value(2);
  c.conditionStatuts = conditions.value(3);
  const QStringList libelles = LibellesListes();
  c.libelleEtablissements = libelles.value(0);
  c.libelleDivisions = libelles.value(1);
  c.libelleRegimes = libelles.value(2);
  c.libelleStatuts = libelles.value(3);
  c.tranches = IdsDe(ListBox6);
  c.libelleTranches = ListBox6->GetSelectionLabel(QString());
  // When the reader list is replaced by the regularised-passages label, its checks are ignored and
  // the three fields keep what the copy of etat_ gave them.
  if (a.lecteurs) {
    c.conditionLecteurs = ListBox5->GetSQLCondition(false);
    c.lecteursRestreints = !ListBox5->IsAllOrNoneChecked();
    c.libelleLecteurs = ListBox5->GetSelectionLabel(QString());
  }
  c.repasVisible = a.repas;
  // A combo with no current item has invalid data, which is read as -1, the same as "Tous".
  c.repas = ComboRepas->currentData().isValid() ? ComboRepas->currentData().toInt() : -1;
  c.libelleRepas = S("Repas : ") + ComboRepas->currentText();
  c.afficherPrestation = CheckBoxDisplayPrestation->isChecked();
  c.conditionPrestations = ListBoxPrestations->GetSQLCondition(false);
  c.libellePrestations = ListBoxPrestations->GetSelectionLabel(QString());
  c.periode = PeriodeDe(DatePanel);
  c.libellePeriode = DatePanel->GetSelectionLabel(QString());
  c.heuresVisibles = a.heures;
  c.heures = HeuresDe(TimePanel);
  c.libelleHeures = TimePanel->GetSelectionLabel(QString());
  c.dateSuppression = c.etat.supprimes && RadioGroupDateDeleted->ItemIndex() == 1;
  c.jetable = a.jetable && CheckBoxJetable->isChecked();
  c.laisserPasser = a.laisserPasser && CheckBoxLaisserPasser->isChecked();
  c.repasSansReservation = CheckBoxSansResa->isChecked();
  c.details = CheckBoxDetail->isChecked();
  // Asked once c.details is filled, since the answer is drawn from c. The limits count passages
  // per individual and are taken only when the list is not a detailed one; otherwise they keep the
  // values copied from etat_.
  if (!DetailsListe(c)) {
    c.bornesMin = EditMin->value();
    c.bornesMax = EditMax->value();
  }
  c.inclureResaAZero = CheckBoxInclureZero->isChecked();
  c.jourDeResa = MontantJourResaVisible(c.etat, c.details) && CheckBoxMontantJourResa->isChecked();
  c.tri = RadioGroup->ItemIndex();
  return c;
}

void TFEtatPassagesListePresences::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // The state must change before Choix() is called, because the choices start from a copy of it.
  // SetRegularises() also refreshes the title and the widgets.
  if (CheckBoxSeulementRegularises->isVisible()) SetRegularises(CheckBoxSeulementRegularises->isChecked());
  if (etat_.etat.enregistrerPassagesResa) DateEditChange();
  const ChoixListe c = Choix();
  // The order matters: the dataset is closed, its fields are declared for these choices, the query
  // is applied, and only then is it opened. The query stays in Derniere after the preview.
  Data.Close();
  DeclarerChampsListe(Data, c);
  Derniere = RequeteListe(c);
  Derniere.Appliquer(Data);
  Data.Open();
  Report& etat = ChargerEtat(ModeleListe(c));
  PoserVariables(etat, VariablesDeListe(c));
  MontrerDonnees(etat, Data);
  // The question comes after the preview, so the user has seen the rows it is about. An empty
  // result asks nothing.
  if (etat_.etat.enregistrerPassagesResa && !Data.IsEmpty()) {
    // The preview is anyone's; turning the reservations into passages is a
    // manual passage, refused in place of the question.
    ExigerDroitFonction(FonctionPassagesManuels);
    if (ConfirmerAjout ? ConfirmerAjout() : DemandeOuiNon(TRegularisationResa::kQuestion, true)) regulariser();
  }
}

void TFEtatPassagesListePresences::regulariser() {
  // Checked here as well as before the question, so the writing does not rely on its caller for
  // it.
  ExigerDroitFonction(FonctionPassagesManuels);
  QList<int> ids;
  // The IDs come from the dataset behind the preview, so what gets recorded is what was shown.
  // They are gathered before any writing starts, and the writing uses a dataset of its own.
  for (Data.First(); !Data.Eof(); Data.Next()) ids << Data.FieldByName(S("IDPASSAGE")).AsInteger();
  TZylClientDataSet ecriture;
  BindToGlobalConnection(ecriture);
  TRegularisationResa reg(ecriture);
  reg.AideParPassage = etat_.aideParPassage;
  if (PreparerRegularisation) PreparerRegularisation(reg);
  TFProgress::ShowProgress(this, TRegularisationResa::kPatienter, QString(), 0, int(ids.size()), false);
  reg.Progression = [](int fait, int) {
    // The bar moves one time in four to spare redraws: it moves at 8 and stays put at 9, 10 and
    // 11.
    if (fait % 4 == 0) TFProgress::SetPosition(fait);
  };
  TRegularisationResa::Resultat r;
  try {
    r = reg.Executer(ids);
  } catch (...) {
    // The progress window must be closed on failure too, or it would stay open behind the error.
    // The exception then goes on to the caller.
    TFProgress::CloseProgress();
    throw;
  }
  TFProgress::CloseProgress();
  MessageRegularisation = r.Message();
  AfficheMessage(MessageRegularisation);
}

// ============================================================ "Bilan présences"

TFEtatPassagesBilanPresences::TFEtatPassagesBilanPresences(QWidget* parent) : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassagesBilanPresences"));
  setWindowTitle(S("Bilan présences"));
  resize(760, 560);
  ListBox4->SetFieldname(S("INDIVIDU.STATUT"));
  PageControl->setTabText(3, S("Statut"));
  // The numbering differs from the list window: here ListBox2 holds the readers and ListBox5 the
  // prestations. listbox2, in lower case, is a different member, which supplies the division
  // condition in Choix().
  ListBox2 = ListeCochee("ListBox2", "passage.lecteur", "Lecteurs");
  TabLecteurs = PageListe(ListBox2, [this] { ListBox2->CheckAll(); }, [this] { ListBox2->UnCheckAll(); });
  PageControl->addTab(TabLecteurs, S("Lecteurs"));
  FrameSelectIndiv1 = new TFrameSelectIndiv;
  FrameSelectIndiv1->setObjectName(S("FrameSelectIndiv1"));
  TabIndividu = FrameSelectIndiv1;
  PageControl->addTab(TabIndividu, S("Individu"));
  ListBox5 = ListeCochee("ListBox5", "passage.prestation", "Prestations");
  TabPrestations = PageListe(ListBox5, [this] { ListBox5->CheckAll(); }, [this] { ListBox5->UnCheckAll(); });
  PageControl->addTab(TabPrestations, S("Prestations"));
  ListBox6 = ListeCochee("ListBox6", "qf.id", "Tranches");
  ListBox6->SetNoneSelectionDesignation(S("Non défini"));
  TabTranches = PageListe(ListBox6, [this] { ListBox6->CheckAll(); }, [this] { ListBox6->UnCheckAll(); });
  PageControl->addTab(TabTranches, S("Tranches"));

  auto* g = new QGridLayout(Divers);
  g->setContentsMargins(0, 0, 0, 0);
  DatePanel = PanneauDates(Divers, "passage.jour");
  TimePanel = new TZylTimeBetweenPanel(Divers);
  TimePanel->setObjectName(S("TimePanel"));
  TimePanel->Fieldname = S("passage.heure");
  ComboRepas = new QComboBox(Divers);
  ComboRepas->setObjectName(S("ComboRepas"));
  CheckBoxJetable = Case(Divers, "Badge jetable", "CheckBoxJetable", true);
  CheckBoxLaisserPasser = Case(Divers, "Badge \"laisser passer\"", "CheckBoxLaisserPasser", true);
  CheckBoxTriEtablissement = Case(Divers, "Trier par établissement", "CheckBoxTriEtablissement");
  CheckBoxSansTempo = Case(Divers, "Ne pas compter les divisions TEMPO ", "CheckBoxSansTempo");
  CheckBoxSousTotaux = Case(Divers, "Sous totaux par jour", "CheckBoxSousTotaux");
  CheckBoxAncienneMethode =
      Case(Divers, "Calcul des repas par ancienne méthode : régime de l'individu", "CheckBoxAncienneMethode", true);
  // The user cannot tick this box. What counts is whether it is shown: FormShow() sets its
  // visibility and Choix() reads that as the value of ancienneMethode.
  CheckBoxAncienneMethode->setEnabled(false);
  CheckBoxAncienneMethode->hide();
  ButtonPrestations = new QPushButton(S("..."), Divers);
  ButtonPrestations->setObjectName(S("ButtonPrestations"));
  ButtonPrestations->setToolTip(S("Afficher / cacher la sélection des prestations"));
  g->addWidget(DatePanel, 0, 0, 1, 2);
  g->addWidget(new QLabel(S("Repas"), Divers), 0, 2);
  g->addWidget(ComboRepas, 0, 3);
  g->addWidget(TimePanel, 1, 0, 1, 2);
  g->addWidget(ButtonPrestations, 1, 3, Qt::AlignRight);
  g->addWidget(CheckBoxJetable, 2, 0);
  g->addWidget(CheckBoxLaisserPasser, 2, 1);
  g->addWidget(CheckBoxTriEtablissement, 2, 2);
  g->addWidget(CheckBoxSousTotaux, 2, 3);
  g->addWidget(CheckBoxSansTempo, 3, 0, 1, 2);
  g->addWidget(CheckBoxAncienneMethode, 3, 2, 1, 2);
  CheckBoxSansTempo->hide();
  // No sort choice: the button keeps its size at the right.
  RadioGroup->hide();
  Visualiser->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(ButtonPrestations, &QPushButton::clicked, this, GuardedSlot([this] { Afficherlaslectiondesprestations1Click(); }));
}

TFEtatPassagesBilanPresences::~TFEtatPassagesBilanPresences() = default;

// Stores the mode without touching the widgets. It has to be called before the window is shown, as
// FormShow() is what turns the state into a title, pages and options.
void TFEtatPassagesBilanPresences::SetMode(const QString& mode) {
  mode_ = mode;
  AppliquerModeBilan(etat_, mode);
}

int TFEtatPassagesBilanPresences::GetIndividuSelectionne() { return FrameSelectIndiv1->GetIdIndividu(); }

void TFEtatPassagesBilanPresences::FormShow() {
  TFEtatPassagesListes::FormShow();
  const bool qf = DM() != nullptr && DM()->UtiliserQuotientFamilial;
  const bool ancienne = LireSwitch([] { return TQuotientFamilialOGIL::GetAncienneMethodeRegimeIndiv(); });
  const AffichageBilan a = AffichageDe(etat_, qf, IsDebugMode(), ancienne);
  setWindowTitle(CaptionBilan(etat_));
  PageControl->setTabVisible(PageControl->indexOf(TabTranches), a.tranches);
  if (a.tranches)
    Charger(ListBox6, RequeteListeTranchesQuotient(), true);
  PageControl->setTabVisible(1, a.divisions);
  // For service 4 the period applies to the meal date of the reservation; the other services keep
  // passage.jour from the constructor.
  if (etat_.service == 4) DatePanel->Fieldname = S("PASSAGE.DATE_REPAS_RESA");
  CheckBoxLaisserPasser->setVisible(a.laisserPasser);
  CheckBoxJetable->setVisible(a.jetable);
  if (!a.jetable && (etat_.parQuotient || etat_.parQuotientRegime)) CheckBoxJetable->setChecked(false);
  if (!a.laisserPasser && (etat_.parQuotient || etat_.parQuotientRegime)) CheckBoxLaisserPasser->setChecked(false);
  TimePanel->setVisible(a.heures);
  CheckBoxSousTotaux->setVisible(a.sousTotauxJour);
  // Choix() reads this box without testing whether it is shown, so it must be unticked when
  // hidden. The same goes for the sort by establishment below.
  if (!a.sousTotauxJour) CheckBoxSousTotaux->setChecked(false);
  CheckBoxAncienneMethode->setVisible(a.ancienneMethode);
  const bool plusieurs = TriEtablissementVisible(int(ListBox1->GetIDs().size()));
  CheckBoxTriEtablissement->setVisible(plusieurs);
  if (!plusieurs) CheckBoxTriEtablissement->setChecked(false);
  Charger(ListBox2, S("select ID,DESIGNATION from LECTEUR where service = ") + QString::number(etat_.service) +
                        S(" order by DESIGNATION"));
  // In the summary by quotient and regime, the meal choice is limited to the rows with ID 2 and 4,
  // besides "Tous" and "Aucun".
  RemplirRepas(ComboRepas, etat_.parQuotientRegime ? RequeteListeRepas(S("ID in (2, 4)"))
                                                   : RequeteListeRepas());
  const int prestations = etat_.service == 1 || etat_.service == 4 ? 1 : etat_.service;
  Charger(ListBox5, S("select ID,DESIGNATION from prestation where service = ") + QString::number(prestations) +
                        S(" order by ID"));
  QString lu = S("0");
  // Restores the prestations page as done() last saved it. With no stored value, or if reading
  // fails, "0" applies and the page starts hidden.
  try {
    lu = LireRegistreProgramme(true, S("bilanpresence_prestation"), S("0"));
  } catch (const std::exception&) {
  }
  PageControl->setTabVisible(PageControl->indexOf(TabPrestations), lu == QLatin1String("1"));
  const bool tempo = DM() != nullptr && DM()->SansDivisionsTempo();
  CheckBoxSansTempo->setVisible(tempo);
  CheckBoxSansTempo->setChecked(tempo);
  montre_ = true;
}

void TFEtatPassagesBilanPresences::Afficherlaslectiondesprestations1Click() {
  const int i = PageControl->indexOf(TabPrestations);
  PageControl->setTabVisible(i, !PageControl->isTabVisible(i));
}

// QDialog passes through done() when it is accepted or rejected, so the state of the page is saved
// in both cases. Nothing is written if the window was never shown, and a failed write does not
// prevent closing.
void TFEtatPassagesBilanPresences::done(int result) {
  if (montre_) {
    try {
      EcrireRegistreProgramme(true, S("bilanpresence_prestation"),
                              PageControl->isTabVisible(PageControl->indexOf(TabPrestations)) ? S("1") : S("0"));
    } catch (const std::exception&) {
    }
  }
  TFEtatPassagesListes::done(result);
}

ChoixBilan TFEtatPassagesBilanPresences::Choix() const {
  ChoixBilan c;
  c.etat = etat_;
  c.individu = FrameSelectIndiv1->GetIdIndividu();
  QString etabs;
  AjouterFiltreEtablissement(etabs, ListBox1->Rules());
  c.conditionEtablissements = etabs;
  c.libelleEtablissements = ListBox1->GetSelectionLabel(QString());
  c.regimes = IdsDe(ListBox3);
  c.libelleRegimes = ListBox3->GetSelectionLabel(QString());
  c.conditionStatuts = ListBox4->GetSQLCondition(false);
  c.libelleStatuts = ListBox4->GetSelectionLabel(QString());
  // Page visibility is passed on beside the selection, because a hidden page keeps its checks. The
  // prestations and bands further down work the same way.
  c.divisionsVisibles = PageControl->isTabVisible(1);
  c.conditionDivisions = listbox2->GetWhere(false);
  c.lecteurs = IdsDe(ListBox2);
  c.libelleLecteurs = ListBox2->GetSelectionLabel(QString());
  c.prestationsVisibles = PageControl->isTabVisible(PageControl->indexOf(TabPrestations));
  c.prestations = IdsDe(ListBox5);
  c.libellePrestations = ListBox5->GetSelectionLabel(QString());
  c.tranchesVisibles = PageControl->isTabVisible(PageControl->indexOf(TabTranches));
  c.tranches = IdsDe(ListBox6);
  c.libelleTranches = ListBox6->GetSelectionLabel(QString());
  c.repasVisible = true;
  c.repas = ComboRepas->currentData().isValid() ? ComboRepas->currentData().toInt() : -1;
  c.libelleRepas = S("Repas : ") + ComboRepas->currentText();
  c.periode = PeriodeDe(DatePanel);
  c.libellePeriode = DatePanel->GetSelectionLabel(QString());
  // isHidden() tells whether this widget itself was hidden, while isVisible() would also be false
  // whenever the window is not on screen.
  c.heuresVisibles = !TimePanel->isHidden();
  c.heures = HeuresDe(TimePanel);
  c.libelleHeures = TimePanel->GetSelectionLabel(QString());
  c.jetable = CheckBoxJetable->isChecked() && !CheckBoxJetable->isHidden();
  c.laisserPasser = CheckBoxLaisserPasser->isChecked() && !CheckBoxLaisserPasser->isHidden();
  c.sansTempo = CheckBoxSansTempo->isChecked() && !CheckBoxSansTempo->isHidden();
  c.trierEtablissement = CheckBoxTriEtablissement->isChecked();
  c.sousTotauxJour = CheckBoxSousTotaux->isChecked();
  c.boisson = cdm() != nullptr && LireSwitch([] { return cdm()->BoissonAddActif(); });
  c.ancienneMethode = !CheckBoxAncienneMethode->isHidden();
  return c;
}

void TFEtatPassagesBilanPresences::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  const ChoixBilan c = Choix();
  const QString caption = windowTitle();
  // The ordinary summary needs one query and goes straight to the report. The quotient modes
  // continue below with CDSQF.
  if (!etat_.parQuotient && !etat_.parQuotientRegime) {
    Data.Close();
    DeclarerChampsBilan(Data, c);
    RequeteBilan(c).Appliquer(Data);
    Data.Open();
    Report& etat = ChargerEtat(ModeleBilan(c));
    PoserVariables(etat, VariablesDeBilan(c, caption, {}, std::nullopt));
    MontrerDonnees(etat, Data);
    return;
  }
  // An earlier preview may have left rows and an index on qf or on regime;qf. Both are cleared
  // before the dataset receives a different query.
  CDSQF.Close();
  CDSQF.SetIndexFieldNames(QString());
  BindToGlobalConnection(CDSQF);
  std::optional<Money> tarifBase;
  TFProgress::ShowWait(kPatienterCalcul);
  try {
    if (etat_.resaNonConsommees) {
      // CDSQF is first used to read the base price, so it must be closed before the main query is
      // applied to it. In the other modes tarifBase stays empty, and the report variables receive
      // it that way.
      tarifBase = TDataModuleOGIL::GetMontantTicketTrancheZero(CDSQF);
      CDSQF.Close();
      RequeteResaNonConsommees(c).Appliquer(CDSQF);
    } else if (etat_.parQuotientRegime) {
      RequeteBilanQuotientRegime(c).Appliquer(CDSQF);
    } else {
      RequeteBilanQuotient(c).Appliquer(CDSQF);
    }
    CDSQF.Open();
  } catch (...) {
    TFProgress::CloseProgress();
    throw;
  }
  TFProgress::CloseProgress();
  // The summary by quotient alone prints the query rows directly, sorted by qf. The modes that go
  // on from here first rebuild the rows as a matrix.
  if (etat_.parQuotient && !etat_.parQuotientRegime) {
    CDSQF.SetIndexFieldNames(S("qf"));
    Report& etat = ChargerEtat(ModelesBilan::Quotient);
    PoserVariables(etat, VariablesDeBilan(c, caption, {}, std::nullopt));
    MontrerDonnees(etat, CDSQF);
    return;
  }
  // The source is sorted by regime and then by qf before RemplirMatrice() goes through it, and the
  // target dataset is set up before it is filled.
  CDSQF.SetIndexFieldNames(S("regime;qf"));
  CreerMatrice(CDS_QF_Regime);
  TZylClientDataSet genres;
  BindToGlobalConnection(genres);
  TFProgress::ShowWaitMax(CDSQF.RecordCount(), TRegularisationResa::kPatienter);
  try {
    // Looks up the values of one regime and hands them to FTDe(); a regime with no rows gives an
    // empty list. The lookup has its own dataset, so the position in CDSQF does not move, and
    // closes it after each regime so that it can be reused.
    RemplirMatrice(CDSQF, CDS_QF_Regime, etat_.resaNonConsommees, [&genres](int regime) {
      genres.OpenSQL(kSelectFT + QString::number(regime));
      QList<int> l;
      for (genres.First(); !genres.Eof(); genres.Next()) l << genres.Fields(0).AsInteger();
      genres.Close();
      return FTDe(l);
    });
  } catch (...) {
    TFProgress::CloseProgress();
    throw;
  }
  TFProgress::CloseProgress();
  // The fixed aids go to the report as pairs of name and amount, in the order the query returns
  // them. No sort is requested.
  QList<QPair<QString, Money>> aides;
  TZylClientDataSet& a = OuvrirRequete(S("select * from QUOTIENT_FAMILIAL_DISPLAY_AIDE "));
  for (a.First(); !a.Eof(); a.Next())
    aides.append({a.FieldByName(S("DESIGNATION")).AsString(), a.FieldByName(S("AIDE_FORFAIT")).AsMoney()});
  Report& etat = ChargerEtat(etat_.resaNonConsommees ? ModelesBilan::ResaNoConso : ModelesBilan::QuotientRegime);
  PoserVariables(etat, VariablesDeBilan(c, caption, aides, tarifBase));
  MontrerDonnees(etat, CDS_QF_Regime);
}

// Ties each window class to a text name. The names are plain strings, so renaming a class does not
// change them.
void EnregistrerFenetresEtatsPresences() {
  EnregistrerDialogue<TFEtatPassagesListePresences>("TFEtatPassagesListePresences");
  EnregistrerDialogue<TFEtatPassagesBilanPresences>("TFEtatPassagesBilanPresences");
}

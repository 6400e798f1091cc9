/*
 * Report windows for meal absences, long absences and theoretical attendance: their controls
 * become either a bound statement run into Data or the parameters of a TCalculAbsences whose
 * results fill Lignes. A preview calls the inherited VisualiserClick, reads the controls, obtains
 * the rows, sets the template's variables and runs the report. The absence previews do their
 * reading or computing under a named lock, while the theoretical ones take none. The window title
 * serves as lock name and printed title, and the position of the sort button is the index into the
 * matching list of sorts. FormShow brings captions, combos and enabled buttons in line with the
 * service before the user acts.
 */
#include "reports/attendance/absences_forms.h"
#include "reports/attendance/controles_passages.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/named_lock.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/frame_select_indiv.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>
#include <optional>

using namespace Absences;
using ControlesPassages::Case;
using ControlesPassages::ChoisirDonnee;
using ControlesPassages::LigneDivers;
using ControlesPassages::PanneauDates;

namespace {

// The meals of the report module's list; "Tous" first (-1) when asked.
void RemplirRepas(QComboBox* combo, bool avecTous) {
  // Emptied first because some windows call this again each time they are shown, which would
  // otherwise list the meals twice.
  combo->clear();
  // The -1 travels as item data: RepasDuChoix turns it into the meals 1 to 4, and
  // RequeteAbsenceRepas takes it as it is.
  if (avecTous) combo->addItem(S("Tous"), -1);
  // Without the report module the combo holds "Tous" at most. An empty combo has no current data,
  // and callers then read the meal as 0.
  if (DM() == nullptr) return;
  TZylClientDataSet& ds = DM()->CDSOngletDiversRepas;
  // The dataset belongs to the module and is left open, so the next window filling its combo walks
  // the rows already loaded.
  if (!ds.Active()) ds.Open();
  for (ds.First(); !ds.Eof(); ds.Next())
    combo->addItem(ds.FieldByName(S("DESIGNATION")).AsString(), ds.FieldByName(S("ID")).AsInteger());
  ChoisirDonnee(combo, 2);
}

QDate DateDe(const TZyldateEdit* e) { return e->Date().toQDate(); }

// Either day may be invalid here; callers that need a complete period go through PeriodeExigee.
Absences::Periode PeriodeDe(const TZylDateBetweenPanel* p) { return {DateDe(p->EditDebut()), DateDe(p->EditFin())}; }

// A period must have both its days.
Absences::Periode PeriodeExigee(const TZylDateBetweenPanel* p) {
  const Absences::Periode periode = PeriodeDe(p);
  // Callers rely on this throw rather than on a return value, so no statement or computation
  // starts with a day missing.
  if (!periode.debut.isValid() || !periode.fin.isValid()) throw Error(S("Veuillez saisir la période"));
  return periode;
}

// The named lock of a preview, taken at construction and released on every
// way out.
class VerrouApercu {
public:
  // The row is added before Acquire, which has to know what it locks. A refusal is kept in pris_
  // instead of being thrown, so the caller must test Pris() before it reads or computes.
  VerrouApercu(const QString& nom, const QString& table) : lock_(nom, GlobalSQLConnection()) {
    lock_.AddLockRow(table, S("0"));
    pris_ = lock_.Acquire();
  }
  // Releases only what this object acquired, so a refused preview leaves the holder's lock alone.
  // As a local of VisualiserClick it lives until that method ends, which keeps the lock held while
  // the report runs and frees it when an exception unwinds.
  ~VerrouApercu() {
    if (pris_) lock_.Release();
  }
  bool Pris() const { return pris_; }

private:
  TLock lock_;
  bool pris_ = false;
};

// The progress window of a computation, closed on every way out.
struct ProgressionCalcul {
  // Opens the window at once with no maximum, then plugs it into the computation: Etape changes
  // the text and the maximum, Pas moves the position. Both callbacks stay in the computation after
  // this object is gone, which works because they hold the owner's pointer and nothing of this
  // object.
  explicit ProgressionCalcul(QWidget* owner, TCalculAbsences& c) {
    TFProgress::ShowProgress(owner, kMessageCreationEtat, S("Annulation en cours"), 0, 0, true);
    c.Etape = [owner](const QString& texte, int maximum) {
      TFProgress::ShowProgress(owner, texte, S("Annulation en cours"), 0, maximum, maximum > 0);
    };
    c.Pas = [](int position) {
      TFProgress::SetPosition(position);
      // The answer is false once the user has cancelled, which is how the computation learns of
      // it.
      return !TFProgress::IsCanceled();
    };
  }
  ~ProgressionCalcul() { TFProgress::CloseProgress(); }
};

// Enables the radio buttons whose caption is in `captions`.
void ActiverTris(TZylRadioGroup* g, const QStringList& captions, bool actif) {
  // Buttons are matched by their exact caption, and those not listed keep their state, so two
  // calls can apply different conditions to different sorts. The selected button is not moved: a
  // caller that disables the current sort must also change ItemIndex.
  for (QRadioButton* b : g->findChildren<QRadioButton*>())
    if (captions.contains(b->text())) b->setEnabled(actif);
}

QString TexteCombo(const char* libelle, const QComboBox* c) { return S(libelle) + c->currentText(); }

// The computation keeps its decisions in ABSENCES: under the individuals'
// files right, or the imports' function (the Pronote exchange computes and
// sends them).
bool DroitDecisions(ActionDroit action) {
  // The import function is enough by itself; the action asked for counts only for a user without
  // it.
  return FonctionAccordee(FonctionImport) || DroitAccorde(DomaineFicheIndiv, action);
}
// Checked, and named to the data layer for the computation (it adds and
// removes its decisions): the add of the individuals' files.
void ExigerDroitDecisions(std::optional<ActionEnCours>& action) {
  // Built inside the caller's optional so that it lasts until the caller's preview ends; a local
  // here would be gone before the computation starts. It stays empty for a user who has the import
  // function.
  if (!FonctionAccordee(FonctionImport)) action.emplace(DomaineFicheIndiv, ActionDroit::Ajouter);
}

}  // namespace

// ============================================================ "Absences" of the database

TFEtatPassagesAbsences::TFEtatPassagesAbsences(QWidget* parent) : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassagesAbsences"));
  auto* l = LigneDivers(Divers);
  DatePanel = PanneauDates(Divers, "r_absence_repas.jour");
  LabelRepas = new QLabel(S("Repas"), Divers);
  ComboBoxRepas = new QComboBox(Divers);
  ComboBoxRepas->setObjectName(S("ComboBoxRepas"));
  CheckBoxDetail = Case(Divers, "Données détaillées", "CheckBoxDetail");
  // Ticked before the signals are connected, so no handler runs during construction; FormShow
  // applies the state of the boxes.
  CheckBoxDetail->setChecked(true);
  CheckBoxCumul = Case(Divers, "Données cumulées", "CheckBoxCumul");
  l->addWidget(DatePanel);
  l->addWidget(LabelRepas);
  l->addWidget(ComboBoxRepas);
  l->addWidget(CheckBoxDetail);
  l->addWidget(CheckBoxCumul);
  l->addStretch(1);
  // The index of the chosen button is handed to RequeteAbsenceRepas as its sort, and
  // CheckBoxesClick counts on positions 4 and 5 of this same list, so a reordering of the list
  // affects both.
  ajouterTris(TrisAbsencesRepas());
  RadioGroup->SetColumns(3);
  RemplirRepas(ComboBoxRepas, true);
  connect(CheckBoxDetail, &QCheckBox::toggled, this, [this] { CheckBoxesClick(); });
  connect(CheckBoxCumul, &QCheckBox::toggled, this, [this] { CheckBoxesClick(); });
  SetService(1);
}

// The title set here is more than a caption: the preview passes it as the lock's name and prints
// it as "Title".
void TFEtatPassagesAbsences::SetService(int service) {
  service_ = service;
  setWindowTitle(CaptionAbsencesRepas(service));
}

void TFEtatPassagesAbsences::FormShow() {
  TFEtatPassagesListes::FormShow();
  CheckBoxesClick();
}

// Sorts 4 and 5 need the detailed rows. When the detail is unticked they are disabled, and a
// selection resting on one of them goes back to 0, since disabling a button does not deselect it.
void TFEtatPassagesAbsences::CheckBoxesClick() {
  const bool detail = CheckBoxDetail->isChecked();
  ActiverTris(RadioGroup, {TrisAbsencesRepas()[4].first, TrisAbsencesRepas()[5].first}, detail);
  if (!detail) RadioGroup->SetItemIndex(TriAbsencesSansDetail(RadioGroup->ItemIndex()));
}

Requete TFEtatPassagesAbsences::RequeteCourante() const {
  return RequeteAbsenceRepas(service_, PeriodeExigee(DatePanel), ConditionsListes(),
                             ComboBoxRepas->currentData().toInt(), RadioGroup->ItemIndex());
}

void TFEtatPassagesAbsences::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  VerrouApercu verrou(windowTitle(), kVerrouHAcces);
  if (!verrou.Pris()) {
    AfficheMessage(kDonneesVerrouillees);
    return;
  }
  // The statement is built with the lock already taken, so a missing day throws at this point; the
  // destructor of verrou then releases the lock.
  RequeteCourante().Appliquer(Data);
  Report& etat = ChargerEtat(ModelesAbsences::Absences);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Service"), service_);
  etat.setVariableIfDeclared(S("Detail"), CheckBoxDetail->isChecked());
  etat.setVariableIfDeclared(S("Cumul"), CheckBoxCumul->isChecked());
  // The template is shared with the computed "Absences", which sets this to true when only totals
  // at or above a minimum are wanted. This window has no such minimum.
  etat.setVariableIfDeclared(S("CumulAbsence"), false);
  etat.setVariableIfDeclared(S("Selections"), TexteSelections(LibellesListes() << TexteCombo("Repas : ", ComboBoxRepas)
                                                                              << DatePanel->GetSelectionLabel(QString())));
  MontrerDonnees(etat, Data);
}

// ============================================================ "Absences" computed

TFEtatPassagesAbsences2::TFEtatPassagesAbsences2(QWidget* parent) : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassagesAbsences2"));
  setWindowTitle(S("Absences"));
  resize(720, 560);
  auto* g = new QGridLayout(Divers);
  g->setContentsMargins(0, 0, 0, 0);
  DatePanel = PanneauDates(Divers, "PASSAGE.jour");
  LabelRepas = new QLabel(S("Repas "), Divers);
  LabelRepas->setObjectName(S("LabelRepas"));
  ComboBoxRepas = new QComboBox(Divers);
  ComboBoxRepas->setObjectName(S("ComboBoxRepas"));
  ComboPrestation = new QComboBox(Divers);
  ComboPrestation->setObjectName(S("ComboPrestation"));
  // Whether this combo is hidden is also the record of the mode: CheckBoxesClick and Parametres
  // read its visibility to tell a choice by prestation from a choice by meal.
  ComboPrestation->setVisible(false);
  CheckBoxPrestation = Case(Divers, "Prestation", "CheckBoxPrestation");
  CheckBoxDetail = Case(Divers, "Données détaillées", "CheckBoxDetail");
  CheckBoxDetail->setChecked(true);
  CheckBoxCumul = Case(Divers, "Données cumulées", "CheckBoxCumul");
  LabelNAbsences = new QLabel(Divers);
  LabelNAbsences->setObjectName(S("LabelNAbsences"));
  // Parametres converts this text even while the field is hidden, so it has to start with a valid
  // number.
  EditNAbsences = new QLineEdit(S("1"), Divers);
  EditNAbsences->setObjectName(S("EditNAbsences"));
  EditNAbsences->setMaximumWidth(50);
  CheckBoxPronote = Case(Divers, "Que les individus référencés dans Pronote", "CheckBoxPronote");
  g->addWidget(DatePanel, 0, 0, 1, 2);
  g->addWidget(LabelRepas, 0, 2);
  g->addWidget(ComboBoxRepas, 0, 3);
  g->addWidget(ComboPrestation, 0, 4);
  g->addWidget(CheckBoxPrestation, 0, 5);
  g->addWidget(CheckBoxDetail, 1, 0);
  g->addWidget(CheckBoxCumul, 1, 1);
  g->addWidget(LabelNAbsences, 1, 2, 1, 3);
  g->addWidget(EditNAbsences, 1, 5);
  g->addWidget(CheckBoxPronote, 2, 0, 1, 4);
  g->setColumnStretch(6, 1);
  // Created without a parent; addTab gives it to the tab widget, which then owns and deletes it.
  FrameSelectOneIndividuLittle1 = new TFrameSelectIndiv;
  FrameSelectOneIndividuLittle1->setObjectName(S("FrameSelectOneIndividuLittle1"));
  PageControl->addTab(FrameSelectOneIndividuLittle1, S("Individu"));
  ajouterTris(TrisAbsences());
  RadioGroup->SetColumns(3);
  RemplirRepas(ComboBoxRepas, true);
  connect(CheckBoxDetail, &QCheckBox::toggled, this, [this] { CheckBoxesClick(); });
  // Uses clicked where the two other boxes use toggled: only a user's click on the totals removes
  // the detail, not a change made by code.
  connect(CheckBoxCumul, &QCheckBox::clicked, this, [this] { CheckBoxCumulClick(); });
  connect(CheckBoxPrestation, &QCheckBox::toggled, this, [this] { CheckBoxPrestationClick(); });
  CheckBoxesClick();
}

void TFEtatPassagesAbsences2::purgerDecisions() {
  // The decisions are asked again by the first preview of each opening
  // (opening the window changes nothing); the ones sent to Pronote stay, and
  // nothing goes while another workstation computes, nor under a profile
  // that may not delete them.
  if (PurgeFaite) return;
  // Without a connection or the right to delete, the flag stays false and the preview goes on with
  // the decisions already stored; the next preview tries again.
  if (SqlConnection* c = GlobalSQLConnection(); c != nullptr && DroitDecisions(ActionDroit::Supprimer)) {
    try {
      PurgeFaite = TCalculAbsences::PurgerDecisions(*c, S("Absences"));
    } catch (const std::exception&) {
      // A purge that fails does not stop the preview. The flag stays false, so the next preview
      // makes another attempt.
      PurgeFaite = false;
    }
  }
}

TFEtatPassagesAbsences2::~TFEtatPassagesAbsences2() = default;

void TFEtatPassagesAbsences2::SetService(int service) {
  service_ = service;
  setWindowTitle(CaptionAbsences(service));
}

// The widgets are the only store for these values: a caller that sets Pronote or the days changes
// what the user sees and what Parametres reads.
bool TFEtatPassagesAbsences2::GetPronote() const { return CheckBoxPronote->isChecked(); }
void TFEtatPassagesAbsences2::SetPronote(bool pronote) { CheckBoxPronote->setChecked(pronote); }
QDate TFEtatPassagesAbsences2::GetDateDebut() const { return DateDe(DatePanel->EditDebut()); }
void TFEtatPassagesAbsences2::SetDateDebut(const QDate& d) { DatePanel->EditDebut()->SetDate(DateTime::fromQDate(d)); }
QDate TFEtatPassagesAbsences2::GetDateFin() const { return DateDe(DatePanel->EditFin()); }
void TFEtatPassagesAbsences2::SetDateFin(const QDate& d) { DatePanel->EditFin()->SetDate(DateTime::fromQDate(d)); }

int TFEtatPassagesAbsences2::GetIndividuSelectionne() { return FrameSelectOneIndividuLittle1->GetIdIndividu(); }

// Reloads the combo from the current service_, which must be set beforehand. Clearing loses the
// earlier choice, and the first prestation read becomes the current one.
void TFEtatPassagesAbsences2::chargerPrestations() {
  ComboPrestation->clear();
  // The returned dataset is read-only, while the loop has to move the cursor, so the rows are
  // walked through GetDataSetSelect instead.
  const TZylClientDataSet& ds =
      OuvrirRequete(S("select id,designation from PRESTATION where service=") + QString::number(service_));
  TZylClientDataSet& q = GetDataSetSelect();
  Q_UNUSED(ds);
  for (q.First(); !q.Eof(); q.Next())
    ComboPrestation->addItem(q.FieldByName(S("designation")).AsString(), q.FieldByName(S("id")).AsInteger());
  // This is the common selection dataset, so it is closed as soon as its rows are copied into the
  // combo.
  q.Close();
}

void TFEtatPassagesAbsences2::FormShow() {
  TFEtatPassagesListes::FormShow();
  setWindowTitle(CaptionAbsences(service_));
  CheckBoxesClick();
  // Service 3 is chosen by prestation alone: the meal combo and the box that switches between the
  // two modes disappear. The meal sort is disabled here, and CheckBoxesClick keeps it so later
  // through its own test of service_.
  if (service_ == 3) {
    chargerPrestations();
    LabelRepas->setText(S("Prestation "));
    ComboPrestation->setVisible(true);
    ComboBoxRepas->setVisible(false);
    CheckBoxPrestation->setVisible(false);
    ActiverTris(RadioGroup, {TrisAbsences()[4].first}, false);
  }
}

void TFEtatPassagesAbsences2::CheckBoxesClick() {
  const bool detail = CheckBoxDetail->isChecked();
  // isVisibleTo tells whether the combo would show once the window does. isVisible would answer
  // false while the window is still closed, as when the constructor calls this method.
  const bool prestation = ComboPrestation->isVisibleTo(this);
  // The meal sort needs detailed rows chosen by meal. With service 1, the detail ticked and a
  // prestation chosen, sort 4 is disabled while sort 5 stays available.
  ActiverTris(RadioGroup, {TrisAbsences()[4].first}, detail && service_ != 3 && !prestation);
  ActiverTris(RadioGroup, {TrisAbsences()[5].first}, detail);
  if (!detail) RadioGroup->SetItemIndex(TriAbsencesSansDetail(RadioGroup->ItemIndex()));
  // The minimum applies to totals shown alone. Parametres computes cumulSeul from the same two
  // boxes, so the two conditions must change together or the field would be shown without being
  // used.
  const bool minimum = CheckBoxCumul->isChecked() && !detail;
  EditNAbsences->setVisible(minimum);
  LabelNAbsences->setVisible(minimum);
  LabelNAbsences->setText(minimum ? kLibelleMinimum : QString());
}

void TFEtatPassagesAbsences2::CheckBoxCumulClick() {
  // A click on the totals with the detail ticked leaves the totals alone. setChecked emits
  // toggled, which runs CheckBoxesClick; with the detail already off there is no signal, hence the
  // direct call. The user can tick the detail again afterwards to have both.
  if (CheckBoxDetail->isChecked()) CheckBoxDetail->setChecked(false);  // re-applies the boxes
  else CheckBoxesClick();
}

void TFEtatPassagesAbsences2::CheckBoxPrestationClick() {
  if (CheckBoxPrestation->isChecked()) {
    chargerPrestations();
    LabelRepas->setText(S("Prestation "));
    ComboPrestation->setVisible(true);
    ComboBoxRepas->setVisible(false);
    // The meal sort has no meaning for a prestation and is about to be disabled, so the selection
    // leaves it first.
    if (RadioGroup->ItemIndex() == 4) RadioGroup->SetItemIndex(0);
  } else if (service_ == 1) {
    // Going back to meals is limited to service 1. Service 3 keeps its prestation combo, because
    // FormShow has removed the choice by meal there.
    ComboPrestation->setVisible(false);
    ComboBoxRepas->setVisible(true);
    LabelRepas->setText(S("Repas "));
  }
  // Comes last because it reads the visibility of ComboPrestation that the branches above have
  // just changed.
  CheckBoxesClick();
}

TCalculAbsences::Parametres TFEtatPassagesAbsences2::Parametres() const {
  TCalculAbsences::Parametres p;
  p.mode = TCalculAbsences::Mode::Absences;
  p.service = service_;
  const Absences::Periode periode = PeriodeExigee(DatePanel);
  p.debut = periode.debut;
  p.fin = periode.fin;
  // "Tous" gives 1, 2, 3 and 4, while a single meal such as 2 gives a list holding just 2.
  p.repas = RepasDuChoix(ComboBoxRepas->currentData().toInt());
  // 0 means that no prestation was chosen, and the computation then goes by the meals. An empty
  // prestation combo gives 0 as well.
  p.prestation = ComboPrestation->isVisibleTo(this) ? ComboPrestation->currentData().toInt() : 0;
  p.selection.conditionsListes = ConditionsListes();
  p.selection.individu = FrameSelectOneIndividuLittle1->GetIdIndividu();
  p.selection.pronote = CheckBoxPronote->isChecked();
  p.cumulSeul = CheckBoxCumul->isChecked() && !CheckBoxDetail->isChecked();
  bool ok = true;
  // Spaces around the number are accepted, so " 3 " gives 3. An empty or non-numeric text throws,
  // even when the field is hidden and the minimum will not be used.
  p.minimum = EditNAbsences->text().trimmed().toInt(&ok);
  if (!ok) throw Error(S("'") + EditNAbsences->text() + S("' n'est pas une valeur entière correcte"));
  return p;
}

void TFEtatPassagesAbsences2::VisualiserClick() {
  std::optional<ActionEnCours> action;
  ExigerDroitDecisions(action);  // before the lock and any decision
  TFModelEtat::VisualiserClick();
  // Read before the purge and the lock, so a missing day or a wrong minimum is reported before any
  // decision is removed.
  const TCalculAbsences::Parametres p = Parametres();
  // Must precede the computation: run after it, the purge could remove decisions that Calculer has
  // just stored.
  purgerDecisions();
  VerrouApercu verrou(windowTitle(), kVerrouAbsences);
  if (!verrou.Pris()) {
    AfficheMessage(kDonneesVerrouillees);
    return;
  }
  // Replaces the result of the preceding preview. It is kept in the window because the failure
  // count is read from it after the report.
  Calcul = std::make_unique<TCalculAbsences>(*GlobalSQLConnection());
  // Runs before ProgressionCalcul is built, so an Etape or Pas set by this hook is replaced by
  // those of the progress window.
  if (PreparerCalcul) PreparerCalcul(*Calcul);
  {
    // The inner block closes the progress window before the report opens, and also when Calculer
    // throws.
    ProgressionCalcul progression(this, *Calcul);
    Calcul->Calculer(p);
  }
  // Outside the totals-alone mode the threshold is 0, so the number left in the hidden field has
  // no effect. ItemIndex is bounded because a group without a selected button gives -1, which
  // becomes sort 0.
  Calcul->RemplirAbsences(Lignes, p.cumulSeul ? p.minimum : 0, TrisAbsences()[qBound(0, RadioGroup->ItemIndex(), 5)].second);
  Report& etat = ChargerEtat(ModelesAbsences::Absences);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Service"), service_);
  etat.setVariableIfDeclared(S("Detail"), CheckBoxDetail->isChecked());
  etat.setVariableIfDeclared(S("Cumul"), CheckBoxCumul->isChecked());
  etat.setVariableIfDeclared(S("CumulAbsence"), p.cumulSeul);
  // The label follows the parameter really used, not the visible combo: with an empty prestation
  // list p.prestation is 0 and the meal is printed.
  const QString combo = p.prestation > 0 ? TexteCombo("Prestation : ", ComboPrestation)
                                         : TexteCombo("Repas : ", ComboBoxRepas);
  QString selections;
  // For one individual the lists of the other pages are ignored, so the heading prints the name in
  // their place.
  if (p.selection.individu != 0) {
    const TIndivInfo& i = FrameSelectOneIndividuLittle1->IndivInfo();
    selections = S("Sélections\r\n Individu :") + i.nom + S(" ") + i.prenom + S("\r\n") + combo + S("\r\n") +
                 DatePanel->GetSelectionLabel(QString());
  } else {
    selections = TexteSelections(LibellesListes() << combo << DatePanel->GetSelectionLabel(QString()));
  }
  etat.setVariableIfDeclared(S("Selections"), selections);
  // The report and the export both receive the address of Lignes, which therefore belongs to the
  // window and not to this method.
  etat.bindDataset(S("main"), &Lignes);
  SetExportDataSet(&Lignes);
  AfficherTempsExecution();
  RunReport(this, Lignes, etat);
  // Decisions the engine could not take are not absences: they are told.
  if (Calcul->Echecs > 0) AfficheMessage(MessageDecisionsEnEchec(Calcul->Echecs, Calcul->PremierEchec));
}

// ============================================================ "Absences longues" computed

TFEtatPassagesAbsencesLongues2::TFEtatPassagesAbsencesLongues2(QWidget* parent) : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassagesAbsencesLongues2"));
  setWindowTitle(S("Absences longues"));
  auto* l = LigneDivers(Divers);
  DatePanel = PanneauDates(Divers, "PASSAGE.jour");
  ComboBoxRepas = new QComboBox(Divers);
  ComboBoxRepas->setObjectName(S("ComboBoxRepas"));
  // The minimum is inclusive: with 14, a run of 13 absences is left out and a run of 14 is
  // printed.
  EditMaxAbsences = new QLineEdit(S("14"), Divers);
  EditMaxAbsences->setObjectName(S("EditMaxAbsences"));
  EditMaxAbsences->setMaximumWidth(50);
  l->addWidget(DatePanel);
  l->addWidget(new QLabel(S("Repas "), Divers));
  l->addWidget(ComboBoxRepas);
  l->addWidget(new QLabel(kLibelleMinimumLongues, Divers));
  l->addWidget(EditMaxAbsences);
  l->addStretch(1);
  ajouterTris(TrisAbsencesLongues());
  RadioGroup->SetColumns(3);
  // Even with "Tous", runs are counted separately for each meal: an absence at one meal does not
  // lengthen the run of another.
  RemplirRepas(ComboBoxRepas, true);
}

TFEtatPassagesAbsencesLongues2::~TFEtatPassagesAbsencesLongues2() = default;

void TFEtatPassagesAbsencesLongues2::FormShow() {
  TFEtatPassagesListes::FormShow();
  setWindowTitle(CaptionAbsencesLongues());
}

// The service is fixed at 1, and prestation, individual and Pronote keep their defaults, since
// this window has no control for them. The minimum is checked before the period, so a wrong number
// is the first error told.
TCalculAbsences::Parametres TFEtatPassagesAbsencesLongues2::Parametres() const {
  TCalculAbsences::Parametres p;
  p.mode = TCalculAbsences::Mode::Longues;
  p.service = 1;
  bool ok = true;
  p.minimum = EditMaxAbsences->text().trimmed().toInt(&ok);
  if (!ok) throw Error(S("'") + EditMaxAbsences->text() + S("' n'est pas une valeur entière correcte"));
  const Absences::Periode periode = PeriodeExigee(DatePanel);
  p.debut = periode.debut;
  p.fin = periode.fin;
  p.repas = RepasDuChoix(ComboBoxRepas->currentData().toInt());
  p.selection.conditionsListes = ConditionsListes();
  return p;
}

void TFEtatPassagesAbsencesLongues2::VisualiserClick() {
  std::optional<ActionEnCours> action;
  ExigerDroitDecisions(action);  // before the lock and any decision
  TFModelEtat::VisualiserClick();
  const TCalculAbsences::Parametres p = Parametres();
  // The name differs from that of the computed "Absences", as it comes from the title, but the row
  // locked is the same one of ABSENCES, the table in which both computations keep their decisions.
  VerrouApercu verrou(windowTitle(), kVerrouAbsences);
  if (!verrou.Pris()) {
    AfficheMessage(kDonneesVerrouillees);
    return;
  }
  Calcul = std::make_unique<TCalculAbsences>(*GlobalSQLConnection());
  if (PreparerCalcul) PreparerCalcul(*Calcul);
  {
    ProgressionCalcul progression(this, *Calcul);
    Calcul->Calculer(p);
  }
  // No minimum is passed, unlike RemplirAbsences: it already went to Calculer in the parameters.
  // The five sorts take the indexes 0 to 4, and no selection falls back to 0.
  Calcul->RemplirAbsencesLongues(Lignes, TrisAbsencesLongues()[qBound(0, RadioGroup->ItemIndex(), 4)].second);
  Report& etat = ChargerEtat(ModelesAbsences::AbsencesLongues);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Service"), 1);
  etat.setVariableIfDeclared(S("Selections"),
                             TexteSelections(LibellesListes() << TexteCombo("Repas : ", ComboBoxRepas)
                                                              << DatePanel->GetSelectionLabel(QString())));
  etat.bindDataset(S("main"), &Lignes);
  SetExportDataSet(&Lignes);
  AfficherTempsExecution();
  RunReport(this, Lignes, etat);
  // Told after the report, which is shown in spite of the decisions that failed.
  if (Calcul->Echecs > 0) AfficheMessage(MessageDecisionsEnEchec(Calcul->Echecs, Calcul->PremierEchec));
}

// ============================================================ the older "Absences longues"

TFEtatPassagesAbsencesLongues::TFEtatPassagesAbsencesLongues(QWidget* parent) : TFEtatPassagesListes(parent) {
  setObjectName(S("FEtatPassagesAbsencesLongues"));
  setWindowTitle(S("Absences longues"));
  auto* l = LigneDivers(Divers);
  DatePanel = PanneauDates(Divers, "r_absence_longue.debut_absence");
  ComboBoxRepas = new QComboBox(Divers);
  ComboBoxRepas->setObjectName(S("ComboBoxRepas"));
  l->addWidget(DatePanel);
  l->addWidget(new QLabel(S("Repas "), Divers));
  l->addWidget(ComboBoxRepas);
  l->addStretch(1);
  ajouterTris(TrisAbsencesLonguesAnciennes());
  RadioGroup->SetColumns(3);
}

void TFEtatPassagesAbsencesLongues::FormShow() {
  TFEtatPassagesListes::FormShow();
  // For another service the title stays "Absences longues", as the constructor set it.
  if (service_ == 1) setWindowTitle(CaptionAbsencesLongues());
  // Filled at each showing, so an earlier choice of meal is not kept. "Tous" is not offered: the
  // statement receives the id of one meal, or 0 when the combo is empty.
  RemplirRepas(ComboBoxRepas, false);
}

Requete TFEtatPassagesAbsencesLongues::RequeteCourante() const {
  return RequeteAbsenceLongue(service_, PeriodeExigee(DatePanel), ComboBoxRepas->currentData().toInt(),
                              ConditionsListes(), RadioGroup->ItemIndex());
}

void TFEtatPassagesAbsencesLongues::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // Released on every way out: a failing query left it held.
  VerrouApercu verrou(windowTitle(), kVerrouHAcces);
  if (!verrou.Pris()) {
    AfficheMessage(kDonneesVerrouillees);
    return;
  }
  RequeteCourante().Appliquer(Data);
  Report& etat = ChargerEtat(ModelesAbsences::AbsencesLongues);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Service"), service_);
  etat.setVariableIfDeclared(S("Selections"),
                             TexteSelections(LibellesListes() << TexteCombo("Repas : ", ComboBoxRepas)
                                                              << DatePanel->GetSelectionLabel(QString())));
  MontrerDonnees(etat, Data);
}

// ============================================================ theoretical attendance

TFEtatTheorique::TFEtatTheorique(bool bilan, QWidget* parent) : TFEtatPassagesListes(parent), bilan_(bilan) {
  // Has to be set before SetService at the end of the constructor, which builds the title from it.
  base_ = bilan ? S("Bilan théorique") : S("Liste théorique");
  auto* g = new QGridLayout(Divers);
  g->setContentsMargins(0, 0, 0, 0);
  RadioButtonJour = new QRadioButton(S("Jour"), Divers);
  RadioButtonJour->setObjectName(S("RadioButtonJour"));
  RadioButtonDate = new QRadioButton(S("Date"), Divers);
  RadioButtonDate->setObjectName(S("RadioButtonDate"));
  ComboJour = new QComboBox(Divers);
  ComboJour->setObjectName(S("ComboJour"));
  // The items run from Monday to Sunday, so index + 1 is the weekday. Choix and DMIdateEditChange
  // convert by this arithmetic without looking at the item data, so the order must not change.
  for (int w = 1; w <= 7; ++w) ComboJour->addItem(NomJourSemaine(w), w);
  DMIdateEdit = new TZyldateEdit(Divers);
  DMIdateEdit->setObjectName(S("DMIdateEdit"));
  ComboRepas = new QComboBox(Divers);
  ComboRepas->setObjectName(S("ComboRepas"));
  g->addWidget(RadioButtonJour, 0, 0);
  g->addWidget(ComboJour, 0, 1);
  g->addWidget(RadioButtonDate, 1, 0);
  g->addWidget(DMIdateEdit, 1, 1);
  g->addWidget(new QLabel(S("Repas"), Divers), 0, 3);
  g->addWidget(ComboRepas, 0, 4);
  // The period button, its dates and the regime box exist for the summary alone; code shared with
  // the list must test bilan_ or the pointer before using them.
  if (bilan) {
    RadioButtonPeriode = new QRadioButton(S("Période"), Divers);
    RadioButtonPeriode->setObjectName(S("RadioButtonPeriode"));
    DatePanel = PanneauDates(Divers, "ACCES_INDIVIDU.jour");
    CheckBoxRegime = Case(Divers, "Afficher les totaux par régime", "CheckBoxRegime");
    g->addWidget(RadioButtonPeriode, 2, 0);
    g->addWidget(DatePanel, 2, 1, 1, 3);
    g->addWidget(CheckBoxRegime, 1, 3, 1, 2);
    connect(RadioButtonPeriode, &QRadioButton::clicked, this, [this] { RadioButtonPeriodeClick(); });
    // The summary has no status page and no sort; its button stays at the right.
    PageControl->removeTab(3);
    // Hidden but not removed, because Choix still reads its ItemIndex.
    RadioGroup->setVisible(false);
    // setAlignment answers true only for the layout that directly holds the button, so the layouts
    // are tried in turn until one accepts.
    for (QLayout* l : findChildren<QLayout*>())
      if (l->setAlignment(Visualiser, Qt::AlignRight | Qt::AlignBottom)) break;
  } else {
    ajouterTris(TrisListeTheorique());
    RadioGroup->SetColumns(3);
  }
  g->setColumnStretch(5, 1);
  // clicked is not emitted by the setChecked(true) below, so nothing runs during construction;
  // FormShow calls the matching handler itself.
  connect(RadioButtonJour, &QRadioButton::clicked, this, [this] { RadioButtonJourClick(); });
  connect(RadioButtonDate, &QRadioButton::clicked, this, [this] { RadioButtonDateClick(); });
  // Both events are needed for the weekday to follow the date, whether it is picked in the
  // calendar or typed.
  DMIdateEdit->OnCloseUp = [this] { DMIdateEditChange(); };
  DMIdateEdit->OnExit = [this] { DMIdateEditChange(); };
  RadioButtonJour->setChecked(true);
  SetService(1);
}

void TFEtatTheorique::SetService(int service) {
  service_ = service;
  setWindowTitle(CaptionTheorique(base_, service));
}

void TFEtatTheorique::FormShow() {
  TFEtatPassagesListes::FormShow();
  DMIdateEdit->SetDate(DateTime::fromQDate(QDate::currentDate()));
  RemplirRepas(ComboRepas, false);
  // Inserted after RemplirRepas, which empties the combo. Its data 0 is the value ChoixTheorique
  // reads as "no meal", and only the wording differs between the two windows.
  ComboRepas->insertItem(0, bilan_ ? S("repas non défini") : S("repas non filtré"), 0);
  ChoisirDonnee(ComboRepas, 2);
  // The second branch also serves a window shown again with "Période" chosen: it aligns the
  // weekday with today's date, then displayType hides both controls.
  if (RadioButtonJour->isChecked()) RadioButtonJourClick();
  else RadioButtonDateClick();
  displayType();
}

// The list returns at once because RadioButtonPeriode and DatePanel are created only for the
// summary. In the summary the period's dates replace both the weekday and the single date.
void TFEtatTheorique::displayType() {
  if (!bilan_) return;
  const bool periode = RadioButtonPeriode->isChecked();
  DatePanel->setVisible(periode);
  DMIdateEdit->setVisible(!periode);
  ComboJour->setVisible(!periode);
}

// The date is disabled but keeps its value, which Choix still copies; it is c.choix that tells
// which of the two counts.
void TFEtatTheorique::RadioButtonJourClick() {
  ComboJour->setEnabled(true);
  DMIdateEdit->setEnabled(false);
  displayType();
}

// The weekday combo becomes a display of the date's weekday, so it is aligned at once and not only
// at the next change of date.
void TFEtatTheorique::RadioButtonDateClick() {
  ComboJour->setEnabled(false);
  DMIdateEdit->setEnabled(true);
  DMIdateEditChange();
  displayType();
}

// The enabled states are left alone since both controls are hidden; the handlers of "Jour" and
// "Date" set them again on the way back.
void TFEtatTheorique::RadioButtonPeriodeClick() { displayType(); }

// An invalid date leaves the weekday as it was. For Thursday 6 March 2025, JourSemaineIso gives 4
// and the combo goes to index 3, "jeudi".
void TFEtatTheorique::DMIdateEditChange() {
  const QDate d = DateDe(DMIdateEdit);
  if (d.isValid()) ComboJour->setCurrentIndex(JourSemaineIso(d) - 1);
}

ChoixTheorique TFEtatTheorique::Choix() const {
  ChoixTheorique c;
  c.service = service_;
  // The list has no period button, hence the null test; there the choice is between "Date" and
  // "Jour".
  c.choix = RadioButtonPeriode != nullptr && RadioButtonPeriode->isChecked() ? ChoixJour::Periode
            : RadioButtonDate->isChecked()                                    ? ChoixJour::Date
                                                                              : ChoixJour::Jour;
  c.jourSemaine = ComboJour->currentIndex() + 1;
  c.date = DateDe(DMIdateEdit);
  // The period is demanded only when chosen, so empty dates in the hidden panel do not block a
  // preview by day or date.
  if (c.choix == ChoixJour::Periode) c.periode = PeriodeExigee(DatePanel);
  c.repas = ComboRepas->currentData().toInt();
  // The positions are fixed: establishments 0, divisions 1, regimes 2, statuses 3. An empty
  // condition must keep its place, or the indexes below would pick the wrong list.
  const QStringList l = ConditionsListes();
  // The summary: establishments, regimes and divisions; the list every page.
  c.conditions = bilan_ ? QStringList{l[0], l[2], l[1]} : l;
  c.tri = RadioGroup->ItemIndex();
  return c;
}

// Reads the controls again through Choix, so it too throws on an incomplete period. A period
// prints as "Période : du 03/03/2025 au 07/03/2025".
QString TFEtatTheorique::LibelleJour() const {
  const ChoixTheorique c = Choix();
  if (c.choix == ChoixJour::Periode)
    return S("Période : du ") + c.periode.debut.toString(S("dd/MM/yyyy")) + S(" au ") +
           c.periode.fin.toString(S("dd/MM/yyyy"));
  if (c.choix == ChoixJour::Jour) return S("Jour ") + ComboJour->currentText();
  return S("Date ") + DateLongue(c.date);
}

TFEtatPassagesBilanTheorique::TFEtatPassagesBilanTheorique(QWidget* parent) : TFEtatTheorique(true, parent) {
  setObjectName(S("FEtatPassagesBilanTheorique"));
}

bool TFEtatPassagesBilanTheorique::Charger() {
  const ChoixTheorique c = Choix();
  const Requete r = RequeteBilanTheorique(c);
  // The dataset is rebuilt at each preview; without Close and Clear, the second one would add the
  // same five fields again.
  Lignes.Close();
  auto& d = Lignes.FieldDefs();
  d.Clear();
  d.Add(S("jour"), FieldType::DateTime);
  d.Add(S("repas"), FieldType::String, 50);
  d.Add(S("regime"), FieldType::String, 50);
  d.Add(S("individu"), FieldType::Integer);
  // Ten characters are enough for the longest weekday names, such as "mercredi" with eight.
  d.Add(S("joursem"), FieldType::String, 10);
  Lignes.CreateDataSet();
  // Tested only after CreateDataSet, so that the caller can bind an empty but open dataset when
  // the period holds no weekday.
  if (r.sql.isEmpty()) return false;
  r.Appliquer(Data);
  Data.Open();
  for (Data.First(); !Data.Eof(); Data.Next()) {
    Lignes.Append();
    // Cut to the day and stored at midnight, so rows of one day carry the same value whatever time
    // the database returns.
    const QDate jour = Data.FieldByName(S("jour")).AsDateTime().toQDate();
    Lignes.FieldByName(S("jour")).SetValue(QDateTime(jour, QTime(0, 0)));
    Lignes.FieldByName(S("repas")).SetValue(Data.FieldByName(S("REPAS")).AsString());
    Lignes.FieldByName(S("regime")).SetValue(Data.FieldByName(S("REGIME")).AsString());
    Lignes.FieldByName(S("individu")).SetValue(Data.FieldByName(S("INDIVIDU")).AsInteger());
    // "Jour": the weekday chosen, not that of the date field left as it was.
    Lignes.FieldByName(S("joursem"))
        .SetValue(NomJourSemaine(c.choix == ChoixJour::Jour ? c.jourSemaine : JourSemaineIso(jour)));
    Lignes.Post();
  }
  Data.Close();
  // Appending leaves the cursor on the last row; the report must start from the first.
  Lignes.First();
  return true;
}

void TFEtatPassagesBilanTheorique::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // The result is not tested: Lignes exists in both cases, and RunReport deals with an empty one.
  Charger();
  Report& etat = ChargerEtat(ModelesAbsences::BilanTheorique);
  etat.setVariableIfDeclared(S("regime"), CheckBoxRegime->isChecked());
  etat.setVariableIfDeclared(S("joursemaineseul"), RadioButtonJour->isChecked());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  // Written out by hand to leave out the statuses, whose page the summary does not have. The
  // indexes are those Choix uses for the conditions, so the printed text names the lists that were
  // applied.
  const QStringList l = LibellesListes();
  QString selections = S("Sélections\r\n");
  for (const QString& x : {l[0], TexteCombo("Repas : ", ComboRepas), l[2], l[1]}) selections += x + S("\r\n");
  etat.setVariableIfDeclared(S("Selections"), selections + LibelleJour());
  etat.bindDataset(S("main"), &Lignes);
  SetExportDataSet(&Lignes);
  // A period without a weekday has no rows: "Rien à afficher".
  RunReport(this, Lignes, etat);
}

TFEtatPassagesListeTheorique::TFEtatPassagesListeTheorique(QWidget* parent) : TFEtatTheorique(false, parent) {
  setObjectName(S("FEtatPassagesListeTheorique"));
}

void TFEtatPassagesListeTheorique::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // Without a period button the choice that reaches the statement is a weekday or a date.
  RequeteListeTheorique(Choix()).Appliquer(Data);
  Report& etat = ChargerEtat(ModelesAbsences::ListeTheorique);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Selections"),
                             TexteSelections(LibellesListes() << TexteCombo("Repas : ", ComboRepas) << LibelleJour()));
  MontrerDonnees(etat, Data);
}

// Registers the six concrete windows under their class names. TFEtatTheorique is left out, being
// only the base of the last two, which pass it the flag telling summary from list.
void EnregistrerFenetresEtatsAbsences() {
  EnregistrerDialogue<TFEtatPassagesAbsences>("TFEtatPassagesAbsences");
  EnregistrerDialogue<TFEtatPassagesAbsences2>("TFEtatPassagesAbsences2");
  EnregistrerDialogue<TFEtatPassagesAbsencesLongues2>("TFEtatPassagesAbsencesLongues2");
  EnregistrerDialogue<TFEtatPassagesAbsencesLongues>("TFEtatPassagesAbsencesLongues");
  EnregistrerDialogue<TFEtatPassagesBilanTheorique>("TFEtatPassagesBilanTheorique");
  EnregistrerDialogue<TFEtatPassagesListeTheorique>("TFEtatPassagesListeTheorique");
}

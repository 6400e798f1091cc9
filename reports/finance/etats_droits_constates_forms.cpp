/*
 * Puts two report windows on screen that turn the ticked lists into a query, open it and hand the
 * rows to a report template. The statement window first has its calculator write rows under a
 * workstation name, reads them back with old and new totals, shows them, may turn them into the
 * saved set, then deletes what remains. The other window just reads: one SQL text feeds its
 * dataset and, in RO mode, a detail table too. FormShow fills the lists and the click reads them,
 * so FormShow has to run first.
 */
#include "reports/finance/etats_droits_constates_forms.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/table_lignes.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "foundation/ui/dataset_list_box.h"
#include "individuals/selection/selection_frames.h"
#include "reports/frame_list_box_division.h"
#include "reports/framework/disposition_etats.h"
#include "reports/framework/modele_etat_regles.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
using DispositionEtats::Tri;
using ModeleEtat::SansEt;
// Scope guard for the progress window and the wait cursor: the destructor also runs when a
// calculation throws or a query fails. Qt ignores a restore when no override cursor is set, so the
// guard also serves the totals block, which sets none.
struct FinProgression {
  ~FinProgression() {
    TFProgress::CloseProgress();
    QApplication::restoreOverrideCursor();
  }
};
}  // namespace

// ---------------------------------------------------------------- "Droits constatés Zyl"

TFEtatRecettesRestaurationDroitsConstatesZyl::TFEtatRecettesRestaurationDroitsConstatesZyl(QWidget* parent)
    : TFModelEtat(parent), Onglets(this), Individus(std::make_unique<DatasetListBox>()) {
  setObjectName(S("FEtatRecettesRestaurationDroitsConstatesZyl"));
  setWindowTitle(S("Droits constatés. Zyl"));
  SetTag(this, 1);
  Individus->Fieldname = S("INDIVIDU.id");
  Individus->FieldLabel = S("Individus");
  // The frame receives the list owned by the form. Selection() reads the picks from that list, not
  // from the frame.
  SelectMultipleIndividuFrame1 = nomme(new TSelectMultipleIndividuFrame(*Individus), "SelectMultipleIndividuFrame1");
  Onglets.PageControl->addTab(SelectMultipleIndividuFrame1, S("Individus"));
  // VisualiserClick passes the index of the chosen entry to RequeteEtat, so reordering these
  // entries changes which sort each caption gives.
  RadioGroup = Tri({{"Nom/Prénom", "0"}, {"Badge", "1"}, {"Division", "2"}, {"Régime", "3"}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  DispositionEtats::Disposer(this, Onglets.PageControl, RadioGroup, Visualiser);
  resize(900, 460);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

// Defined here because the header merely forward-declares DatasetListBox, and destroying the
// unique_ptr needs the complete type.
TFEtatRecettesRestaurationDroitsConstatesZyl::~TFEtatRecettesRestaurationDroitsConstatesZyl() = default;

// Created at the first call and kept for the life of the form, so a Poste set before the click is
// still there during the run. The global connection is dereferenced and must exist by then;
// FormShow already makes this call.
TDroitsConstatesZyl& TFEtatRecettesRestaurationDroitsConstatesZyl::Calcul() {
  if (!calcul_) calcul_ = std::make_unique<TDroitsConstatesZyl>(*GetGlobalConnection());
  return *calcul_;
}

void TFEtatRecettesRestaurationDroitsConstatesZyl::FormShow() {
  TFModelEtat::FormShow();
  // The title is chosen here and not in the constructor because the Reconstatation property is set
  // after construction.
  setWindowTitle(Reconstatation ? S("Reconstatation Zyl") : S("Droits constatés Zyl"));
  Onglets.Remplir(*this);
  Onglets.PageControl->setCurrentIndex(0);
  if (!Calcul().RegimeSelectUtilisable) AfficheMessage(DroitsConstatesZyl::MessageRegimeSelect);
}

TSelectionDroitsConstates TFEtatRecettesRestaurationDroitsConstatesZyl::Selection() const {
  TSelectionDroitsConstates sel;
  for (const QString& id : Individus->Items().GetIDs()) {
    bool ok = false;
    const int n = id.toInt(&ok);
    // Ids arrive as text: "12" is kept as 12, while "abc", "0" or "-3" is dropped.
    if (ok && n > 0) sel.Individus << n;
  }
  QString etab;
  TFModelEtat::AjouterFiltreEtablissement(etab, Onglets.ListBox1->Rules());
  sel.Etablissements = SansEt(etab);
  sel.Divisions = SansEt(Onglets.listbox2->GetWhere(false));
  sel.Statuts = SansEt(Onglets.ListBox4->GetSQLCondition(false));
  // All ticked and none ticked both mean no regime filter. A partial choice may still leave
  // Regimes empty, when no ticked id is above 0, so this flag and not the list tells whether to
  // filter.
  sel.RegimesFiltrent = !Onglets.ListBox3->IsAllOrNoneChecked();
  if (sel.RegimesFiltrent) {
    for (const QString& id : Onglets.ListBox3->GetCheckedIDs()) {
      bool ok = false;
      const int n = id.toInt(&ok);
      if (ok && n > 0) sel.Regimes << n;
    }
    sel.RegimesLibelles = Onglets.ListBox3->GetCheckedItems();
    sel.RegimesLibelles.removeAll(S("Aucun"));
  }
  return sel;
}

void TFEtatRecettesRestaurationDroitsConstatesZyl::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  TDroitsConstatesZyl& dc = Calcul();
  // Read once, so that the calculation, both totals and the statement query work on the same
  // filters.
  const TSelectionDroitsConstates sel = Selection();
  {
    // Declared before the cursor and the window are set, so both are undone if anything below
    // throws. The block ends before the report is shown.
    FinProgression fin;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TFProgress::ShowProgress(this, S("Calcul des droits constatés"), S("Annulation en cours"), 0, 0, true);
    // The number of steps n is known from the first call, i = 0, which restarts the progress with
    // that range. Returning false reports that the user cancelled.
    dc.Calculer(sel, [](int i, int n) {
      if (i == 0) TFProgress::ShowWaitCancel(0, n, true);
      TFProgress::StepIt();
      return !TFProgress::IsCanceled();
    });
  }
  // The rows are deleted whatever happens next (validated ones are renamed first).
  struct Nettoyage {
    TDroitsConstatesZyl& dc;
    ~Nettoyage() {
      // A destructor is noexcept by default: an exception leaving it would end the program,
      // notably while another one is unwinding.
      try {
        dc.Supprimer();
      } catch (...) {
      }
    }
  } nettoyage{dc};
  const bool recon = Reconstatation;
  const auto ouvrir = [&](TZylClientDataSet& ds, const QString& sql) {
    // These datasets are members and may still be open from an earlier click, so each is closed
    // before it gets a new text.
    ds.Close();
    BindToGlobalConnection(ds);
    ds.SetText(sql);
    // Poste limits a query to this run's rows; a text without the parameter is opened as it is.
    if (sql.contains(S(":POSTE"))) ds.Params().ParamByName(S("POSTE")).SetAsString(dc.Poste);
    ds.Open();
  };
  {
    FinProgression fin;
    TFProgress::ShowProgress(this, S("Calcul des anciens totaux ..."), S("Annulation en cours"), 0, 0, false);
    ouvrir(TotauxAnciens, dc.RequeteTotaux(dc.WhereAnciensTotaux(sel, recon)));
    TFProgress::ShowProgress(this, S("Calcul des nouveaux totaux ..."), S("Annulation en cours"), 0, 0, false);
    ouvrir(TotauxNouveaux, dc.RequeteTotaux(dc.WhereNouveauxTotaux(sel, recon)));
  }
  // A negative index counts as the first sort: max(0, -1) = 0, "Nom/Prénom".
  ouvrir(DataSDS, dc.RequeteEtat(sel, recon, std::max(0, RadioGroup->ItemIndex())));
  const QString trimestre = DroitsConstatesZyl::GetLibelleTrimestre(dc.Trimestre, dc.Annee);
  Report& etat = ChargerEtat(S("Recettes\\Restauration\\BordereauDroitsConstatesZyl"));
  const QVariantMap v = dc.Variables(
      recon, RadioGroup->GetSelectedCaption(), trimestre,
      {Onglets.ListBox1->GetSelectionLabel(QString()), Onglets.listbox2->GetSelectionLabel(QString()),
       Onglets.ListBox3->GetSelectionLabel(QString()), Onglets.ListBox4->GetSelectionLabel(QString())});
  // Variables the template doesn't declare are skipped, so the map may hold more than the template
  // uses.
  for (auto it = v.begin(); it != v.end(); ++it) etat.setVariableIfDeclared(it.key(), it.value());
  etat.bindDataset(S("main"), &DataSDS);
  etat.bindDataset(S("anciens"), &TotauxAnciens);
  etat.bindDataset(S("nouveaux"), &TotauxNouveaux);
  SetExportDataSet(&DataSDS);
  Montrer(etat, DataSDS);
  // The run becomes the saved set that the next reconstatation compares
  // with: offered only to a profile that may change the receipts.
  TVarnokeCSv2Ini* ini = GlobalIni();
  // The tests run left to right, so the question appears only after the read-only and rights
  // checks pass. A null ini counts as not read-only.
  if ((ini == nullptr || !ini->ConsultationSeule) && DroitAccorde(DomaineEncaissements, ActionDroit::Modifier) &&
      DemandeOuiNon(DroitsConstatesZyl::QuestionValider, false))
    dc.Valider();
  // A running export still reads this dataset, so it stays open; the next click closes it.
  if (!ExportEnCours()) DataSDS.Close();
}

// ---------------------------------------------------------------- "Fiches reconstatées"

TFEtatReconstatation::TFEtatReconstatation(QWidget* parent)
    : TFModelEtat(parent), Onglets(this, "INDIVIDU.ETABLISSEMENT", "INDIVIDU.REGIME") {
  setObjectName(S("FEtatReconstatation"));
  setWindowTitle(S("Fiches reconstatées"));
  SetTag(this, 1);
  // Index 3 holds while the four standard pages are the only ones. removeTab takes the page out of
  // the tabs without deleting it, so the list on it still exists.
  Onglets.PageControl->removeTab(3);  // no status page
  RadioGroup = Tri({{"Nom/Prénom", "2,3,1"}, {"Badge", "1,2,3"}, {"Division", "5,2,3,1"}, {"Régime", "6,2,3,1"}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  DispositionEtats::Disposer(this, Onglets.PageControl, RadioGroup, Visualiser);
  resize(760, 460);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatReconstatation::~TFEtatReconstatation() = default;

void TFEtatReconstatation::FormShow() {
  TFModelEtat::FormShow();
  // Without RO the constructor's title stays. Mode must be set before the window is shown.
  if (AvecRO) setWindowTitle(S("Fiches reconstatées (avec RO)"));
  Onglets.Remplir(*this);
  Onglets.PageControl->setCurrentIndex(0);
}

Reconstatation::TSelection TFEtatReconstatation::Selection() const {
  Reconstatation::TSelection sel;
  QString etab;
  TFModelEtat::AjouterFiltreEtablissement(etab, Onglets.ListBox1->Rules());
  sel.Etablissements = SansEt(etab);
  sel.Divisions = SansEt(Onglets.listbox2->GetWhere(false));
  // Unlike the statement, the regimes travel as an SQL condition and not as a list of ids.
  sel.Regimes = SansEt(Onglets.ListBox3->GetSQLCondition(false));
  return sel;
}

void TFEtatReconstatation::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  const Reconstatation::TSelection sel = Selection();
  // The same text opens the main dataset and feeds Details, which keeps the detail rows on the
  // same records and filters.
  const QString sql = Reconstatation::GetRequeteReconstatation(sel, std::max(0, RadioGroup->ItemIndex()));
  DataSDS.Close();
  BindToGlobalConnection(DataSDS);
  DataSDS.SetText(sql);
  DataSDS.Open();
  const QString selections = Onglets.SelectionsSansStatuts();
  Report& etat = ChargerEtat(AvecRO ? S("General\\ReconstatationWithRO") : S("General\\reconstatation"));
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), selections);
  etat.bindDataset(S("main"), &DataSDS);
  if (AvecRO) {
    // Each returned list fills the columns by position: six columns, six values in the same order.
    // A column added here needs its value at the same place below.
    RemplirTable(Detail,
                 {{"individu", FieldType::Integer},
                  {"regimeID", FieldType::Integer},
                  {"regimedes", FieldType::String, 50},
                  {"joursReconstater", FieldType::Integer},
                  {"joursRO", FieldType::Integer},
                  {"jours", FieldType::Integer}},
                 Reconstatation::Details(*GetGlobalConnection(), sql), [](const Reconstatation::TDetail& d) {
                   return QVariantList{d.Individu, d.RegimeId, d.RegimeDes, d.JoursReconstater, d.JoursRO, d.Jours()};
                 });
    etat.bindDataset(S("detail"), &Detail);
  }
  SetExportDataSet(&DataSDS);
  Montrer(etat, DataSDS);
}

void EnregistrerFenetresDroitsConstatesZyl() {
  // "Droits constatés Zyl" / "Reconstatation Zyl" (Reconstatation) and
  // "Fiches reconstatées" (Mode "avecRemisesOrdre" with the orders' days).
  EnregistrerDialogue<TFEtatRecettesRestaurationDroitsConstatesZyl>("TFEtatRecettesRestaurationDroitsConstatesZyl");
  // The string is the key by which the window is looked up, and the tests expect it to equal the
  // Qt class name.
  EnregistrerDialogue<TFEtatReconstatation>("TFEtatReconstatation");
}

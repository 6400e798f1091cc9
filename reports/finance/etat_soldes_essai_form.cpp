/*
 * Builds a balances report form whose lines come from a TSoldesEssai engine, with an extra page
 * that times the main window's engine on one individual. Showing the form fills the lists, then
 * the service decides whether year, quarter and sub-service apply, and the year decides the
 * quarters. The filter controls yield both the window title and formule_, which must be up to date
 * before Selection copies it. A run checks the input, computes into DataSDS, and binds that same
 * dataset to the template for the preview or the MontrerEtat hook. The log box is loaded from the
 * ini settings at creation and saved there at destruction.
 */
#include "reports/finance/etat_soldes_essai_form.h"
#include "reports/framework/disposition_etats.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/messages.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/texte_utf8.h"
#include "platform/report/report.h"
#include "platform/ui/nomme.h"
#include "reports/frame_list_box_division.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QLocale>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
TZylComboBox* combo(const char* nom, const char* champ, const char* libelle) {
  auto* c = nomme(new TZylComboBox, nom);
  c->SetFieldname(S(champ));
  c->SetFieldLabel(S(libelle));
  return c;
}
// Empties the list first, so showing the form again does not double the entries. The selection is
// left to the caller, and each call is followed by one.
void remplir(TZylComboBox* c, const TSoldesGeneraux::TListe& items) {
  c->Clear();
  for (const auto& [id, texte] : items) c->AjouterItem(id, texte);
}
// "0.00" with the workstation's decimal separator.
QString Montant(Money m) { return m.toFixed(2).replace(QLatin1Char('.'), QLocale().decimalPoint()); }
// Shared by FormCreate, which reads the setting, and FormDestroy, which writes it, so both use the
// same entry.
const QString SectionJournal = QStringLiteral("etats");
const QString CleJournal = QStringLiteral("debugSolde");
}  // namespace

// Builds and connects the controls without creating the engine or filling the engine's lists;
// those wait for FormCreate and FormShow.
TFEtatGeneralSoldesEssai2::TFEtatGeneralSoldesEssai2(QWidget* parent) : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatGeneralSoldesEssai2"));
  setWindowTitle(S("Soldes"));
  SetTag(this, 1);

  // Page "Individus": one individual's balances by the main window's engine.
  auto* individus = nomme(new QWidget, "TabSheetIndividus");
  SelectOneIndividu = nomme(new TFrameSelectOneIndividuLittle(individus), "SelectOneIndividu");
  ButtonGetSolde = nomme(new QPushButton(S("GetSolde ancienne méthode"), individus), "ButtonGetSolde");
  Memo = nomme(new QPlainTextEdit(individus), "Memo");
  Memo->setReadOnly(true);
  auto* li = new QVBoxLayout(individus);
  li->addWidget(SelectOneIndividu);
  auto* lb = new QHBoxLayout;
  lb->addWidget(ButtonGetSolde);
  lb->addStretch(1);
  li->addLayout(lb);
  li->addWidget(Memo, 1);
  Onglets.PageControl->addTab(individus, S("Individus"));

  ComboService = combo("ComboService", "porte_monnaie.service", "Service");
  ComboAnnee = combo("ComboAnnee", "porte_monnaie.annee", "Année");
  ComboTrimestre = combo("ComboTrimestre", "porte_monnaie.trimestre", "Trimestre");
  ComboTypeRestauration = combo("ComboTypeRestauration", "porte_monnaie.sous_service", "Restauration");
  ComboTypeRestauration->SetNoChoiceAllowed(true);
  ComboTypeRestauration->SetNoChoiceDesignation(S("Forfait + Ticket"));
  auto* choix = new QFormLayout;
  choix->addRow(S("Service"), ComboService);
  choix->addRow(S("Année"), ComboAnnee);
  choix->addRow(S("Trimestre"), ComboTrimestre);
  choix->addRow(S("Restauration"), ComboTypeRestauration);

  ComboFilter = nomme(new QComboBox, "ComboFilter");
  // The position is the filter's number everywhere: ModeSoldes, FiltreSolde and the visibility of
  // the edits rely on it. Entries 3 and 4 need one amount, entry 5 two, so a new entry cannot be
  // inserted in the middle.
  for (const char* t : {"", "débiteurs", "créditeurs", "inférieurs à", "superieurs à", "entre"}) ComboFilter->addItem(S(t));
  CurrencyEdit1 = nomme(new TZylCurrencyEdit, "CurrencyEdit1");
  CurrencyEdit2 = nomme(new TZylCurrencyEdit, "CurrencyEdit2");
  auto* filtre = nomme(new QGroupBox(S("Soldes")), "GroupBoxFiltre");
  auto* lf = new QHBoxLayout(filtre);
  lf->addWidget(ComboFilter, 1);
  lf->addWidget(CurrencyEdit1);
  lf->addWidget(CurrencyEdit2);

  CheckBoxPrelever = nomme(new QCheckBox(S("Ne pas afficher les individus prélevés")), "CheckBoxPrelever");
  CheckSoldeAnterieur = nomme(new QCheckBox(S("Prise en compte du solde antérieur")), "CheckSoldeAnterieur");
  CheckSoldeAnterieur->setChecked(true);
  CheckSoldeNul = nomme(new QCheckBox(S("Afficher les soldes nuls")), "CheckSoldeNul");
  CheckBoxLog = nomme(new QCheckBox(S("Enregistrer le résultat")), "CheckBoxLog");

  RadioGroup = nomme(new TZylRadioGroup, "RadioGroup");
  RadioGroup->setTitle(S("Tri d'impression"));
  const char* tris[] = {"Nom/Prénom", "Badge", "Division", "Régime"};
  // A caption's position selects its TriSoldesEssai value and is also what Selection passes on as
  // Tri, so the order of these names must follow the engine's numbering.
  for (int i = 0; i < 4; ++i) RadioGroup->AjouterTri(S(tris[i]), TriSoldesEssai(i));
  RadioGroup->SetColumns(2);
  RadioGroup->SetItemIndex(0);
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");

  auto* options = new QVBoxLayout;
  options->addLayout(choix);
  options->addWidget(filtre);
  for (QCheckBox* c : {CheckBoxPrelever, CheckSoldeAnterieur, CheckSoldeNul, CheckBoxLog}) options->addWidget(c);
  options->addWidget(RadioGroup);
  DispositionEtats::Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(860, 540);

  // activated fires on the user's choice only. Code that changes the service or the year must call
  // the handler itself, as FormShow and ComboServiceChange do.
  connect(ComboService, &QComboBox::activated, this, GuardedSlot([this] { ComboServiceChange(); }));
  connect(ComboAnnee, &QComboBox::activated, this, GuardedSlot([this] { ComboAnneeChange(); }));
  // currentIndexChanged also fires when code changes the filter, but not when the same index is
  // set again.
  connect(ComboFilter, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { ComboFilterChange(); }));
  // The amounts are taken when the edit is left or Enter is pressed, not at each keystroke.
  connect(CurrencyEdit1, &QLineEdit::editingFinished, this, GuardedSlot([this] { ComboFilterChange(); }));
  connect(CurrencyEdit2, &QLineEdit::editingFinished, this, GuardedSlot([this] { ComboFilterChange(); }));
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  connect(ButtonGetSolde, &QPushButton::clicked, this, GuardedClick([this] { ButtonGetSoldeClick(); }));
  TSoldesEssai::CreerLignes(DataSDS);
  // The list moved to its first entry while being filled, before the slot was connected, so the
  // title, the formula and the hidden edits have to be set once here.
  ComboFilterChange();
}

TFEtatGeneralSoldesEssai2::~TFEtatGeneralSoldesEssai2() = default;

// Creates the engine on first use and keeps it for the life of the form, so the lists and the runs
// share one instance.
TSoldesEssai& TFEtatGeneralSoldesEssai2::Essai() {
  if (!essai_) essai_ = std::make_unique<TSoldesEssai>();
  return *essai_;
}

void TFEtatGeneralSoldesEssai2::FormCreate() {
  // The log box follows the workstation's setting, not the remembered controls.
  ExclureControleMemorise(CheckBoxLog);
  TFModelEtat::FormCreate();
  Essai();
  const TVarnokeCSv2Ini* ini = GlobalIni();
  // Only the value "1" ticks the box; a missing entry or missing settings leave the log off.
  CheckBoxLog->setChecked(ini != nullptr && ini->ReadString(SectionJournal, CleJournal, S("0")) == S("1"));
}

void TFEtatGeneralSoldesEssai2::FormDestroy() {
  TFModelEtat::FormDestroy();
  if (TVarnokeCSv2Ini* ini = GlobalIni()) ini->WriteString(SectionJournal, CleJournal, CheckBoxLog->isChecked() ? S("1") : S("0"));
}

void TFEtatGeneralSoldesEssai2::SetFiltreSolde(int index) {
  ComboFilter->setCurrentIndex(index);
  // Only index 0 touches this box. The other filters leave it as it was, so going from 0 to 1
  // keeps the zero balances shown.
  if (index == 0) CheckSoldeNul->setChecked(true);
  // Needed when the index was already the current one, since no signal is sent then and the title
  // and formula would not be refreshed.
  ComboFilterChange();
}

int TFEtatGeneralSoldesEssai2::ModeSoldes() const { return ComboFilter->currentIndex(); }

void TFEtatGeneralSoldesEssai2::FormShow() {
  TFModelEtat::FormShow();
  TSoldesEssai& e = Essai();
  Onglets.Remplir(*this);
  remplir(ComboAnnee, e.Annees());
  // Filling an empty list selects its first entry; this undoes it, and ComboServiceChange picks
  // the current year if the service uses one.
  ComboAnnee->setCurrentIndex(-1);
  remplir(ComboTypeRestauration, e.SousServices());
  ComboTypeRestauration->setCurrentIndex(0);
  remplir(ComboService, e.Services());
  ComboService->setCurrentIndex(0);
  // Runs after the year and sub-service lists are filled, because it selects entries in both, then
  // goes on to fill the quarters.
  ComboServiceChange();
  Onglets.PageControl->setCurrentIndex(0);
  ComboFilterChange();
}

void TFEtatGeneralSoldesEssai2::ComboServiceChange() {
  TSoldesEssai& e = Essai();
  // Service 1 alone uses a year, a quarter and a sub-service. For the others the three lists are
  // disabled and cleared, so that no old choice reaches the selection.
  const bool restauration = ComboService->GetSelectedIntID() == 1;
  for (QWidget* w : {static_cast<QWidget*>(ComboAnnee), static_cast<QWidget*>(ComboTrimestre),
                     static_cast<QWidget*>(ComboTypeRestauration)})
    w->setEnabled(restauration);
  if (restauration) {
    ComboAnnee->SelectID(QString::number(e.AnneeCourante()));
    // Passing through another service cleared this list, so coming back to service 1 puts it on
    // "Forfait + Ticket" again; a choice still present is kept.
    if (ComboTypeRestauration->currentIndex() < 0) ComboTypeRestauration->setCurrentIndex(0);
  } else {
    ComboAnnee->setCurrentIndex(-1);
    ComboTrimestre->setCurrentIndex(-1);
    ComboTypeRestauration->setCurrentIndex(-1);
  }
  // Called in both cases: with no year selected it simply leaves the quarters empty.
  ComboAnneeChange();
}

void TFEtatGeneralSoldesEssai2::ComboAnneeChange() {
  TSoldesEssai& e = Essai();
  ComboTrimestre->Clear();
  // 0 stands for no year, and the quarters are then not loaded.
  const int annee = ComboAnnee->currentIndex() >= 0 ? ComboAnnee->GetSelectedIntID() : 0;
  if (annee > 0 && ComboService->GetSelectedIntID() != 2) {
    remplir(ComboTrimestre, e.Trimestres(annee));
    // The current quarter is proposed whichever year is chosen, not just for the current year.
    ComboTrimestre->SelectID(QString::number(e.TrimestreCourant()));
  }
}

void TFEtatGeneralSoldesEssai2::ComboFilterChange() {
  // An index of -1, nothing selected, is treated as the first filter.
  const int item = std::max(0, ComboFilter->currentIndex());
  const TFiltreSolde f =
      FiltreSolde(item, CurrencyEdit1->Valeur().value_or(Money()), CurrencyEdit2->Valeur().value_or(Money()));
  setWindowTitle(f.Titre);
  formule_ = f.Formule;
  // With entry 4 only the first edit shows, with 5 both, and with 0 to 2 neither. Hidden edits
  // keep their amounts.
  CurrencyEdit1->setVisible(item >= 3);
  CurrencyEdit2->setVisible(item == 5);
}

TSelectionSoldesEssai TFEtatGeneralSoldesEssai2::Selection() const {
  TSelectionSoldesEssai sel;
  sel.Service = ComboService->GetSelectedIntID();
  // The flag tells a list that does not apply from one with nothing chosen, which gives 0 as well.
  sel.AnneeActive = ComboAnnee->isEnabled();
  sel.Annee = ComboAnnee->currentIndex() >= 0 ? ComboAnnee->GetSelectedIntID() : 0;
  sel.TrimestreActif = ComboTrimestre->isEnabled();
  sel.Trimestre = ComboTrimestre->currentIndex() >= 0 ? ComboTrimestre->GetSelectedIntID() : 0;
  sel.SousServiceActif = ComboTypeRestauration->isEnabled();
  // The first entry, "Forfait + Ticket", and an empty list both give 0, meaning no particular
  // sub-service; a negative identifier is also brought to 0.
  sel.SousService = ComboTypeRestauration->currentIndex() > 0 ? std::max(0, ComboTypeRestauration->GetSelectedIntID()) : 0;
  sel.ConditionsIndividus = Onglets.Conditions();
  sel.NePasAfficherPreleves = CheckBoxPrelever->isChecked();
  sel.SoldeAnterieur = CheckSoldeAnterieur->isChecked();
  sel.SoldesNuls = CheckSoldeNul->isChecked();
  sel.Formule = formule_;
  // With no sort selected, the first one, "Nom/Prénom", applies.
  sel.Tri = std::max(0, RadioGroup->ItemIndex());
  return sel;
}

// The text serves twice, in the header of the log and in the report's "Selections" variable, so a
// change here shows in both.
QString TFEtatGeneralSoldesEssai2::Selections() const {
  const QString fin = S("\r\n");
  QString t = S("Sélections\r\n") + Onglets.Libelles(fin) + ComboAnnee->GetSelectionLabel(fin) +
              ComboTrimestre->GetSelectionLabel(fin) + ComboService->GetSelectionLabel(fin) +
              ComboTypeRestauration->GetSelectionLabel(fin);
  t += (CheckSoldeAnterieur->isChecked() ? S("AVEC") : S("SANS")) + S(" prise en compte du solde antérieur\r\n");
  if (CheckSoldeNul->isChecked()) t += CheckSoldeNul->text();
  return t;
}

void TFEtatGeneralSoldesEssai2::VisualiserClick() {
  // The other services leave the year and quarter empty on purpose, so these are required for
  // service 1 only. Each refusal returns before the base class's click and before any computation.
  if (ComboService->GetSelectedIntID() == 1) {
    if (ComboAnnee->currentIndex() < 0) {
      AfficheMessage(S("Vous devez renseigner une année"));
      ComboAnnee->setFocus();
      return;
    }
    if (ComboTrimestre->currentIndex() < 0) {
      AfficheMessage(S("Vous devez renseigner un trimestre"));
      ComboTrimestre->setFocus();
      return;
    }
  }
  TFModelEtat::VisualiserClick();
  TSoldesEssai& e = Essai();
  const TSelectionSoldesEssai sel = Selection();
  const TVarnokeCSv2Ini* ini = GlobalIni();
  // Set again at each run, so the engine, which is kept between runs, follows the current setting.
  e.SetConsultationSeule(ini != nullptr && ini->ConsultationSeule);
  const QString affichage = AffichageSoldesEssai(sel.Formule, sel.SoldesNuls);
  const bool journal = CheckBoxLog->isChecked();
  // Emptied even when the log is off, so that a previous run's text does not remain.
  Journal.clear();
  if (journal) Journal = EnteteJournalSoldesEssai(DateTime::now(), affichage, Selections());
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor when the block ends, even if Remplir throws. The block closes before the
    // report is shown, so the wait cursor covers the computation alone.
    struct Curseur {
      ~Curseur() { QApplication::restoreOverrideCursor(); }
    } curseur;
    // A null log pointer tells the engine to record nothing.
    e.Remplir(sel, DataSDS, {}, journal ? &Journal : nullptr);
  }
  Report& etat = ChargerEtat(S("General\\Soldes"));
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), Selections());
  // The same formula as in the log header, combining the filter with the zero balances choice.
  etat.setVariableIfDeclared(S("Display"), affichage);
  etat.bindDataset(S("main"), &DataSDS);
  SetExportDataSet(&DataSDS);
  // When the hook is set it receives the loaded report in place of the preview.
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, DataSDS, etat);
  if (journal) AfficherResultatLignes(Journal, S("Etats des Soldes"), QString());
}

void TFEtatGeneralSoldesEssai2::ButtonGetSoldeClick() {
  // The hook, when set, takes the place of the selection frame; 0 means nobody is chosen and the
  // click does nothing.
  const int individu = IndividuChoisi ? IndividuChoisi() : SelectOneIndividu->GetIndividuId();
  if (individu == 0) return;
  // The main window's engine; a form opened without one computes on its own.
  std::unique_ptr<TCalculSoldes> propre;
  // propre is declared outside the test below so that an engine made here lives until the wallets
  // have been read.
  TCalculSoldes* moteur = CalculSoldes();
  if (moteur == nullptr) {
    propre = std::make_unique<TCalculSoldes>();
    propre->CreerModules();
    moteur = propre.get();
  }
  QElapsedTimer chrono;
  // Started once the engine is ready, so the time shown leaves out the creation of a private one.
  chrono.start();
  moteur->CalculSoldeIndividu(individu, true);
  // Read straight after the computation. Lines are appended, so successive clicks can be compared
  // in the memo.
  Memo->appendPlainText(QString::number(chrono.elapsed()) + S(" ms"));
  Memo->appendPlainText(S("Ticket : ") + Montant(moteur->GetPorteMonnaieTicket()->GetSolde()));
  Memo->appendPlainText(S("Forfait : ") + Montant(moteur->GetPorteMonnaieForfait()->GetSolde()));
}

void EnregistrerFenetresSoldesEssai() {
  // The text is the key by which the window is looked up, so it must stay the same as the name
  // callers ask for.
  EnregistrerDialogue<TFEtatGeneralSoldesEssai2>("TFEtatGeneralSoldesEssai2");
}

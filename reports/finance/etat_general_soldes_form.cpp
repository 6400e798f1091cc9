/*
 * Lets the user choose which account balances to see, computes them into DataSDS, then either
 * shows them as a report or, in claims mode, writes them to a pair of dBase files. One
 * TSoldesGeneraux, created on first use, supplies the lists shown in the combos and later does the
 * counting and the filling. FormShow must have run before a calculation, because it reads the
 * parameters and fills the combos. The change handlers keep dependent controls, the window title
 * and the filter formula in step, and Selection turns the controls into one structure for a run.
 * VisualiserClick drives that run: claims mode prepares its working files before the calculation
 * and writes them after it, using fme_ as the link between the two steps.
 */
#include "reports/finance/etat_general_soldes_form.h"
#include "reports/framework/disposition_etats.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/messages.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/currency_edit.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/texte_utf8.h"
#include "platform/report/report.h"
#include "platform/ui/nomme.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/finance/fichier_creances.h"
#include "reports/framework/archive_etat_frame.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
TZylComboBox* combo(const char* nom, const char* champ, const char* libelle) {
  auto* c = nomme(new TZylComboBox, nom);
  c->SetFieldname(S(champ));
  c->SetFieldLabel(S(libelle));
  return c;
}

// Clears the combo first, so that showing the form again does not append the same entries twice.
void remplir(TZylComboBox* c, const TSoldesGeneraux::TListe& items) {
  c->Clear();
  for (const auto& [id, texte] : items) c->AjouterItem(id, texte);
}
}  // namespace

// Builds the controls only; the combos fed by the balances engine stay empty until FormShow. The
// connections come last, so setting initial values triggers no handler.
TFEtatGeneralSoldes::TFEtatGeneralSoldes(QWidget* parent) : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatGeneralSoldes"));
  setWindowTitle(S("Soldes"));
  SetTag(this, 1);

  // The options page.
  auto* options = new QWidget;
  options->setObjectName(S("TabSheetOptions"));
  ComboService = combo("ComboService", "porte_monnaie.service", "Service");
  ComboAnnee = combo("ComboAnnee", "porte_monnaie.annee", "Année");
  ComboTrimestre = combo("ComboTrimestre", "porte_monnaie.trimestre", "Trimestre");
  ComboTypeRestauration = combo("ComboTypeRestauration", "porte_monnaie.sous_service", "Restauration");
  // The "no choice" entry stands for both kinds of catering together. Selection treats index 0 as
  // no restriction and sends 0 for it.
  ComboTypeRestauration->SetNoChoiceAllowed(true);
  ComboTypeRestauration->SetNoChoiceDesignation(S("Forfait + Ticket"));
  LabelService = new QLabel(S("Service"));
  LabelAnnee = new QLabel(S("Année"));
  LabelTrimestre = new QLabel(S("Trimestre"));
  auto* choix = new QFormLayout;
  choix->addRow(LabelService, ComboService);
  choix->addRow(LabelAnnee, ComboAnnee);
  choix->addRow(LabelTrimestre, ComboTrimestre);
  choix->addRow(S("Restauration"), ComboTypeRestauration);
  CheckBoxAtDate = nomme(new QCheckBox(S("Solde à la date du")), "CheckBoxAtDate");
  DateSolde = nomme(new TZyldateEdit, "DateSolde");
  auto* ligneDate = new QHBoxLayout;
  ligneDate->addWidget(CheckBoxAtDate);
  ligneDate->addWidget(DateSolde);
  ligneDate->addStretch(1);
  choix->addRow(ligneDate);

  CheckBoxPrelever = nomme(new QCheckBox(S("Ne pas afficher les individus prélevés")), "CheckBoxPrelever");
  CheckBoxNoRespectRegime =
      nomme(new QCheckBox(S("Que les individus ou \"Respect régime\" est désactivé")), "CheckBoxNoRespectRegime");
  CheckBoxBoursiers = nomme(new QCheckBox(S("Que les boursiers")), "CheckBoxBoursiers");
  CheckSoldeAnterieurCrediteur =
      nomme(new QCheckBox(S("Prise en compte du solde antérieur créditeur")), "CheckSoldeAnterieurCrediteur");
  CheckSoldeAnterieurDebiteur =
      nomme(new QCheckBox(S("Prise en compte du solde antérieur débiteur")), "CheckSoldeAnterieurDebiteur");
  CheckSoldeAnterieurCrediteur->setChecked(true);
  CheckSoldeAnterieurDebiteur->setChecked(true);
  CheckSoldeNul = nomme(new QCheckBox(S("Afficher les soldes nuls")), "CheckSoldeNul");
  CheckBoxFinDroit = nomme(new QCheckBox(S("Afficher \"fin de droits\" pour le forfait")), "CheckBoxFinDroit");
  CheckBoxResponsable = nomme(new QCheckBox(S("Afficher le responsable")), "CheckBoxResponsable");
  auto* cases = new QVBoxLayout;
  for (QCheckBox* c : {CheckBoxPrelever, CheckBoxNoRespectRegime, CheckBoxBoursiers, CheckSoldeAnterieurCrediteur,
                       CheckSoldeAnterieurDebiteur, CheckSoldeNul, CheckBoxFinDroit, CheckBoxResponsable})
    cases->addWidget(c);
  cases->addStretch(1);

  ComboFilter = nomme(new QComboBox, "ComboFilter");
  // The positions matter, not only the texts: the index goes to FiltreSolde, 3 and 4 need one
  // amount and 5 needs two. Claims mode refills the list with the first three entries at the same
  // positions.
  for (const char* t : {"", "débiteurs", "créditeurs", "inférieurs à", "superieurs à", "entre"}) ComboFilter->addItem(S(t));
  CurrencyEdit1 = nomme(new TZylCurrencyEdit, "CurrencyEdit1");
  CurrencyEdit2 = nomme(new TZylCurrencyEdit, "CurrencyEdit2");
  auto* filtre = new QGroupBox(S("Soldes"));
  auto* lf = new QHBoxLayout(filtre);
  lf->addWidget(ComboFilter, 1);
  lf->addWidget(CurrencyEdit1);
  lf->addWidget(CurrencyEdit2);

  RadioGroupTypePaiement = nomme(new TZylRadioGroup, "RadioGroupTypePaiement");
  RadioGroupTypePaiement->setTitle(S("Type de paiement"));
  for (const char* t : {"Que les individus en \"Prépaiement\"", "Que les individus en  \"Postpaiement\"", "Tous"})
    RadioGroupTypePaiement->AjouterItem(S(t));
  // Index 2 is "Tous", the value Selection also falls back to when nothing is selected.
  RadioGroupTypePaiement->SetItemIndex(2);

  GroupBox_fichierCreances = nomme(new QGroupBox(S("Fichier de créances")), "GroupBox_fichierCreances");
  auto* lc = new QVBoxLayout(GroupBox_fichierCreances);
  RadioGroup_creances_reconstatation = nomme(new TZylRadioGroup, "RadioGroup_creances_reconstatation");
  RadioGroup_creances_reconstatation->AjouterItem(S("Reconstatation"));
  RadioGroup_creances_reconstatation->AjouterItem(S("Constatation"));
  // Nothing is preselected, so the first claims run has to ask for the choice.
  RadioGroup_creances_reconstatation->SetItemIndex(-1);
  edit_creances_constatationNum = nomme(new QSpinBox, "edit_creances_constatationNum");
  edit_creances_constatationNum->setRange(0, 999);
  dateEdir_creances_dateLimitePaiement = nomme(new TZyldateEdit, "dateEdir_creances_dateLimitePaiement");
  auto* lcf = new QFormLayout;
  lcf->addRow(S("N° de constatation"), edit_creances_constatationNum);
  lcf->addRow(S("Date limite de paiement"), dateEdir_creances_dateLimitePaiement);
  lc->addWidget(RadioGroup_creances_reconstatation);
  lc->addLayout(lcf);
  // Stays hidden in the ordinary balances mode; SetModeFichierCreances reveals it.
  GroupBox_fichierCreances->setVisible(false);

  auto* gauche = new QVBoxLayout;
  gauche->addLayout(choix);
  gauche->addWidget(filtre);
  gauche->addWidget(RadioGroupTypePaiement);
  gauche->addStretch(1);
  auto* lo = new QHBoxLayout(options);
  lo->addLayout(gauche, 1);
  lo->addLayout(cases, 1);
  Onglets.PageControl->insertTab(0, options, S("Options"));

  RadioGroup = nomme(new TZylRadioGroup, "RadioGroup");
  RadioGroup->setTitle(S("Tri d'impression"));
  const char* tris[] = {"Nom/Prénom", "Badge", "Division", "Régime"};
  // The loop index links each caption to its sort fields, and the selected index is also what
  // Selection sends as Tri, so the captions must stay in the order ChampsTri expects.
  for (int i = 0; i < 4; ++i) RadioGroup->AjouterTri(S(tris[i]), ChampsTri(i));
  RadioGroup->SetItemIndex(0);
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");

  auto* droite = new QVBoxLayout;
  droite->addWidget(RadioGroup);
  droite->addWidget(GroupBox_fichierCreances);
  // The archive frame sits at the top right, above the selections.
  DispositionEtats::Disposer(this, Onglets.PageControl, droite, Visualiser, 4, 1);
  resize(860, 540);

  // currentIndexChanged also fires when code changes the index, whereas activated, used for the
  // next three combos, fires only on a user's choice. Code that sets the year or the term must
  // therefore call the matching handler itself if it wants its effects.
  connect(ComboService, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { ComboServiceChange(); }));
  connect(ComboAnnee, &QComboBox::activated, this, GuardedSlot([this] { ComboAnneeChange(); }));
  connect(ComboTrimestre, &QComboBox::activated, this, GuardedSlot([this] { ComboTrimestreChange(); }));
  connect(ComboTypeRestauration, &QComboBox::activated, this, GuardedSlot([this] { MajTypePaiement(); }));
  connect(ComboFilter, &QComboBox::currentIndexChanged, this, GuardedSlot([this] { ComboFilterChange(); }));
  connect(CurrencyEdit1, &QLineEdit::editingFinished, this, GuardedSlot([this] { ComboFilterChange(); }));
  connect(CurrencyEdit2, &QLineEdit::editingFinished, this, GuardedSlot([this] { ComboFilterChange(); }));
  connect(CheckBoxAtDate, &QCheckBox::clicked, this, GuardedSlot([this] { CheckBoxAtDateClick(); }));
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  TSoldesGeneraux::CreerLignes(DataSDS);
  // No signal was connected while the list was being filled, so this first call sets formule_ and
  // hides the two amount fields.
  ComboFilterChange();
}

TFEtatGeneralSoldes::~TFEtatGeneralSoldes() = default;

// Created on first call and then kept as long as the form, so the parameters read in FormShow are
// still there when the button is clicked.
TSoldesGeneraux& TFEtatGeneralSoldes::Soldes() {
  if (!soldes_) soldes_ = std::make_unique<TSoldesGeneraux>();
  return *soldes_;
}

// The two boxes are excluded before the base FormCreate runs, so that it already knows of the
// exclusion. The date box is cleared after it, whatever state the base call left.
void TFEtatGeneralSoldes::FormCreate() {
  ExclureControleMemorise(CheckBoxBoursiers);
  ExclureControleMemorise(CheckBoxNoRespectRegime);
  TFModelEtat::FormCreate();
  Soldes();
  CheckBoxAtDate->setChecked(false);
  resize(width(), 540);
}

// Choosing index 0, no filter, also ticks the zero balances. The handler is called explicitly
// because setCurrentIndex emits nothing when the index is already the current one.
void TFEtatGeneralSoldes::SetFiltreSolde(int index) {
  ComboFilter->setCurrentIndex(index);
  if (index == 0) CheckSoldeNul->setChecked(true);
  ComboFilterChange();
}

int TFEtatGeneralSoldes::ModeSoldes() const { return ComboFilter->currentIndex(); }

// Compares without regard to case; any other text is ignored and leaves the form in its current
// mode.
void TFEtatGeneralSoldes::SetMode(const QString& mode) {
  if (mode.compare(S("fichierCreances"), Qt::CaseInsensitive) == 0) SetModeFichierCreances();
}

// The flag is set first because ComboFilterChange reads it to choose the window title. The filter
// is reset to debtors here, so a filter set before this call is replaced.
void TFEtatGeneralSoldes::SetModeFichierCreances() {
  modeFichierCreances_ = true;
  ComboService->SelectID(S("1"));
  ComboService->setVisible(false);
  CheckBoxFinDroit->setVisible(false);
  // Hiding a box is not enough: Selection reads its checked state whether it is visible or not, so
  // it is cleared too.
  CheckBoxFinDroit->setChecked(false);
  CheckSoldeNul->setVisible(false);
  CheckSoldeNul->setChecked(false);
  LabelService->setText(QString());
  Visualiser->setText(S("Créer le fichier"));
  ArchiveEtat_Frame1->setVisible(false);
  {
    // Clearing and refilling would otherwise run ComboFilterChange on a half-built list; it is
    // called once after the block instead.
    const QSignalBlocker bloque(ComboFilter);
    ComboFilter->clear();
    for (const char* t : {"", "débiteurs", "créditeurs"}) ComboFilter->addItem(S(t));
    ComboFilter->setCurrentIndex(1);
  }
  ComboFilterChange();
  dateEdir_creances_dateLimitePaiement->SetDate(DateTime::today());
  GroupBox_fichierCreances->setVisible(true);
  resize(width(), 600);
}

// Path of the working copy, in the installation path given by the settings, or in the program
// folder when no settings are loaded. CheminFMEDK applies the same rule, so both files always sit
// side by side.
QString TFEtatGeneralSoldes::CheminFME() const {
  TVarnokeCSv2Ini* ini = GlobalIni();
  return ConcatChemin(ini != nullptr ? ini->InstallPath() : GetDossierProgramme(), NomFME);
}

QString TFEtatGeneralSoldes::CheminFMEDK() const {
  TVarnokeCSv2Ini* ini = GlobalIni();
  return ConcatChemin(ini != nullptr ? ini->InstallPath() : GetDossierProgramme(), NomFMEDK);
}

// The parameters are read first because the combos and the handlers called below depend on the
// current year and term. Refilling loses the previous selections, so each combo is then given a
// starting value.
void TFEtatGeneralSoldes::FormShow() {
  TFModelEtat::FormShow();
  TSoldesGeneraux& s = Soldes();
  s.LireParametres();
  Onglets.Remplir(*this);
  remplir(ComboAnnee, s.Annees());
  ComboAnnee->setCurrentIndex(-1);
  remplir(ComboTypeRestauration, s.SousServices());
  ComboTypeRestauration->setCurrentIndex(0);
  {
    // Blocked so that ComboServiceChange does not run while the list is being rebuilt; it is
    // called once below, when the final service is known.
    const QSignalBlocker bloque(ComboService);
    remplir(ComboService, s.Services());
    ComboService->setCurrentIndex(0);
    // Refilling the list dropped the selection made by SetModeFichierCreances, so service 1 is
    // selected again.
    if (modeFichierCreances_) ComboService->SelectID(S("1"));
  }
  ComboServiceChange();
  Onglets.PageControl->setCurrentIndex(0);
  ComboFilterChange();
  MajTypePaiement();
  if (modeFichierCreances_) {
    setWindowTitle(S("Fichier des créances"));
    ArchiveEtat_Frame1->setVisible(false);
    resize(width(), 600);
  }
  DateSolde->SetDate(DateTime::today());
}

// Service 1 leaves year, term and catering open. Any other service locks all three, but still
// shows the current year, which Selection reads.
void TFEtatGeneralSoldes::ComboServiceChange() {
  const int service = ComboService->GetSelectedIntID();
  TSoldesGeneraux& s = Soldes();
  for (QWidget* w : {static_cast<QWidget*>(ComboTypeRestauration), static_cast<QWidget*>(ComboAnnee),
                     static_cast<QWidget*>(ComboTrimestre)})
    w->setEnabled(true);
  if (service == 1) {
    ComboAnnee->SelectID(QString::number(s.AnneeCourante));
  } else {
    ComboTrimestre->setEnabled(false);
    ComboTrimestre->setCurrentIndex(-1);
    ComboTypeRestauration->setEnabled(false);
    ComboTypeRestauration->setCurrentIndex(-1);
    ComboAnnee->setEnabled(false);
    ComboAnnee->SelectID(QString::number(s.AnneeCourante));
  }
  // SelectID does not count as a user's choice, so the term list has to be rebuilt by hand. It is
  // refilled for every service but 2, so a locked term combo can still hold a term; Selection
  // reports the lock separately in TrimestreActif.
  ComboAnneeChange();
  MajTypePaiement();
}

// Rebuilds the terms for the chosen year and selects the current term's number. With current term
// 2, the current year offers terms 1 and 2, and another year offers 1 to 3. Without a year, or for
// service 2, the list stays empty.
void TFEtatGeneralSoldes::ComboAnneeChange() {
  TSoldesGeneraux& s = Soldes();
  const int annee = ComboAnnee->currentIndex() >= 0 ? ComboAnnee->GetSelectedIntID() : 0;
  ComboTrimestre->Clear();
  if (annee > 0 && ComboService->GetSelectedIntID() != 2) {
    const int dernier = annee == s.AnneeCourante ? s.TrimestreCourant : 3;
    for (int t = 1; t <= dernier; ++t) ComboTrimestre->AjouterItem(QString::number(t), S("Trimestre ") + QString::number(t));
    // Carries the same ID as the current term, so the ID cannot tell the two apart;
    // TrimestreSuivant looks at the text instead. Claims mode does not offer this entry.
    if (!modeFichierCreances_) ComboTrimestre->AjouterItem(QString::number(s.TrimestreCourant), S("Trimestre suivant"));
    ComboTrimestre->SelectID(QString::number(s.TrimestreCourant));
  }
  MajTypePaiement();
}

// Depends on the label added in ComboAnneeChange: changing one text without the other would make
// the next term pass for the current one.
bool TFEtatGeneralSoldes::TrimestreSuivant() const {
  return ComboTrimestre->currentText().toLower() == S("trimestre suivant");
}

void TFEtatGeneralSoldes::ComboTrimestreChange() {
  TSoldesGeneraux& s = Soldes();
  if (TrimestreSuivant()) {
    if (s.TrimestreCourant == 3) {
      AfficheMessage(
          S("La sélection \"Trimestre suivant\" n'est pas possible si le trimestre courant est le 3ieme trimestre"));
      // Index 2 is term 3, since the list starts with term 1 at index 0.
      ComboTrimestre->setCurrentIndex(2);
    } else {
      // The next term is counted from the current year. ComboAnneeChange is deliberately not
      // called: it would rebuild the list and select by ID, losing the "Trimestre suivant" entry.
      ComboAnnee->SelectID(QString::number(s.AnneeCourante));
    }
    ComboAnnee->setEnabled(false);
    CheckBoxAtDate->setChecked(false);
    CheckBoxAtDate->setEnabled(false);
    // setChecked does not emit clicked, so the handler is called directly to bring aDate_, the
    // combos and their labels in line with the cleared box.
    CheckBoxAtDateClick();
  } else {
    // Same rule as in ComboServiceChange: only service 1 lets the user change the year.
    ComboAnnee->setEnabled(ComboService->GetSelectedIntID() == 1);
    CheckBoxAtDate->setEnabled(true);
  }
  MajTypePaiement();
}

// The payment type is offered only for service 1 in the current year and term. "Trimestre suivant"
// has the current term's ID, so it passes this test as well. Whether the group is hidden also
// matters to Selection and to the claims parameters.
void TFEtatGeneralSoldes::MajTypePaiement() {
  const TSoldesGeneraux& s = Soldes();
  const bool annee = ComboAnnee->currentIndex() >= 0;
  RadioGroupTypePaiement->setVisible(ComboService->GetSelectedIntID() == 1 && annee &&
                                     ComboAnnee->GetSelectedIntID() == s.AnneeCourante &&
                                     ComboTrimestre->currentIndex() >= 0 &&
                                     ComboTrimestre->GetSelectedIntID() == s.TrimestreCourant);
}

// A balance at a date replaces the year and term, so these are hidden. The rest of the form reads
// aDate_, not the box.
void TFEtatGeneralSoldes::CheckBoxAtDateClick() {
  aDate_ = CheckBoxAtDate->isChecked();
  ComboAnnee->setVisible(!aDate_);
  ComboTrimestre->setVisible(!aDate_);
  LabelAnnee->setText(aDate_ ? QString() : S("Année"));
  LabelTrimestre->setText(aDate_ ? QString() : S("Trimestre"));
}

// Turns the filter and its amounts into a title and a formula kept for Selection. An empty combo,
// index -1, counts as no filter, and an empty amount as a default Money. Claims mode uses the
// formula but keeps its own title.
void TFEtatGeneralSoldes::ComboFilterChange() {
  const int item = std::max(0, ComboFilter->currentIndex());
  const TFiltreSolde f = FiltreSolde(item, CurrencyEdit1->Valeur().value_or(Money()), CurrencyEdit2->Valeur().value_or(Money()));
  setWindowTitle(modeFichierCreances_ ? S("Fichier des créances") : f.Titre);
  formule_ = f.Formule;
  CurrencyEdit1->setVisible(item >= 3);
  CurrencyEdit2->setVisible(item == 5);
}

// Takes a snapshot of the controls for one run. Combos with no selection give 0, so -1 never
// reaches the engine as an index.
TSelectionSoldes TFEtatGeneralSoldes::Selection() {
  TSoldesGeneraux& s = Soldes();
  TSelectionSoldes sel;
  sel.Service = ComboService->GetSelectedIntID();
  sel.Annee = ComboAnnee->currentIndex() >= 0 ? ComboAnnee->GetSelectedIntID() : 0;
  sel.Trimestre = ComboTrimestre->currentIndex() >= 0 ? ComboTrimestre->GetSelectedIntID() : 0;
  sel.TrimestreActif = ComboTrimestre->isEnabled();
  sel.TrimestreSuivant = TrimestreSuivant();
  sel.SousServiceActif = ComboTypeRestauration->isEnabled();
  sel.SousService = ComboTypeRestauration->currentIndex() > 0 ? ComboTypeRestauration->GetSelectedIntID() : 0;
  if (sel.SousService < 0) sel.SousService = 0;
  sel.ConditionsIndividus = Onglets.Conditions();
  sel.NePasAfficherPreleves = CheckBoxPrelever->isChecked();
  sel.QueRespectRegimeDesactive = CheckBoxNoRespectRegime->isChecked();
  sel.QueBoursiers = CheckBoxBoursiers->isChecked();
  // The scholarship condition is requested only when the box is ticked.
  if (sel.QueBoursiers) sel.ConditionBoursier = s.ConditionBoursier();
  sel.SoldeAnterieurCrediteur = CheckSoldeAnterieurCrediteur->isChecked();
  sel.SoldeAnterieurDebiteur = CheckSoldeAnterieurDebiteur->isChecked();
  sel.FinDroit = CheckBoxFinDroit->isChecked();
  sel.ADate = aDate_;
  sel.DateSolde = DateSolde->Date();
  sel.TypePaiement = RadioGroupTypePaiement->ItemIndex() < 0 ? 2 : RadioGroupTypePaiement->ItemIndex();
  // isHidden tells whether the group itself was hidden. isVisible would also be false when another
  // tab is in front, and the payment type would then be lost.
  sel.TypePaiementVisible = !RadioGroupTypePaiement->isHidden();
  sel.Tri = std::max(0, RadioGroup->ItemIndex());
  sel.Affichage = FormuleAffichage(formule_, CheckSoldeNul->isChecked());
  return sel;
}

// The catering choice, being more precise, takes the place of the service name; parts with no text
// are skipped along with their separator.
QString TFEtatGeneralSoldes::Titre() {
  QString t = windowTitle();
  if (aDate_) t += S(" au ") + DateSolde->Date().toString(S("dd/MM/yyyy"));
  QString service = ComboTypeRestauration->GetSelectionLabel(QString());
  if (service.isEmpty()) service = ComboService->GetSelectionLabel(QString());
  if (!service.isEmpty()) t += S(" - ") + service;
  if (!ComboTrimestre->currentText().isEmpty()) t += S(" - ") + ComboTrimestre->currentText();
  if (!ComboAnnee->currentText().isEmpty()) t += S(" - ") + ComboAnnee->currentText();
  return t;
}

// Describes the run's choices in words for the report. A balance at a date is described by that
// date in place of year and term.
QString TFEtatGeneralSoldes::Selections() {
  const QString fin = S("\r\n");
  QString t = S("Sélections :\r\n");
  if (aDate_)
    t += S("Solde à la date du : ") + DateSolde->Date().toString(S("dd/MM/yyyy")) + fin;
  else
    t += ComboAnnee->GetSelectionLabel(fin) + ComboTrimestre->GetSelectionLabel(fin);
  t += (CheckSoldeAnterieurCrediteur->isChecked() ? S("AVEC") : S("SANS")) +
       S(" prise en compte du solde antérieur créditeur\r\n");
  t += (CheckSoldeAnterieurDebiteur->isChecked() ? S("AVEC") : S("SANS")) +
       S(" prise en compte du solde antérieur débiteur\r\n");
  t += Onglets.Libelles(fin) + ComboService->GetSelectionLabel(fin) + ComboTypeRestauration->GetSelectionLabel(fin);
  const int paiement = RadioGroupTypePaiement->ItemIndex();
  // Only the two restrictive types are mentioned; index 2, "Tous", limits nothing.
  if (paiement == 0 || paiement == 1) t += RadioGroupTypePaiement->GetSelectedCaption() + fin;
  if (CheckSoldeNul->isChecked()) t += CheckSoldeNul->text();
  if (CheckBoxNoRespectRegime->isChecked()) t += fin + CheckBoxNoRespectRegime->text();
  if (CheckBoxBoursiers->isChecked()) t += fin + CheckBoxBoursiers->text();
  return t;
}

// Checks the choices, computes the balances and hands them to the report or to the claims writer.
// Only service 1 requires a year and a term, since the other services lock those combos.
void TFEtatGeneralSoldes::VisualiserClick() {
  TSoldesGeneraux& s = Soldes();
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
  // Cleans up on every way out, including an early return or an exception from the claims steps.
  // Restoring a cursor when none was set does nothing in Qt, so it may run before the wait cursor
  // is in place.
  struct Fin {
    TFEtatGeneralSoldes* form;
    ~Fin() {
      // The claims tables are closed whatever happened.
      form->fme_.reset();
      TFProgress::CloseProgress();
      QApplication::restoreOverrideCursor();
    }
  } fin{this};
  // The questions and file copies come before the calculation, so a refused date or a missing
  // template stops the run before any balance is computed.
  if (modeFichierCreances_ && !preparerFichierCreances()) return;
  // Read once, so that counting, creating the missing accounts and filling all work on the same
  // choices.
  const TSelectionSoldes sel = Selection();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TFProgress::ShowProgress(this, S("Calcul en cours. Veuillez patienter ..."), S("Annulation en cours..."), 0, 0, false);
  // The count sizes the second progress bar and is passed on to the report run.
  Compte = s.Compter(sel);
  TVarnokeCSv2Ini* ini = GlobalIni();
  s.CreerPorteMonnaiesManquants(sel, ini != nullptr && ini->ConsultationSeule,
                                [](const QString& m) { AfficheMessage(m); });
  TFProgress::ShowProgress(this, S("Calcul des soldes en cours. Veuillez patienter ..."), S("Annulation en cours..."), 0,
                           Compte, false);
  s.Remplir(sel, DataSDS, [] { TFProgress::StepIt(); });
  TFProgress::CloseProgress();
  if (modeFichierCreances_) {
    // Swaps the wait cursor for an arrow, because windows needing the user's answer follow. One
    // pop and one push leave a single override, which matches the single restore in Fin.
    QApplication::restoreOverrideCursor();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    ecrireFichierCreances();
    return;
  }

  Report& etat = ChargerEtat(S("General\\Soldes"));
  etat.setVariableIfDeclared(S("Title"), Titre());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("decouvert"), s.Moteur().CDMMonnaie()->GestionDecouvert ? 1 : 0);
  etat.setVariableIfDeclared(S("findroit"), CheckBoxFinDroit->isChecked() ? 1 : 0);
  etat.setVariableIfDeclared(S("responsable"), CheckBoxResponsable->isChecked());
  etat.setVariableIfDeclared(S("Selections"), Selections());
  etat.setVariableIfDeclared(S("Display"), sel.Affichage);
  etat.bindDataset(S("main"), &DataSDS);
  SetExportDataSet(&DataSDS);
  // When this callback is set it receives the finished report in place of the usual run.
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReportCount(this, DataSDS, etat, Compte, S("Création de l'état en cours. Veuillez patienter ..."));
}

// ---------------------------------------------------------------- claims file

bool TFEtatGeneralSoldes::preparerFichierCreances() {
  // Asks only while nothing is chosen. The answer stays in the group, so a second run on the same
  // form does not ask again.
  if (RadioGroup_creances_reconstatation->ItemIndex() < 0)
    RadioGroup_creances_reconstatation->SetItemIndex(
        ChoixParmiListe(S("Choisir entre :"), RadioGroup_creances_reconstatation->Items()));
  const QString limite = dateEdir_creances_dateLimitePaiement->Date().toString(S("dd/MM/yyyy"));
  // A refusal leaves by exception before any file is copied, so existing working files are not
  // touched.
  if (!Confirmer(S("La date de limite de paiement renseignée :  ") + limite + S(" est elle correcte ? ")))
    throw Error(S("Veuillez resaisir la date"));
  const QString dossier = DossierGabarits.isEmpty() ? CheminProgramme(DossierFichiersCreances) : DossierGabarits;
  gabaritFME_ = ConcatChemin(dossier, NomFMEVierge);
  gabaritFMEDK_ = ConcatChemin(dossier, NomFMEDKVierge);
  // Only the header template decides whether the user is asked for a file. A chosen file replaces
  // both templates: its folder must then supply the header under the name NomFMEDK, not the blank
  // template's name. On cancel the default paths are kept and the next check decides.
  if (!QFileInfo::exists(gabaritFMEDK_)) {
    TFProgress::CloseProgress();
    AfficheMessage(S("Renseignez le chemin d'un fichier de créance....dbf existant (fichier vierge ou non)"));
    FileDialogs::Request r;
    r.kind = FileDialogs::Request::Open;
    r.caption = S("Fichier FME.dbf");
    r.filter = S("*.dbf (*.dbf)");
    const QString choisi = FileDialogs::choose(this, r);
    if (!choisi.isEmpty()) {
      gabaritFME_ = choisi;
      gabaritFMEDK_ = ConcatChemin(QFileInfo(choisi).absolutePath(), NomFMEDK);
    }
  }
  if (!QFileInfo::exists(gabaritFME_)) throw Error(S("Vous devez renseigner le chemin d'un fichier FME...dbf existant"));
  QDir().mkpath(QFileInfo(CheminFME()).absolutePath());
  // The receivables' files are filled with the families' debts: owner-only copies.
  CopieFichierPrive(gabaritFME_, CheminFME());
  // The header template is optional: without it the run continues with the main file.
  if (QFileInfo::exists(gabaritFMEDK_)) CopieFichierPrive(gabaritFMEDK_, CheminFMEDK());
  // Opens the copy, so writing leaves the template as it was. The table stays open through the
  // calculation until ecrireFichierCreances fills it; Fin closes it.
  fme_ = std::make_unique<TableDbf>(CheminFME());
  return true;
}

// Needs fme_ opened by preparerFichierCreances and DataSDS filled by the calculation. Writes the
// files, shows the records, then offers to save a copy elsewhere.
void TFEtatGeneralSoldes::ecrireFichierCreances() {
  TSoldesGeneraux& s = Soldes();
  TParametresCreances p;
  p.Annee = ComboAnnee->GetSelectedIntID();
  p.AnneeCourante = s.AnneeCourante;
  p.Trimestre = ComboTrimestre->GetSelectedIntID();
  // Index 0 is "Reconstatation" and 1 is "Constatation", in the order the constructor added them.
  p.Reconstatation = RadioGroup_creances_reconstatation->ItemIndex() == 0;
  p.NumeroConstatation = edit_creances_constatationNum->value();
  p.DateLimite = dateEdir_creances_dateLimitePaiement->Date().toQDate();
  // The index has the same meaning as in the claims filter list: 0 for no filter, 1 for debtors, 2
  // for creditors.
  p.Filtre = std::max(0, ComboFilter->currentIndex());
  // Types 0 and 1 count as a filter only while the group is offered; a choice left in a hidden
  // group is ignored.
  p.FiltrePrepaiement = !RadioGroupTypePaiement->isHidden() &&
                        (RadioGroupTypePaiement->ItemIndex() == 0 || RadioGroupTypePaiement->ItemIndex() == 1);
  Attachment* att = GetGlobalConnection();
  if (att == nullptr) throw Error(S("Aucune connexion à la base de données"));
  TFichierCreances fichier(*att);
  const QList<TLigneCreance> lignes = fichier.Lignes(DataSDS, p);
  {
    ProgressionEnCours attente(S("Enregistrement du fichier en cours ....."));
    fichier.LireNumeroEtablissement();
    fichier.EcrireFME(*fme_, lignes, p);
    // Has its own handler so that a header file that is absent or lacks a field, such as FMENOTR,
    // costs only a message: the main file is already written and is still shown and offered for
    // saving.
    try {
      TableDbf fmedk(CheminFMEDK());
      fichier.EcrireFMEDK(fmedk, p);
    } catch (const Error& e) {
      AfficheMessage(S("Fichier FMEDK.dbf non mis à jour : ") + e.message());
    }
  }
  // The texts the file does not hold whole, for the user to mend by hand.
  if (!fichier.TextesModifies.isEmpty())
    AfficheMessage(S("Textes que le fichier ne contient pas tels quels :\r\n") +
                   fichier.TextesModifies.join(S("\r\n")));
  // The records as written.
  const TableDbf ecrit(CheminFME());
  // Built from the file read back from disk, so the window shows the values as stored, after any
  // shortening or conversion, and not the lines in memory.
  ResultTable table(TFichierCreances::Colonnes(ecrit));
  for (const QStringList& e : TFichierCreances::Enregistrements(ecrit)) {
    QVariantList valeurs;
    for (const QString& v : e) valeurs << v;
    table.addRow(valeurs, e);
  }
  // This flag is shared beyond this form. Remettre puts it back to false even if the window
  // throws, so later result windows are not affected.
  SansNombreEnregistrements = true;
  struct Remettre {
    ~Remettre() { SansNombreEnregistrements = false; }
  } remettre;
  AfficherResultatDataset(table, S("Fichier des créances"), S("Fichier créé"));

  const QString dossier = LireRegistreProgramme(true, DossierFichiersCreances, QFileInfo(CheminFME()).absolutePath());
  FileDialogs::Request r;
  r.kind = FileDialogs::Request::Save;
  r.caption = S("Enregistrer le fichier");
  // Proposes the remembered folder, or the working folder when none is remembered.
  r.proposed = ConcatChemin(dossier.isEmpty() ? QFileInfo(CheminFME()).absolutePath() : dossier, NomFME);
  r.filter = S("*.dbf (*.dbf)");
  r.defaultSuffix = S("dbf");
  const QString choisi = FileDialogs::choose(this, r);
  // Choosing the working file itself would mean copying it onto itself, so nothing is copied and
  // no message appears.
  if (!choisi.isEmpty() && QFileInfo(choisi).absoluteFilePath() != QFileInfo(CheminFME()).absoluteFilePath()) {
    CopieFichierPrive(CheminFME(), choisi);
    // The header always keeps its fixed name, whatever name was given to the main file: saving as
    // X.dbf still puts FMEDK.dbf next to it.
    CopieFichierPrive(CheminFMEDK(), ConcatChemin(QFileInfo(choisi).absolutePath(), NomFMEDK));
    AfficheMessage(S("Les fichiers ont été créés : ") + choisi);
  }
  // Cancelling stores an empty text, which forgets the folder, so the next run proposes the
  // working folder again. The working files themselves remain.
  EcrireRegistreProgramme(true, DossierFichiersCreances, choisi.isEmpty() ? QString() : QFileInfo(choisi).absolutePath());
}

/*
 * Builds three report forms that share one pattern: the constructor lays out the widgets, FormShow
 * fills the lists, and VisualiserClick turns the choices into a dataset bound to a report
 * template. The first two forms compute their rows and write them into an in-memory dataset, while
 * the third opens its SQL query directly in the dataset it prints. Each form keeps that dataset as
 * a member because the report and the CSV export both read it after the computation. Finished
 * reports go to the MontrerEtat callback when one is set, otherwise to the normal report run.
 */
#include "reports/finance/etats_soldes_forms.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/ui/nomme.h"
#include "reports/dm.h"
#include "reports/finance/soldes_generaux.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
QCheckBox* caseACocher(const char* nom, const char* texte, bool coche = false) {
  auto* c = nomme(new QCheckBox(S(texte)), nom);
  c->setChecked(coche);
  return c;
}
// The choix argument is the zero-based index of the option selected at the start, so 2 in a
// three-item group selects "Tous". Callers read the index back as a code, so the order of the
// items matters.
TZylRadioGroup* groupe(const char* nom, const char* titre, std::initializer_list<const char*> items, int choix) {
  auto* g = nomme(new TZylRadioGroup, nom);
  g->setTitle(S(titre));
  for (const char* i : items) g->AjouterItem(S(i));
  g->SetItemIndex(choix);
  return g;
}
// Pairs each caption with the ORDER BY list it stands for. VisualiserClick prints the caption on
// the report, and the two forms that sort in SQL fetch the matching fields with GetOrderByFields.
// The first entry is the default.
TZylRadioGroup* tri(std::initializer_list<std::pair<const char*, const char*>> items) {
  auto* g = nomme(new TZylRadioGroup, "RadioGroup");
  g->setTitle(S("Tri d'impression"));
  for (const auto& [t, champs] : items) g->AjouterTri(S(t), S(champs));
  g->SetItemIndex(0);
  return g;
}
// The page control at the left, the options and the button at the right.
void disposer(QWidget* form, QTabWidget* pages, QLayout* options, QPushButton* visualiser) {
  auto* droite = new QVBoxLayout;
  droite->addLayout(options);
  droite->addStretch(1);
  // Room at its left for the base's CSV button.
  auto* bas = new QHBoxLayout;
  bas->addSpacing(44);
  bas->addWidget(visualiser, 1);
  droite->addLayout(bas);
  auto* corps = new QHBoxLayout;
  corps->addWidget(pages, 3);
  corps->addLayout(droite, 2);
  // Installing the root layout on the form makes the form the Qt parent of the widgets placed in
  // the nested layouts. They are created without a parent, so this is what gives them an owner
  // that deletes them.
  auto* racine = new QVBoxLayout(form);
  racine->setContentsMargins(9, 40, 9, 9);
  racine->addLayout(corps);
}
}  // namespace

// ---------------------------------------------------------------- "Position des comptes forfait"

TFEtatGeneralPositionCompte::TFEtatGeneralPositionCompte(QWidget* parent) : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatGeneralPositionCompte"));
  setWindowTitle(S("Position des comptes forfait"));
  SetTag(this, 1);
  ComboAnnee = nomme(new TZylComboBox, "ComboAnnee");
  ComboAnnee->SetFieldname(S("porte_monnaie.annee"));
  ComboAnnee->SetFieldLabel(S("Année"));
  ComboTrimestre = nomme(new TZylComboBox, "ComboTrimestre");
  ComboTrimestre->SetFieldname(S("porte_monnaie.trimestre"));
  ComboTrimestre->SetFieldLabel(S("Trimestre"));
  CheckBoxDateTo = caseACocher("CheckBoxDateTo", "Jusqu'au");
  EditDateTo = nomme(new TZyldateEdit, "EditDateTo");
  CheckBoxPrelever = caseACocher("CheckBoxPrelever", "Ne pas afficher les individus prélevés");
  CheckSoldeAnterieurCrediteur = caseACocher("CheckSoldeAnterieurCrediteur", "Prise en compte du solde antérieur créditeur", true);
  CheckSoldeAnterieurDebiteur = caseACocher("CheckSoldeAnterieurDebiteur", "Prise en compte du solde antérieur débiteur", true);
  CheckSoldeNul = caseACocher("CheckSoldeNul", "Afficher les soldes nuls");
  // Index 0 keeps debit balances, 1 credit balances and 2 both. Selection() passes this index on
  // unchanged, and VisualiserClick tests it by number.
  RadioGroupDebiteur = groupe("RadioGroupDebiteur", "Soldes", {"Que les soldes débiteurs", "Que les soldes créditeurs", "Tous"}, 2);
  RadioGroupTypePaiement = groupe("RadioGroupTypePaiement", "Type de paiement",
                                  {"Que les individus en \"Prépaiement\"", "Que les individus en  \"Postpaiement\"", "Tous"}, 2);
  RadioGroup = tri({{"Nom/Prénom", "NOM,PRENOM"}, {"Badge", "BADGE"}, {"Division", "DIVISION,NOM,PRENOM"},
                    {"Régime", "REGIME,NOM,PRENOM"}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  auto* choix = new QFormLayout;
  choix->addRow(S("Année"), ComboAnnee);
  choix->addRow(S("Trimestre"), ComboTrimestre);
  auto* date = new QHBoxLayout;
  date->addWidget(CheckBoxDateTo);
  date->addWidget(EditDateTo);
  choix->addRow(date);
  options->addLayout(choix);
  for (QWidget* w : std::initializer_list<QWidget*>{CheckBoxPrelever, CheckSoldeAnterieurCrediteur, CheckSoldeAnterieurDebiteur,
                                                    CheckSoldeNul, RadioGroupDebiteur, RadioGroupTypePaiement, RadioGroup})
    options->addWidget(w);
  disposer(this, Onglets.PageControl, options, Visualiser);
  resize(860, 560);
  // Qt emits activated only when the user picks an entry, not when code changes the index.
  // FormShow therefore has to call ComboAnneeChange itself after selecting the current year.
  connect(ComboAnnee, &QComboBox::activated, this, GuardedSlot([this] { ComboAnneeChange(); }));
  connect(ComboTrimestre, &QComboBox::activated, this, GuardedSlot([this] { ComboTrimestreChange(); }));
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  // DataSDS is prepared once here, and each VisualiserClick then hands the same dataset to
  // Remplir.
  TPositionComptes::CreerLignes(DataSDS);
}

TFEtatGeneralPositionCompte::~TFEtatGeneralPositionCompte() = default;

// Creates the calculation object on first use and keeps it for the form's lifetime, so the
// handlers can call this without checking whether FormCreate has run.
TPositionComptes& TFEtatGeneralPositionCompte::Position() {
  if (!position_) position_ = std::make_unique<TPositionComptes>();
  return *position_;
}

void TFEtatGeneralPositionCompte::FormCreate() {
  TFModelEtat::FormCreate();
  Position();
}

void TFEtatGeneralPositionCompte::FormShow() {
  TFModelEtat::FormShow();
  TPositionComptes& p = Position();
  // The parameters are read on every show, before the years, the current year and the current
  // quarter are taken from the same object to fill the lists.
  p.Soldes().LireParametres();
  Onglets.Remplir(*this);
  ComboAnnee->Clear();
  for (const auto& [id, texte] : p.Soldes().Annees()) ComboAnnee->AjouterItem(id, texte);
  ComboAnnee->SelectID(QString::number(p.AnneeCourante()));
  ComboAnneeChange();
  EditDateTo->SetDate(DateTime::today());
  Onglets.PageControl->setCurrentIndex(0);
}

// Rebuilds the quarter list for the chosen year. With no year selected the list stays empty, which
// VisualiserClick later refuses.
void TFEtatGeneralPositionCompte::ComboAnneeChange() {
  TPositionComptes& p = Position();
  ComboTrimestre->Clear();
  const int annee = ComboAnnee->currentIndex() >= 0 ? ComboAnnee->GetSelectedIntID() : 0;
  if (annee > 0) {
    // The current year stops at the current quarter, and other years offer all three. If the
    // current quarter is 2, the current year lists "Trimestre 1", "Trimestre 2" and "Trimestre
    // suivant", while another year also lists "Trimestre 3".
    const int dernier = annee == p.AnneeCourante() ? p.TrimestreCourant() : 3;
    for (int t = 1; t <= dernier; ++t) ComboTrimestre->AjouterItem(QString::number(t), S("Trimestre ") + QString::number(t));
    // This entry carries the current quarter's number as its ID, not the number of the following
    // one. Only its caption tells it apart from the current quarter, which is why other methods
    // compare the text.
    ComboTrimestre->AjouterItem(QString::number(p.TrimestreCourant()), S("Trimestre suivant"));
    ComboTrimestre->SelectID(QString::number(p.TrimestreCourant()));
  }
  MajTypePaiement();
}

void TFEtatGeneralPositionCompte::ComboTrimestreChange() {
  TPositionComptes& p = Position();
  // The comparison is made in lower case against the caption set in ComboAnneeChange. Changing
  // that caption means changing it here and in Selection() too.
  if (ComboTrimestre->currentText().toLower() == S("trimestre suivant")) {
    if (p.TrimestreCourant() == 3) {
      AfficheMessage(
          S("La sélection \"Trimestre suivant\" n'est pas possible si le trimestre courant est le 3ieme trimestre"));
      // Index 2 is "Trimestre 3": this branch runs only when the current quarter is 3, so every
      // year's list then starts with quarters 1 to 3.
      ComboTrimestre->setCurrentIndex(2);
    } else {
      // The next quarter is counted from the current one, so the year is brought back to the
      // current year. Being a change made by code, it does not trigger activated, and the quarter
      // list with its selection is left alone.
      ComboAnnee->SelectID(QString::number(p.AnneeCourante()));
    }
    ComboAnnee->setEnabled(false);
  } else {
    ComboAnnee->setEnabled(true);
  }
  MajTypePaiement();
}

// The payment type choice is shown only for the current quarter of the current year. "Trimestre
// suivant" shares the current quarter's ID, so it passes the same test.
void TFEtatGeneralPositionCompte::MajTypePaiement() {
  TPositionComptes& p = Position();
  RadioGroupTypePaiement->setVisible(ComboAnnee->currentIndex() >= 0 && ComboAnnee->GetSelectedIntID() == p.AnneeCourante() &&
                                     ComboTrimestre->currentIndex() >= 0 &&
                                     ComboTrimestre->GetSelectedIntID() == p.TrimestreCourant());
}

// Takes a snapshot of the widgets so that the calculation and the report texts work from the same
// values. Year and quarter become 0 when nothing is selected.
TSelectionPosition TFEtatGeneralPositionCompte::Selection() {
  TSelectionPosition sel;
  sel.Annee = ComboAnnee->currentIndex() >= 0 ? ComboAnnee->GetSelectedIntID() : 0;
  sel.Trimestre = ComboTrimestre->currentIndex() >= 0 ? ComboTrimestre->GetSelectedIntID() : 0;
  // For "Trimestre suivant", Trimestre holds the current quarter and this flag marks the shift.
  // With current quarter 2, the result is Trimestre = 2 and TrimestreSuivant = true.
  sel.TrimestreSuivant = ComboTrimestre->currentText().toLower() == S("trimestre suivant");
  sel.ConditionsIndividus = Onglets.Conditions();
  sel.NePasAfficherPreleves = CheckBoxPrelever->isChecked();
  // The date is copied whether or not the box is ticked; ADate tells whether it counts.
  sel.ADate = CheckBoxDateTo->isChecked();
  sel.Date = EditDateTo->Date();
  sel.SoldeAnterieurCrediteur = CheckSoldeAnterieurCrediteur->isChecked();
  sel.SoldeAnterieurDebiteur = CheckSoldeAnterieurDebiteur->isChecked();
  sel.SoldesNuls = CheckSoldeNul->isChecked();
  sel.Debiteur = std::max(0, RadioGroupDebiteur->ItemIndex());
  // A negative index, meaning no choice, is read as 2, "Tous". The balance and sort groups fall
  // back to their first entry, index 0, instead.
  sel.TypePaiement = RadioGroupTypePaiement->ItemIndex() < 0 ? 2 : RadioGroupTypePaiement->ItemIndex();
  // isHidden reports the state set by MajTypePaiement even while the form itself is not on screen,
  // whereas isVisible would be false in that case.
  sel.TypePaiementVisible = !RadioGroupTypePaiement->isHidden();
  sel.Tri = std::max(0, RadioGroup->ItemIndex());
  return sel;
}

void TFEtatGeneralPositionCompte::VisualiserClick() {
  // The year is checked before the quarter because the quarter list is empty without a year. Both
  // checks return before the base handler and the calculation start.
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
  TFModelEtat::VisualiserClick();
  TPositionComptes& p = Position();
  const TSelectionPosition sel = Selection();
  // The destructor closes the progress window and restores the cursor however the method ends,
  // including when an exception leaves the calculation.
  struct Fin {
    ~Fin() {
      TFProgress::CloseProgress();
      QApplication::restoreOverrideCursor();
    }
  } fin;
  // Qt stacks override cursors, so this call needs exactly one matching restore, which fin
  // provides.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TFProgress::ShowProgress(this, S("Calcul en cours. Veuillez patienter ..."), S("Annulation en cours..."), 0, 0, false);
  // The count uses only the conditions on individuals, not the year, quarter or balance filters.
  // It serves as the upper bound of the progress window and is passed again to RunReportCount.
  TSelectionSoldes comptage;
  comptage.ConditionsIndividus = sel.ConditionsIndividus;
  Compte = p.Soldes().Compter(comptage);
  TVarnokeCSv2Ini* ini = GlobalIni();
  // Missing wallets are handled before Remplir computes the rows. Without a global configuration
  // object the read-only flag is passed as false.
  p.CreerPorteMonnaiesManquants(sel, ini != nullptr && ini->ConsultationSeule, [](const QString& m) { AfficheMessage(m); });
  TFProgress::ShowProgress(this, S("Calcul des soldes en cours. Veuillez patienter ..."), S("Annulation en cours..."), 0,
                           Compte, false);
  // Remplir receives the step callback that advances the progress window opened just above with
  // Compte as its maximum.
  p.Remplir(sel, DataSDS, [] { TFProgress::StepIt(); });
  TFProgress::CloseProgress();

  // Empty parts are skipped. With quarter 2 picked and a cutoff of 31 May 2024, the title starts
  // with "Position des comptes forfait - Trimestre 2", continues with the year's text and ends
  // with " - jusqu'au 31/05/2024".
  QString titre = windowTitle();
  if (!ComboTrimestre->currentText().isEmpty()) titre += S(" - ") + ComboTrimestre->currentText();
  if (!ComboAnnee->currentText().isEmpty()) titre += S(" - ") + ComboAnnee->currentText();
  if (sel.ADate) titre += S(" - jusqu'au ") + sel.Date.toString(S("dd/MM/yyyy"));
  const QString fin_ = S("\r\n");
  QString selections = S("Sélections :\r\n");
  if (!sel.SoldeAnterieurCrediteur) selections += S("SANS prise en compte du solde antérieur créditeur\r\n");
  if (!sel.SoldeAnterieurDebiteur) selections += S("SANS prise en compte du solde antérieur débiteur\r\n");
  selections += Onglets.Libelles(fin_) + ComboAnnee->GetSelectionLabel(fin_) + ComboTrimestre->GetSelectionLabel(fin_);
  // Only 0 and 1 restrict the report, so "Tous" is left out of the printed selections. The
  // Debiteur test below follows the same rule.
  if (sel.TypePaiement == 0 || sel.TypePaiement == 1) selections += RadioGroupTypePaiement->GetSelectedCaption() + fin_;
  if (sel.SoldesNuls) selections += CheckSoldeNul->text();
  // The line break comes first here because the zero-balance text added just before has none at
  // its end.
  if (sel.Debiteur == 0 || sel.Debiteur == 1) selections += fin_ + RadioGroupDebiteur->GetSelectedCaption();

  Report& etat = ChargerEtat(S("General\\PositionCompte"));
  etat.setVariableIfDeclared(S("Title"), titre);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  // The template variables are the inverse of the check boxes: a ticked box gives 0, an unticked
  // one gives 1.
  etat.setVariableIfDeclared(S("noanterieur_crediteur"), sel.SoldeAnterieurCrediteur ? 0 : 1);
  etat.setVariableIfDeclared(S("noanterieur_debiteur"), sel.SoldeAnterieurDebiteur ? 0 : 1);
  etat.setVariableIfDeclared(S("Selections"), selections);
  etat.setVariableIfDeclared(S("Display"), AffichagePosition(sel.Debiteur, sel.SoldesNuls));
  etat.bindDataset(S("main"), &DataSDS);
  SetExportDataSet(&DataSDS);
  // A set callback receives the fully prepared report and replaces the normal run, so all
  // variables and the dataset must be bound before this point.
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReportCount(this, DataSDS, etat, Compte, S("Création de l'état en cours. Veuillez patienter ..."));
}

// ---------------------------------------------------------------- "Créances"

TFEtatSoldeDebiteurRecap::TFEtatSoldeDebiteurRecap(QWidget* parent)
    : TFModelEtat(parent), Onglets(this, "ETABLISSEMENT.id", "regime.id", "INDIVIDU.STATUT") {
  setObjectName(S("FEtatSoldeDebiteurRecap"));
  setWindowTitle(S("Créances"));
  SetTag(this, 1);
  ComboAnnee = nomme(new TZylComboBox, "ComboAnnee");
  // These sort keys are column numbers, not names, so they depend on the column order of the query
  // built by RequeteLignes. Changing that order changes what each option sorts by.
  RadioGroup = tri({{"Nom/Prénom", "2,3,1"}, {"Badge", "1,2,3"}, {"Division", "5,2,3,1"}, {"Régime", "6,2,3,1"}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  auto* choix = new QFormLayout;
  choix->addRow(S("Année civile"), ComboAnnee);
  options->addLayout(choix);
  options->addWidget(RadioGroup);
  disposer(this, Onglets.PageControl, options, Visualiser);
  resize(760, 460);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
}

TFEtatSoldeDebiteurRecap::~TFEtatSoldeDebiteurRecap() = default;

void TFEtatSoldeDebiteurRecap::FormShow() {
  TFModelEtat::FormShow();
  // A new calculation object is created at each show, so nothing is carried over from the previous
  // opening.
  recap_ = std::make_unique<TCreancesRecap>();
  Onglets.Remplir(*this);
  ComboAnnee->Clear();
  for (int a : TCreancesRecap::Annees(recap_->AnneeCourante, QDate::currentDate().year()))
    ComboAnnee->AjouterItem(QString::number(a), QString::number(a));
  ComboAnnee->setCurrentIndex(0);
  Onglets.PageControl->setCurrentIndex(0);
}

void TFEtatSoldeDebiteurRecap::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // Covers a run started without FormShow, which otherwise creates the object.
  if (!recap_) recap_ = std::make_unique<TCreancesRecap>();
  const int annee = ComboAnnee->GetSelectedIntID();
  QString conditions = Onglets.Conditions().trimmed();
  // RequeteLignes is given the conditions without their leading "and ". Trimming first lets the
  // prefix be found after spaces: " and regime.id = 3" becomes "regime.id = 3", the 4 being the
  // length of "and ".
  if (conditions.startsWith(S("and "), Qt::CaseInsensitive)) conditions = conditions.mid(4);
  TZylClientDataSet source;
  BindToGlobalConnection(source);
  source.OpenSQL(TCreancesRecap::RequeteLignes(conditions, RadioGroup->GetOrderByFields()));
  // The structure is rebuilt on each run. Clearing the definitions first keeps a second click from
  // adding the same fields twice.
  DataSDS.Close();
  DataSDS.FieldDefs().Clear();
  for (const char* c : {"badge", "nom", "prenom", "etablissement", "division", "regime", "statut"})
    DataSDS.FieldDefs().Add(S(c), FieldType::String, 50);
  DataSDS.FieldDefs().Add(S("individu"), FieldType::Integer);
  const char* montants[] = {"soldeT1", "soldeT2", "soldeT3", "soldeYear", "soldeT1_before", "soldeT2_before",
                            "soldeT3_before", "soldeYear_before", "creance_before", "soldecourant"};
  // The order of montants must match the order of valeurs in the loop below, since names and
  // amounts are paired by index. A new amount has to be added at the same place in both arrays,
  // and the loop bound of 10 raised.
  for (const char* c : montants) DataSDS.FieldDefs().Add(S(c), FieldType::Money);
  DataSDS.FieldDefs().Add(S("display"), FieldType::Boolean);
  DataSDS.CreateDataSet();
  for (source.First(); !source.Eof(); source.Next()) {
    // The balances are computed one individual at a time for the chosen year; the source query
    // supplies the identity columns and the row order.
    const TLigneCreances l = recap_->Calculer(source.FieldByName(S("INDIVIDU")).AsInteger(), annee);
    DataSDS.Append();
    for (const char* c : {"badge", "nom", "prenom", "etablissement", "division", "regime", "statut"}) {
      const Field* f = source.FindField(S(c));
      // A column that the query does not return, or that is null, is simply not written in the new
      // row.
      if (f && !f->IsNull()) DataSDS.FieldByName(S(c)).SetAsString(f->AsString());
    }
    DataSDS.FieldByName(S("individu")).SetAsInteger(source.FieldByName(S("INDIVIDU")).AsInteger());
    const Money valeurs[] = {l.soldeT1, l.soldeT2, l.soldeT3, l.soldeYear, l.soldeT1_before, l.soldeT2_before,
                             l.soldeT3_before, l.soldeYear_before, l.creance_before, l.soldecourant};
    for (int i = 0; i < 10; ++i) DataSDS.FieldByName(S(montants[i])).SetAsMoney(valeurs[i]);
    DataSDS.FieldByName(S("display")).SetAsBoolean(l.display);
    DataSDS.Post();
  }
  source.Close();
  // Appending leaves the cursor on the last row, so it is moved back to the start before the
  // report reads the data.
  DataSDS.First();
  Report& etat = ChargerEtat(S("General\\Creances"));
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("yearCal"), annee);
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"), S("Sélections\r\n") + Onglets.Libelles(S("\r\n")));
  etat.bindDataset(S("main"), &DataSDS);
  SetExportDataSet(&DataSDS);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, DataSDS, etat);
}

// ---------------------------------------------------------------- "Respect régime désactivé"

TFEtatGeneralRespectRegimeDesactive::TFEtatGeneralRespectRegimeDesactive(QWidget* parent)
    : TFModelEtat(parent), Onglets(this) {
  setObjectName(S("FEtatGeneralRespectRegimeDesactive"));
  setWindowTitle(S("Respect régime désactivé"));
  SetTag(this, 1);
  ListBox5 = nomme(new TZylCheckListBox, "ListBox5");
  // The first two services share the ID "1", so an ID cannot tell them apart. GetRequestWhere
  // therefore works with the captions.
  ListBox5->AjouterItem(S("1"), S("Restauration forfait"));
  ListBox5->AjouterItem(S("1"), S("Restauration ticket"));
  ListBox5->AjouterItem(S("5"), S("Cafétéria"));
  ListBox5->AjouterItem(S("7"), S("Photocopieur"));
  Onglets.PageControl->addTab(ListBox5, S("Services"));
  RadioGroup = tri({{"Nom/Prénom", "NOM,PRENOM,BADGE,SERVICE,SOUS_SERVICE"},
                    {"Badge", "BADGE,SERVICE,SOUS_SERVICE"},
                    {"Division", "DIVISION,NOM,PRENOM,BADGE,SERVICE,SOUS_SERVICE"},
                    {"Régime", "REGIME,NOM,PRENOM,BADGE,SERVICE,SOUS_SERVICE"},
                    {"Service", "SERVICE,SOUS_SERVICE,NOM,PRENOM,BADGE"}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(RadioGroup);
  disposer(this, Onglets.PageControl, options, Visualiser);
  resize(760, 460);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  // This dataset runs its own SQL, so it needs the connection before VisualiserClick calls
  // OpenSQL.
  BindToGlobalConnection(DataSDS);
}

TFEtatGeneralRespectRegimeDesactive::~TFEtatGeneralRespectRegimeDesactive() = default;

void TFEtatGeneralRespectRegimeDesactive::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  Onglets.PageControl->setCurrentIndex(0);
}

// Turns the ticked services into a list of flags in a fixed order, which
// ConditionServicesRespectRegime receives without names. Ticking only "Cafétéria" gives false,
// false, true, false.
QString TFEtatGeneralRespectRegimeDesactive::GetRequestWhere() const {
  QList<bool> coches;
  const QStringList cochees = ListBox5->GetCheckedItems();
  // These captions must stay identical to those added in the constructor. A caption that differs
  // is never found among the ticked items, and its flag stays false.
  for (const char* t : {"Restauration forfait", "Restauration ticket", "Cafétéria", "Photocopieur"})
    coches << cochees.contains(S(t));
  // The leading space keeps the conditions apart from the SQL text they are appended to.
  return S(" ") + Onglets.Conditions() + ConditionServicesRespectRegime(coches);
}

void TFEtatGeneralRespectRegimeDesactive::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  // The filter and the sort are both applied by the query, so the rows reach the report already in
  // the chosen order.
  DataSDS.OpenSQL(RequeteRespectRegimeDesactive(GetRequestWhere(), RadioGroup->GetOrderByFields()));
  Report& etat = ChargerEtat(S("General\\RespectRegimeDesactive"));
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("Selections"),
                             S("Sélections\r\n") + Onglets.Libelles(S("\r\n")) + S("Services : ") +
                                 ListBox5->GetCheckedItems().join(S(", ")));
  etat.bindDataset(S("main"), &DataSDS);
  SetExportDataSet(&DataSDS);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, DataSDS, etat);
}

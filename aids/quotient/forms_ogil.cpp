/*
 * Provides the windows where an individual's family-quotient registrations are entered, and the
 * small frame that edits the quotient's date. TFormOgilIndividu works on one individual and uses
 * TFormQFDateDebutTicket to ask for the term or the ticket's start date, or to list the tranches;
 * both share the dataset of TdataModOgilIndiv, so a cursor move or pending change in one is seen
 * by the other. TFormOgil_AllIndividus has its own datasets and records the current term of
 * whoever is picked. Saving checks the frame, writes it into the row and applies the dataset, in
 * that order.
 */
#include "aids/quotient/forms_ogil.h"
#include "app/session/droits_actions.h"
#include "aids/quotient/ogil_indiv.h"
#include "aids/quotient/regles_ogil.h"
#include "aids/quotient/saisie_ogil.h"
#include "aids/data_module_ogil.h"
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "app/window_classes.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/zyl_date_edit.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/program_state.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/nomme.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
QLineEdit* lectureSeule(QWidget* parent, const char* nom) {
  auto* e = nomme(new QLineEdit(parent), nom);
  e->setReadOnly(true);
  return e;
}
// A field that does not exist and a null one both give an empty text.
QString dateTexte(const Field* f) {
  if (!f || f->IsNull()) return QString();
  return f->AsDateTime().toString(S("dd/MM/yyyy"));
}
// Both hooks are static, so a replacement set once would otherwise survive a reset of the
// program's state.
void oublierExecuteur() {
  TFormOgilIndividu::Executeur() = nullptr;
  TFormOgilIndividu::DemanderDate() = nullptr;
}
// Initialising this constant is what registers the reset at start-up; its value is not read.
[[maybe_unused]] const bool executeurResetRegistered = RegisterProgramStateReset(&oublierExecuteur);

// A missing field, a null and a recorded 0 all give 0, so callers can use 0 as "no identifier"
// only for columns where 0 is not a real one.
int entier(const DataSet& ds, const char* nom) {
  const Field* f = ds.FindField(QLatin1String(nom));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
}  // namespace

// ---------------------------------------------------------------- operator's names

QString NomOperateurOgil() { return LireRegistreProgramme(true, S("OGIL_NOM_USER"), QString()); }
QString PrenomOperateurOgil() { return LireRegistreProgramme(true, S("OGIL_PRENOM_USER"), QString()); }
// Writes the same two keys that the functions above read; until a first call they return empty
// names.
void MemoriserOperateurOgil(const QString& nom, const QString& prenom) {
  EcrireRegistreProgramme(true, S("OGIL_NOM_USER"), nom);
  EcrireRegistreProgramme(true, S("OGIL_PRENOM_USER"), prenom);
}

// ---------------------------------------------------------------- ticket start date

TFormQFDateDebutTicket::TFormQFDateDebutTicket(bool forfait, bool troisiemeTrimestre, bool date, QWidget* parent)
    : TFormModale(parent) {
  setObjectName(S("FormQFDateDebutTicket"));
  setWindowTitle(S("Quotient familial"));
  RadioGroupForfait = nomme(new QGroupBox(S("Forfait"), this), "RadioGroupForfait");
  RadioTrimestreCourant = nomme(new QRadioButton(S("Trimestre courant"), RadioGroupForfait), "RadioTrimestreCourant");
  RadioTrimestreSuivant = nomme(new QRadioButton(S("Trimestre suivant"), RadioGroupForfait), "RadioTrimestreSuivant");
  RadioTrimestreCourant->setChecked(true);
  auto* lr = new QVBoxLayout(RadioGroupForfait);
  lr->addWidget(RadioTrimestreCourant);
  lr->addWidget(RadioTrimestreSuivant);
  // The third term has no next one within the year: the first button stays checked, the other
  // disappears and the group is locked, so TrimestreCourantChoisi answers true.
  if (troisiemeTrimestre) {
    RadioTrimestreCourant->setText(S("Trimestre courant : 3 ième trimestre"));
    RadioTrimestreSuivant->hide();
    RadioGroupForfait->setEnabled(false);
  }

  PaneldateDebut = nomme(new QWidget(this), "PaneldateDebut");
  auto* ld = new QHBoxLayout(PaneldateDebut);
  ld->setContentsMargins(0, 0, 0, 0);
  ld->addWidget(new QLabel(S("Tranche ticket à partir du"), PaneldateDebut));
  DateEdit = nomme(new TZyldateEdit(PaneldateDebut), "DateEdit");
  ld->addWidget(DateEdit);
  ButtonDebutTrimestre = NamedPushButton(PaneldateDebut, "ButtonDebutTrimestre", S("Début du trimestre"));
  ld->addWidget(ButtonDebutTrimestre);
  ld->addStretch();

  GroupBoxTranches = nomme(new QGroupBox(S("Tranches"), this), "GroupBoxTranches");
  DBCtrlGrid1 = nomme(new QTableWidget(0, 3, GroupBoxTranches), "DBCtrlGrid1");
  DBCtrlGrid1->setHorizontalHeaderLabels({S("Tranche"), S("Trimestre"), S("Début ticket")});
  DBCtrlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBCtrlGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBCtrlGrid1->verticalHeader()->hide();
  DBCtrlGrid1->horizontalHeader()->setStretchLastSection(true);
  buttondelete = NamedPushButton(GroupBoxTranches, "buttondelete", S("Supprimer la tranche sélectionnée    "));
  buttondelete->hide();
  ButtonAdd = NamedPushButton(GroupBoxTranches, "ButtonAdd", S("Ajouter"));
  ButtonAdd->hide();
  auto* lt = new QVBoxLayout(GroupBoxTranches);
  lt->addWidget(DBCtrlGrid1);
  lt->addWidget(buttondelete);
  lt->addWidget(ButtonAdd);
  // The tranche list is for ModeListe only; as a question, the dialog shows the term, the date or
  // both.
  GroupBoxTranches->hide();

  Valider = NamedPushButton(this, "Valider", S("Valider"));
  Valider->setDefault(true);
  Annuler = NamedPushButton(this, "Annuler", S("Annuler"));
  auto* lb = new QHBoxLayout;
  lb->addStretch();
  lb->addWidget(Valider);
  lb->addWidget(Annuler);
  auto* l = new QVBoxLayout(this);
  l->addWidget(RadioGroupForfait);
  l->addWidget(PaneldateDebut);
  l->addWidget(GroupBoxTranches);
  l->addStretch();
  l->addLayout(lb);

  RadioGroupForfait->setVisible(forfait);
  PaneldateDebut->setVisible(date);
  setFixedWidth(440);
  // The height follows the panels shown: 280 for both, 190 for the term alone, 230 otherwise.
  // ModeListe sets its own afterwards.
  setFixedHeight(forfait && date ? 280 : forfait ? 190 : 230);
  // Today is the answer if the user changes nothing, and also what GetDate returns when the date
  // panel is hidden.
  DateEdit->SetDate(DateTime::today());

  connect(ButtonDebutTrimestre, &QPushButton::clicked, this, [this] { ButtonDebutTrimestreClick(); });
  connect(Valider, &QPushButton::clicked, this, [this] { ValiderClick(); });
  connect(Annuler, &QPushButton::clicked, this, [this] { AnnulerClick(); });
  connect(buttondelete, &QPushButton::clicked, this, [this] { DBCheckBox1Click(); });
  connect(ButtonAdd, &QPushButton::clicked, this, [this] {
    try {
      ButtonAddClick();
    } catch (const std::exception& e) {
      AfficheMessage(MessageException(e));
    }
  });
}

DateTime TFormQFDateDebutTicket::GetDate() const { return DateEdit->Date().datePart(); }

// isHidden looks at the group's own flag, not at what is on screen, so the answer is still right
// once the dialog has closed, which is when the caller asks. When the group was not offered, the
// current term is meant.
bool TFormQFDateDebutTicket::TrimestreCourantChoisi() const {
  return RadioGroupForfait->isHidden() || RadioTrimestreCourant->isChecked();
}

void TFormQFDateDebutTicket::ButtonDebutTrimestreClick() { DateEdit->SetDate(SaisieOgil::DebutTrimestreCourant()); }

// Turns the dialog into a list to consult. "Fermer" is the cancel button renamed, so closing goes
// through AnnulerClick, which drops pending changes and puts the shared cursor back.
void TFormQFDateDebutTicket::ModeListe() {
  GroupBoxTranches->show();
  PaneldateDebut->hide();
  RadioGroupForfait->hide();
  Valider->hide();
  Annuler->setText(S("Fermer"));
  setFixedHeight(280);
  TZylClientDataSet& ds = TdataModOgilIndiv::Instance().CDS();
  // The dataset belongs to the calling window too, and filling the grid moves its cursor; the
  // current row's ID is kept to return to it, 0 meaning there was none.
  memorise_ = ds.Active() && !ds.IsEmpty() ? entier(ds, "ID") : 0;
  remplirListe();
}

// Rebuilds the grid from the dataset in its own order, so grid row r stands for record r + 1;
// DBCheckBox1Click depends on this.
void TFormQFDateDebutTicket::remplirListe() {
  TZylClientDataSet& ds = TdataModOgilIndiv::Instance().CDS();
  DBCtrlGrid1->setRowCount(0);
  if (!ds.Active()) return;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const int r = DBCtrlGrid1->rowCount();
    DBCtrlGrid1->insertRow(r);
    const Field* d = ds.FindField(S("TRANCHE_DESIGNATION"));
    DBCtrlGrid1->setItem(r, 0, new QTableWidgetItem(d ? d->AsString() : QString()));
    DBCtrlGrid1->setItem(r, 1, new QTableWidgetItem(QString::number(entier(ds, "TRIMESTRE"))));
    DBCtrlGrid1->setItem(r, 2, new QTableWidgetItem(dateTexte(ds.FindField(S("DATE_DEBUT_TICKET")))));
  }
  // The loop ended after the last record; this brings the cursor back to the row that was current.
  if (memorise_) ds.Locate(S("ID"), memorise_);
}

void TFormQFDateDebutTicket::AfficherTranches(QWidget* parent) {
  TFormQFDateDebutTicket f(false, false, false, parent);
  f.ModeListe();
  f.exec();
}

// Without pending changes this only closes with mrOk and the caller reads the choices from the
// widgets. On an error the message is shown and the early return keeps the dialog open.
void TFormQFDateDebutTicket::ValiderClick() {
  TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();
  TZylClientDataSet& ds = m.CDS();
  try {
    if (ds.IsEditing()) ds.Post();
    if (ds.ChangeCount() > 0) {
      // The passages are touched only after the registrations are applied, so a failure while
      // saving leaves them as they were.
      SaisieOgil::Appliquer(ds);
      m.MajPassagesTranche();
      m.RecalculerPassagesTrimestre();
      m.MajPassagesGratuitsForfait();
    }
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
    return;
  }
  SetModalResult(ModalResult::mrOk);
}

void TFormQFDateDebutTicket::AnnulerClick() {
  TZylClientDataSet& ds = TdataModOgilIndiv::Instance().CDS();
  // True in list mode only. When the dialog merely asks a question, the caller's dataset is left
  // alone.
  if (GroupBoxTranches->isVisible() && ds.Active()) {
    // The row being edited is given up first, then the changes already posted but not applied.
    if (ds.IsEditing()) ds.Cancel();
    ds.CancelUpdates();
    if (memorise_) ds.Locate(S("ID"), memorise_);
  }
  SetModalResult(ModalResult::mrCancel);
}

void TFormQFDateDebutTicket::DBCheckBox1Click() {
  TZylClientDataSet& ds = TdataModOgilIndiv::Instance().CDS();
  const int ligne = DBCtrlGrid1->currentRow();
  if (!ds.Active() || ds.IsEmpty() || ligne < 0) return;
  // Records count from 1 and grid rows from 0: the third line of the grid, row 2, is record 3.
  ds.SetRecNo(ligne + 1);
  ds.Delete();
  remplirListe();
}

void TFormQFDateDebutTicket::ButtonAddClick() { throw Error(S("non imlémenté")); }

// ---------------------------------------------------------------- the individual's registration

TFormOgilIndividu::DemandeDate& TFormOgilIndividu::DemanderDate() {
  // A static local is created at its first use, so it exists whenever it is asked for, even while
  // other static objects are being initialised. Returning a reference lets callers assign the
  // hook.
  static DemandeDate d;
  return d;
}

// Only builds the widgets and reads the tariff flags. No registration is shown until Charger, and
// FormCreate has to run before it.
TFormOgilIndividu::TFormOgilIndividu(int individu, QWidget* parent) : TFormModale(parent), individu_(individu) {
  setObjectName(S("FormOgilIndividu"));
  setWindowTitle(S("Quotient familial"));
  GroupBoxAnneeSuivante = nomme(new QGroupBox(S("Année suivante"), this), "GroupBoxAnneeSuivante");
  FrameQuotientFamilialOGIL_AnneeSuivante = new TFrameQuotientFamilialOGIL(GroupBoxAnneeSuivante);
  FrameQuotientFamilialOGIL_AnneeSuivante->setObjectName(S("FrameQuotientFamilialOGIL_AnneeSuivante"));
  (new QVBoxLayout(GroupBoxAnneeSuivante))->addWidget(FrameQuotientFamilialOGIL_AnneeSuivante);
  // Hidden by default; FormCreate shows it when registrations for the next year are open.
  GroupBoxAnneeSuivante->hide();

  GroupBoxAnneeCourante = nomme(new QGroupBox(S("Annee courante"), this), "GroupBoxAnneeCourante");
  LabelAnneeSuivante = nomme(new QLabel(GroupBoxAnneeCourante), "LabelAnneeSuivante");
  FrameQuotientFamilialOGIL1 = new TFrameQuotientFamilialOGIL(GroupBoxAnneeCourante);
  FrameQuotientFamilialOGIL1->setObjectName(S("FrameQuotientFamilialOGIL1"));
  LabelTrimestreSuivant = nomme(new QLabel(GroupBoxAnneeCourante), "LabelTrimestreSuivant");
  LabelTrancheTicketDateDebut = nomme(new QLabel(GroupBoxAnneeCourante), "LabelTrancheTicketDateDebut");
  ButtonDateDebut = NamedPushButton(GroupBoxAnneeCourante, "ButtonDateDebut", S("..."));
  ButtonDateDebut->setToolTip(S("Date début ticket"));
  ButtonDateDebut->setFixedWidth(34);
  auto* lc = new QGridLayout(GroupBoxAnneeCourante);
  lc->addWidget(LabelAnneeSuivante, 0, 0, 1, 2);
  lc->addWidget(FrameQuotientFamilialOGIL1, 1, 0, 1, 2);
  lc->addWidget(LabelTrimestreSuivant, 2, 0, 1, 2);
  lc->addWidget(LabelTrancheTicketDateDebut, 3, 0);
  lc->addWidget(ButtonDateDebut, 3, 1);
  lc->setColumnStretch(0, 1);

  GroupBoxUser = nomme(new QGroupBox(S("Informations sur la saisie du justificatif"), this), "GroupBoxUser");
  Edit_Date_create = lectureSeule(GroupBoxUser, "Edit_Date_create");
  Edit_date_maj = lectureSeule(GroupBoxUser, "Edit_date_maj");
  Panel1 = nomme(new QWidget(GroupBoxUser), "Panel1");
  EditNom = nomme(new QLineEdit(Panel1), "EditNom");
  EditPrenom = nomme(new QLineEdit(Panel1), "EditPrenom");
  // OGIL_INDIVIDU.NOM_USER and PRENOM_USER: no more is typed than they keep.
  EditNom->setMaxLength(100);
  EditPrenom->setMaxLength(100);
  auto* lp = new QHBoxLayout(Panel1);
  lp->addWidget(EditNom);
  lp->addWidget(EditPrenom);
  Panel1->hide();
  auto* lu = new QHBoxLayout(GroupBoxUser);
  lu->addWidget(new QLabel(S("Créé le"), GroupBoxUser));
  lu->addWidget(Edit_Date_create);
  lu->addWidget(new QLabel(S("Modifié le"), GroupBoxUser));
  lu->addWidget(Edit_date_maj);
  lu->addWidget(Panel1);

  ButtonAllIndividus = NamedPushButton(this, "ButtonAllIndividus", S("Tous les individus"));
  ButtonAllIndividus->hide();
  Valider = NamedPushButton(this, "Valider", S("Valider"));
  Annuler = NamedPushButton(this, "Annuler", S("Annuler"));
  Fermer = NamedPushButton(this, "Fermer", S("Fermer"));
  auto* lb = new QHBoxLayout;
  lb->addWidget(ButtonAllIndividus);
  lb->addStretch();
  lb->addWidget(Valider);
  lb->addWidget(Annuler);
  lb->addWidget(Fermer);
  auto* l = new QVBoxLayout(this);
  l->setSpacing(4);
  l->addWidget(GroupBoxAnneeSuivante);
  l->addWidget(GroupBoxAnneeCourante);
  l->addWidget(GroupBoxUser);
  l->addStretch();
  l->addLayout(lb);
  setFixedWidth(520);

  // Must precede FormCreate, which shows the date button according to TicketQF.
  lireDrapeaux();
  // The window closes only when everything was saved; after an error it stays open with what was
  // typed.
  connect(Valider, &QPushButton::clicked, this, [this] {
    if (ValiderClick()) SetModalResult(ModalResult::mrOk);
  });
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(Fermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(ButtonDateDebut, &QPushButton::clicked, this, [this] { ButtonDateDebutClick(); });
  connect(ButtonAllIndividus, &QPushButton::clicked, this, [this] { ButtonAllIndividusClick(); });
}

TFormOgilIndividu::~TFormOgilIndividu() = default;

// Reads which tariffs depend on the quotient. The module is shared and holds one individual at a
// time, so it is recomputed for this one when it holds another, and stays on him afterwards.
void TFormOgilIndividu::lireDrapeaux() {
  // These defaults remain when there is no wallet module or no quotient aid; ValiderClick then
  // records for the current term without asking anything.
  ForfaitQF = TicketQF = Collegien = false;
  TCDMMonnaie* m = CDMMonnaie();
  if (!m || !m->QuotientAide) return;
  TQuotientFamilialAide& qf = *m->QuotientAide;
  // The module's computation is of the individual whose wallets it loaded.
  if (qf.IndividuCalcule != individu_) qf.CalculerIndividu(individu_);
  ForfaitQF = qf.TarifsForfait.TarifQuotient;
  TicketQF = qf.TarifsTicket.TarifQuotient;
  Collegien = qf.Collegien;
}

// Tests the group's own flag rather than isVisible, which would be false before the window is on
// screen, when Charger already needs the answer.
bool TFormOgilIndividu::AnneeSuivanteVisible() const { return !GroupBoxAnneeSuivante->isHidden(); }

void TFormOgilIndividu::FormCreate() {
  TFormModale::FormCreate();
  TdataModOgilIndiv::Instance();
  FrameQuotientFamilialOGIL1->SetEditable(true);
  FrameQuotientFamilialOGIL_AnneeSuivante->SetEditable(true);
  // The remembered operator's names fill new registrations, and later comparisons with them tell
  // whether the user typed other ones.
  NomMemorise = NomOperateurOgil();
  PrenomMemorise = PrenomOperateurOgil();
  const bool suivante = TQuotientFamilialOGIL::IsInscriptionAnneeSuivante(SaisieOgil::AnneeCourante());
  GroupBoxAnneeSuivante->setVisible(suivante);
  setFixedHeight(suivante ? 440 : 340);
  ButtonDateDebut->setVisible(TicketQF);
}

// When set, this hook replaces the whole window in Executer and receives the same three arguments.
TFormOgilIndividu::Execution& TFormOgilIndividu::Executeur() {
  static Execution e;
  return e;
}

// Runs the window and returns the resulting tranche, or -1 when it was not validated.
int TFormOgilIndividu::Executer(int individu, int tranche, bool anneeSuivanteSeule) {
  if (Executeur()) return Executeur()(individu, tranche, anneeSuivanteSeule);
  TFormOgilIndividu f(individu);
  // Creation comes before Charger, which relies on what FormCreate sets: the remembered names and
  // whether the next year's group is shown.
  f.AssurerCreation();
  f.Charger(tranche, anneeSuivanteSeule);
  return f.exec() == ModalResult::mrOk ? f.Resultat() : -1;
}

// Gives -1 until ValiderClick has succeeded. For the next year alone the frame holds the answer;
// otherwise the registrations are read again, so that the tranche reflects what was recorded,
// including rows removed by the save.
int TFormOgilIndividu::Resultat() const {
  if (!valide_) return -1;
  if (anneeSuivanteSeule_) return FrameQuotientFamilialOGIL_AnneeSuivante->GetTranche();
  TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();
  m.ChargerIndividu(individu_, false);
  return m.GetTrancheCourante();
}

// Picks the registration to show among the individual's rows, fills the two labels and leaves the
// cursor on that row. With recharger false the rows already in memory are used and only the choice
// is made again.
void TFormOgilIndividu::ChargerInscriptions(bool recharger) {
  TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();
  inscriptionChoisie_ = 0;
  dateChoisie_ = DateTime();
  // -1 stands for "no tranche" here and 0 for "no registration"; Charger tests both.
  trancheTrimestreCourant_ = trancheTrimestreSuivant_ = trancheChoisie_ = -1;
  TZylClientDataSet& ds = m.CDS();
  // A filter left on the shared dataset would hide rows from the loop below.
  ds.SetFiltered(false);
  if (recharger) m.ChargerIndividu(individu_, anneeSuivanteSeule_);
  QList<ReglesOgil::Inscription> inscriptions;
  QList<int> ids;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const Field* d = ds.FindField(S("DATE_DEBUT_TICKET"));
    inscriptions << ReglesOgil::Inscription{entier(ds, "ID"), entier(ds, "TRIMESTRE"), entier(ds, "QUOTIENT_FAMILIAL_ID"),
                                            d && !d->IsNull() ? d->AsDateTime() : DateTime()};
  }
  // The rule works on plain values and returns an index in the list, which is turned back into an
  // ID to find the row.
  const ReglesOgil::ChoixInscription c = ReglesOgil::ChoisirInscription(inscriptions, m.TrimestreCourant);
  LabelTrimestreSuivant->clear();
  LabelTrancheTicketDateDebut->clear();
  // Nothing to choose: the labels stay empty, the members keep their "none" values and the cursor
  // is left after the last row.
  if (c.Index < 0) return;
  inscriptionChoisie_ = inscriptions[c.Index].Id;
  dateChoisie_ = c.Date;
  trancheTrimestreCourant_ = c.TrancheTrimestreCourant;
  trancheTrimestreSuivant_ = c.TrancheTrimestreSuivant;
  trancheChoisie_ = c.TrancheChoisie;
  // Needed after the loop: Charger reads the operator's names and the dates from the current row.
  ds.Locate(S("ID"), inscriptionChoisie_);
  TDataModuleOGIL& ogil = TDataModuleOGIL::Instance();
  // The current term's tranche is spelled out only when the next term has one as well.
  if (trancheTrimestreSuivant_ >= 0 && trancheTrimestreCourant_ >= 0)
    LabelTrimestreSuivant->setText(S("Forfait : Tranche du trimestre courant : ") +
                                   ogil.GetTrancheDesignation(trancheTrimestreCourant_));
  if (!dateChoisie_.isNull())
    LabelTrancheTicketDateDebut->setText(S("Ticket : ") + ogil.GetTrancheDesignation(trancheChoisie_) +
                                         S(" depuis le : ") + DateToStrVide(dateChoisie_));
}

// Displays the individual. The tranche comes from the chosen registration, else from the argument,
// else from SaisieOgil. With tranche 4 passed, a registration at 7 shows 7, no registration shows
// 4, and no registration with -1 passed asks TrancheIndividu.
void TFormOgilIndividu::Charger(int tranche, bool anneeSuivanteSeule) {
  anneeSuivanteSeule_ = anneeSuivanteSeule;
  ChargerInscriptions(true);
  TZylClientDataSet& ds = TdataModOgilIndiv::Instance().CDS();
  int t = -1;
  if (inscriptionChoisie_ != 0) t = trancheChoisie_;
  if (t == -1) t = tranche != -1 ? tranche : SaisieOgil::TrancheIndividu(individu_);
  FrameQuotientFamilialOGIL1->Afficher(&ds, t, Collegien);
  // Without a registration the fields announce what a new one would contain: the remembered
  // operator and today's date. Otherwise they come from the row that ChargerInscriptions made
  // current.
  if (inscriptionChoisie_ == 0) {
    EditNom->setText(NomMemorise);
    EditPrenom->setText(PrenomMemorise);
    Edit_Date_create->setText(DateTime::today().toString(S("dd/MM/yyyy")));
    Edit_date_maj->setText(DateTime::today().toString(S("dd/MM/yyyy")));
  } else {
    EditNom->setText(ds.FieldByName(S("NOM_USER")).AsString());
    EditPrenom->setText(ds.FieldByName(S("PRENOM_USER")).AsString());
    Edit_Date_create->setText(dateTexte(ds.FindField(S("DATE_CREATE"))));
    Edit_date_maj->setText(dateTexte(ds.FindField(S("DATE_MAJ"))));
  }
  // The current year's part is hidden, and ValiderClick skips it on the same flag.
  if (anneeSuivanteSeule) {
    LabelAnneeSuivante->setText(S("Année courante non définie : inscription sur l'année suivante"));
    LabelTrimestreSuivant->clear();
    LabelTrancheTicketDateDebut->clear();
    ButtonDateDebut->hide();
    FrameQuotientFamilialOGIL1->hide();
  }
  if (AnneeSuivanteVisible()) FrameQuotientFamilialOGIL_AnneeSuivante->AfficherAnneeSuivante(individu_, Collegien);
}

// Checks first, then saves the current year, the names and the next year in turn. An exception at
// any step is shown and gives false, which keeps the window open; steps already done are not
// undone here.
bool TFormOgilIndividu::ValiderClick() {
  try {
    // Both names are replaced as soon as one is empty, so that the surname of one operator is
    // never paired with the first name of another.
    if (EditNom->text().isEmpty() || EditPrenom->text().isEmpty()) {
      EditNom->setText(NomMemorise);
      EditPrenom->setText(PrenomMemorise);
    }
    TFrameQuotientFamilialOGIL* courant = FrameQuotientFamilialOGIL1;
    TFrameQuotientFamilialOGIL* suivant = FrameQuotientFamilialOGIL_AnneeSuivante;
    // Both frames are checked before the first write, so a refused entry for the next year stops
    // the save before the current year is recorded. Verifier returns nothing: an exception is its
    // way of refusing.
    if (!anneeSuivanteSeule_ && courant->Modifie()) courant->Verifier();
    if (AnneeSuivanteVisible() && suivant->Modifie()) suivant->Verifier();
    if (!anneeSuivanteSeule_) {
      // What is missing for the OGIL export only informs.
      for (const QString& m : SaisieOgil::MessagesInformatifs(individu_, Collegien)) AfficheMessage(m);
      if (courant->Modifie()) {
        const int trimestre = SaisieOgil::TrimestreCourant();
        // No tariff depends on the quotient, so neither a term nor a date is needed. Among the
        // other cases, only a Forfait without Ticket in the third term goes without a question, as
        // no next term is left to choose. Forfait alone in term 2 asks for the term, and Ticket
        // asks for the date in any term.
        if (!TicketQF && !ForfaitQF) {
          Enregistrer(true, true, DateTime(), false);
        } else if (TicketQF || !ForfaitQF || trimestre != 3) {
          TFormQFDateDebutTicket d(ForfaitQF, trimestre == 3, TicketQF, this);
          // The hook answers in place of the user by setting the dialog's widgets; the choices are
          // read from the dialog in both cases.
          const bool ok = DemanderDate() ? DemanderDate()(d) : d.exec() == ModalResult::mrOk;
          if (ok) Enregistrer(ForfaitQF, d.TrimestreCourantChoisi(), d.GetDate(), TicketQF);
        } else {
          Enregistrer(true, true, DateTime(), false);
        }
        // The save may have added a row or removed others, so the choice is made again on fresh
        // data before the frame is redrawn.
        ChargerInscriptions(true);
        FrameQuotientFamilialOGIL1->Afficher(&TdataModOgilIndiv::Instance().CDS(), trancheChoisie_, Collegien);
      }
    }
    // Has to come before the remembered names are updated below: it saves only when the fields
    // differ from them, and would do nothing once they are equal.
    EnregistrerNoms();
    if (AnneeSuivanteVisible() && suivant->Modifie()) suivant->EnregistrerAnneeSuivante(EditNom->text(), EditPrenom->text());
    if (EditNom->text() != NomMemorise || EditPrenom->text() != PrenomMemorise) {
      MemoriserOperateurOgil(EditNom->text(), EditPrenom->text());
      NomMemorise = EditNom->text();
      PrenomMemorise = EditPrenom->text();
    }
    // Allows Resultat to return a tranche instead of -1.
    valide_ = true;
    return true;
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
    return false;
  }
}

// Updates the registration that matches, or adds one, applies it, then brings the other
// registrations and the passages in line. With a ticket date the match is on the day: if 01/10 and
// 05/01 exist, saving 05/01 changes that row and saving 06/01 adds a third. Without a date the
// match is on term and year.
void TFormOgilIndividu::Enregistrer(bool forfait, bool trimestreCourant, DateTime date, bool avecDate) {
  TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();
  TZylClientDataSet& ds = m.CDS();
  const int q = ReglesOgil::TrimestreInscription(trimestreCourant, m.TrimestreCourant);
  // The time is dropped so that the comparison below is between days.
  date = date.datePart();
  bool trouve = false;
  for (ds.First(); !ds.Eof() && !trouve; ds.Next()) {
    const Field* d = ds.FindField(S("DATE_DEBUT_TICKET"));
    if (avecDate ? (d && !d->IsNull() && d->AsDateTime().datePart() == date)
                 : entier(ds, "TRIMESTRE") == q && entier(ds, "ANNEE") == m.AnneeCourante) {
      // Leaving by break skips the loop's Next, which keeps the cursor on the matching row; one
      // more step and Edit would change the following registration.
      trouve = true;
      break;
    }
  }
  if (trouve) {
    ds.Edit();
  } else {
    // A new row receives its identity and creation date here; the fields after this block are
    // written for new and existing rows alike.
    ds.Append();
    ds.FieldByName(S("ID")).SetAsInteger(SaisieOgil::NouvelIdInscription());
    ds.FieldByName(S("INDIVIDU")).SetAsInteger(individu_);
    ds.FieldByName(S("ANNEE")).SetAsInteger(m.AnneeCourante);
    ds.FieldByName(S("DATE_CREATE")).SetAsDateTime(DateTime::now());
  }
  // Also needed for an existing row, because one found by its date may carry another term.
  ds.FieldByName(S("TRIMESTRE")).SetAsInteger(q);
  // ValiderClick passes avecDate equal to TicketQF in each of its calls, so the null date it uses
  // without a ticket is not written here.
  if (TicketQF) ds.FieldByName(S("DATE_DEBUT_TICKET")).SetAsDateTime(date);
  FrameQuotientFamilialOGIL1->Ecrire(&ds);
  if (ds.FieldByName(S("NOM_USER")).AsString() != EditNom->text()) ds.FieldByName(S("NOM_USER")).SetAsString(EditNom->text());
  if (ds.FieldByName(S("PRENOM_USER")).AsString() != EditPrenom->text())
    ds.FieldByName(S("PRENOM_USER")).SetAsString(EditPrenom->text());
  ds.FieldByName(S("DATE_MAJ")).SetAsDateTime(DateTime::now());
  // The dataset is applied before the calls below, which delete registrations and update passages
  // on the strength of this one.
  SaisieOgil::Appliquer(ds);
  // A registration for the current term takes the place of one made for the next term.
  if (trimestreCourant) m.SupprimerTrimestreSuivant();
  if (avecDate) {
    // Registrations dated after this one go first, so that its tranche holds from date onwards;
    // the passages since then receive it and are then recalculated.
    m.SupprimerDatesApres(date);
    m.MajPassagesTrancheDepuisDate(FrameQuotientFamilialOGIL1->GetTranche(), date);
    m.RecalculerPassages(false, date);
  }
  // A registration for the next term does not change the free passages of the current one.
  if (forfait && trimestreCourant) m.MajPassagesGratuitsForfait();
}

void TFormOgilIndividu::ButtonDateDebutClick() {
  TFormQFDateDebutTicket::AfficherTranches(this);
  // The list moved the shared cursor, so the choice is made again, but on the rows already loaded.
  ChargerInscriptions(false);
}

void TFormOgilIndividu::ButtonAllIndividusClick() {
  TFormOgil_AllIndividus f(this);
  f.exec();
}

void TFormOgilIndividu::EnregistrerNoms() {
  if (EditNom->text() != NomMemorise || EditPrenom->text() != PrenomMemorise)
    SaisieOgil::EnregistrerNoms(individu_, EditNom->text(), EditPrenom->text());
}

// ---------------------------------------------------------------- any individual

TFormOgil_AllIndividus::TFormOgil_AllIndividus(QWidget* parent)
    : TFormModale(parent), liste_(SaisieOgil::NouveauDataSet()), inscription_(SaisieOgil::NouveauDataSet()) {
  // The two datasets created above belong to this window: one for the list of individuals, one for
  // the registration shown. It therefore does not disturb the registrations open in
  // TFormOgilIndividu, which can open it.
  setObjectName(S("FormOgil_AllIndividus"));
  setWindowTitle(S("Quotient familial"));
  DBLookupComboBox1 = nomme(new QComboBox(this), "DBLookupComboBox1");
  ButtonSelectIndividu = NamedPushButton(this, "ButtonSelectIndividu", S("Sélectionner un individu"));
  FrameQuotientFamilialOGIL1 = new TFrameQuotientFamilialOGIL(this);
  FrameQuotientFamilialOGIL1->setObjectName(S("FrameQuotientFamilialOGIL1"));
  auto* user = nomme(new QGroupBox(S("Informations sur la saisie du justificatif"), this), "GroupBoxUser");
  EditNom = nomme(new QLineEdit(user), "EditNom");
  EditPrenom = nomme(new QLineEdit(user), "EditPrenom");
  EditNom->setMaxLength(100);
  EditPrenom->setMaxLength(100);
  Edit_Date_create = lectureSeule(user, "Edit_Date_create");
  Edit_date_maj = lectureSeule(user, "Edit_date_maj");
  auto* gu = new QGridLayout(user);
  gu->addWidget(new QLabel(S("Nom"), user), 0, 0);
  gu->addWidget(EditNom, 0, 1);
  gu->addWidget(new QLabel(S("Prénom"), user), 0, 2);
  gu->addWidget(EditPrenom, 0, 3);
  gu->addWidget(new QLabel(S("Créé le"), user), 1, 0);
  gu->addWidget(Edit_Date_create, 1, 1);
  gu->addWidget(new QLabel(S("Modifié le"), user), 1, 2);
  gu->addWidget(Edit_date_maj, 1, 3);
  Valider = NamedPushButton(this, "Valider", S("Valider"));
  Fermer = NamedPushButton(this, "Fermer", S("Fermer"));
  auto* li = new QHBoxLayout;
  li->addWidget(DBLookupComboBox1, 1);
  li->addWidget(ButtonSelectIndividu);
  auto* lb = new QHBoxLayout;
  lb->addStretch();
  lb->addWidget(Valider);
  lb->addWidget(Fermer);
  auto* l = new QVBoxLayout(this);
  l->addLayout(li);
  l->addWidget(FrameQuotientFamilialOGIL1);
  l->addWidget(user);
  l->addStretch();
  l->addLayout(lb);
  setFixedSize(620, 330);

  FrameQuotientFamilialOGIL1->SetEditable(true);
  NomMemorise = NomOperateurOgil();
  PrenomMemorise = PrenomOperateurOgil();
  SaisieOgil::OuvrirIndividusActifs(*liste_);
  // The blank first entry has identifier 0, which DBLookupComboBox1Click ignores, so the window
  // opens with nobody chosen.
  DBLookupComboBox1->addItem(QString(), 0);
  for (liste_->First(); !liste_->Eof(); liste_->Next()) {
    const auto t = [&](const char* n) { return liste_->FieldByName(QLatin1String(n)).AsString().trimmed(); };
    // The text is for reading only; the individual's ID is stored as the item's data, where
    // Afficher and the click handler look for it.
    DBLookupComboBox1->addItem(
        QStringList{t("NOMPRENOM"), t("BADGE"), t("QF"), t("DLDIVISION"), t("DLREGIME")}.join(S("  |  ")),
        entier(*liste_, "ID"));
  }
  DBLookupComboBox1->view()->setMinimumWidth(600);
  // activated is sent for a user's choice and not for setCurrentIndex, so Afficher can move the
  // combo box without being called again. It is also sent when the same entry is picked again,
  // which reloads the registration and drops unsaved input.
  connect(DBLookupComboBox1, &QComboBox::activated, this, [this] { DBLookupComboBox1Click(); });
  connect(ButtonSelectIndividu, &QPushButton::clicked, this, [this] { ButtonSelectIndividuClick(); });
  connect(Valider, &QPushButton::clicked, this, [this] { ValiderClick(); });
  connect(Fermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // Without the right to change individuals' files the window can still be consulted.
  Valider->setEnabled(DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier));
}

TFormOgil_AllIndividus::~TFormOgil_AllIndividus() = default;

void TFormOgil_AllIndividus::DBLookupComboBox1Click() {
  const int id = DBLookupComboBox1->currentData().toInt();
  if (id > 0) Afficher(id, SaisieOgil::TrancheIndividu(id));
}

// The picker receives the list of individuals and returns the chosen ID; 0 or less means nobody
// was chosen and leaves the display unchanged.
std::function<int(DataSet& liste)> TFormOgil_AllIndividus::ChoisirIndividu;

DataSet& TFormOgil_AllIndividus::Liste() { return *liste_; }

void TFormOgil_AllIndividus::ButtonSelectIndividuClick() {
  if (!ChoisirIndividu) {
    // Without the picker, the list drops down: the same individuals.
    DBLookupComboBox1->showPopup();
    return;
  }
  const int id = ChoisirIndividu(*liste_);
  if (id > 0) Afficher(id, SaisieOgil::TrancheIndividu(id));
}

// Shows the current term's registration of an individual, replacing what the window displayed.
// Both ways of choosing end here, and so does a successful save.
void TFormOgil_AllIndividus::Afficher(int individu, int tranche) {
  individu_ = individu;
  const int i = DBLookupComboBox1->findData(individu);
  // An individual who is not in the list is displayed all the same; the combo box then keeps its
  // former entry.
  if (i >= 0) DBLookupComboBox1->setCurrentIndex(i);
  SaisieOgil::OuvrirInscriptionTrimestreCourant(*inscription_, individu);
  // -1 means the caller knows no tranche, and the individual's own is looked up.
  FrameQuotientFamilialOGIL1->Afficher(inscription_.get(), tranche == -1 ? SaisieOgil::TrancheIndividu(individu) : tranche,
                                       false);
  TZylClientDataSet& ds = *inscription_;
  // No registration for this term yet: the remembered operator and today's date are proposed, and
  // ValiderClick will add a row.
  if (ds.IsEmpty()) {
    EditNom->setText(NomMemorise);
    EditPrenom->setText(PrenomMemorise);
    Edit_Date_create->setText(DateTime::today().toString(S("dd/MM/yyyy")));
    Edit_date_maj->setText(DateTime::today().toString(S("dd/MM/yyyy")));
  } else {
    EditNom->setText(ds.FieldByName(S("NOM_USER")).AsString());
    EditPrenom->setText(ds.FieldByName(S("PRENOM_USER")).AsString());
    Edit_Date_create->setText(dateTexte(ds.FindField(S("DATE_CREATE"))));
    Edit_date_maj->setText(dateTexte(ds.FindField(S("DATE_MAJ"))));
  }
}

// Saves the displayed registration and returns whether it succeeded; an error is shown and the
// input stays. Unlike TFormOgilIndividu, it checks the frame even if nothing was changed, asks for
// no date and does not update the passages itself.
bool TFormOgil_AllIndividus::ValiderClick() {
  // Nobody has been chosen yet, so there is nothing to save; no message is shown.
  if (individu_ == 0) return false;
  try {
    // An individual's family quotient: the change right of the individuals' files.
    const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
    if (EditNom->text().isEmpty() || EditPrenom->text().isEmpty()) {
      EditNom->setText(NomMemorise);
      EditPrenom->setText(PrenomMemorise);
    }
    FrameQuotientFamilialOGIL1->Verifier();
    TZylClientDataSet& ds = *inscription_;
    // The dataset was opened for this individual's current term, so a first row is the
    // registration to change; an empty dataset calls for a new one with its identity and creation
    // date.
    if (!ds.IsEmpty()) {
      ds.First();
      ds.Edit();
    } else {
      ds.Append();
      ds.FieldByName(S("ID")).SetAsInteger(SaisieOgil::NouvelIdInscription());
      ds.FieldByName(S("INDIVIDU")).SetAsInteger(individu_);
      ds.FieldByName(S("TRIMESTRE")).SetAsInteger(SaisieOgil::TrimestreCourant());
      ds.FieldByName(S("ANNEE")).SetAsInteger(SaisieOgil::AnneeCourante());
      ds.FieldByName(S("DATE_CREATE")).SetAsDateTime(DateTime::now());
    }
    FrameQuotientFamilialOGIL1->Ecrire(&ds);
    if (ds.FieldByName(S("NOM_USER")).AsString() != EditNom->text()) ds.FieldByName(S("NOM_USER")).SetAsString(EditNom->text());
    if (ds.FieldByName(S("PRENOM_USER")).AsString() != EditPrenom->text())
      ds.FieldByName(S("PRENOM_USER")).SetAsString(EditPrenom->text());
    ds.FieldByName(S("DATE_MAJ")).SetAsDateTime(DateTime::now());
    // Kept so that the reload at the end is given the tranche just saved.
    const int tranche = FrameQuotientFamilialOGIL1->GetTranche();
    SaisieOgil::Appliquer(ds);
    if (EditNom->text() != NomMemorise || EditPrenom->text() != PrenomMemorise) {
      MemoriserOperateurOgil(EditNom->text(), EditPrenom->text());
      NomMemorise = EditNom->text();
      PrenomMemorise = EditPrenom->text();
    }
    // Reopens the registration, which shows the dates as recorded and makes the next save edit
    // this row instead of adding another.
    Afficher(individu_, tranche);
    return true;
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
    return false;
  }
}

// ---------------------------------------------------------------- date of the quotient

TFrameDateQF::TFrameDateQF(QWidget* parent) : QFrame(parent) {
  setObjectName(S("FrameDateQF"));
  DateEdit = nomme(new TZyldateEdit(this), "DateEdit");
  // A QDateEdit always holds a date, so the minimum, 01/01/1900, stands for "no date": Afficher
  // sets it for a null and the change handler turns it back into one.
  DateEdit->setMinimumDate(QDate(1900, 1, 1));
  // Shown in place of the minimum date. It is a space because an empty text would switch this
  // display off.
  DateEdit->setSpecialValueText(S(" "));
  ButtonValidationQuotient = NamedPushButton(this, "ButtonValidationQuotient", S("..."));
  ButtonValidationQuotient->setToolTip(S("Validation quotient"));
  ButtonValidationQuotient->setFixedWidth(34);
  LabelVide = nullptr;
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(DateEdit);
  l->addWidget(ButtonValidationQuotient);
  // The frame starts locked until its owner allows editing.
  SetEdition(false);
  connect(ButtonValidationQuotient, &QPushButton::clicked, this, [this] { ButtonValidationQuotientClick(); });
  connect(DateEdit, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    // Only a user's change reaches the dataset: not the values set by Afficher, nor anything while
    // the frame is locked or the dataset is not in edit mode.
    if (chargement_ || !edition_ || !individu_ || !individu_->IsEditing()) return;
    Field& f = individu_->FieldByName(S("QUOTIENT_FAMILIAL_DATE"));
    if (d == DateEdit->minimumDate())
      f.SetValue(QVariant());
    else
      f.SetAsDateTime(DateTime::fromQDate(d));
  });
}

// The frame keeps the pointer without owning the dataset, which must therefore outlive it or be
// detached with a null pointer; a null shows a blank date.
void TFrameDateQF::SetDataSet(DataSet* individu) {
  individu_ = individu;
  Afficher();
}

void TFrameDateQF::Afficher() {
  // Setting the date sends dateChanged; the flag stops the handler from writing the displayed
  // value back into the dataset.
  chargement_ = true;
  // No dataset, a closed one, a missing field and a null value all end in the blank date.
  const Field* f = individu_ && individu_->Active() ? individu_->FindField(S("QUOTIENT_FAMILIAL_DATE")) : nullptr;
  if (f && !f->IsNull())
    DateEdit->SetDate(f->AsDateTime());
  else
    DateEdit->setDate(DateEdit->minimumDate());
  chargement_ = false;
}

void TFrameDateQF::SetEdition(bool edition) {
  edition_ = edition;
  DateEdit->setEnabled(edition);
  ButtonValidationQuotient->setEnabled(edition);
}

// Empties the date in the row itself, then redraws from it. Outside edit mode the click does
// nothing.
void TFrameDateQF::ButtonValidationQuotientClick() {
  if (!individu_ || !individu_->IsEditing()) return;
  individu_->FieldByName(S("QUOTIENT_FAMILIAL_DATE")).SetValue(QVariant());
  Afficher();
}

// TFormOgilIndividu is not registered here: its constructor needs an individual, and it is opened
// through Executer.
void EnregistrerFenetresQuotientFamilial() { EnregistrerDialogue<TFormOgil_AllIndividus>("TFormOgil_AllIndividus"); }

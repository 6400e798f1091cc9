/*
 * Four report windows: guardians, pupils on direct debit, refunds and transfers. Each gathers its
 * ticked lists and options into SQL conditions, runs the statement built by ListesFinances, sets
 * the report's variables and binds the rows to it. The first two read into Source and copy row by
 * row into the in-memory DataSDS, because they filter on, or add, balances that the engine in
 * soldes_ works out per individual. The last two share a base class that opens its query straight
 * in DataSDS, while the derived classes supply the statement and the extra lists. FormShow fills
 * the lists and settings that the click later reads.
 */
#include "reports/finance/listes_finances_forms.h"
#include "aids/bourses.h"
#include "app/data/cdm.h"
#include "app/data/listes_references.h"
#include "app/window_classes.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/framework/disposition_etats.h"
#include "reports/framework/frame_etat_select_user_login.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace LF = ListesFinances;
using namespace DispositionEtats;

namespace {
QCheckBox* caseACocher(const char* nom, const char* texte, bool coche = false) {
  auto* c = nomme(new QCheckBox(S(texte)), nom);
  c->setChecked(coche);
  return c;
}
// A page of a check list with its two buttons.
TZylDatasetCheckListBox* page(QTabWidget* pages, const char* nom, const char* champ, const char* libelle,
                              const QString& titre) {
  // `champ` is the column written in the list's SQL condition, so the window's statement must have
  // that table joined under that name: MODE_REGLEMENT.id for the guardians, FINANCES.MODE for the
  // refunds.
  auto* l = DispositionEtats::Liste(nom, champ, libelle);
  pages->addTab(DispositionEtats::PageListe(l), titre);
  return l;
}
// An in-memory copy of the source's columns, with `extra` added.
void copierStructure(const DataSet& source, ClientDataSet& copie, const QList<std::pair<QString, FieldType>>& extra) {
  // The source must be open, since its fields describe the columns. The old definitions are
  // cleared because the same copy is rebuilt at each click, and they would otherwise pile up.
  // Added text columns hold 60 characters.
  copie.Close();
  copie.FieldDefs().Clear();
  for (int i = 0; i < source.FieldCount(); ++i) {
    const Field& f = source.Fields(i);
    copie.FieldDefs().Add(f.FieldName(), f.DataType(), f.Size());
  }
  for (const auto& [nom, type] : extra) copie.FieldDefs().Add(nom, type, type == FieldType::String ? 60 : 0);
  copie.CreateDataSet();
}
// Leaves the new row unposted, so that the caller can fill the added columns before calling Post.
// Fields are matched by name, which requires a copy built by copierStructure from the same source;
// null values are skipped and stay null.
void copierLigne(const DataSet& source, ClientDataSet& copie) {
  copie.Append();
  for (int i = 0; i < source.FieldCount(); ++i) {
    const Field& f = source.Fields(i);
    if (!f.IsNull()) copie.FieldByName(f.FieldName()).SetValue(f.Value());
  }
}
// An individual may have no wallet of a given kind; that counts as an empty balance rather than an
// error.
Money solde(const TPorteMonnaie* pm) { return pm == nullptr ? Money() : pm->GetSolde(); }
}  // namespace

// ============================================================ "Responsables"

TFEtatGeneralResponsables::TFEtatGeneralResponsables(QWidget* parent)
    : TFModelEtat(parent), Onglets(this), soldes_(std::make_unique<TCalculSoldes>()) {
  setObjectName(S("FEtatGeneralResponsables"));
  setWindowTitle(S("Responsables"));
  SetTag(this, 1);
  ListBoxModes = page(Onglets.PageControl, "ListBoxModes", "MODE_REGLEMENT.id", "Mode", S("Modes"));
  ListBoxOrganismes = page(Onglets.PageControl, "ListBoxOrganismes", "ORGANISME_BANCAIRE.id", "organisme", S("Organismes"));
  ListBoxDomiciliations = page(Onglets.PageControl, "ListBoxDomiciliations", "VILLE.id", "DOMICILIATION", S("Domiciliations"));
  CheckBoxFiltreFinance = caseACocher("CheckBoxFiltreFinance", "Fiches excédentaires uniquement");
  CheckBoxDonneesFinancieres = caseACocher("CheckBoxDonneesFinancieres", "Données financières", true);
  CheckBoxDonneesCiviles = caseACocher("CheckBoxDonneesCiviles", "Données civiles");
  CheckBoxOnlyPreleve = caseACocher("CheckBoxOnlyPreleve", "Fiches \"prélevées\" uniquement");
  CheckBoxResponsable_prelev = caseACocher("CheckBoxResponsable_prelev", "Responsable \"Prélèvement\" si il existe");
  // Hidden until FormShow has read the general setting that allows it.
  CheckBoxResponsable_prelev->setVisible(false);
  CheckBoxDisplayRIB_ifIBAN = caseACocher("CheckBoxDisplayRIB_ifIBAN", "Afficher les RIB en plus des IBAN");
  // The sort keys are column positions in SelectResponsable, as the statement may be a union:
  // "4,2,3" is RESPONSABLE, NOM, PRENOM. They have to be revised whenever that column list
  // changes.
  RadioGroup = Tri({{S("Nom/Prénom"), S("2,3")},
                    {S("Badge"), S("1,2,3")},
                    {S("Mode"), S("6,2,3")},
                    {S("Type mode"), S("6,7,2,3,1")},
                    {S("Responsable civil"), S("4,2,3")},
                    {S("Responsable financier"), S("5,2,3")},
                    {S("Organisme"), S("8,2,3")},
                    {S("Domiciliation"), S("9,2,3")}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  for (QCheckBox* c : {CheckBoxFiltreFinance, CheckBoxDonneesFinancieres, CheckBoxDonneesCiviles, CheckBoxOnlyPreleve,
                       CheckBoxResponsable_prelev, CheckBoxDisplayRIB_ifIBAN})
    options->addWidget(c);
  options->addWidget(RadioGroup);
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(900, 560);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  // Source alone is bound to the connection; DataSDS is filled in memory by VisualiserClick.
  BindToGlobalConnection(Source);
  soldes_->CreerModules();
}

// Defined here because the unique_ptr needs the full type of TCalculSoldes to delete it.
TFEtatGeneralResponsables::~TFEtatGeneralResponsables() = default;

// Type 1 is the scholarship list. The choice must be made before the click, when Options() reads
// it; the two texts set here also end up in the printed report, as its title and in its list of
// selections.
void TFEtatGeneralResponsables::SetReportType(int type) {
  reportType_ = type;
  const bool bourses = type == 1;
  setWindowTitle(bourses ? S("Responsables bourses") : S("Responsables"));
  CheckBoxFiltreFinance->setText(bourses ? S("Bourses à payer uniquement") : S("Fiches excédentaires uniquement"));
}

void TFEtatGeneralResponsables::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  if (DM() != nullptr) {
    ListBoxModes->LoadDataset(DM()->CDSOngletModes, false);
    ListBoxOrganismes->LoadDataset(DM()->CDSOngletOrganismeBancaire, false);
    ListBoxDomiciliations->LoadDataset(DM()->CDSOngletDomiciliations, false);
    // The page is created at most once, even if the window is shown again. It stays null when the
    // family quotient is not in use, so the other methods test the pointer before using it.
    if (DM()->UtiliserQuotientFamilial && ListBoxTranches == nullptr) {
      ListBoxTranches = page(Onglets.PageControl, "ListBoxTranches", "INDIVIDU.QUOTIENT_FAMILIAL", "Tranches", S("Tranche"));
      ListBoxTranches->SetNoneSelectionDesignation(S("Non défini"));
      TZylClientDataSet& tranches = OuvrirRequete(RequeteListeTranchesQuotient());
      ListBoxTranches->LoadOpenDataset(tranches, true);
      tranches.Close();
    }
  }
  TZylClientDataSet& param = OuvrirRequete(LF::RequeteResponsablePrelev());
  // The payer box is offered only when the setting's row exists and holds 1; the emptiness test
  // comes first so that no field is read from an empty result.
  CheckBoxResponsable_prelev->setVisible(!param.IsEmpty() && param.Fields(0).AsInteger() == 1);
  param.Close();
  Onglets.PageControl->setCurrentIndex(0);
}

bool TFEtatGeneralResponsables::AvecResponsablePrelevement() const {
  // isVisibleTo asks whether the box itself is hidden, not whether the window is on screen, so the
  // answer holds before the window is shown too. A ticked but hidden box does not count.
  return CheckBoxResponsable_prelev->isVisibleTo(this) && CheckBoxResponsable_prelev->isChecked();
}

// avecMail keeps its default here: it depends on a query, which VisualiserClick runs before it
// completes the options.
LF::OptionsResponsables TFEtatGeneralResponsables::Options() const {
  LF::OptionsResponsables o;
  o.bourses = reportType_ == 1;
  o.onlyPreleve = CheckBoxOnlyPreleve->isChecked();
  o.responsablePrelevement = AvecResponsablePrelevement();
  o.ribEnPlusIban = CheckBoxDisplayRIB_ifIBAN->isVisibleTo(this) && CheckBoxDisplayRIB_ifIBAN->isChecked();
  return o;
}

QString TFEtatGeneralResponsables::GetRequestWhere() const {
  // The pieces are simply put end to end, each with its leading " and "; WhereResponsables removes
  // the first one.
  QString listes = Onglets.Conditions() + ListBoxModes->GetSQLCondition(true) + ListBoxOrganismes->GetSQLCondition(true) +
                   ListBoxDomiciliations->GetSQLCondition(true);
  if (ListBoxTranches != nullptr) listes += ListBoxTranches->GetSQLCondition(true);
  // The year and quarter reach the SQL only when the box for debited wallets is ticked, in the
  // test of existence.
  const int annee = cdm() != nullptr ? cdm()->GetAnneeCourante() : 0;
  const int trimestre = cdm() != nullptr ? cdm()->GetTrimestreCourant() : 0;
  return LF::WhereResponsables(listes, Options(), annee, trimestre);
}

void TFEtatGeneralResponsables::VisualiserClick() {
  // With neither kind of data chosen there would be nothing to print, so the click ends here,
  // before any query.
  if (!CheckBoxDonneesCiviles->isChecked() && !CheckBoxDonneesFinancieres->isChecked()) {
    AfficheMessage(S("Choisir 'Données financières' et/ou 'Données civiles'"));
    return;
  }
  TFModelEtat::VisualiserClick();
  LF::OptionsResponsables o = Options();
  // The e-mail column is shown when at least one guardian has an address, and never for
  // scholarships. If the count fails, the report goes on without it, and the main statement then
  // selects a constant instead of the mail column.
  if (!o.bourses) {
    try {
      TZylClientDataSet& mails = OuvrirRequete(LF::RequeteNombreMails());
      o.avecMail = mails.Fields(0).AsInteger() > 0;
      mails.Close();
    } catch (const std::exception&) {
      o.avecMail = false;
    }
  }
  Source.Close();
  // The WHERE comes from a fresh call to Options(), without avecMail, which does not matter as
  // WhereResponsables does not look at it.
  Source.OpenSQL(LF::RequeteResponsables(o, GetRequestWhere(), RadioGroup->GetOrderByFields()));
  // The rows "Hide" keeps: computed per individual by the balances engine.
  const bool filtre = CheckBoxFiltreFinance->isChecked();
  copierStructure(Source, DataSDS, {});
  for (Source.First(); !Source.Eof(); Source.Next()) {
    // The engine runs once per row, so it is called only when a row could be hidden. Otherwise
    // every row is copied without any balance being computed.
    if (filtre || o.bourses) {
      soldes_->CalculSoldeIndividu(Source.FieldByName(S("INDIVIDU")).AsInteger());
      LF::SoldesLigne s;
      // Without a ventilation both scholarship amounts keep their default, and Cacher then hides
      // the row in the scholarship list.
      if (Tventilation* v = soldes_->Ventilation()) {
        s.boursesVersees = v->GetBoursesVersees();
        s.totalBourses = v->GetTotalBourses();
      }
      s.soldeForfait = solde(soldes_->GetPorteMonnaieForfait());
      s.soldeTicket = solde(soldes_->GetPorteMonnaieTicket());
      s.soldeFrais = solde(soldes_->GetPorteMonnaieFrais());
      // Skipping here, before copierLigne appends anything, leaves no half-made row in DataSDS.
      if (LF::Cacher(o, filtre, s) == 1) continue;
    }
    copierLigne(Source, DataSDS);
    DataSDS.Post();
  }
  Source.Close();
  DataSDS.First();
  Report& etat = ChargerEtat(S("General\\Responsables"));
  if (o.bourses) etat.setVariableIfDeclared(S("ReportType"), S("Bourses"));
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("DisplayDonneesFinancieres"), CheckBoxDonneesFinancieres->isChecked() ? S("1") : S("0"));
  etat.setVariableIfDeclared(S("DisplayDonneesCiviles"), CheckBoxDonneesCiviles->isChecked() ? S("1") : S("0"));
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("IBAN"), 1);
  // The same flag drove the SELECT, so the report shows the column exactly when it was really
  // read.
  etat.setVariableIfDeclared(S("mail"), o.avecMail ? 1 : 0);
  QString selections = S("Sélections\r\n") + Onglets.Libelles(S("\r\n")) + ListBoxModes->GetSelectionLabel(S("\r\n"));
  if (ListBoxTranches != nullptr) selections += ListBoxTranches->GetSelectionLabel(S("\r\n"));
  // Only ticked boxes are named, by the text on screen; for the finance filter that is the wording
  // SetReportType gave it.
  for (QCheckBox* c : {CheckBoxDonneesCiviles, CheckBoxDonneesFinancieres, CheckBoxFiltreFinance})
    if (c->isChecked()) selections += c->text() + S("\r\n");
  if (AvecResponsablePrelevement()) selections += CheckBoxResponsable_prelev->text() + S("\r\n");
  etat.setVariableIfDeclared(S("Selections"), selections);
  etat.bindDataset(S("main"), &DataSDS);
  // The export takes the filtered copy, the same rows as the report. The report is bound to the
  // address of DataSDS, so the dataset has to outlive it.
  SetExportDataSet(&DataSDS);
  // When MontrerEtat is set it receives the finished report and RunReport is not called.
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, DataSDS, etat);
}

// ============================================================ "Fiches prélevées"

TFEtatGeneralPrelevements::TFEtatGeneralPrelevements(QWidget* parent)
    : TFModelEtat(parent), Onglets(this), soldes_(std::make_unique<TCalculSoldes>()) {
  setObjectName(S("FEtatGeneralPrelevements"));
  setWindowTitle(S("Fiches prélevées"));
  SetTag(this, 1);
  Onglets.ListBox4->SetFieldLabel(S("Statuts"));
  auto* services = new QWidget;
  auto* v = new QVBoxLayout(services);
  CheckListBoxServices = Liste("CheckListBoxServices", "PORTE_MONNAIE.service", "Service");
  // The item ids are values of PRELEV_MT_FIXE, and 1 differs between the lists: balance for the
  // flat rate, fixed amount for tickets. Types() recognises a full list by its count, 2 here and 3
  // below, so a new item means changing that count too.
  CheckListBoxForfait = nomme(new TZylCheckListBox, "CheckListBoxForfait");
  CheckListBoxForfait->AjouterItem(S("0"), S("Restauration Forfait - Montant fixe"));
  CheckListBoxForfait->AjouterItem(S("1"), S("Restauration Forfait - Solde"));
  CheckListBoxTicket = nomme(new TZylCheckListBox, "CheckListBoxTicket");
  CheckListBoxTicket->AjouterItem(S("0"), S("Restauration Ticket - Consommés"));
  CheckListBoxTicket->AjouterItem(S("1"), S("Restauration Ticket - Montant fixe"));
  CheckListBoxTicket->AjouterItem(S("2"), S("Restauration Ticket - Solde"));
  // With everything checked at the start, ConditionSousService adds no condition.
  CheckListBoxForfait->CheckAll();
  CheckListBoxTicket->CheckAll();
  v->addWidget(CheckListBoxServices, 2);
  v->addWidget(CheckListBoxForfait, 1);
  v->addWidget(CheckListBoxTicket, 1);
  Onglets.PageControl->addTab(services, S("Services"));
  CheckBoxFichesDebitrices = caseACocher("CheckBoxFichesDebitrices", "Uniquement les fiches débitrices");
  // Positions in the column list of RequetePrelevements: 10 is SERVICE, 12 the sub-service and 13
  // PRELEV_MT_FIXE, so "10,12,13,2,3" groups the restaurant's rows by type before sorting by name.
  RadioGroup = Tri({{S("Nom/Prénom"), S("2,3,10")},
                    {S("Badge"), S("1,2,3,10")},
                    {S("Division"), S("5,2,3,10")},
                    {S("Régime"), S("6,2,3,10")},
                    {S("Service"), S("10,12,13,2,3")}});
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(CheckBoxFichesDebitrices);
  options->addWidget(RadioGroup);
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(900, 560);
  CheckListBoxServices->OnClickCheck = [this](int) { CheckListBoxServicesClick(); };
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  BindToGlobalConnection(Source);
  soldes_->CreerModules();
}

TFEtatGeneralPrelevements::~TFEtatGeneralPrelevements() = default;

void TFEtatGeneralPrelevements::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  TZylClientDataSet& services = OuvrirRequete(LF::RequeteServicesPrelevement());
  CheckListBoxServices->LoadOpenDataset(services, false);
  services.Close();
  // Whatever loading left checked is cleared, so the window opens on service 1 alone, the
  // restaurant.
  CheckListBoxServices->UnCheckAll();
  CheckListBoxServices->CheckID(1);
  TZylClientDataSet& param = OuvrirRequete(LF::RequeteResponsablePrelev());
  // Here the payer setting applies without a box to tick: the value is kept and the click passes
  // it straight to the query.
  responsablePrelev_ = !param.IsEmpty() && param.Fields(0).AsInteger() == 1;
  param.Close();
  // Called directly so that the two type lists match the ticks just set in code.
  CheckListBoxServicesClick();
  Onglets.PageControl->setCurrentIndex(0);
}

void TFEtatGeneralPrelevements::CheckListBoxServicesClick() {
  // The ids are compared as text. The type lists are only hidden: their ticks are kept, and
  // Types() still reads them.
  const bool restauration = CheckListBoxServices->GetCheckedIDs().contains(S("1"));
  CheckListBoxForfait->setVisible(restauration);
  CheckListBoxTicket->setVisible(restauration);
}

LF::TypesPrelevement TFEtatGeneralPrelevements::Types() const {
  LF::TypesPrelevement t;
  for (const QString& id : CheckListBoxForfait->GetCheckedIDs()) t.forfait << id.toInt();
  for (const QString& id : CheckListBoxTicket->GetCheckedIDs()) t.ticket << id.toInt();
  // A full list and a partial one lead to different SQL: flat rate {0,1} with tickets {0} gives
  // sub-service 1 without a test on the type, and sub-service 2 limited to type 0.
  t.forfaitTout = t.forfait.size() == 2;
  t.ticketTout = t.ticket.size() == 3;
  return t;
}

QString TFEtatGeneralPrelevements::GetRequestWhere() const {
  return LF::WherePrelevements(Onglets.Conditions() + CheckListBoxServices->GetSQLCondition(true), Types());
}

void TFEtatGeneralPrelevements::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  Source.Close();
  Source.OpenSQL(LF::RequetePrelevements(GetRequestWhere(), responsablePrelev_, RadioGroup->GetOrderByFields()));
  // Two columns are added to those of the query: the balance, and the service's text with its type
  // of debit.
  copierStructure(Source, DataSDS, {{S("solde"), FieldType::Money}, {S("service_prelev"), FieldType::String}});
  int precedent = 0;
  for (Source.First(); !Source.Eof(); Source.Next()) {
    const int individu = Source.FieldByName(S("INDIVIDU")).AsInteger();
    const int service = Source.FieldByName(S("SERVICEID")).AsInteger();
    const int sousService = Source.FieldByName(S("SOUS_SERVICE")).AsInteger();
    // The balances of an individual are computed once for a run of his rows. A row of another
    // service leaves `precedent` alone: if it were updated there, a following restaurant row of
    // the same individual would skip the computation and show the balances of the one before. When
    // the sort separates his rows, they are computed again.
    if (individu != precedent && (service == 1 || service == 2)) soldes_->CalculSoldeIndividu(individu);
    if (service == 1 || service == 2) precedent = individu;
    Money s;
    // Service 1 splits by sub-service into the flat-rate and ticket wallets, and service 2 uses
    // the fees wallet. Any other case, service 5 for example, asks for the balance of that
    // individual and service; without CDMMonnaie() it keeps its default.
    if (service == 1 && sousService == 1)
      s = solde(soldes_->GetPorteMonnaieForfait());
    else if (service == 1 && sousService == 2)
      s = solde(soldes_->GetPorteMonnaieTicket());
    else if (service == 2)
      s = solde(soldes_->GetPorteMonnaieFrais());
    else if (soldes_->CDMMonnaie() != nullptr)
      s = soldes_->CDMMonnaie()->GetSoldeCloturer(individu, service);
    copierLigne(Source, DataSDS);
    DataSDS.FieldByName(S("solde")).SetAsMoney(s);
    // Passing 0 outside service 1 makes ServicePrelev return the service's own name, even if the
    // row carries a sub-service of 1 or 2.
    DataSDS.FieldByName(S("service_prelev"))
        .SetAsString(LF::ServicePrelev(service == 1 ? sousService : 0, Source.FieldByName(S("PRELEV_MT_FIXE")).AsInteger(),
                                       Source.FieldByName(S("SERVICE")).AsString()));
    DataSDS.Post();
  }
  Source.Close();
  DataSDS.First();
  Report& etat = ChargerEtat(S("General\\Prelevements"));
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  // The loop above drops no row for this box: DataSDS holds them all and the choice goes to the
  // report as a variable.
  etat.setVariableIfDeclared(S("debiteurOnly"), CheckBoxFichesDebitrices->isChecked());
  QString selections = S("Sélections\r\n") + Onglets.Libelles(S("\r\n")) + CheckListBoxServices->GetSelectionLabel(S("\r\n"));
  // isHidden is true only for a list that was hidden itself; isVisible would also be false
  // whenever another tab is in front. Both lists are shown and hidden together, so testing one is
  // enough.
  if (!CheckListBoxForfait->isHidden())
    selections += S("Type prélèvement Forfait : ") + CheckListBoxForfait->GetCheckedItems().join(S(", ")) + S("\r\n") +
                  S("Type prélèvement Ticket : ") + CheckListBoxTicket->GetCheckedItems().join(S(", ")) + S("\r\n");
  if (CheckBoxFichesDebitrices->isChecked()) selections += CheckBoxFichesDebitrices->text() + S("\r\n");
  etat.setVariableIfDeclared(S("Selections"), selections);
  etat.bindDataset(S("main"), &DataSDS);
  SetExportDataSet(&DataSDS);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, DataSDS, etat);
}

// ============================================================ refunds and transfers

TFEtatFinancesListe::TFEtatFinancesListe(QWidget* parent, const char* nom, const QString& caption, const QString& modele,
                                         const QList<std::pair<QString, QString>>& tris)
    : TFModelEtat(parent), Onglets(this), modele_(modele) {
  setObjectName(S(nom));
  setWindowTitle(caption);
  SetTag(this, 1);
  DatePanel = nomme(new TZylDateBetweenPanel, "DatePanel");
  // Both statements read from FINANCES under its own name, so one period condition serves the
  // refunds and the transfers.
  DatePanel->Fieldname = S("FINANCES.date_encaissement");
  DatePanel->FieldLabel = S("Période");
  RadioGroup = Tri(tris);
  Visualiser = nomme(new QPushButton(S("Visualiser")), "Visualiser");
  auto* options = new QVBoxLayout;
  options->addWidget(CadrePeriode(DatePanel));
  options->addWidget(RadioGroup);
  Disposer(this, Onglets.PageControl, options, Visualiser);
  resize(900, 520);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  // DataSDS is bound directly, with no Source in between: these lists compute nothing per row and
  // print the query's result as it is.
  BindToGlobalConnection(DataSDS);
}

TFEtatFinancesListe::~TFEtatFinancesListe() = default;

void TFEtatFinancesListe::FormShow() {
  TFModelEtat::FormShow();
  Onglets.Remplir(*this);
  // Filled by the derived class; this runs when the window is shown, once its constructor has
  // created the extra lists.
  RemplirListesEnPlus();
  // The page "Utilisateurs" when the logins are in use.
  QString champ;
  TFrameEtatSelectuserLogin::GetChampLogin(champ);
  // The search for an existing frame keeps a second showing of the window from adding the page
  // twice.
  if (champ.contains(S("USER_LOGIN")) && TFrameEtatSelectuserLogin::TrouverFrame(Onglets.PageControl) == nullptr)
    TFrameEtatSelectuserLogin::AjouterOnglet(Onglets.PageControl, false);
  Onglets.PageControl->setCurrentIndex(0);
}

// The result begins with " and " or is empty, because the statements place it after a WHERE that
// already holds a test on type_enreg.
QString TFEtatFinancesListe::Conditions() const {
  QString c = Onglets.Conditions();
  for (const TZylDatasetCheckListBox* l : listesEnPlus_) c += l->GetSQLCondition(true);
  c += DatePanel->GetSQLCondition(true);
  // Collected in a string of its own, so that its beginning can be tested: "and X" only needs a
  // space in front, while "X" becomes " and X".
  QString logins;
  TFrameEtatSelectuserLogin::AjouterWhere(Onglets.PageControl, logins);
  if (!logins.trimmed().isEmpty()) c += (logins.trimmed().startsWith(S("and")) ? S(" ") : S(" and ")) + logins;
  return c;
}

void TFEtatFinancesListe::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  DataSDS.Close();
  // Requete() comes from the derived class and rebuilds the statement from the window's present
  // state at each click.
  DataSDS.OpenSQL(Requete());
  Report& etat = ChargerEtat(modele_);
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  etat.setVariableIfDeclared(S("Tri"), RadioGroup->GetSelectedCaption());
  etat.setVariableIfDeclared(S("uselogin"), TFrameEtatSelectuserLogin::AfficherLogin(Onglets.PageControl));
  QString logins;
  TFrameEtatSelectuserLogin::GetSelectionLabel(Onglets.PageControl, S("\r\n"), logins);
  QString listes = Onglets.Libelles(S("\r\n"));
  // The same lists that fed Conditions() are described here, so the printed selections match the
  // filter applied.
  for (const TZylDatasetCheckListBox* l : listesEnPlus_) listes += l->GetSelectionLabel(S("\r\n"));
  etat.setVariableIfDeclared(S("Selections"),
                             S("Sélections\r\n") + listes + DatePanel->GetSelectionLabel(S("\r\n")) + logins);
  etat.bindDataset(S("main"), &DataSDS);
  SetExportDataSet(&DataSDS);
  if (MontrerEtat)
    MontrerEtat(etat);
  else
    RunReport(this, DataSDS, etat);
}

TFEtatFinancesRemboursements::TFEtatFinancesRemboursements(QWidget* parent)
    : TFEtatFinancesListe(parent, "FEtatFinancesRemboursements", S("Remboursements"), S("Finances\\Remboursements"),
                          {{S("Nom/prénom"), S("NOM,PRENOM,DATE_ENCAISSEMENT")},
                           {S("Badge"), S("INDIVIDU.BADGE,DATE_ENCAISSEMENT")},
                           {S("Division"), S("DIVISION,NOM,PRENOM,DATE_ENCAISSEMENT")},
                           {S("Régime"), S("INDIVIDU.REGIME,NOM,PRENOM,DATE_ENCAISSEMENT")},
                           {S("Date"), S("DATE_ENCAISSEMENT,FINANCES.ID")},
                           {S("Mode"), S("MODE,NOM,PRENOM,DATE_ENCAISSEMENT")},
                           {S("Organisme"), S("ORGANISME,NOM,PRENOM,DATE_ENCAISSEMENT")},
                           {S("Domiciliation"), S("DOMICILIATION,NOM,PRENOM,DATE_ENCAISSEMENT")}}) {
  // These lists filter the payment's own columns, unlike the guardians' window, which filters the
  // ids of the joined tables. COMPENSATION is the column through which the statement joins the
  // city.
  ListBoxModes = page(Onglets.PageControl, "ListBoxModes", "FINANCES.MODE", "Modes", S("Modes"));
  ListBoxOrganismes = page(Onglets.PageControl, "ListBoxOrganismes", "FINANCES.ORGANISME", "Organismes", S("Organismes"));
  ListBoxDomiciliations =
      page(Onglets.PageControl, "ListBoxDomiciliations", "FINANCES.COMPENSATION", "Domiciliations", S("Domiciliations"));
  // Conditions() and the printed selections go through this list; a page left out of it would
  // appear on screen without filtering anything.
  listesEnPlus_ = {ListBoxModes, ListBoxOrganismes, ListBoxDomiciliations};
  // The button is given the window as parent because no layout takes it in.
  MettreAjourLesRIB = nomme(new QPushButton(S("Mettre à jour les RIB"), this), "MettreAjourLesRIB");
  MettreAjourLesRIB->setVisible(false);
  connect(MettreAjourLesRIB, &QPushButton::clicked, this, GuardedClick([this] { MettreAjourLesRIBClick(); }));
}

// The field list and the conditions both come from the login frame's state, so they are read
// together, at the moment of the click.
QString TFEtatFinancesRemboursements::Requete() const {
  QString champ;
  TFrameEtatSelectuserLogin::GetChampLogin(champ);
  return LF::RequeteRemboursements(champ, Conditions(), RadioGroup->GetOrderByFields());
}

void TFEtatFinancesRemboursements::RemplirListesEnPlus() {
  if (DM() == nullptr) return;
  ListBoxModes->LoadDataset(DM()->CDSOngletModes, false);
  ListBoxOrganismes->LoadDataset(DM()->CDSOngletOrganismeBancaire, false);
  ListBoxDomiciliations->LoadDataset(DM()->CDSOngletDomiciliations, false);
}

// Each column is cleaned in a transaction of its own. If one fails, its error stops the loop: the
// columns already done stay rewritten and the later ones are not touched.
void TFEtatFinancesRemboursements::MettreAjourLesRIBClick() {
  for (const auto& [table, colonne] : LF::ColonnesRIB()) LF::RIBupdate(*GetGlobalConnection(), table, colonne);
}

// Adds no list, so listesEnPlus_ stays empty and the filter is made of the common pages, the
// period and the logins. The sort fields carry their table's name since both individuals have a
// NOM and a BADGE. FINANCES.ID stands before the credited individual's fields, which keeps the
// rows of one transfer together.
TFEtatFinancesVirements::TFEtatFinancesVirements(QWidget* parent)
    : TFEtatFinancesListe(parent, "FEtatFinancesVirements", S("Virements"), S("Finances\\Virements"),
                          // The debited individual is joined as INDIVIDU, the credited one as i2.
                          {{S("Nom/Prénom"), S("INDIVIDU.NOM,INDIVIDU.PRENOM,FINANCES.ID,i2.NOM,i2.PRENOM")},
                           {S("Badge"), S("INDIVIDU.BADGE,FINANCES.ID,i2.BADGE")},
                           {S("Division"), S("INDIVIDU.DIVISION,INDIVIDU.NOM,INDIVIDU.PRENOM,FINANCES.ID,i2.DIVISION,"
                                             "i2.NOM,i2.PRENOM")},
                           {S("Regime"), S("INDIVIDU.REGIME,INDIVIDU.NOM,INDIVIDU.PRENOM,FINANCES.ID,i2.REGIME,i2.NOM,"
                                           "i2.PRENOM")},
                           {S("Date"), S("FINANCES.DATE_ENCAISSEMENT,FINANCES.ID,i2.NOM,i2.PRENOM")},
                           {S("N°Enreg."), S("FINANCES.ID,FINANCES.DATE_ENCAISSEMENT,i2.NOM,i2.PRENOM")}}) {}

QString TFEtatFinancesVirements::Requete() const {
  QString champ;
  TFrameEtatSelectuserLogin::GetChampLogin(champ);
  return LF::RequeteVirements(champ, Conditions(), RadioGroup->GetOrderByFields());
}

// Each window is registered under its class name as text. The shared base TFEtatFinancesListe is
// left out: its constructor needs a title, a report name and sorts that only the derived classes
// give.
void EnregistrerFenetresListesFinances() {
  EnregistrerDialogue<TFEtatGeneralResponsables>("TFEtatGeneralResponsables");
  EnregistrerDialogue<TFEtatGeneralPrelevements>("TFEtatGeneralPrelevements");
  EnregistrerDialogue<TFEtatFinancesRemboursements>("TFEtatFinancesRemboursements");
  EnregistrerDialogue<TFEtatFinancesVirements>("TFEtatFinancesVirements");
}

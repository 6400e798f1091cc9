/*
 * Builds the report window of the daily receipts sheet: four check lists and a period become an
 * FQE::Selection, which fills the datasets behind the previewed template. FormShow loads the
 * lists, the two saved check boxes and the settings, then prepares the numbering when validation
 * is on. VisualiserClick rereads the numbers, fills Donnees and keeps the fingerprint, number and
 * selection of what it showed. Printing from that preview calls ValiderFiche, which works from
 * those kept values and does not read the controls again. FormShow therefore has to run before a
 * preview, and a preview before a validation.
 */
#include "banking/etat_fiche_quotidienne_form.h"
#include "reports/framework/disposition_etats.h"
#include "app/session/droits_actions.h"
#include "app/session/etab_selected.h"
#include "banking/num_fqe_archive_form.h"
#include "foundation/common/event_loops.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/valid_sup_form.h"
#include "foundation/ui/zyl_check_list_box_tree_view.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/transaction.h"
#include "platform/report/report.h"
#include "reports/dm.h"
#include "reports/framework/archive_etat_frame.h"
#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// lireCases and ecrireCases share this section and these keys; a renamed key would lose the choice
// saved on the workstation.
const QString kSection = S("Etat");
const QString kCleDetail = S("FQE.Detail");
const QString kCleBJ = S("FQE.BJ");

// Throws on a closed connection, so callers use the reference without testing it.
Attachment& connexion() {
  Attachment* att = GetGlobalConnection();
  if (att == nullptr) throw Error(S("Connexion à la base de données fermée"));
  return *att;
}
// toInt gives 0 for text that is not a number, so such an identifier becomes 0 and raises no
// error. Modes never pass through here, as their identifiers are text.
QList<int> entiers(const QStringList& ids) {
  QList<int> r;
  for (const QString& id : ids) r << id.toInt();
  return r;
}
}  // namespace

const QString TFEtatFinancesFicheQuotidienne::Question =
    S("Souhaitez-vous valider cette fiche quotidienne d’encaissements ?");
const QString TFEtatFinancesFicheQuotidienne::TexteConfirmation =
    S("La validation de cette fiche quotidienne d’encaissements empêchera toute modification ou suppression des "
      "encaissements liés à ce document. \n\nConfirmer la validation en tapant OUI. ");
const QString TFEtatFinancesFicheQuotidienne::MessageImpressionAnnulee = S("Impression annulée");
// Shown as a message when the window opens, and thrown as an error by the archiving callbacks of
// ValiderFiche.
const QString TFEtatFinancesFicheQuotidienne::MessageBaseEtats =
    S("ATTENTION : la base des états (etats.gdb) est inaccessible. La FQE ne pourra pas être archivée");
const QString TFEtatFinancesFicheQuotidienne::TexteAvertissementEtab =
    S("Nota : La présélection des établissements à afficher ne fonctionne  pas sur cet état");
const QString TFEtatFinancesFicheQuotidienne::PrefixeNumero = S("Numéro prochaine FQE : ");

QString CheminModeleFicheQuotidienne() { return S("Finances\\FicheQuotidienne"); }

TFEtatFinancesFicheQuotidienne::TFEtatFinancesFicheQuotidienne(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatFinancesFicheQuotidienne"));
  setWindowTitle(FQE::Titre);
  auto* racine = DispositionEtats::Racine(this);

  auto* haut = new QHBoxLayout;
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(S("PageControl1"));
  ListeFinale = new QTreeWidget(this);
  ListeFinale->setObjectName(S("ListeFinale"));
  ListeFinale->setHeaderHidden(true);
  ListeFinale->setFixedWidth(210);
  // The last field is the address of the member that receives the list, so one loop can set all
  // four pointers.
  struct Onglet {
    const char* titre;
    const char* nom;
    const char* champ;
    const char* libelle;
    TZylCheckListBoxTreeView** liste;
  };
  // Row order matters: tags count from 1, and the buttons of row n look for the list named
  // "ListBox" plus n. A row moved without changing its object name would make its buttons act on
  // another tab's list.
  const Onglet onglets[] = {{"Etablissements", "ListBox1", "rbq.ETABLISSEMENT", "Etablissements", &ListBox1},
                            {"Modes", "ListBox2", "rbq.MODE", "Modes", &ListBox2},
                            {"Compte", "ListBox3", "rbq.NO_COMPTE", "Comptes", &ListBox3},
                            {"Statut", "listbox4", "i.statut", "Statuts", &listbox4}};
  int tag = 1;
  for (const Onglet& o : onglets) {
    auto* page = new QWidget(PageControl1);
    page->setObjectName(S("TabSheet") + QString::number(tag));
    auto* lPage = new QVBoxLayout(page);
    auto* lListes = new QHBoxLayout;
    auto* liste = new TZylCheckListBoxTreeView(page);
    liste->setObjectName(S(o.nom));
    liste->SetFieldname(S(o.champ));
    liste->SetFieldLabel(S(o.libelle));
    // The four lists share this one tree, which stays visible beside the tabs whichever is open.
    liste->SetTreeView(ListeFinale);
    *o.liste = liste;
    lListes->addWidget(liste, 1);
    // Only the establishments tab gets the second list, which shows the next numbers when each
    // establishment has its own numbering.
    if (tag == 1) {
      ListBoxNumFQEEtab = new QListWidget(page);
      ListBoxNumFQEEtab->setObjectName(S("ListBoxNumFQEEtab"));
      lListes->addWidget(ListBoxNumFQEEtab, 1);
    }
    lPage->addLayout(lListes, 1);
    auto* boutons = new QHBoxLayout;
    // Both buttons carry the tab's tag, read back at the click, while coche is captured by value.
    // Tag 3 gives ButtonToutSelect3 and ButtonRienSelect3, both acting on ListBox3.
    for (bool coche : {true, false}) {
      auto* b = new QPushButton(coche ? S("Tout sélectionner") : S("Ne rien sélectionner"), page);
      b->setObjectName((coche ? S("ButtonToutSelect") : S("ButtonRienSelect")) + QString::number(tag));
      SetTag(b, tag);
      connect(b, &QPushButton::clicked, this, GuardedClick([this, b, coche] { cocherTout(Tag(b), coche); }));
      boutons->addWidget(b);
    }
    boutons->addStretch(1);
    lPage->addLayout(boutons);
    PageControl1->addTab(page, S(o.titre));
    ++tag;
  }
  haut->addWidget(PageControl1, 1);
  haut->addWidget(ListeFinale);
  racine->addLayout(haut, 1);

  WarningSelectEtabPanel = new QFrame(this);
  WarningSelectEtabPanel->setObjectName(S("WarningSelectEtabPanel"));
  auto* lAvert = new QHBoxLayout(WarningSelectEtabPanel);
  lAvert->setContentsMargins(4, 2, 4, 2);
  auto* avert = new QLabel(TexteAvertissementEtab, WarningSelectEtabPanel);
  avert->setObjectName(S("LabelWarningSelectEtab"));
  avert->setStyleSheet(S("color: #b00000;"));
  lAvert->addWidget(avert);
  WarningSelectEtabPanel->setVisible(false);
  racine->addWidget(WarningSelectEtabPanel);

  auto* bas = new QHBoxLayout;
  auto* gauche = new QVBoxLayout;
  auto* lPeriode = new QHBoxLayout;
  auto* periode = new QLabel(S("Période"), this);
  DateBetweenPanel = new TZylDateBetweenPanel(this);
  DateBetweenPanel->setObjectName(S("DateBetweenPanel"));
  DateBetweenPanel->Fieldname = S("DATE_ENCAISSEMENT");
  DateBetweenPanel->FieldLabel = S("Période");
  // Both ends start at today, so the default sheet covers a single day.
  const DateTime aujourdhui = DateTime::fromQDate(QDate::currentDate());
  DateBetweenPanel->EditDebut()->SetDate(aujourdhui);
  DateBetweenPanel->EditFin()->SetDate(aujourdhui);
  lPeriode->addWidget(periode);
  lPeriode->addWidget(DateBetweenPanel);
  lPeriode->addStretch(1);
  gauche->addLayout(lPeriode);
  CheckBoxDetail = new QCheckBox(S("Afficher le détail des ventilations"), this);
  CheckBoxDetail->setObjectName(S("CheckBoxDetail"));
  CheckBoxBJ = new QCheckBox(S("Afficher les badges jetables"), this);
  CheckBoxBJ->setObjectName(S("CheckBoxBJ"));
  // The INI keeps them, not the remembered controls.
  ExclureControleMemorise(CheckBoxDetail);
  ExclureControleMemorise(CheckBoxBJ);
  gauche->addWidget(CheckBoxDetail);
  gauche->addWidget(CheckBoxBJ);
  bas->addLayout(gauche, 1);

  PanelSaveFQE = new QFrame(this);
  PanelSaveFQE->setObjectName(S("PanelSaveFQE"));
  PanelSaveFQE->setFrameShape(QFrame::StyledPanel);
  auto* lSave = new QVBoxLayout(PanelSaveFQE);
  LabelNumFQE = new QLabel(PanelSaveFQE);
  LabelNumFQE->setObjectName(S("LabelNumFQE"));
  ButtonShowArchive = new QPushButton(S("Voir archives"), PanelSaveFQE);
  ButtonShowArchive->setObjectName(S("ButtonShowArchive"));
  lSave->addWidget(LabelNumFQE);
  lSave->addWidget(ButtonShowArchive, 0, Qt::AlignLeft);
  PanelSaveFQE->setVisible(false);
  bas->addWidget(PanelSaveFQE);
  // Room for the base's CSV button, left of "Visualiser".
  bas->addSpacing(44);
  auto* lVisu = new QVBoxLayout;
  lVisu->addStretch(1);
  Visualiser = new QPushButton(S("Visualiser"), this);
  Visualiser->setObjectName(S("Visualiser"));
  lVisu->addWidget(Visualiser);
  bas->addLayout(lVisu);
  racine->addLayout(bas);
  resize(760, 520);

  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));
  connect(ButtonShowArchive, &QPushButton::clicked, this, GuardedClick([this] { ButtonShowArchiveClick(); }));
  BindToGlobalConnection(cdsModes_);
  BindToGlobalConnection(cdsComptes_);
}

TFEtatFinancesFicheQuotidienne::~TFEtatFinancesFicheQuotidienne() = default;

// Finds the list by object name: tag 4 gives "ListBox4", which matches listbox4 only because the
// comparison ignores case. A tag without a list changes nothing.
void TFEtatFinancesFicheQuotidienne::cocherTout(int tag, bool coche) {
  const QString nom = S("ListBox") + QString::number(tag);
  for (TZylCheckListBoxTreeView* l : {ListBox1, ListBox2, ListBox3, listbox4}) {
    if (l->objectName().compare(nom, Qt::CaseInsensitive) != 0) continue;
    if (coche) l->CheckAll();
    else l->UnCheckAll();
    l->viewport()->update();
  }
}

// Without the data module the establishments and statuses are not loaded, while modes and accounts
// still come from their own queries.
void TFEtatFinancesFicheQuotidienne::remplirListes() {
  if (DM() != nullptr) {
    RemplirListeEtablissements(*ListBox1);
    listbox4->LoadDataset(DM()->CDSOngletStatut);
  }
  // A mode is identified by its designation, which the query returns as both ID and label, so the
  // list is switched to text identifiers before it is loaded.
  ListBox2->SetStringIdentifiers(true);
  cdsModes_.SetText(S("select m.DESIGNATION as ID, m.DESIGNATION from MODE_REGLEMENT m order by 1"));
  ListBox2->LoadDataset(cdsModes_);
  // In SQL, joining a null makes the whole text null; coalesce keeps the number readable for an
  // account without a designation. The ID as second sort key gives accounts with the same number a
  // fixed order.
  cdsComptes_.SetText(S("select c.ID, c.NUMERO || ' ' || coalesce(c.DESIGNATION, '') as DESIGNATION "
                        "from COMPTE c order by c.NUMERO, c.ID"));
  ListBox3->LoadDataset(cdsComptes_);
}

// A missing key reads as "0", so the boxes start unchecked on a workstation that has saved
// nothing.
void TFEtatFinancesFicheQuotidienne::lireCases() {
  TVarnokeCSv2Ini* ini = GlobalIni();
  if (ini == nullptr) return;
  const bool detail = ini->ReadString(kSection, kCleDetail, S("0")) == S("1");
  const bool bj = ini->ReadString(kSection, kCleBJ, S("0")) == S("1");
  // With both keys at "1", only the detail box ends up checked; unless the user changes the boxes,
  // closing the window then saves "0" for the badges.
  CheckBoxDetail->setChecked(detail);
  // Both checked: the badges are left out.
  CheckBoxBJ->setChecked(bj && !detail);
  // Set only once the boxes hold the saved values, which allows ecrireCases to write them back.
  cases_ = true;
}

// The cases_ test keeps a window closed before lireCases has run from overwriting the saved
// choices with unchecked boxes.
void TFEtatFinancesFicheQuotidienne::ecrireCases() {
  TVarnokeCSv2Ini* ini = GlobalIni();
  if (ini == nullptr || !cases_) return;
  ini->WriteString(kSection, kCleDetail, CheckBoxDetail->isChecked() ? S("1") : S("0"));
  ini->WriteString(kSection, kCleBJ, CheckBoxBJ->isChecked() ? S("1") : S("0"));
}

// Qt's accept and reject both end here, so the boxes are saved however the dialog is closed. A
// failed save is dropped: it must not keep the window open.
void TFEtatFinancesFicheQuotidienne::done(int result) {
  try {
    ecrireCases();
  } catch (...) {
  }
  TFModelEtat::done(result);
}

void TFEtatFinancesFicheQuotidienne::FormShow() {
  TFModelEtat::FormShow();
  // The execution time (debug mode) in the top margin, clear of the boxes.
  EditExecTime->move(9, 8);
  remplirListes();
  PageControl1->setCurrentIndex(0);
  // Shown only when a preselection of establishments is in force, to tell the user that this sheet
  // does not follow it.
  WarningSelectEtabPanel->setVisible(EtabSelected != nullptr &&
                                     !EtabSelected->GetFiltreEtab(S("ETABLISSEMENT")).isEmpty());
  lireCases();
  // The settings must be read before miseEnPlaceNumerotation, which tests ValidationActive.
  const FQE::Reglages r = FQE::LireReglages(connexion());
  ValidationActive = r.ValidationActive;
  BilanParPeriode = r.BilanParPeriode;
  AideBadgeJetableActif = r.AideBadgeJetableActif;
  // When the data module exists its flag replaces the setting just read.
  QuotientFamilial = DM() != nullptr ? DM()->UtiliserQuotientFamilial : r.QuotientFamilial;
  miseEnPlaceNumerotation();
}

// With validation off it returns before NumFQE is made; the other methods test that pointer before
// using the numbering. Hiding PanelSaveFQE also hides the archives button, which is its child.
void TFEtatFinancesFicheQuotidienne::miseEnPlaceNumerotation() {
  if (!ValidationActive) {
    ListBoxNumFQEEtab->setVisible(false);
    PanelSaveFQE->setVisible(false);
    return;
  }
  // The sheet archives itself when it is validated, never at its preparation.
  ArchiveEtat_Frame1->setVisible(false);
  ArchiveEtat_Frame1->SetDesignation(windowTitle());
  TDataModEtat* etats = DataModEtat();
  // Tries to connect once, then tests again. On failure the user is warned and the panel hidden,
  // but the numbering is still loaded, so previews keep working.
  if (etats != nullptr && !etats->Connectee()) etats->ConnecterBaseEtats(true, false);
  if (etats == nullptr || !etats->Connectee()) {
    AfficheMessage(MessageBaseEtats);
    PanelSaveFQE->setVisible(false);
  } else {
    PanelSaveFQE->setVisible(true);
  }
  NumFQE = std::make_unique<TNumFQE>();
  // Handed over before Charger, so that the load already uses the window's idea of today.
  NumFQE->Aujourdhui = Aujourdhui;
  NumFQE->Charger(connexion());
  ListBoxNumFQEEtab->setVisible(NumFQE->ParEtablissement);
  afficherNumero();
}

// Shows either one number in the label or one line per establishment. The list is cleared first
// because this runs again after each preview, validation or change in the archives.
void TFEtatFinancesFicheQuotidienne::afficherNumero() {
  if (NumFQE == nullptr) return;
  if (NumFQE->ParEtablissement) {
    LabelNumFQE->clear();
    ListBoxNumFQEEtab->clear();
    ListBoxNumFQEEtab->addItems(NumFQE->Libelles());
  } else {
    LabelNumFQE->setText(PrefixeNumero + NumFQE->GetProchainNumeroFQE());
  }
}

// None checked and all checked both mean every establishment, and here they are written out: with
// 1, 2 and 3 in the list, no check gives 1, 2, 3, and a check on 2 gives 2. GetSelection leaves
// its list empty in the same case.
QList<int> TFEtatFinancesFicheQuotidienne::etablissementsPourNumero() const {
  return entiers(ListBox1->IsAllOrNoneChecked() ? ListBox1->GetIDs() : ListBox1->GetCheckedIDs());
}

// A criterion with everything or nothing checked stays empty, so the two cases look the same to
// the rules. Of three modes, two checked give two names; three or none give an empty list.
FQE::Selection TFEtatFinancesFicheQuotidienne::GetSelection() const {
  FQE::Selection s;
  if (!ListBox1->IsAllOrNoneChecked()) s.etablissements = entiers(ListBox1->GetCheckedIDs());
  if (!ListBox2->IsAllOrNoneChecked()) s.modes = ListBox2->GetCheckedIDs();
  if (!ListBox3->IsAllOrNoneChecked()) s.comptes = entiers(ListBox3->GetCheckedIDs());
  if (!listbox4->IsAllOrNoneChecked()) s.statuts = entiers(listbox4->GetCheckedIDs());
  s.debut = DateBetweenPanel->EditDebut()->Date().toQDate();
  s.fin = DateBetweenPanel->EditFin()->Date().toQDate();
  return s;
}

// Covers the first three lists and the period; the statuses are not part of this text. Empty
// labels are skipped so that they leave no blank line.
QString TFEtatFinancesFicheQuotidienne::GetSelectionsTexte() const {
  QString t = S("Sélections\r\n");
  for (const QString& l : {ListBox1->GetSelectionLabel(QString()), ListBox2->GetSelectionLabel(QString()),
                           ListBox3->GetSelectionLabel(QString()), DateBetweenPanel->GetSelectionLabel(QString())})
    if (!l.isEmpty()) t += l + S("\r\n");
  return t;
}

// A template without this band is left as it is. When the quotient is off, the null replaces any
// dataset the band had.
void TFEtatFinancesFicheQuotidienne::LierBandeQF(Report& etat) {
  if (Band* b = etat.findBand(S("band10"))) b->setDataset(QuotientFamilial ? &Donnees.QF : nullptr);
}

void TFEtatFinancesFicheQuotidienne::VisualiserClick() {
  TFModelEtat::VisualiserClick();
  Attachment& att = connexion();
  if (NumFQE != nullptr) {
    // The numbers as they stand: a preview never shows a number already given.
    NumFQE->Charger(att);
    // Charger has just reread the numbers, so the establishments are marked again before any
    // number is shown or kept.
    if (NumFQE->ParEtablissement) NumFQE->MarquerEtabSelectionnes(etablissementsPourNumero());
    afficherNumero();
  }
  const FQE::Selection sel = GetSelection();
  FQE::Donnees::Options o;
  o.parPeriode = BilanParPeriode;
  o.detail = CheckBoxDetail->isChecked();
  o.badges = CheckBoxBJ->isChecked();
  // Needs both the setting and the badges box; the setting alone has no effect.
  o.useAideBJ = AideBadgeJetableActif && o.badges;
  o.quotient = QuotientFamilial;
  TFProgress::ShowProgress(this, kMessageCreationEtat, S("Annulation en cours"), 0, 100, true);
  try {
    // Running the pending events lets the click on the cancel button arrive. The throw is what
    // stops the fill; the catch below closes the progress window and passes the error on.
    Donnees.Remplir(att, sel, o, [](int position) {
      TFProgress::SetPosition(position);
      RunPendingEvents();
      if (TFProgress::IsCanceled()) throw Error(S("Opération annulée"));
    });
    // Keeps what ValiderFiche will need. This comes after the fill, so a cancelled or failed fill
    // leaves the values of the previous preview in place.
    if (ValidationActive && NumFQE != nullptr) {
      Transaction tr(att, Isolation::ReadOnly);
      apercu_.empreinte = FQE::LireEmpreinte(tr, BilanParPeriode, sel);
      tr.commit();
      apercu_.numero = NumFQE->ProchainNumFQE();
      selectionApercu_ = sel;
    }
  } catch (...) {
    TFProgress::CloseProgress();
    throw;
  }
  Report& etat = ChargerEtat(CheminModeleFicheQuotidienne());
  // Uses the same test as the printing, so a user who may not validate gets the plain title
  // without a number.
  etat.setVariableIfDeclared(S("Titre"), ValidationPermise()
                                             ? S("Fiche quotidienne d'encaissements n° ") + NumFQE->GetProchainNumeroFQE()
                                             : FQE::Titre);
  etat.setVariableIfDeclared(S("Tri"), S("Mode"));
  etat.setVariableIfDeclared(S("useAideBJ"), o.useAideBJ);
  etat.setVariableIfDeclared(S("QF"), QuotientFamilial);
  etat.setVariableIfDeclared(S("detail"), o.detail);
  etat.setVariableIfDeclared(S("Selections"), GetSelectionsTexte());
  // The datasets are bound by address to members of the window, not to locals, so they outlive
  // this method.
  etat.bindDataset(S("frDBDataSet"), &Donnees.Totaux);
  etat.bindDataset(S("frDBDataSet2"), &Donnees.Services);
  etat.bindDataset(S("frDBDataSet3"), &Donnees.Detail);
  etat.bindDataset(S("frDBDataSet4"), &Donnees.Comptes);
  etat.bindDataset(S("frDBDataSetQF"), &Donnees.QF);
  if (DM() != nullptr) etat.bindDataset(S("frDBDataSetCoordEtab"), &DM()->CDSCoordEtab);
  LierBandeQF(etat);
  // Set whenever validation is on, even for a user without the right: ValiderFiche tests the right
  // again when printing starts.
  if (ValidationActive) etat.onBeforePrint = [this](const PreparedReport& p) { ValiderFiche(p); };
  AjouterSignatures();
  SetExportDataSet(&Donnees.Totaux);
  TFProgress::CloseProgress();
  PreviewReport(this, etat);
}

bool TFEtatFinancesFicheQuotidienne::ValidationPermise() const {
  // Without an INI the workstation does not count as read-only, and the tests below decide.
  if (GlobalIni() != nullptr && GlobalIni()->ConsultationSeule) return false;
  return ValidationActive && NumFQE != nullptr && DroitAccorde(DomaineEncaissements, ActionDroit::Modifier);
}

// Returning lets the sheet print, validated or not; throwing reports a refusal or a failure.
// FicheValidee is reset first, so that it speaks only of the latest printing.
void TFEtatFinancesFicheQuotidienne::ValiderFiche(const PreparedReport& prepared) {
  FicheValidee = false;
  if (!ValidationPermise()) return;
  // No: printed as it is, without any stamp.
  if (!Confirmer(Question)) return;
  // Unlike a No to the first question, a refusal here throws instead of printing an unvalidated
  // sheet.
  if (!TFormValidSup::ConfirmerParOUI(TexteConfirmation, S("Confirmation"))) {
    RunPendingEvents();
    throw Error(MessageImpressionAnnulee);
  }
  SqlConnection* cnx = GlobalSQLConnection();
  if (cnx == nullptr) throw Error(S("Connexion à la base de données fermée"));
  const QString designation = windowTitle();
  // The callbacks passed to FQE::ValiderFiche for the archived copy. The archiver captures locals
  // and the prepared report by reference, so none of them may be kept beyond this call.
  CopieValidee copie;
  // The identifier reserved here is the kind archiver later receives. Each callback tests the
  // connection for itself, as it may have been lost in between.
  copie.reserver = [] {
    TDataModEtat* etats = DataModEtat();
    if (etats == nullptr || !etats->Connectee()) throw Error(MessageBaseEtats);
    return etats->ReserverIdArchive();
  };
  copie.archiver = [&](int id, int numero) {
    TDataModEtat* etats = DataModEtat();
    if (etats == nullptr || !etats->Connectee()) throw Error(MessageBaseEtats);
    etats->ArchiverEtatSous(id, designation, prepared, numero);
  };
  // Only Oui asks for another try; any other answer gives up. The text tells the user that the
  // sheet is already validated, so the question concerns the copy alone.
  copie.reessayer = [this](const QString& erreur) {
    return AfficheMessageDlg(QuestionCopieNonArchivee(S("La fiche quotidienne n° ") + QString::number(apercu_.numero) +
                                                          S(" est validée"),
                                                      erreur),
                             MessageKind::Question, MsgButton::Oui | MsgButton::Non) == ModalResult::mrYes;
  };
  // Passes the selection and fingerprint kept by the preview, so changes made to the lists since
  // then do not alter what is validated.
  FQE::ValiderFiche(*cnx, *NumFQE, BilanParPeriode, selectionApercu_, apercu_, copie);
  // Reached only if the validation did not throw.
  FicheValidee = true;
  afficherNumero();
}

// The numbers are reread only when the dialog reports a change, since work on the archives can
// affect the next number shown.
void TFEtatFinancesFicheQuotidienne::ButtonShowArchiveClick() {
  TNUMFQE_ArchiveForm dialogue(this);
  dialogue.exec();
  if (dialogue.Modifie && NumFQE != nullptr) {
    NumFQE->Charger(connexion());
    afficherNumero();
  }
}

/*
 * Builds the two SEPA windows and turns their controls into plain data for the runs. In the
 * payment window, SetTypeDisquette lays out the controls for one kind of file,
 * ChargerEtablissement fills the bank fields, and OK passes a Saisie snapshot to a TSEPAVirement,
 * whose questions, messages and cover sheets come back through Services. The division picker keeps
 * its list in a dialog that lives as long as the frame, and answers the SQL and label requests
 * from it. The mandate window passes its selection and a reference rule to TRUMAuto and shows
 * progress while that runs.
 */
#include "banking/sepa/sepa_virement_form.h"
#include "app/data/cdm2.h"
#include "app/data/listes_references.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "banking/droits_fichiers_paiement.h"
#include "banking/sepa/rum_auto.h"
#include "foundation/ui/progress_form.h"
#include "foundation/common/iban.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/help.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/report/report_path.h"
#include "reports/dm.h"
#include "reports/frame_list_box_division.h"
#include "reports/repertoire_etats.h"
#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

namespace {

// Gives a reference, so callers need no null test: a missing connection ends the action here with
// a message. The connection is asked for at each call and not kept, so a later change of the
// global connection is picked up.
Attachment& base() {
  Attachment* a = GetGlobalConnection();
  if (!a) throw Error(S("Aucune connexion à la base"));
  return *a;
}

}  // namespace

// ------------------------------------------------------------ division picker

TFormSelectionDivision::TFormSelectionDivision(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FormSelectionDivision"));
  setWindowTitle(S("Sélection"));
  auto* l = new QVBoxLayout(this);
  FrameListBox_Division = new TFrameListBox_Division(this);
  l->addWidget(FrameListBox_Division);
  auto* b = new QHBoxLayout;
  b->addStretch();
  Valider = new QPushButton(S("Valider"), this);
  Annuler = new QPushButton(S("Annuler"), this);
  b->addWidget(Valider);
  b->addWidget(Annuler);
  l->addLayout(b);
  connect(Valider, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  resize(420, 480);
}

TFrameSelectDivision::TFrameSelectDivision(QWidget* parent)
    : QWidget(parent), dialogue_(std::make_unique<TFormSelectionDivision>()) {
  // The dialog has no Qt parent: dialogue_ alone owns it and deletes it with the frame. It is
  // created here and not at the first click because MettreAJour, GetWhere and GetSelectionLabel
  // read its list even when the user never opens it. The same object is shown at each click, so
  // the list keeps its state between openings.
  setObjectName(S("FSelectDivision"));
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  LabelCaption = new QLabel(S("Division"), this);
  LabelTous = new QLabel(this);
  LabelTous->setObjectName(S("LabelTous"));
  BtnSelect = new QPushButton(S("Sélectionner"), this);
  BtnSelect->setObjectName(S("BtnSelect"));
  l->addWidget(LabelCaption);
  l->addWidget(LabelTous, 1);
  l->addWidget(BtnSelect);
  connect(BtnSelect, &QPushButton::clicked, this, GuardedClick([this] { BtnSelectClick(); }));
  // Sets the label text and the flag from the list's starting state; until this call LabelTous is
  // empty.
  MettreAJour();
}

TFrameSelectDivision::~TFrameSelectDivision() = default;

void TFrameSelectDivision::BtnSelectClick() {
  dialogue_->exec();
  MettreAJour();
}

void TFrameSelectDivision::MettreAJour() {
  QFont f = LabelTous->font();
  // Everything ticked and nothing ticked both count as no restriction: with 12 divisions, 0 or 12
  // ticked show "Tous", while 5 ticked show the red "Sélection >". The flag and the label are set
  // in the same branch so that they cannot disagree.
  if (dialogue_->FrameListBox_Division->EstToutOuRien()) {
    LabelTous->setText(S("Tous    "));
    f.setBold(false);
    LabelTous->setStyleSheet(S("color: black;"));
    selection_ = false;
  } else {
    LabelTous->setText(S("Sélection >"));
    f.setBold(true);
    LabelTous->setStyleSheet(S("color: red;"));
    selection_ = true;
  }
  LabelTous->setFont(f);
}

// Asks the list itself at each call; selection_ plays no part in the SQL, it only mirrors the
// label.
QString TFrameSelectDivision::GetWhere(bool withAnd) const { return dialogue_->FrameListBox_Division->GetWhere(withAnd); }

QString TFrameSelectDivision::GetSelectionLabel(const QString& suffix) const {
  return dialogue_->FrameListBox_Division->GetSelectionLabel(suffix);
}

// ------------------------------------------------------------ the window

TSEPAVirementForm::TSEPAVirementForm(QWidget* parent)
    : TFFichierPaiement(parent, TTypeDisquette::FinancesPrelevements) {
  // The order matters below: the controls come first, then the service list, then the default
  // services, and last the two calls that write into the controls. SetTypeDisquette and
  // ChargerEtablissement dereference these pointers without a test, so a control they use must be
  // created before them.
  setObjectName(S("SEPAVirementForm"));
  setWindowTitle(S("Fichier de paiement SEPA"));
  auto* l = new QVBoxLayout(this);

  // Selection.
  FSelectDivision = new TFrameSelectDivision(this);
  FSelectServices = new TFrameSelect(this);
  FSelectServices->setObjectName(S("FSelectServices"));
  QVBoxLayout* ls = CreerSelection(l, {FSelectEtablissement, FSelectDivision, FSelectRegime, FSelectServices});
  // CreerSelection returns the layout of the selection area; its parent widget becomes the parent
  // of the period controls, which puts them in the same area as the pickers.
  QWidget* selection = ls->parentWidget();
  auto* lper = new QHBoxLayout;
  SkinLabelDates = new QLabel(selection);
  SkinLabelDates->setObjectName(S("SkinLabelDates"));
  DateBetweenPanel = new TZylDateBetweenPanel(selection);
  DateBetweenPanel->setObjectName(S("DateBetweenPanel"));
  lper->addWidget(new QLabel(S("Mouvements :"), selection));
  lper->addWidget(SkinLabelDates);
  lper->addWidget(DateBetweenPanel);
  lper->addStretch();
  ls->addLayout(lper);

  // The file.
  auto* fichier = new QGroupBox(S("Fichier"), this);
  auto* lf = new QGridLayout(fichier);
  DateReglementLabel = new QLabel(S("Date de règlement"), fichier);
  DateTimePickerReglement = new TZyldateEdit(fichier);
  DateTimePickerReglement->setObjectName(S("DateTimePickerReglement"));
  lf->addWidget(DateReglementLabel, 0, 0);
  lf->addWidget(DateTimePickerReglement, 0, 1);
  lf->addWidget(new QLabel(S("Numéro du fichier du jour"), fichier), 0, 2);
  EditNumFichierJour = new QSpinBox(fichier);
  EditNumFichierJour->setObjectName(S("EditNumFichierJour"));
  // A QSpinBox brings a value outside its range back to the nearest bound: a proposed number of
  // 1000 would show as 999, and 0 as 1. Both SetTypeDisquette and ValiderClick write here.
  EditNumFichierJour->setRange(1, 999);
  lf->addWidget(EditNumFichierJour, 0, 3);
  lf->addWidget(new QLabel(S("Dossier du fichier"), fichier), 1, 0);
  lf->addLayout(LigneDossier(), 1, 1, 1, 3);
  LabelIdentPartenaire = new QLabel(S("Identifiant partenaire"), fichier);
  EditIdentPartenaire = EditionMajuscules(fichier, "EditIdentPartenaire", 8);
  lf->addWidget(LabelIdentPartenaire, 2, 0);
  lf->addWidget(EditIdentPartenaire, 2, 1);
  LabelICS = new QLabel(S("ICS"), fichier);
  EditICS = EditionMajuscules(fichier, "EditICS", 35);
  lf->addWidget(LabelICS, 2, 2);
  lf->addWidget(EditICS, 2, 3);
  CheckBox_BatchBooking = new QCheckBox(S("Ajouter la balise BatchBooking"), fichier);
  CheckBox_BatchBooking->setObjectName(S("CheckBox_BatchBooking"));
  lf->addWidget(CheckBox_BatchBooking, 3, 0, 1, 4);
  l->addWidget(fichier);

  // Bank parameters.
  auto* banques = new QHBoxLayout;
  GroupBoxDFT = new QGroupBox(S("Paramètres du teneur compte DFT"), this);
  GroupBoxDFT->setObjectName(S("GroupBoxDFT"));
  auto* fd = new QFormLayout(GroupBoxDFT);
  EditNom_DFT = EditionMajuscules(GroupBoxDFT, "EditNom_DFT", 18);
  EditIBAN_DFT = new TZylIBANEdit(GroupBoxDFT);
  EditIBAN_DFT->setObjectName(S("EditIBAN_DFT"));
  EditIBAN_DFT->setMinimumWidth(270);
  EditBIC_DFT = EditionMajuscules(GroupBoxDFT, "EditBIC_DFT", 11);
  fd->addRow(S("Nom du teneur du compte DFT"), EditNom_DFT);
  fd->addRow(S("IBAN"), EditIBAN_DFT);
  fd->addRow(S("BIC"), EditBIC_DFT);
  GroupBoxEtab = new QGroupBox(S("Paramètres de l'établissement"), this);
  GroupBoxEtab->setObjectName(S("GroupBoxEtab"));
  auto* fe = new QFormLayout(GroupBoxEtab);
  EditNomRemettant = EditionMajuscules(GroupBoxEtab, "EditNomRemettant", 18);
  EditNumeroEtablissement = EditionMajuscules(GroupBoxEtab, "EditNumeroEtablissement", 8);
  EditIBAN_Etab = new TZylIBANEdit(GroupBoxEtab);
  EditIBAN_Etab->setObjectName(S("EditIBAN_Etab"));
  EditIBAN_Etab->setMinimumWidth(270);
  // 11 characters: a BIC of a branch is cut otherwise.
  EditBIC_Etab = EditionMajuscules(GroupBoxEtab, "EditBIC_Etab", 11);
  fe->addRow(S("Nom de l'établissement"), EditNomRemettant);
  fe->addRow(S("N° d'établissement"), EditNumeroEtablissement);
  fe->addRow(S("IBAN"), EditIBAN_Etab);
  fe->addRow(S("BIC"), EditBIC_Etab);
  banques->addWidget(GroupBoxDFT);
  banques->addWidget(GroupBoxEtab);
  l->addLayout(banques);

  l->addLayout(LigneBoutons());

  // FormCreate: the lists.
  {
    // This dataset is destroyed at the end of the block, so FSelectServices has to take what it
    // needs during Initialiser and must not read the dataset later.
    TZylClientDataSet services;
    BindToGlobalConnection(services);
    services.SetCommandText(TSEPAVirement::RequeteServices());
    FSelectServices->Initialiser(services, S("porte_monnaie.service"), S("Service"));
  }
  Charger();
  ServicesParDefaut(Services);
  // Set after ServicesParDefaut, so that the cover goes to this window's own preview whatever the
  // defaults put there. Capturing this is sound because Services is a member and goes away with
  // the window.
  Services.Couverture = [this](const TCouvertureSEPA& c) { AfficherCouverture(c); };
  connect(EditICS, &QLineEdit::editingFinished, this, [this] { EditICSExit(); });

  // Called explicitly because a virtual call made in the base constructor would not reach the
  // overrides of this class. Debits are the starting kind, the same as the one given to the base
  // constructor.
  SetTypeDisquette(TTypeDisquette::FinancesPrelevements);
  ChargerEtablissement(GetEtablissementCourant());
  resize(860, 660);
}

TSEPAVirementForm::~TSEPAVirementForm() = default;

// Debits show the ICS and BatchBooking and hide the services; refunds show the partner identifier
// and the services; scholarship payments show the services only. A call also resets the period,
// the requested date and the file number, so whatever the user had typed there is lost.
void TSEPAVirementForm::SetTypeDisquette(TTypeDisquette type) {
  type_ = type;
  using T = TTypeDisquette;
  const bool dd = type == T::FinancesPrelevements;
  setWindowTitle(TSEPAVirement::Caption(type));
  SkinLabelDates->setText(TSEPAVirement::LibellePeriode(type));
  // A hidden edit keeps its text and Saisie still copies it, so the run must go by s.Type and not
  // by whether a field is empty. The labels are emptied where the edits are hidden.
  EditIdentPartenaire->setVisible(type != T::BoursesVirements);
  LabelIdentPartenaire->setText(type == T::BoursesVirements ? QString() : S("Identifiant partenaire"));
  LabelICS->setText(dd ? S("ICS") : QString());
  EditICS->setVisible(dd);
  CheckBox_BatchBooking->setVisible(dd);
  FSelectServices->setVisible(!dd);
  DateReglementLabel->setText(dd ? S("Date d'échéance") : S("Date de règlement"));
  // A profile that may not change these receipts consults the window only.
  Valider->setEnabled(DroitFichierPaiement(type));
  // Default dates.
  const DateTime aujourdhui = DateTime::today();
  // Both ends are today, so until the user widens the period it covers a single day.
  DateBetweenPanel->EditDebut()->SetDate(aujourdhui);
  DateBetweenPanel->EditFin()->SetDate(aujourdhui);
  TSEPAVirement run(base());
  // Only debits look up the last file sent, since only their proposed date depends on it;
  // transfers pass nullopt and skip the lookup.
  DateTimePickerReglement->SetDate(
      TSEPAVirement::DateReglementProposee(type, dd ? run.DernierFichierPrelevement() : std::nullopt, aujourdhui));
  EditNumFichierJour->setValue(run.NumeroPropose(type));
}

// Replaces the bank fields with the stored ones, dropping unsaved typing. The cover header is
// optional: with no report module, or when opening the header fails, the fields are still loaded.
// A failure in the run's own reading is not caught here and reaches the caller.
void TSEPAVirementForm::ChargerEtablissement(int id) {
  if (TDM* dm = DM()) {
    try {
      dm->OuvrirCoordEtab(id);
    } catch (const std::exception&) {
      // The header is for the cover sheet only.
    }
  }
  TSEPAVirement run(base());
  const TParametresSEPA p = run.ChargerEtablissement(id);
  // The names whole: the file's and the database's (the run saves the keeper's back).
  ChargerTexte(EditNomRemettant, p.NomRemettant);
  EditNumeroEtablissement->setText(p.NumeroEtablissement);
  ChargerTexte(EditNom_DFT, p.NomDFT);
  EditICS->setText(p.ICS);
  EditIdentPartenaire->setText(p.IdentPartenaire);
  EditIBAN_DFT->SetIBANFormate(p.IBANDFT);
  EditIBAN_Etab->SetIBANFormate(p.IBANEtab);
  EditBIC_Etab->setText(p.BICEtab);
  EditBIC_DFT->setText(p.BICDFT);
}

QString TSEPAVirementForm::GetConditionsSQL() const {
  QStringList c;
  // The parts are asked for without a leading "and" because ConditionsSQL puts one in front and
  // joins them itself: a and b become "and a AND b", followed by the period. The services are not
  // among them; Saisie passes them separately in ConditionServices.
  c << ConditionEtablissements() << FSelectDivision->GetWhere(false) << FSelectRegime->GetSQLCondition(false);
  return TSEPAVirement::ConditionsSQL(c, DateBetweenPanel->EditDebut()->Date(), DateBetweenPanel->EditFin()->Date());
}

QString TSEPAVirementForm::GetSelections() const {
  const QString etabs = SelectionEtablissements();
  // The criteria that restrict something, one a line, then the period.
  QStringList lignes{S("Selections")};
  // isHidden tells whether SetTypeDisquette hid the picker; isVisible would also be false while
  // the window itself is not shown. When no label has text, the result is two lines: the heading
  // and the period.
  for (const QString& c : {etabs, FSelectDivision->GetSelectionLabel(QString()), FSelectRegime->GetSelectionLabel(QString()),
                           FSelectServices->isHidden() ? QString() : FSelectServices->GetSelectionLabel(QString())})
    if (!c.trimmed().isEmpty()) lignes << c.trimmed();
  lignes << S("Période du ") + DateBetweenPanel->EditDebut()->Date().toString(S("dd/MM/yyyy")) + S(" au ") +
                DateBetweenPanel->EditFin()->Date().toString(S("dd/MM/yyyy"));
  return lignes.join(S("\r\n"));
}

// The run sees the window only through this copy, so a new control has no effect on the file until
// it is read here. Apart from the folder, which is trimmed, the texts go as typed and the checks
// are left to the run.
TSaisieSEPA TSEPAVirementForm::Saisie() const {
  TSaisieSEPA s;
  s.Type = type_;
  s.Dossier = DirectoryEdit->text().trimmed();
  s.NomRemettant = EditNomRemettant->text();
  s.NumeroEtablissement = EditNumeroEtablissement->text();
  s.NomDFT = EditNom_DFT->text();
  s.BICDFT = EditBIC_DFT->text();
  s.BICEtab = EditBIC_Etab->text();
  s.IBANDFT = EditIBAN_DFT->text();
  s.IBANEtab = EditIBAN_Etab->text();
  s.ICS = EditICS->text();
  s.IdentPartenaire = EditIdentPartenaire->text();
  s.BatchBooking = CheckBox_BatchBooking->isChecked();
  s.DateReglement = DateTimePickerReglement->Date();
  s.NumeroFichier = EditNumFichierJour->value();
  s.Etablissement = GetEtablissementCourant();
  // The choice panel being shown stands for several numbered establishments; as above, isHidden
  // holds even before the window is shown.
  s.EtablissementChoisi = !PanelChoixEtab->isHidden();
  s.Conditions = GetConditionsSQL();
  // For debits ConditionServices stays empty, so ticks left in the hidden picker cannot narrow the
  // selection. Transfers need both lists, as the condition requires a ticked service and refuses
  // an unticked one: with 1 ticked and 2 and 3 not, a receipt linked to 1 and 3 is left out.
  if (type_ != TTypeDisquette::FinancesPrelevements) {
    const QStringList coches = FSelectServices->GetCheckedIDs(), non = FSelectServices->GetUncheckedIDs();
    QList<int> c, n;
    // toInt gives 0 for a text that is not a number, so the identifiers of the service list have
    // to be integers.
    for (const QString& x : coches) c << x.toInt();
    for (const QString& x : non) n << x.toInt();
    s.ConditionServices = TSEPAVirement::ConditionServices(c, n);
  }
  s.Selections = GetSelections();
  return s;
}

void TSEPAVirementForm::ValiderClick() {
  // A new run for each click, so no anomalies, total or open file carry over from the one before.
  // When Executer throws, the number below is not updated and the window keeps what the user
  // typed.
  TSEPAVirement run(base(), Services);
  const TResultatSEPA r = run.Executer(Saisie());
  EditNumFichierJour->setValue(r.NumeroFichier);
}

// This only warns: the text stays and OK is not disabled. editingFinished also comes with the
// Enter key, not only when the focus leaves.
void TSEPAVirementForm::EditICSExit() {
  if (type_ != TTypeDisquette::FinancesPrelevements || EditICS->text().trimmed().isEmpty()) return;
  const QString erreur = sepa::ErreurICS(EditICS->text());
  if (!erreur.isEmpty()) AfficheMessage(erreur);
}

void TSEPAVirementForm::AfficherCouverture(const TCouvertureSEPA& c) {
  ClientDataSet cds;
  // Declares the columns of the cover, the listed texts and also MONTANT, which is filled below
  // without being named here. FID is added next, before CreateDataSet, because the columns are
  // built from the definitions present at that moment.
  ChampsCouverture(cds, {"NOM", "PRENOM", "TIRE", "RIB", "BIC", "RUM"});
  cds.FieldDefs().Add(S("FID"), FieldType::Integer);
  cds.CreateDataSet();
  for (const TLigneSEPA& l : c.Lignes) {
    cds.Append();
    cds.FieldByName(S("NOM")).SetAsString(l.Nom);
    cds.FieldByName(S("PRENOM")).SetAsString(l.Prenom);
    cds.FieldByName(S("TIRE")).SetAsString(l.Tire);
    cds.FieldByName(S("RIB")).SetAsString(TIBAN::Normaliser(l.RIB));
    cds.FieldByName(S("BIC")).SetAsString(l.BIC);
    cds.FieldByName(S("RUM")).SetAsString(l.RUM);
    cds.FieldByName(S("MONTANT")).SetAsMoney(l.Montant);
    cds.FieldByName(S("FID")).SetAsInteger(l.Fid);
    cds.Post();
  }
  // The run names its templates with slashes and the preview is given backslashes:
  // "DisquetteBanque/AccompagnementSupportMagnetique_Prelev_SEPA" becomes
  // "DisquetteBanque\AccompagnementSupportMagnetique_Prelev_SEPA". The dataset is local, so the
  // preview must be done with it when ApercuCouverture returns.
  QString modele = c.Modele;
  modele.replace(QLatin1Char('/'), QLatin1Char('\\'));
  ApercuCouverture(cds, modele, c.Variables);
}

void TSEPAVirementForm::keyPressEvent(QKeyEvent* event) {
  // F1 opens the help page of the current kind and stops here, so the base class does not handle
  // the key too; other keys go on to it.
  if (event->key() == Qt::Key_F1) {
    THelp::AfficherAideID(TSEPAVirement::AideId(type_), true);
    return;
  }
  TFFichierPaiement::keyPressEvent(event);
}

// ------------------------------------------------------------ mandate references

TRUMAutoForm::TRUMAutoForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("RUMAutoForm"));
  setWindowTitle(S("Références Uniques de Mandat"));
  auto* l = new QVBoxLayout(this);
  Label1 = new QLabel(S("Sélectionnez les individus pour lesquels générer un RUM "), this);
  l->addWidget(Label1);
  FrameSelectIndiv = new TFrameSelectIndivListBoxEtabDivisionRegime(this);
  FrameSelectIndiv->setObjectName(S("FrameSelectIndiv"));
  l->addWidget(FrameSelectIndiv, 1);
  CheckBoxOnlyNull = new QCheckBox(S("Ne pas mettre à jour les RUM déjà renseignées"), this);
  CheckBoxOnlyNull->setObjectName(S("CheckBoxOnlyNull"));
  // Ticked at the start, so existing references are replaced only when the user asks for it by
  // clearing the box.
  CheckBoxOnlyNull->setChecked(true);
  l->addWidget(CheckBoxOnlyNull);
  auto* b = new QHBoxLayout;
  b->addStretch();
  Valider = new QPushButton(S("    Exécuter"), this);
  Valider->setObjectName(S("Valider"));
  Annuler = new QPushButton(S("   Fermer"), this);
  Annuler->setObjectName(S("Annuler"));
  b->addWidget(Valider);
  b->addWidget(Annuler);
  l->addLayout(b);
  // The central module is looked up when a reference is needed, not when the window is built, so
  // the window can open without it. If it is absent, the error passes through TRUMAuto::Executer
  // and ends ValiderClick.
  Reference = [](int individu) {
    TCDM2* c = CDM2();
    if (!c) throw Error(S("Le module central n'est pas créé"));
    return c->GetRUM(individu, false);
  };
  // Only disables the button; ValiderClick is public and can be called without it, which is why it
  // demands the right again.
  Valider->setEnabled(FonctionAccordee(FonctionOutils));
  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  resize(640, 520);
}

void TRUMAutoForm::ValiderClick() {
  // A window of the "Utilitaires": their right, before the question.
  ExigerDroitFonction(FonctionOutils);
  if (!Confirmer(S("Confirmez vous la création des RUM"))) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Its destructor undoes the wait state on each way out, an exception from Executer included. It
  // is created after the question and right after the cursor is set, so a refusal restores nothing
  // and each override has exactly one restore.
  struct Fin {
    TRUMAutoForm* f;
    ~Fin() {
      TFProgress::CloseProgress();
      QApplication::restoreOverrideCursor();
      f->Annuler->setFocus();
    }
  } fin{this};
  bool ouvert = false;
  const int n = TRUMAuto::Executer(base(), FrameSelectIndiv->GetSQLJoins(), FrameSelectIndiv->GetSQLCondition(true),
                                   CheckBoxOnlyNull->isChecked(), Reference, [&](int ligne, int nombre) {
                                     // The number of rows is known only at the first callback, so
                                     // the progress window opens there and only once. If the
                                     // callback is never called, no progress window appears.
                                     if (!ouvert) {
                                       TFProgress::ShowWaitMax(nombre, S("Veuillez patienter..."));
                                       ouvert = true;
                                     }
                                     TFProgress::SetPosition(ligne);
                                   });
  // Closes the progress window before the message appears. fin calls CloseProgress again on
  // leaving, so that function has to accept a window already closed.
  TFProgress::CloseProgress();
  AfficheMessage(TRUMAuto::Message(n));
}

// The strings are the keys of the registry, separate from the C++ names: renaming a class here
// does not change the name it is looked up by.
void EnregistrerFenetresSEPA() {
  EnregistrerDialogue<TSEPAVirementForm>("TSEPAVirementForm");
  EnregistrerDialogue<TRUMAutoForm>("TRUMAutoForm");
}

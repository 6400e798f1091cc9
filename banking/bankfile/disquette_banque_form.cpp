#include "banking/bankfile/disquette_banque_form.h"
#include "app/data/listes_references.h"
#include "app/window_classes.h"
#include "banking/droits_fichiers_paiement.h"
#include "banking/sepa/sepa_virement.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_date_edit.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/report/report_path.h"
#include "reports/dm.h"
#include "reports/repertoire_etats.h"
#include <QtCore/QDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {

Attachment& base() {
  Attachment* a = GetGlobalConnection();
  if (!a) throw Error(S("Aucune connexion à la base"));
  return *a;
}

// An upper-case edit of at most `longueur` characters.
QLineEdit* edition(QWidget* parent, const char* nom, int longueur) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(nom));
  e->setMaxLength(longueur);
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    const int pos = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(pos);
  });
  return e;
}

TZyldateEdit* date(QWidget* parent, const char* nom) {
  auto* d = new TZyldateEdit(parent);
  d->setObjectName(QLatin1String(nom));
  d->AjusterLargeur();
  return d;
}

}  // namespace

TFDisquetteBanque::TFDisquetteBanque(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FDisquetteBanque"));
  setWindowTitle(S("Fichier de paiement"));
  auto* l = new QVBoxLayout(this);

  // Selection.
  auto* selection = new QGroupBox(S("Sélection des mouvements"), this);
  auto* ls = new QVBoxLayout(selection);
  FSelectEtablissement = new TFrameSelect(selection);
  FSelectEtablissement->setObjectName(S("FSelectEtablissement"));
  FSelectDivision = new TFrameSelect(selection);
  FSelectDivision->setObjectName(S("FSelectDivision"));
  FSelectRegime = new TFrameSelect(selection);
  FSelectRegime->setObjectName(S("FSelectRegime"));
  for (QWidget* w : std::initializer_list<QWidget*>{FSelectEtablissement, FSelectDivision, FSelectRegime})
    ls->addWidget(w);
  PanelChoixEtab = new QGroupBox(selection);
  PanelChoixEtab->setObjectName(S("PanelChoixEtab"));
  auto* lp = new QGridLayout(PanelChoixEtab);
  lp->addWidget(new QLabel(S("Sélectionner les individus de(s) établissement(s)"), PanelChoixEtab), 0, 0);
  CheckListBoxEtab = new TZylDatasetCheckListBox(PanelChoixEtab);
  CheckListBoxEtab->setObjectName(S("CheckListBoxEtab"));
  CheckListBoxEtab->setMaximumHeight(70);
  lp->addWidget(CheckListBoxEtab, 1, 0);
  lp->addWidget(new QLabel(S("Etablissement dont les coordonnées seront affichées"), PanelChoixEtab), 0, 1);
  ComboBoxEtab = new QComboBox(PanelChoixEtab);
  ComboBoxEtab->setObjectName(S("ComboBoxEtab"));
  lp->addWidget(ComboBoxEtab, 1, 1, Qt::AlignTop);
  ls->addWidget(PanelChoixEtab);
  auto* lper = new QHBoxLayout;
  LabelPeriode = new QLabel(selection);
  LabelPeriode->setObjectName(S("LabelPeriode"));
  DateTimePickerBegin = date(selection, "DateTimePickerBegin");
  DateTimePickerEnd = date(selection, "DateTimePickerEnd");
  lper->addWidget(LabelPeriode);
  lper->addWidget(new QLabel(S("du"), selection));
  lper->addWidget(DateTimePickerBegin);
  lper->addWidget(new QLabel(S("au"), selection));
  lper->addWidget(DateTimePickerEnd);
  lper->addStretch();
  ls->addLayout(lper);
  l->addWidget(selection);

  // The file.
  auto* fichier = new QGroupBox(S("Fichier"), this);
  auto* lf = new QGridLayout(fichier);
  EditNomRemettant = edition(fichier, "EditNomRemettant", 18);
  EditNumeroEtablissement = edition(fichier, "EditNumeroEtablissement", 8);
  EditCodeGuichet = edition(fichier, "EditCodeGuichet", 5);
  EditIdentifiantClient = edition(fichier, "EditIdentifiantClient", 4);
  ComboTypeDisquette = new QComboBox(fichier);
  ComboTypeDisquette->setObjectName(S("ComboTypeDisquette"));
  ComboTypeDisquette->addItems({S("Banque de france"), S("Autre (160 caractères)")});
  DateTimePickerReglement = date(fichier, "DateTimePickerReglement");
  DirectoryEdit = new QLineEdit(fichier);
  DirectoryEdit->setObjectName(S("DirectoryEdit"));
  BoutonDossier = new QPushButton(S("..."), fichier);
  BoutonDossier->setMaximumWidth(48);
  lf->addWidget(new QLabel(S("Nom du remettant"), fichier), 0, 0);
  lf->addWidget(EditNomRemettant, 0, 1);
  lf->addWidget(new QLabel(S("N° d'établissement"), fichier), 0, 2);
  lf->addWidget(EditNumeroEtablissement, 0, 3);
  lf->addWidget(new QLabel(S("Code guichet"), fichier), 1, 0);
  lf->addWidget(EditCodeGuichet, 1, 1);
  lf->addWidget(new QLabel(S("Identifiant client"), fichier), 1, 2);
  lf->addWidget(EditIdentifiantClient, 1, 3);
  lf->addWidget(new QLabel(S("Type disquette"), fichier), 2, 0);
  lf->addWidget(ComboTypeDisquette, 2, 1);
  lf->addWidget(new QLabel(S("Date de règlement"), fichier), 2, 2);
  lf->addWidget(DateTimePickerReglement, 2, 3);
  lf->addWidget(new QLabel(S("Dossier du fichier"), fichier), 3, 0);
  auto* ld = new QHBoxLayout;
  ld->addWidget(DirectoryEdit);
  ld->addWidget(BoutonDossier);
  lf->addLayout(ld, 3, 1, 1, 3);
  l->addWidget(fichier);

  // Direct debits.
  PanelParametersPrelevements = new QGroupBox(S("Prélèvements"), this);
  PanelParametersPrelevements->setObjectName(S("PanelParametersPrelevements"));
  auto* lpp = new QGridLayout(PanelParametersPrelevements);
  DateTimePickerSeance = date(PanelParametersPrelevements, "DateTimePickerSeance");
  DateTimePickerEchange = date(PanelParametersPrelevements, "DateTimePickerEchange");
  EditNumeroNationalEmetteur = edition(PanelParametersPrelevements, "EditNumeroNationalEmetteur", 6);
  lpp->addWidget(new QLabel(S("Date de séance"), PanelParametersPrelevements), 0, 0);
  lpp->addWidget(DateTimePickerSeance, 0, 1);
  lpp->addWidget(new QLabel(S("Date d'échange"), PanelParametersPrelevements), 0, 2);
  lpp->addWidget(DateTimePickerEchange, 0, 3);
  lpp->addWidget(new QLabel(S("N° national émetteur"), PanelParametersPrelevements), 1, 0);
  lpp->addWidget(EditNumeroNationalEmetteur, 1, 1);
  l->addWidget(PanelParametersPrelevements);
  l->addStretch(1);

  auto* boutons = new QHBoxLayout;
  Test = new QPushButton(S("Test"), this);
  Test->setObjectName(S("Test"));
  Test->setVisible(false);
  boutons->addWidget(Test);
  boutons->addStretch();
  Valider = new QPushButton(S("OK"), this);
  Valider->setObjectName(S("Valider"));
  Annuler = new QPushButton(S("Annuler"), this);
  Annuler->setObjectName(S("Annuler"));
  boutons->addWidget(Valider);
  boutons->addWidget(Annuler);
  l->addLayout(boutons);

  // FormCreate: the pickers, the establishment panel, the folder.
  Attachment& db = base();
  {
    TZylClientDataSet etabs;
    BindToGlobalConnection(etabs);
    etabs.SetCommandText(RequeteListeEtablissements());
    FSelectEtablissement->Initialiser(etabs, S("INDIVIDU.ETABLISSEMENT"), S("Etablissement"));
    TZylClientDataSet divisions;
    BindToGlobalConnection(divisions);
    divisions.SetCommandText(RequeteListeDivisions());
    FSelectDivision->Initialiser(divisions, S("INDIVIDU.DIVISION"), S("Division"));
    TZylClientDataSet regimes;
    BindToGlobalConnection(regimes);
    regimes.SetCommandText(RequeteListeRegimes());
    FSelectRegime->Initialiser(regimes, S("INDIVIDU.REGIME"), S("Régime"));
  }
  TSEPAVirement sepa(db);
  principal_ = sepa.EtablissementPrincipal();
  if (sepa.PlusieursEtablissementsNumerotes()) {
    TZylClientDataSet etabs;
    BindToGlobalConnection(etabs);
    etabs.SetCommandText(RequeteListeEtablissements());
    CheckListBoxEtab->SetFieldname(S("INDIVIDU.ETABLISSEMENT"));
    CheckListBoxEtab->SetFieldLabel(S("Etablissement"));
    CheckListBoxEtab->LoadDataset(etabs);
    TZylClientDataSet numerotes;
    BindToGlobalConnection(numerotes);
    numerotes.OpenSQL(RequeteListeEtablissementsNumerotes());
    for (numerotes.First(); !numerotes.Eof(); numerotes.Next()) {
      const int id = numerotes.FieldByName(S("ID")).AsInteger();
      const QString nom = numerotes.FieldByName(S("NOM")).AsString();
      ComboBoxEtab->addItem(id == principal_ ? S("Etablissement principal : ") + nom : nom, id);
    }
    numerotes.Close();
    ComboBoxEtab->setCurrentIndex(std::max(0, ComboBoxEtab->findData(principal_)));
    FSelectEtablissement->setVisible(false);
  } else {
    PanelChoixEtab->setVisible(false);
  }
  const QString dossier = LireRegistreProgramme(true, S("disquette_directory"), QString());
  DirectoryEdit->setText(!dossier.isEmpty() && QDir(dossier).exists() ? dossier : QString());

  Services.Message = [](const QString& m) { AfficheMessage(m); };
  Services.Question = [](const QString& q) { return ConfirmerOuiNon(q, false); };
  Services.AfficherLignes = [](const QString& titre, const QString& message, const QStringList& lignes) {
    AfficherResultatLignes(lignes, titre, message);
  };
  Services.Couverture = [this](const TCouvertureDisquette& c) { AfficherCouverture(c); };

  connect(Valider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(Annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(Test, &QPushButton::clicked, this, GuardedClick([this] { TestClick(); }));
  connect(BoutonDossier, &QPushButton::clicked, this, [this] {
    const QString d = QFileDialog::getExistingDirectory(this, S("Dossier du fichier"), DirectoryEdit->text());
    if (!d.isEmpty()) DirectoryEdit->setText(d);
  });
  connect(ComboBoxEtab, &QComboBox::activated, this, GuardedClick([this] { ComboBoxEtabClick(); }));
  CheckListBoxEtab->OnClickCheck = [this](int) { CheckListBoxEtabClickCheck(); };

  // FormShow.
  SetTypeDisquette(TTypeDisquette::FinancesVirements);
  const TChampsDisquette c = TDisquetteBanque(db).ChargerParametres();
  EditNumeroEtablissement->setText(c.NumeroEtablissement);
  EditIdentifiantClient->setText(c.IdentifiantClient);
  EditCodeGuichet->setText(c.CodeGuichet);
  EditNomRemettant->setText(c.NomRemettant);
  EditNumeroNationalEmetteur->setText(c.NumeroNationalEmetteur);
  resize(760, 600);
}

TFDisquetteBanque::~TFDisquetteBanque() = default;

void TFDisquetteBanque::SetTypeDisquette(TTypeDisquette type) {
  type_ = type;
  const bool dd = type == TTypeDisquette::FinancesPrelevements;
  setWindowTitle(TSEPAVirement::Caption(type));
  LabelPeriode->setText(TSEPAVirement::LibellePeriode(type));
  const DateTime aujourdhui = DateTime::today();
  DateTimePickerBegin->SetDate(aujourdhui);
  DateTimePickerEnd->SetDate(aujourdhui);
  DateTimePickerReglement->SetDate(dd ? aujourdhui.addDays(4) : aujourdhui);
  DateTimePickerSeance->SetDate(aujourdhui);
  DateTimePickerEchange->SetDate(aujourdhui);
  ComboTypeDisquette->setCurrentIndex(0);
  ComboTypeDisquette->setEnabled(true);
  PanelParametersPrelevements->setVisible(dd);
  // A profile that may not change these receipts consults the window only.
  Valider->setEnabled(DroitFichierPaiement(type));
}

QString TFDisquetteBanque::TypeDisquetteTexte() const {
  switch (type_) {
    case TTypeDisquette::BoursesVirements: return S("BoursesVirements");
    case TTypeDisquette::FinancesVirements: return S("FinancesVirements");
    case TTypeDisquette::FinancesPrelevements: return S("FinancesPrelevements");
  }
  return QString();
}

void TFDisquetteBanque::SetTypeDisquetteTexte(const QString& texte) {
  const QString t = texte.trimmed();
  if (t == S("BoursesVirements") || t == S("0")) SetTypeDisquette(TTypeDisquette::BoursesVirements);
  else if (t == S("FinancesPrelevements") || t == S("2")) SetTypeDisquette(TTypeDisquette::FinancesPrelevements);
  else SetTypeDisquette(TTypeDisquette::FinancesVirements);
}

int TFDisquetteBanque::GetEtablissementCourant() const {
  if (!PanelChoixEtab->isHidden() && ComboBoxEtab->currentIndex() >= 0) return ComboBoxEtab->currentData().toInt();
  return principal_;
}

void TFDisquetteBanque::ChoisirEtablissement(int id) {
  if (TDM* dm = DM()) {
    try {
      dm->OuvrirCoordEtab(id);
    } catch (const std::exception&) {
      // The header is for the cover sheet only.
    }
  }
  const TChampsDisquette c = TDisquetteBanque(base()).ChargerEtablissement(id);
  EditNumeroEtablissement->setText(c.NumeroEtablissement);
  EditNomRemettant->setText(c.NomRemettant);
}

void TFDisquetteBanque::ComboBoxEtabClick() { ChoisirEtablissement(GetEtablissementCourant()); }

void TFDisquetteBanque::CheckListBoxEtabClickCheck() {
  const QStringList coches = CheckListBoxEtab->GetCheckedIDs();
  int id = principal_;
  if (coches.size() == 1 && ComboBoxEtab->findData(coches[0].toInt()) >= 0) id = coches[0].toInt();
  ComboBoxEtab->setCurrentIndex(std::max(0, ComboBoxEtab->findData(id)));
  ChoisirEtablissement(GetEtablissementCourant());
}

QString TFDisquetteBanque::GetConditionsSQL() const {
  QStringList c;
  c << (PanelChoixEtab->isHidden() ? FSelectEtablissement->GetSQLCondition(false)
                                   : CheckListBoxEtab->GetSQLCondition(false));
  c << FSelectDivision->GetSQLCondition(false) << FSelectRegime->GetSQLCondition(false);
  return TSEPAVirement::ConditionsSQL(c, DateTimePickerBegin->Date(), DateTimePickerEnd->Date());
}

QString TFDisquetteBanque::GetSelections() const {
  const QString etabs = PanelChoixEtab->isHidden() ? FSelectEtablissement->GetSelectionLabel(QString())
                                                   : CheckListBoxEtab->GetSelectionLabel(QString());
  return S("Selections\r\n") + etabs + S("\r\n") + FSelectDivision->GetSelectionLabel(QString()) + S("\r\n") +
         FSelectRegime->GetSelectionLabel(QString()) + S("\r\nPériode du ") + DateTimePickerBegin->GetDateTexte() +
         S(" au ") + DateTimePickerEnd->GetDateTexte();
}

TSaisieDisquette TFDisquetteBanque::Saisie() const {
  TSaisieDisquette s;
  s.Type = type_;
  s.Format = ComboTypeDisquette->currentIndex() == 1 ? TFormatDisquette::Autre160 : TFormatDisquette::BanqueDeFrance;
  s.Dossier = DirectoryEdit->text().trimmed();
  s.NomRemettant = EditNomRemettant->text();
  s.CodeGuichet = EditCodeGuichet->text();
  s.IdentifiantClient = EditIdentifiantClient->text();
  s.NumeroEtablissement = EditNumeroEtablissement->text();
  s.NumeroNationalEmetteur = EditNumeroNationalEmetteur->text();
  s.DateReglement = DateTimePickerReglement->Date();
  s.DateSeance = DateTimePickerSeance->Date();
  s.DateEchange = DateTimePickerEchange->Date();
  s.Etablissement = GetEtablissementCourant();
  s.EtablissementChoisi = !PanelChoixEtab->isHidden();
  s.Conditions = GetConditionsSQL();
  s.Selections = GetSelections();
  return s;
}

void TFDisquetteBanque::ValiderClick() {
  TDisquetteBanque run(base(), Services);
  run.Executer(Saisie());
}

void TFDisquetteBanque::TestClick() { AfficheMessage(GetConditionsSQL()); }

void TFDisquetteBanque::AfficherCouverture(const TCouvertureDisquette& c) {
  ClientDataSet cds;
  cds.FieldDefs().Clear();
  for (const char* n : {"NOM", "PRENOM", "TIRE", "RIB", "ORGANISME", "COMPENSATION", "REFERENCE"})
    cds.FieldDefs().Add(S(n), FieldType::String, 70);
  cds.FieldDefs().Add(S("MONTANT"), FieldType::Money);
  cds.CreateDataSet();
  for (const TLigneBancaire& l : c.Lignes) {
    cds.Append();
    cds.FieldByName(S("NOM")).SetAsString(l.Nom);
    cds.FieldByName(S("PRENOM")).SetAsString(l.Prenom);
    cds.FieldByName(S("TIRE")).SetAsString(l.Tire);
    QString rib = l.RIB;
    try {
      rib = TRIB::FormatRIB(l.RIB, true);
    } catch (const std::exception&) {
    }
    cds.FieldByName(S("RIB")).SetAsString(rib);
    cds.FieldByName(S("ORGANISME")).SetAsString(l.Organisme);
    cds.FieldByName(S("COMPENSATION")).SetAsString(l.Compensation);
    cds.FieldByName(S("REFERENCE")).SetAsString(l.Reference);
    cds.FieldByName(S("MONTANT")).SetAsMoney(l.Montant);
    cds.Post();
  }
  cds.First();
  Report etat = Report::load(ReportPath::resolve(GetRepertoireEtats(), c.Modele));
  for (auto it = c.Variables.cbegin(); it != c.Variables.cend(); ++it) etat.setVariableIfDeclared(it.key(), it.value());
  etat.bindDataset(S("main"), &cds);
  RunReport(this, cds, etat);
  cds.Close();
}

void TFDisquetteBanque::done(int result) {
  try {
    EcrireRegistreProgramme(true, S("disquette_directory"), DirectoryEdit->text().trimmed());
  } catch (const std::exception&) {
  }
  TFormModale::done(result);
}

void EnregistrerFenetresDisquetteBanque() { EnregistrerDialogue<TFDisquetteBanque>("TFDisquetteBanque"); }

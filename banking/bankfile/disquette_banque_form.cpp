/*
 * Lets the user choose receipts and bank details, then runs the payment file from them. The
 * constructor builds the widgets, loads the lists and the folder, sets the kind, and lastly fills
 * the bank fields from the settings. On OK, Saisie copies the controls into a plain structure and
 * a new TDisquetteBanque does the work, calling back through Services for messages, questions and
 * the cover sheet. The dialog holds the kind in type_, which SetTypeDisquette changes along with
 * the captions, dates and panels that depend on it. The last function registers the dialog under
 * its class name.
 */
#include "banking/bankfile/disquette_banque_form.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "app/data/listes_references.h"
#include "app/window_classes.h"
#include "banking/droits_fichiers_paiement.h"
#include "banking/sepa/sepa_virement.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/zyl_date_edit.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "reports/dm.h"

namespace {

// Turns a missing connection into an error the user can read, so callers can use the reference
// without testing it.
Attachment &base() {
  Attachment *a = GetGlobalConnection();
  if (!a) throw Error(S("Aucune connexion à la base"));
  return *a;
}

TZyldateEdit *date(QWidget *parent, const char *nom) {
  auto *d = new TZyldateEdit(parent);
  d->setObjectName(QLatin1String(nom));
  d->AjusterLargeur();
  return d;
}

}  // namespace

TFDisquetteBanque::TFDisquetteBanque(QWidget *parent) : TFFichierPaiement(parent, TTypeDisquette::FinancesVirements) {
  setObjectName(S("FDisquetteBanque"));
  setWindowTitle(S("Fichier de paiement"));
  auto *l = new QVBoxLayout(this);

  // Selection.
  FSelectDivision = new TFrameSelect(this);
  FSelectDivision->setObjectName(S("FSelectDivision"));
  // The layout returned is that of the selection group; its parent widget becomes the parent of
  // the period row added below. FSelectDivision has to exist before this call, since it is passed
  // in the list.
  QVBoxLayout *ls = CreerSelection(l, {FSelectEtablissement, FSelectDivision, FSelectRegime});
  QWidget *selection = ls->parentWidget();
  auto *lper = new QHBoxLayout;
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

  // The file.
  auto *fichier = new QGroupBox(S("Fichier"), this);
  auto *lf = new QGridLayout(fichier);
  EditNomRemettant = EditionMajuscules(fichier, "EditNomRemettant", 18);
  EditNumeroEtablissement = EditionMajuscules(fichier, "EditNumeroEtablissement", 8);
  EditCodeGuichet = EditionMajuscules(fichier, "EditCodeGuichet", 5);
  EditIdentifiantClient = EditionMajuscules(fichier, "EditIdentifiantClient", 4);
  ComboTypeDisquette = new QComboBox(fichier);
  ComboTypeDisquette->setObjectName(S("ComboTypeDisquette"));
  // The order matters: Saisie reads index 1 as the 160-character layout and anything else as
  // Banque de France.
  ComboTypeDisquette->addItems({S("Banque de france"), S("Autre (160 caractères)")});
  DateTimePickerReglement = date(fichier, "DateTimePickerReglement");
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
  lf->addLayout(LigneDossier(), 3, 1, 1, 3);
  l->addWidget(fichier);

  // Direct debits.
  PanelParametersPrelevements = new QGroupBox(S("Prélèvements"), this);
  PanelParametersPrelevements->setObjectName(S("PanelParametersPrelevements"));
  auto *lpp = new QGridLayout(PanelParametersPrelevements);
  DateTimePickerSeance = date(PanelParametersPrelevements, "DateTimePickerSeance");
  DateTimePickerEchange = date(PanelParametersPrelevements, "DateTimePickerEchange");
  EditNumeroNationalEmetteur = EditionMajuscules(PanelParametersPrelevements, "EditNumeroNationalEmetteur", 6);
  lpp->addWidget(new QLabel(S("Date de séance"), PanelParametersPrelevements), 0, 0);
  lpp->addWidget(DateTimePickerSeance, 0, 1);
  lpp->addWidget(new QLabel(S("Date d'échange"), PanelParametersPrelevements), 0, 2);
  lpp->addWidget(DateTimePickerEchange, 0, 3);
  lpp->addWidget(new QLabel(S("N° national émetteur"), PanelParametersPrelevements), 1, 0);
  lpp->addWidget(EditNumeroNationalEmetteur, 1, 1);
  l->addWidget(PanelParametersPrelevements);
  l->addStretch(1);
  l->addLayout(LigneBoutons());

  // FormCreate: the pickers, the establishment panel, the folder.
  {
    TZylClientDataSet divisions;
    BindToGlobalConnection(divisions);
    divisions.SetCommandText(RequeteListeDivisions());
    // The filter applies to INDIVIDU.DIVISION, a column of a table that TDisquetteBanque::Requete
    // joins. Renaming or aliasing that table there would break this condition.
    FSelectDivision->Initialiser(divisions, S("INDIVIDU.DIVISION"), S("Division"));
  }
  Charger();
  ServicesParDefaut(Services);
  // The callback captures this dialog. ValiderClick gives a copy of Services to a run that lives
  // only for the click, so the callback is not kept there beyond the dialog's life.
  Services.Couverture = [this](const TCouvertureDisquette &c) { AfficherCouverture(c); };

  // FormShow.
  SetTypeDisquette(TTypeDisquette::FinancesVirements);
  // A temporary run with no services is enough, since this call only reads the settings.
  const TChampsDisquette c = TDisquetteBanque(base()).ChargerParametres();
  ChargerTexte(EditNumeroEtablissement, c.NumeroEtablissement);
  ChargerTexte(EditIdentifiantClient, c.IdentifiantClient);
  ChargerTexte(EditCodeGuichet, c.CodeGuichet);
  ChargerTexte(EditNomRemettant, c.NomRemettant);
  ChargerTexte(EditNumeroNationalEmetteur, c.NumeroNationalEmetteur);
  resize(760, 600);
}

TFDisquetteBanque::~TFDisquetteBanque() = default;

// Besides switching the kind, this puts the dates back to today and the layout back to Banque de
// France, so anything the user set there is lost. The bank fields, the folder and the selection
// frames are left alone.
void TFDisquetteBanque::SetTypeDisquette(TTypeDisquette type) {
  type_ = type;
  const bool dd = type == TTypeDisquette::FinancesPrelevements;
  setWindowTitle(TSEPAVirement::Caption(type));
  LabelPeriode->setText(TSEPAVirement::LibellePeriode(type));
  const DateTime aujourdhui = DateTime::today();
  DateTimePickerBegin->SetDate(aujourdhui);
  DateTimePickerEnd->SetDate(aujourdhui);
  // Debits start at the smallest gap Executer accepts. Opened on the 10th, the dialog proposes an
  // exchange on the 10th and a settlement on the 14th, which is exactly 4 days.
  DateTimePickerReglement->SetDate(dd ? aujourdhui.addDays(4) : aujourdhui);
  DateTimePickerSeance->SetDate(aujourdhui);
  DateTimePickerEchange->SetDate(aujourdhui);
  ComboTypeDisquette->setCurrentIndex(0);
  ComboTypeDisquette->setEnabled(true);
  PanelParametersPrelevements->setVisible(dd);
  // A profile that may not change these receipts consults the window only.
  Valider->setEnabled(DroitFichierPaiement(type));
}

// Replaces only the number and the remitter's name; the branch code, client identifier and issuer
// number keep what the settings or the user put there. A failure to open the establishment's
// details does not stop the change.
void TFDisquetteBanque::ChoisirEtablissement(int id) {
  if (TDM *dm = DM()) {
    try {
      dm->OuvrirCoordEtab(id);
    } catch (const std::exception &) {
      // The header is for the cover sheet only.
    }
  }
  const TChampsDisquette c = TDisquetteBanque(base()).ChargerEtablissement(id);
  // Whole: a name longer than the remitter's zone is refused by the run, not cut here.
  ChargerTexte(EditNumeroEtablissement, c.NumeroEtablissement);
  ChargerTexte(EditNomRemettant, c.NomRemettant);
}

// The result is placed in the where clause of TDisquetteBanque::Requete, so each frame's condition
// must name tables joined there.
QString TFDisquetteBanque::GetConditionsSQL() const {
  QStringList c;
  c << ConditionEtablissements() << FSelectDivision->GetSQLCondition(false) << FSelectRegime->GetSQLCondition(false);
  return TSEPAVirement::ConditionsSQL(c, DateTimePickerBegin->Date(), DateTimePickerEnd->Date());
}

// Describes in words the same criteria that GetConditionsSQL turns into SQL; a filter added to one
// needs adding to the other, or the cover sheet will not match the rows paid.
QString TFDisquetteBanque::GetSelections() const {
  return S("Selections\r\n") + SelectionEtablissements() + S("\r\n") + FSelectDivision->GetSelectionLabel(QString()) +
         S("\r\n") + FSelectRegime->GetSelectionLabel(QString()) + S("\r\nPériode du ") +
         DateTimePickerBegin->GetDateTexte() + S(" au ") + DateTimePickerEnd->GetDateTexte();
}

// Takes the values once, before the run starts, so the run never reads a widget. The texts are
// passed as typed, except the folder, which is trimmed.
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
  // isHidden tells whether the panel itself was hidden. isVisible would also be false whenever the
  // dialog is not on screen, and the main establishment's account would then be used.
  s.EtablissementChoisi = !PanelChoixEtab->isHidden();
  s.Conditions = GetConditionsSQL();
  s.Selections = GetSelections();
  return s;
}

// Each click gets a new run, so no anomaly list carries over. The result is not needed, since the
// outcome is reported through Services or by an exception.
void TFDisquetteBanque::ValiderClick() {
  TDisquetteBanque run(base(), Services);
  run.Executer(Saisie());
}

// Copies the paid rows into an in-memory dataset for the report, in the order they have in the
// file.
void TFDisquetteBanque::AfficherCouverture(const TCouvertureDisquette &c) {
  ClientDataSet cds;
  // The fields must be defined before CreateDataSet. MONTANT is filled below without being in this
  // list, so it is expected from ChampsCouverture.
  ChampsCouverture(cds, {"NOM", "PRENOM", "TIRE", "RIB", "ORGANISME", "COMPENSATION", "REFERENCE"});
  cds.CreateDataSet();
  for (const TLigneBancaire &l : c.Lignes) {
    cds.Append();
    cds.FieldByName(S("NOM")).SetAsString(l.Nom);
    cds.FieldByName(S("PRENOM")).SetAsString(l.Prenom);
    cds.FieldByName(S("TIRE")).SetAsString(l.Tire);
    // Starts with the stored text, which stays in place if FormatRIB throws, so one unreadable
    // account does not stop the cover sheet.
    QString rib = l.RIB;
    try {
      rib = TRIB::FormatRIB(l.RIB, true);
    } catch (const std::exception &) {
      // A RIB that does not parse is shown as stored.
    }
    cds.FieldByName(S("RIB")).SetAsString(rib);
    cds.FieldByName(S("ORGANISME")).SetAsString(l.Organisme);
    cds.FieldByName(S("COMPENSATION")).SetAsString(l.Compensation);
    cds.FieldByName(S("REFERENCE")).SetAsString(l.Reference);
    cds.FieldByName(S("MONTANT")).SetAsMoney(l.Montant);
    cds.Post();
  }
  // The dataset is local and closed just after, so the preview must have finished with it when
  // this call returns.
  ApercuCouverture(cds, c.Modele, c.Variables);
  cds.Close();
}

// Must run before the dialog is opened by its class name. The default arguments leave other
// windows open, and the factory ignores the mode and the record id.
void EnregistrerFenetresDisquetteBanque() { EnregistrerDialogue<TFDisquetteBanque>("TFDisquetteBanque"); }

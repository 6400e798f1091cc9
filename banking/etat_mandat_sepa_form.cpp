/*
 * Prints SEPA direct debit mandates for a selection of people or for one person, and can send them
 * by mail as pictures. The options become a query read through `SourceCDS`; `remplir` copies its
 * rows into the in-memory `CDS`, which feeds the report. The same pass fills `lus_` and `lignes_`,
 * used after the preview to record signature dates and to send the mails, so the three must
 * describe the same run. `SetIndividu` and `SetPayeur` are called before the user starts a run.
 * The type of contract is loaded at opening and saved at closing if it was changed.
 */
#include "banking/etat_mandat_sepa_form.h"
#include "reports/framework/disposition_etats.h"
#include "app/window_classes.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_radio_group.h"
#include "individuals/selection/selection_frames.h"
#include "letters/mail_courrier.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "reports/dm.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
QCheckBox* boite(QWidget* parent, const char* nom, const char* texte) {
  auto* b = new QCheckBox(S(texte), parent);
  b->setObjectName(QString::fromLatin1(nom));
  return b;
}

// The template's fields, each with its size.
const std::pair<const char*, int> kChamps[] = {
    {"nomprenom", 100}, {"responsableNom", 50}, {"RUM", 34}, {"IBAN", 34}, {"BIC", 20}, {"adresse1", 100},
    {"adresse2", 100}, {"code_postal", 10}, {"ville", 50}, {"icsetab", 40}, {"designationetab", 50},
    {"adresse1etab", 100}, {"adresse2etab", 100}, {"villeetab", 100}, {"code_postaletab", 10}, {"ibanetab", 34},
    {"pays", 30}, {"paysetab", 100}, {"ibanformat", 80}, {"bicformat", 30}, {"typecontrat", 300}};
}  // namespace

QString CheminModeleMandatSEPA() { return S("finances\\MandatPrelevementSEPA"); }

// Held in a replaceable function, so that the dialog can be swapped for another way of editing.
// The default works on a copy: anything but OK returns false and leaves the caller's lines
// untouched.
std::function<bool(QStringList&)> TFEtatMandatPrelevSEPA::EditerCorpsMail = [](QStringList& lignes) {
  std::optional<QStringList> texte = lignes;
  if (TFRichEditInfo::EditerLignes(S("Message du mail"), S("Vous pouvez modifier le message du corps du mail"), texte) !=
      ModalResult::mrOk)
    return false;
  // A result without text counts as an empty message.
  lignes = texte.value_or(QStringList());
  return true;
};

// The file name serves only to obtain its folder, which is where the mandate pictures are written
// and later picked up for the mails.
std::function<QString()> TFEtatMandatPrelevSEPA::DossierImages = [] {
  return QFileInfo(CheminAppData(S("MandatPrelevementSEPA.bmp"), S("mandat_temp"), true)).absolutePath();
};

// Builds the widgets, then the two datasets, then reads the stored type of contract. A failure of
// that last read does not prevent the form from opening.
TFEtatMandatPrelevSEPA::TFEtatMandatPrelevSEPA(QWidget* parent) : TFModelEtat(parent) {
  setObjectName(S("FEtatMandatPrelevSEPA"));
  setWindowTitle(S("Mandat de prélèvement SEPA"));
    // The archive frame sits at the top right, above the selections.
  auto* racine = DispositionEtats::Racine(this);

  FrameSelectIndiv = new TFrameSelectIndivListBoxEtabDivisionRegime(this);
  FrameSelectIndiv->setObjectName(S("FrameSelectIndiv"));
  racine->addWidget(FrameSelectIndiv, 1);
  // Stays hidden until `SetIndividu` replaces the selection frame with the name of one person.
  LabelSelection = new QLabel(this);
  LabelSelection->setObjectName(S("LabelSelection"));
  LabelSelection->hide();
  racine->addWidget(LabelSelection);

  auto* contrat = new QGroupBox(S("Type de contrat"), this);
  auto* lc = new QVBoxLayout(contrat);
  MemoTypeContrat = new QPlainTextEdit(contrat);
  MemoTypeContrat->setObjectName(S("MemoTypeContrat"));
  MemoTypeContrat->setFixedHeight(48);
  lc->addWidget(MemoTypeContrat);
  racine->addWidget(contrat);

  auto* options = new QHBoxLayout;
  auto* colonne = new QVBoxLayout;
  CheckBoxPreleverSeul = boite(this, "CheckBoxPreleverSeul", "Imprimer les individus prélevés");
  CheckBoxPreleverSeul->setChecked(true);
  CheckBoxNonPrelever = boite(this, "CheckBoxNonPrelever", "Imprimer les individus non prélevés");
  CheckBoxNewMandats = boite(this, "CheckBoxNewMandats", "Imprimer les nouveaux mandats");
  CheckBoxDATE_RUM = boite(this, "CheckBoxDATE_RUM", "Date de signature du mandat :");
  DatePanelDATE_RUM = new TZylDateBetweenPanel(this);
  DatePanelDATE_RUM->setObjectName(S("DatePanelDATE_RUM"));
  DatePanelDATE_RUM->Fieldname = S("INDIVIDU.DATE_RUM");
  DatePanelDATE_RUM->FieldLabel = S("Date de signature du mandat");
  // Not offered by this form: the box stays unticked.
  CheckBoxDATE_RUM->hide();
  DatePanelDATE_RUM->hide();
  CheckBoxMail = boite(this, "CheckBoxMail", "Envoyer par mail");
  for (QCheckBox* b : {CheckBoxPreleverSeul, CheckBoxNonPrelever, CheckBoxNewMandats, CheckBoxDATE_RUM, CheckBoxMail})
    colonne->addWidget(b);
  colonne->addWidget(DatePanelDATE_RUM);
  colonne->addStretch(1);
  options->addLayout(colonne, 1);
  RadioGroup = new TZylRadioGroup(this);
  RadioGroup->setObjectName(S("RadioGroup"));
  RadioGroup->setTitle(S("Tri d'impression"));
  // The second text gives the sort keys. The other sorts add 2, the key of the sort by name, so
  // that people of the same division, for instance, come out by name.
  RadioGroup->AjouterTri(S("Nom/Prénom"), S("2"));
  RadioGroup->AjouterTri(S("Badge"), S("3, 2"));
  RadioGroup->AjouterTri(S("Division"), S("4, 2"));
  RadioGroup->AjouterTri(S("Régime"), S("5, 2"));
  RadioGroup->AjouterTri(S("Nom responsable"), S("6, 2"));
  RadioGroup->SetItemIndex(0);
  options->addWidget(RadioGroup);
  racine->addLayout(options);

  auto* boutons = new QHBoxLayout;
  PanelTreatmentRunning = new QLabel(S("Traitement en cours ...."), this);
  PanelTreatmentRunning->setObjectName(S("PanelTreatmentRunning"));
  PanelTreatmentRunning->hide();
  boutons->addWidget(PanelTreatmentRunning);
  boutons->addStretch(1);
  Visualiser = new QPushButton(S("Visualiser"), this);
  Visualiser->setObjectName(S("Visualiser"));
  boutons->addWidget(Visualiser);
  racine->addLayout(boutons);
  connect(Visualiser, &QPushButton::clicked, this, GuardedClick([this] { VisualiserClick(); }));

  BindToGlobalConnection(SourceCDS);
  // The fields are defined once here; `remplir` closes and recreates the dataset from these
  // definitions at each run.
  CDS.FieldDefs().Clear();
  CDS.FieldDefs().Add(S("individu"), FieldType::Integer);
  for (const auto& [nom, taille] : kChamps) CDS.FieldDefs().Add(S(nom), FieldType::String, taille);
  CDS.CreateDataSet();
  // An error is logged and the box starts with the initial text as it stands. Since `done` saves
  // only a text that differs from it, closing the form untouched after a failed read does not
  // replace the stored text.
  try {
    typeContratInitial_ = TMandatPrelevSEPA::LireTypeContrat();
  } catch (const std::exception& e) {
    LogMessage(S("Mandat SEPA, type de contrat : ") + MessageException(e), true, 1);
  }
  MemoTypeContrat->setPlainText(typeContratInitial_);
  resize(760, 620);
}

TFEtatMandatPrelevSEPA::~TFEtatMandatPrelevSEPA() = default;

// Switches the form to one person. The selection frame and the two filter boxes are hidden, and
// `Options` stops reading them as soon as `individu_` is not 0.
void TFEtatMandatPrelevSEPA::SetIndividu(int individu) {
  individu_ = individu;
  FrameSelectIndiv->hide();
  CheckBoxPreleverSeul->hide();
  CheckBoxNonPrelever->hide();
  resize(width(), 300);
  QString nom;
  SourceCDS.OpenSQL(S("select nom, prenom from INDIVIDU where ID = ") + QString::number(individu));
  // If the person is not found, the label keeps its heading without a name.
  if (!SourceCDS.IsEmpty()) nom = SourceCDS.Fields(0).AsString().trimmed() + QLatin1Char(' ') + SourceCDS.Fields(1).AsString().trimmed();
  SourceCDS.Close();
  LabelSelection->setText(S("Sélection  : ") + nom);
  LabelSelection->show();
}

// Two payers are known: 1 stays 1, and other values become 2.
void TFEtatMandatPrelevSEPA::SetPayeur(int numero) { payeur_ = numero == 1 ? 1 : 2; }

// Turns the widgets into the options of the query. With a person set, the condition stays empty
// and both filters are false, even though the hidden box for debited people is still ticked: the
// id alone selects the mandate.
TOptionsMandat TFEtatMandatPrelevSEPA::Options() const {
  TOptionsMandat o;
  o.Payeur = payeur_;
  o.Individu = individu_;
  if (individu_ == 0) FrameSelectIndiv->AppendSQLCondition(o.Condition);
  o.Preleves = individu_ == 0 && CheckBoxPreleverSeul->isChecked();
  o.NonPreleves = individu_ == 0 && CheckBoxNonPrelever->isChecked();
  o.NouveauxMandats = CheckBoxNewMandats->isChecked();
  if (CheckBoxDATE_RUM->isChecked()) o.ConditionDateRUM = DatePanelDATE_RUM->GetSQLCondition(false);
  // The position of the chosen sort is passed on, not its key text, so the order of the entries in
  // the constructor matters.
  o.Tri = RadioGroup->ItemIndex();
  return o;
}

// Expects `SourceCDS` to be open and leaves `CDS` on its first row. The dataset and both lists are
// emptied first, so a second run does not add to the previous one.
void TFEtatMandatPrelevSEPA::remplir() {
  const QString typeContrat = MemoTypeContrat->toPlainText();
  CDS.Close();
  CDS.CreateDataSet();
  lus_.clear();
  lignes_.clear();
  for (SourceCDS.First(); !SourceCDS.Eof(); SourceCDS.Next()) {
    // A column that the query does not return reads as empty text, just like a null value, so a
    // missing field leaves a blank on the mandate.
    auto texte = [&](const char* nom) {
      const Field* f = SourceCDS.FindField(S(nom));
      return f && !f->IsNull() ? f->AsString().trimmed() : QString();
    };
    const int id = SourceCDS.FieldByName(S("INDIVIDU")).AsInteger();
    // Both lists grow in step with the rows of `CDS`. Row n, page n of the report and entry n of
    // `lignes_` are thus the same person, which is what the mailing relies on.
    lus_ << id;
    lignes_ << TLigneMandat{id, texte("NOMPRENOM")};
    CDS.Append();
    CDS.FieldByName(S("individu")).SetAsInteger(id);
    CDS.FieldByName(S("nomprenom")).SetAsString(texte("NOMPRENOM"));
    CDS.FieldByName(S("responsableNom")).SetAsString(texte("RESPONSABLENOM"));
    CDS.FieldByName(S("RUM")).SetAsString(texte("RUM"));
    CDS.FieldByName(S("IBAN")).SetAsString(texte("IBAN"));
    CDS.FieldByName(S("BIC")).SetAsString(texte("BIC"));
    // These fields bear the same name as their column apart from the case: "icsetab" is read from
    // ICSETAB. The temporary bytes of the converted name live until the end of the statement, so
    // the pointer stays valid during the call.
    for (const char* c : {"adresse1", "adresse2", "code_postal", "ville", "icsetab", "designationetab", "adresse1etab",
                          "adresse2etab", "villeetab", "code_postaletab", "ibanetab"})
      CDS.FieldByName(S(c)).SetAsString(texte(QString::fromLatin1(c).toUpper().toLatin1().constData()));
    CDS.FieldByName(S("ibanformat")).SetAsString(TMandatPrelevSEPA::IbanFormat(texte("IBAN")));
    CDS.FieldByName(S("bicformat")).SetAsString(texte("BIC"));
    // The countries are worked out from the IBANs, the person's here and the establishment's just
    // below, not read from an address.
    CDS.FieldByName(S("pays")).SetAsString(TMandatPrelevSEPA::Pays(texte("IBAN")));
    CDS.FieldByName(S("paysetab")).SetAsString(TMandatPrelevSEPA::Pays(texte("IBANETAB")));
    CDS.FieldByName(S("typecontrat")).SetAsString(typeContrat);
    CDS.Post();
  }
  CDS.First();
}

// Runs the whole chain: check, query, copy, report, mails, then the question about signatures. The
// mails and the question come after `RunReport`, once the report has been run.
void TFEtatMandatPrelevSEPA::VisualiserClick() {
  TMandatPrelevSEPA::VerifierTypeContrat(MemoTypeContrat->toPlainText());
  TFModelEtat::VisualiserClick();
  PanelTreatmentRunning->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Undoes the wait cursor and the label in its destructor, so that they are also restored when an
  // error is thrown or the method returns early.
  struct Remise {
    TFEtatMandatPrelevSEPA* f;
    ~Remise() {
      QApplication::restoreOverrideCursor();
      f->PanelTreatmentRunning->hide();
    }
  } remise{this};
  const TOptionsMandat o = Options();
  SourceCDS.Close();
  SourceCDS.SetCommandText(TMandatPrelevSEPA::Requete(o));
  // The parameter is filled only when one person is asked for; a selection is described by the
  // condition in the options.
  if (o.Individu != 0) SourceCDS.Params().ParamByName(S("INDIVIDU")).SetAsInteger(o.Individu);
  SourceCDS.Open();
  // An empty result stops here, before the report is loaded, with a message suited to the options
  // chosen.
  if (SourceCDS.IsEmpty()) throw Error(TMandatPrelevSEPA::MessageAucun(o));
  remplir();
  SourceCDS.Close();

  Report& etat = ChargerEtat(CheminModeleMandatSEPA());
  etat.setVariableIfDeclared(S("Title"), windowTitle());
  // Without the shared data module, the header is simply left unbound.
  if (DM() != nullptr) etat.bindDataset(S("header"), &DM()->CDSCoordEtab);
  etat.bindDataset(S("main"), &CDS);
  SetExportDataSet(&CDS);
  const bool mail = CheckBoxMail->isChecked();
  if (mail) {
    // One picture per page, page n being the mandate of row n.
    const QString dossier = DossierImages();
    QDir().mkpath(dossier);
    ReportRenderer::writeImages(etat.prepare(), QDir(dossier).filePath(S("MandatPrelevementSEPA.bmp")), "BMP");
    // Preparing the pictures has read through the rows, so the dataset goes back to the first one
    // before the report runs.
    CDS.First();
  }
  RunReport(this, CDS, etat);
  if (mail) envoyerMails();

  // The printed mandates become signed only when the user says they were,
  // and may say so (no question otherwise).
  if (!TMandatPrelevSEPA::PeutEnregistrer()) return;
  // Only the mandates just read that have no signature date for this payer are offered, so a date
  // already recorded is not replaced. If there are none, no question is asked.
  const QList<int> sans = TMandatPrelevSEPA::SansDateSignature(lus_, payeur_);
  if (!sans.isEmpty() && AfficheMessageDlg(TMandatPrelevSEPA::QuestionDateSignature(int(sans.size())),
                                           MessageKind::Question, MsgButton::Oui | MsgButton::Non) == ModalResult::mrYes) {
    // The mandates have already been through the preview at this point, so a failure to record the
    // dates is logged and does not surface as a failed print.
    try {
      TMandatPrelevSEPA::EnregistrerDatesSignature(sans, payeur_);
    } catch (const std::exception& e) {
      LogMessage(S("Mandat SEPA, date de signature : ") + MessageException(e), true, 1);
    }
  }
}

// Uses the pictures and the `lignes_` left by the run just made, so it has meaning only after
// `remplir` and the writing of the images.
void TFEtatMandatPrelevSEPA::envoyerMails() {
  const QString dossier = DossierImages();
  // The message is stored as one text and edited as lines; the same line feed is used to split it
  // here and to join it when saving.
  QStringList corps = TMandatPrelevSEPA::LireMessageMail().split(QLatin1Char('\n'));
  // Edited for this mailing; kept only for a profile that may keep it.
  if (EditerCorpsMail(corps) && TMandatPrelevSEPA::PeutEnregistrer()) {
    try {
      TMandatPrelevSEPA::EnregistrerMessageMail(corps.join(QLatin1Char('\n')));
    } catch (const std::exception& e) {
      LogMessage(S("Mandat SEPA, message du mail : ") + MessageException(e), true, 1);
    }
  }
  TMailCourrier& mail = MailCourrier();
  mail.LoadConfig();
  const QStringList journal = TMandatPrelevSEPA::EnvoyerMandats(lignes_, corps, dossier, mail);
  // The log of the mailing is shown only if it has something to report.
  if (!journal.isEmpty()) AfficherResultatLignes(journal, S("Mails envoyés"), S("Mails envoyés"));
}

// Saves the type of contract whatever the result the form closes with, provided it changed and the
// profile may save it. An error is logged, so that it cannot keep the window from closing.
void TFEtatMandatPrelevSEPA::done(int result) {
  const QString texte = MemoTypeContrat->toPlainText();
  if (texte != typeContratInitial_ && TMandatPrelevSEPA::PeutEnregistrer()) {
    try {
      TMandatPrelevSEPA::EnregistrerTypeContrat(texte);
      // Updated only after the save has succeeded, so a text that failed to be saved still counts
      // as changed.
      typeContratInitial_ = texte;
    } catch (const std::exception& e) {
      LogMessage(S("Mandat SEPA, type de contrat : ") + MessageException(e), true, 1);
    }
  }
  TFModelEtat::done(result);
}

// Registers the form under its class name, so that it can be opened by name. A positive id opens
// it for that person, with payer 2 if the mode is 2 and payer 1 otherwise; without an id, it opens
// on the full selection and the mode is not used.
void EnregistrerFenetresMandatSEPA() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  f.Creer = [](int mode, int id) -> QWidget* {
    auto* fenetre = new TFEtatMandatPrelevSEPA;
    if (id > 0) {
      fenetre->SetIndividu(id);
      fenetre->SetPayeur(mode == 2 ? 2 : 1);
    }
    return fenetre;
  };
  EnregistrerClasseFenetre(S("TFEtatMandatPrelevSEPA"), std::move(f));
}

/*
 * Builds two modal dialogs around a shared TDMConfig, held by reference, so it has to outlive them
 * both. The settings frame binds its edits and check boxes directly to the Parametres() data set,
 * while the mode and the establishment sit outside that binding and are handed to Enregistrer() on
 * saving. The fetch window asks TDMConfig for a fetcher of the chosen type, runs it for the typed
 * establishment number and shows its log. The small helpers at the top create named widgets, and
 * in both dialogs a radio button's id is its position in the list of labels.
 */
#include "exchange/config_occitanie_form.h"
#include "foundation/common/constants.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "platform/data/field.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {
TDBEdit* champ(QWidget* parent, const char* nom, DataSet* ds, const char* field) {
  auto* e = new TDBEdit(parent);
  e->setObjectName(QLatin1String(nom));
  e->SetDataSet(ds);
  e->SetDataField(QLatin1String(field));
  return e;
}
TZylDBCheckBox* caseACocher(QWidget* parent, const char* nom, const QString& texte, DataSet* ds, const char* field) {
  auto* c = new TZylDBCheckBox(parent);
  c->setObjectName(QLatin1String(nom));
  c->setText(texte);
  c->SetDataField(QLatin1String(field));
  c->SetDataSet(ds);
  return c;
}
// Each button gets its list index as its id, so checkedId() gives the position chosen, or -1 when
// nothing is checked. The button group comes back through boutons and is a child of the box, so it
// is deleted with it. Object names are nom plus the index: the second button of RadioGroupMode is
// "RadioGroupMode1".
QGroupBox* groupeRadio(QWidget* parent, const char* nom, const QString& titre, const QStringList& items, QButtonGroup*& boutons) {
  auto* g = new QGroupBox(titre, parent);
  g->setObjectName(QLatin1String(nom));
  boutons = new QButtonGroup(g);
  auto* l = new QVBoxLayout(g);
  for (int i = 0; i < items.size(); ++i) {
    auto* r = new QRadioButton(items[i], g);
    r->setObjectName(QLatin1String(nom) + QString::number(i));
    boutons->addButton(r, i);
    l->addWidget(r);
  }
  return g;
}
}  // namespace

// ------------------------------------------------------------- settings frame

TFrameConfig::TFrameConfig(TDMConfig& config, QWidget* parent) : QFrame(parent), config_(config) {
  setObjectName(QStringLiteral("FrameConfig"));
  TZylClientDataSet& p = config_.Parametres();
  // An open but empty table has no row for the bound controls to write into, so editing is started
  // before they are created. A table that could not be opened is left alone.
  if (p.Active() && p.IsEmpty()) config_.EditerParametres();

  GroupParametres = new QGroupBox(QStringLiteral("Paramètres"), this);
  GroupParametres->setObjectName(QStringLiteral("GroupParametres"));
  EditHeureImport = champ(GroupParametres, "EditHeureImport", &p, "HEURE_IMPORT");
  CheckCreerIndividus = caseACocher(GroupParametres, "CheckCreerIndividus", QStringLiteral("Créer les individus qui n'existent pas"),
                                    &p, "CREATE_INDIVIDU_NOT_EXITS");
  CheckMajIndivStatut = caseACocher(GroupParametres, "CheckMajIndivStatut",
                                    QStringLiteral("Un seul enregistrement \"statut\" par individu"), &p, "MAJ_INDIV_STATUT");
  // Out of the user's reach, yet still bound to MAJ_INDIV_STATUT, so it goes on following the
  // stored value.
  CheckMajIndivStatut->setEnabled(false);
  CheckMajIndivStatut->hide();
  CheckDebug = caseACocher(GroupParametres, "CheckDebug", QStringLiteral("Debug"), &p, "DEBUG_MODE");
  CheckDebug->hide();
  RadioGroupMode = groupeRadio(GroupParametres, "RadioGroupMode", QStringLiteral("Mode"),
                               {QStringLiteral("2017"), QStringLiteral("2018 winSCP"), QStringLiteral("2017 winSCP")}, BoutonsMode);
  // button() returns null for a mode outside 0 to 2, for instance 7 in the INI. Nothing is then
  // checked, and ModeChoisi() reports 0.
  if (QAbstractButton* b = BoutonsMode->button(config_.Mode())) b->setChecked(true);

  GroupFTP = new QGroupBox(QStringLiteral("Paramètres serveur FTP"), GroupParametres);
  GroupFTP->setObjectName(QStringLiteral("GroupFTP"));
  EditHost = champ(GroupFTP, "EditHost", &p, "HOST");
  EditUser = champ(GroupFTP, "EditUser", &p, "USER");
  EditPass = champ(GroupFTP, "EditPass", &p, "PASS");
  EditPass->setEchoMode(QLineEdit::Password);
  auto* ftp = new QFormLayout(GroupFTP);
  ftp->addRow(QStringLiteral("Adresse du serveur (host)"), EditHost);
  ftp->addRow(QStringLiteral("login"), EditUser);
  ftp->addRow(QStringLiteral("passe"), EditPass);
  // Hidden at the start whatever the debug mode; EnregistrerClick() is what may reveal it.
  GroupFTP->hide();

  ComboEtablissement = new TZylComboBox(GroupParametres);
  ComboEtablissement->setObjectName(QStringLiteral("ComboEtablissement"));
  ComboEtablissement->LoadDataset(config_.Etablissements());
  // The list has to be loaded before an entry can be selected by its ID. Although the combo is
  // hidden, its selection still counts: EnregistrerClick() reads it back, so the stored default
  // establishment is the one saved again.
  ComboEtablissement->SelectID(config_.Valeur(QStringLiteral("ETAB_DEFAUT")));
  ComboEtablissement->hide();

  ButtonEnregistrer = NamedPushButton(GroupParametres, "ButtonEnregistrer", QStringLiteral("Enregistrer"));

  auto* heure = new QHBoxLayout;
  heure->addWidget(new QLabel(QStringLiteral("Heure de l'importation journalière : "), GroupParametres));
  heure->addWidget(EditHeureImport);
  heure->addStretch(1);
  auto* g = new QVBoxLayout(GroupParametres);
  g->addLayout(heure);
  g->addWidget(CheckCreerIndividus);
  g->addWidget(CheckMajIndivStatut);
  g->addWidget(CheckDebug);
  g->addWidget(RadioGroupMode);
  g->addWidget(GroupFTP);
  g->addWidget(ComboEtablissement);
  auto* bouton = new QHBoxLayout;
  bouton->addStretch(1);
  bouton->addWidget(ButtonEnregistrer);
  g->addLayout(bouton);
  g->addStretch(1);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(GroupParametres);

  connect(ButtonEnregistrer, &QPushButton::clicked, this, GuardedClick([this] { EnregistrerClick(); }));
}

// The data set belongs to the TDMConfig, not to the frame. The bound widgets are detached here
// because Qt deletes child widgets only later, in the base class destructor. A new bound control
// has to be added to one of these two lists.
TFrameConfig::~TFrameConfig() {
  for (TDBEdit* e : {EditHeureImport, EditHost, EditUser, EditPass}) e->SetDataSet(nullptr);
  for (TZylDBCheckBox* c : {CheckCreerIndividus, CheckMajIndivStatut, CheckDebug}) c->SetDataSet(nullptr);
}

// checkedId() is -1 when no button is checked; max() turns that into mode 0.
int TFrameConfig::ModeChoisi() const { return std::max(0, BoutonsMode->checkedId()); }

void TFrameConfig::EnregistrerClick() {
  // The combo gives its ID as text. "2" is passed on as 2, while an empty or non-numeric ID makes
  // toInt() fail and is passed as -1, meaning no establishment.
  const QString id = ComboEtablissement->GetSelectedID();
  bool ok = false;
  const int etablissement = id.toInt(&ok);
  config_.Enregistrer(ok ? etablissement : -1, ModeChoisi());
  GroupFTP->setVisible(IsDebugMode());
}

// The frame does the saving through its own button. Fermer just ends the dialog with mrOk and does
// not call EnregistrerClick(), so mrOk does not tell the caller that anything was saved.
TFormConfig::TFormConfig(TDMConfig& config, QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormConfig"));
  setWindowTitle(QStringLiteral("Configuration"));
  FrameConfig = new TFrameConfig(config, this);
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(FrameConfig, 1);
  l->addLayout(boutons);
  resize(460, 400);
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
}

// ------------------------------------------------------------- fetch test window

TCarteJeuneOccitanieFTPForm::TCarteJeuneOccitanieFTPForm(TDMConfig& config, QWidget* parent)
    : TFormModale(parent), config_(config) {
  setObjectName(QStringLiteral("CarteJeuneOccitanieFTPForm"));
  setWindowTitle(QStringLiteral("FTP carte jeune Occitanie"));
  // Set as a replaceable function so that a caller can substitute another action after
  // construction. GetFilesClick() reads it at the moment a file arrives.
  OuvrirFichierRecu = [](const QString& chemin) { OuvrirFichier(chemin); };
  EditNumEtab = new QLineEdit(this);
  EditNumEtab->setObjectName(QStringLiteral("EditNumEtab"));
  // The order of these labels is tied to TypeChoisi(), which translates the button's index: 0 is
  // Sftp2018, 1 is Sftp2017 and 2 is Ftp. Reordering them means changing the switch too.
  RadioGroupType = groupeRadio(this, "RadioGroupType", QString(),
                               {QStringLiteral("2018/19 winSCP"), QStringLiteral("2017 winSCP"), QStringLiteral("2017 ")}, BoutonsType);
  BoutonsType->button(0)->setChecked(true);
  ButtonGetFiles = NamedPushButton(this, "ButtonGetFiles", QStringLiteral("Get files"));
  ButtonOuvrirDossier = NamedPushButton(this, "ButtonOuvrirDossier", QStringLiteral("Ouvrir le dossier de réception"));
  MemoLog = new QPlainTextEdit(this);
  MemoLog->setObjectName(QStringLiteral("MemoLog"));
  MemoLog->setReadOnly(true);
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));

  auto* numero = new QHBoxLayout;
  numero->addWidget(new QLabel(QStringLiteral("Num etab"), this));
  numero->addWidget(EditNumEtab);
  auto* gauche = new QVBoxLayout;
  gauche->addLayout(numero);
  gauche->addWidget(RadioGroupType);
  gauche->addWidget(ButtonGetFiles);
  gauche->addWidget(ButtonOuvrirDossier);
  gauche->addStretch(1);
  auto* haut = new QHBoxLayout;
  haut->addLayout(gauche);
  haut->addWidget(MemoLog, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addLayout(haut, 1);
  l->addLayout(boutons);
  resize(720, 400);

  connect(ButtonGetFiles, &QPushButton::clicked, this, GuardedClick([this] { GetFilesClick(); }));
  connect(ButtonOuvrirDossier, &QPushButton::clicked, this, [this] { ExplorerDossier(config_.DossierImport()); });
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
}

// The default branch covers button 0 as well as -1, the id returned when nothing is checked.
TypeRecuperation TCarteJeuneOccitanieFTPForm::TypeChoisi() const {
  switch (BoutonsType->checkedId()) {
    case 1: return TypeRecuperation::Sftp2017;
    case 2: return TypeRecuperation::Ftp;
    default: return TypeRecuperation::Sftp2018;
  }
}

// A fetcher is created for each click and destroyed on return. Its callback captures this window
// and is called while RecupererFichiers() runs, so messages appear between downloads. The memo is
// filled in one go from the fetcher's Log once the fetch has returned.
void TCarteJeuneOccitanieFTPForm::GetFilesClick() {
  MemoLog->clear();
  std::unique_ptr<TgetFileCustom> f = config_.CreerRecuperateur(TypeChoisi());
  f->OnFichierRecu = [this](TgetFileCustom&, const QString& chemin) {
    AfficheMessage(QStringLiteral("Traiter le nouveau fichier ") + chemin);
    // Calling an empty std::function throws, so the test lets a caller clear OuvrirFichierRecu and
    // keep just the message.
    if (OuvrirFichierRecu) OuvrirFichierRecu(chemin);
  };
  f->RecupererFichiers(EditNumEtab->text().trimmed());
  MemoLog->setPlainText(f->Log.join(QLatin1Char('\n')));
}

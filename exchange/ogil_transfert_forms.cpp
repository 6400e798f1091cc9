/*
 * Builds the OGIL screens in code: the FTP settings, the code of each regime and the status of the
 * divisions. A data module owned by the screen, or by the frame inside it, supplies the datasets
 * that the widgets show, and the handlers pass the user's actions back to that module. Controls
 * that change stored data are enabled according to FonctionImport, and their handlers demand the
 * same right again before writing. Controls bound to a dataset must be detached before the module
 * is destroyed.
 */
#include "exchange/ogil_transfert_forms.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/zyl_check_list_box.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {
// The edit belongs to `parent`, so callers do not delete it. What they must do is detach it from
// `ds` before the dataset goes.
TDBEdit* champ(QWidget* parent, const char* nom, DataSet* ds, const char* field) {
  auto* e = new TDBEdit(parent);
  e->setObjectName(QLatin1String(nom));
  e->SetDataSet(ds);
  e->SetDataField(QLatin1String(field));
  return e;
}
}  // namespace

// ------------------------------------------------------------- FTP settings

TFormOGILFTPConfig::TFormOGILFTPConfig(QWidget* parent, const QString& uai, QObject* connexion)
    : TFormModale(parent), donnees_(std::make_unique<TDataModuleFTP>(connexion)), uai_(uai) {
  setObjectName(QStringLiteral("FormOGILFTPConfig"));
  setWindowTitle(QStringLiteral("Configuration FTP"));
  // The grid, the edits and the check box all bind to this one dataset, so the edits show and
  // change the row that is current in the grid.
  TZylClientDataSet& c = donnees_->Config();

  DBGridConfig = new TZyldbGrid(this);
  DBGridConfig->setObjectName(QStringLiteral("DBGridConfig"));
  DBGridConfig->SetDataSet(&c);
  DBGridConfig->SetColonnes({{QStringLiteral("UAIETAB"), QStringLiteral("Etab"), 80},
                             {QStringLiteral("HOST"), QStringLiteral("Host"), 150},
                             {QStringLiteral("PORT"), QStringLiteral("Port"), 50},
                             {QStringLiteral("SFTP"), QStringLiteral("SFTP"), 45},
                             {QStringLiteral("NOTACTIF"), QStringLiteral("Inactif"), 55},
                             {QStringLiteral("ZYL"), QStringLiteral("Zyl"), 40},
                             {QStringLiteral("REMOTEDIRREPASCONV"), QStringLiteral("Dossier convives"), 150},
                             {QStringLiteral("REMOTEDIRREPASRES"), QStringLiteral("Dossier réservations"), 150},
                             {QStringLiteral("REMOTEDIRPASSBORNE"), QStringLiteral("Dossier bornes"), 150}});

  EditHost = champ(this, "EditHost", &c, "HOST");
  EditUser = champ(this, "EditUser", &c, "USER");
  EditPass = champ(this, "EditPass", &c, "PASS");
  // The characters are masked here and the grid has no PASS column; adding one would display the
  // password in clear.
  EditPass->setEchoMode(QLineEdit::Password);
  EditPort = champ(this, "EditPort", &c, "PORT");
  EditRemoteDirEleves = champ(this, "EditRemoteDirEleves", &c, "REMOTEDIRELEVES");
  EditRemoteDirRepas = champ(this, "EditRemoteDirRepas", &c, "REMOTEDIRREPAS");
  CheckSFTP = new TZylDBCheckBox(this);
  CheckSFTP->setObjectName(QStringLiteral("CheckSFTP"));
  CheckSFTP->setText(QStringLiteral("Serveur SFTP"));
  CheckSFTP->SetDataField(QStringLiteral("SFTP"));
  CheckSFTP->SetDataSet(&c);

  auto* champs = new QFormLayout;
  champs->addRow(QStringLiteral("Host"), EditHost);
  champs->addRow(QStringLiteral("User"), EditUser);
  champs->addRow(QStringLiteral("Pass"), EditPass);
  champs->addRow(QStringLiteral("Port"), EditPort);
  champs->addRow(QStringLiteral("Remote dir élève"), EditRemoteDirEleves);
  champs->addRow(QStringLiteral("Remote dir repas"), EditRemoteDirRepas);
  champs->addRow(QString(), CheckSFTP);

  ButtonEnregistrer = NamedPushButton(this, "ButtonEnregistrer", QStringLiteral("Enregistrer"));
  ButtonEssaiEnvoi = NamedPushButton(this, "ButtonEssaiEnvoi", QStringLiteral("Essai envoi"));
  ButtonEnvoiLog = NamedPushButton(this, "ButtonEnvoiLog", QStringLiteral("Envoi log"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(ButtonEnregistrer);
  boutons->addWidget(ButtonEssaiEnvoi);
  boutons->addWidget(ButtonEnvoiLog);
  boutons->addStretch(1);
  boutons->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(DBGridConfig, 1);
  l->addLayout(champs);
  l->addLayout(boutons);
  resize(940, 520);

  // An empty table starts with a row "etab1", written by "Enregistrer".
  if (c.IsEmpty()) {
    c.Append();
    c.FieldByName(QStringLiteral("UAIETAB")).SetAsString(QStringLiteral("etab1"));
    c.Post();
  }

  // The right is read once, when the form is built. EnregistrerClick checks it again at the moment
  // of the click.
  ButtonEnregistrer->setEnabled(FonctionAccordee(FonctionImport));
  // Handlers that reach the data module can throw, and Qt does not support an exception leaving a
  // slot, hence the guarded wrapper. A new button that calls the module needs it too.
  connect(ButtonEnregistrer, &QPushButton::clicked, this, GuardedClick([this] { EnregistrerClick(); }));
  connect(ButtonEssaiEnvoi, &QPushButton::clicked, this, GuardedClick([this] { EssaiEnvoiClick(); }));
  connect(ButtonEnvoiLog, &QPushButton::clicked, this, GuardedClick([this] { EnvoiLogClick(); }));
  // The result is mrCancel even after a successful save, so a caller cannot tell from it whether
  // the settings were written.
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

// `donnees_` is a member and is destroyed before the QWidget base deletes the child controls.
// Without this detaching, the controls would outlive the dataset they point to. Any control newly
// bound to the settings has to be added here.
TFormOGILFTPConfig::~TFormOGILFTPConfig() {
  DBGridConfig->SetDataSet(nullptr);
  for (TDBEdit* e : {EditHost, EditUser, EditPass, EditPort, EditRemoteDirEleves, EditRemoteDirRepas}) e->SetDataSet(nullptr);
  CheckSFTP->SetDataSet(nullptr);
}

void TFormOGILFTPConfig::EnregistrerClick() {
  ExigerDroitFonction(FonctionImport);  // before any write
  donnees_->EnregistrerConfig();
}

// An empty name means that no file was chosen, and nothing is sent. The file goes out as
// ogil_file_repas whatever it contains.
void TFormOGILFTPConfig::EssaiEnvoiClick() {
  FileDialogs::Request r;
  r.caption = QStringLiteral("Fichier à envoyer");
  const QString fichier = FileDialogs::choose(this, r);
  if (fichier.isEmpty()) return;
  donnees_->EnvoyerFichier(fichier, ogil_file_repas);
}

// The establishment is the one given to the constructor, not the row current in the grid.
void TFormOGILFTPConfig::EnvoiLogClick() { donnees_->EnvoyerLog(uai_); }

// ------------------------------------------------------------- regimes

TFrameOGILRegime::TFrameOGILRegime(QWidget* parent, QObject* connexion)
    : QFrame(parent), donnees_(std::make_unique<TOgilRegimesDM>(connexion)) {
  setObjectName(QStringLiteral("FrameOGILRegime"));
  DBGridOgil = new TZyldbGrid(this);
  DBGridOgil->setObjectName(QStringLiteral("DBGridOgil"));
  DBGridOgil->SetDataSet(&donnees_->Regimes());
  DBGridOgil->SetColonnes({{QStringLiteral("DESIGNATION"), QStringLiteral("Régime"), 220, true},
                           {QStringLiteral("REGIME_OGIL"), QStringLiteral("Régime OGIL"), 120, true}});
  // The code is changed through the combo alone, so each write passes the right check in
  // ComboRegimeOGILChange.
  DBGridOgil->SetReadOnly(true);
  ComboRegimeOGIL = new TZylComboBox(this);
  ComboRegimeOGIL->setObjectName(QStringLiteral("ComboRegimeOGIL"));
  ComboRegimeOGIL->SetStringIdentifiers(true);
  // The no-choice item has to stay first in the list: AfficherCodeRegime selects index 0 for a
  // regime without a code.
  ComboRegimeOGIL->SetNoChoiceAllowed(true);
  ComboRegimeOGIL->SetNoChoiceDesignation(QStringLiteral(" "));
  ComboRegimeOGIL->LoadDataset(donnees_->Codes());

  auto* choix = new QHBoxLayout;
  choix->addWidget(new QLabel(QStringLiteral("Régime OGIL :"), this));
  choix->addWidget(ComboRegimeOGIL, 1);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(DBGridOgil, 1);
  l->addLayout(choix);

  // The row-change signal is connected further down, so the code of the first regime has to be
  // shown by an explicit call.
  donnees_->Regimes().First();
  AfficherCodeRegime();
  // The combo follows the current regime, reached by a key as by a click.
  connect(DBGridOgil, &TZyldbGrid::LigneCouranteChangee, this, [this] { AfficherCodeRegime(); });
  // Each choice is written at once: the exchanges' function.
  ComboRegimeOGIL->setEnabled(FonctionAccordee(FonctionImport));
  // QComboBox emits `activated` only when the user picks an item, even the one already selected.
  // `currentIndexChanged` would also fire when the code of another regime is merely displayed.
  connect(ComboRegimeOGIL, &QComboBox::activated, this, GuardedSlot([this] { ComboRegimeOGILChange(); }));
}

// The grid is a child widget and outlives the `donnees_` member, so it must let go of the dataset
// first.
TFrameOGILRegime::~TFrameOGILRegime() { DBGridOgil->SetDataSet(nullptr); }

// Shows the current regime's code in the combo by comparing item texts. No regime or a blank code
// selects item 0. With the blank item at 0 and DP4 loaded next, the code DP4 selects index 1. A
// code missing from the list leaves -1, so the combo shows no selection rather than another
// regime's code.
void TFrameOGILRegime::AfficherCodeRegime() {
  DataSet& r = donnees_->Regimes();
  const QString code = r.IsEmpty() ? QString() : r.FieldByName(QStringLiteral("REGIME_OGIL")).AsString().trimmed();
  int index = -1;
  if (code.isEmpty()) {
    index = 0;  // the blank item
  } else {
    for (int i = 0; i < ComboRegimeOGIL->count(); ++i)
      if (ComboRegimeOGIL->itemText(i) == code) index = i;
  }
  // While the flag is up, ComboRegimeOGILChange returns at once, so displaying a code cannot write
  // it back to the regime.
  affichage_ = true;
  ComboRegimeOGIL->setCurrentIndex(index);
  affichage_ = false;
}

// Writes to the regime that is current in the dataset, the one the grid stands on. The item text
// can serve as the code because the codes query selects CODE as both id and designation. A
// negative index passes an empty string, which EcrireRegimeOgil stores as null.
void TFrameOGILRegime::ComboRegimeOGILChange() {
  if (affichage_) return;
  ExigerDroitFonction(FonctionImport);  // before any write
  donnees_->EcrireRegimeOgil(ComboRegimeOGIL->currentIndex() < 0 ? QString() : ComboRegimeOGIL->Text());
}

// A shell around the frame, which owns the data and does the writing. Each choice is already
// stored when it is made, so there is no save button and closing returns mrOk.
TFormOGILRegimes::TFormOGILRegimes(QWidget* parent, QObject* connexion) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormOGILRegimes"));
  setWindowTitle(QStringLiteral("OGIl régimes"));
  FrameOGILRegime = new TFrameOGILRegime(this, connexion);
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(FrameOGILRegime, 1);
  l->addLayout(boutons);
  resize(420, 420);
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
}

// ------------------------------------------------------------- division statuses

TFormOgilDivisionStatut2::TFormOgilDivisionStatut2(QWidget* parent, QObject* connexion)
    : TFormModale(parent), donnees_(std::make_unique<TOgilDivisionStatutDM>(connexion)) {
  setObjectName(QStringLiteral("FormOgilDivisionStatut2"));
  setWindowTitle(QStringLiteral("Statut des divisions"));
  ComboStatut = new TZylComboBox(this);
  ComboStatut->setObjectName(QStringLiteral("ComboStatut"));
  ComboStatut->SetStringIdentifiers(true);
  ComboStatut->SetNoChoiceAllowed(true);
  ComboStatut->SetNoChoiceDesignation(QStringLiteral("Aucun"));
  ComboStatut->LoadDataset(donnees_->Statuts());
  ComboStatut->setMinimumWidth(120);

  ListDivisions = new TZylDatasetCheckListBox(this);
  ListDivisions->setObjectName(QStringLiteral("ListDivisions"));
  ListDivisions->SetFieldname(QStringLiteral("division.id"));
  ButtonApplyStatut = NamedPushButton(this, "ButtonApplyStatut", QStringLiteral(">"));
  ButtonApplyStatut->setMaximumWidth(40);
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));

  auto* haut = new QHBoxLayout;
  haut->addWidget(new QLabel(QStringLiteral("Appliquer le statut "), this));
  haut->addWidget(ComboStatut);
  haut->addWidget(ButtonApplyStatut);
  haut->addWidget(new QLabel(QStringLiteral("aux divisions sélectionnées"), this));
  haut->addStretch(1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addLayout(haut);
  l->addWidget(ListDivisions, 1);
  l->addLayout(boutons);
  resize(560, 440);

  // Filling the list needs both the widget and the opened divisions dataset, which the module's
  // constructor has already queried.
  ChargerDivisions();
  ButtonApplyStatut->setEnabled(FonctionAccordee(FonctionImport));
  connect(ButtonApplyStatut, &QPushButton::clicked, this, GuardedClick([this] { ButtonApplyStatutClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
}

TFormOgilDivisionStatut2::~TFormOgilDivisionStatut2() = default;

// The list starts with nothing ticked: a status goes only where the user
// put it.
void TFormOgilDivisionStatut2::ChargerDivisions() {
  // The dataset is loaded as it stands, without a new query, so it must have been reread
  // beforehand if statuses changed; AppliquerStatut does that.
  ListDivisions->LoadOpenDataset(donnees_->Divisions());
  ListDivisions->UnCheckAll();
}

// Applies one status to the ticked divisions, in a fixed order: right, selection, confirmation,
// write. Declining the question leaves both the database and the ticks as they were.
void TFormOgilDivisionStatut2::ButtonApplyStatutClick() {
  ExigerDroitFonction(FonctionImport);  // before any question or write
  const QStringList ids = ListDivisions->GetCheckedIDs();
  // AppliquerStatut also refuses an empty list, but by throwing; testing here gives a plain
  // message before the user is asked to confirm.
  if (ids.isEmpty()) {
    AfficheMessage(QStringLiteral("Aucune division sélectionnée"));
    return;
  }
  const QString statut = ComboStatut->GetSelectedID();
  if (!ConfirmerOuiNon(QStringLiteral("Confirmer l'affectation du statut ") + statut +
                           QStringLiteral(" aux divisions sélectionnées ? "),
                       false))
    return;
  donnees_->AppliquerStatut(statut, ids);
  // The labels contain the status, so the list is rebuilt from the reread dataset: after APPR is
  // applied, "OGIL BTS 2  " becomes "OGIL BTS 2  APPR". This also clears the ticks, so the next
  // status needs a new selection.
  ChargerDivisions();
}

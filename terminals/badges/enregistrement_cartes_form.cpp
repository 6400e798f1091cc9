/*
 * Runs the card registration window. A reading reaches RechercherCarte from the serial reader
 * through Recevoir, or from the keyboard through eventFilter and toucheCarte; it looks the card up
 * in cartes_ and moves on to the badge number, and EnregistrerClick saves the pair.
 * EditBadgeRecorded holds the text to save, while EditCarteNum shows the typing. The combo mirrors
 * cartes_.Cartes(), so remplirCombo follows calls that change the bindings it lists.
 * modeIndividu_, set by PreparerIndividu, fixes the badge and closes the window after a save.
 * Settings are read at construction and written in done.
 */
#include "terminals/badges/enregistrement_cartes_form.h"
#include "app/data/cdm.h"
#include "app/session/form_pass.h"
#include "app/session/form_zyl_password.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/help.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/ui/push_button.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#define S QStringLiteral

namespace {

QLineEdit* edit(QWidget* parent, const char* nom) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(nom));
  return e;
}

// The range starts at 0 and setValue is held inside it, so a stored length of 50 shows as 30 in a
// box whose maximum is 30.
QSpinBox* spin(QWidget* parent, const char* nom, int max) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(nom));
  s->setRange(0, max);
  return s;
}

QPlainTextEdit* memo(QWidget* parent, const char* nom) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(QString::fromLatin1(nom));
  m->setReadOnly(true);
  return m;
}

// The index is the radio button's id, the value stored under "USB" and the item given to
// TransformerLectureUSB; moving a line would change the meaning of saved settings.
const char* const LibellesUSB[] = {
    "Pas de lecteur USB",
    "Lecteur USB A3 (hexa inversé) -> Transformation = inversé + Héxa >Décimal",
    "Lecteur STID LXS (hexa) : Transformation = Héxa > Décmal",
    "Transformation =  > hexa inversé",
    "Pas de transformation",
};

}  // namespace

TEnregistrementBadge_NumFormOld::TEnregistrementBadge_NumFormOld(QWidget* parent,
                                                                 TLecteurSerieCartes::OuvreurPort ouvrirPort)
    : TFormModale(parent), lecteur_([this](const QString& m) { Recevoir(m); }, std::move(ouvrirPort)) {
  setObjectName(S("EnregistrementBadge_NumFormOld"));
  setWindowTitle(S("Enregistrement cartes"));
  // These members hold the calls that open dialogs and can be replaced. An empty password member
  // refuses and an empty ChoisirFichier cancels, but AfficherValeur is called without a test and
  // must stay set.
  DemanderMotPasseMemorise = [] { return ::DemanderMotPasseMemorise(QString()); };
  VerifierZylPassword = [] { return ::VerifierZylPassword(); };
  AfficherValeur = [this](const QString& titre, const QString& libelle, const QString& valeur) {
    QInputDialog::getText(this, titre, libelle, QLineEdit::Normal, valeur);
  };
  ChoisirFichier = [this] {
    return QFileDialog::getOpenFileName(this, S("Importer un fichier"), QString(), S("*.csv;*.txt (*.csv *.txt);;* (*)"));
  };

  // The reading page has to stay at index 0, which showEvent selects. brancher runs once the pages
  // exist, so adding them sends no page change to pageChangee.
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(S("PageControl1"));
  PageControl->addTab(ongletLire(), S("Lire un badge de proximité"));
  PageControl->addTab(ongletImport(), S("Importer un fichier badge"));
  PageControl->addTab(ongletConfig(), S("Configuration"));
  PageControl->addTab(ongletBadge2(), S("BADGE 2"));
  construireBoutons();
  brancher();

  // Settings come after brancher, so that changed values reach the connected slots. toggled is not
  // sent for a box that stays unchecked, which is why the label of the short badge is set by hand
  // here.
  lireReglages();
  if (QWidget* libelle = carteLue_->labelForField(EditBadgeLuShort))
    libelle->setVisible(CheckBoxDisplaybadgeShort->isChecked());
  cartes_.Charger();
  majModeBadge2();
  remplirCombo();
}

// The card read and its binding to a badge, the existing badges' cards.
QWidget* TEnregistrementBadge_NumFormOld::ongletLire() {
  TabLire = new QWidget;
  TabLire->setObjectName(S("TabLire"));
  EditCarteNum = edit(TabLire, "EditCarteNum");
  // The same limit as a card's text in the tables. It also cuts what setText puts here, but
  // EditBadgeRecorded keeps a longer reading whole, and Lier then refuses it.
  EditCarteNum->setMaxLength(30);
  EditBadgeRecorded = edit(TabLire, "EditBadgeRecorded");
  EditBadgeRecorded->setReadOnly(true);
  EditBadgeLuShort = edit(TabLire, "EditBadgeLuShort");
  EditBadgeLuShort->setReadOnly(true);
  EditNewbadge = edit(TabLire, "EditNewbadge");
  EditCurrentCarte = edit(TabLire, "EditCurrentCarte");
  RxDBLookupCombo1 = new QComboBox(TabLire);
  RxDBLookupCombo1->setObjectName(S("RxDBLookupCombo1"));
  RxDBLookupCombo1->setMinimumWidth(120);
  ButtonEnregistrer = NamedPushButton(TabLire, "ButtonEnregistrer", S(" Enregistrer"));
  ButtonSupprimer = NamedPushButton(TabLire, "ButtonSupprimer", S("Supprimer cette carte"));
  ButtonChercherCarte = NamedPushButton(TabLire, "ButtonChercherCarte", S("Chercher"));
  ButtonChercherCourante = NamedPushButton(TabLire, "ButtonChercherCourante", S("Chercher"));
  for (QPushButton* b : {ButtonChercherCarte, ButtonChercherCourante}) b->setToolTip(S("Chercher le badge associée à la carte lue"));
  ButtonFiche = NamedPushButton(TabLire, "ButtonFiche", S("Aller sur la fiche de l'individu"));
  ButtonLireBadge = NamedPushButton(TabLire, "ButtonLireBadge", S("Lire un badge"));
  ButtonLireBadge2 = NamedPushButton(TabLire, "ButtonLireBadge2", S("Lire un badge"));
  ButtonLireBadge3 = NamedPushButton(TabLire, "ButtonLireBadge3", S("Lire un badge"));
  LabelEtat = new QLabel(TabLire);
  LabelEtat->setObjectName(S("LabelEtat"));

  auto* groupeLu = new QGroupBox(S("Carte lue"), TabLire);
  auto* lu = carteLue_ = new QFormLayout(groupeLu);
  auto* ligneCarte = new QHBoxLayout;
  ligneCarte->addWidget(EditCarteNum, 1);
  ligneCarte->addWidget(ButtonChercherCarte);
  ligneCarte->addWidget(ButtonLireBadge);
  lu->addRow(S("Numéro de la carte"), ligneCarte);
  lu->addRow(S("Carte enregistrée"), EditBadgeRecorded);
  lu->addRow(S("Badge réduit"), EditBadgeLuShort);
  auto* ligneBadge = new QHBoxLayout;
  ligneBadge->addWidget(EditNewbadge, 1);
  ligneBadge->addWidget(ButtonEnregistrer);
  lu->addRow(S("Numéro du badge"), ligneBadge);
  auto* groupeExistants = new QGroupBox(S("Badges existants"), TabLire);
  auto* ex = new QFormLayout(groupeExistants);
  auto* ligneCombo = new QHBoxLayout;
  ligneCombo->addWidget(RxDBLookupCombo1, 1);
  ligneCombo->addWidget(ButtonLireBadge2);
  ex->addRow(S("Badge"), ligneCombo);
  auto* ligneCourante = new QHBoxLayout;
  ligneCourante->addWidget(EditCurrentCarte, 1);
  ligneCourante->addWidget(ButtonChercherCourante);
  ligneCourante->addWidget(ButtonLireBadge3);
  ex->addRow(S("Carte du badge"), ligneCourante);
  auto* ligneActions = new QHBoxLayout;
  ligneActions->addWidget(ButtonSupprimer);
  ligneActions->addWidget(ButtonFiche);
  ligneActions->addStretch(1);
  ex->addRow(ligneActions);
  auto* lLire = new QVBoxLayout(TabLire);
  lLire->addWidget(groupeLu);
  lLire->addWidget(groupeExistants);
  lLire->addWidget(LabelEtat);
  lLire->addStretch(1);
  return TabLire;
}

// The import of a file of cards and badges.
QWidget* TEnregistrementBadge_NumFormOld::ongletImport() {
  TabImport = new QWidget;
  TabImport->setObjectName(S("TabImport"));
  auto* format = new QLabel(
      S("Le fichier contient une colonne avec le numéro physique de la carte et une colonne avec le numéro de badge "
        "affiché, par exemple :\n0A00831019;83101\n0A00831025;83102"),
      TabImport);
  format->setObjectName(S("LabelFormatImport"));
  format->setWordWrap(true);
  EditSeparateur = edit(TabImport, "EditSeparateur");
  EditSeparateur->setMaxLength(1);
  EditSeparateur->setMaximumWidth(40);
  CheckBoxFirstIsBadgePhysique = new QCheckBox(S("La 1iere colonne correspond au numéro physique du badge ?"), TabImport);
  CheckBoxFirstIsBadgePhysique->setObjectName(S("CheckBoxFirstIsBadgePhysique"));
  ButtonImporter = NamedPushButton(TabImport, "ButtonImporter", S("Importer un fichier"));
  MemoLog = memo(TabImport, "MemoLog");
  MemoLog->setVisible(false);
  auto* lImport = new QVBoxLayout(TabImport);
  lImport->addWidget(format);
  auto* fImport = new QFormLayout;
  fImport->addRow(S("Séparateur"), EditSeparateur);
  lImport->addLayout(fImport);
  lImport->addWidget(CheckBoxFirstIsBadgePhysique);
  auto* ligneImport = new QHBoxLayout;
  ligneImport->addWidget(ButtonImporter);
  ligneImport->addStretch(1);
  lImport->addLayout(ligneImport);
  lImport->addWidget(MemoLog, 1);
  lImport->addStretch(0);
  return TabImport;
}

// The readers' settings: serial port, USB transformation, BADGE2 table.
QWidget* TEnregistrementBadge_NumFormOld::ongletConfig() {
  TabConfig = new QWidget;
  TabConfig->setObjectName(S("TabConfig"));
  editPortCom = spin(TabConfig, "editPortCom", 255);
  // The number of characters at which a serial reading is complete, and the least a keyboard
  // reading must have.
  EditBadgeLength = spin(TabConfig, "EditBadgeLength", 30);
  SpinEditBaud = spin(TabConfig, "SpinEditBaud", 115200);
  SpinEditBaud->setSingleStep(100);
  CheckBoxDisplaybadgeShort = new QCheckBox(S("Afficher badge réduit"), TabConfig);
  CheckBoxDisplaybadgeShort->setObjectName(S("CheckBoxDisplaybadgeShort"));
  CheckBoxConnectAuto = new QCheckBox(S("Connecter le lecteur à l'ouverture de la fenêtre"), TabConfig);
  CheckBoxConnectAuto->setObjectName(S("CheckBoxConnectAuto"));
  ButtonConnecter = NamedPushButton(TabConfig, "ButtonConnecter", S("Connecter / déconnecter"));
  RadioGroupUSB = new QGroupBox(S("Lecteur de badge USB et transformation / lecteur STID Arch. RS232"), TabConfig);
  RadioGroupUSB->setObjectName(S("RadioGroupUSB"));
  BoutonsUSB = new QButtonGroup(RadioGroupUSB);
  auto* lUSB = new QVBoxLayout(RadioGroupUSB);
  for (int i = 0; i < 5; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(LibellesUSB[i]), RadioGroupUSB);
    r->setObjectName(S("RadioUSB%1").arg(i));
    BoutonsUSB->addButton(r, i);
    lUSB->addWidget(r);
  }
  ButtonAideLecteurs = NamedPushButton(TabConfig, "ButtonAideLecteurs", S("Aide lecteurs"));
  MemoAide = memo(TabConfig, "MemoAide");
  MemoAide->setPlainText(
      S("Le lecteur STID Architect renvoi du décimal\nLe lecteur STID LXS de l'héxa\nLe lecteur USB renvoi de l'hexa "
        "inversé.\nLa transformation choisie doit correspondre à celle des lecteurs utilisés pour l'enrôlement et sur "
        "les bornes."));
  MemoAide->setVisible(false);
  MemoAide->setMaximumHeight(90);
  CheckBoxBadge2 = new QCheckBox(S("Sauver les badges dans la table BADGE2"), TabConfig);
  CheckBoxBadge2->setObjectName(S("CheckBoxBadge2"));
  // Shows the switch only; ButtonBadge2 changes it, after the password.
  CheckBoxBadge2->setEnabled(false);
  ButtonBadge2 = NamedPushButton(TabConfig, "ButtonBadge2", S(">"));
  ButtonBadge2->setToolTip(S("Changer la valeur"));
  ButtonBadge2->setMaximumWidth(40);
  auto* groupeSerie = new QGroupBox(S("Lecteur sur port série"), TabConfig);
  auto* fSerie = new QFormLayout(groupeSerie);
  fSerie->addRow(S("Port COM (0 = aucun)"), editPortCom);
  fSerie->addRow(S("Vitesse (bauds)"), SpinEditBaud);
  fSerie->addRow(S("Longueur du numéro de carte"), EditBadgeLength);
  fSerie->addRow(CheckBoxConnectAuto);
  fSerie->addRow(ButtonConnecter);
  auto* lConfig = new QVBoxLayout(TabConfig);
  auto* haut = new QHBoxLayout;
  haut->addWidget(groupeSerie);
  haut->addWidget(RadioGroupUSB, 1);
  lConfig->addLayout(haut);
  auto* ligneAide = new QHBoxLayout;
  ligneAide->addWidget(CheckBoxDisplaybadgeShort);
  ligneAide->addStretch(1);
  ligneAide->addWidget(ButtonAideLecteurs);
  lConfig->addLayout(ligneAide);
  lConfig->addWidget(MemoAide);
  auto* ligneBadge2 = new QHBoxLayout;
  ligneBadge2->addWidget(CheckBoxBadge2);
  ligneBadge2->addWidget(ButtonBadge2);
  ligneBadge2->addStretch(1);
  lConfig->addLayout(ligneBadge2);
  lConfig->addStretch(1);
  return TabConfig;
}

// The BADGE2 badges' putting into service.
QWidget* TEnregistrementBadge_NumFormOld::ongletBadge2() {
  TabBadge2 = new QWidget;
  TabBadge2->setObjectName(S("TabBadge2"));
  ButtonMettreEnService = NamedPushButton(TabBadge2, "ButtonMettreEnService", S("Mettre en service les badges BADGE2"));
  ButtonAideBadge2 = NamedPushButton(TabBadge2, "ButtonAideBadge2", S("?"));
  ButtonAideBadge2->setMaximumWidth(40);
  MemoBadge2 = memo(TabBadge2, "MemoBadge2");
  auto* lBadge2 = new QVBoxLayout(TabBadge2);
  auto* ligneService = new QHBoxLayout;
  ligneService->addWidget(ButtonMettreEnService);
  ligneService->addWidget(ButtonAideBadge2);
  ligneService->addStretch(1);
  lBadge2->addLayout(ligneService);
  lBadge2->addWidget(MemoBadge2, 1);
  return TabBadge2;
}

// The close button's row.
void TEnregistrementBadge_NumFormOld::construireBoutons() {
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(ButtonFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(PageControl, 1);
  l->addLayout(boutons);
  resize(720, 470);
}

// The keys of the cards' edits and the controls' actions.
void TEnregistrementBadge_NumFormOld::brancher() {
  // Both edits send their keys through eventFilter first: F3 and F4 act in the two, Enter and "*"
  // in EditCarteNum.
  EditCarteNum->installEventFilter(this);
  EditCurrentCarte->installEventFilter(this);

  // The wrapped slots can raise, as Lier does on a bad entry, and an exception must not pass
  // through Qt's event loop.
  connect(ButtonEnregistrer, &QPushButton::clicked, this, GuardedClick([this] { EnregistrerClick(); }));
  connect(ButtonSupprimer, &QPushButton::clicked, this, GuardedClick([this] { SupprimerClick(); }));
  connect(ButtonChercherCarte, &QPushButton::clicked, this, GuardedSlot([this] { RechercherCarte(EditCarteNum->text()); }));
  connect(ButtonChercherCourante, &QPushButton::clicked, this, GuardedSlot([this] {
            // Searching from an existing card leaves the individual's mode, so RechercherCarte may
            // replace the badge number, and a later save keeps the window open.
            modeIndividu_ = false;
            RechercherCarte(EditCurrentCarte->text());
          }));
  // Sends nothing to a reader: the fields and the buffer are emptied and the focus waits in
  // EditCarteNum.
  for (QPushButton* b : {ButtonLireBadge, ButtonLireBadge2, ButtonLireBadge3})
    connect(b, &QPushButton::clicked, this, [this] { ViderEdits(); });
  connect(ButtonFiche, &QPushButton::clicked, this, GuardedSlot([this] { allerFiche(); }));
  // activated comes from the user's choice and not from setCurrentIndex, so selectionnerBadge can
  // move the combo without comboChoisi emptying the card just read.
  connect(RxDBLookupCombo1, &QComboBox::activated, this, GuardedSlot([this](int i) { comboChoisi(i); }));
  connect(ButtonImporter, &QPushButton::clicked, this, GuardedClick([this] {
            const QString f = ChoisirFichier ? ChoisirFichier() : QString();
            if (!f.isEmpty()) ImporterFichier(f);
          }));
  connect(ButtonConnecter, &QPushButton::clicked, this, [this] {
    lecteur_.Basculer(editPortCom->value(), SpinEditBaud->value());
    LabelEtat->setText(lecteur_.Etat());
  });
  connect(ButtonAideLecteurs, &QPushButton::clicked, this, [this] { MemoAide->setVisible(!MemoAide->isVisible()); });
  connect(ButtonBadge2, &QPushButton::clicked, this, GuardedClick([this] { basculerBadge2(); }));
  connect(ButtonMettreEnService, &QPushButton::clicked, this, GuardedClick([this] { mettreEnService(); }));
  connect(ButtonAideBadge2, &QPushButton::clicked, this, [] { AfficherAideFichier(S("Badge2_BadgeTempo.htm"), false); });
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int i) { pageChangee(i); });
  connect(EditBadgeLength, &QSpinBox::valueChanged, this, [this](int n) { lecture_.Longueur = n; });
  // The short badge shows with its label only when asked.
  connect(CheckBoxDisplaybadgeShort, &QCheckBox::toggled, this, [this](bool v) {
    EditBadgeLuShort->setVisible(v);
    if (QWidget* libelle = carteLue_->labelForField(EditBadgeLuShort)) libelle->setVisible(v);
  });
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
}

TEnregistrementBadge_NumFormOld::~TEnregistrementBadge_NumFormOld() = default;

// ---------------------------------------------------------------- settings

void TEnregistrementBadge_NumFormOld::lireReglages() {
  // The default is given twice: as text for a setting that is absent, as a number for one that is
  // not an integer. A length stored as "abc" reads as 8.
  const auto entier = [](const char* nom, const char* defaut, int controle) {
    bool ok = false;
    const int v = LireRegistreProgramme(true, QString::fromLatin1(nom), QString::fromLatin1(defaut)).trimmed().toInt(&ok);
    return ok ? v : controle;
  };
  editPortCom->setValue(entier("BadgeNumReaderComNum", "0", 0));
  EditBadgeLength->setValue(entier("BadgeNumLenght", "8", 8));
  SpinEditBaud->setValue(entier("BadgeNumReaderComBaud", "19200", 19200));
  CheckBoxDisplaybadgeShort->setChecked(entier("DisplaybadgeShort", "0", 0) == 1);
  int usb = entier("USB", "0", 0);
  // button() returns null for an id outside 0 to 4, so a stored 7 becomes 0 before the pointer is
  // used.
  if (usb < 0 || usb > 4) usb = 0;
  BoutonsUSB->button(usb)->setChecked(true);
  CheckBoxConnectAuto->setChecked(entier("ConnectAuto", "1", 1) == 1);
  // Not trimmed, unlike the numbers, since a space or a tab can be the separator.
  EditSeparateur->setText(LireRegistreProgramme(true, S("ImportBadgeProxSeparateur"), S(";")));
  CheckBoxFirstIsBadgePhysique->setChecked(entier("ImportBadgeProxNumPhysicInFirstCOl", "1", 1) == 1);
  // Set directly because valueChanged stays silent when the value does not move: a stored 0 equals
  // the box's first value and would leave Longueur at 8.
  lecture_.Longueur = EditBadgeLength->value();
  EditBadgeLuShort->setVisible(CheckBoxDisplaybadgeShort->isChecked());
}

void TEnregistrementBadge_NumFormOld::ecrireReglages() {
  // The names must match those of lireReglages letter for letter, their odd spellings included, or
  // a saved value is not found again. The boxes are written as 1 or 0, which are compared with 1
  // on reading.
  const auto b = [](bool v) { return v ? S("1") : S("0"); };
  EcrireRegistreProgramme(true, S("BadgeNumReaderComNum"), QString::number(editPortCom->value()));
  EcrireRegistreProgramme(true, S("BadgeNumLenght"), QString::number(EditBadgeLength->value()));
  EcrireRegistreProgramme(true, S("BadgeNumReaderComBaud"), QString::number(SpinEditBaud->value()));
  EcrireRegistreProgramme(true, S("DisplaybadgeShort"), b(CheckBoxDisplaybadgeShort->isChecked()));
  EcrireRegistreProgramme(true, S("USB"), QString::number(std::max(0, BoutonsUSB->checkedId())));
  EcrireRegistreProgramme(true, S("ConnectAuto"), b(CheckBoxConnectAuto->isChecked()));
  EcrireRegistreProgramme(true, S("ImportBadgeProxSeparateur"), EditSeparateur->text());
  EcrireRegistreProgramme(true, S("ImportBadgeProxNumPhysicInFirstCOl"), b(CheckBoxFirstIsBadgePhysique->isChecked()));
}

void TEnregistrementBadge_NumFormOld::majModeBadge2() {
  // Without the column in PARAM_APPLI there is no switch to show; the BADGE2 page needs the switch
  // on as well. Called after each load of the mode so that the check box keeps matching
  // ModeBadge2, which basculerBadge2 relies on.
  CheckBoxBadge2->setVisible(cartes_.ColonneBadge2());
  ButtonBadge2->setVisible(cartes_.ColonneBadge2());
  CheckBoxBadge2->setChecked(cartes_.ModeBadge2());
  PageControl->setTabVisible(PageControl->indexOf(TabBadge2), cartes_.ModeBadge2());
}

// ---------------------------------------------------------------- show and close

void TEnregistrementBadge_NumFormOld::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  // The window system also sends this event, for instance when a minimized window comes back; the
  // page and the reader are then left as they are.
  if (event->spontaneous()) return;
  // Silences pageChangee: going back to the first page at opening must not ask for the password.
  changementPage_ = true;
  PageControl->setCurrentIndex(0);
  page_ = 0;
  changementPage_ = false;
  // Basculer on a connected reader would disconnect it, hence the Connecte test; port 0 means
  // none.
  if (CheckBoxConnectAuto->isChecked() && editPortCom->value() != 0 && !lecteur_.Connecte()) ConnecterLecteur();
  EditCarteNum->setFocus();
}

void TEnregistrementBadge_NumFormOld::ConnecterLecteur() {
  lecteur_.Basculer(editPortCom->value(), SpinEditBaud->value());
  LabelEtat->setText(lecteur_.Etat());
}

void TEnregistrementBadge_NumFormOld::done(int result) {
  // Runs for the closing whatever the result, so settings are saved after a cancel too. The reader
  // is stopped first, so that no chunk arrives while the window closes.
  lecteur_.Deconnecter();
  ecrireReglages();
  TFormModale::done(result);
}

void TEnregistrementBadge_NumFormOld::pageChangee(int index) {
  // page_ is the last page allowed. On a refusal, setCurrentIndex sends the signal again, and
  // changementPage_ keeps that from asking a second time. From page 0 to 2 refused, the window
  // shows 0 and page_ is still 0; a later return to page 0 from an allowed page asks too.
  if (changementPage_ || index == page_) return;
  changementPage_ = true;
  if (DemanderMotPasseMemorise && DemanderMotPasseMemorise())
    page_ = index;
  else
    PageControl->setCurrentIndex(page_);
  changementPage_ = false;
}

// ---------------------------------------------------------------- the combo of badges

void TEnregistrementBadge_NumFormOld::remplirCombo() {
  remplissage_ = true;
  RxDBLookupCombo1->clear();
  TZylClientDataSet& c = cartes_.Cartes();
  for (c.First(); !c.Eof(); c.Next()) {
    const Field& badge = c.FieldByName(S("BADGE"));
    if (badge.IsNull()) continue;
    // Each entry carries the badge as an integer under Qt::UserRole, where findData looks, and the
    // card's text one role further. A badge with two cards has two entries, and findData stops at
    // the first.
    RxDBLookupCombo1->addItem(badge.AsString(), badge.AsInteger());
    RxDBLookupCombo1->setItemData(RxDBLookupCombo1->count() - 1, c.FieldByName(S("BADGE_NUM")).AsString(),
                                  Qt::UserRole + 1);
  }
  // The first item added to an empty combo becomes the current one; this undoes it, so that no
  // badge looks chosen.
  RxDBLookupCombo1->setCurrentIndex(-1);
  remplissage_ = false;
}

void TEnregistrementBadge_NumFormOld::selectionnerBadge(int badge) {
  // findData gives -1 for a badge that is not listed, which clears the selection just as 0 does.
  RxDBLookupCombo1->setCurrentIndex(badge > 0 ? RxDBLookupCombo1->findData(badge) : -1);
}

void TEnregistrementBadge_NumFormOld::comboChoisi(int index) {
  if (remplissage_) return;
  ViderEdits();
  EditCurrentCarte->setText(index < 0 ? QString() : RxDBLookupCombo1->itemData(index, Qt::UserRole + 1).toString());
}

// ---------------------------------------------------------------- reading

void TEnregistrementBadge_NumFormOld::Recevoir(const QString& morceau) {
  // Nothing moves until the buffer is full. A serial reading is used as the buffer gives it; the
  // USB transformation is applied in toucheCarte.
  if (const auto carte = lecture_.Recevoir(morceau)) {
    EditCarteNum->setText(*carte);
    EditBadgeRecorded->setText(*carte);
    RechercherCarte(*carte);
  }
}

void TEnregistrementBadge_NumFormOld::RechercherCarte(const QString& carte) {
  EditBadgeLuShort->setText(TLectureCarte::BadgeCourt(carte));
  // In the individual's mode the badge is set beforehand and the card is not looked up. Otherwise
  // a card found brings its badge, and an unknown one empties the number so it can be typed.
  if (!modeIndividu_) {
    const int badge = cartes_.BadgeDeCarte(carte);
    selectionnerBadge(badge);
    EditNewbadge->setText(badge > 0 ? QString::number(badge) : QString());
  }
  // Discards the start of another reading, which would otherwise be joined to the next card.
  lecture_.Vider();
  EditNewbadge->setFocus();
}

void TEnregistrementBadge_NumFormOld::ViderEdits() {
  EditCarteNum->clear();
  EditBadgeRecorded->clear();
  EditBadgeLuShort->clear();
  if (!modeIndividu_) EditNewbadge->clear();
  lecture_.Vider();
  EditCarteNum->setFocus();
}

bool TEnregistrementBadge_NumFormOld::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == EditCarteNum || watched == EditCurrentCarte) && event->type() == QEvent::KeyPress) {
    auto* touche = static_cast<QKeyEvent*>(event);
    auto* champ = static_cast<QLineEdit*>(watched);
    if (touche->key() == Qt::Key_F3 || touche->key() == Qt::Key_F4) {
      GuardedSlot([this, champ, touche] { valeurF3F4(champ, touche->key() == Qt::Key_F3); })();
      return true;
    }
    if (watched == EditCarteNum &&
        (touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter || touche->key() == Qt::Key_Asterisk)) {
      GuardedSlot([this, touche] { toucheCarte(touche); })();
      // The key stops here: Enter does not go on to press a button of the dialog, and "*" is not
      // typed into the card.
      return true;
    }
  }
  return TFormModale::eventFilter(watched, event);
}

void TEnregistrementBadge_NumFormOld::toucheCarte(QKeyEvent* touche) {
  const QString texte = EditCarteNum->text();
  // "*" accepts the text as typed, with no length test and no transformation.
  if (touche->key() == Qt::Key_Asterisk) {
    EditBadgeRecorded->setText(texte);
    RechercherCarte(texte);
    return;
  }
  // Measured before the filling to 10 characters: with a length of 8, "12345" is dropped for a new
  // try.
  if (texte.size() < EditBadgeLength->value()) {
    ViderEdits();
    return;
  }
  // With choice 3, "12345678" becomes "78563412" in EditBadgeRecorded while EditCarteNum keeps the
  // typing; choice 0 raises and leaves both as they were.
  const QString carte = TransformerLectureUSB(std::max(0, BoutonsUSB->checkedId()), texte);
  EditBadgeRecorded->setText(carte);
  RechercherCarte(carte);
}

void TEnregistrementBadge_NumFormOld::valeurF3F4(QLineEdit* champ, bool hexa) {
  // F3 takes the field as decimal, F4 as hexadecimal: F4 on "FF" shows 255. The field keeps its
  // text.
  const QString texte = champ->text();
  if (hexa)
    AfficherValeur(S("Hexa"), S("Valeur Hexa de ") + texte, DecimalVersHexa(texte));
  else
    AfficherValeur(S("deci"), S("Valeur déci de ") + texte, HexaVersDecimal(texte));
}

// ---------------------------------------------------------------- binding

void TEnregistrementBadge_NumFormOld::EnregistrerClick() {
  // The finished reading comes first, as it may be a transformed text; the typed one serves when
  // Enter or "*" was not used.
  QString carte = EditBadgeRecorded->text();
  if (carte.isEmpty()) carte = EditCarteNum->text().trimmed();
  // A refused confirmation leaves the fields ready for another try; an input error leaves this
  // method by exception.
  if (!cartes_.Lier(carte, EditNewbadge->text(), [](const QString& q) { return Confirmer(q); })) return;
  badgeEnregistre_ = TCartesBadges::LireNumeroBadge(EditNewbadge->text());
  remplirCombo();
  if (modeIndividu_) {
    SetModalResult(ModalResult::mrOk);
    return;
  }
  ViderEdits();
  EditNewbadge->clear();
}

void TEnregistrementBadge_NumFormOld::SupprimerClick() {
  const int i = RxDBLookupCombo1->currentIndex();
  if (i < 0) return;
  if (AfficheMessageDlg(S("Confirmez vous la suppression de numéro de carte ?"), MessageKind::Question,
                        MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
    return;
  // Badge and card both come from the entry, so a badge with several cards loses just the one
  // chosen.
  cartes_.Supprimer(RxDBLookupCombo1->itemData(i).toInt(), RxDBLookupCombo1->itemData(i, Qt::UserRole + 1).toString());
  remplirCombo();
  EditCurrentCarte->clear();
  EditCarteNum->clear();
  if (modeIndividu_) SetModalResult(ModalResult::mrOk);
}

void TEnregistrementBadge_NumFormOld::ImporterFichier(const QString& fichier) {
  MemoLog->clear();
  const ResultatImportCartes r =
      cartes_.Importer(fichier, EditSeparateur->text(), CheckBoxFirstIsBadgePhysique->isChecked());
  if (!r.Echecs.isEmpty()) {
    MemoLog->setVisible(true);
    MemoLog->setPlainText(r.Echecs.join(QLatin1Char('\n')));
  }
  remplirCombo();
  AfficheMessage(r.Message());
}

// ---------------------------------------------------------------- BADGE2 and the file

void TEnregistrementBadge_NumFormOld::basculerBadge2() {
  if (!VerifierZylPassword || !VerifierZylPassword()) return;
  // Writes the opposite of the state shown, which majModeBadge2 keeps equal to the loaded mode.
  // cartes_ then lists the other table, so the page and the combo have to follow.
  cartes_.EcrireModeBadge2(!CheckBoxBadge2->isChecked());
  majModeBadge2();
  remplirCombo();
}

void TEnregistrementBadge_NumFormOld::mettreEnService() {
  if (!VerifierZylPassword || !VerifierZylPassword()) return;
  // The copy writes into BADGE, while this page is shown when the combo lists BADGE2, so the combo
  // needs no refill.
  MemoBadge2->setPlainText(cartes_.MettreEnServiceBadge2().join(QLatin1Char('\n')));
}

void TEnregistrementBadge_NumFormOld::allerFiche() {
  const int i = RxDBLookupCombo1->currentIndex();
  Tcdm* c = cdm();
  // Without a selection, the shared list open or the badge in that list, nothing happens and the
  // window stays.
  if (i < 0 || !c || !c->ListIndividuCDS.Active()) return;
  const int badge = RxDBLookupCombo1->itemData(i).toInt();
  if (!c->ListIndividuCDS.Locate(S("BADGE"), badge)) return;
  const int id = c->ListIndividuCDS.FieldByName(S("ID")).AsInteger();
  OuvrirFenetreSurEnregistrement(S("TFGestionIndividu"), S("Fiches individuelles"), 0, id);
  SetModalResult(ModalResult::mrOk);
}

// ---------------------------------------------------------------- the individual's file

void TEnregistrementBadge_NumFormOld::PreparerIndividu(int individu, int badge) {
  // The pages and the button are hidden even if the individual is not found; modeIndividu_ then
  // stays off and cards are bound as in the plain window.
  PageControl->setTabVisible(PageControl->indexOf(TabImport), false);
  PageControl->setTabVisible(PageControl->indexOf(TabConfig), false);
  ButtonFiche->setVisible(false);
  Tcdm* c = cdm();
  if (!c || !c->ListIndividuCDS.Active() || !c->ListIndividuCDS.Locate(S("ID"), individu)) return;
  modeIndividu_ = true;
  EditNewbadge->setText(badge > 0 ? QString::number(badge) : QString());
  const int i = RxDBLookupCombo1->findData(badge);
  // setCurrentIndex does not send activated, so the current card is filled by hand below.
  RxDBLookupCombo1->setCurrentIndex(i);
  if (i >= 0)
    EditCurrentCarte->setText(RxDBLookupCombo1->itemData(i, Qt::UserRole + 1).toString());
  else
    EditCurrentCarte->clear();
  ButtonLireBadge->setVisible(false);
}

int TEnregistrementBadge_NumFormOld::EnregistrerCarteIndividu(int individu, int badge) {
  TEnregistrementBadge_NumFormOld f;
  f.PreparerIndividu(individu, badge);
  // mrOk also comes from the close button and from a deletion; the number returned is the one
  // EnregistrerClick notes at a save. Another result gives 0.
  return f.exec() == ModalResult::mrOk ? f.badgeEnregistre_ : 0;
}

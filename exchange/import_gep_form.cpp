/*
 * Shows the modal form that collects the choices for a GEP import and runs it. The constructor
 * builds the controls, opens the import log, prepares the folders and fills in the establishments
 * and the workstation's saved keys; the first show adds the next badge number. OK checks the right
 * and the entries, copies them into an OptionsImportGep and hands that to TImportGep, which
 * reports back through callbacks set on it. The run happens inside the click, with a flag that
 * keeps the badge check quiet meanwhile. The form closes afterwards unless the run ended at the
 * copy or the preparation.
 */
#include "exchange/import_gep_form.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/data/logger.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/ui/push_button.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Shown as the last entry of the list; the code recognises that entry by its position after the
// stored establishments, not by this text.
const QString kNouvelEtablissement = QStringLiteral("Nouvel Etablissement");
}  // namespace

// A yes/no switch made of two radio buttons in an exclusive group. The buttons are named after the
// widget, so "CcRG" holds "CcRGOui" and "CcRGNon".
TOuiNonGep::TOuiNonGep(const QString& nom, QWidget* parent) : QWidget(parent) {
  setObjectName(nom);
  BoutonOui = new QRadioButton(QStringLiteral("Oui"), this);
  BoutonOui->setObjectName(nom + QStringLiteral("Oui"));
  BoutonNon = new QRadioButton(QStringLiteral("Non"), this);
  BoutonNon->setObjectName(nom + QStringLiteral("Non"));
  auto* groupe = new QButtonGroup(this);
  groupe->addButton(BoutonOui);
  groupe->addButton(BoutonNon);
  // Starts on "Non", so a group of existing data is refreshed only when the user asks for it.
  BoutonNon->setChecked(true);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(BoutonOui);
  l->addWidget(BoutonNon);
  l->addStretch(1);
}

bool TOuiNonGep::Oui() const { return BoutonOui->isChecked(); }
// Checks the wanted button instead of unchecking the other: an exclusive group does not let its
// checked button be switched off directly.
void TOuiNonGep::SetOui(bool oui) { (oui ? BoutonOui : BoutonNon)->setChecked(true); }

TFImportGep::TFImportGep(QWidget* parent, SqlConnection* connexion, const QString& cheminInstallation)
    : TFormModale(parent), connexion_(connexion), import_(std::make_unique<TImportGep>(connexion)) {
  setObjectName(QStringLiteral("FImportGep"));
  setWindowTitle(QStringLiteral("Importation GEP"));
  setMinimumWidth(540);
  cheminInstallation_ = cheminInstallation;
  TVarnokeCSv2Ini* ini = GlobalIni();
  if (cheminInstallation_.isEmpty())
    cheminInstallation_ = ini ? ini->InstallPath() : QCoreApplication::applicationDirPath();

  // ---- controls
  FilenameEditGEP = new QLineEdit(this);
  FilenameEditGEP->setObjectName(QStringLiteral("FilenameEditGEP"));
  BoutonParcourir = NamedPushButton(this, "BoutonParcourir", QStringLiteral("..."));
  BoutonParcourir->setFixedWidth(48);
  ListeEtablissement = new QComboBox(this);
  ListeEtablissement->setObjectName(QStringLiteral("ListeEtablissement"));
  CodeEtablissement = new QLineEdit(this);
  CodeEtablissement->setObjectName(QStringLiteral("CodeEtablissement"));
  CodeEtablissement->setMaximumWidth(60);
  TypeEtablissement = new QComboBox(this);
  TypeEtablissement->setObjectName(QStringLiteral("TypeEtablissement"));
  // The order is the value: Options() passes the index on, 0 for a lycée and 1 for a collège.
  TypeEtablissement->addItems({QStringLiteral("Lycée"), QStringLiteral("Collège")});
  EditDivision = new QLineEdit(this);
  EditDivision->setObjectName(QStringLiteral("EditDivision"));
  EditDivision->setMaximumWidth(100);
  ID_CATSELECT = new QComboBox(this);
  ID_CATSELECT->setObjectName(QStringLiteral("ID_CATSELECT"));
  // Here too the index of the chosen entry is what goes into the options, as filtreRegime.
  ID_CATSELECT->addItems(ElementsFiltreRegimeGep());
  NoBadge = new QLineEdit(this);
  NoBadge->setObjectName(QStringLiteral("NoBadge"));
  NoBadge->setMaximumWidth(100);
  ID_EXTBADGE = new QCheckBox(QStringLiteral("Affecter aux externes"), this);
  ID_EXTBADGE->setObjectName(QStringLiteral("ID_EXTBADGE"));
  auto* rubriques = new QGroupBox(QStringLiteral("Modification des rubriques"), this);
  rubriques->setObjectName(QStringLiteral("GroupeRubriques"));
  DivisionRG = new TOuiNonGep(QStringLiteral("DivisionRG"), rubriques);
  RegimeRG = new TOuiNonGep(QStringLiteral("RegimeRG"), rubriques);
  boursesRG = new TOuiNonGep(QStringLiteral("boursesRG"), rubriques);
  RpRG = new TOuiNonGep(QStringLiteral("RpRG"), rubriques);
  CcRG = new TOuiNonGep(QStringLiteral("CcRG"), rubriques);
  CfRG = new TOuiNonGep(QStringLiteral("CfRG"), rubriques);
  Jauge = new QProgressBar(this);
  Jauge->setObjectName(QStringLiteral("Jauge"));
  Jauge->setOrientation(Qt::Vertical);
  Jauge->setTextVisible(false);
  Jauge->setVisible(false);
  OKBtn = NamedPushButton(this, "OKBtn", QStringLiteral("OK"));
  CancelBtn = NamedPushButton(this, "CancelBtn", QStringLiteral("Annuler"));
  OKBtn->setDefault(true);

  // ---- layout
  auto* fichier = new QHBoxLayout;
  fichier->addWidget(FilenameEditGEP, 1);
  fichier->addWidget(BoutonParcourir);
  auto* champs = new QFormLayout;
  champs->addRow(QStringLiteral("Fichier GEP"), fichier);
  champs->addRow(QStringLiteral("Etablissement"), ListeEtablissement);
  champs->addRow(QStringLiteral("Code Etablissement"), CodeEtablissement);
  champs->addRow(QStringLiteral("Type d'établissement"), TypeEtablissement);
  champs->addRow(QStringLiteral("Division"), EditDivision);
  champs->addRow(QStringLiteral("Régime"), ID_CATSELECT);
  champs->addRow(QStringLiteral("Affecter les badges à partir de"), NoBadge);
  champs->addRow(QString(), ID_EXTBADGE);
  auto* grille = new QGridLayout(rubriques);
  // Filled column by column, three switches high, each taking a label cell and a switch cell:
  // entry 4, "Coordonnées civiles", lands in row 1 with its label in column 2 and its buttons in
  // column 3. The labels are narrow strings with accents, hence fromUtf8. A switch added here also
  // needs the loop's count raised.
  const std::pair<const char*, TOuiNonGep*> switches[] = {
      {"Division", DivisionRG}, {"Régime", RegimeRG},           {"Bourses", boursesRG},
      {"Remise de principe", RpRG}, {"Coordonnées civiles", CcRG}, {"Coordonnées financières", CfRG}};
  for (int i = 0; i < 6; ++i) {
    grille->addWidget(new QLabel(QString::fromUtf8(switches[i].first), rubriques), i % 3, (i / 3) * 2);
    grille->addWidget(switches[i].second, i % 3, (i / 3) * 2 + 1);
  }
  auto* gauche = new QVBoxLayout;
  gauche->addLayout(champs);
  gauche->addWidget(rubriques);
  auto* centre = new QHBoxLayout;
  centre->addLayout(gauche, 1);
  centre->addWidget(Jauge);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(OKBtn);
  boutons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(centre);
  layout->addLayout(boutons);

  // ---- FormCreate
  // 1. The import log; 3. the folders (their messages raised).
  import_->OuvrirLog(cheminInstallation_);
  import_->PreparerDossiers(cheminInstallation_);
  // The maximum is kept at 1 or more because a QProgressBar with a range of 0 to 0 turns into a
  // busy indicator. The position is capped because the bar ignores a value outside its range: 120
  // of 100 shows as 100.
  import_->Jauge = [this](int position, int maximum) {
    Jauge->setMaximum(std::max(maximum, 1));
    Jauge->setValue(std::min(position, std::max(maximum, 1)));
  };
  import_->AfficherAvertissements = [](const QStringList& lignes, const QString& titre, const QString& message) {
    AfficherResultatLignes(lignes, titre, message);
  };
  // 2. The establishments; the code disabled until "Nouvel Etablissement".
  etablissements_ = TImportGep::Etablissements(connexion_);
  {
    const QSignalBlocker bloque(ListeEtablissement);
    // Entries follow the order of etablissements_, so a list index is also an index into that
    // vector, and the index equal to its size is the new establishment. Sorting or inserting
    // entries would break ListeEtablissementClick.
    for (const EtablissementGep& e : etablissements_) ListeEtablissement->addItem(e.designation, e.id);
    ListeEtablissement->addItem(kNouvelEtablissement, 0);
    // A combo box selects its first entry by itself when it is filled; -1 undoes that, so the user
    // has to choose unless the saved code finds an establishment.
    ListeEtablissement->setCurrentIndex(-1);
  }
  CodeEtablissement->setEnabled(false);
  // 4. The workstation's keys.
  QString code;
  if (ini) {
    FilenameEditGEP->setProperty("dossierInitial",
                                 ini->ReadString(QStringLiteral("GEP"), QStringLiteral("Source"), cheminInstallation_));
    code = ini->ReadString(QStringLiteral("GEP"), QStringLiteral("Etablissement"), QString());
  }
  // The saved code is shown even if no establishment has it. The list then stays without a
  // selection and ControlerSaisie refuses the form until one is chosen.
  CodeEtablissement->setText(code);
  if (!code.isEmpty())
    for (int i = 0; i < int(etablissements_.size()); ++i)
      if (etablissements_[size_t(i)].code == code) {
        const QSignalBlocker bloque(ListeEtablissement);
        ListeEtablissement->setCurrentIndex(i);
      }
  // 5. The regime filter.
  ID_CATSELECT->setCurrentIndex(0);

  // Opens at the folder of the file already entered, or at the workstation's source folder while
  // the field is empty.
  connect(BoutonParcourir, &QPushButton::clicked, this, GuardedSlot([this] {
            QString dossier = FilenameEditGEP->text().isEmpty() ? FilenameEditGEP->property("dossierInitial").toString()
                                                                : QFileInfo(FichierGep()).absolutePath();
            // "Fichier GEP|*.dbf;*.zip" in the dialog's writing.
            const QStringList filtre = FiltreFichier().split(QLatin1Char('|'));
            // Turns "Fichier GEP|*.dbf;*.zip" into Qt's form, "Fichier GEP (*.dbf *.zip)".
            const QString f = QFileDialog::getOpenFileName(
                this, QStringLiteral("Fichier GEP"), dossier,
                filtre.value(0) + QStringLiteral(" (") + filtre.value(1).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                    QLatin1Char(')'));
            // A cancelled dialog returns an empty name; the earlier entry is then kept.
            if (!f.isEmpty()) FilenameEditGEP->setText(f);
          }));
  // activated fires only for a choice by the user, so the selection made above from the saved code
  // does not come through here; FormShow applies that one.
  connect(ListeEtablissement, QOverload<int>::of(&QComboBox::activated), this,
          GuardedSlot([this](int) { ListeEtablissementClick(); }));
  // setText does not emit textEdited, so writing the capitals back cannot re-enter this slot. It
  // does move the cursor to the end, which is why the position is put back; the text keeps its
  // length, so the position still fits.
  connect(CodeEtablissement, &QLineEdit::textEdited, this, [this](const QString& t) {
    const QString majuscules = CodeEtablissementKeyPress(t);
    if (majuscules != t) {
      const int position = CodeEtablissement->cursorPosition();
      CodeEtablissement->setText(majuscules);
      CodeEtablissement->setCursorPosition(position);
    }
  });
  NoBadge->installEventFilter(this);
  connect(OKBtn, &QPushButton::clicked, this, GuardedClick([this] { OKBtnClick(); }));
  // The button is greyed without the right, and OKBtnClick demands the right again before it does
  // anything.
  OKBtn->setEnabled(FonctionAccordee(FonctionImport));
  connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
}

TFImportGep::~TFImportGep() {
  if (TLogger* log = ApplicationLog()) log->Flush();
}

// A form can be shown more than once; montre_ limits FormShow to the first time, so a later show
// does not overwrite the badge number typed by the user.
void TFImportGep::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  if (montre_) return;
  montre_ = true;
  FormShow();
}

// Calls the list's handler by hand to bring the code field in line with the selection made in the
// constructor. Without a selection the handler returns at once and the saved code stays displayed.
void TFImportGep::FormShow() {
  const int badge = TImportGep::BadgeSuivant(connexion_);
  NoBadge->setText(QString::number(badge));
  ListeEtablissementClick();
}

// Checks the badge number when its edit loses the focus, except during a run. NoBadgeExit throws
// on a bad number, and an exception must not travel through Qt's event dispatch, so it becomes a
// message here. The event is passed on in either case, since the edit needs its own focus
// handling.
bool TFImportGep::eventFilter(QObject* objet, QEvent* event) {
  if (objet == NoBadge && event->type() == QEvent::FocusOut && !enCours_) {
    try {
      NoBadgeExit();
    } catch (const std::exception& e) {
      AfficheMessageErreur(MessageException(e));
    }
  }
  return TFormModale::eventFilter(objet, event);
}

// Three cases: no selection changes nothing, a stored establishment puts its code in the field and
// locks it, and the last entry empties the field and opens it for typing.
void TFImportGep::ListeEtablissementClick() {
  const int i = ListeEtablissement->currentIndex();
  if (i < 0) return;
  if (i < int(etablissements_.size())) {
    CodeEtablissement->setText(etablissements_[size_t(i)].code);
    CodeEtablissement->setEnabled(false);
    return;
  }
  CodeEtablissement->clear();
  CodeEtablissement->setEnabled(true);
  CodeEtablissement->setFocus();
}

// Returns false with a message when the field is empty, throws when the text is no integer, and
// returns true otherwise. Both failures put the focus back on the field. The OK click calls it as
// well, so its caller must expect both ways of failing.
bool TFImportGep::NoBadgeExit() {
  const QString t = NoBadge->text().trimmed();
  if (t.isEmpty()) {
    AfficheMessage(QStringLiteral("Numéro de badge non renseigné"));
    NoBadge->setFocus();
    return false;
  }
  bool ok = false;
  // Only the flag matters here; it is false for "12a" and also for 99999999999, which does not fit
  // an int.
  t.toInt(&ok);
  if (!ok) {
    NoBadge->setFocus();
    throw Error(QStringLiteral("'") + t + QStringLiteral("' n'est pas une valeur entière correcte"));
  }
  return true;
}

// Receives the whole text, not one key. Only a to z are raised, so "ab1é" becomes "AB1é".
QString TFImportGep::CodeEtablissementKeyPress(const QString& touche) {
  QString r = touche;
  for (QChar& c : r)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = c.toUpper();
  return r;
}

// Stops at the first missing entry, so the user sees one message at a time.
bool TFImportGep::ControlerSaisie() {
  if (FilenameEditGEP->text().trimmed().isEmpty()) {
    AfficheMessage(QStringLiteral("Vous devez sélectionner un fichier GEP"));
    return false;
  }
  if (ListeEtablissement->currentText().isEmpty()) {
    AfficheMessage(QStringLiteral("Choix d'établissement obligatoire"));
    return false;
  }
  if (CodeEtablissement->text().trimmed().isEmpty()) {
    AfficheMessage(QStringLiteral("Code établissement non saisi"));
    return false;
  }
  return true;
}

// An absolute path is kept as it is; a relative one is taken from the installation folder, not
// from the process's current directory.
QString TFImportGep::FichierGep() const {
  return QDir(cheminInstallation_).absoluteFilePath(FilenameEditGEP->text().trimmed());
}

// Call it after NoBadgeExit has returned true: toInt gives 0 for a text it cannot read, which
// could not be told from a typed 0.
OptionsImportGep TFImportGep::Options() const {
  OptionsImportGep o;
  o.code = CodeEtablissement->text();
  o.typeEtablissement = TypeEtablissement->currentIndex();
  o.division = EditDivision->text();
  o.filtreRegime = ID_CATSELECT->currentIndex();
  o.premierBadge = NoBadge->text().trimmed().toInt();
  o.badgesExternes = ID_EXTBADGE->isChecked();
  o.majDivision = DivisionRG->Oui();
  o.majRegime = RegimeRG->Oui();
  o.majBourses = boursesRG->Oui();
  o.majRemisePrincipe = RpRG->Oui();
  o.majCiviles = CcRG->Oui();
  o.majFinancieres = CfRG->Oui();
  return o;
}

void TFImportGep::OKBtnClick() {
  ExigerDroitFonction(FonctionImport);  // before any question, file or write
  ferme_ = false;
  LogMessage(QStringLiteral("Importation GEP lancée "));
  if (!ControlerSaisie()) return;
  // The badge number is checked as when its edit is left.
  if (!NoBadgeExit()) return;
  const OptionsImportGep options = Options();
  TImportGep::Fin fin = TImportGep::Fin::Terminee;
  {
    SablierScope sablier;
    // Set before the buttons are hidden, because hiding a focused widget moves the focus and the
    // badge check must not react to that.
    enCours_ = true;
    OKBtn->setVisible(false);
    CancelBtn->setVisible(false);
    Jauge->setValue(0);
    Jauge->setVisible(true);
    // Puts the controls back when the block is left, whichever way that happens. It is declared
    // after the hourglass and so is destroyed before it.
    struct Retour {
      TFImportGep* f;
      ~Retour() {
        f->Jauge->setVisible(false);
        f->OKBtn->setVisible(true);
        f->CancelBtn->setVisible(true);
        f->enCours_ = false;
      }
    } retour{this};
    try {
      fin = import_->Executer(FichierGep(), options, GlobalIni());
    } catch (const std::exception& e) {
      AfficheMessageErreur(QStringLiteral("Erreur interne : Impossible d'effectuer l'importation. Erreur :") +
                           MessageException(e));
    }
  }
  // After these two ends the form stays open with its entries, ready for another try. An import
  // rolled back by the database still returns Terminee, with EchecImport set, so the form closes
  // then as well.
  if (fin == TImportGep::Fin::Copie || fin == TImportGep::Fin::Preparation) return;
  ferme_ = true;
  SetModalResult(ModalResult::mrOk);
}

/*
 * Builds the badge settings frame and the modal dialogs opened from it, on top of the classes of
 * param_badges, which hold the data and run the SQL. In the frame, a click on a modulo or a model
 * is saved at once, whereas sites and option ticks wait until Enregistrer. The options dialog
 * works on the frame's own TParamBadges by reference; the technical badges and the card table have
 * separate data objects, loaded when their dialog is constructed. chargement_ and remplissage_ are
 * raised while code fills the controls, so that handlers do not take it for user input.
 */
#include "terminals/badges/param_badges_forms.h"
#include <QtCore/QSet>
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_combo_box.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/errors.h"
#include "foundation/common/text_files.h"
#include "platform/base/message_exception.h"
#include "platform/data/client_dataset.h"
#include "platform/ui/push_button.h"
#include "terminals/badges/requetes_liees.h"
#include <QtCore/QFile>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#define S QStringLiteral

namespace {

// The password checks sit in function-local statics, so one SetMotsDePasse call serves every
// frame. An empty function counts as a refusal: the click handlers test for it first, since
// calling an empty std::function throws.
std::function<bool()>& motPasseAdministrateur() {
  static std::function<bool()> f;
  return f;
}
std::function<bool()>& motPasseMaintenance() {
  static std::function<bool()> f;
  return f;
}

// The position is both the radio button's id and the MODULO item saved, 0 being stored as null.
// Reordering the labels would change the meaning of stored values, and the count of six is
// repeated in the button loop and in the clamps to 0..5.
const char* const LibellesModulo[] = {"Non défini", "Non contrôler", "Zyl", "IBM", "Zyl et IBM", "Zyl2"};

}  // namespace

// ================================================================ the frame

void TFrameParamBadges::SetMotsDePasse(std::function<bool()> administrateur, std::function<bool()> maintenance) {
  motPasseAdministrateur() = std::move(administrateur);
  motPasseMaintenance() = std::move(maintenance);
}

TFrameParamBadges::TFrameParamBadges(QWidget* parent) : QFrame(parent) {
  setObjectName(S("FrameParamBadges"));
  GroupSites = new QGroupBox(S("ID sites (5 maxi)"), this);
  GroupSites->setObjectName(S("GroupSites"));
  GrilleSites = new QTableWidget(0, 1, GroupSites);
  GrilleSites->setObjectName(S("GrilleSites"));
  GrilleSites->setHorizontalHeaderLabels({S("ID")});
  GrilleSites->horizontalHeader()->setStretchLastSection(true);
  GrilleSites->verticalHeader()->setVisible(false);
  GrilleSites->setMaximumHeight(130);
  ButtonPlus = NamedPushButton(GroupSites, "ButtonPlus", S("+"));
  ButtonMoins = NamedPushButton(GroupSites, "ButtonMoins", S("-"));
  for (QPushButton* b : {ButtonPlus, ButtonMoins}) b->setMaximumWidth(30);
  auto* lSites = new QHBoxLayout(GroupSites);
  lSites->addWidget(GrilleSites, 1);
  auto* boutonsSites = new QVBoxLayout;
  boutonsSites->addWidget(ButtonPlus);
  boutonsSites->addWidget(ButtonMoins);
  boutonsSites->addStretch(1);
  lSites->addLayout(boutonsSites);

  RadioGroupModulo = new QGroupBox(S("Modulo"), this);
  RadioGroupModulo->setObjectName(S("RadioGroupModulo"));
  BoutonsModulo = new QButtonGroup(RadioGroupModulo);
  auto* lModulo = new QVBoxLayout(RadioGroupModulo);
  for (int i = 0; i < 6; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(LibellesModulo[i]), RadioGroupModulo);
    r->setObjectName(S("RadioModulo%1").arg(i));
    BoutonsModulo->addButton(r, i);
    lModulo->addWidget(r);
  }

  ButtonBadgesTech = NamedPushButton(this, "ButtonBadgesTech", S("..."));
  ButtonBadgesTech->setMaximumWidth(40);
  ButtonOptions = NamedPushButton(this, "ButtonOptions", S("Autres Options"));
  ComboModeleBadge = new TZylDatasetComboBox(this);
  ComboModeleBadge->setObjectName(S("ComboModeleBadge"));
  ComboModeleBadge->setMinimumWidth(220);

  auto* droite = new QVBoxLayout;
  auto* ligneTech = new QHBoxLayout;
  ligneTech->addWidget(new QLabel(S("Badges techniques"), this));
  ligneTech->addWidget(ButtonBadgesTech);
  ligneTech->addStretch(1);
  droite->addLayout(ligneTech);
  droite->addWidget(new QLabel(S("Modèle de badge"), this));
  droite->addWidget(ComboModeleBadge);
  droite->addWidget(ButtonOptions, 0, Qt::AlignLeft);
  droite->addStretch(1);
  auto* l = new QHBoxLayout(this);
  l->addWidget(GroupSites, 1);
  l->addWidget(RadioGroupModulo);
  l->addLayout(droite, 1);

  connect(ButtonPlus, &QPushButton::clicked, this, [this] {
    GrilleSites->insertRow(GrilleSites->rowCount());
    GrilleSites->setItem(GrilleSites->rowCount() - 1, 0, new QTableWidgetItem);
    GrilleSites->setCurrentCell(GrilleSites->rowCount() - 1, 0);
  });
  connect(ButtonMoins, &QPushButton::clicked, this, [this] {
    if (GrilleSites->currentRow() >= 0) GrilleSites->removeRow(GrilleSites->currentRow());
  });
  // idClicked reports a user's click, not a setChecked from code, so putting a button back after a
  // failed save does not start another save. Handlers that reach the database or open a dialog are
  // wrapped in GuardedSlot or GuardedClick, because Qt does not support exceptions leaving a slot.
  connect(BoutonsModulo, &QButtonGroup::idClicked, this, GuardedSlot([this](int i) { ModuloClick(i); }));
  connect(ComboModeleBadge, &QComboBox::activated, this, GuardedSlot([this] { ModeleClick(); }));
  connect(ButtonBadgesTech, &QPushButton::clicked, this, GuardedClick([this] { BadgesTechClick(); }));
  connect(ButtonOptions, &QPushButton::clicked, this, GuardedClick([this] { OptionsClick(); }));
}

TFrameParamBadges::~TFrameParamBadges() = default;

void TFrameParamBadges::Charger() {
  chargement_ = true;
  regles_.Charger();
  GrilleSites->setRowCount(0);
  for (const QString& site : regles_.Sites()) {
    GrilleSites->insertRow(GrilleSites->rowCount());
    GrilleSites->setItem(GrilleSites->rowCount() - 1, 0, new QTableWidgetItem(site));
  }
  // The clamp makes sure an existing button is ticked: a stored 9 shows as item 5, a negative
  // value as item 0.
  if (QAbstractButton* b = BoutonsModulo->button(std::clamp(regles_.Modulo(), 0, 5))) b->setChecked(true);
  ComboModeleBadge->Clear();
  ComboModeleBadge->clear();
  // The tag tells the handlers which state the combo is in: 0 for a list of real models, 2 for the
  // single placeholder of a missing model. ModeleClick and Enregistrer both test for 2 so as not
  // to treat the placeholder as a choice.
  SetTag(ComboModeleBadge, 0);
  ComboModeleBadge->setEnabled(true);
  if (regles_.ModeleManquant()) {
    AfficheMessageTempo(regles_.AvertissementModele(), 4000);
    SetTag(ComboModeleBadge, 2);
    ComboModeleBadge->AjouterItem(QString::number(regles_.ModeleBadge()), regles_.LibelleModeleManquant());
    ComboModeleBadge->setEnabled(false);
  } else {
    for (const auto& [id, designation] : regles_.Modeles()) ComboModeleBadge->AjouterItem(QString::number(id), designation);
    ComboModeleBadge->SelectID(QString::number(regles_.ModeleBadge()));
  }
  chargement_ = false;
}

// One entry per row, in grid order. A cell without an item gives an empty string, and blank
// entries are dropped later, when SITES is written.
QStringList TFrameParamBadges::sitesGrille() const {
  QStringList sites;
  for (int r = 0; r < GrilleSites->rowCount(); ++r)
    sites << (GrilleSites->item(r, 0) ? GrilleSites->item(r, 0)->text() : QString());
  return sites;
}

// Writes MODULO immediately, without waiting for Enregistrer. After a failure Modulo() still holds
// the last saved value, so the button can be put back before the exception goes on to the guarded
// slot.
void TFrameParamBadges::ModuloClick(int item) {
  if (chargement_) return;
  try {
    regles_.SauverModulo(item);
  } catch (...) {
    // The choice goes back to what the database keeps.
    if (QAbstractButton* b = BoutonsModulo->button(std::clamp(regles_.Modulo(), 0, 5))) b->setChecked(true);
    throw;
  }
}

void TFrameParamBadges::ModeleClick() {
  if (chargement_ || Tag(ComboModeleBadge) == 2) return;
  const int id = ComboModeleBadge->GetSelectedIntID();
  // A negative id is not saved, so the stored model stays as it is.
  if (id < 0) return;
  try {
    regles_.SauverModele(id);
  } catch (...) {
    ComboModeleBadge->SelectID(QString::number(regles_.ModeleBadge()));
    throw;
  }
}

bool TFrameParamBadges::Enregistrer() {
  // The sites have to be handed over first, because regles_.Enregistrer checks and writes the list
  // it holds, not the grid.
  regles_.SetSites(sitesGrille());
  try {
    // checkedId is -1 when no button is ticked; max turns that into item 0, stored as null. With
    // tag 2 the stored model number is passed back, and regles_.Enregistrer leaves it out of the
    // update anyway.
    regles_.Enregistrer(std::max(0, BoutonsModulo->checkedId()),
                        Tag(ComboModeleBadge) == 2 ? regles_.ModeleBadge() : ComboModeleBadge->GetSelectedIntID());
    return true;
  } catch (const std::exception& e) {
    // The error is shown here and reported as false, so the caller learns that nothing was saved
    // without having to catch an exception.
    AfficheMessage(MessageException(e));
    return false;
  }
}

void TFrameParamBadges::BadgesTechClick() {
  // The left test must come first: it refuses access when no check was installed and keeps the
  // call on the right from running on an empty function.
  if (!motPasseAdministrateur() || !motPasseAdministrateur()()) return;
  TFormBadgesTech f(this);
  if (AvantDialogue) AvantDialogue(f);
  f.exec();
}

void TFrameParamBadges::OptionsClick() {
  if (!motPasseMaintenance() || !motPasseMaintenance()()) return;
  // The dialog receives regles_ itself, so its ticks change the frame's data directly. They reach
  // the database with the frame's next Enregistrer; calling Charger before that would replace them
  // with the stored values. The second password check is used here, not the administrator's.
  TParamBadgesOptionsForm f(this, regles_);
  f.AvantDialogue = AvantDialogue;
  if (AvantDialogue) AvantDialogue(f);
  f.exec();
}

// ================================================================ technical badges

TFormBadgesTech::TFormBadgesTech(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FormBadgesTech"));
  setWindowTitle(S("Badges techniques"));
  Grille = new QTableWidget(0, 3, this);
  Grille->setObjectName(S("Grille"));
  Grille->setHorizontalHeaderLabels({S("Num"), S("Fonction"), S("Actif")});
  Grille->horizontalHeader()->setStretchLastSection(true);
  Grille->setColumnWidth(1, 220);
  Grille->verticalHeader()->setVisible(false);
  ButtonInserer = NamedPushButton(this, "ButtonInserer", S("+"));
  ButtonSupprimer = NamedPushButton(this, "ButtonSupprimer", S("-"));
  for (QPushButton* b : {ButtonInserer, ButtonSupprimer}) b->setMaximumWidth(30);
  ButtonValider = NamedPushButton(this, "ButtonValider", S("Valider"));
  ButtonAnnuler = NamedPushButton(this, "ButtonAnnuler", S("Annuler"));
  ButtonDefaut = NamedPushButton(this, "ButtonDefaut", S("Valeurs par défault "));
  auto* navigateur = new QHBoxLayout;
  navigateur->addWidget(ButtonInserer);
  navigateur->addWidget(ButtonSupprimer);
  navigateur->addStretch(1);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(ButtonDefaut);
  boutons->addStretch(1);
  boutons->addWidget(ButtonValider);
  boutons->addWidget(ButtonAnnuler);
  auto* l = new QVBoxLayout(this);
  l->addLayout(navigateur);
  l->addWidget(Grille, 1);
  l->addLayout(boutons);
  resize(480, 380);

  connect(ButtonInserer, &QPushButton::clicked, this, [this] { InsererClick(); });
  connect(ButtonSupprimer, &QPushButton::clicked, this, [this] { SupprimerClick(); });
  connect(ButtonDefaut, &QPushButton::clicked, this, [this] { DefautClick(); });
  connect(ButtonValider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  connect(ButtonAnnuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // Rewrites what was typed under Actif as Oui or Non: " OUI " becomes Oui, and other text, "1"
  // included, becomes Non. setText emits itemChanged again, so the flag is raised around it to
  // stop the handler from calling itself; the same flag silences it while remplir runs.
  connect(Grille, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (remplissage_ || item->column() != 2) return;
    remplissage_ = true;
    item->setText(TBadgesTech::TexteActif(TBadgesTech::ActifDeTexte(item->text())));
    remplissage_ = false;
  });

  regles_.Charger();
  remplir();
}

TFormBadgesTech::~TFormBadgesTech() = default;

// Rebuilds the grid from regles_.Lignes, so text typed since the last lireGrille is lost. Callers
// that want to keep it read the grid first.
void TFormBadgesTech::remplir() {
  remplissage_ = true;
  Grille->setRowCount(0);
  for (const BadgeTech& b : regles_.Lignes) {
    const int r = Grille->rowCount();
    Grille->insertRow(r);
    Grille->setItem(r, 0, new QTableWidgetItem(QString::number(b.Num)));
    auto* fonction = new QTableWidgetItem(regles_.DesignationFonction(b.Fonction));
    // The function number travels with the cell, because the text may not be enough to find it
    // again. A function 12 without a designation is shown as "12", while function 0 leaves the
    // cell empty.
    fonction->setData(Qt::UserRole, b.Fonction);
    if (fonction->text().isEmpty() && b.Fonction) fonction->setText(QString::number(b.Fonction));
    Grille->setItem(r, 1, fonction);
    Grille->setItem(r, 2, new QTableWidgetItem(TBadgesTech::TexteActif(b.Actif)));
  }
  remplissage_ = false;
}

// The reverse of remplir. The function starts as the number kept in the cell; text equal to a
// known designation or id replaces it, and text that matches neither leaves the number as it was.
// When two functions share a designation, the later one in Fonctions wins.
void TFormBadgesTech::lireGrille() {
  QList<BadgeTech> lignes;
  for (int r = 0; r < Grille->rowCount(); ++r) {
    BadgeTech b;
    // Text that is not a number becomes 0 here. ValiderClick therefore checks the column before
    // calling this; adding or removing a row reads the grid without that check.
    b.Num = Grille->item(r, 0) ? Grille->item(r, 0)->text().trimmed().toInt() : 0;
    const QTableWidgetItem* f = Grille->item(r, 1);
    b.Fonction = f ? f->data(Qt::UserRole).toInt() : 0;
    if (f) {
      for (const auto& [id, designation] : regles_.Fonctions)
        if (designation == f->text() || QString::number(id) == f->text()) b.Fonction = id;
    }
    b.Actif = Grille->item(r, 2) ? TBadgesTech::ActifDeTexte(Grille->item(r, 2)->text()) : 0;
    lignes << b;
  }
  regles_.Lignes = lignes;
}

void TFormBadgesTech::InsererClick() {
  // Typed changes are read back first, since remplir redraws the grid from Lignes. Inserer puts
  // the new row at the top, which is why cell (0, 1), its function, becomes current.
  lireGrille();
  regles_.Inserer();
  remplir();
  Grille->setCurrentCell(0, 1);
}

void TFormBadgesTech::SupprimerClick() {
  const int r = Grille->currentRow();
  if (r < 0) return;
  lireGrille();
  // The grid row serves as the list index: lireGrille and remplir both keep the same order, and
  // this form does not turn on sorting. Enabling it would need another way to find the row.
  regles_.Lignes.removeAt(r);
  remplir();
}

void TFormBadgesTech::DefautClick() {
  // No lireGrille here, as the defaults replace every row. The table itself is untouched until
  // Valider, so cancelling drops them.
  regles_.ValeursParDefaut();
  remplir();
}

void TFormBadgesTech::ValiderClick() {
  // A number that is not one is refused, not read as 0 (another technical
  // badge's index).
  for (int r = 0; r < Grille->rowCount(); ++r) {
    const QString saisie = Grille->item(r, 0) ? Grille->item(r, 0)->text() : QString();
    bool ok = false;
    // toInt runs before ok is read, so the order of the two tests matters. "-1" fails the first
    // one; "abc" and an empty cell give 0 and fail the second.
    if (saisie.trimmed().toInt(&ok) < 0 || !ok)
      throw TSaisieException(Grille, S("Num du badge technique invalide : \"%1\" (un nombre entier positif ou nul)")
                                         .arg(saisie));
  }
  // One row a number: the readers would take either row's function.
  QSet<int> vus;
  for (int r = 0; r < Grille->rowCount(); ++r) {
    // The item can be used without a null test because the loop above has already refused rows
    // that have none. Numbers are compared as integers, so "5" and " 05" count as duplicates.
    const int num = Grille->item(r, 0)->text().trimmed().toInt();
    if (vus.contains(num)) throw TSaisieException(Grille, S("Num du badge technique en double : %1").arg(num));
    vus.insert(num);
  }
  lireGrille();
  AfficheMessage(TBadgesTech::NotaValidation());
  // If the write throws, the line that closes the dialog is not reached, and the rows stay in the
  // grid for another try.
  regles_.Valider();
  SetModalResult(ModalResult::mrOk);
}

// ================================================================ other options

TParamBadgesOptionsForm::TParamBadgesOptionsForm(QWidget* owner, TParamBadges& params)
    : TFormModale(owner), params_(params) {
  setObjectName(S("ParamBadgesOptionsForm"));
  setWindowFlag(Qt::FramelessWindowHint, true);
  auto* l = new QVBoxLayout(this);
  auto* cadre = new QGroupBox(S("Autres options des badges"), this);
  auto* lCadre = new QVBoxLayout(cadre);
  const auto presentes = params_.Options();
  // Each option gets a check box, but one whose column is absent from the database stays hidden
  // and unconnected. Cases therefore follows the order of OptionsBadges(), hidden boxes included.
  for (const OptionBadges& o : OptionsBadges()) {
    auto* c = new QCheckBox(QString::fromUtf8(o.Libelle), cadre);
    c->setObjectName(QString::fromLatin1(o.Controle));
    const QString colonne = QString::fromLatin1(o.Colonne);
    bool present = false;
    for (const auto& [nom, coche] : presentes)
      if (nom == colonne) {
        present = true;
        c->setChecked(coche);
      }
    c->setVisible(present);
    // Connected after setChecked, so showing the stored value does not count as a change. colonne
    // is captured by value because it ends with this turn of the loop.
    if (present) connect(c, &QCheckBox::toggled, this, [this, colonne](bool v) { params_.SetOption(colonne, v); });
    lCadre->addWidget(c);
    Cases << c;
  }
  ButtonTableBadges = NamedPushButton(this, "ButtonTableBadges", S("Table BADGES"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(ButtonTableBadges);
  boutons->addStretch(1);
  boutons->addWidget(ButtonFermer);
  l->addWidget(cadre);
  l->addLayout(boutons);
  connect(ButtonTableBadges, &QPushButton::clicked, this, GuardedClick([this] {
            TBadgeTableForm f(this);
            if (AvantDialogue) AvantDialogue(f);
            f.exec();
          }));
  // Closing writes nothing: each tick has already gone to params_ through SetOption.
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  if (owner && owner->window()) {
    // The size has to be settled before the move, since rect().center() is half of it. Subtracting
    // that from the centre of the owner's window centres the dialog over it.
    adjustSize();
    move(owner->window()->geometry().center() - rect().center());
  }
}

// ================================================================ the card-table tool

TBadgeTableForm::TBadgeTableForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("BadgeTableForm"));
  setWindowTitle(S("Table badge"));
  // The file choosers are replaceable functions with the standard Qt dialogs as default. An empty
  // path means the user cancelled, and the callers treat a chooser that is not set the same way.
  ChoisirFichier = [this] {
    return QFileDialog::getOpenFileName(this, S("1/ Charger un fichier badge"), QString(), S("*.csv;*.txt (*.csv *.txt);;* (*)"));
  };
  ChoisirFichierSql = [this](const QString& defaut) {
    return QFileDialog::getSaveFileName(this, S("Créer le fichier sql d'insertion"), defaut, S("*.sql (*.sql)"));
  };
  GrilleTable = new TZyldbGrid(this);
  GrilleTable->setObjectName(S("GrilleTable"));
  GrilleFichier = new TZyldbGrid(this);
  GrilleFichier->setObjectName(S("GrilleFichier"));
  CheckBoxTitre = new QCheckBox(S("Ligne de titre présente ?"), this);
  CheckBoxTitre->setObjectName(S("CheckBoxTitre"));
  CheckBoxProx = new QCheckBox(S("Badge de prox : ajouter 0A00 à BADGE_NUM"), this);
  CheckBoxProx->setObjectName(S("CheckBoxProx"));
  ButtonCharger = NamedPushButton(this, "ButtonCharger", S("1/ Charger un fichier badge"));
  ButtonEnregistrer = NamedPushButton(this, "ButtonEnregistrer", S("2/ Enregistrer les badges"));
  ButtonSqlFichier = NamedPushButton(this, "ButtonSqlFichier", S("Créer le fichier sql d'insertion"));
  ButtonSqlTable = NamedPushButton(this, "ButtonSqlTable", S("Créer le fichier sql d'insertion"));
  MemoSql = new QPlainTextEdit(this);
  MemoSql->setObjectName(S("MemoSql"));
  MemoSql->setReadOnly(true);
  MemoSql->setMaximumHeight(90);
  LabelFormat = new QLabel(
      S("Format du fichier csv à importer\nBADGE ; BADGE_NUM\nBadge code barre : 2005;005620020056\nBadge de prox : "
        "2005;820050\nLes lecteurs de proximité envoient 0A00 devant le numéro codé (0A00820050 pour un badge codé "
        "820050) : cocher la case \"Badge de prox\" pour ces fichiers."),
      this);
  LabelFormat->setObjectName(S("LabelFormat"));
  LabelFormat->setWordWrap(true);

  auto* haut = new QGroupBox(S("Table BADGE"), this);
  auto* lHaut = new QVBoxLayout(haut);
  auto* ligneHaut = new QHBoxLayout;
  ligneHaut->addStretch(1);
  ligneHaut->addWidget(ButtonSqlTable);
  lHaut->addLayout(ligneHaut);
  lHaut->addWidget(GrilleTable, 1);
  auto* bas = new QGroupBox(S("Fichier badge"), this);
  auto* lBas = new QHBoxLayout(bas);
  // The steps keep a column of their own width; the file's grid takes the
  // rest, wide enough for its two columns.
  auto* colonneEtapes = new QWidget(bas);
  colonneEtapes->setMaximumWidth(340);
  auto* etapes = new QVBoxLayout(colonneEtapes);
  etapes->setContentsMargins(0, 0, 0, 0);
  etapes->addWidget(ButtonCharger);
  etapes->addWidget(CheckBoxTitre);
  etapes->addWidget(ButtonEnregistrer);
  etapes->addWidget(CheckBoxProx);
  etapes->addWidget(ButtonSqlFichier);
  etapes->addWidget(LabelFormat);
  etapes->addStretch(1);
  lBas->addWidget(colonneEtapes);
  lBas->addWidget(GrilleFichier, 1);
  auto* l = new QVBoxLayout(this);
  l->addWidget(haut, 1);
  l->addWidget(bas, 1);
  l->addWidget(MemoSql);
  resize(760, 620);

  connect(ButtonCharger, &QPushButton::clicked, this, GuardedClick([this] {
            const QString f = ChoisirFichier ? ChoisirFichier() : QString();
            if (!f.isEmpty()) ChargerFichier(f);
          }));
  connect(ButtonEnregistrer, &QPushButton::clicked, this, GuardedClick([this] { EnregistrerClick(); }));
  connect(ButtonSqlFichier, &QPushButton::clicked, this, GuardedClick([this] { ScriptFichierClick(); }));
  connect(ButtonSqlTable, &QPushButton::clicked, this, GuardedClick([this] { ScriptTableClick(); }));

  regles_.ChargerTable();
  GrilleTable->SetDataSet(&regles_.Badges());
}

TBadgeTableForm::~TBadgeTableForm() = default;

void TBadgeTableForm::ChargerFichier(const QString& fichier) {
  // The grid lets go of the old dataset before the load, because regles_.ChargerFichier assigns a
  // new one to its unique_ptr and so destroys the one the grid was showing.
  GrilleFichier->SetDataSet(nullptr);
  const QStringList refus = regles_.ChargerFichier(fichier, CheckBoxTitre->isChecked());
  GrilleFichier->SetDataSet(regles_.Fichier());
  GrilleFichier->resizeColumnsToContents();
  if (!refus.isEmpty()) AfficheMessage(S("Lignes du fichier laissées de côté :\n") + refus.join(QLatin1Char('\n')));
}

void TBadgeTableForm::EnregistrerClick() {
  // Detached because the import reopens the dataset behind this grid. On success
  // regles_.Enregistrer has already reloaded the table; when it throws, that reload was skipped,
  // so the handler does it before attaching the grid again and passing the error on.
  GrilleTable->SetDataSet(nullptr);
  QStringList refus;
  try {
    refus = regles_.Enregistrer(CheckBoxProx->isChecked());
  } catch (...) {
    regles_.ChargerTable();
    GrilleTable->SetDataSet(&regles_.Badges());
    throw;
  }
  GrilleTable->SetDataSet(&regles_.Badges());
  if (!refus.isEmpty())
    AfficheMessage(S("Badges enregistrés, sauf les lignes refusées :\n") + refus.join(QLatin1Char('\n')));
}

void TBadgeTableForm::ecrireScript(const QStringList& lignes) {
  // The memo is filled before a path is asked for, so the script can still be read and copied when
  // no file is chosen.
  MemoSql->setPlainText(lignes.join(QLatin1Char('\n')));
  const QString fichier = ChoisirFichierSql ? ChoisirFichierSql(S("insertion.badge.sql")) : QString();
  if (fichier.isEmpty()) return;
  // The individuals' badge numbers: the owner's alone, whole or not at all.
  EcrireLignesFichier(fichier, lignes, EncodageFichier::Utf8, AccesFichier::ProprietaireSeul);
}

// Throws when no badge file is loaded, before the memo is changed or a path is asked for.
void TBadgeTableForm::ScriptFichierClick() { ecrireScript(regles_.ScriptFichier(CheckBoxProx->isChecked())); }

void TBadgeTableForm::ScriptTableClick() { ecrireScript(regles_.ScriptTable()); }

// Pending edits of the table grid are applied as the dialog closes, whatever the result, so there
// is no way to cancel them here. An error is shown and the dialog closes all the same, since
// letting the exception out would keep it from reaching TFormModale::done.
void TBadgeTableForm::done(int result) {
  try {
    regles_.AppliquerTable();
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
  TFormModale::done(result);
}

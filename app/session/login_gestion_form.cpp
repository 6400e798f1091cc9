/*
 * Lets the user edit profiles with their rights, logins and the login settings in one window; the
 * rules and the datasets live in donnees_, a TLoginGestion. Most controls are bound to those
 * datasets, but the rights frames, the password and the two profile combos are not: the form
 * carries their values itself. For the frames it serves as the module's Cadres, so the module
 * calls AfficherDroits to show a profile and LireDroits before it saves one. The constructor has
 * to build the controls, open and bind the datasets, then chain its own handlers onto those the
 * module installed. Closing posts what is pending, whichever button led there.
 */
#include "app/session/login_gestion_form.h"
#include "app/session/frame_allows.h"
#include "foundation/common/messages.h"
#include "foundation/data/help.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_db_check_box.h"
#include "foundation/ui/zyl_db_edit.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/data/field.h"
#include "platform/ui/push_button.h"
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// The callers here pass a null dataset: the box knows its column from the start and is bound in
// lierDonnees, once the data is open. The checked and unchecked values are the 1 and 0 kept in the
// columns.
TZylDBCheckBox* caseDonnee(QWidget* parent, const char* nom, const QString& texte, DataSet* ds, const QString& champ) {
  auto* c = new TZylDBCheckBox(parent);
  c->setObjectName(QLatin1String(nom));
  c->setText(texte);
  c->SetValueChecked(QStringLiteral("1"));
  c->SetValueUnchecked(QStringLiteral("0"));
  c->SetDataField(champ);
  c->SetDataSet(ds);
  return c;
}

// A null id selects nothing, and so does an id absent from the list, as findData then gives -1.
// With profiles 1 and 3 listed in that order, id 3 selects index 1 and id 7 selects none. toInt
// matches the type of the item data that remplirProfils stores.
void selectionnerId(QComboBox* combo, const QVariant& id) {
  combo->setCurrentIndex(id.isNull() ? -1 : combo->findData(id.toInt()));
}

}  // namespace

TLoginGestionForm::TLoginGestionForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("LoginGestionForm"));
  setWindowTitle(QStringLiteral("Gestion des profils et des logins"));
  SetHelpContext(this, ContexteAide);
  // Set before the data is opened: Ouvrir loads the frames, and ChargerCadres does nothing while
  // Cadres is null.
  donnees_.Cadres = this;

  QGroupBox* profils = construireProfils();
  QGroupBox* logins = construireLogins();
  QGroupBox* reglages = construireReglages();
  BtnValider = NamedPushButton(this, "BtnValider", QStringLiteral("Valider"));
  BtnFermer = NamedPushButton(this, "BtnFermer", QStringLiteral("Fermer"));
  auto* droite = new QVBoxLayout;
  droite->addWidget(logins, 1);
  droite->addWidget(reglages);
  auto* haut = new QHBoxLayout;
  haut->addWidget(profils, 3);
  haut->addLayout(droite, 2);
  auto* bas = new QHBoxLayout;
  bas->addStretch(1);
  bas->addWidget(BtnValider);
  bas->addWidget(BtnFermer);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(haut, 1);
  layout->addLayout(bas);
  resize(1180, 760);

  // The frames must exist by now. Ouvrir may move from the first profile to that of the first
  // login, and leaving a row compares the frames with it; without frames LireDroits would give 0
  // and those zeros would be written as rights.
  lierDonnees();
  // Comes after lierDonnees because Ouvrir assigns the dataset handlers outright and would replace
  // any set earlier.
  brancher();
  // The moves made by Ouvrir took place before the form's handlers were in place, so the first
  // login is shown by hand.
  suivreLogin();
  donnees_.ChargerCadres();
  AppliquerRegleTout();
}

// The profiles' list, designation, rights frames, functions and logins' right.
QGroupBox* TLoginGestionForm::construireProfils() {
  auto* profils = new QGroupBox(QStringLiteral("Profils"), this);
  DBGridProfils = new TZyldbGrid(profils);
  DBGridProfils->setObjectName(QStringLiteral("DBGridProfils"));
  DBGridProfils->SetReadOnly(true);
  BtnAjoutProfil = NamedPushButton(profils, "BtnAjoutProfil", QStringLiteral("+"));
  BtnSupprProfil = NamedPushButton(profils, "BtnSupprProfil", QStringLiteral("-"));
  EditDesignation = new TZylDBEdit(profils);
  EditDesignation->setObjectName(QStringLiteral("EditDesignation"));
  FrameTout = new TFrameAllows(profils);
  FrameTout->setObjectName(QStringLiteral("FrameTout"));
  FrameTout->AfficherDroits(0, QStringLiteral("Tout"));
  // The key is the column name, by which AfficherDroits and LireDroits find the frame.
  cadres_.insert(QStringLiteral("TOUT"), FrameTout);
  LabelNote = new QLabel(QStringLiteral("S'applique aussi au cadre du bas"), profils);
  LabelNote->setObjectName(QStringLiteral("LabelNote"));
  GroupDomaines = new QGroupBox(profils);
  GroupDomaines->setObjectName(QStringLiteral("GroupDomaines"));
  auto* domaines = new QVBoxLayout(GroupDomaines);
  domaines->setSpacing(0);
  for (const TLoginGestion::Domaine& d : TLoginGestion::Domaines()) {
    // "Tout" has its frame outside the group: the group is hidden when everything is ticked, and
    // the frame must stay within reach to be unticked.
    if (d.Colonne == QLatin1String("TOUT")) continue;
    auto* cadre = new TFrameAllows(GroupDomaines);
    cadre->setObjectName(QStringLiteral("Frame") + d.Colonne);
    // Sets the caption with no right ticked; the profile's rights arrive later through the form's
    // AfficherDroits.
    cadre->AfficherDroits(0, d.Libelle);
    cadres_.insert(d.Colonne, cadre);
    domaines->addWidget(cadre);
  }
  // Covers changes made by the user; those made while loading are blocked in AfficherDroits, which
  // applies the rule itself.
  connect(FrameTout, &TFrameAllows::Change, this, [this] { AppliquerRegleTout(); });

  GroupFonctions = new QGroupBox(profils);
  GroupFonctions->setObjectName(QStringLiteral("GroupFonctions"));
  auto* fonctions = new QGridLayout(GroupFonctions);
  int n = 0;
  for (const TLoginGestion::Domaine& f : TLoginGestion::Fonctions()) {
    // qPrintable points into a temporary that lasts until the call ends, which is enough because
    // the object name is copied inside it.
    auto* c = caseDonnee(GroupFonctions, qPrintable(QStringLiteral("Check") + f.Colonne), f.Libelle, nullptr, f.Colonne);
    CasesFonctions.insert(f.Colonne, c);
    // Two boxes to a row: the fourth (n = 3) goes to row 1, column 1, and the seventh (n = 6)
    // stands alone on row 3.
    fonctions->addWidget(c, n / 2, n % 2);
    ++n;
  }
  // Kept out of GroupFonctions so that it stays visible when full rights hide that group.
  CheckMajLogin = caseDonnee(profils, "CheckMajLogin", QStringLiteral("Ce profil peut gérer les logins et les profils"),
                             nullptr, QStringLiteral("MAJ_LOGIN"));

  auto* gaucheProfils = new QVBoxLayout;
  gaucheProfils->addWidget(DBGridProfils, 1);
  auto* plusMoins = new QHBoxLayout;
  plusMoins->addWidget(BtnAjoutProfil);
  plusMoins->addWidget(BtnSupprProfil);
  gaucheProfils->addLayout(plusMoins);
  auto* droitsProfil = new QVBoxLayout;
  auto* designation = new QFormLayout;
  designation->addRow(QStringLiteral("Désignation"), EditDesignation);
  droitsProfil->addLayout(designation);
  droitsProfil->addWidget(FrameTout);
  droitsProfil->addWidget(LabelNote);
  droitsProfil->addWidget(GroupDomaines);
  droitsProfil->addWidget(GroupFonctions);
  droitsProfil->addWidget(CheckMajLogin);
  droitsProfil->addStretch(1);
  auto* layoutProfils = new QHBoxLayout(profils);
  layoutProfils->addLayout(gaucheProfils, 1);
  layoutProfils->addLayout(droitsProfil, 3);

  return profils;
}

// The logins' list and the login, password and profile of the current one.
QGroupBox* TLoginGestionForm::construireLogins() {
  auto* logins = new QGroupBox(QStringLiteral("Logins"), this);
  DBGridLogins = new TZyldbGrid(logins);
  DBGridLogins->setObjectName(QStringLiteral("DBGridLogins"));
  DBGridLogins->SetReadOnly(true);
  BtnAjoutLogin = NamedPushButton(logins, "BtnAjoutLogin", QStringLiteral("+"));
  BtnSupprLogin = NamedPushButton(logins, "BtnSupprLogin", QStringLiteral("-"));
  EditLogin = new TZylDBEdit(logins);
  EditLogin->setObjectName(QStringLiteral("EditLogin"));
  // A plain edit, not bound to PASS: the stored hash never reaches the screen, and what is typed
  // goes through SaisirPasse to be hashed when the login is posted.
  EditPasse = new QLineEdit(logins);
  EditPasse->setObjectName(QStringLiteral("EditPasse"));
  EditPasse->setEchoMode(QLineEdit::Password);
  ComboProfil = new QComboBox(logins);
  ComboProfil->setObjectName(QStringLiteral("ComboProfil"));
  BtnImprimer = NamedPushButton(logins, "BtnImprimer", QStringLiteral("Imprimer"));
  auto* layoutLogins = new QVBoxLayout(logins);
  layoutLogins->addWidget(DBGridLogins, 1);
  auto* plusMoinsLogins = new QHBoxLayout;
  plusMoinsLogins->addWidget(BtnAjoutLogin);
  plusMoinsLogins->addWidget(BtnSupprLogin);
  plusMoinsLogins->addStretch(1);
  plusMoinsLogins->addWidget(BtnImprimer);
  layoutLogins->addLayout(plusMoinsLogins);
  auto* champsLogin = new QFormLayout;
  champsLogin->addRow(QStringLiteral("Login"), EditLogin);
  champsLogin->addRow(QStringLiteral("Passe"), EditPasse);
  champsLogin->addRow(QStringLiteral("Profil"), ComboProfil);
  layoutLogins->addLayout(champsLogin);

  return logins;
}

// The logins' settings of the installation.
QGroupBox* TLoginGestionForm::construireReglages() {
  auto* reglages = new QGroupBox(QStringLiteral("Paramètres"), this);
  CheckUseLogin = caseDonnee(reglages, "CheckUseLogin", QStringLiteral("Activer la gection des logins"), nullptr,
                             QStringLiteral("USE_LOGIN"));
  CheckNonLogge = caseDonnee(reglages, "CheckNonLogge", QStringLiteral("Autoriser le mode \"non loggé\""), nullptr,
                             QStringLiteral("LOGIN_UNLOGGED_ALLOWED"));
  LabelProfilNonLogge = new QLabel(QStringLiteral("Profil du mode \"non loggé\""), reglages);
  ComboProfilNonLogge = new QComboBox(reglages);
  ComboProfilNonLogge->setObjectName(QStringLiteral("ComboProfilNonLogge"));
  CheckDisplayCombo = caseDonnee(reglages, "CheckDisplayCombo",
                                 QStringLiteral("Afficher la liste des logins dans la fenêtre de connexion"), nullptr,
                                 QStringLiteral("LOGIN_DISPLAY_COMBO"));
  CheckAccesPortes = caseDonnee(reglages, "CheckAccesPortes", QStringLiteral("Gérer le programme \"Acces portes\""),
                                nullptr, QStringLiteral("LOGIN_ACCESPORTES"));
  auto* layoutReglages = new QVBoxLayout(reglages);
  layoutReglages->addWidget(CheckUseLogin);
  layoutReglages->addWidget(CheckNonLogge);
  auto* nonLogge = new QHBoxLayout;
  nonLogge->addWidget(LabelProfilNonLogge);
  nonLogge->addWidget(ComboProfilNonLogge, 1);
  layoutReglages->addLayout(nonLogge);
  layoutReglages->addWidget(CheckDisplayCombo);
  layoutReglages->addWidget(CheckAccesPortes);

  return reglages;
}

// The controls on the module's datasets; a column the database lacks hides its control.
void TLoginGestionForm::lierDonnees() {
  DataSet* param = &donnees_.CDSParamGen;
  // Opening comes first, as the probes below need the columns of the open datasets and the flags
  // that Ouvrir sets.
  donnees_.Ouvrir();
  DBGridProfils->SetDataSet(&donnees_.CDSProfils);
  DBGridProfils->SetColonnes({{QStringLiteral("DESIGNATION"), QStringLiteral("Profils"), 180, true}});
  // The profiles' names whole beside the rights frames: the column and the scroll bar.
  DBGridProfils->setMinimumWidth(180 + DBGridProfils->verticalScrollBar()->sizeHint().width() + 2 * DBGridProfils->frameWidth());
  DBGridLogins->SetDataSet(&donnees_.CDSLogins);
  // The password column is never shown.
  DBGridLogins->SetColonnes({{QStringLiteral("LOGIN"), QStringLiteral("Logins"), 180, true}});
  EditDesignation->SetDataField(QStringLiteral("DESIGNATION"));
  EditDesignation->SetDataSet(&donnees_.CDSProfils);
  EditLogin->SetDataField(QStringLiteral("LOGIN"));
  EditLogin->SetDataSet(&donnees_.CDSLogins);
  for (TZylDBCheckBox* c : CasesFonctions) c->SetDataSet(&donnees_.CDSProfils);
  CheckMajLogin->SetDataSet(&donnees_.CDSProfils);
  for (TZylDBCheckBox* c : {CheckUseLogin, CheckNonLogge}) c->SetDataSet(param);
  // Optional columns: a missing one hides its control.
  for (const TLoginGestion::Domaine& d : TLoginGestion::Domaines())
    if (d.Optionnelle && !donnees_.ColonneProfil(d.Colonne)) cadres_.value(d.Colonne)->hide();
  // Any function column that is missing hides its box, whatever its Optionnelle flag, whereas a
  // domain is probed only when marked optional.
  for (const TLoginGestion::Domaine& f : TLoginGestion::Fonctions()) {
    if (donnees_.ColonneProfil(f.Colonne)) continue;
    // Bound with the others above, the box is released here so that it does not stay tied to a
    // dataset lacking its column.
    CasesFonctions.value(f.Colonne)->SetDataSet(nullptr);
    CasesFonctions.value(f.Colonne)->hide();
  }
  if (donnees_.AvecLoginDisplayCombo) CheckDisplayCombo->SetDataSet(param);
  else CheckDisplayCombo->hide();
  if (donnees_.AvecLoginAccesPortes) CheckAccesPortes->SetDataSet(param);
  else CheckAccesPortes->hide();
  // False when the null switches could not be completed or LOGIN_UNLOGGED_ALLOWED is missing; the
  // box, the label and the combo go together.
  CheckNonLogge->setVisible(donnees_.NonLoggeVisible);
  LabelProfilNonLogge->setVisible(donnees_.NonLoggeVisible);
  ComboProfilNonLogge->setVisible(donnees_.NonLoggeVisible);
  // Needs the open datasets, from which it selects the current profiles in both combos.
  remplirProfils();

}

// The datasets' moves and the controls' actions.
void TLoginGestionForm::brancher() {
  // The module's handler is copied before being replaced, and called first: it forgets the
  // password typed for the login being left, then the form shows the new one.
  auto apresDefilementLogins = donnees_.CDSLogins.AfterScroll;
  donnees_.CDSLogins.AfterScroll = [this, apresDefilementLogins](DataSet& ds) {
    if (apresDefilementLogins) apresDefilementLogins(ds);
    suivreLogin();
  };
  // The module loads the frames of the new row first, so that the rule is applied to that
  // profile's rights and not to the previous one's.
  auto apresDefilementProfils = donnees_.CDSProfils.AfterScroll;
  donnees_.CDSProfils.AfterScroll = [this, apresDefilementProfils](DataSet& ds) {
    if (apresDefilementProfils) apresDefilementProfils(ds);
    AppliquerRegleTout();
  };
  for (auto* ds : {&donnees_.CDSProfils}) {
    auto apresPost = ds->AfterPost;
    // The module's handler sends the row to the database and raises if it is refused, in which
    // case the combos keep their list. The refill has to follow it, because ListeProfils reads the
    // database and not the grid's dataset.
    ds->AfterPost = [this, apresPost](DataSet& d) {
      if (apresPost) apresPost(d);
      remplirProfils();
    };
    auto apresSuppression = ds->AfterDelete;
    ds->AfterDelete = [this, apresSuppression](DataSet& d) {
      if (apresSuppression) apresSuppression(d);
      remplirProfils();
    };
  }

  // textEdited is emitted for typing but not for clear(), so emptying the field from the code
  // never counts as a new password.
  connect(EditPasse, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& t) { donnees_.SaisirPasse(t); }));
  connect(ComboProfil, &QComboBox::activated, this, GuardedSlot([this](int index) {
            if (majCombos_ || !donnees_.CDSLogins.Active() || donnees_.CDSLogins.IsEmpty()) return;
            if (!donnees_.CDSLogins.IsEditing()) donnees_.CDSLogins.Edit();
            // The item data is the profile's id. The login stays in edit until its row is posted,
            // and the profile grid does not move.
            donnees_.CDSLogins.FieldByName(QStringLiteral("PROFIL")).SetValue(ComboProfil->itemData(index));
          }));
  connect(ComboProfilNonLogge, &QComboBox::activated, this, GuardedSlot([this](int index) {
            if (majCombos_ || !donnees_.CDSParamGen.Active() || donnees_.CDSParamGen.IsEmpty()) return;
            if (!donnees_.CDSParamGen.IsEditing()) donnees_.CDSParamGen.Edit();
            donnees_.CDSParamGen.FieldByName(QStringLiteral("LOGIN_UNLOGGED_PROFIL"))
                .SetValue(ComboProfilNonLogge->itemData(index));
          }));
  // NouveauProfil saves the frames of the profile being left, then appends a row with wide rights
  // (TOUT at 1111). That row is not posted yet: the focus goes to the designation so that it can
  // be typed first.
  connect(BtnAjoutProfil, &QPushButton::clicked, this, GuardedClick([this] {
            donnees_.NouveauProfil();
            AppliquerRegleTout();
            EditDesignation->setFocus();
          }));
  // A profile still in insertion is cancelled without a question. One that is in use, or whose
  // deletion is declined, stays as it was.
  connect(BtnSupprProfil, &QPushButton::clicked, this, GuardedClick([this] {
            donnees_.SupprimerProfil();
            AppliquerRegleTout();
          }));
  // The new login has no profile, so the combo is emptied and SuivreLogin leaves the profile grid
  // where it stands.
  connect(BtnAjoutLogin, &QPushButton::clicked, this, GuardedClick([this] {
            donnees_.NouveauLogin();
            // The new row's profile (none yet), not the previous login's.
            suivreLogin();
            EditLogin->setFocus();
          }));
  // Unlike a profile, a login goes without a question, and the module's AfterDelete sends the
  // deletion to the database at once.
  connect(BtnSupprLogin, &QPushButton::clicked, this, GuardedClick([this] { donnees_.SupprimerLogin(); }));
  connect(BtnImprimer, &QPushButton::clicked, this, GuardedClick([this] { Imprimer(); }));
  connect(BtnValider, &QPushButton::clicked, this, GuardedClick([this] { Valider(); }));
  // mrCancel does not discard anything: done posts pending edits whatever result it is given.
  connect(BtnFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });

}

// The members are destroyed after this body; with Cadres null, a late dataset event finds no form
// to call.
TLoginGestionForm::~TLoginGestionForm() { donnees_.Cadres = nullptr; }

void TLoginGestionForm::AfficherDroits(const QString& colonne, int valeur) {
  if (TFrameAllows* cadre = cadres_.value(colonne)) {
    // Keeps Change from firing while a profile is loaded, as this is not a user's change.
    const QSignalBlocker bloque(cadre);
    cadre->AfficherDroits(valeur);
  }
  // The blocked signal would have applied the rule, so it is done here for the one frame it
  // depends on.
  if (colonne == QLatin1String("TOUT")) AppliquerRegleTout();
}

// Frames that are hidden are read as well, so a profile with full rights keeps its detailed ones
// when saved.
int TLoginGestionForm::LireDroits(const QString& colonne) const {
  const TFrameAllows* cadre = cadres_.value(colonne);
  return cadre ? cadre->LireDroits() : 0;
}

// Hides the details without altering them: unticking one right of "Tout" brings them back with the
// values they had.
void TLoginGestionForm::AppliquerRegleTout() {
  const bool tout = FrameTout->TousCoches();
  GroupDomaines->setVisible(!tout);
  GroupFonctions->setVisible(!tout);
  LabelNote->setVisible(!tout);
}

void TLoginGestionForm::remplirProfils() {
  // Tells the combo handlers to ignore what happens during the refill, so that no row is put in
  // edit by it.
  majCombos_ = true;
  const auto profils = donnees_.ListeProfils();
  for (QComboBox* combo : {ComboProfil, ComboProfilNonLogge}) {
    combo->clear();
    for (const auto& [id, designation] : profils) combo->addItem(designation, id);
  }
  // Clearing lost the selection, and the first item added to an empty combo becomes current, so
  // both are set again from the rows. LOGIN_UNLOGGED_PROFIL is looked up with FindField because
  // the column may be absent.
  if (donnees_.CDSParamGen.Active() && !donnees_.CDSParamGen.IsEmpty())
    if (const Field* f = donnees_.CDSParamGen.FindField(QStringLiteral("LOGIN_UNLOGGED_PROFIL")))
      selectionnerId(ComboProfilNonLogge, f->Value());
  if (donnees_.CDSLogins.Active() && !donnees_.CDSLogins.IsEmpty())
    selectionnerId(ComboProfil, donnees_.CDSLogins.FieldByName(QStringLiteral("PROFIL")).Value());
  majCombos_ = false;
}

void TLoginGestionForm::suivreLogin() {
  // The text belonged to the previous login and must not appear to be this one's.
  EditPasse->clear();
  if (!donnees_.CDSLogins.Active() || donnees_.CDSLogins.IsEmpty()) {
    ComboProfil->setCurrentIndex(-1);
    return;
  }
  majCombos_ = true;
  selectionnerId(ComboProfil, donnees_.CDSLogins.FieldByName(QStringLiteral("PROFIL")).Value());
  majCombos_ = false;
  // The profile list being used: the profile grid stays where it is.
  if (!ComboProfil->hasFocus()) donnees_.SuivreLogin();
}

// The module posts the settings, then the profile, then the login. If one is refused the exception
// skips the clear below, and the typed password stays in the field.
void TLoginGestionForm::Valider() {
  donnees_.Valider();
  EditPasse->clear();
}

// The list is queried from the database, so edits not yet posted are absent from it, as is a login
// without a profile, which the join drops. The password column is not selected.
void TLoginGestionForm::Imprimer() {
  AfficherResultatDataset(donnees_.OuvrirImpression(), QStringLiteral("Liste des logins"),
                          QStringLiteral("Liste des logins"));
}

void TLoginGestionForm::keyPressEvent(QKeyEvent* event) {
  // F1 is consumed here; other keys go on to the base class.
  if (event->key() == Qt::Key_F1) {
    THelp::AfficherAideID(ContexteAide, true);
    return;
  }
  TFormModale::keyPressEvent(event);
}

void TLoginGestionForm::done(int result) {
  if (!ferme_) {
    // Set before posting, so that a second call, even one made while an error is being shown, does
    // not post again.
    ferme_ = true;
    try {
      // Fermer tries the login, the profile and the settings in turn, and raises their errors
      // together once the three have been attempted.
      donnees_.Fermer();
    } catch (...) {
      // Shown; the window closes all the same.
      ExceptionBoundary::afficher(std::current_exception());
    }
  }
  TFormModale::done(result);
}

/*
 * Shows the current Handkey prints in an editable grid and adds, copies, deletes, saves and loads
 * them. Rows come from Rafraichir, from individuals picked in a selection dialog or from a file,
 * and afficher then puts them in the grid. Plus, Moins and Copier change the data held by
 * donnees_, and Valider writes the changes. A reload would drop unwritten changes, so Rafraichir
 * and ChargerSelection call garderModifications first. The first showing of the form starts the
 * initial load, and closing it asks about changes still pending.
 */
#include "terminals/devices/handkey_users_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/valid_sup_form.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/message_exception.h"
#include "platform/ui/push_button.h"
#include "terminals/devices/devices_grid.h"
#include "terminals/devices/handkey_score_form.h"
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {
// Shared by Sauvegarder and Charger, so that a file saved here is offered again when loading.
const QString Filtre = QStringLiteral("Fichier VRKv2 (*.xml)");

// The hourglass for the time of a scope.
struct Sablier {
  // Qt keeps override cursors on a stack, so each one set needs exactly one restore. Leaving that
  // to the destructor keeps the pair whole on an early return or an exception, and lets scopes
  // nest.
  Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Sablier() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

THandKeyUsersForm::THandKeyUsersForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("HandKeyUsersForm"));
  setWindowTitle(QStringLiteral("Empreintes biométriques"));
  Grille = new TGrilleDevices(this);
  Grille->setObjectName(QStringLiteral("DBGrid1"));

  auto* filtre = new QGroupBox(QStringLiteral("Sélection - filtre"), this);
  EditNom = new QLineEdit(filtre);
  EditNom->setObjectName(QStringLiteral("EditNom"));
  EditNumero = new QLineEdit(filtre);
  EditNumero->setObjectName(QStringLiteral("EditNumero"));
  CheckAdmin = new QCheckBox(QStringLiteral("n'afficher que les administrateurs (Authority>0)"), filtre);
  CheckAdmin->setObjectName(QStringLiteral("CheckAdmin"));
  CheckSansIndividu = new QCheckBox(QStringLiteral("N'afficher que les empreintes sans individus"), filtre);
  CheckSansIndividu->setObjectName(QStringLiteral("CheckSansIndividu"));
  auto* g = new QGridLayout(filtre);
  g->addWidget(new QLabel(QStringLiteral("Nom"), filtre), 0, 0);
  g->addWidget(EditNom, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Numéro"), filtre), 1, 0);
  g->addWidget(EditNumero, 1, 1);
  g->addWidget(CheckAdmin, 2, 0, 1, 2);
  g->addWidget(CheckSansIndividu, 3, 0, 1, 2);

  ButtonRafraichir = NamedPushButton(this, "ButtonRafraichir", QStringLiteral("Rafraichir (F5)"));
  ButtonSelection = NamedPushButton(this, "ButtonSelection", QStringLiteral("Sélectionner des individus ->"));
  ButtonPlus = NamedPushButton(this, "ButtonPlus", QStringLiteral("+"));
  ButtonMoins = NamedPushButton(this, "ButtonMoins", QStringLiteral("-"));
  ButtonCopier = NamedPushButton(this, "ButtonCopier", QStringLiteral("Copier l'empreinte sélectionnée ->"));
  ButtonValider = NamedPushButton(this, "ButtonValider", QStringLiteral("Valider"));
  ButtonSupprimerSansIndividu =
      NamedPushButton(this, "ButtonSupprimerSansIndividu", QStringLiteral("Supprimer les empreintes sans individu ->"));
  ButtonSupprimerAffichees =
      NamedPushButton(this, "ButtonSupprimerAffichees", QStringLiteral("Supprimer toutes les empreintes affichées ->"));
  ButtonSupprimerSelection = NamedPushButton(
      this, "ButtonSupprimerSelection",
      QStringLiteral("Sélectionner des individus et supprimer leur empreintes et numéro ->"));
  ButtonSauvegarder = NamedPushButton(this, "ButtonSauvegarder",
                                      QStringLiteral("Sauvegarder les empreintes dans un fichier format VRKv2"));
  ButtonCharger =
      NamedPushButton(this, "ButtonCharger", QStringLiteral("Charger des empreintes depuis un fichier format VRKv2"));
  ButtonScore = NamedPushButton(this, "ButtonScore", QStringLiteral("Users Score ->"));
  ButtonImprimer = NamedPushButton(this, "ButtonImprimer", QStringLiteral("Imprimer"));

  auto* plusMoins = new QHBoxLayout;
  plusMoins->addWidget(ButtonPlus);
  plusMoins->addWidget(ButtonMoins);
  auto* droite = new QVBoxLayout;
  droite->addWidget(filtre);
  droite->addWidget(ButtonRafraichir);
  droite->addWidget(ButtonSelection);
  droite->addLayout(plusMoins);
  droite->addWidget(ButtonCopier);
  droite->addWidget(ButtonValider);
  droite->addSpacing(12);
  droite->addWidget(ButtonSupprimerSansIndividu);
  droite->addWidget(ButtonSupprimerAffichees);
  droite->addWidget(ButtonSupprimerSelection);
  droite->addSpacing(12);
  droite->addWidget(ButtonSauvegarder);
  droite->addWidget(ButtonCharger);
  droite->addSpacing(12);
  droite->addWidget(ButtonScore);
  droite->addWidget(ButtonImprimer);
  droite->addStretch(1);
  auto* l = new QHBoxLayout(this);
  l->addWidget(Grille, 1);
  l->addLayout(droite);
  resize(1180, 640);

  // The textEdited signal comes from the user's typing and not from setText or clear. The handlers
  // can therefore rewrite their own field and empty the other one without setting each other off.
  connect(EditNom, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& texte) {
            const QString haut = texte.toUpper();
            if (haut != texte) EditNom->setText(haut);
            EditNumero->clear();
            // The sort order is changed on the first character only. Typing "d" sorts by NOM and
            // goes to "D"; typing "u" next gives "DU", of size 2, which only moves within that
            // order.
            if (texte.size() == 1) donnees_.Empreintes().SetIndexFieldNames(QStringLiteral("NOM"));
            donnees_.AllerANom(haut);
          }));
  connect(EditNumero, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& texte) {
            EditNom->clear();
            // Same scheme as for the name: the first digit switches the order to ID, and the
            // following ones only move the position.
            if (texte.size() == 1) donnees_.Empreintes().SetIndexFieldNames(QStringLiteral("ID"));
            donnees_.AllerAId(texte);
          }));
  connect(CheckAdmin, &QCheckBox::toggled, this, GuardedSlot([this](bool c) { donnees_.FiltrerAdministrateurs(c); }));
  // The toggled signal also fires when code changes the box. OuvrirSelection relies on this:
  // unticking the box there lifts the filter as well.
  connect(CheckSansIndividu, &QCheckBox::toggled, this,
          GuardedSlot([this](bool c) { donnees_.FiltrerSansIndividu(c); }));
  connect(ButtonRafraichir, &QPushButton::clicked, this, GuardedSlot([this] { Rafraichir(); }));
  connect(ButtonSelection, &QPushButton::clicked, this, GuardedSlot([this] { OuvrirSelection(); }));
  connect(ButtonPlus, &QPushButton::clicked, this, GuardedSlot([this] { Plus(); }));
  connect(ButtonMoins, &QPushButton::clicked, this, GuardedSlot([this] { Moins(); }));
  connect(ButtonCopier, &QPushButton::clicked, this, GuardedSlot([this] { Copier(); }));
  connect(ButtonValider, &QPushButton::clicked, this, GuardedSlot([this] { Valider(); }));
  connect(ButtonSupprimerSansIndividu, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerSansIndividu(); }));
  connect(ButtonSupprimerAffichees, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerAffichees(); }));
  connect(ButtonSupprimerSelection, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerSelection(); }));
  connect(ButtonSauvegarder, &QPushButton::clicked, this, GuardedSlot([this] { Sauvegarder(); }));
  connect(ButtonCharger, &QPushButton::clicked, this, GuardedSlot([this] { Charger(); }));
  // The fingerprints are the individuals' (the Handkey entry's right: domain 3, change).
  for (QPushButton* b : {ButtonValider, ButtonSupprimerSansIndividu, ButtonSupprimerAffichees, ButtonSupprimerSelection,
                         ButtonCharger})
    b->setEnabled(DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier));
  connect(ButtonScore, &QPushButton::clicked, this, GuardedSlot([this] { Score(); }));
  connect(ButtonImprimer, &QPushButton::clicked, this, GuardedSlot([this] { Imprimer(); }));
}

THandKeyUsersForm::~THandKeyUsersForm() = default;

// Qt calls this at each showing, so charge_ limits the automatic load to the first one.
void THandKeyUsersForm::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  if (charge_) return;
  // Set before the load, so a failed load is reported once and not tried again at the next
  // showing; F5 or the refresh button does that.
  charge_ = true;
  try {
    Rafraichir();
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
}

// Qt calls this handler directly, not through GuardedSlot, so exceptions are caught and shown here
// and do not travel into the event loop.
void THandKeyUsersForm::keyPressEvent(QKeyEvent* event) {
  try {
    if (event->key() == Qt::Key_F5) {
      Rafraichir();
      return;
    }
    // With the focus in the grid, Enter is left to the base class and does not write anything.
    // Elsewhere, for instance in the name field, it acts as the Valider button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !Grille->hasFocus()) {
      Valider();
      return;
    }
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
    return;
  }
  // Reached only by keys not handled above; F5 and a validating Enter return first, even when
  // their action has thrown.
  TFormModale::keyPressEvent(event);
}

void THandKeyUsersForm::closeEvent(QCloseEvent* event) {
  // The question is asked only if changes are pending. Qt calls this handler directly too, hence
  // the local catch around the write.
  if (donnees_.Modifie() &&
      DemandeOuiNon(QStringLiteral("Voulez-vous enregistrer les modifications dans la base de données ?"), true)) {
    try {
      donnees_.Valider();
    } catch (const std::exception& e) {
      AfficheMessage(MessageException(e));
    }
  }
  // The event goes on to the base class in all cases: nothing to save, a refusal, a write done or
  // a write that failed.
  TFormModale::closeEvent(event);
}

// Called after each load to give the grid its data set, its columns and the list of those that can
// be edited.
void THandKeyUsersForm::afficher() {
  // NOM and PRENOM are shown but left out of this list, while INDIVIDU, the link to the person, is
  // in it. The names must match the field names used in the columns below.
  static const QStringList modifiables = {
      QStringLiteral("ID"), QStringLiteral("INDIVIDU"), QStringLiteral("AUTHORITYLEVEL"),
      QStringLiteral("REJECTTHRESHOLD"), QStringLiteral("T0"), QStringLiteral("T1"), QStringLiteral("T2"),
      QStringLiteral("T3"), QStringLiteral("T4"), QStringLiteral("T5"), QStringLiteral("T6"), QStringLiteral("T7"),
      QStringLiteral("T8")};
  QList<QPair<QString, QString>> colonnes = {{QStringLiteral("ID"), QStringLiteral("ID")},
                                             {QStringLiteral("NOM"), QStringLiteral("Nom")},
                                             {QStringLiteral("PRENOM"), QStringLiteral("Prenom")},
                                             {QStringLiteral("INDIVIDU"), QStringLiteral("Individu")},
                                             {QStringLiteral("AUTHORITYLEVEL"), QStringLiteral("Autorité")},
                                             {QStringLiteral("REJECTTHRESHOLD"), QStringLiteral("Rejet")}};
  // T0 to T8 follow the six fixed columns and take the positions 6 to 14, which is where the width
  // loop below starts. A new fixed column shifts that start.
  for (int i = 0; i <= 8; ++i) colonnes.append({QStringLiteral("T%1").arg(i), QStringLiteral("T%1").arg(i)});
  Grille->Afficher(&donnees_.Empreintes(), colonnes, modifiables);
  for (int i = 6; i < colonnes.size(); ++i) Grille->setColumnWidth(i, 42);
}

// Settles pending changes before an action that would lose them. It has three outcomes: nothing
// pending, changes written, or changes given up.
void THandKeyUsersForm::garderModifications() {
  // A reload drops what is not written yet: the closing's question first;
  // "Non" gives the changes up, so that they are not asked for twice.
  DataSet& e = donnees_.Empreintes();
  // A row still being edited is posted first, so that its values are among the changes the
  // question is about.
  if (e.Active() && e.State() != DataSetState::Browse) e.Post();
  if (!donnees_.Modifie()) return;
  // A yes goes through the form's own Valider, with its right and its hourglass. If that throws,
  // the exception also leaves the caller before its reload, so the unwritten changes are not
  // replaced.
  if (DemandeOuiNon(QStringLiteral("Voulez-vous enregistrer les modifications dans la base de données ?"), true))
    Valider();
  else
    e.CancelUpdates();
}

void THandKeyUsersForm::Rafraichir() {
  // Comes before the progress display and the hourglass, so that the question is not asked under a
  // wait cursor.
  garderModifications();
  ProgressionEnCours progression(QStringLiteral("Chargement en cours..."));
  Sablier s;
  donnees_.Charger();
  afficher();
}

void THandKeyUsersForm::OuvrirSelection() {
  // A choice of individuals would show nothing under a filter that keeps only prints without an
  // individual, so that filter is lifted first.
  CheckSansIndividu->setChecked(false);
  // One dialog serves all openings, so its button is connected once. A connection at each opening
  // would load the selection several times per click.
  if (!selection_) {
    selection_ = new TFormSelectIndivEtabDivRegime(this, false);
    connect(selection_->BtnValider, &QPushButton::clicked, this, GuardedSlot([this] { ChargerSelection(); }));
  }
  selection_->move(50, selection_->y());
  selection_->show();
  selection_->raise();
}

// Runs when the selection dialog is validated, while that dialog still exists and can supply its
// SQL joins and condition.
void THandKeyUsersForm::ChargerSelection() {
  if (!selection_) return;
  garderModifications();
  Sablier s;
  donnees_.ChargerSelection(selection_->GetSQLJoins(), selection_->GetSQLCondition(false));
  afficher();
}

// The ID is asked for before the row is added, starting from the one donnees_ proposes. The new
// row is not written here; that is left to Valider.
void THandKeyUsersForm::Plus() {
  const int id = SaisirEntier(QStringLiteral("ID du User"), QStringLiteral("Choisissez un ID non existant pour le user"),
                              donnees_.IdPropose());
  donnees_.Ajouter(id);
}

void THandKeyUsersForm::Moins() {
  DataSet& e = donnees_.Empreintes();
  // Deleting needs an open data set with a current row; otherwise the button does nothing. No
  // question is asked, and Valider is not called here.
  if (e.Active() && !e.IsEmpty()) e.Delete();
}

// Same entry of an ID as in Plus, but donnees_ makes the new row from the selected print.
void THandKeyUsersForm::Copier() {
  const int id = SaisirEntier(QStringLiteral("ID du User"), QStringLiteral("Choisissez un ID non existant pour le user"),
                              donnees_.IdPropose());
  donnees_.Copier(id);
}

// Also reached from the Enter key and from garderModifications, so the right is asked for here and
// not only at the button.
void THandKeyUsersForm::Valider() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // the Handkey entry's right, before anything
  Sablier s;
  donnees_.Valider();
}

void THandKeyUsersForm::SupprimerSansIndividu() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // the Handkey entry's right, before anything
  if (!DemandeOuiNon(QStringLiteral("Confirmez vous la suppression des empreintes sans individus associés ?"), true))
    return;
  // Done after the confirmation, so refusing the deletion leaves pending edits as they were.
  garderModifications();
  donnees_.SupprimerSansIndividu();
}

void THandKeyUsersForm::SupprimerAffichees() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // the Handkey entry's right, before anything
  // Needs the word typed in, not a simple click, because everything displayed goes at once.
  if (!TFormValidSup::ConfirmerParOUI(QStringLiteral("*** ATTENTION *******\n\n Confirmez vous la suppression de toutes "
                                                     "les empreintes affichées ?\nTapez \"OUI\" pour confimer ")))
    return;
  // This answer decides only about the badge numbers. A no keeps them, but the prints are still
  // deleted, since the confirmation has already been given above.
  const bool badges = DemandeOuiNon(
      QStringLiteral("Voulez-vous supprimer aussi les numéros de \"badge\" des individus associés "), false);
  // Set after both questions, so that they are answered with the normal cursor.
  Sablier s;
  donnees_.SupprimerAffichees(badges);
}

void THandKeyUsersForm::SupprimerSelection() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // the Handkey entry's right, before anything
  // Settled before the dialog opens: changes refused here are gone even if the user then cancels
  // the selection.
  garderModifications();
  // A separate dialog from selection_, run modally and destroyed at the end of this method. Its
  // choices are read after exec has returned, while the object still exists.
  TFormSelectIndivEtabDivRegime dialogue(this, true);
  if (dialogue.exec() != QDialog::Accepted) return;
  if (!DemandeOuiNon(QStringLiteral("Confirmez-vous la suppression des empreintes et des numéros (badge) des individus "
                                    "sélectionnés ?"),
                     false))
    return;
  // Caught here and not left to the slot, so that the refresh below runs after a failure too and
  // the grid shows what the database really holds.
  try {
    donnees_.SupprimerSelection(dialogue.GetSQLJoins(), dialogue.GetSQLCondition(false));
    AfficheMessage(QStringLiteral("Execution terminée"));
  } catch (const std::exception& e) {
    AfficheMessage(MessageException(e));
  }
  Rafraichir();
}

// Changes nothing in the database, so it opens no ActionEnCours and its button is not among those
// disabled without the Modifier right.
void THandKeyUsersForm::Sauvegarder() {
  FileDialogs::Request r;
  r.kind = FileDialogs::Request::Save;
  r.filter = Filtre;
  r.defaultSuffix = QStringLiteral("xml");
  const QString fichier = FileDialogs::choose(this, r);
  // An empty path means the file dialog was cancelled.
  if (fichier.isEmpty()) return;
  donnees_.SauvegarderFichier(fichier);
}

void THandKeyUsersForm::Charger() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // the Handkey entry's right, before anything
  FileDialogs::Request r;
  r.filter = Filtre;
  const QString fichier = FileDialogs::choose(this, r);
  if (fichier.isEmpty()) return;
  // Asked once a file has been chosen and before it is read, so a refusal leaves the displayed
  // prints untouched.
  if (!ConfirmerOuiNon(QStringLiteral("Confirmez le remplacement des empreintes par celles du fichier"), false)) return;
  Sablier s;
  donnees_.ChargerFichier(fichier);
  // Loading a file does not go through Rafraichir, so the grid has to be set up again here.
  afficher();
  AfficheMessage(QStringLiteral("Terminé"));
}

void THandKeyUsersForm::Score() {
  ThandKeyScoreForm f(this);
  f.exec();
}

void THandKeyUsersForm::Imprimer() {
  // Nothing can be printed until a first load has opened the data set.
  if (!donnees_.Empreintes().Active()) return;
  AfficherResultatDataset(donnees_.Empreintes(), QStringLiteral("Empreintes handkey"), QString());
}

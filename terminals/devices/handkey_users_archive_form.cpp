/*
 * Lets a user look up archived Handkey prints, archive the current ones and put archived ones
 * back. Afficher loads donnees_ from the date, number and reader fields, while AfficherSelection
 * uses the SQL pieces of a separate individuals dialog plus the reader; both then have colonnes
 * show the result in the grid. The two replacement methods work on that loaded set and stop early
 * while it is closed or empty. Archiver and SansControle take nothing from the filters. All four
 * writing methods hold an ActionEnCours for the Modifier right from their first line.
 */
#include "terminals/devices/handkey_users_archive_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "individuals/selection/selection_frames.h"
#include "platform/ui/push_button.h"
#include "terminals/devices/devices_grid.h"
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

THandKeyUsersArchiveForm::THandKeyUsersArchiveForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("HandKeyUsersArchiveForm"));
  setWindowTitle(QStringLiteral("Empreintes Handkey archivées"));
  ComboLecteur = new QComboBox(this);
  ComboLecteur->setObjectName(QStringLiteral("ComboLecteur"));
  // Added before the readers, so it is the entry selected at opening; its stored 0 is what Lecteur
  // hands to the queries.
  ComboLecteur->addItem(QStringLiteral("Tous "), 0);
  DataSet& l = donnees_.Lecteurs();
  for (l.First(); !l.Eof(); l.Next())
    ComboLecteur->addItem(l.FieldByName(QStringLiteral("DESIGNATION")).AsString(),
                          l.FieldByName(QStringLiteral("ID")).AsInteger());
  EditDate = new QDateEdit(DateTime::today().toQDate(), this);
  EditDate->setObjectName(QStringLiteral("EditDate"));
  EditDate->setCalendarPopup(true);
  EditDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  EditNumero = new QSpinBox(this);
  EditNumero->setObjectName(QStringLiteral("EditNumero"));
  // Zero has to stay in the range because it stands for all individuals, as the label beside the
  // field says. The upper bound is the largest 32-bit signed int.
  EditNumero->setRange(0, 2147483647);
  CheckArchiver = new QCheckBox(QStringLiteral("Archiver la (les) empreintes courantes avant  remplacement"), this);
  CheckArchiver->setObjectName(QStringLiteral("CheckArchiver"));
  // Ticked at the start, so both replacement actions ask for the current prints to be archived
  // first unless the user unticks it.
  CheckArchiver->setChecked(true);
  ButtonAfficher = NamedPushButton(this, "ButtonAfficher", QStringLiteral("-> Afficher"));
  ButtonAfficherDate = NamedPushButton(this, "ButtonAfficherDate", QStringLiteral("Afficher"));
  ButtonSelection = NamedPushButton(this, "ButtonSelection", QStringLiteral("Sélectionner des individus ->"));
  ButtonArchiver = NamedPushButton(this, "ButtonArchiver", QStringLiteral("Archiver les empreintes courantes"));
  ButtonRemplacerAffichees = NamedPushButton(this, "ButtonRemplacerAffichees",
                                             QStringLiteral("Remplacer les empreintes par les empreintes archivées affichées"));
  ButtonRemplacerSelectionnee =
      NamedPushButton(this, "ButtonRemplacerSelectionnee", QStringLiteral("Remplacer l'empreinte sélectionnée"));
  ButtonSansControle = NamedPushButton(this, "ButtonSansControle",
                                       QStringLiteral("Passer toutes les empreintes à \"sans contrôle\" (255)"));
  ButtonImprimer = NamedPushButton(this, "ButtonImprimer", QStringLiteral("Imprimer"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", QStringLiteral("Fermer"));
  Grille = new TGrilleDevices(this);
  Grille->setObjectName(QStringLiteral("DBGrid1"));

  auto* afficher = new QGroupBox(QStringLiteral("Afficher"), this);
  auto* a = new QVBoxLayout(afficher);
  auto* ligneLecteur = new QHBoxLayout;
  ligneLecteur->addWidget(new QLabel(QStringLiteral("Lecteur"), afficher));
  ligneLecteur->addWidget(ComboLecteur, 1);
  auto* ligneDate = new QHBoxLayout;
  ligneDate->addWidget(new QLabel(QStringLiteral("Date"), afficher));
  ligneDate->addWidget(EditDate, 1);
  ligneDate->addWidget(ButtonAfficherDate);
  a->addLayout(ligneLecteur);
  a->addLayout(ligneDate);
  a->addWidget(new QLabel(QStringLiteral("Numéro de l'empreinte (0 = tous les individus):"), afficher));
  a->addWidget(EditNumero);
  a->addWidget(ButtonAfficher);
  a->addWidget(ButtonSelection);
  auto* actions = new QGroupBox(QStringLiteral("Actions"), this);
  auto* b = new QVBoxLayout(actions);
  b->addWidget(ButtonArchiver);
  b->addSpacing(10);
  b->addWidget(CheckArchiver);
  b->addWidget(ButtonRemplacerAffichees);
  b->addWidget(ButtonRemplacerSelectionnee);
  b->addSpacing(10);
  b->addWidget(ButtonSansControle);
  auto* droite = new QVBoxLayout;
  droite->addWidget(afficher);
  droite->addWidget(actions);
  droite->addStretch(1);
  droite->addWidget(ButtonImprimer);
  droite->addWidget(ButtonFermer);
  auto* l2 = new QHBoxLayout(this);
  l2->addWidget(Grille, 1);
  l2->addLayout(droite);
  resize(1280, 720);
  setWindowState(windowState() | Qt::WindowMaximized);

  // Both display buttons and the reader list run the same Afficher, so the date, the number and
  // the reader apply together whichever one is used.
  connect(ButtonAfficher, &QPushButton::clicked, this, GuardedSlot([this] { Afficher(); }));
  connect(ButtonAfficherDate, &QPushButton::clicked, this, GuardedSlot([this] { Afficher(); }));
  // The activated signal comes from a choice made by the user, even of the same entry again, and
  // not from a change of index in code. Filling the list above therefore starts no query.
  connect(ComboLecteur, &QComboBox::activated, this, GuardedSlot([this] { Afficher(); }));
  connect(ButtonSelection, &QPushButton::clicked, this, GuardedSlot([this] { OuvrirSelection(); }));
  // Disabling the writing buttons below covers clicks only. The methods behind them are public and
  // can be called directly, so each one opens its own ActionEnCours.
  connect(ButtonArchiver, &QPushButton::clicked, this, GuardedSlot([this] { Archiver(); }));
  connect(ButtonRemplacerAffichees, &QPushButton::clicked, this, GuardedSlot([this] { RemplacerAffichees(); }));
  connect(ButtonRemplacerSelectionnee, &QPushButton::clicked, this, GuardedSlot([this] { RemplacerSelectionnee(); }));
  connect(ButtonSansControle, &QPushButton::clicked, this, GuardedSlot([this] { SansControle(); }));
  connect(ButtonImprimer, &QPushButton::clicked, this, GuardedSlot([this] { Imprimer(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  // The Handkey entry's right: the archive's writes need it.
  for (QPushButton* b : {ButtonArchiver, ButtonRemplacerAffichees, ButtonRemplacerSelectionnee, ButtonSansControle})
    b->setEnabled(DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier));
}

THandKeyUsersArchiveForm::~THandKeyUsersArchiveForm() = default;

int THandKeyUsersArchiveForm::Lecteur() const { return ComboLecteur->currentData().toInt(); }

// Runs after each load, since it hands the archive data set to the grid again. No list of editable
// columns is passed here, unlike in the form for the current prints.
void THandKeyUsersArchiveForm::colonnes() {
  QList<QPair<QString, QString>> c = {{QStringLiteral("ID"), QStringLiteral("ID")},
                                      {QStringLiteral("NOM"), QStringLiteral("Nom")},
                                      {QStringLiteral("PRENOM"), QStringLiteral("Prenom")},
                                      {QStringLiteral("LECTEURDES"), QStringLiteral("Lecteur")},
                                      {QStringLiteral("DATE_TIME"), QStringLiteral("Archivée le")},
                                      {QStringLiteral("AUTHORITYLEVEL"), QStringLiteral("Autorité")},
                                      {QStringLiteral("REJECTTHRESHOLD"), QStringLiteral("Rejet")}};
  // Adds nine columns, T0 to T8. They follow the seven fixed ones and so take the positions 7 to
  // 15.
  for (int i = 0; i <= 8; ++i) c.append({QStringLiteral("T%1").arg(i), QStringLiteral("T%1").arg(i)});
  Grille->Afficher(&donnees_.Archives(), c);
  // Widths go by position: 4 is DATE_TIME, counting from ID at 0. Inserting or moving a column
  // above means changing this index and the start of the loop below.
  Grille->setColumnWidth(4, 150);
  for (int i = 7; i < c.size(); ++i) Grille->setColumnWidth(i, 42);
}

// Reads the three filters at the time of the call, so changing the date or the number has no
// effect on the grid until this runs again.
void THandKeyUsersArchiveForm::Afficher() {
  ProgressionEnCours progression(QStringLiteral("Chargement en cours..."));
  donnees_.Afficher(DateTime::fromQDate(EditDate->date()), EditNumero->value(), Lecteur());
  colonnes();
}

void THandKeyUsersArchiveForm::OuvrirSelection() {
  if (!selection_) {
    // Created on first use and then kept, with this form as its Qt parent, which deletes it. The
    // connection belongs inside this block: made at each opening, it would run AfficherSelection
    // several times per click.
    selection_ = new TFormSelectIndivEtabDivRegime(this, false);
    connect(selection_->BtnValider, &QPushButton::clicked, this, GuardedSlot([this] { AfficherSelection(); }));
  }
  // Only the horizontal position is forced; the dialog keeps its own y. It is opened with show, so
  // this method returns at once and the result comes later through BtnValider.
  selection_->move(50, selection_->y());
  selection_->show();
  selection_->raise();
}

// The joins and the condition come from the dialog and the reader from this form. EditDate and
// EditNumero are not used on this path.
void THandKeyUsersArchiveForm::AfficherSelection() {
  // The method is public and may be called before OuvrirSelection has created the dialog.
  if (!selection_) return;
  ProgressionEnCours progression(QStringLiteral("Chargement en cours..."));
  donnees_.AfficherSelection(selection_->GetSQLJoins(), selection_->GetSQLCondition(false), Lecteur());
  colonnes();
}

void THandKeyUsersArchiveForm::Archiver() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // the Handkey entry's right, before anything
  {
    // The inner block ends the progress display before the closing message opens. If the archiving
    // throws, the message is skipped.
    ProgressionEnCours progression(QStringLiteral("Archivage en cours ...."));
    donnees_.Archiver();
  }
  AfficheMessage(QStringLiteral("Archivage des empreintes courantes terminé"));
}

void THandKeyUsersArchiveForm::RemplacerAffichees() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // the Handkey entry's right, before anything
  // Without loaded rows there is nothing to put back, so the user is not even asked.
  if (!donnees_.Archives().Active() || donnees_.Archives().IsEmpty()) return;
  if (!DemandeOuiNon(QStringLiteral("Confirmer le remplacement des empreintes courantes par les empreintes du ") +
                         EditDate->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" du lecteur ") +
                         ComboLecteur->currentText(),
                     false))
    return;
  {
    // The progress object gets the number of loaded rows and is then passed by address, so it must
    // live until the replacement has returned.
    ProgressionEnCours progression(QStringLiteral("Remplacement en cours ..."), donnees_.Archives().RecordCount());
    donnees_.RemplacerAffichees(CheckArchiver->isChecked(), &progression);
  }
  AfficheMessage(QStringLiteral("remplacement des empreintes affichées terminé"));
}

// Works on the current record of the archive data set, the row the user has selected in the grid,
// and follows the same CheckArchiver choice as the replacement of all displayed prints.
void THandKeyUsersArchiveForm::RemplacerSelectionnee() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // the Handkey entry's right, before anything
  DataSet& a = donnees_.Archives();
  if (!a.Active() || a.IsEmpty()) return;
  // Copied before the replacement, so the question and the final message name the same print even
  // if the current record has moved in between.
  const QString id = a.FieldByName(QStringLiteral("ID")).AsString();
  if (!DemandeOuiNon(QStringLiteral("Confirmez le remplacement de l'empreinte ") + id, false)) return;
  donnees_.RemplacerSelectionnee(CheckArchiver->isChecked());
  AfficheMessage(QStringLiteral("remplacement de l'empreinte ") + id + QStringLiteral(" terminé"));
}

void THandKeyUsersArchiveForm::SansControle() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);  // the Handkey entry's right, before anything
  // The question only reminds the user to archive first; nothing here archives or looks at
  // CheckArchiver.
  if (!DemandeOuiNon(QStringLiteral("Attention faites un archivage des empreintes avant d'effectuer cette opération. "
                                    "Voulez vous continuez ?"),
                     false))
    return;
  // A static call: it uses neither donnees_ nor the chosen reader, so the rows shown in the grid
  // do not limit what it changes.
  THandKeyArchive::PasserSansControle();
}

void THandKeyUsersArchiveForm::Imprimer() {
  // The data set stays closed until something has been loaded, and there is then nothing to print.
  if (!donnees_.Archives().Active()) return;
  AfficherResultatDataset(donnees_.Archives(), QStringLiteral("Empreintes handkey archivées"), QString());
}

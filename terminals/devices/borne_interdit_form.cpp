/*
 * Shows the bans on kiosk functions in a read-only grid and lets a user with the right add one for
 * a regime or an establishment, or delete the selected one. The frame builds its widgets, has
 * `interdits_` load its data, then fills the combos and binds the grid to the same list. A button
 * leads to a frame method that checks the right and passes the chosen IDs to `interdits_`, which
 * asks for confirmation, writes and reloads the list. The modal window only puts a heading and a
 * close button around the frame.
 */
#include "terminals/devices/borne_interdit_form.h"
#include "app/session/droits_actions.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/ui/push_button.h"
#include <QtGui/QIntValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {
// Shows the DESIGNATION and keeps the ID as the item's data, which `choisi` reads back. The first
// entry is selected; an empty dataset leaves no selection (-1). The dataset must be open and is
// left at its end.
void remplir(QComboBox* combo, DataSet& ds) {
  combo->clear();
  for (ds.First(); !ds.Eof(); ds.Next())
    combo->addItem(ds.FieldByName(QStringLiteral("DESIGNATION")).AsString(),
                   ds.FieldByName(QStringLiteral("ID")).AsInteger());
  combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}
}  // namespace

TFrameBorneInterdit::TFrameBorneInterdit(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("FrameBorneInterdit"));
  LabelBorne = new QLabel(this);
  LabelBorne->setObjectName(QStringLiteral("LabelBorne"));
  Grille = new TZyldbGrid(this);
  Grille->setObjectName(QStringLiteral("Grille"));
  Grille->SetReadOnly(true);
  BtnAfficher = NamedPushButton(this, "BtnAfficher", QStringLiteral("Afficher"));
  BtnSupprimer = NamedPushButton(this, "BtnSupprimer", QStringLiteral("Supprimer"));

  auto* groupe = new QGroupBox(QStringLiteral("Ajouter une interdiction sur un régime"), this);
  ComboFonction = new QComboBox(groupe);
  ComboFonction->setObjectName(QStringLiteral("ComboFonction"));
  ComboRegime = new QComboBox(groupe);
  ComboRegime->setObjectName(QStringLiteral("ComboRegime"));
  ComboEtablissement = new QComboBox(groupe);
  ComboEtablissement->setObjectName(QStringLiteral("ComboEtablissement"));
  // The kiosk is optional: left alone, the field sends 0 as the kiosk's ID.
  EditBorne = new QLineEdit(QStringLiteral("0"), groupe);
  EditBorne->setObjectName(QStringLiteral("EditBorne"));
  // Limits typing to whole numbers from 0 to 999999. An emptied field is still possible, and
  // `Borne` then gives 0.
  EditBorne->setValidator(new QIntValidator(0, 999999, EditBorne));
  EditBorne->setMaximumWidth(80);
  CheckCetteBorne = new QCheckBox(QStringLiteral("ID de cette borne"), groupe);
  CheckCetteBorne->setObjectName(QStringLiteral("CheckCetteBorne"));
  BtnAjouterRegime = NamedPushButton(groupe, "BtnAjouterRegime", QStringLiteral("Ajouter pour le régime"));
  BtnAjouterEtablissement =
      NamedPushButton(groupe, "BtnAjouterEtablissement", QStringLiteral("Ajouter pour l'établissement"));
  auto* g = new QGridLayout(groupe);
  g->addWidget(new QLabel(QStringLiteral("Fonction"), groupe), 0, 0);
  g->addWidget(ComboFonction, 0, 1, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Régime"), groupe), 1, 0);
  g->addWidget(ComboRegime, 1, 1);
  g->addWidget(BtnAjouterRegime, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Etablissement"), groupe), 2, 0);
  g->addWidget(ComboEtablissement, 2, 1);
  g->addWidget(BtnAjouterEtablissement, 2, 2);
  auto* borne = new QHBoxLayout;
  borne->addWidget(new QLabel(QStringLiteral("Pour la borne (facultatif) - ID = "), groupe));
  borne->addWidget(EditBorne);
  borne->addWidget(CheckCetteBorne);
  borne->addStretch(1);
  g->addLayout(borne, 3, 0, 1, 3);
  g->setColumnStretch(1, 1);

  auto* boutons = new QHBoxLayout;
  boutons->addWidget(LabelBorne);
  boutons->addStretch(1);
  boutons->addWidget(BtnAfficher);
  boutons->addWidget(BtnSupprimer);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addLayout(boutons);
  l->addWidget(Grille, 1);
  l->addWidget(groupe);

  LabelBorne->clear();
  // `Charger` must come first, as the combos and the grid read the datasets it opens. A failure is
  // shown and construction goes on, so the frame still opens, with whatever was filled before the
  // error.
  try {
    interdits_.Charger();
    remplir(ComboFonction, interdits_.Fonctions());
    remplir(ComboRegime, interdits_.Regimes());
    remplir(ComboEtablissement, interdits_.Etablissements());
    Grille->SetDataSet(&interdits_.Liste());
    // The names are those of the columns and aliases in TBorneInterdit::RequeteListe; renaming one
    // there means renaming it here.
    Grille->SetColonnes({{QStringLiteral("ID_BORNE"), QStringLiteral("Borne"), 60},
                         {QStringLiteral("NOM"), QStringLiteral("Nom"), 200},
                         {QStringLiteral("TYPEINT"), QStringLiteral("Type"), 70},
                         {QStringLiteral("FONCTIONDES"), QStringLiteral("Fonction"), 220}});
  } catch (const std::exception&) {
    AfficheMessage(QStringLiteral("Erreur dans l'affichage des interdictions"));
  }

  // BorneCourante is read when the box is ticked, so the owner may set it after construction.
  // Unticking leaves the number in the field.
  connect(CheckCetteBorne, &QCheckBox::toggled, this, [this](bool coche) {
    if (coche) EditBorne->setText(QString::number(BorneCourante));
  });
  // The database calls behind these buttons can throw, and an exception must not travel through
  // Qt's event loop, hence GuardedSlot around each. Reloading the list asks for no right, unlike
  // the three changes.
  connect(BtnAfficher, &QPushButton::clicked, this, GuardedSlot([this] { interdits_.Afficher(); }));
  connect(BtnSupprimer, &QPushButton::clicked, this, GuardedSlot([this] { Supprimer(); }));
  connect(BtnAjouterRegime, &QPushButton::clicked, this, GuardedSlot([this] { AjouterRegime(); }));
  connect(BtnAjouterEtablissement, &QPushButton::clicked, this, GuardedSlot([this] { AjouterEtablissement(); }));
  // The bans are changed by the profiles the "Utilitaires" menu is shown to.
  for (QPushButton* b : {BtnSupprimer, BtnAjouterRegime, BtnAjouterEtablissement})
    b->setEnabled(FonctionAccordee(FonctionOutils));
}

// `interdits_` is destroyed before the QFrame base deletes the child widgets, so the grid would
// outlive the dataset it shows; it is detached while both still exist.
TFrameBorneInterdit::~TFrameBorneInterdit() { Grille->SetDataSet(nullptr); }

// Empty text or text that is no number gives 0; " 12 " gives 12.
int TFrameBorneInterdit::Borne() const { return EditBorne->text().trimmed().toInt(); }

// Gives the ID stored by `remplir`, or 0 when nothing is selected, as with an empty list.
int TFrameBorneInterdit::choisi(QComboBox* combo) const {
  return combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

// The right is checked again because the method is public and can be called without its button.
// The arguments are three plain integers (kiosk, regime, function), so the compiler would not
// notice a swapped order.
void TFrameBorneInterdit::AjouterRegime() {
  ExigerDroitFonction(FonctionOutils);
  interdits_.AjouterRegime(Borne(), choisi(ComboRegime), choisi(ComboFonction));
}

void TFrameBorneInterdit::AjouterEtablissement() {
  ExigerDroitFonction(FonctionOutils);
  interdits_.AjouterEtablissement(Borne(), choisi(ComboEtablissement), choisi(ComboFonction));
}

// Deletes the row the grid stands on: grid and `interdits_` share one dataset, and so one current
// record.
void TFrameBorneInterdit::Supprimer() {
  ExigerDroitFonction(FonctionOutils);
  interdits_.SupprimerCourant();
}

TFormBorneInterdit::TFormBorneInterdit(QWidget* parent) : TFormModale(parent) {
  setObjectName(QStringLiteral("FormBorneInterdit"));
  setWindowTitle(QStringLiteral("Interdiction d'accès aux bornes"));
  auto* explication =
      new QLabel(QStringLiteral("Interdiction d'accès aux bornes suivant le régime ou l'établissement"), this);
  explication->setStyleSheet(QStringLiteral("font-weight: bold;"));
  Frame = new TFrameBorneInterdit(this);
  BtnFermer = NamedPushButton(this, "BtnFermer", QStringLiteral("Fermer"));
  auto* bas = new QHBoxLayout;
  bas->addStretch(1);
  bas->addWidget(BtnFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(explication);
  l->addWidget(Frame, 1);
  l->addLayout(bas);
  resize(680, 520);
  // Closing gives mrOk and saves nothing, as an addition or deletion is written as soon as it is
  // confirmed.
  connect(BtnFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
}

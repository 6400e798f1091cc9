/*
 * Builds a modal dialog for editing the column titles accepted for an imported file, plus two
 * functions that show the same kind of data in a generic grid window. The dialog owns a data
 * module whose title dataset feeds the grid, and the insert, delete and sort actions work directly
 * on that dataset. Edits stay pending until the module's Valider or Annuler is called, and each
 * path that closes the dialog from its buttons goes through one of them before setting the modal
 * result.
 */
#include "exchange/import_sconet_col_title_form.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/form_db_grid.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/message_exception.h"
#include "platform/data/dataset.h"
#include "platform/ui/push_button.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

TImportSconetFormColTitle::TImportSconetFormColTitle(QWidget* parent, QObject* connexion)
    : TFormModale(parent), donnees_(std::make_unique<TSconetFileDM>(connexion)) {
  setObjectName(QStringLiteral("ImportSconetFormColTitle"));
  setWindowTitle(QStringLiteral("Fichier importé"));

  MemoExplication = new QPlainTextEdit(this);
  MemoExplication->setObjectName(QStringLiteral("MemoExplication"));
  MemoExplication->setReadOnly(true);
  MemoExplication->setPlainText(QStringLiteral(
      "Correspondance entre les Titre des colonnes du fichier csv. et les champs à importer.\n"
      "Si le titre d'une colonne du fichier est différent de celui de la table, modifiez la cellule "
      "\"Titre de colonne possible pour le fichier importé\" ou ajoutez une ligne pour le champ."));
  MemoExplication->setMaximumHeight(70);

  Grille = new TZyldbGrid(this);
  Grille->setObjectName(QStringLiteral("Grille"));
  // The grid only borrows the dataset, which belongs to donnees_; the destructor has to undo this
  // link.
  Grille->SetDataSet(&donnees_->Titres());
  Grille->SetColonnes({{QStringLiteral("COL_TITLE"), QStringLiteral("Titre de colonne possible pour le fichier importé"), 300},
                       {QStringLiteral("FIELDNAME"), QStringLiteral("Champ base VarnokeCSv2"), 200},
                       {QStringLiteral("IS_THE_COL"), QStringLiteral("Trouvé"), 60, true}});

  BtnInserer = NamedPushButton(this, "BtnInserer", QStringLiteral("Insérer"));
  BtnSupprimer = NamedPushButton(this, "BtnSupprimer", QStringLiteral("Supprimer"));
  BtnValider = NamedPushButton(this, "BtnValider", QStringLiteral("Valider"));
  BtnAnnuler = NamedPushButton(this, "BtnAnnuler", QStringLiteral("Annuler"));
  BtnFermer = NamedPushButton(this, "BtnFermer", QStringLiteral("Fermer"));

  auto* navigateur = new QHBoxLayout;
  navigateur->addWidget(BtnInserer);
  navigateur->addWidget(BtnSupprimer);
  navigateur->addStretch(1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  boutons->addWidget(BtnValider);
  boutons->addWidget(BtnAnnuler);
  boutons->addWidget(BtnFermer);
  auto* l = new QVBoxLayout(this);
  l->addWidget(MemoExplication);
  l->addLayout(navigateur);
  // Stretch 1 gives the grid the extra height when the window grows, since the memo is capped at
  // 70 pixels.
  l->addWidget(Grille, 1);
  l->addLayout(boutons);
  resize(640, 480);

  // The clicked section number is used as an index into the grid's column list, so the range test
  // must come before the lookup. With the three columns above, section 1 sorts on FIELDNAME.
  connect(Grille->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int colonne) {
    if (colonne >= 0 && colonne < Grille->Colonnes().size())
      donnees_->Titres().ToggleSort(Grille->Colonnes()[colonne].FieldName);
  });
  connect(BtnInserer, &QPushButton::clicked, this, GuardedSlot([this] { donnees_->Titres().Insert(); }));
  connect(BtnSupprimer, &QPushButton::clicked, this, GuardedSlot([this] {
            // On an empty dataset the click does nothing, as there is no current row to delete.
            if (donnees_->Titres().RecordCount() > 0) donnees_->Titres().Delete();
          }));
  connect(BtnValider, &QPushButton::clicked, this, GuardedClick([this] { ValiderClick(); }));
  // The titles are the import's settings: changed by the profiles that may import.
  const bool modifiable = FonctionAccordee(FonctionImport);
  // The button state is computed once, when the dialog is built; ValiderClick therefore checks the
  // right again at the time of saving.
  for (QPushButton* b : {BtnInserer, BtnSupprimer, BtnValider}) b->setEnabled(modifiable);
  connect(BtnAnnuler, &QPushButton::clicked, this, [this] {
    donnees_->Annuler();
    SetModalResult(ModalResult::mrCancel);
  });
  connect(BtnFermer, &QPushButton::clicked, this, GuardedClick([this] { FermerClick(); }));
}

// The body runs before donnees_ is destroyed, whereas the grid, a child widget, is deleted later
// by the QWidget base destructor. Detaching here keeps the grid from holding a pointer to a dead
// dataset in between.
TImportSconetFormColTitle::~TImportSconetFormColTitle() { Grille->SetDataSet(nullptr); }

// Saves and closes with mrOk. If saving throws, the error is shown and the dialog stays open with
// no modal result set, so the user can correct the rows and retry.
void TImportSconetFormColTitle::ValiderClick() {
  ExigerDroitFonction(FonctionImport);  // before any write
  try {
    donnees_->Valider();
  } catch (const std::exception& e) {
    AfficheMessageErreur(MessageException(e));
    return;
  }
  SetModalResult(ModalResult::mrOk);
}

void TImportSconetFormColTitle::FermerClick() {
  // The tests run left to right, so the question appears only when there are pending changes and
  // the user may save them. Otherwise, or if the answer is no, the changes are cancelled below.
  if (donnees_->ModificationsEnAttente() && FonctionAccordee(FonctionImport) && Confirmer(QStringLiteral("Voulez vous sauvegarder les modifications ?"))) {
    // Returning straight after matters: a failed save must leave the dialog open rather than fall
    // through to Annuler and lose the edits.
    ValiderClick();
    return;
  }
  donnees_->Annuler();
  SetModalResult(ModalResult::mrCancel);
}

// The data module is declared before the window, so it is destroyed after it and the dataset
// outlives the grid showing it. nomMode only completes the second heading.
void AfficherTitresColonnesSiecle(const QString& nomMode, QObject* connexion) {
  TSconetFileDM donnees(connexion);
  TFormDBGrid fenetre;
  fenetre.AfficherColonnes(&donnees.Titres(), {QStringLiteral("FIELDNAME"), QStringLiteral("COL_TITLE")}, true, {},
                           {QStringLiteral("Champ VRK"), QStringLiteral("Titre colonne ") + nomMode});
}

// Differs from the function above by the import kind given to the data module, which is built
// first for the same lifetime reason.
void AfficherTitresColonnesAplon(QObject* connexion) {
  TSconetFileDM donnees(TSconetFileDM::Import::Aplon, connexion);
  TFormDBGrid fenetre;
  fenetre.AfficherColonnes(&donnees.Titres(), {QStringLiteral("FIELDNAME"), QStringLiteral("COL_TITLE")}, true,
                           {true, false}, {QStringLiteral("Champ VRK"), QStringLiteral("Titre colonne")});
}


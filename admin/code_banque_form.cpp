/*
 * Shows the CODE_BANQUE rows in a modal dialog and returns the code of the row the user settles
 * on. The dataset Codes is the shared state: the grid displays it, the two search boxes and the
 * title clicks move or reorder it, and CodeCourant reads the result from its current row. The
 * constructor opens the query before it connects the handlers. ChercherCodeBanque runs the whole
 * exchange, from an optional first search to the returned code.
 */
#include "admin/code_banque_form.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

namespace {
const QString Designation = QStringLiteral("DESIGNATION");
}  // namespace

TCodeBanqueForm::TCodeBanqueForm(QWidget* parent) : TModeleFormModal(parent) {
  setObjectName(QStringLiteral("CodeBanqueForm"));
  setWindowTitle(S("Trouver un code banque ?"));
  resize(560, 480);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  Memo->setPlainText(S("Tapez le début de la désignation de la banque (ou de son code) : la liste se place sur la "
                       "première banque qui commence ainsi. Un clic sur un titre de colonne trie la liste."));
  Memo->setGeometry(8, 8, 544, 48);
  auto* labelNom = new QLabel(S("Désignation de la banque"), this);
  labelNom->setGeometry(8, 64, 170, 22);
  EditNom = new QLineEdit(this);
  EditNom->setObjectName(QStringLiteral("EditNom"));
  EditNom->setGeometry(180, 64, 230, 22);
  auto* labelCode = new QLabel(S("Code banque"), this);
  labelCode->setGeometry(8, 92, 170, 22);
  EditCode = new QLineEdit(this);
  EditCode->setObjectName(QStringLiteral("EditCode"));
  EditCode->setGeometry(180, 92, 80, 22);
  Grille = new TZyldbGrid(this);
  Grille->setObjectName(QStringLiteral("Grille"));
  Grille->setGeometry(8, 122, 544, 310);
  Grille->SetReadOnly(true);
  BoutonValider = new QPushButton(QStringLiteral("Valider"), this);
  BoutonValider->setObjectName(QStringLiteral("BoutonValider"));
  BoutonValider->setGeometry(8, 442, 100, 28);
  BoutonAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
  BoutonAnnuler->setObjectName(QStringLiteral("BoutonAnnuler"));
  BoutonAnnuler->setGeometry(116, 442, 100, 28);
  BoutonImprimer = new QPushButton(QStringLiteral("Imprimer la liste"), this);
  BoutonImprimer->setObjectName(QStringLiteral("BoutonImprimer"));
  BoutonImprimer->setGeometry(300, 442, 140, 28);
  BoutonFermer = new QPushButton(QStringLiteral("Fermer"), this);
  BoutonFermer->setObjectName(QStringLiteral("BoutonFermer"));
  BoutonFermer->setGeometry(452, 442, 100, 28);

  // The dataset needs its connection before OpenSQL can run the query.
  BindToGlobalConnection(Codes);
  Codes.OpenSQL(S("select * from CODE_BANQUE order by DESIGNATION "));
  Grille->SetDataSet(&Codes);
  // The order of these columns matters: TitreClick uses the clicked section's number as an index
  // into them, 0 for ID and 1 for DESIGNATION.
  Grille->SetColonnes({{QStringLiteral("ID"), QStringLiteral("Code banque"), 90},
                       {Designation, S("Désignation de la banque"), 410}});

  // textEdited fires for the user's typing only, not for setText or clear, so code that fills a
  // box must call the handler itself.
  connect(EditNom, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& t) { EditNomChange(t); }));
  connect(EditCode, &QLineEdit::textEdited, this, GuardedSlot([this](const QString& t) { EditCodeChange(t); }));
  connect(Grille->horizontalHeader(), &QHeaderView::sectionClicked, this,
          GuardedSlot([this](int c) { TitreClick(c); }));
  connect(Grille, &QAbstractItemView::doubleClicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  connect(BoutonValider, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  connect(BoutonAnnuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(BoutonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrNone); });
  connect(BoutonImprimer, &QPushButton::clicked, this, GuardedClick([this] { ImprimerClick(); }));
}

// Codes is a member and is destroyed before the base class deletes the child widgets. Detaching it
// here keeps the grid from holding a pointer to a dataset that is gone.
TCodeBanqueForm::~TCodeBanqueForm() { Grille->SetDataSet(nullptr); }

int TCodeBanqueForm::CodeCourant() const {
  // 0 stands for "no code", whether the dataset is closed or has no rows.
  if (!Codes.Active() || Codes.RecordCount() == 0) return 0;
  return Codes.FieldByName(QStringLiteral("ID")).AsInteger();
}

void TCodeBanqueForm::EditNomChange(const QString& texte) {
  // Only one search applies at a time, so typing in one box empties the other. synchro_ is raised
  // around that clearing so that a handler it might trigger returns at once.
  if (synchro_) return;
  synchro_ = true;
  EditCode->clear();
  synchro_ = false;
  // An emptied box leaves the current row and the sort order as they are.
  if (texte.isEmpty()) return;
  // The first character typed lists the banks by name.
  if (texte.size() == 1 && Codes.IndexFieldNames().compare(Designation, Qt::CaseInsensitive) != 0)
    Codes.SetIndexFieldNames(Designation);
  // PartialKey accepts a beginning: "cred" stops on the first name starting with "CRED". Only a
  // text of one character restores the order by name; a longer one, pasted for instance, searches
  // in whatever order the list has.
  Codes.Locate(Designation, texte, LocateOptions(LocateOption::CaseInsensitive) | LocateOption::PartialKey);
}

void TCodeBanqueForm::EditCodeChange(const QString& texte) {
  if (synchro_) return;
  synchro_ = true;
  EditNom->clear();
  synchro_ = false;
  if (texte.isEmpty()) return;
  if (texte.size() == 1 && Codes.IndexFieldNames().compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0)
    Codes.SetIndexFieldNames(QStringLiteral("ID"));
  // The first code, in the list's order, whose 5-digit form begins with the text.
  const int courant = CodeCourant();
  // The loop moves the dataset itself, so returning on a match leaves the grid on that row. Codes
  // are compared padded to five digits: 30 becomes "00030", which "0003" finds, while "30" finds
  // 30002 but not 30. Without a match, the row noted before the loop is made current again.
  for (Codes.First(); !Codes.Eof(); Codes.Next())
    if (QStringLiteral("%1").arg(Codes.FieldByName(QStringLiteral("ID")).AsInteger(), 5, 10, QLatin1Char('0'))
            .startsWith(texte))
      return;
  Codes.Locate(QStringLiteral("ID"), courant);
}

void TCodeBanqueForm::TitreClick(int colonne) {
  const QList<TColonneGrille>& colonnes = Grille->Colonnes();
  // Guards the index into the column list against a section number outside it.
  if (colonne < 0 || colonne >= colonnes.size()) return;
  ToggleDataSetSort(Codes, colonnes[colonne].FieldName);
}

void TCodeBanqueForm::ImprimerClick() {
  AfficherResultatDataset(Codes, QStringLiteral("Code banque"), QStringLiteral("Code banque"));
}

int ChercherCodeBanque(const QString& recherche) {
  TCodeBanqueForm form;
  if (!recherche.isEmpty()) {
    // setText does not emit textEdited, hence the direct call to EditNomChange, which places the
    // list before the dialog appears.
    form.EditNom->setText(recherche);
    form.EditNomChange(recherche);
  }
  if (form.exec() != ModalResult::mrOk) return 0;
  // Read while the form, and so its dataset, still exists. Validating an empty list also gives 0.
  return form.CodeCourant();
}

/*
 * Shows the rows of NUM_FQE_AN in a grid of its own, while the base form's list of archived copies
 * (CDS) stays loaded but hidden. The constructor reads the numbering modes and the establishments
 * first, because the calculated designation uses them as soon as the list is opened. A preview
 * looks up the row's archive id in the base's list and loads the copy from there. Both deletions
 * turn rows into sheet numbers and copy ids, hand them to supprimer, then set Modifie and read
 * both lists again. The establishment chosen in the combo filters the list and also narrows a
 * single deletion to that establishment's rows.
 */
#include "banking/num_fqe_archive_form.h"
#include "app/session/droits_actions.h"
#include "app/session/verification_zyl_password.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/report_run.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "foundation/ui/zyl_db_grid.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/prepared_report.h"
#include "platform/ui/dataset_model.h"
#include "reports/dm.h"
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
// Null becomes 0, which suits ids and numbers here: an archive id of 0 or less is handled as no
// copy. Where null and 0 must stay apart, as for ETABLISSEMENT in the full deletion, the caller
// tests IsNull itself.
int entier(const Field& f) { return f.IsNull() ? 0 : f.AsInteger(); }
}  // namespace

const QString TNUMFQE_ArchiveForm::MessageSuppressionEtat = S("Impossible de supprimer l'état");

TNUMFQE_ArchiveForm::TNUMFQE_ArchiveForm(QWidget* parent) : TArchiveEtatForm(parent) {
  setObjectName(S("NUMFQE_ArchiveForm"));
  setWindowTitle(S("Gestion des FQE"));
  // The base's list stays as the list of the sheets' archived copies.
  for (QWidget* w : std::initializer_list<QWidget*>{DBGrid1, DateBetweenPanel, ComboBoxDesignation, ButtonDeleteAll,
                                                    ButtondeleteSelected, LabelDeleteAll, LabelDeleteSelected,
                                                    ButtonSelect})
    w->setVisible(false);
  // The date panel's caption is a separate label with no member to reach it by, so it is found
  // among the direct children by its text.
  for (QLabel* l : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (l->text() == DateBetweenPanel->FieldLabel) l->setVisible(false);

  ComboEtab = new QComboBox(this);
  ComboEtab->setObjectName(S("ComboEtab"));
  ComboEtab->setMinimumContentsLength(28);
  SkinLabel3 = new QLabel(this);
  SkinLabel3->setObjectName(S("SkinLabel3"));
  DBGridNumFQE = new TZyldbGrid(this);
  DBGridNumFQE->setObjectName(S("DBGridNumFQE"));
  DBGridNumFQE->SetReadOnly(true);
  DBGridNumFQE->setToolTip(S("Double clique pour afficher l'état "));
  DBGridNumFQE->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGridNumFQE->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGridNumFQE->horizontalHeader()->setSectionsClickable(true);
  ButtonVoir = new QPushButton(S("Voir l'état archivé"), this);
  ButtonVoir->setObjectName(S("ButtonVoir"));
  ButtonVoir->setToolTip(S("Ou double clique sur la ligne"));
  ButtonSupprimerSelection = new QPushButton(S("Supprimer l'état sélectionné"), this);
  ButtonSupprimerSelection->setObjectName(S("ButtonSupprimerSelection"));
  ButtonSupprimerTout = new QPushButton(S("Supprimer tous les états"), this);
  ButtonSupprimerTout->setObjectName(S("ButtonSupprimerTout"));

  auto* menu = new QMenu(this);
  menu->setObjectName(S("PopupMenuNumFQE"));
  connect(menu->addAction(S("Voir l'état archivé")), &QAction::triggered, this, GuardedSlot([this] { DBGrid1DblClick(); }));
  connect(menu->addAction(S("Sélectionner l'état")), &QAction::triggered, this,
          [this] { SetModalResult(QDialog::Accepted); });
  connect(menu->addAction(S("Supprimer l'état sélectionné")), &QAction::triggered, this,
          GuardedSlot([this] { ButtondeleteSelectedClick(); }));
  connect(menu->addAction(S("Supprimer tous les états")), &QAction::triggered, this,
          GuardedSlot([this] { ButtonDeleteAllClick(); }));
  DBGridNumFQE->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area such as a grid, Qt gives this position in viewport coordinates, hence the
  // mapping through viewport() and not through the grid itself.
  connect(DBGridNumFQE, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& p) { menu->popup(DBGridNumFQE->viewport()->mapToGlobal(p)); });

  // The indexes 0, 1 and 2 put the combo row, the grid and the buttons above whatever the base has
  // already laid out. The stretch of 1 gives the grid the spare height.
  if (auto* racine = qobject_cast<QVBoxLayout*>(layout())) {
    auto* haut = new QHBoxLayout;
    haut->addWidget(new QLabel(S("Etablissement"), this));
    haut->addWidget(ComboEtab);
    haut->addStretch(1);
    haut->addWidget(SkinLabel3);
    racine->insertLayout(0, haut);
    racine->insertWidget(1, DBGridNumFQE, 1);
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(ButtonVoir);
    boutons->addWidget(ButtonSupprimerSelection);
    boutons->addWidget(ButtonSupprimerTout);
    boutons->addStretch(1);
    racine->insertLayout(2, boutons);
  }
  resize(720, 460);

  // The numbering modes, as the form reads them.
  TZylClientDataSet params;
  // One dataset serves twice: LireModes uses it for the settings, then it is opened again on the
  // establishments.
  BindToGlobalConnection(params);
  const FQE::Modes modes = FQE::LireModes(params);
  ParAnnee = modes.parAnnee;
  ParEtablissement = modes.parEtablissement;
  // The data value 0 marks the entry without a filter; ComboEtabSelect and the single deletion
  // both test for an id above 0.
  ComboEtab->addItem(S("Tous"), 0);
  FQE::OuvrirEtablissements(params);
  for (params.First(); !params.Eof(); params.Next()) {
    const int id = params.FieldByName(S("ID")).AsInteger();
    // The names are kept by id so that the calculated field can find them without a query for each
    // row.
    etablissements_.insert(id, params.FieldByName(S("DESIGNATION")).AsString());
    ComboEtab->addItem(params.FieldByName(S("DESIGNATION")).AsString(), id);
  }
  params.Close();
  SkinLabel3->clear();

  BindToGlobalConnection(CDSNumFQE);
  // The field and its handler have to be in place before ouvrirListe opens the dataset, as the
  // designation is computed while rows are read.
  CDSNumFQE.AddField(S("DESIGNATION"), FieldType::String, 250, FieldKind::Calculated);
  CDSNumFQE.OnCalcFields = [this](DataSet& ds) { CDSNumFQECalcFields(ds); };
  ouvrirListe();
  DBGridNumFQE->SetDataSet(&CDSNumFQE);
  DBGridNumFQE->SetColonnes({{S("DESIGNATION"), S("Désignation"), 220},
                             {S("NUM_FQE"), S("N° FQE"), 70},
                             {S("NUM_AN"), S("N° année"), 70},
                             {S("ANNEE"), S("Année"), 60},
                             {S("DATE_FQE"), S("Date"), 150},
                             {S("ETABLISSEMENT"), S("Etab."), 60},
                             {S("ID_TABLE_ARCHIVE"), S("Archive"), 60}});
  // The sheets' archived copies (the base's list).
  archives();

  connect(DBGridNumFQE, &QAbstractItemView::doubleClicked, this, GuardedSlot([this] { DBGrid1DblClick(); }));
  connect(ButtonVoir, &QPushButton::clicked, this, GuardedSlot([this] { DBGrid1DblClick(); }));
  connect(DBGridNumFQE->horizontalHeader(), &QHeaderView::sectionClicked, this,
          GuardedSlot([this](int section) { DBGrid1TitleClick(section); }));
  // Connected after the combo is filled: adding the first entry changes the current index from -1
  // to 0 and would otherwise run the filter before the list exists. ouvrirListe applies the filter
  // itself meanwhile.
  connect(ComboEtab, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int) { ComboEtabSelect(); }));
  connect(ButtonSupprimerSelection, &QPushButton::clicked, this, GuardedSlot([this] { ButtondeleteSelectedClick(); }));
  connect(ButtonSupprimerTout, &QPushButton::clicked, this, GuardedSlot([this] { ButtonDeleteAllClick(); }));
}

// CDSNumFQE is a member and dies before QWidget deletes the child widgets, so the grid would
// outlive its dataset. Detaching it here prevents the grid from reaching a destroyed object.
TNUMFQE_ArchiveForm::~TNUMFQE_ArchiveForm() { DBGridNumFQE->SetDataSet(nullptr); }

void TNUMFQE_ArchiveForm::archives() {
  AfficherArchivesEtat(kDesignationFQE, QString());
  // The base shows its own delete buttons again: this window has its own.
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonDeleteAll, ButtondeleteSelected}) w->setVisible(false);
}

// Opens the sheets and applies the combo's current choice again, so a list read anew after a
// deletion keeps its filter.
void TNUMFQE_ArchiveForm::ouvrirListe() {
  FQE::OuvrirNumeros(CDSNumFQE);
  ComboEtabSelect();
}

// Builds the designation from the two modes. With both on, establishment "Lycée Jean Moulin", year
// 2026 and rank 5 give "Lycée Jean Moulin : 2026 / 5"; with both off, running number 58 gives
// "58". An establishment id missing from the hash leaves an empty name before the colon.
void TNUMFQE_ArchiveForm::CDSNumFQECalcFields(DataSet& ds) {
  QString d;
  if (ParEtablissement) d = etablissements_.value(entier(ds.FieldByName(S("ETABLISSEMENT")))) + S(" : ");
  if (ParAnnee)
    d += QString::number(entier(ds.FieldByName(S("ANNEE")))) + S(" / ") +
         QString::number(entier(ds.FieldByName(S("NUM_AN"))));
  else
    d += QString::number(entier(ds.FieldByName(S("NUM_FQE"))));
  ds.FieldByName(S("DESIGNATION")).SetAsString(d);
}

// Serves the double click on DBGridNumFQE, the view button and the menu. The copy must be found in
// the base's list as well as named by the row; a row with id 0, or whose copy is no longer listed,
// ends in the message and loads nothing.
void TNUMFQE_ArchiveForm::DBGrid1DblClick() {
  if (!CDSNumFQE.Active() || CDSNumFQE.IsEmpty()) return;
  const int id = entier(CDSNumFQE.FieldByName(S("ID_TABLE_ARCHIVE")));
  if (id <= 0 || !CDS.Active() || !CDS.Locate(S("ID"), id)) {
    AfficheMessage(TDataModEtat::MessageArchiveAbsente);
    return;
  }
  const PreparedReport etat = AssurerDataModEtat().ChargerArchive(id);
  ShowPreparedReport(this, etat);
}

// Maps the clicked section to its field through the grid's model, then toggles the sort of the
// dataset on that field. A section without a field is ignored.
void TNUMFQE_ArchiveForm::DBGrid1TitleClick(int section) {
  if (!CDSNumFQE.Active() || DBGridNumFQE->Modele() == nullptr) return;
  if (Field* f = DBGridNumFQE->Modele()->FieldAt(section)) ToggleDataSetSort(CDSNumFQE, f->FieldName());
}

void TNUMFQE_ArchiveForm::ComboEtabSelect() {
  const int id = ComboEtab->currentData().toInt();
  if (id <= 0) {
    CDSNumFQE.SetFiltered(false);
    return;
  }
  // The filter works on the rows already opened, so changing establishment runs no new query.
  CDSNumFQE.SetFilter(S(" etablissement = ") + QString::number(id));
  CDSNumFQE.SetFiltered(true);
}

// Keeps only the copy ids that are positive and present in the base's list, then picks the kind of
// transaction. Locate moves the current row of CDS, which is why callers read that list again
// afterwards.
bool TNUMFQE_ArchiveForm::supprimer(const QList<FQE::NumeroArchive>& numeros, const QList<int>& copies) {
  QList<int> ids;
  for (int id : copies)
    if (id > 0 && CDS.Active() && CDS.Locate(S("ID"), id)) ids << id;
  try {
    Attachment* att = GetGlobalConnection();
    if (att == nullptr) throw Error(S("Connexion à la base de données fermée"));
    // With no copy to delete, the main database alone is concerned and the reports database is not
    // asked for.
    if (ids.isEmpty()) {
      FQE::SupprimerNumeros(*att, numeros);
      return true;
    }
    TDataModEtat& etats = AssurerDataModEtat();
    // Rows and copies live in two databases; tr.commit() comes after both deletions, so a failure
    // in either one leaves through the catch before anything is committed.
    TransactionDeuxBases tr(*att, etats.attachment());
    FQE::SupprimerNumeros(tr.principale(), numeros);
    etats.SupprimerArchivesIds(tr.annexe(), ids);
    tr.commit();
    return true;
  } catch (const std::exception& e) {
    LogError(S("Gestion des FQE"), e);
    AfficheMessage(MessageSuppressionEtat);
    return false;
  }
}

void TNUMFQE_ArchiveForm::ButtondeleteSelectedClick() {
  if (!CDSNumFQE.Active() || CDSNumFQE.IsEmpty()) return;
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Supprimer);  // before the password
  if (!DemanderZylPassword()) return;
  const int archive = entier(CDSNumFQE.FieldByName(S("ID_TABLE_ARCHIVE")));
  // A sheet without its archived copy goes only with all the others.
  if (archive <= 0) return;
  // The row and every listed row of the same sheet, with its copy.
  const int numero = entier(CDSNumFQE.FieldByName(S("NUM_FQE")));
  // The combo decides the reach. For sheet 51 with establishment 2 chosen, the rows asked for are
  // {51, Etablissement, 2}; with "Tous" they are {51, Toutes, 0}, which takes the sheet's rows of
  // whatever establishment.
  const int etab = ComboEtab->currentData().toInt();
  using L = FQE::NumeroArchive::Lignes;
  supprimer({etab > 0 ? FQE::NumeroArchive{numero, L::Etablissement, etab} : FQE::NumeroArchive{numero, L::Toutes, 0}},
            {archive});
  Modifie = true;
  ouvrirListe();
  archives();
}

// Deletes what the list shows: the walk goes through the filtered dataset, so with an
// establishment chosen the other establishments' rows are not collected.
void TNUMFQE_ArchiveForm::ButtonDeleteAllClick() {
  if (!CDSNumFQE.Active() || CDSNumFQE.IsEmpty()) return;
  const ActionEnCours action(DomaineEncaissements, ActionDroit::Supprimer);  // before the password
  if (!DemanderZylPassword()) return;
  // sansEtab keeps a null establishment apart from 0, a difference that entier removes.
  struct Ligne {
    int numero, etab, archive;
    bool sansEtab;
  };
  QList<Ligne> lignes;
  // The rows are copied out first, so the deletion works from this list and not from the moving
  // cursor of the dataset.
  for (CDSNumFQE.First(); !CDSNumFQE.Eof(); CDSNumFQE.Next())
    lignes << Ligne{entier(CDSNumFQE.FieldByName(S("NUM_FQE"))), entier(CDSNumFQE.FieldByName(S("ETABLISSEMENT"))),
                    entier(CDSNumFQE.FieldByName(S("ID_TABLE_ARCHIVE"))),
                    CDSNumFQE.FieldByName(S("ETABLISSEMENT")).IsNull()};
  // All their rows and archived copies in one transaction.
  QList<FQE::NumeroArchive> numeros;
  QList<int> copies;
  for (const Ligne& l : lignes) {
    copies << l.archive;
    // A null establishment needs its own case, because in SQL a comparison with a number never
    // matches null.
    numeros << (l.sansEtab ? FQE::NumeroArchive{l.numero, FQE::NumeroArchive::Lignes::SansEtablissement, 0}
                           : FQE::NumeroArchive{l.numero, FQE::NumeroArchive::Lignes::Etablissement, l.etab});
  }
  supprimer(numeros, copies);
  Modifie = true;
  ouvrirListe();
  archives();
}

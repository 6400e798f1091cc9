/*
 * Builds the windows of the maintenance tools in code, gathers the user's choices and hands them
 * to functions that do the work on the database. The deletion window carries the most state: the
 * chosen kind decides which panels show, then the current item and two radio groups decide which
 * individuals are handed over for deletion. The other windows follow a shorter path, from a click
 * to the check of the right, a dataset bound to the connection and one call.
 * EnregistrerFenetresOutils has to run before the windows can be created by class name, and the
 * Lancer functions start the repairs directly.
 */
#include "admin/outils_forms.h"
#include "foundation/common/sql_values.h"
#include "admin/outils_maintenance.h"
#include "admin/outils_reparations.h"
#include "app/data/cdm.h"
#include "app/data/listes_references.h"
#include "app/session/dm_login.h"
#include "app/session/droits_actions.h"
#include "app/window_classes.h"
#include "finance/historique_mouvement_frame.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/dataset_list_box.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/result_table.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/ui/zyl_date_edit.h"
#include "foundation/ui/zyl_date_time_panel.h"
#include "individuals/recherche/recherche_forms.h"
#include "individuals/selection/selection_frames.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/nomme.h"
#include "platform/ui/push_button.h"
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// The stretch comes first, so the buttons sit on the right in the order given. The row has no
// parent until the caller adds it to a layout, which then owns it.
QHBoxLayout* ligneBoutons(std::initializer_list<QPushButton*> boutons) {
  auto* l = new QHBoxLayout;
  l->addStretch(1);
  for (QPushButton* b : boutons) l->addWidget(b);
  return l;
}

// A dataset needs its connection before its first query, so each one in this file passes through
// here before it is opened or handed to a tool.
void lier(TZylClientDataSet& ds) { BindToGlobalConnection(ds); }

// The result window of text lines, one column.
void afficherLignes(const QStringList& lignes, const QString& caption, const QString& message) {
  // Turns plain lines into a one-column table for the common result window. Its signature matches
  // the callbacks by which the tools report, so it can be passed to them directly.
  ResultTable table(QStringList{S("Ligne")});
  for (const QString& l : lignes) table.addRow({l});
  AfficherResultatDataset(table, caption, message);
}

// A grid row: the id in the first cell's data.
int idLigne(const QTableWidget* grille, int ligne) {
  // Answers 0 when there is no current row (row -1), no cell or no stored id. The blank rows also
  // carry 0, so callers need a single test for "nothing chosen".
  const QTableWidgetItem* item = ligne >= 0 ? grille->item(ligne, 0) : nullptr;
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

// A read-only grid where a click takes one whole row, so the current row alone tells what is
// chosen.
QTableWidget* grille(QWidget* parent, const char* nom, const QStringList& colonnes) {
  auto* g = nomme(new QTableWidget(0, int(colonnes.size()), parent), nom);
  g->setHorizontalHeaderLabels(colonnes);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

void ajouterLigne(QTableWidget* g, int id, const QStringList& textes) {
  const int ligne = g->rowCount();
  g->insertRow(ligne);
  // Texts beyond the last column are dropped, and missing ones leave cells without an item. Four
  // texts in the five-column individuals grid leave the balance cell null, so readers of a cell
  // must allow for that.
  for (int c = 0; c < textes.size() && c < g->columnCount(); ++c) {
    auto* item = new QTableWidgetItem(textes[c]);
    // The id is kept in the first cell and not in a separate list, so it travels with its row when
    // the grid is sorted.
    if (c == 0) item->setData(Qt::UserRole, id);
    g->setItem(ligne, c, item);
  }
}

}  // namespace

// ---------------------------------------------------------------- TFormSuppression

TFormSuppression::TFormSuppression(QWidget* parent)
    : TFormModale(parent), outil_(std::make_unique<TOutilSuppression>()), cds_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(S("FormSuppression"));
  setWindowTitle(S("Suppression"));
  // Bound here once: this dataset serves the item lists and the individuals alike, and each use
  // closes it before the next.
  lier(*cds_);
  outil_->Debug = IsDebugMode();
  outil_->AfficherErreurs = [](const QStringList& lignes, const QString& caption, const QString& titre) {
    afficherLignes(lignes, caption, titre);
  };
  // The central individuals list, when open, reads the individuals again.
  outil_->RetirerListeCentrale = [](int) {
    if (Tcdm* m = cdm(); m && m->ListIndividuCDS.Active()) ReopenKeepingId(m->ListIndividuCDS);
  };
  LabelTitre = nomme(new QLabel(S("Sélectionner l'élément à supprimer"), this), "LabelTitre");
  QFont f = LabelTitre->font();
  f.setBold(true);
  LabelTitre->setFont(f);

  PanelChoix = nomme(new QGroupBox(this), "PanelChoix");
  auto* choix = new QGridLayout(PanelChoix);
  int n = 0;
  for (const TGenreItem& g : GenresItems()) {
    // Three buttons to a row: with n = 4, the fifth kind lands in row 1, column 1. The click
    // handler copies the type, because g is gone once the loop has ended.
    auto* b = NamedPushButton(PanelChoix, g.Bouton.toLatin1().constData(), g.Libelle);
    SetTag(b, int(g.Type));
    Boutons.insert(g.Type, b);
    choix->addWidget(b, n / 3, n % 3);
    ++n;
    connect(b, &QPushButton::clicked, this, GuardedSlot([this, t = g.Type] { Choisir(t); }));
  }
  ButtonSupprimer = NamedPushButton(this, "ButtonSupprimer", S("     Supprimer"));
  // Nothing can be deleted before a kind is chosen; Choisir shows the button.
  ButtonSupprimer->hide();

  // Individuals.
  PanelIndividu = nomme(new QWidget(this), "PanelIndividu");
  ButtonSelectionner = NamedPushButton(PanelIndividu, "ButtonSelectionner", S("Sélectionner"));
  EditBadge = nomme(new QLineEdit(PanelIndividu), "EditBadge");
  EditNom = nomme(new QLineEdit(PanelIndividu), "EditNom");
  // The column order is relied upon elsewhere: the search fields look in columns 0 and 1, the name
  // for the question is read from column 1, and Choisir hides column 4 by its number.
  GridIndividus = grille(PanelIndividu, "GridIndividus", {S("Badge"), S("Nom prenom"), S("Régime"), S("Division"), S("Solde")});
  FrameMouvements = nomme(new TFrameHistoriqueMouvement(PanelIndividu), "FrameMouvements");
  auto* recherche = new QHBoxLayout;
  recherche->addWidget(ButtonSelectionner);
  // These two labels are kept as members because Choisir hides them together with their fields.
  LabelBadge = nomme(new QLabel(S("Badge"), PanelIndividu), "LabelBadge");
  LabelNom = nomme(new QLabel(S("Nom"), PanelIndividu), "LabelNom");
  recherche->addWidget(LabelBadge);
  recherche->addWidget(EditBadge);
  recherche->addWidget(LabelNom);
  recherche->addWidget(EditNom, 1);
  auto* individu = new QVBoxLayout(PanelIndividu);
  individu->setContentsMargins(0, 0, 0, 0);
  individu->addLayout(recherche);
  individu->addWidget(GridIndividus, 1);
  individu->addWidget(FrameMouvements, 1);
  PanelIndividu->hide();

  // Items.
  PanelItems = nomme(new QWidget(this), "PanelItems");
  EditRecherche = nomme(new QLineEdit(PanelItems), "EditRecherche");
  GridItems = grille(PanelItems, "GridItems", {S("Désignation")});
  EditDesignation = nomme(new QLineEdit(PanelItems), "EditDesignation");
  EditDesignation->setReadOnly(true);
  auto* items = new QVBoxLayout(PanelItems);
  items->setContentsMargins(0, 0, 0, 0);
  auto* cherche = new QHBoxLayout;
  cherche->addWidget(new QLabel(S("Rechercher"), PanelItems));
  cherche->addWidget(EditRecherche, 1);
  items->addLayout(cherche);
  items->addWidget(GridItems, 1);
  items->addWidget(EditDesignation);
  PanelItems->hide();

  // Regime and division options.
  PanelOptions = nomme(new QGroupBox(this), "PanelOptions");
  RadioSupprimerIndividus = nomme(new QRadioButton(S("Supprimer les individus associés "), PanelOptions), "RadioSupprimerIndividus");
  RadioGarderIndividus = nomme(new QRadioButton(S("Ne pas supprimer les individus associés "), PanelOptions), "RadioGarderIndividus");
  groupeIndividus_ = new QButtonGroup(this);
  // The button ids are the values of TChoixIndividus, because choixIndividus converts the checked
  // id directly. Changing one side without the other would swap deleting and keeping.
  groupeIndividus_->addButton(RadioSupprimerIndividus, 0);
  groupeIndividus_->addButton(RadioGarderIndividus, 1);
  GroupSolde = nomme(new QGroupBox(PanelOptions), "GroupSolde");
  groupeSolde_ = new QButtonGroup(this);
  auto* soldes = new QVBoxLayout(GroupSolde);
  // The order must follow TChoixSolde from 0 to 3 (all, zero, credit, debit): the index becomes
  // the button id, and choixSolde converts that id. A text moved within the list would delete
  // other individuals than those it announces.
  const char* textes[] = {"Suppression de tous les individus associés", "Suppression des fiches dont le solde est à 0,00",
                          "Suppression des fiches avec un solde créditeur", "Suppression des fiches avec un solde débiteur"};
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(S(textes[i]), GroupSolde);
    r->setObjectName(S("RadioSolde") + QString::number(i));
    RadiosSolde << r;
    groupeSolde_->addButton(r, i);
    soldes->addWidget(r);
  }
  LabelSansIndividus = nomme(new QLabel(PanelOptions), "LabelSansIndividus");
  ButtonSansIndividus = NamedPushButton(PanelOptions, "ButtonSansIndividus", S("..."));
  auto* options = new QVBoxLayout(PanelOptions);
  options->addWidget(RadioSupprimerIndividus);
  options->addWidget(RadioGarderIndividus);
  options->addWidget(GroupSolde);
  auto* sans = new QHBoxLayout;
  sans->addWidget(LabelSansIndividus, 1);
  sans->addWidget(ButtonSansIndividus);
  options->addLayout(sans);
  options->addStretch(1);
  PanelOptions->hide();

  auto* corps = new QHBoxLayout;
  corps->addWidget(PanelIndividu, 5);
  corps->addWidget(PanelItems, 3);
  corps->addWidget(PanelOptions, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelTitre);
  layout->addWidget(PanelChoix);
  layout->addLayout(corps, 1);
  layout->addLayout(ligneBoutons({ButtonSupprimer}));
  resize(1040, 580);

  connect(ButtonSupprimer, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerClick(); }));
  connect(ButtonSansIndividus, &QPushButton::clicked, this, GuardedSlot([this] { SansIndividusClick(); }));
  // idClicked is sent for a click and not when code changes a button. itemChange can therefore
  // clear the balance buttons without setting off these handlers.
  connect(groupeIndividus_, &QButtonGroup::idClicked, this, GuardedSlot([this](int) { ChoixIndividusChange(); }));
  connect(groupeSolde_, &QButtonGroup::idClicked, this, GuardedSlot([this](int) { ChoixSoldeChange(); }));
  // Unlike the button signals, currentCellChanged is also sent when code moves the current cell.
  // This is why the loading methods block the grid's signals while they fill it.
  connect(GridItems, &QTableWidget::currentCellChanged, this, GuardedSlot([this](int, int, int, int) { itemChange(); }));
  connect(GridIndividus, &QTableWidget::currentCellChanged, this,
          GuardedSlot([this](int, int, int, int) { individuChange(); }));
  // textEdited reports typing alone, so the handlers may write the upper-case text back into the
  // field without being called again.
  connect(EditRecherche, &QLineEdit::textEdited, this, [this](const QString& t) { chercherItem(t); });
  connect(EditBadge, &QLineEdit::textEdited, this, [this](const QString& t) { chercherIndividu(0, t); });
  connect(EditNom, &QLineEdit::textEdited, this, [this](const QString& t) {
    const QString haut = t.toUpper();
    if (haut != t) EditNom->setText(haut);
    chercherIndividu(1, haut);
  });
  connect(GridIndividus->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int colonne) {
    // Sorting moves the rows, so the current individual is remembered by id and found again
    // afterwards. Keeping the row number would silently put another person under the delete
    // button.
    const int id = IndividuCourant();
    const bool montant =
        GridIndividus->horizontalHeader()->sortIndicatorSection() == colonne &&
        GridIndividus->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder;
    GridIndividus->sortItems(colonne, montant ? Qt::DescendingOrder : Qt::AscendingOrder);
    GridIndividus->horizontalHeader()->setSortIndicator(colonne, montant ? Qt::DescendingOrder : Qt::AscendingOrder);
    Positionner(GridIndividus, id);
  });
  connect(ButtonSelectionner, &QPushButton::clicked, this, GuardedSlot([this] {
            TIndivInfo info;
            RechercherIndividu(false, info);
            // An id of 0 means that nobody was picked. Someone who is not in the grid is not
            // added: Positionner finds no row and the current one stays.
            if (info.id) Positionner(GridIndividus, info.id);
          }));
  FrameMouvements->OnMouvementGridDblClick = [this] {
    // A double click takes the same path as the button, and only for movements.
    if (type_ == TTypeItem::mouvement) SupprimerClick();
  };

  TDroitsSuppression droits;
  // Without a login module the structure keeps LoginActif false, and GenresVisibles then shows
  // every kind without calling the two callbacks, which stay empty.
  if (DMLogin) {
    droits.LoginActif = DMLogin->LoginActif();
    droits.Supprimer = [](int domaine) { return DMLogin->GetDroitsDomaine(quint8(domaine)).Supprimer; };
    droits.Fonction = [](int fonction) { return DMLogin->GetDroitFonction(quint8(fonction)); };
  }
  AppliquerDroits(droits);
}

TFormSuppression::~TFormSuppression() = default;

void TFormSuppression::AppliquerDroits(const TDroitsSuppression& droits) {
  const QSet<TTypeItem> visibles = GenresVisibles(droits);
  // Each button is set both ways, shown or hidden, so the method can be applied again with other
  // rights.
  for (auto it = Boutons.begin(); it != Boutons.end(); ++it) it.value()->setVisible(visibles.contains(it.key()));
}

void TFormSuppression::Choisir(TTypeItem type) {
  // Set first, because the loading methods called at the end read type_ to know what to list. The
  // panel of kinds is hidden here and not brought back, so the window then works on that one kind.
  type_ = type;
  PanelChoix->hide();
  LabelTitre->setText(S("Suppression de : ") + GenreItem(type).Affichage);
  ButtonSupprimer->show();
  // The kinds fall into three layouts. Movements and individuals use the individuals grid with its
  // search fields. Regimes and divisions show the items, the options and the individuals
  // concerned, without search. The remaining kinds need the items list alone.
  const bool individus = type == TTypeItem::mouvement || type == TTypeItem::individu;
  const bool options = type == TTypeItem::regime || type == TTypeItem::division;
  PanelIndividu->setVisible(individus || options);
  ButtonSelectionner->setVisible(individus);
  for (QWidget* w : std::initializer_list<QWidget*>{EditBadge, EditNom, LabelBadge, LabelNom}) w->setVisible(individus);
  FrameMouvements->setVisible(type == TTypeItem::mouvement);
  PanelItems->setVisible(!individus);
  PanelOptions->setVisible(options);
  // Balances are computed only for the individuals of a regime or division, so the column would
  // stay empty elsewhere.
  GridIndividus->setColumnHidden(4, !options);
  if (options) {
    const bool regime = type == TTypeItem::regime;
    LabelSansIndividus->setText(regime ? S("Supprimer les régimes sans individus")
                                       : S("Supprimer les divisions sans individus"));
  }
  // Loading comes last, once type_ and the panels are set. For a regime or division chargerItems
  // goes on through itemChange to fill the individuals grid as well.
  if (individus) chargerIndividus(QString(), false);
  else chargerItems();
}

void TFormSuppression::chargerItems() {
  // Adding rows and setting the current cell would call itemChange in the middle of the filling.
  // The signals stay blocked until the list is complete, then itemChange is called once by hand.
  QSignalBlocker bloque(GridItems);
  GridItems->setRowCount(0);
  cds_->OpenSQL(SQLListeItems(type_));
  bool placeholder = false;
  for (cds_->First(); !cds_->Eof(); cds_->Next()) {
    const int id = cds_->FieldByName(S("ID")).AsInteger();
    // Some tables may hold a row of id 0 themselves. It then serves as the blank row, and no
    // second one is added.
    placeholder = placeholder || id == 0;
    ajouterLigne(GridItems, id, {cds_->FieldByName(S("DESIGNATION")).AsString()});
  }
  cds_->Close();
  // The placeholder row is for display only.
  if (!placeholder) {
    // The blank row goes on top and becomes the current one below, so a freshly loaded list has
    // nothing chosen until the user picks a row.
    GridItems->insertRow(0);
    auto* item = new QTableWidgetItem(QString());
    item->setData(Qt::UserRole, 0);
    GridItems->setItem(0, 0, item);
  }
  GridItems->setCurrentCell(0, 0);
  bloque.unblock();
  // Needed even if the current row number did not change, because the row now stands for another
  // item.
  itemChange();
}

void TFormSuppression::remplirIndividus(const QList<TIndividuListe>& individus, bool soldes) {
  // Badges, divisions and regimes of the listed individuals.
  QHash<int, QStringList> details;
  // No query is made for an empty list, since there would be no id to put in its condition.
  if (!individus.isEmpty()) {
    QList<int> ids;
    for (const TIndividuListe& i : individus) ids << i.Id;
    // The tool's list holds only id, name and balance. The other columns are read again by id and
    // kept in a hash, so the grid follows the order of the list whatever the order of the query.
    cds_->OpenSQL(SQLListeIndividus(S(" where ") + ConditionIdsEnListes(S("i.id"), ids)));
    for (cds_->First(); !cds_->Eof(); cds_->Next())
      details.insert(cds_->FieldByName(S("ID")).AsInteger(),
                     {cds_->FieldByName(S("BADGE")).AsString(), cds_->FieldByName(S("NOMPRENOM")).AsString(),
                      cds_->FieldByName(S("DLREGIME")).AsString(), cds_->FieldByName(S("DLDIVISION")).AsString()});
    cds_->Close();
  }
  // Signals stay blocked to the end and individuChange is not called: it has work to do for
  // movements only, and this method serves regimes and divisions.
  QSignalBlocker bloque(GridIndividus);
  GridIndividus->setSortingEnabled(false);
  GridIndividus->setRowCount(0);
  for (const TIndividuListe& i : individus) {
    // An individual the query does not return keeps his row, with the name from the list in its
    // usual column and the other texts empty.
    QStringList textes = details.value(i.Id, {QString(), i.Nom, QString(), QString()});
    // When the balances have not been computed the cell stays empty, as a displayed zero would
    // pass for a real balance.
    textes << (soldes ? FormatMontant(i.Solde) : QString());
    ajouterLigne(GridIndividus, i.Id, textes);
  }
  // An empty result still gets one row of id 0, so the grid has a current row and IndividuCourant
  // answers 0.
  if (GridIndividus->rowCount() == 0) ajouterLigne(GridIndividus, 0, {QString(), QString()});
  GridIndividus->resizeColumnsToContents();
  GridIndividus->setCurrentCell(0, 1);
}

void TFormSuppression::chargerIndividus(const QString& condition, bool soldes) {
  // The same precaution as in chargerItems: without it, each change of current cell during the
  // filling could load the movements of someone in passing.
  QSignalBlocker bloque(GridIndividus);
  GridIndividus->setRowCount(0);
  cds_->OpenSQL(SQLListeIndividus(condition));
  bool placeholder = false;
  for (cds_->First(); !cds_->Eof(); cds_->Next()) {
    const int id = cds_->FieldByName(S("ID")).AsInteger();
    placeholder = placeholder || id == 0;
    ajouterLigne(GridIndividus, id,
                 {cds_->FieldByName(S("BADGE")).AsString(), cds_->FieldByName(S("NOMPRENOM")).AsString(),
                  cds_->FieldByName(S("DLREGIME")).AsString(), cds_->FieldByName(S("DLDIVISION")).AsString()});
  }
  cds_->Close();
  // The added row gets an item in column 0 alone; its name cell stays null. SupprimerClick must
  // therefore test the id before it reads the name.
  if (!placeholder) {
    GridIndividus->insertRow(0);
    auto* item = new QTableWidgetItem(QString());
    item->setData(Qt::UserRole, 0);
    GridIndividus->setItem(0, 0, item);
  }
  GridIndividus->resizeColumnsToContents();
  GridIndividus->setCurrentCell(0, 1);
  (void)soldes;
  // The signals are released before the single call, which for movements loads those of the
  // current row.
  bloque.unblock();
  individuChange();
}

int TFormSuppression::ItemCourant() const { return idLigne(GridItems, GridItems->currentRow()); }

QString TFormSuppression::DesignationCourante() const {
  // With no current row the row number is -1 and item() answers null, which gives an empty
  // designation.
  const QTableWidgetItem* item = GridItems->item(GridItems->currentRow(), 0);
  return item ? item->text() : QString();
}

int TFormSuppression::IndividuCourant() const { return idLigne(GridIndividus, GridIndividus->currentRow()); }

bool TFormSuppression::Positionner(QTableWidget* g, int id) {
  for (int r = 0; r < g->rowCount(); ++r)
    if (idLigne(g, r) == id) {
      // Setting the current cell sends the grid's signal, so whatever depends on the current row
      // follows. An unknown id leaves the grid as it was and answers false.
      g->setCurrentCell(r, g == GridIndividus ? 1 : 0);
      g->scrollToItem(g->item(r, 0));
      return true;
    }
  return false;
}

void TFormSuppression::chercherItem(const QString& texte) {
  const QString haut = texte.toUpper();
  if (haut != texte) EditRecherche->setText(haut);
  // Goes to the first designation beginning with the typed text, case ignored. When nothing
  // matches, the current row stays. Emptying the field matches the first row, since any text
  // begins with an empty one.
  for (int r = 0; r < GridItems->rowCount(); ++r) {
    const QTableWidgetItem* item = GridItems->item(r, 0);
    if (item && item->text().startsWith(haut, Qt::CaseInsensitive)) {
      GridItems->setCurrentCell(r, 0);
      return;
    }
  }
}

void TFormSuppression::chercherIndividu(int colonne, const QString& texte) {
  // An emptied field leaves the current individual alone, unlike the items search, where it goes
  // back to the first row.
  if (texte.isEmpty()) return;
  // The first match in the displayed order wins: typing 11 stops at badge 110 if that row comes
  // before badge 11. Typing on narrows the search.
  for (int r = 0; r < GridIndividus->rowCount(); ++r) {
    const QTableWidgetItem* item = GridIndividus->item(r, colonne);
    if (item && item->text().startsWith(texte, Qt::CaseInsensitive)) {
      GridIndividus->setCurrentCell(r, 1);
      GridIndividus->scrollToItem(item);
      return;
    }
  }
}

void TFormSuppression::individuChange() {
  // The movements frame is shown for this kind only, so the other kinds do without the loading.
  if (type_ == TTypeItem::mouvement) FrameMouvements->Load(IndividuCourant(), 6);
}

TChoixIndividus TFormSuppression::choixIndividus() const {
  // checkedId is -1 while no button is ticked. That is tested apart and gives Aucun, which the
  // tool answers with a refusal asking for a choice.
  return groupeIndividus_->checkedId() < 0 ? TChoixIndividus::Aucun : TChoixIndividus(groupeIndividus_->checkedId());
}

TChoixSolde TFormSuppression::choixSolde() const {
  return groupeSolde_->checkedId() < 0 ? TChoixSolde::Aucun : TChoixSolde(groupeSolde_->checkedId());
}

void TFormSuppression::itemChange() {
  EditDesignation->setText(DesignationCourante());
  // The other kinds have neither options nor an individuals grid to bring up to date.
  if (type_ != TTypeItem::regime && type_ != TTypeItem::division) return;
  // Another item: the balance choice again, the list again.
  groupeSolde_->setExclusive(false);
  for (QRadioButton* r : RadiosSolde) r->setChecked(false);
  groupeSolde_->setExclusive(true);
  // -1 stands for no item, so the next choice of a balance computes those of the new item.
  itemSoldes_ = -1;
  // The choice between deleting and keeping the individuals is left ticked, and the new item's
  // individuals are loaded according to it.
  ChoixIndividusChange();
}

void TFormSuppression::ChoixIndividusChange() {
  const TChoixIndividus choix = choixIndividus();
  GroupSolde->setEnabled(choix == TChoixIndividus::Supprimer);
  if (choix == TChoixIndividus::Supprimer) {
    // Names only at this stage: the balances are left for the moment when a choice needs them.
    individusItem_ = outil_->IndividusItem(type_, ItemCourant(), false);
    // Two lists are kept: individusItem_ holds the individuals of the item, and liste_ those that
    // will be handed over for deletion. They are the same until a balance choice narrows the
    // second.
    liste_ = individusItem_;
    chargerIndividus(ConditionIndividusItem(type_, ItemCourant()), false);
  } else {
    // When the individuals are kept, or nothing is chosen yet, the list to delete must be empty
    // too and not just the grid. The condition "1 = 2" is never true, which leaves the blank row
    // alone.
    liste_.clear();
    chargerIndividus(S(" where 1 = 2"), false);
  }
}

void TFormSuppression::ChoixSoldeChange() {
  const TChoixSolde choix = choixSolde();
  // Taking everyone needs no balance, so this choice goes back to the whole list without computing
  // anything.
  if (choix == TChoixSolde::Tous || choix == TChoixSolde::Aucun) {
    liste_ = individusItem_;
    remplirIndividus(liste_, itemSoldes_ == ItemCourant());
    return;
  }
  // Once per item.
  if (itemSoldes_ != ItemCourant()) {
    individusItem_ = outil_->IndividusItem(type_, ItemCourant(), true);
    itemSoldes_ = ItemCourant();
  }
  // The filter starts from individusItem_ and not from the list already narrowed. With balances of
  // 0, 20 and -15, choosing the creditors keeps 20; going on to the debtors then keeps -15, where
  // filtering the previous result would leave nobody.
  liste_ = TOutilSuppression::Filtrer(individusItem_, choix);
  remplirIndividus(liste_, true);
}

void TFormSuppression::SansIndividusClick() {
  const bool regime = type_ == TTypeItem::regime;
  // The designations are shown for confirmation before anything is deleted.
  ResultTable table(QStringList{S("designation")});
  for (const QString& d : outil_->ItemsSansIndividus(type_)) table.addRow({d});
  // Any way out of the confirmation other than OK leaves the rows untouched.
  if (TFRichEditInfo::ConfirmerDataset(table, regime ? S("Régimes sans individus") : S("Division sans individus"),
                                       regime ? S("Confirmer la suppression de ces régimes ? ")
                                              : S("Confirmer la suppression de ces divisions ? ")) != ModalResult::mrOk)
    return;
  // Only the kind is passed on, not the names just shown: the tool looks for the empty regimes or
  // divisions itself when it deletes.
  outil_->SupprimerItemsSansIndividus(type_);
  chargerItems();
}

void TFormSuppression::SupprimerClick() {
  switch (type_) {
  case TTypeItem::noType:
    return;
  case TTypeItem::mouvement:
    if (!FrameMouvements->ContientMouvements()) return;
    // The frame deletes its own selected movement; its content is read again only when it reports
    // that something went.
    if (FrameMouvements->SupprimerMouvement()) FrameMouvements->Load(IndividuCourant(), 6);
    return;
  case TTypeItem::individu: {
    const int id = IndividuCourant();
    if (!id) return;
    // The name is read before the deletion, while the row still exists. The cell is present
    // because the blank row, which lacks it, was turned away by the test on the id.
    const QString nom = GridIndividus->item(GridIndividus->currentRow(), 1)->text();
    // Only the deleted row is taken out, so the list is not read again and the user keeps his
    // place in it.
    if (outil_->SupprimerIndividu(id, nom)) GridIndividus->removeRow(GridIndividus->currentRow());
    return;
  }
  case TTypeItem::regime:
  case TTypeItem::division: {
    const int item = ItemCourant();
    if (!item) return;
    // Wrapped so that both a result and an error can be dealt with in one place. liste_ goes by
    // reference, and those deleted leave it even when the call ends in an error, for instance when
    // other individuals remain in the division. The grid is then filled from what is left, and the
    // error goes on to the slot's handler.
    const bool supprime = [&] {
      try {
        return outil_->SupprimerRegimeDivision(type_, item, DesignationCourante(), choixIndividus(), choixSolde(), liste_);
      } catch (...) {
        remplirIndividus(liste_, itemSoldes_ == item);
        throw;
      }
    }();
    // False means that the user stopped the deletion at one of the questions; his choices stay as
    // they were for another try.
    if (!supprime) return;
    // The choice to delete individuals must not stay armed for the next item. It is cleared before
    // chargerItems, because the reload reads it through itemChange, and as in itemChange the
    // exclusivity has to be lifted first.
    groupeIndividus_->setExclusive(false);
    RadioSupprimerIndividus->setChecked(false);
    RadioGarderIndividus->setChecked(false);
    groupeIndividus_->setExclusive(true);
    chargerItems();
    return;
  }
  case TTypeItem::BADGE_JETABLE:
    if (outil_->SupprimerBadgesJetables(ItemCourant(), DesignationCourante())) chargerItems();
    return;
  default:
    // The id is not tested here: SupprimerItem answers false for the blank row, and the list is
    // read again only after a real deletion.
    if (outil_->SupprimerItem(type_, ItemCourant(), DesignationCourante())) chargerItems();
    return;
  }
}

// ---------------------------------------------------------------- TDeleteIndividuForm

TDeleteIndividuForm::TDeleteIndividuForm(QWidget* parent)
    : TFormModale(parent), individus_(std::make_unique<DatasetListBox>()) {
  setObjectName(S("DeleteIndividuForm"));
  setWindowTitle(S("Supprimer des individus"));
  // This is the column on which the selection's SQL condition is built, and SupprimerClick passes
  // that condition on as it stands.
  individus_->Fieldname = S("id");
  individus_->FieldLabel = S("Individus");
  FrameIndividus = nomme(new TSelectMultipleIndividuFrame(*individus_, this), "FrameIndividus");
  ButtonSupprimer = NamedPushButton(this, "ButtonSupprimer", S("Supprimer tous les individus sélectionnés"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FrameIndividus, 1);
  layout->addLayout(ligneBoutons({ButtonSupprimer, ButtonFermer}));
  resize(460, 420);
  connect(ButtonSupprimer, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  // Deleting individuals is the individual's file's deletion right.
  ButtonSupprimer->setEnabled(DroitAccorde(DomaineFicheIndiv, ActionDroit::Supprimer));
}

TDeleteIndividuForm::~TDeleteIndividuForm() = default;

void TDeleteIndividuForm::SupprimerClick() {
  // A named object and not a bare call: it lives to the end of the method, so the question and the
  // deletion both fall within its scope.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Supprimer);  // before the question
  TZylClientDataSet requete;
  lier(requete);
  // The deletion receives a condition and not a list of ids, so the individuals are those that
  // meet it when the deletion runs.
  SupprimerIndividusDefinitivement(requete, individus_->GetSQLCondition(false));
}

// ---------------------------------------------------------------- movements, passages

TFormDeletePeriode::TFormDeletePeriode(bool passages, QWidget* parent) : TFormModale(parent), passages_(passages) {
  // One class serves two tools. The flag chooses the texts and the date column here, and the
  // function called in SupprimerClick.
  setObjectName(passages ? S("FormDeletePassage") : S("FormDeleteMouv"));
  setWindowTitle(passages ? S("Supprimer des passages ") : S("Supprimer des mouvements "));
  LabelNote = nomme(new QLabel(passages ? NoteSuppressionPassages() : NoteSuppressionMouvements(), this), "LabelNote");
  // The notes contain Windows line ends; they are reduced to the single line feed that a QLabel
  // uses to break a line.
  LabelNote->setText(LabelNote->text().replace(S("\r\n"), S("\n")));
  LabelNote->setStyleSheet(S("color: red;"));
  Periode = nomme(new TZylDateBetweenPanel(this), "Periode");
  Periode->FieldLabel = S("Période");
  Periode->Fieldname = passages ? S("jour") : S("date_encaissement");
  ButtonSupprimer = NamedPushButton(this, "ButtonSupprimer", S("Supprimer"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelNote);
  layout->addWidget(Periode);
  layout->addStretch(1);
  layout->addLayout(ligneBoutons({ButtonSupprimer, ButtonFermer}));
  connect(ButtonSupprimer, &QPushButton::clicked, this, GuardedSlot([this] { SupprimerClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  // A tool of the "Utilitaires": their right.
  ButtonSupprimer->setEnabled(FonctionAccordee(FonctionOutils));
}

TFormDeletePeriode::~TFormDeletePeriode() = default;

void TFormDeletePeriode::SupprimerClick() {
  // The button was enabled or not when the window was built. The right is asked again at the
  // click, so that the deletion does not depend on that earlier state.
  ExigerDroitFonction(FonctionOutils);  // before the question
  TZylClientDataSet requete;
  lier(requete);
  const QString texte = Periode->GetSelectionLabel(QString());
  // The two bounds are read once, together with the text that names them, so the question and the
  // deletion speak of the same period.
  const DateTime debut = Periode->EditDebut()->Date(), fin = Periode->EditFin()->Date();
  const bool fait = passages_ ? SupprimerPassagesPeriode(requete, texte, debut, fin)
                              : SupprimerMouvementsPeriode(requete, texte, debut, fin);
  // After movements are deleted the focus goes to the closing button, so pressing space closes the
  // window and does not start the deletion again.
  if (fait && !passages_) ButtonFermer->setFocus();
}

// ---------------------------------------------------------------- cafeteria

TFResetPMCafet::TFResetPMCafet(QWidget* parent)
    : TFormModale(parent), etablissements_(std::make_unique<TZylClientDataSet>()),
      divisions_(std::make_unique<TZylClientDataSet>()), regimes_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(S("FResetPMCafet"));
  setWindowTitle(S("Remise à zéro comptes cafétéria"));
  FrameEtablissements = nomme(new TFrameSelect(this), "FrameEtablissements");
  FrameDivisions = nomme(new TFrameSelect(this), "FrameDivisions");
  FrameRegimes = nomme(new TFrameSelect(this), "FrameRegimes");
  CheckBoxEleve = nomme(new QCheckBox(S("Elève"), this), "CheckBoxEleve");
  CheckBoxCommensal = nomme(new QCheckBox(S("Commensal"), this), "CheckBoxCommensal");
  // Both statuses start ticked, so the reset covers pupils and staff guests unless one of the
  // boxes is cleared.
  CheckBoxEleve->setChecked(true);
  CheckBoxCommensal->setChecked(true);
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", S("Executer"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  struct Cadre {
    TFrameSelect* frame;
    TZylClientDataSet* ds;
    const char *table, *champ, *libelle;
  };
  // The three selections differ only in their table, field and label, and are set up by one loop.
  // Each dataset must be bound before it is opened, and opened before its frame is initialised
  // from it.
  for (const Cadre& c : {Cadre{FrameEtablissements, etablissements_.get(), "ETABLISSEMENT", "ETABLISSEMENT", "Etablissement"},
                         Cadre{FrameDivisions, divisions_.get(), "DIVISION", "DIVISION", "Division"},
                         Cadre{FrameRegimes, regimes_.get(), "REGIME", "REGIME", "Régime"}}) {
    lier(*c.ds);
    c.ds->OpenSQL(RequeteListeReference(S(c.table)));
    c.frame->Initialiser(*c.ds, S(c.champ), S(c.libelle));
  }
  auto* statuts = new QHBoxLayout;
  statuts->addWidget(CheckBoxEleve);
  statuts->addWidget(CheckBoxCommensal);
  statuts->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FrameEtablissements);
  layout->addWidget(FrameDivisions);
  layout->addWidget(FrameRegimes);
  layout->addLayout(statuts);
  layout->addStretch(1);
  layout->addLayout(ligneBoutons({ButtonExecuter, ButtonFermer}));
  setMinimumWidth(380);
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedSlot([this] { ExecuterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  // A tool of the "Utilitaires": their right.
  ButtonExecuter->setEnabled(FonctionAccordee(FonctionOutils));
}

TFResetPMCafet::~TFResetPMCafet() = default;

QString TFResetPMCafet::Where() const {
  // The three conditions are plain strings, so the compiler would not notice two of them
  // exchanged: their order has to stay establishment, division, regime. The two statuses that
  // follow have the same constraint, pupil first. The method changes nothing, so it can be called
  // at any time to see what the reset would cover.
  return WhereResetCafeteria({FrameEtablissements->GetSQLCondition(false), FrameDivisions->GetSQLCondition(false),
                              FrameRegimes->GetSQLCondition(false)},
                             CheckBoxEleve->isChecked(), CheckBoxCommensal->isChecked());
}

void TFResetPMCafet::ExecuterClick() {
  ExigerDroitFonction(FonctionOutils);  // before the question
  TZylClientDataSet requete;
  lier(requete);
  // The condition is built at the click, from the selections as they are at that moment.
  ResetPorteMonnaieCafeteria(requete, Where());
}

// ---------------------------------------------------------------- photos

TFormPhotosPath::TFormPhotosPath(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FormPhotosPath"));
  setWindowTitle(S("Dossier photos"));
  Memo = nomme(new QPlainTextEdit(this), "Memo");
  Memo->setReadOnly(true);
  Memo->setPlainText(S("Modifier, dans la base de données, le chemin d'accès aux photos des individus.\n"
                       "Renseigner le dossier où se trouvent maintenant physiquement les photos, puis recommencer pour "
                       "chaque ancien dossier.\n"
                       "Exemple : ancien dossier C:\\VarnokeCSv2\\Photos, nouveau dossier \\\\serveur\\VarnokeCSv2\\Photos"));
  Memo->setMaximumHeight(90);
  EditAncien = nomme(new QLineEdit(this), "EditAncien");
  ButtonLister = NamedPushButton(this, "ButtonLister", S("..."));
  ListeDossiers = nomme(new QListWidget(this), "ListeDossiers");
  EditNouveau = nomme(new QLineEdit(this), "EditNouveau");
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", S("Executer"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* champs = new QGridLayout;
  champs->addWidget(new QLabel(S("Ancien dossier"), this), 0, 0);
  champs->addWidget(EditAncien, 0, 1);
  champs->addWidget(ButtonLister, 0, 2);
  champs->addWidget(ListeDossiers, 1, 1, 1, 2);
  champs->addWidget(new QLabel(S("Nouveau dossier"), this), 2, 0);
  champs->addWidget(EditNouveau, 2, 1, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo);
  layout->addLayout(champs, 1);
  layout->addLayout(ligneBoutons({ButtonExecuter, ButtonFermer}));
  resize(560, 420);
  connect(ButtonLister, &QPushButton::clicked, this, GuardedSlot([this] { ListerClick(); }));
  // The old folder is the highlighted one, reached by a key as by a click.
  connect(ListeDossiers, &QListWidget::itemSelectionChanged, this, [this] {
    // An empty selection leaves the field alone, so a folder typed by hand is not wiped. The list
    // is only a help: the field is what ExecuterClick reads.
    const QList<QListWidgetItem*> choisis = ListeDossiers->selectedItems();
    if (!choisis.isEmpty()) EditAncien->setText(choisis.first()->text());
  });
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedSlot([this] { ExecuterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  // A tool of the "Utilitaires": their right.
  ButtonExecuter->setEnabled(FonctionAccordee(FonctionOutils));
}

TFormPhotosPath::~TFormPhotosPath() = default;

void TFormPhotosPath::ListerClick() {
  TZylClientDataSet requete;
  lier(requete);
  // Cleared first, so pressing the button again gives a fresh list and no duplicates.
  ListeDossiers->clear();
  ListeDossiers->addItems(DossiersPhotosCandidats(requete));
}

void TFormPhotosPath::ExecuterClick() {
  ExigerDroitFonction(FonctionOutils);  // before anything is rewritten
  TZylClientDataSet requete;
  lier(requete);
  // Both folders are passed on exactly as typed. Nothing is trimmed or checked here.
  ReecrireDossierPhotos(requete, EditAncien->text(), EditNouveau->text());
}

// ---------------------------------------------------------------- homonyms

TFormDeleteDivisionHomonyme::TFormDeleteDivisionHomonyme(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FormDeleteDivisionHomonyme"));
  setWindowTitle(S("Supprime homonymie sur les divisions"));
  LabelExplication = nomme(
      new QLabel(S("Les divisions sans individus sont d'abord supprimées.\nDes divisions homonymes ayant des "
                   "individus, une seule est conservée : les individus, les accès, les suspensions et les produits "
                   "des autres lui sont rattachés."),
                 this),
      "LabelExplication");
  LabelExplication->setWordWrap(true);
  Memo = nomme(new QPlainTextEdit(this), "Memo");
  Memo->setReadOnly(true);
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", S("Exécuter"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LabelExplication);
  layout->addWidget(Memo, 1);
  layout->addLayout(ligneBoutons({ButtonExecuter, ButtonFermer}));
  resize(460, 360);
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedSlot([this] { ExecuterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  // A tool of the "Utilitaires": their right.
  ButtonExecuter->setEnabled(FonctionAccordee(FonctionOutils));
}

TFormDeleteDivisionHomonyme::~TFormDeleteDivisionHomonyme() = default;

void TFormDeleteDivisionHomonyme::ExecuterClick() {
  ExigerDroitFonction(FonctionOutils);
  // Replaces the report of an earlier run, so the memo holds the heading and the divisions of this
  // run alone.
  Memo->setPlainText(S("Divisions en homonymie traitées"));
  TZylClientDataSet requete;
  lier(requete);
  // The merge is called once, before the first turn of the loop: the names appear when the whole
  // work is over and are no sign of progress. If it raises, the memo keeps its heading without
  // names.
  for (const QString& d : FusionnerDivisionsHomonymes(requete)) Memo->appendPlainText(d);
}

// ---------------------------------------------------------------- scholarships

TDeletetraiteBourseForm::TDeletetraiteBourseForm(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("DeletetraiteBourseForm"));
  setWindowTitle(S("Suppression du traitement des bourses"));
  FrameIndividus = nomme(new TFrameSelectIndivListBoxEtabDivisionRegime(this), "FrameIndividus");
  Periode = nomme(new TZylDateBetweenPanel(this), "Periode");
  Periode->FieldLabel = S("Période");
  Periode->Fieldname = S("DATE_ENCAISSEMENT");
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", S("Executer"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FrameIndividus, 1);
  layout->addWidget(Periode);
  layout->addLayout(ligneBoutons({ButtonExecuter, ButtonFermer}));
  resize(620, 480);
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedSlot([this] { ExecuterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  // A tool of the "Utilitaires": their right.
  ButtonExecuter->setEnabled(FonctionAccordee(FonctionOutils));
}

TDeletetraiteBourseForm::~TDeletetraiteBourseForm() = default;

void TDeletetraiteBourseForm::ExecuterClick() {
  ExigerDroitFonction(FonctionOutils);  // before the question
  TZylClientDataSet requete;
  lier(requete);
  // The condition narrows the individuals and the two dates narrow the period. The dates are
  // passed as values, not through the panel's own SQL condition.
  AnnulerTraitementBourses(requete, FrameIndividus->GetSQLCondition(false), Periode->EditDebut()->Date(),
                           Periode->EditFin()->Date());
}

// ---------------------------------------------------------------- guardians

TFormResponsablesCopie::TFormResponsablesCopie(QWidget* parent) : TFormModale(parent) {
  setObjectName(S("FormResponsablesCopie"));
  setWindowTitle(S("Copier responsables"));
  CheckBoxBourse = nomme(new QCheckBox(S("Responsable vers responsable bourse"), this), "CheckBoxBourse");
  CheckBoxPrelevement =
      nomme(new QCheckBox(S("Responsable vers responsable prélèvements"), this), "CheckBoxPrelevement");
  CheckBoxNonRenseignes = nomme(new QCheckBox(S("Que les responsables non renseignés"), this), "CheckBoxNonRenseignes");
  ButtonCopier = NamedPushButton(this, "ButtonCopier", S("Copier"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CheckBoxBourse);
  layout->addWidget(CheckBoxPrelevement);
  layout->addWidget(CheckBoxNonRenseignes);
  layout->addStretch(1);
  layout->addLayout(ligneBoutons({ButtonCopier, ButtonFermer}));
  connect(ButtonCopier, &QPushButton::clicked, this, GuardedSlot([this] { CopierClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  // It changes the individuals' files: the file's change right.
  ButtonCopier->setEnabled(DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier));
}

TFormResponsablesCopie::~TFormResponsablesCopie() = default;

void TFormResponsablesCopie::CopierClick() {
  // Held until the method returns, so that the whole copy is made under the right to change
  // individuals' files.
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  TZylClientDataSet requete;
  lier(requete);
  // The direct-debit choice goes before the scholarship one, the reverse of their order on screen.
  // All three arguments are booleans, so exchanging them would compile and copy to the wrong
  // guardian.
  CopierResponsables(requete, CheckBoxPrelevement->isChecked(), CheckBoxBourse->isChecked(),
                     CheckBoxNonRenseignes->isChecked());
}

// ---------------------------------------------------------------- history

TFViderTableHistorique::TFViderTableHistorique(QWidget* parent)
    : TFormModale(parent), requete_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(S("FViderTableHistorique"));
  setWindowTitle(S("Vidage des tables historiques"));
  lier(*requete_);
  auto* cases = new QGridLayout;
  int n = 0;
  // The boxes and the counts are added in the order of TablesHistorique, and that shared index is
  // the only link between them. Recompter and ExecuterClick both rely on it, so a box must not be
  // added or left out on one side alone.
  for (const TTableHistorique& t : TablesHistorique()) {
    auto* c = new QCheckBox(t.Libelle, this);
    c->setObjectName(S("CheckBox") + t.Table);
    auto* l = new QLabel(S("0"), this);
    l->setObjectName(S("Label") + t.Table);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Cases << c;
    Comptes << l;
    cases->addWidget(c, n, 0);
    cases->addWidget(l, n, 1);
    ++n;
  }
  EditDate = nomme(new TZyldateEdit(this), "EditDate");
  EditDate->SetDate(DateTime::today());
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", S("Executer"));
  ButtonFermer = NamedPushButton(this, "ButtonFermer", S("Fermer"));
  auto* date = new QHBoxLayout;
  date->addWidget(new QLabel(S("Jusqu'au"), this));
  date->addWidget(EditDate);
  date->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(cases);
  layout->addLayout(date);
  layout->addStretch(1);
  layout->addLayout(ligneBoutons({ButtonExecuter, ButtonFermer}));
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedSlot([this] { ExecuterClick(); }));
  connect(ButtonFermer, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrOk); });
  // The tools' right, as the tools window's other deletions.
  ButtonExecuter->setEnabled(FonctionAccordee(FonctionOutils));
}

TFViderTableHistorique::~TFViderTableHistorique() = default;

void TFViderTableHistorique::showEvent(QShowEvent* event) {
  TFormModale::showEvent(event);
  // The counts are taken each time the window is shown, not when it is built, so they do not go
  // stale while it is hidden.
  Recompter();
}

void TFViderTableHistorique::Recompter() {
  const QList<TTableHistorique>& tables = TablesHistorique();
  for (int i = 0; i < tables.size(); ++i) {
    Comptes[i]->setText(CompterTableHistorique(*requete_, tables[i].Table));
    // A table the database lacks has nothing to empty.
    bool existe = false;
    // A failed test counts as a missing table. The dataset is closed before it goes on to the next
    // one, so that one absent table does not prevent the others from being counted.
    try {
      existe = TableHistoriqueExiste(*requete_, tables[i].Table);
    } catch (const std::exception&) {
      requete_->Close();
    }
    // Unticking matters as much as disabling: ExecuterClick looks only at whether a box is ticked,
    // and a disabled box can still be.
    if (!existe) Cases[i]->setChecked(false);
    Cases[i]->setEnabled(existe);
  }
}

void TFViderTableHistorique::ExecuterClick() {
  ExigerDroitFonction(FonctionOutils);  // before anything is deleted
  // Positions in TablesHistorique are passed, not table names. With the first and third boxes
  // ticked the list is 0, 2.
  QList<int> cochees;
  for (int i = 0; i < Cases.size(); ++i)
    if (Cases[i]->isChecked()) cochees << i;
  // Some of the tables may already be empty when one of them fails. The counts are refreshed
  // before the error is passed on, so the window shows what is really left.
  try {
    ViderTablesHistorique(*requete_, cochees, EditDate->Date());
  } catch (...) {
    Recompter();
    throw;
  }
  Recompter();
  // Reached only when the emptying has succeeded, as the handler above throws again.
  AfficheMessage(S("Vidage terminé"));
}

// ---------------------------------------------------------------- family-quotient frame

TQuotientFamililaUtils_Frame::TQuotientFamililaUtils_Frame(QWidget* parent)
    : QFrame(parent), requete_(std::make_unique<TZylClientDataSet>()) {
  setObjectName(S("QuotientFamililaUtils_Frame1"));
  lier(*requete_);
  auto* titre = new QLabel(S("Mettre à jour la tranche et/ou le montant sur les passages du trimestre courant"), this);
  QFont f = titre->font();
  f.setBold(true);
  titre->setFont(f);
  auto* nota = new QLabel(S("Nota : Seules les passages des individus qui ont un régime OGIL sont traités"), this);
  EditTarifBaseTicket = nomme(new QLineEdit(this), "EditTarifBaseTicket");
  CheckBoxSelectIndiv = nomme(new QCheckBox(S("Sélectionner des individus"), this), "CheckBoxSelectIndiv");
  FrameIndividus = nomme(new TFrameSelectIndivListBoxEtabDivisionRegime(this), "FrameIndividus");
  FrameIndividus->EditExemple->setText(S("individu.quotient_familial =  7"));
  // Hidden to agree with its box, which starts unticked; the connection below then shows it or
  // hides it as the box changes.
  FrameIndividus->hide();
  CheckBoxTranches = nomme(new QCheckBox(S("Quotient familial des passages"), this), "CheckBoxTranches");
  CheckBoxMontants = nomme(
      new QCheckBox(S("Montant des passages en fonction du QF (Tranche J non interne ou autres tranches)"), this),
      "CheckBoxMontants");
  CheckBoxTranches->setChecked(true);
  CheckBoxMontants->setChecked(true);
  CheckBoxFromDate = nomme(new QCheckBox(S("Depuis le "), this), "CheckBoxFromDate");
  DateEditDebut = nomme(new TZyldateEdit(this), "DateEditDebut");
  DateEditDebut->SetDate(DateTime::today());
  CheckBoxTrimCourant = nomme(new QCheckBox(S("Sur le trimestre courant"), this), "CheckBoxTrimCourant");
  // Ticked before the two boxes are connected, so the pair starts out with exactly one ticked. The
  // handlers below keep that state but would not create it.
  CheckBoxFromDate->setChecked(true);
  ButtonExecuter = NamedPushButton(this, "ButtonExecuter", S(">>  Executer"));

  auto* tarif = new QHBoxLayout;
  tarif->addWidget(new QLabel(S("Tarif de base au ticket"), this));
  tarif->addWidget(EditTarifBaseTicket);
  tarif->addStretch(1);
  auto* periode = new QHBoxLayout;
  periode->addWidget(CheckBoxFromDate);
  periode->addWidget(DateEditDebut);
  periode->addWidget(CheckBoxTrimCourant);
  periode->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(titre);
  layout->addWidget(nota);
  layout->addLayout(tarif);
  layout->addWidget(CheckBoxSelectIndiv);
  layout->addWidget(FrameIndividus, 1);
  layout->addWidget(CheckBoxTranches);
  layout->addWidget(CheckBoxMontants);
  layout->addLayout(periode);
  layout->addLayout(ligneBoutons({ButtonExecuter}));

  // The two period boxes: one ticked, the other not.
  connect(CheckBoxFromDate, &QCheckBox::toggled, this, [this](bool on) {
    // The comparison is what ends the exchange. Ticking the quarter box finds this one ticked too
    // and clears it; this handler then runs with false, sees the other box ticked, which already
    // differs, and stops. Clearing a box ticks the other, so there is never a run without a
    // period.
    if (CheckBoxTrimCourant->isChecked() == on) CheckBoxTrimCourant->setChecked(!on);
  });
  connect(CheckBoxTrimCourant, &QCheckBox::toggled, this, [this](bool on) {
    if (CheckBoxFromDate->isChecked() == on) CheckBoxFromDate->setChecked(!on);
  });
  // Changing the date implies that it is to be used, so the box "Depuis le" is ticked, which
  // clears the quarter.
  connect(DateEditDebut, &QDateEdit::dateChanged, this, [this] { CheckBoxFromDate->setChecked(true); });
  // Picking the date already shown sends no dateChanged. The closing of the calendar covers that
  // case, so the choice still counts.
  DateEditDebut->OnCloseUp = [this] { CheckBoxFromDate->setChecked(true); };
  connect(CheckBoxSelectIndiv, &QCheckBox::toggled, FrameIndividus, &QWidget::setVisible);
  connect(ButtonExecuter, &QPushButton::clicked, this, GuardedSlot([this] { ExecuterClick(); }));
  // A tool of the "Utilitaires": their right.
  ButtonExecuter->setEnabled(FonctionAccordee(FonctionOutils));
}

TQuotientFamililaUtils_Frame::~TQuotientFamililaUtils_Frame() = default;

void TQuotientFamililaUtils_Frame::Preparer() {
  // The constructor leaves the price field empty: this has to be called before the frame is used,
  // to read the recorded ticket price and the base amount. The price is then shown with two
  // decimals.
  TQuotientFamilialOutil outil(*requete_);
  prix_ = outil.PrixTicketEnregistre();
  montant_ = outil.MontantBase();
  EditTarifBaseTicket->setText(prix_.toLocaleString(2, false));
}

void TQuotientFamililaUtils_Frame::ExecuterClick() {
  ExigerDroitFonction(FonctionOutils);  // before the questions
  TQuotientFamilialOutil outil(*requete_);
  // The price goes as typed text, both to the confirmation and to the run. A refusal ends here,
  // before any option is read.
  if (!outil.Confirmer(EditTarifBaseTicket->text())) return;
  TOptionsQuotientFamilial options;
  options.Tranches = CheckBoxTranches->isChecked();
  options.Montants = CheckBoxMontants->isChecked();
  options.Depuis = CheckBoxFromDate->isChecked();
  options.Date = DateEditDebut->Date();
  // The condition is taken only while the box is ticked. A selection made and then hidden again
  // stays in the frame but no longer restricts the run.
  if (CheckBoxSelectIndiv->isChecked()) options.Condition = FrameIndividus->GetSQLCondition(false);
  outil.Executer(EditTarifBaseTicket->text(), options);
}

// ---------------------------------------------------------------- registry

namespace {

// Deletions go through the tool while it is open.
class SuppressionOuverte : public QObject {
public:
  // The object is a child of the window, so Qt deletes it with the window. The flag thus follows
  // the window's life and not its visibility: it is set as soon as the window is created and falls
  // when it is destroyed, with no closing handler to remember.
  explicit SuppressionOuverte(QObject* fenetre) : QObject(fenetre) { SuppressionEnCours = true; }
  ~SuppressionOuverte() override { SuppressionEnCours = false; }
};

template <class F>
void enregistrer(const char* classe) {
  // Registers a window that needs nothing but its own constructor. The factory ignores its two
  // numbers and builds F without a parent, so F must be constructible without arguments. The
  // string is the name under which the window is asked for and has to match it exactly; the
  // compiler cannot check that it goes with F.
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  f.Creer = [](int, int) -> QWidget* { return new F; };
  EnregistrerClasseFenetre(QString::fromLatin1(classe), std::move(f));
}

}  // namespace

void EnregistrerFenetresOutils() {
  // The deletion window does not go through the template because its factory does one thing more:
  // it attaches the object that raises the flag. That object is not stored anywhere, as the window
  // owns it.
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  f.Creer = [](int, int) -> QWidget* {
    auto* w = new TFormSuppression;
    new SuppressionOuverte(w);
    return w;
  };
  EnregistrerClasseFenetre(S("TFormSuppression"), std::move(f));
  // A new tool window has to be added to this list, or the registry cannot create it by name. The
  // family-quotient frame is not here: it is a frame to be placed in another window and not a
  // dialog.
  enregistrer<TDeleteIndividuForm>("TDeleteIndividuForm");
  enregistrer<TFormDeleteMouv>("TFormDeleteMouv");
  enregistrer<TFormDeletePassage>("TFormDeletePassage");
  enregistrer<TFResetPMCafet>("TFResetPMCafet");
  enregistrer<TFormPhotosPath>("TFormPhotosPath");
  enregistrer<TFormDeleteDivisionHomonyme>("TFormDeleteDivisionHomonyme");
  enregistrer<TDeletetraiteBourseForm>("TDeletetraiteBourseForm");
  enregistrer<TFormResponsablesCopie>("TFormResponsablesCopie");
  enregistrer<TFViderTableHistorique>("TFViderTableHistorique");
}

// ---------------------------------------------------------------- the repairs

void LancerVerificationAides() {
  ExigerDroitFonction(FonctionOutils);  // before the year and quarter are asked
  TZylClientDataSet requete;
  lier(requete);
  // The check knows nothing of windows: it asks for its numbers through the first callback and
  // shows its rows through the second. The dataset is local and lives until the call returns,
  // which covers both.
  VerifierAidesTrimestre(
      requete, [](const QString& caption, const QString& label) { return SaisirEntier(caption, label); },
      [](DataSet& lignes, const QString& caption, const QString& message) {
        AfficherResultatDataset(lignes, caption, message);
      });
}

void LancerMajRemisesOrdre(DateTime depuis, QPlainTextEdit* memo) {
  TZylClientDataSet requete;
  lier(requete);
  TMajRemisesOrdre maj(requete);
  // The memo is optional, hence the test before each use. It is emptied before the run, so the
  // lines of an earlier one cannot be taken for those of this one.
  if (memo) memo->clear();
  QStringList lignes;
  try {
    lignes = maj.Executer(depuis);
  } catch (...) {
    if (memo) memo->setPlainText(lignes.join(QLatin1Char('\n')));
    throw;
  }
  if (memo) memo->setPlainText(lignes.join(QLatin1Char('\n')));
  // The closing step comes after the memo is filled, and only after a run without error. It
  // receives afficherLignes as its means of showing the result, and the time at which the run
  // ended.
  TerminerMajRemisesOrdre(lignes, afficherLignes, DateTime::now());
}

void LancerMajRemisesOrdreTrimestreCourant() {
  ExigerDroitFonction(FonctionOutils);  // before the run, which keeps its own errors
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The guard gives the cursor back on each way out, an error included. Without it a failed run
  // would leave the whole program with the hourglass.
  const auto fin = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  MajRemisesOrdreTrimestreCourant(
      [](const QStringList& lignes, const QString& caption, const QString& message) {
        // Override cursors are stacked, so each set needs its own restore. The wait cursor is
        // taken off while the result window waits for the user, then put back for the rest of the
        // run, which leaves the guard exactly one to remove.
        QApplication::restoreOverrideCursor();
        afficherLignes(lignes, caption, message);
        QApplication::setOverrideCursor(Qt::WaitCursor);
      },
      DateTime::now());
}

void LancerVerificationTranches(bool trancheJ) {
  VerifierTranches(trancheJ, [](DataSet& lignes, const QString& caption, const QString& message) {
    // The caption is completed here, so the check gives only its own part and the window's title
    // also says what the rows are: individuals with a wrong quotient.
    AfficherResultatDataset(lignes, caption + S(" - Individus avec mauvais quotient"), message);
  });
}

void LancerReportOgilTrimestre() {
  // The carry-over has no window and asks for no choice here, so this check of the right is the
  // only step before it starts.
  ExigerDroitFonction(FonctionOutils);
  ReporterOgilTrimestre();
}

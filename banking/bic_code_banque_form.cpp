/*
 * Runs a modal window of three stacked pages over one table of bank codes: the searchable list,
 * the entry of one row, and the import of a text file. The rows stay in the dataset behind table_,
 * which also does the writing, while model_ shows that dataset in the grid and the handlers turn
 * clicks into calls on table_. Grid and dataset share a current row, on which editing, deletion
 * and the one-row guardians' update act, so the two must stay in step. Changes may stay pending
 * until Valider or Annuler, and done() settles what is left on closing.
 */
#include "banking/bic_code_banque_form.h"
#include "app/session/droits_actions.h"
#include "banking/bic_data_module.h"
#include "foundation/common/constants.h"
#include "foundation/common/iban.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/bank_edits.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/ligne_courante.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/help_bic_frame.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "platform/base/errors.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/push_button.h"
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QGridLayout>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace {
// The parent owns the field, so callers keep a bare pointer and never delete it. The fixed width
// stops the layouts from stretching it.
QLineEdit* edition(QWidget* parent, const char* nom, int largeur) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(nom));
  e->setFixedWidth(largeur);
  return e;
}

QPushButton* fleche(QWidget* parent, const char* nom) {
  QPushButton* b = NamedPushButton(parent, nom, QStringLiteral(">"));
  b->setFixedWidth(30);
  return b;
}

// The same names serve as the model's columns, the search key and the fields read for editing, so
// a sort started from a title and one started from a search name the column alike.
const QString ChampBanque = QStringLiteral("CODE_BANQUE");
const QString ChampGuichet = QStringLiteral("CODE_GUICHET");
const QString ChampBIC = QStringLiteral("BIC");
}  // namespace

// Read from the workstation's settings at each call, not kept. An empty value means that no site
// is set, and construireTable then hides the button and its label.
QString TBICCodeBanqueForm::UrlCalculIBAN() { return ReglagePoste(QStringLiteral("Banque"), QStringLiteral("UrlCalculIBAN")); }

// table_ is made in the initialiser list because construireTable gives its dataset to the model,
// so the table must exist before any page is built.
TBICCodeBanqueForm::TBICCodeBanqueForm(QWidget* parent)
    : TFormModale(parent), table_(std::make_unique<TBICCodeBanque>()) {
  setObjectName(QStringLiteral("BICCodeBanqueForm"));
  setWindowTitle(QStringLiteral("Liste des codes BIC"));
  construireMenus();
  Pages = new QStackedWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  construireTable();
  construireSaisie();
  construireImport();
  // The first page added to a QStackedWidget becomes the current one, so the window opens on the
  // list. Pages also becomes the parent of the three panels, which were created without one.
  Pages->addWidget(PanelTable);
  Pages->addWidget(GroupBoxchangeBIC);
  Pages->addWidget(GroupBoxImport);
  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(MainMenu1);
  layout->addWidget(Pages);
  resize(1000, 580);
  // Comes after the menus and the three pages, since it connects and disables widgets and actions
  // that those builders create.
  relier();
  // RecNo counts from 1 and the grid's rows from 0, so record 1 is row 0. An empty table has no
  // row to select.
  if (table_->Table().RecordCount() > 0) RxDBGrid1->selectRow(table_->Table().RecNo() - 1);
}

// The menu bar: the guardians' BIC update and the file import and export.
void TBICCodeBanqueForm::construireMenus() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  // The actions are kept in members because relier connects them later and turns off those that
  // need the right.
  majMenu_ =
      MainMenu1->addAction(QStringLiteral("Mettre à jour le BIC des responsables qui ont le même code banque et guichet"));
  majMenu_->setObjectName(QStringLiteral("MajBICResponsables1"));
  QMenu* fichiers = MainMenu1->addMenu(QStringLiteral("- Import / Export"));
  importer_ = fichiers->addAction(QStringLiteral("Importer un fichier"));
  importer_->setObjectName(QStringLiteral("Importerunfichier1"));
  exporter_ = fichiers->addAction(QStringLiteral("Exporter vers un fichier"));
  exporter_->setObjectName(QStringLiteral("Exporterversunfichier1"));
}

// The first page: the searches, the grid and its popup menu, the row buttons
// and, on the right, the duplicate lists, the guardians' update and the
// IBAN calculator's site.
void TBICCodeBanqueForm::construireTable() {
  PanelTable = new QWidget;
  PanelTable->setObjectName(QStringLiteral("PanelTable"));
  auto* note = new QLabel(QStringLiteral("! : Cliquer sur le titre d'une colonne pour trier "), PanelTable);
  model_ = new DataSetModel(this);
  // The order of these calls is the order of the columns, and relier asks the model for the field
  // behind a clicked title. A column added here can therefore be sorted on without further code.
  model_->AddColumn(ChampBanque, QStringLiteral("Code banque"), 12);
  model_->AddColumn(ChampGuichet, QStringLiteral("Code guichet"), 12);
  model_->AddColumn(ChampBIC, QStringLiteral("BIC"), 13);
  model_->AddColumn(QStringLiteral("DESIGNATION_GUICHET"), QStringLiteral("Désignation guichet (facultatif)"), 30);
  model_->SetDataSet(&table_->Table());
  RxDBGrid1 = new QTableView(PanelTable);
  RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
  RxDBGrid1->setModel(model_);
  RxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  RxDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells are not typed into directly: a row changes through the entry page, where the BIC is
  // checked first.
  RxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  RxDBGrid1->setToolTip(QStringLiteral("Clique droit pour d'autres actions"));
  RxDBGrid1->verticalHeader()->hide();
  RxDBGrid1->horizontalHeader()->setStretchLastSection(true);
  RxDBGrid1->horizontalHeader()->setSectionsClickable(true);
  RxDBGrid1->verticalHeader()->setDefaultSectionSize(RxDBGrid1->fontMetrics().height() + 6);
  // Placed after SetDataSet, so that the widths are measured on the rows already loaded as well as
  // on the titles.
  RxDBGrid1->resizeColumnsToContents();
  RxDBGrid1->setMinimumWidth(560);
  // With this policy the grid emits customContextMenuRequested instead of handling the menu
  // itself. relier answers the signal by choosing the row and opening PopupMenu1.
  RxDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  majLigne_ = PopupMenu1->addAction(
      QStringLiteral("Mettre à jour le BIC des responsables qui ont les mêmes codes banque et guichet que la ligne sélectionnée"));
  majLigne_->setObjectName(QStringLiteral("MajBICLigne1"));
  listeBIC_ = PopupMenu1->addAction(QStringLiteral("Liste des responsables ayant ce code BIC"));
  listeBIC_->setObjectName(QStringLiteral("ListeResponsablesBIC1"));
  listeGuichet_ = PopupMenu1->addAction(QStringLiteral("Liste des responsables ayant ces codes banque et guichet"));
  listeGuichet_->setObjectName(QStringLiteral("ListeResponsablesGuichet1"));

  EditSelectBIC = edition(PanelTable, "EditSelectBIC", 110);
  EditSelectCodeBanque = edition(PanelTable, "EditSelectCodeBanque", 90);
  EditSelectCodeGuichet = edition(PanelTable, "EditSelectCodeGuichet", 90);
  ButtonAdd2 = NamedPushButton(PanelTable, "ButtonAdd2", QStringLiteral("Ajouter"));
  ButtonChangeBIC = NamedPushButton(PanelTable, "ButtonChangeBIC", QStringLiteral("Modifier"));
  ButtonDelete = NamedPushButton(PanelTable, "ButtonDelete", QStringLiteral("Supprimer"));
  ButtonValider = NamedPushButton(PanelTable, "ButtonValider", QStringLiteral("Valider"));
  ButtonCancel = NamedPushButton(PanelTable, "ButtonCancel", QStringLiteral("Annuler"));
  // The arrow buttons must exist before colonneDroite is called further down, because it places
  // them beside their texts.
  ButtonDoublons = fleche(PanelTable, "ButtonDoublons");
  ButtonSameBIC = fleche(PanelTable, "ButtonSameBIC");
  ButtonBICSelected = fleche(PanelTable, "ButtonBICSelected");
  ButtonAllBIC = fleche(PanelTable, "ButtonAllBIC");
  Button1 = fleche(PanelTable, "Button1");
  FrameHelpBIC1 = new TFrameHelpBIC(PanelTable);
  FrameHelpBIC1->setObjectName(QStringLiteral("FrameHelpBIC1"));

  auto* recherche = new QGridLayout;
  recherche->addWidget(new QLabel(QStringLiteral("Code banque"), PanelTable), 0, 0);
  recherche->addWidget(new QLabel(QStringLiteral("Code guichet"), PanelTable), 0, 1);
  recherche->addWidget(new QLabel(QStringLiteral("BIC"), PanelTable), 0, 2);
  recherche->addWidget(EditSelectCodeBanque, 1, 0);
  recherche->addWidget(EditSelectCodeGuichet, 1, 1);
  recherche->addWidget(EditSelectBIC, 1, 2);
  recherche->setColumnStretch(3, 1);
  recherche->addWidget(FrameHelpBIC1, 1, 4);

  auto* boutonsLigne = new QHBoxLayout;
  boutonsLigne->addWidget(ButtonAdd2);
  boutonsLigne->addWidget(ButtonChangeBIC);
  boutonsLigne->addWidget(ButtonDelete);
  boutonsLigne->addStretch(1);
  boutonsLigne->addWidget(ButtonValider);
  boutonsLigne->addWidget(ButtonCancel);

  auto* centre = new QHBoxLayout;
  auto* gauche = new QVBoxLayout;
  gauche->addWidget(note);
  gauche->addWidget(RxDBGrid1, 1);
  centre->addLayout(gauche, 3);
  // This call also sets LabelSiteIBAN, which is shown or hidden below, so it cannot move after
  // that step.
  centre->addLayout(colonneDroite(), 2);
  auto* vt = new QVBoxLayout(PanelTable);
  vt->addLayout(recherche);
  vt->addLayout(centre, 1);
  vt->addLayout(boutonsLigne);
  // Button and label go together: an arrow without a site to open would lead nowhere.
  const bool avecSite = !UrlCalculIBAN().isEmpty();
  Button1->setVisible(avecSite);
  LabelSiteIBAN->setVisible(avecSite);
}

// The first page's right column: an arrow button before its text, for the
// duplicate lists, the guardians' update box and the IBAN calculator's site.
QVBoxLayout* TBICCodeBanqueForm::colonneDroite() {
  // Returns the row's layout with its label, so that a caller can keep the label. Only the site's
  // row needs it, to hide it later; the two duplicate lists take just the layout.
  auto ligneFleche = [this](QPushButton* b, const QString& texte) {
    auto* h = new QHBoxLayout;
    h->addWidget(b);
    auto* l = new QLabel(texte, PanelTable);
    l->setWordWrap(true);
    h->addWidget(l, 1);
    return std::pair{h, l};
  };
  auto* droite = new QVBoxLayout;
  droite->addLayout(ligneFleche(ButtonDoublons, QStringLiteral("Afficher les BIC ayant les mêmes codes banque + guichet")).first);
  droite->addLayout(
      ligneFleche(ButtonSameBIC, QStringLiteral("Afficher les codes BIC identiques mais codes banque + guichet différents ")).first);
  auto* maj = new QGroupBox(QStringLiteral("Mettre à jour le BIC des responsables qui ont le même code banque et guichet"),
                            PanelTable);
  maj->setObjectName(QStringLiteral("GroupBoxMajResponsables"));
  {
    // The skin draws the title in bold, 14 pixels in from the left: the panel
    // keeps as much on the right, where its rounded frame ends, so that the
    // title's last letters are not under the frame's edge.
    QFont gras = maj->font();
    gras.setBold(true);
    // For a title 400 pixels wide in bold, the box is at least 400 + 2 * 14 = 428 pixels wide.
    // Measuring in the normal font would give too little, as bold letters are usually wider.
    maj->setMinimumWidth(QFontMetrics(gras).horizontalAdvance(maj->title()) + 2 * 14);
  }
  auto* vm = new QVBoxLayout(maj);
  auto* noteMaj =
      new QLabel(QStringLiteral("On utilise la liste des codes BIC existants pour relier code banque et guichet au BIC  "), maj);
  noteMaj->setWordWrap(true);
  vm->addWidget(noteMaj);
  {
    auto* h1 = new QHBoxLayout;
    // The button was created under PanelTable and moves into the box, whose layout places it.
    // ligneFleche is not used for these two rows because its labels belong to PanelTable.
    ButtonBICSelected->setParent(maj);
    h1->addWidget(ButtonBICSelected);
    h1->addWidget(new QLabel(QStringLiteral("De la ligne sélectionnée"), maj), 1);
    vm->addLayout(h1);
    auto* h2 = new QHBoxLayout;
    ButtonAllBIC->setParent(maj);
    h2->addWidget(ButtonAllBIC);
    h2->addWidget(new QLabel(QStringLiteral("De toutes les lignes"), maj), 1);
    vm->addLayout(h2);
  }
  droite->addWidget(maj);
  auto [site, labelSite] = ligneFleche(Button1, QStringLiteral("Site internet de conversion IBAN vers BIC ->"));
  LabelSiteIBAN = labelSite;
  droite->addLayout(site);
  droite->addStretch(1);
  return droite;
}

// The second page: the entry of one row (codes or IBAN, and the BIC).
void TBICCodeBanqueForm::construireSaisie() {
  // Created without a parent: the constructor's addWidget hands it to Pages, which then owns it
  // with everything inside.
  GroupBoxchangeBIC = new QGroupBox;
  GroupBoxchangeBIC->setObjectName(QStringLiteral("GroupBoxchangeBIC"));
  labelBICModif = new QLabel(GroupBoxchangeBIC);
  labelBICModif->setObjectName(QStringLiteral("labelBICModif"));
  QFont gras = labelBICModif->font();
  gras.setBold(true);
  labelBICModif->setFont(gras);
  editCodeBanque = edition(GroupBoxchangeBIC, "editCodeBanque", 90);
  editCodeGuichet = edition(GroupBoxchangeBIC, "editCodeGuichet", 90);
  editBIC = edition(GroupBoxchangeBIC, "editBIC", 120);
  // A BIC has 8 or 11 characters, so typing stops at the longer form. The exact shape is checked
  // on validation.
  editBIC->setMaxLength(11);
  editIBAN = new TZylIBANEdit(GroupBoxchangeBIC);
  editIBAN->setObjectName(QStringLiteral("editIBAN"));
  editIBAN->setMinimumWidth(300);
  ButtonCheckIBAN = fleche(GroupBoxchangeBIC, "ButtonCheckIBAN");
  ButtonValideChangeBIC = NamedPushButton(GroupBoxchangeBIC, "ButtonValideChangeBIC", QStringLiteral("Valider"));
  ButtonCancelChangeBIC = NamedPushButton(GroupBoxchangeBIC, "ButtonCancelChangeBIC", QStringLiteral("Annuler"));
  auto* ge = new QGridLayout(GroupBoxchangeBIC);
  ge->addWidget(labelBICModif, 0, 0, 1, 4);
  ge->addWidget(new QLabel(QStringLiteral("Code banque"), GroupBoxchangeBIC), 1, 0);
  ge->addWidget(editCodeBanque, 1, 1, Qt::AlignLeft);
  ge->addWidget(new QLabel(QStringLiteral("Code guichet"), GroupBoxchangeBIC), 2, 0);
  ge->addWidget(editCodeGuichet, 2, 1, Qt::AlignLeft);
  ge->addWidget(new QLabel(QStringLiteral("ou IBAN"), GroupBoxchangeBIC), 1, 2);
  auto* iban = new QHBoxLayout;
  iban->addWidget(editIBAN);
  iban->addWidget(ButtonCheckIBAN);
  ge->addLayout(iban, 2, 2);
  ge->addWidget(new QLabel(QStringLiteral("BIC"), GroupBoxchangeBIC), 3, 0);
  ge->addWidget(editBIC, 3, 1, Qt::AlignLeft);
  auto* be = new QHBoxLayout;
  be->addStretch(1);
  be->addWidget(ButtonValideChangeBIC);
  be->addWidget(ButtonCancelChangeBIC);
  ge->addLayout(be, 5, 0, 1, 4);
  // The empty row 4 takes the spare height, which keeps the fields together at the top and the two
  // buttons in row 5 at the bottom.
  ge->setRowStretch(4, 1);
  ge->setColumnStretch(3, 1);
}

// The third page: the import of a text file, its help and its errors.
void TBICCodeBanqueForm::construireImport() {
  GroupBoxImport = new QGroupBox(QStringLiteral("Importer un fichier"));
  GroupBoxImport->setObjectName(QStringLiteral("GroupBoxImport"));
  ButtonImport = NamedPushButton(GroupBoxImport, "ButtonImport", QStringLiteral("Importer"));
  ButtonCloseImport = NamedPushButton(GroupBoxImport, "ButtonCloseImport", QStringLiteral("Fermer"));
  RichEditImportHelp = new QTextEdit(GroupBoxImport);
  RichEditImportHelp->setObjectName(QStringLiteral("RichEditImportHelp"));
  RichEditImportHelp->setReadOnly(true);
  RichEditImportHelp->setPlainText(TBICCodeBanque::AideImport().join(QLatin1Char('\n')));
  MemoImportErreur = new QPlainTextEdit(GroupBoxImport);
  MemoImportErreur->setObjectName(QStringLiteral("MemoImportErreur"));
  MemoImportErreur->setReadOnly(true);
  // Shares the page with the help text, and takes its place only when an import reports errors.
  MemoImportErreur->hide();
  auto* vi = new QVBoxLayout(GroupBoxImport);
  auto* hi = new QHBoxLayout;
  hi->addWidget(new QLabel(QStringLiteral("Cliquer sur importer"), GroupBoxImport));
  hi->addWidget(ButtonImport);
  hi->addStretch(1);
  hi->addWidget(ButtonCloseImport);
  vi->addLayout(hi);
  vi->addWidget(RichEditImportHelp, 1);
  vi->addWidget(MemoImportErreur, 1);
}

// The controls' and menus' actions, and the rights that leave them on.
void TBICCodeBanqueForm::relier() {
  // textEdited fires for what the user types, not for clear() or setText(). Chercher clears the
  // two other fields, and with textChanged that would start further searches from the emptied
  // fields.
  for (QLineEdit* e : {EditSelectBIC, EditSelectCodeBanque, EditSelectCodeGuichet})
    connect(e, &QLineEdit::textEdited, this, GuardedSlot([this, e] { Chercher(e); }));
  connect(RxDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, GuardedSlot([this](int c) {
            table_->TrierTitre(model_->ColumnAt(c).fieldName);
          }));
  // The code changed, deleted or given to the guardians is the highlighted
  // one, reached by a key as by a click.
  SuivreLigneCourante(*RxDBGrid1, *model_);
  // The row under the pointer becomes current before the menu opens, so its actions concern the
  // row that was clicked: grid row 4 is record 5. A click below the last row gives an invalid
  // index and leaves the current record alone.
  connect(RxDBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    const QModelIndex i = RxDBGrid1->indexAt(p);
    if (i.isValid()) table_->Table().SetRecNo(i.row() + 1);
    PopupMenu1->popup(RxDBGrid1->viewport()->mapToGlobal(p));
  });
  // The list is a tool of the "Utilitaires": their right adds, changes,
  // deletes and imports codes and updates the guardians' BIC from them;
  // without it the list, its searches, lists and export stay.
  if (!FonctionAccordee(FonctionOutils)) {
    // The controls are set once, when the window is built. The handlers that add, change, delete,
    // apply or import test the right again when they run, so a right lost while the window is open
    // still stops them.
    for (QWidget* b : std::initializer_list<QWidget*>{ButtonAdd2, ButtonChangeBIC, ButtonDelete, ButtonValideChangeBIC,
                                                      ButtonValider, ButtonBICSelected, ButtonAllBIC, ButtonImport})
      b->setEnabled(false);
    for (QAction* a : {majMenu_, majLigne_, importer_}) a->setEnabled(false);
  }
  connect(ButtonAdd2, &QPushButton::clicked, this, GuardedSlot([this] { ButtonAdd2Click(); }));
  connect(ButtonChangeBIC, &QPushButton::clicked, this, GuardedSlot([this] { ButtonChangeBICClick(); }));
  connect(ButtonDelete, &QPushButton::clicked, this, GuardedClick([this] { ButtonDeleteClick(); }));
  // editingFinished comes on Enter and when the field loses the focus, so leaving the IBAN is
  // enough to fill in the two codes.
  connect(editIBAN, &QLineEdit::editingFinished, this, GuardedSlot([this] { editIBANExit(); }));
  connect(ButtonValideChangeBIC, &QPushButton::clicked, this, GuardedClick([this] { ButtonValideChangeBICClick(); }));
  connect(ButtonCancelChangeBIC, &QPushButton::clicked, this, [this] { FermerSaisie(); });
  connect(ButtonValider, &QPushButton::clicked, this, GuardedClick([this] {
            ExigerDroitFonction(FonctionOutils);
            table_->Valider();
          }));
  connect(ButtonCancel, &QPushButton::clicked, this, GuardedClick([this] { table_->Annuler(); }));
  connect(ButtonDoublons, &QPushButton::clicked, this, GuardedSlot([this] { AfficherListe(TBICCodeBanque::DoublonsGuichet()); }));
  connect(ButtonSameBIC, &QPushButton::clicked, this, GuardedSlot([this] { AfficherListe(TBICCodeBanque::DoublonsBIC()); }));
  // Copied into each connection below, so it outlives this function, where a capture by reference
  // would dangle. toutes is true for ButtonAllBIC alone; the other button and both menu entries
  // work from the current row.
  const auto majResponsables = [this](bool toutes) {
    ExigerDroitFonction(FonctionOutils);  // before the choice
    table_->MajResponsables(toutes);
  };
  connect(ButtonBICSelected, &QPushButton::clicked, this, GuardedClick([majResponsables] { majResponsables(false); }));
  connect(ButtonAllBIC, &QPushButton::clicked, this, GuardedClick([majResponsables] { majResponsables(true); }));
  connect(majMenu_, &QAction::triggered, this, GuardedSlot([majResponsables] { majResponsables(false); }));
  connect(majLigne_, &QAction::triggered, this, GuardedSlot([majResponsables] { majResponsables(false); }));
  connect(listeBIC_, &QAction::triggered, this, GuardedSlot([this] { AfficherListe(table_->ListeResponsablesBIC()); }));
  connect(listeGuichet_, &QAction::triggered, this,
          GuardedSlot([this] { AfficherListe(table_->ListeResponsablesGuichet()); }));
  connect(importer_, &QAction::triggered, this, [this] { ImporterUnFichier(); });
  connect(exporter_, &QAction::triggered, this, GuardedSlot([this] { ExporterVersUnFichier(); }));
  connect(ButtonImport, &QPushButton::clicked, this, GuardedClick([this] { ButtonImportClick(); }));
  connect(ButtonCloseImport, &QPushButton::clicked, this, [this] { FermerImport(); });
  connect(Button1, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(QUrl(UrlCalculIBAN())); });
}

// model_ is a child of the window and is deleted by the base destructor, after the member table_
// has gone. Detaching the dataset here keeps the model and the grid from reaching it in between.
TBICCodeBanqueForm::~TBICCodeBanqueForm() { model_->SetDataSet(nullptr); }

// One criterion at a time: typing "agri" in EditSelectBIC empties the bank and branch fields, then
// searches the BIC column for it.
void TBICCodeBanqueForm::Chercher(QLineEdit* source) {
  for (QLineEdit* e : {EditSelectBIC, EditSelectCodeBanque, EditSelectCodeGuichet})
    if (e != source) e->clear();
  const QString champ = source == EditSelectBIC ? ChampBIC : source == EditSelectCodeBanque ? ChampBanque : ChampGuichet;
  table_->Chercher(champ, source->text());
  // Searching moves the dataset's record, not the grid's highlight, so the highlight is set again
  // here. It is done even when nothing matches, because the search may have sorted the table and
  // moved the current row to another place.
  if (table_->Table().RecordCount() > 0) RxDBGrid1->selectRow(table_->Table().RecNo() - 1);
}

void TBICCodeBanqueForm::ButtonAdd2Click() {
  ExigerDroitFonction(FonctionOutils);
  // ajout_ tells ButtonValideChangeBICClick whether to add or modify, since both uses share one
  // page. It must be set each time the page is opened, or the previous use would decide.
  ajout_ = true;
  labelBICModif->setText(QStringLiteral("Ajouter un BIC"));
  // The cast gives the list a single element type; without it the mix of QLineEdit* and
  // TZylIBANEdit* would not compile.
  for (QLineEdit* e : {editCodeBanque, editCodeGuichet, editBIC, static_cast<QLineEdit*>(editIBAN)}) e->clear();
  Pages->setCurrentWidget(GroupBoxchangeBIC);
  editCodeBanque->setFocus();
}

void TBICCodeBanqueForm::ButtonChangeBICClick() {
  ExigerDroitFonction(FonctionOutils);
  TZylClientDataSet& ds = table_->Table();
  // With an empty table there is no row to load, so the list page stays and nothing is said.
  if (ds.RecordCount() == 0) return;
  ajout_ = false;
  labelBICModif->setText(QStringLiteral("Modifier un BIC"));
  // The fields receive copies, and the row is untouched until validation. Modifier then writes to
  // the table's current row, so nothing may move it while this page is open.
  editCodeBanque->setText(ds.FieldByName(ChampBanque).AsString());
  editCodeGuichet->setText(ds.FieldByName(ChampGuichet).AsString());
  editBIC->setText(ds.FieldByName(ChampBIC).AsString());
  // The table's row supplies no IBAN here, and one left from an earlier entry would not match the
  // codes just loaded.
  editIBAN->clear();
  Pages->setCurrentWidget(GroupBoxchangeBIC);
  editBIC->setFocus();
}

// Fills the bank and branch codes from an IBAN. FR76 3000 6000 0112 3456 7890 189, for instance,
// gives bank 30006 and branch 00001. A blank field changes nothing, and an error is thrown before
// either code is written, so codes typed by hand survive a wrong IBAN.
void TBICCodeBanqueForm::editIBANExit() {
  const QString texte = editIBAN->text().trimmed();
  if (texte.isEmpty()) return;
  if (!TIBAN::IsIBANValide(texte)) throw Error(TIBAN::MessageInvalide());
  const TIBAN& iban = editIBAN->GetIBAN();
  // An IBAN can be valid and still hold no RIB to take the two codes from; it is refused with the
  // same message.
  if (!iban.HasRIB()) throw Error(TIBAN::MessageInvalide());
  editCodeBanque->setText(iban.RIB().Banque());
  editCodeGuichet->setText(iban.RIB().Guichet());
}

void TBICCodeBanqueForm::ButtonValideChangeBICClick() {
  ExigerDroitFonction(FonctionOutils);  // the page stays, with what was typed
  // Called for its check alone, the result being dropped: a malformed BIC throws here, before the
  // page closes, so the user can correct it. A blank BIC skips this check and goes on to table_ as
  // an empty text.
  if (!editBIC->text().trimmed().isEmpty()) TBICCodeBanque::BICSaisi(editBIC->text());  // the same
  // Closed before the write, so that any question Modifier asks appears over the list. Changing
  // page leaves the fields' text in place, and it is still read below.
  FermerSaisie();
  // " agrifrpp " becomes "AGRIFRPP".
  const QString bic = editBIC->text().trimmed().toUpper();
  if (ajout_)
    table_->Ajouter(editCodeBanque->text(), editCodeGuichet->text(), bic);
  else
    table_->Modifier(editCodeBanque->text(), editCodeGuichet->text(), bic);
}

// Only changes the page. Cancelling therefore writes nothing, and the typed text stays in the
// hidden fields until the page is next opened and refilled.
void TBICCodeBanqueForm::FermerSaisie() { Pages->setCurrentWidget(PanelTable); }

// A confirmed deletion is still pending when this returns. ButtonValider applies it and
// ButtonCancel gives it up; closing the window applies it too if the user holds the right.
void TBICCodeBanqueForm::ButtonDeleteClick() {
  ExigerDroitFonction(FonctionOutils);  // before the questions
  table_->Supprimer();
}

// Runs the query in a dataset of its own, so the table's sort, current row and pending changes are
// not disturbed. The connection is bound first because OpenSQL needs it, and the rows last only as
// long as this call.
void TBICCodeBanqueForm::AfficherListe(const TListeBIC& liste) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(liste.Sql);
  AfficherResultatDataset(ds, liste.Caption, liste.Message);
}

// Puts the page back in its first state, as an earlier import may have left its errors on show and
// the help hidden.
void TBICCodeBanqueForm::ImporterUnFichier() {
  MemoImportErreur->clear();
  MemoImportErreur->hide();
  RichEditImportHelp->show();
  Pages->setCurrentWidget(GroupBoxImport);
}

void TBICCodeBanqueForm::FermerImport() { Pages->setCurrentWidget(PanelTable); }

void TBICCodeBanqueForm::ButtonImportClick() {
  ExigerDroitFonction(FonctionOutils);  // before the file is asked for
  FileDialogs::Request r;
  r.kind = FileDialogs::Request::Open;
  r.caption = QStringLiteral("Importer un fichier");
  r.filter = QStringLiteral("fichier texte (*.txt);;Tous les fichiers (*)");
  const QString fichier = FileDialogs::choose(this, r);
  // An empty name means that the choice was cancelled; the import page stays open.
  if (fichier.isEmpty()) return;
  const TResultatImport res = table_->Importer(fichier);
  AfficheMessage(QString::number(res.Importes) + QStringLiteral(" enregistrements importés"));
  // The count is announced in both cases. With 40 rows imported and no error the page closes; with
  // 40 imported and 2 errors it stays, and the two messages replace the help, one to a line.
  if (res.Erreurs.isEmpty()) {
    FermerImport();
    return;
  }
  RichEditImportHelp->hide();
  MemoImportErreur->setPlainText(res.Erreurs.join(QLatin1Char('\n')));
  MemoImportErreur->show();
}

void TBICCodeBanqueForm::ExporterVersUnFichier() {
  FileDialogs::Request r;
  r.kind = FileDialogs::Request::Save;
  r.caption = QStringLiteral("Exporter vers un fichier");
  r.filter = QStringLiteral("fichier texte (*.txt)");
  r.defaultSuffix = QStringLiteral("txt");
  const QString fichier = FileDialogs::choose(this, r);
  // Cancelling the choice writes no file and shows no message.
  if (fichier.isEmpty()) return;
  table_->Exporter(fichier);
  // Reached only if Exporter returns normally; an exception skips the announcement.
  AfficheMessage(QStringLiteral("Exportation terminée"));
}

// A dialog's accept and reject both end here, so pending changes are settled whichever way it is
// closed, without asking whether to keep them. This comes before the base call, while the window
// is still open. The right is tested now rather than on opening, so if it was lost meanwhile the
// changes are cancelled.
void TBICCodeBanqueForm::done(int result) {
  // Pending changes go with the right that makes them, else are dropped.
  if (table_->Modifie()) {
    if (FonctionAccordee(FonctionOutils)) table_->Valider();
    else table_->Annuler();
  }
  TFormModale::done(result);
}

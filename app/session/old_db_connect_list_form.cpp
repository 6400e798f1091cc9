/*
 * Builds a modal window of stacked pages, a menu and six ways to name a database, and turns the
 * choice made on the current page into a path. The constructor creates the controls, fills them
 * from the chooser, then shows the menu. Validation reads the path from the current page and hands
 * it to DbChooser with the page and the viewing mode; the chooser's answer decides whether the
 * window closes. A restore runs through a process-wide hook and its result joins the same
 * validation. The path and connection are kept in members for the caller to read afterwards.
 */
#include "app/session/old_db_connect_list_form.h"
#include "foundation/common/messages.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/control_tag.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/zyl_db_grid.h"
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <utility>

namespace {

// A local static is built on first use, so the hook can be installed at any point of the start-up.
// It is empty until then.
RestaurationChooser& restaurationChooser() {
  static RestaurationChooser r;
  return r;
}

}  // namespace

// Handing back the previous hook lets a caller, such as a test, put it back when done.
RestaurationChooser SetRestaurationChooser(RestaurationChooser restauration) {
  return std::exchange(restaurationChooser(), std::move(restauration));
}

TFilenameEdit::TFilenameEdit(QWidget* parent) : QWidget(parent) {
  Edit = new QLineEdit(this);
  Bouton = new QToolButton(this);
  Bouton->setText(QStringLiteral("..."));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Edit, 1);
  layout->addWidget(Bouton);
  // Filter and DefaultExt are read at the click, so they can be set after construction. An empty
  // answer from the dialog leaves the typed text as it was.
  connect(Bouton, &QToolButton::clicked, this, [this] {
    FileDialogs::Request request;
    request.proposed = Edit->text();
    request.filter = Filter;
    request.defaultSuffix = DefaultExt;
    const QString file = FileDialogs::choose(this, request);
    if (!file.isEmpty()) Edit->setText(file);
  });
}

QString TFilenameEdit::text() const { return Edit->text(); }
void TFilenameEdit::setText(const QString& text) { Edit->setText(text); }

namespace {
QLabel* titre(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QListWidget* liste(const QString& name, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  return list;
}

// A label list and its path list, one line each: a click on either selects
// the same line in both. The paths are shown but not chosen directly.
QWidget* pageListes(const QString& text, QListWidget*& labels, QListWidget*& files, const QString& labelsName,
                    const QString& filesName) {
  // Created without a parent: the stacked widget takes ownership when the caller adds the page.
  auto* page = new QWidget;
  labels = liste(labelsName, page);
  files = liste(filesName, page);
  // A disabled list takes no clicks, but its current row can still be set from code, which the
  // connections below rely on.
  files->setEnabled(false);
  auto* paire = new QHBoxLayout;
  paire->addWidget(labels, 1);
  paire->addWidget(files, 3);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(titre(text, page));
  layout->addLayout(paire);
  QListWidget* a = labels;
  QListWidget* b = files;
  // The two connections do not loop, because currentRowChanged is emitted only on a real change.
  // Choosing row 2 in the labels moves the paths to 2; their signal sets the labels to 2 again,
  // which is no change and ends there.
  QObject::connect(a, &QListWidget::currentRowChanged, b, [b](int row) { b->setCurrentRow(row); });
  QObject::connect(b, &QListWidget::currentRowChanged, a, [a](int row) { a->setCurrentRow(row); });
  return page;
}

// Appends one line to each list per entry, which keeps the rows aligned for ligneChoisie. Nothing
// is cleared first, so a second call on the same lists would add the entries again.
void remplir(QListWidget* labels, QListWidget* files, const QList<DbChooserEntry>& entries) {
  for (const DbChooserEntry& e : entries) {
    labels->addItem(e.label);
    files->addItem(e.path);
  }
}

// The line of `files` beside the one selected in `labels`; empty after the
// message when none is.
QString ligneChoisie(QListWidget* labels, QListWidget* files) {
  // The row is -1 when no line is current, and a line can be current without being selected, so
  // both are tested. The last test keeps item(row) from returning null if the path list is
  // shorter.
  const int row = labels->currentRow();
  if (row < 0 || labels->selectedItems().isEmpty() || row >= files->count()) {
    AfficheMessage(QStringLiteral("Choisisser une base de données ou annuler"));
    return QString();
  }
  return files->item(row)->text();
}
}  // namespace

TOldDbConnectListForm::TOldDbConnectListForm(TVarnokeCSv2Ini& ini, QWidget* parent)
    : TFormModale(parent), chooser_(ini) {
  setObjectName(QStringLiteral("OldDbConnectListForm"));
  setWindowTitle(QStringLiteral("Connection base de données "));
  // The order of the addWidget calls below fixes the page numbers used by OuvrirPage, the menu
  // tags and validerClick. Inserting a page in the middle would shift them all.
  Notebook = new QStackedWidget(this);
  Notebook->setObjectName(QStringLiteral("Notebook"));

  // 0: the menu.
  auto* menu = new QWidget;
  auto* menuLayout = new QVBoxLayout(menu);
  const QStringList captions{QStringLiteral("Bases clôturées sur le serveur"),
                             QStringLiteral("Bases clôturées sur ce poste"),
                             QStringLiteral("Bases locales ou sur disquette"),
                             QStringLiteral("Bases distantes  "),
                             QStringLiteral("Bases déjà consultées"),
                             QStringLiteral("Bases clôturées ou sauvées sur le serveur")};
  menuLayout->addWidget(titre(QStringLiteral("Choisissez le type de base à consulter"), menu));
  for (int i = 0; i < captions.size(); ++i) {
    auto* bouton = new QPushButton(captions[i], menu);
    bouton->setAutoDefault(false);
    // The tag is the page the button opens: the first caption, at i = 0, gets 1, since page 0 is
    // the menu itself. Captions and pages must therefore keep the same order.
    SetTag(bouton, i + 1);
    BoutonsMenu << bouton;
    menuLayout->addWidget(bouton);
    connect(bouton, &QPushButton::clicked, this, [this, bouton] { OuvrirPage(Tag(bouton)); });
  }
  menuLayout->addStretch();
  Notebook->addWidget(menu);

  // 1 and 2: closed databases.
  Notebook->addWidget(pageListes(QStringLiteral("Liste des bases clôturées sur le serveur"), ListBoxlabelServeur,
                                 ListBoxFilesServeur, QStringLiteral("ListBoxlabelServeur"),
                                 QStringLiteral("ListBoxFilesServeur")));
  Notebook->addWidget(pageListes(QStringLiteral("Liste des bases clôturées sur ce poste"), ListBoxlabel, ListBoxFiles,
                                 QStringLiteral("ListBoxlabel"), QStringLiteral("ListBoxFiles")));

  // 3: a file of this workstation, or an archive to restore.
  auto* locale = new QWidget;
  FilenameEditDataGDB = new TFilenameEdit(locale);
  FilenameEditDataGDB->setObjectName(QStringLiteral("FilenameEditDataGDB"));
  FilenameEditDataGDB->Filter = QStringLiteral("All files (*.gdb)");
  auto* archive = new QGroupBox(QStringLiteral("Connection à une base archivée (*.gbz,disquette,...)"), locale);
  // Names the file the archive is restored into, not the archive. ButtonRestoreClick passes it on
  // as the target.
  FilenameEditGDB = new TFilenameEdit(archive);
  FilenameEditGDB->setObjectName(QStringLiteral("FilenameEditGDB"));
  FilenameEditGDB->Filter = QStringLiteral("fichiers gdb  (*.gdb)");
  FilenameEditGDB->DefaultExt = QStringLiteral("gdb");
  ButtonRestore = new QPushButton(QStringLiteral("Restaurer"), archive);
  ButtonRestore->setObjectName(QStringLiteral("ButtonRestore"));
  ButtonRestore->setAutoDefault(false);
  auto* archiveLayout = new QHBoxLayout(archive);
  archiveLayout->addWidget(FilenameEditGDB, 1);
  archiveLayout->addWidget(ButtonRestore);
  auto* localeLayout = new QVBoxLayout(locale);
  localeLayout->addWidget(titre(QStringLiteral("Base locale (accessible depuis ce poste )"), locale));
  localeLayout->addWidget(FilenameEditDataGDB);
  localeLayout->addWidget(archive);
  localeLayout->addStretch();
  Notebook->addWidget(locale);

  // 4: a database of another server.
  auto* distante = new QWidget;
  EditDbConnectDistant = new QLineEdit(distante);
  EditDbConnectDistant->setObjectName(QStringLiteral("EditDbConnectDistant"));
  auto* aide = new QLabel(QStringLiteral("Exemple : serveur:C:\\VarnokeCSv2\\database\\cloture\\T1_2023\\data.gdb"),
                          distante);
  auto* distanteLayout = new QVBoxLayout(distante);
  distanteLayout->addWidget(titre(QStringLiteral("Base distante (non accessible depuis ce poste)"), distante));
  distanteLayout->addWidget(EditDbConnectDistant);
  distanteLayout->addWidget(aide);
  distanteLayout->addStretch();
  Notebook->addWidget(distante);

  // 5: consulted before.
  auto* consultees = new QWidget;
  ListBoxConsulted = liste(QStringLiteral("ListBoxConsulted"), consultees);
  auto* consulteesLayout = new QVBoxLayout(consultees);
  consulteesLayout->addWidget(titre(QStringLiteral("Bases déjà consultées"), consultees));
  consulteesLayout->addWidget(ListBoxConsulted);
  Notebook->addWidget(consultees);

  // 6: backups and closings recorded by the server.
  auto* sauvees = new QWidget;
  // Owned by the form rather than the page: remplirListes fills it, the grid shows it and
  // validerClick gives it to the chooser to find the chosen backup.
  CDSBaseSaved = new TZylClientDataSet(this);
  CDSBaseSaved->setObjectName(QStringLiteral("CDSBaseSaved"));
  GridBaseSaved = new TZyldbGrid(sauvees);
  GridBaseSaved->setObjectName(QStringLiteral("GridBaseSaved"));
  GridBaseSaved->SetReadOnly(true);
  auto* sauveesLayout = new QVBoxLayout(sauvees);
  sauveesLayout->addWidget(titre(QStringLiteral("Bases clôturées ou sauvées sur le serveur"), sauvees));
  sauveesLayout->addWidget(GridBaseSaved);
  Notebook->addWidget(sauvees);

  RadioGroupVisu = new QGroupBox(this);
  RadioGroupVisu->setObjectName(QStringLiteral("RadioGroupVisu"));
  groupeVisu_ = new QButtonGroup(this);
  auto* visuLayout = new QHBoxLayout(RadioGroupVisu);
  const QStringList visu{QStringLiteral("Ne visualiser que les états"),
                         QStringLiteral("Tout visualiser (en lecture seulement) ")};
  for (int i = 0; i < visu.size(); ++i) {
    auto* radio = new QRadioButton(visu[i], RadioGroupVisu);
    // The id given here, 0 or 1, is what Visualisation returns and what RadioGroupVisuClick
    // receives.
    groupeVisu_->addButton(radio, i);
    visuLayout->addWidget(radio);
  }
  // Everything, read-only, is the starting choice. idClicked is emitted for clicks and not for
  // setChecked, so opening the window shows no message.
  groupeVisu_->button(1)->setChecked(true);
  connect(groupeVisu_, &QButtonGroup::idClicked, this, [this](int id) { RadioGroupVisuClick(id); });

  valider = new QPushButton(QStringLiteral("valider"), this);
  valider->setObjectName(QStringLiteral("valider"));
  annuler = new QPushButton(QStringLiteral("annuler"), this);
  annuler->setObjectName(QStringLiteral("annuler"));
  Retour = new QPushButton(QStringLiteral("<- Retour"), this);
  Retour->setObjectName(QStringLiteral("Retour"));
  // Push buttons in a Qt dialog are autoDefault unless told otherwise, and Enter in an edit field
  // could then press one of them.
  for (QPushButton* b : {valider, annuler, Retour}) b->setAutoDefault(false);
  auto* boutons = new QHBoxLayout;
  boutons->addWidget(Retour);
  boutons->addStretch();
  boutons->addWidget(valider);
  boutons->addWidget(annuler);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Notebook, 1);
  layout->addWidget(RadioGroupVisu);
  layout->addLayout(boutons);
  resize(640, 420);

  // Qt does not support exceptions leaving a slot. The two handlers that do the chooser's work,
  // this one and the restore, pass through GuardedSlot.
  connect(valider, &QPushButton::clicked, this, GuardedSlot([this] { validerClick(); }));
  connect(annuler, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::mrCancel); });
  connect(Retour, &QPushButton::clicked, this, [this] { OuvrirPage(DbChooser::PageMenu); });
  connect(ButtonRestore, &QPushButton::clicked, this, GuardedSlot([this] { ButtonRestoreClick(); }));

  // Must come after all the controls exist, since it writes into most pages. OuvrirPage likewise
  // needs Retour to be created.
  remplirListes();
  OuvrirPage(DbChooser::PageMenu);
}

TOldDbConnectListForm::~TOldDbConnectListForm() = default;

void TOldDbConnectListForm::remplirListes() {
  const QList<DbChooserEntry> locales = chooser_.LocalClosings();
  remplir(ListBoxlabel, ListBoxFiles, locales);
  // Without a server the local closings fill both pairs of lists and the first menu button is
  // hidden. The server page then still holds valid rows if OuvrirPage(1) is called from outside.
  if (!chooser_.HasServer()) {
    remplir(ListBoxlabelServeur, ListBoxFilesServeur, locales);
    BoutonsMenu[0]->setVisible(false);
  } else {
    remplir(ListBoxlabelServeur, ListBoxFilesServeur, chooser_.ServerClosings());
  }
  FilenameEditGDB->setText(chooser_.PrepareRestauration());
  EditDbConnectDistant->setText(chooser_.Ini().GetConnectionString());
  // Consulted() is read only after this load, otherwise the page would start without the saved
  // entries.
  chooser_.LoadConsulted();
  ListBoxConsulted->addItems(chooser_.Consulted());
  chooser_.LoadBaseSaved(*CDSBaseSaved);
  GridBaseSaved->SetDataSet(CDSBaseSaved);
  GridBaseSaved->SetColonnes({{QStringLiteral("an"), QStringLiteral("Année"), 50},
                              {QStringLiteral("trimestre"), QStringLiteral("Trim."), 45},
                              {QStringLiteral("DATE_SAVE"), QStringLiteral("Date"), 135},
                              {QStringLiteral("description"), QStringLiteral("Description"), 160},
                              {QStringLiteral("filename"), QStringLiteral("Fichier"), 220}});
}

// Retour is hidden on the menu only, so a caller that opens another page directly still offers the
// way back to it. Selections and typed text are left as they are.
void TOldDbConnectListForm::OuvrirPage(int page) {
  Notebook->setCurrentIndex(page);
  Retour->setVisible(page != DbChooser::PageMenu);
}

int TOldDbConnectListForm::PageCourante() const { return Notebook->currentIndex(); }

// One button is checked in the constructor and the group is exclusive, so the id is 0 or 1 and not
// the -1 of an empty group.
int TOldDbConnectListForm::Visualisation() const { return groupeVisu_->checkedId(); }

// Only informs the user. The choice is not stored here; Visualisation reads it from the button
// group when validating.
void TOldDbConnectListForm::RadioGroupVisuClick(int index) {
  if (index == 1) AfficheMessage(DbChooser::VisualisationMessage());
}

// The path stays empty on the menu page, or when a list has no selection and the message was
// shown. It goes to validerChemin all the same, so what an empty path means is decided by
// DbChooser::Validate.
void TOldDbConnectListForm::validerClick() {
  QString chemin;
  switch (PageCourante()) {
    case DbChooser::PageServeur: chemin = ligneChoisie(ListBoxlabelServeur, ListBoxFilesServeur); break;
    case DbChooser::PagePoste: chemin = ligneChoisie(ListBoxlabel, ListBoxFiles); break;
    case DbChooser::PageLocale:
      // Once a restore has succeeded, its path takes precedence over the file name typed on this
      // page.
      chemin = cheminRestaure_.isEmpty() ? FilenameEditDataGDB->text() : cheminRestaure_;
      break;
    case DbChooser::PageDistante: chemin = EditDbConnectDistant->text(); break;
    case DbChooser::PageConsultees:
      // Same double test as ligneChoisie. It also protects currentItem(), which is null when no
      // row is current.
      if (ListBoxConsulted->currentRow() < 0 || ListBoxConsulted->selectedItems().isEmpty())
        AfficheMessage(QStringLiteral("Choisisser une base de données ou annuler"));
      else
        chemin = ListBoxConsulted->currentItem()->text();
      break;
    case DbChooser::PageSauvees: chemin = chooser_.BaseSavedChoice(*CDSBaseSaved); break;
    default: break;
  }
  validerChemin(chemin);
}

// Common end of valider and of a restore. The page goes along with the path because the chooser
// judges a path according to where it came from.
void TOldDbConnectListForm::validerChemin(const QString& chemin) {
  const DbChooser::Choice choice = chooser_.Validate(PageCourante(), chemin, Visualisation());
  // Refilling drops the selection in the list, so it is done only when the number of entries
  // differs from the chooser's.
  if (ListBoxConsulted->count() != chooser_.Consulted().size()) {
    ListBoxConsulted->clear();
    ListBoxConsulted->addItems(chooser_.Consulted());
  }
  // Stored before the modal result is set, so both are ready when the caller regains control. With
  // mrNone the window stays open and the next validation overwrites them.
  chemin_ = choice.path;
  connection_ = choice.connectionString;
  if (choice.modalResult != ModalResult::mrNone) SetModalResult(choice.modalResult);
}

// Stops without touching cheminRestaure_ when the chooser refuses the target, when no hook is
// installed, or when the hook returns nothing. The hook is tested before the call because calling
// an empty std::function throws.
void TOldDbConnectListForm::ButtonRestoreClick() {
  const QString fichier = FilenameEditGDB->text();
  if (!chooser_.ConfirmRestoreTarget(fichier)) return;
  if (!restaurationChooser()) return;
  const std::optional<QString> restauree = restaurationChooser()(fichier);
  if (!restauree) return;
  // Kept as well as validated: if the chooser leaves the window open, valider on this page can try
  // the restored database again without another restore.
  cheminRestaure_ = *restauree;
  validerChemin(cheminRestaure_);
}

// The result is not tested, so the consulted list is saved on cancel as well as on OK. This
// happens before the base class closes the window.
void TOldDbConnectListForm::done(int result) {
  chooser_.SaveConsulted();
  TFormModale::done(result);
}

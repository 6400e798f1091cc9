/*
 * Lets the user edit the database connection parameters and keeps a list of the connection strings
 * already used. The server and file edits and the connection string mirror each other, and
 * editing_, driven by the focus of those two edits, decides which way the text flows. The list is
 * read from the program folder when the window shows, and done writes it back whether the user
 * validates or cancels. validate copies the edits into result_, which Ask and AskConnection return
 * once exec has answered Accepted.
 */
#include "foundation/ui/param_base_form.h"
#include "foundation/common/messages.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/param_base_rules.h"
#include "foundation/ui/progress_form.h"
#include "foundation/ui/skin_unit.h"
#include "platform/base/errors.h"
#include "platform/ui/push_button.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
QLineEdit* lineEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  return e;
}

// An edit with the small button that opens the file picker.
QWidget* withPicker(QLineEdit* edit, QPushButton* picker) {
  // The box goes under the edit's current parent; adding the edit and the picker to the row then
  // makes them children of the box.
  auto* box = new QWidget(edit->parentWidget());
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(edit, 1);
  row->addWidget(picker);
  picker->setFixedWidth(40);  // "..." whole in the skin's padded buttons
  return box;
}
}  // namespace

TFParamBase::TFParamBase(QWidget* parent, const QString& programFolder)
    : QDialog(parent), folder_(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder) {
  setObjectName(QStringLiteral("FParamBase"));
  setWindowTitle(QStringLiteral("Paramètres base"));

  auto* group = new QGroupBox(QStringLiteral("Paramètres de connexion à la base"), this);
  group->setObjectName(QStringLiteral("GroupBox1"));
  auto* grid = new QGridLayout(group);
  EditUser = lineEdit(group, "EditUser");
  EditPass = lineEdit(group, "EditPass");
  EditPass->setEchoMode(QLineEdit::Password);
  EditPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // '*'

  EditBaseServeur = lineEdit(group, "EditBaseServeur");
  EditBaseName = lineEdit(group, "EditBaseName");
  EditdbConnect = lineEdit(group, "EditdbConnect");
  editDBCopy = lineEdit(group, "editDBCopy");
  auto* pickBase = NamedPushButton(group, "EditBaseNameButton", QStringLiteral("..."));
  auto* pickCopy = NamedPushButton(group, "editDBCopyButton", QStringLiteral("..."));
  comboDBConnect = new QComboBox(group);
  comboDBConnect->setObjectName(QStringLiteral("comboDBConnect"));
  comboDBConnect->setMaxVisibleItems(15);
  comboDBConnect->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The combo's width hint comes from 40 characters, not from its longest line, so a long path in
  // the list does not widen the window.
  comboDBConnect->setMinimumContentsLength(40);
  Button1 = NamedPushButton(group, "Button1", QStringLiteral("Défaut"));
  ButtondeleteBase = NamedPushButton(group, "ButtondeleteBase", QStringLiteral("-"));
  ButtonDelAll = NamedPushButton(group, "ButtonDelAll", QStringLiteral("- -"));
  ButtondeleteBase->setFixedWidth(32);
  ButtonDelAll->setFixedWidth(44);  // "- -" whole in the skin's padded buttons
  CheckBoxNewPass = new QCheckBox(QStringLiteral("newpass"), group);
  CheckBoxNewPass->setObjectName(QStringLiteral("CheckBoxNewPass"));

  int r = 0;
  auto addRow = [&](const QString& caption, QWidget* field) {
    grid->addWidget(new QLabel(caption, group), r, 0);
    // A field spans columns 1 to 3. The row of known databases, added by hand below, shares those
    // columns between the combo and its two delete buttons.
    grid->addWidget(field, r++, 1, 1, 3);
  };
  addRow(QStringLiteral("Utilisateur"), EditUser);
  addRow(QStringLiteral("Mot de passe"), EditPass);
  addRow(QStringLiteral("Serveur"), EditBaseServeur);
  addRow(QStringLiteral("Base"), withPicker(EditBaseName, pickBase));
  addRow(QStringLiteral("Chaîne de connection (dbconnect)"), EditdbConnect);
  addRow(QStringLiteral("Chemin d'accès base (dbcopy)"), withPicker(editDBCopy, pickCopy));
  grid->addWidget(new QLabel(QStringLiteral("Bases déjà utilisées"), group), r, 0);
  grid->addWidget(comboDBConnect, r, 1);
  grid->addWidget(ButtondeleteBase, r, 2);
  grid->addWidget(ButtonDelAll, r++, 3);
  grid->addWidget(Button1, r, 1, Qt::AlignLeft);
  grid->addWidget(CheckBoxNewPass, r++, 2, 1, 2);
  grid->setColumnStretch(1, 1);

  Valider = NamedPushButton(this, "Valider", QStringLiteral("Valider"));
  Valider->setDefault(true);  // Enter validates
  Annuler = NamedPushButton(this, "Annuler", QStringLiteral("Annuler"));
  ButtonSave = NamedPushButton(this, "ButtonSave", QStringLiteral("Enregistrer"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonSave);
  buttons->addStretch(1);
  buttons->addWidget(Valider);
  buttons->addWidget(Annuler);
  auto* main = new QVBoxLayout(this);
  main->addWidget(group);
  main->addLayout(buttons);
  resize(560, sizeHint().height());

  // The filter is on these two edits alone. While the focus is in EditdbConnect, editing_ stays
  // false and what is typed there flows to the server and file edits.
  EditBaseServeur->installEventFilter(this);
  EditBaseName->installEventFilter(this);
  connect(EditBaseServeur, &QLineEdit::textChanged, this, [this] { serverOrFileChanged(); });
  connect(EditBaseName, &QLineEdit::textChanged, this, [this] { serverOrFileChanged(); });
  connect(EditdbConnect, &QLineEdit::textChanged, this, [this] { connectionStringChanged(); });
  // activated: a line picked by the user, never a change made by the dialog.
  connect(comboDBConnect, &QComboBox::activated, this,
          [this](int index) { EditdbConnect->setText(comboDBConnect->itemText(index)); });
  connect(Button1, &QPushButton::clicked, this, [this] { defaultDatabase(); });
  connect(ButtondeleteBase, &QPushButton::clicked, this, [this] { deleteLine(); });
  connect(ButtonDelAll, &QPushButton::clicked, this, [this] { deleteAllLines(); });
  // clicked is not emitted by setChecked, so showing the stored value in showEvent does not write
  // it back.
  connect(CheckBoxNewPass, &QCheckBox::clicked, this, [this] { storeNewPass(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] {
    storeNewPass();
    // This button does not close the window. The flag waits in result_, which validate leaves set,
    // and reaches the caller only if the user then validates.
    result_.save = true;
  });
  connect(Valider, &QPushButton::clicked, this, [this] { validate(); });
  connect(Annuler, &QPushButton::clicked, this, [this] { reject(); });
  connect(pickBase, &QPushButton::clicked, this, [this] { pickFile(EditBaseName, QStringLiteral("Base de données")); });
  connect(pickCopy, &QPushButton::clicked, this, [this] { pickFile(editDBCopy, QStringLiteral("Chemin d'accès base")); });
}

TFParamBase::~TFParamBase() = default;

void TFParamBase::Fill(const QString& user, const QString& password, const QString& connectionString,
                       const QString& copyPath) {
  EditUser->setText(user);
  EditPass->setText(password);
  EditdbConnect->setText(connectionString);  // fills the server and file edits
  // Comes last: a changed connection string also writes to editDBCopy through
  // connectionStringChanged, which would overwrite a copy path set earlier.
  editDBCopy->setText(copyPath);
}

Tbaseconnection TFParamBase::Result() const { return result_; }

void TFParamBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplySkinToForm(this, QStringLiteral("FormDialog"));
  ApplySkinRecursive(this, 0);
  // With the focus on the button rather than on the server or file edit, editing_ is false when
  // the window opens.
  Valider->setFocus();
  comboDBConnect->clear();
  comboDBConnect->addItems(ParamBase::LoadKnownDatabases(folder_));
  // addItems on an empty combo selects its first line. Clearing the selection means deleteLine
  // removes nothing until the user picks a line.
  comboDBConnect->setCurrentIndex(-1);
  TVarnokeCSv2Ini* ini = GlobalIni();
  // Without an ini there is nowhere to read or store the setting, so the box is hidden, and
  // storeNewPass does nothing.
  CheckBoxNewPass->setVisible(ini != nullptr);
  if (ini) CheckBoxNewPass->setChecked(ini->newpass);
}

// Moving from one edit to the other sends FocusOut and then FocusIn, so the shared flag ends up
// true. The event is passed on in every case, and the edits keep their normal focus handling.
bool TFParamBase::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) editing_ = true;
  else if (event->type() == QEvent::FocusOut) editing_ = false;
  return QDialog::eventFilter(watched, event);
}

// Runs while the user is in the server or file edit and rebuilds the connection string. The change
// this makes to EditdbConnect is ignored by connectionStringChanged, because editing_ is true;
// without that test the two handlers would rewrite each other's text, even in the middle of
// typing.
void TFParamBase::serverOrFileChanged() {
  if (!editing_) return;
  EditdbConnect->setText(ParamBase::JoinConnectionString(EditBaseServeur->text(), EditBaseName->text()));
}

// The opposite direction: a string that was typed, picked from the list or set by Fill is split
// into server and file. Here editing_ is false, so the setText calls below do not make
// serverOrFileChanged join the string again.
void TFParamBase::connectionStringChanged() {
  if (editing_) return;
  editDBCopy->setText(EditBaseName->text());
  const ParamBase::ServerAndFile parts = ParamBase::SplitConnectionString(EditdbConnect->text());
  EditBaseServeur->setText(parts.server);
  EditBaseName->setText(parts.file);
}

void TFParamBase::defaultDatabase() {
  const QString path = WorkstationPaths::DefaultDatabasePath();
  // The file is set before the string, because connectionStringChanged copies EditBaseName into
  // editDBCopy: when the string changes, the copy path becomes the default path as well.
  EditBaseName->setText(path);
  // Joined here explicitly, since serverOrFileChanged does nothing when neither edit has the
  // focus.
  EditdbConnect->setText(ParamBase::JoinConnectionString(EditBaseServeur->text(), path));
}

void TFParamBase::deleteLine() {
  const int i = comboDBConnect->currentIndex();
  // Takes the line out of the combo and leaves EditdbConnect alone, as removeItem does not emit
  // activated. The stored list changes when done saves it, after a cancel too.
  if (i >= 0) comboDBConnect->removeItem(i);
}

void TFParamBase::deleteAllLines() {
  if (ConfirmerOuiNon(QStringLiteral("Attention, confirmez la suppression de toutes les lignes ?"), false))
    comboDBConnect->clear();
}

void TFParamBase::storeNewPass() {
  TVarnokeCSv2Ini* ini = GlobalIni();
  // isHidden is true only when the box itself was hidden, as showEvent does when there is no ini.
  if (!ini || CheckBoxNewPass->isHidden()) return;
  // The ini is written only when the value differs from the one it holds.
  if (CheckBoxNewPass->isChecked() != ini->newpass) ini->SetNewPass(CheckBoxNewPass->isChecked());
}

void TFParamBase::validate() {
  // Spaces at either end are dropped from all four values, the password included.
  result_.user = EditUser->text().trimmed();
  result_.password = EditPass->text().trimmed();
  result_.connectionString = EditdbConnect->text().trimmed();
  result_.databaseCopyPath = editDBCopy->text().trimmed();
  QStringList lines;
  for (int i = 0; i < comboDBConnect->count(); ++i) lines << comboDBConnect->itemText(i);
  // The string just validated heads the list. The combo has to be refilled before accept, because
  // done saves the lines it finds there.
  lines = ParamBase::MoveToTop(lines, result_.connectionString);
  comboDBConnect->clear();
  comboDBConnect->addItems(lines);
  comboDBConnect->setCurrentIndex(0);
  accept();
}

void TFParamBase::reject() {
  // The program cannot go on without its database: "Annuler" ends it once
  // the start-up hands over to the event loop.
  if (endOnCancel_) QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
  // Goes on to done, so the list of databases is saved on a cancel as well.
  QDialog::reject();
}

void TFParamBase::done(int result) {
  QStringList lines;
  for (int i = 0; i < comboDBConnect->count(); ++i) lines << comboDBConnect->itemText(i);
  try {
    ParamBase::SaveKnownDatabases(folder_, lines);
  } catch (const Error& e) {
    // A list that cannot be saved is reported, but the window still closes with the answer given.
    AfficheMessage(e.message());
  }
  QDialog::done(result);
}

void TFParamBase::pickFile(QLineEdit* edit, const QString& caption) {
  FileDialogs::Request request;
  request.caption = caption;
  request.proposed = edit->text();
  request.filter = QStringLiteral("Bases Firebird (*.gdb *.fdb);;Tous les fichiers (*)");
  const QString file = FileDialogs::choose(this, request);
  if (file.isEmpty()) return;
  // Picked from the file edit: the connection string follows as if typed.
  const bool wasEditing = editing_;
  // Makes serverOrFileChanged rebuild the connection string for EditBaseName although the focus
  // may be on the picker button. For editDBCopy the flag is false, and no handler follows that
  // edit.
  editing_ = edit == EditBaseName;
  edit->setText(file);
  // Put back so that the flag again reflects the focus, not the pick.
  editing_ = wasEditing;
}

// A cancel gives an empty optional, unlike AskConnection, which raises Error.
std::optional<Tbaseconnection> TFParamBase::Ask(const Tbaseconnection& current, const QString& programFolder) {
  TFParamBase form(nullptr, programFolder);
  // The caller ends the start-up itself on a cancel (TServeurRDM::ConnectionCancelled).
  form.endOnCancel_ = false;
  form.Fill(current.user, current.password, current.connectionString, current.databaseCopyPath);
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  return form.Result();
}

Tbaseconnection TFParamBase::AskConnection(const QString& user, const QString& password,
                                           const QString& connectionString, const QString& copyPath,
                                           const QString& programFolder, bool endOnCancel) {
  TFParamBase form(nullptr, programFolder);
  // Decides whether a cancel also asks the application to quit; the Error below is raised in both
  // cases.
  form.endOnCancel_ = endOnCancel;
  form.Fill(user, password, connectionString, copyPath);
  if (form.exec() != QDialog::Accepted) throw Error(QStringLiteral("Paramètres non renseignés"));
  return form.Result();
}

void TFParamBase::RegisterAsConnectionDialog(const QString& programFolder) {
  // The folder is captured by value because the callback is kept and runs after this call has
  // returned.
  SetConnectionDialog([programFolder](const Tbaseconnection& current) {
    // The progress window is closed before the modal dialog opens.
    TFProgress::CloseProgress();
    return Ask(current, programFolder);
  });
}

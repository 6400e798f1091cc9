/*
 * Shows text or a laid-out table in an editor window from which it can be opened, saved, printed
 * or exported as CSV. The entry functions at the end build a form on the stack, fill it, run it
 * modally and, where needed, read the result or text back. Table entries first turn a dataset into
 * a ResultTable; the form keeps a copy in table_ for the CSV export, separately from the editor's
 * text. Titles and messages are set before exec, while the skin, a preset file and maximising wait
 * for the first showEvent.
 */
#include "foundation/ui/rich_edit_info_form.h"
#include "platform/ui/impression_fichier.h"
#include "foundation/common/delimited_text.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/file_dialogs.h"
#include "foundation/ui/rtf_text.h"
#include "foundation/ui/skin_unit.h"
#include "foundation/common/text_files.h"
#include "platform/base/user_interaction.h"
#include "platform/ui/push_button.h"
#include <QtCore/QFileInfo>
#include <QtGui/QFontDatabase>
#include <QtGui/QScreen>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

using namespace ModalResult;

namespace {
const QString kSansTitre = QStringLiteral("Sans titre");

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(text);
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setIcon(parent->style()->standardIcon(icon));
  return b;
}

// Looks at the last extension alone: "page.html.txt" is not an HTML name.
bool isHtmlName(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  return suffix == QLatin1String("htm") || suffix == QLatin1String("html");
}
}  // namespace

TFRichEditInfo::TFRichEditInfo(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FRichEditInfo"));
  setWindowTitle(QStringLiteral("Résultat"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setMinimumWidth(480);
  resize(628, 600);

  // Message and the confirmation buttons.
  PanelMessage = new QWidget(this);
  PanelMessage->setObjectName(QStringLiteral("PanelMessage"));
  LabelMessage = new QLabel(PanelMessage);
  LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
  LabelMessage->setTextFormat(Qt::PlainText);
  LabelMessage->setWordWrap(true);
  PanelModalOK = new QWidget(PanelMessage);
  PanelModalOK->setObjectName(QStringLiteral("PanelModalOK"));
  ButtonValider = NamedPushButton(PanelModalOK, "ButtonValider", QStringLiteral("Valider"));
  ButtonAnnuler = NamedPushButton(PanelModalOK, "ButtonAnnuler", QStringLiteral("Annuler"));
  auto* okLayout = new QHBoxLayout(PanelModalOK);
  okLayout->setContentsMargins(0, 0, 0, 0);
  okLayout->addWidget(ButtonValider);
  okLayout->addWidget(ButtonAnnuler);
  // Hidden explicitly, because majPanelMessage asks isHidden to decide whether the message panel
  // is needed.
  PanelModalOK->hide();
  auto* messageLayout = new QHBoxLayout(PanelMessage);
  messageLayout->setContentsMargins(8, 4, 8, 4);
  messageLayout->addWidget(LabelMessage, 1);
  messageLayout->addWidget(PanelModalOK);

  // The document and its tool bar.
  GroupBox1 = new QGroupBox(QStringLiteral("Informations"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* toolBar = new QWidget(GroupBox1);
  toolBar->setObjectName(QStringLiteral("ToolBar1"));
  OpenButton = toolButton(toolBar, "OpenButton", QStringLiteral("Ouvrir"), QStyle::SP_DialogOpenButton);
  SaveButton = toolButton(toolBar, "SaveButton", QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton);
  PrintButton = toolButton(toolBar, "PrintButton", QStringLiteral("Imprimer"), QStyle::SP_FileDialogDetailedView);
  ButtonExportCSV = toolButton(toolBar, "ButtonExportCSV", QStringLiteral("Exporter vers csv"), QStyle::SP_ArrowRight);
  // Appears together with a table: the two methods that store table_ also show this button.
  ButtonExportCSV->hide();
  auto* divider = new QFrame(toolBar);
  divider->setFrameShape(QFrame::VLine);
  divider->setFrameShadow(QFrame::Sunken);
  auto* toolLayout = new QHBoxLayout(toolBar);
  toolLayout->setContentsMargins(0, 0, 0, 0);
  toolLayout->addWidget(OpenButton);
  toolLayout->addWidget(SaveButton);
  toolLayout->addWidget(PrintButton);
  toolLayout->addWidget(divider);
  toolLayout->addWidget(ButtonExportCSV);
  toolLayout->addStretch();

  editor = new QTextEdit(GroupBox1);
  editor->setObjectName(QStringLiteral("editor"));
  // Wrapping would break a wide table row over two lines and lose the columns.
  editor->setLineWrapMode(QTextEdit::NoWrap);
  // This concerns what the user pastes or drops, which comes in as plain text. ChargerFichier can
  // still set HTML by code.
  editor->setAcceptRichText(false);
  editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor->setMinimumWidth(600);
  // The tables count characters: a fixed-pitch font keeps their columns.
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPointSize(9);
  editor->setFont(fixed);
  editor->document()->setDefaultFont(fixed);
  auto* groupLayout = new QVBoxLayout(GroupBox1);
  groupLayout->addWidget(toolBar);
  groupLayout->addWidget(editor, 1);

  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("Panel1"));
  Button1 = NamedPushButton(bottom, "Button1", QStringLiteral("Fermer"));
  ButtonSaveToFile = NamedPushButton(bottom, "ButtonSaveToFile", QStringLiteral("Enregistrer"));
  ButtonSaveToFile->hide();
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->addStretch();
  bottomLayout->addWidget(ButtonSaveToFile);
  bottomLayout->addWidget(Button1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(PanelMessage);
  layout->addWidget(GroupBox1, 1);
  layout->addWidget(bottom);
  // Comes after the label and the button panel exist, since it reads both. With no message and no
  // buttons yet, the panel starts at height 0.
  majPanelMessage();

  connect(ButtonValider, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(ButtonAnnuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // The close button gives mrCancel, so in edit mode EditerLignes leaves the caller's lines as
  // they were.
  connect(Button1, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(ButtonSaveToFile, &QPushButton::clicked, this, [this] { done(mrOk); });
  // These four handlers do the work that can raise, with files or the printer, and go through
  // GuardedSlot; the ones above merely close the window.
  connect(OpenButton, &QToolButton::clicked, this, GuardedSlot([this] { ouvrir(); }));
  connect(SaveButton, &QToolButton::clicked, this, GuardedSlot([this] { enregistrer(); }));
  connect(PrintButton, &QToolButton::clicked, this, GuardedSlot([this] { imprimer(); }));
  connect(ButtonExportCSV, &QToolButton::clicked, this, GuardedSlot([this] { exporter(); }));
}

TFRichEditInfo::~TFRichEditInfo() = default;

// Escape and the window's close button end up here, so they return the same mrCancel as the
// buttons do.
void TFRichEditInfo::reject() { done(mrCancel); }

void TFRichEditInfo::SetMessage(const QString& text) {
  LabelMessage->setText(text);
  majPanelMessage();
}

// Called after each change to the message or to the confirmation buttons. It uses isHidden rather
// than isVisible, because a child of a window not yet shown is never visible, even after
// setVisible(true), and the panel would stay closed.
void TFRichEditInfo::majPanelMessage() {
  // The confirmation buttons live in the message panel: it stays open for them.
  const bool open = !LabelMessage->text().isEmpty() || !PanelModalOK->isHidden();
  PanelMessage->setFixedHeight(open ? 46 : 0);
}

void TFRichEditInfo::SetInfoTitre(const QString& text) { GroupBox1->setTitle(text); }

// Shows the button that closes with mrOk. It does not alter whether the text can be typed in.
void TFRichEditInfo::SetModeEdition(bool on) { ButtonSaveToFile->setVisible(on); }

void TFRichEditInfo::SetModalOK(bool on) {
  PanelModalOK->setVisible(on);
  majPanelMessage();
}

// Appends below the existing text. A list holding one empty string is not an empty list: after
// other text it adds a blank line, but in an empty document it leaves nothing.
void TFRichEditInfo::AjouterLignes(const QStringList& lines) {
  if (lines.isEmpty()) return;
  const QString text = lines.join(QLatin1Char('\n'));
  if (editor->document()->isEmpty()) {
    editor->setPlainText(text);
    return;
  }
  // A cursor of its own leaves the user's cursor and selection out of the insertion.
  QTextCursor cursor(editor->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QLatin1Char('\n') + text);
}

QString TFRichEditInfo::Texte() const { return editor->toPlainText(); }

// split would turn an empty text into a list of one empty string, so that case is answered apart
// and gives no lines.
QStringList TFRichEditInfo::Lignes() const {
  const QString text = Texte();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Estimates the width by taking the point size as pixels per character: 100 characters at 9 points
// give 9 * 100 + 5 = 905.
void TFRichEditInfo::adapterLargeur(int characters) {
  int w = editor->font().pointSize() * characters + 5;
  if (const QScreen* s = screen()) w = std::min(w, s->availableGeometry().width());
  // The minimum is applied after the screen limit and therefore wins on a very narrow screen. The
  // height is kept.
  resize(std::max(w, minimumSizeHint().width()), height());
}

// Appends to whatever the editor holds, so a message has to be added first.
void TFRichEditInfo::AfficherDatasetTexte(const ResultTable& table) {
  ButtonExportCSV->show();
  // A copy, so the export still works whatever becomes of the caller's table.
  table_ = table;
  const TableTexte t = MiseEnPageTable(table);
  QStringList lines = t.lignes;
  adapterLargeur(t.largeur);
  // This blank line closes the table even when the record count is left out.
  lines << QString();
  if (!SansNombreEnregistrements) lines << LigneNombreEnregistrements(table.rowCount());
  AjouterLignes(lines);
}

// Unlike AfficherDatasetTexte, this replaces the editor's content. The window title is used as the
// underlined caption, so it must be set before the call.
void TFRichEditInfo::AfficherDatasetColonnes(const ResultTable& table, const QStringList& champs,
                                             const QStringList& titres, const QString& message) {
  SablierScope sablier;
  int largeur = 0;
  // Done before anything on the form changes: an unknown field raises here and leaves the button,
  // the table and the text as they were.
  const QStringList lines = LignesTableColonnes(table, champs, titres, windowTitle(), message, &largeur);
  ButtonExportCSV->show();
  // The whole table is kept, so the CSV export contains its other columns too, under their own
  // names rather than under titres.
  table_ = table;
  editor->clear();
  AjouterLignes(lines);
  adapterLargeur(largeur);
}

// --- Documents ------------------------------------------------------------------

void TFRichEditInfo::ChargerFichier(const QString& fileName) {
  const QByteArray bytes = LireFichierOctets(fileName);
  // The content decides, not the extension: RTF under another name is recognised, and its
  // formatting is dropped. Anything else is read again as decoded text.
  if (Rtf::looksLikeRtf(bytes)) {
    editor->setPlainText(Rtf::toPlainText(bytes));
  } else {
    const QString text = LireFichierTexte(fileName).texte;
    if (isHtmlName(fileName) || Qt::mightBeRichText(text))
      editor->setHtml(text);
    else
      editor->setPlainText(text);
  }
  // Set after the load, so a file that cannot be read leaves the previous name in place.
  fileName_ = fileName;
  editor->document()->setModified(false);
}

// The extension picks the format: "txt" in any case gives plain text, while anything else, or no
// extension, gives RTF.
void TFRichEditInfo::EnregistrerFichier(const QString& fileName) {
  // The results and logs shown here name individuals: their owner's alone.
  if (QFileInfo(fileName).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
    EcrireFichierTexte(fileName, Texte(), false, AccesFichier::ProprietaireSeul);
  else
    EcrireFichierOctets(fileName, Rtf::fromPlainText(Texte(), true, editor->font().pointSize()),
                        AccesFichier::ProprietaireSeul);
  // Reached after a successful write; if the write raises, the old name stays and the document
  // keeps its modified mark.
  fileName_ = fileName;
  editor->document()->setModified(false);
}

// Without a table nothing is written. The rows come from the stored values, not from the padded
// texts, and what the user typed in the editor is not included.
void TFRichEditInfo::ExporterCsv(const QString& fileName) const {
  if (!table_) return;
  QList<QStringList> rows;
  rows.reserve(table_->rowCount());
  for (int r = 0; r < table_->rowCount(); ++r) rows << DelimitedValueTexts(table_->rowValues(r));
  SaveDelimitedFile(fileName, QLatin1Char(';'), table_->columnNames(), rows);
}

void TFRichEditInfo::Imprimer(QPrinter& printer) {
  printer.setDocName(fileName_.isEmpty() ? windowTitle() : fileName_);
  editor->print(&printer);
}

// An empty name from the chooser means that no file was chosen, and the current text stays.
void TFRichEditInfo::ouvrir() {
  FileDialogs::Request request;
  request.kind = FileDialogs::Request::Open;
  request.caption = QStringLiteral("Ouvrir");
  request.filter = QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)");
  const QString name = FileDialogs::choose(this, request);
  if (name.isEmpty()) return;
  ChargerFichier(name);
  editor->setFocus();
}

void TFRichEditInfo::enregistrer() {
  // Once a name is known, saving writes to it again without a question. The untitled name counts
  // as none and leads to the chooser.
  if (!fileName_.isEmpty() && fileName_ != kSansTitre) {
    EnregistrerFichier(fileName_);
    return;
  }
  FileDialogs::Request request;
  request.kind = FileDialogs::Request::Save;
  request.caption = QStringLiteral("Enregistrer sous");
  request.filter = QStringLiteral("Rich Text Files (*.RTF *.rtf);;Autres type (*)");
  request.defaultSuffix = QStringLiteral("rtf");
  const QString name = FileDialogs::choose(this, request);
  if (name.isEmpty()) return;
  // The question is put for an existing file alone, and any answer but Oui gives up the save.
  if (QFileInfo::exists(name) &&
      UserInteraction::get().systemQuestion(QStringLiteral("Remplacer le fichier %1").arg(name), windowTitle(),
                                            MsgButton::Oui | MsgButton::Non | MsgButton::Annuler) != MsgButton::Oui)
    return;
  EnregistrerFichier(name);
}

// The dialog writes the user's settings into this printer, which is why the same object is then
// passed to Imprimer.
void TFRichEditInfo::imprimer() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (ExecDialogueImpression(dialog)) Imprimer(printer);
}

void TFRichEditInfo::exporter() {
  FileDialogs::Request request;
  request.kind = FileDialogs::Request::Save;
  request.caption = QStringLiteral("Exporter vers csv");
  // The window title serves as the proposed name when no CSV name has been set.
  request.proposed = csvFileName_.isEmpty() ? windowTitle() : csvFileName_;
  request.filter = QStringLiteral("Fichier csv (*.csv);;Autres type (*)");
  request.defaultSuffix = QStringLiteral("csv");
  const QString name = FileDialogs::choose(this, request);
  if (!name.isEmpty()) ExporterCsv(name);
}

// A window can receive several show events, for instance after being hidden, so the work below is
// done on the first one alone.
void TFRichEditInfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  ApplySkinToForm(this, QStringLiteral("formEnfant"));
  ApplySkinElement(PanelMessage, QStringLiteral("BackGroundFormEnfant"));
  if (presetFile_) {
    // The exception is shown here because it must not travel out of a Qt event handler. The editor
    // becomes read-only even when the load failed.
    try {
      ChargerFichier(fileName_);
    } catch (...) {
      ExceptionBoundary::afficher(std::current_exception());
    }
    editor->setReadOnly(true);
  }
  // The flag is added to the current state, so other state bits are kept.
  if (maximise_) setWindowState(windowState() | Qt::WindowMaximized);
}

// --- Entries ----------------------------------------------------------------------

void TFRichEditInfo::AfficherLignes(const QStringList& lines, const QString& caption, const QString& message) {
  // The window blocks until it is closed, and edits made in it are dropped with the form.
  TFRichEditInfo form;
  form.setWindowTitle(caption);
  form.SetMessage(message);
  form.AjouterLignes(lines);
  form.exec();
}

void TFRichEditInfo::AfficherDataset(const ResultTable& table, const QString& caption, const QString& message,
                                     bool maximise) {
  TFRichEditInfo form;
  form.setWindowTitle(caption);
  // The message goes into the document, not the panel, and must come before the table. The empty
  // second string leaves a blank line: "M" gives "M", "", then the titles.
  form.AjouterLignes({message, QString()});
  form.AfficherDatasetTexte(table);
  form.SetMaximise(maximise);
  form.exec();
}

// Returns mrOk for Valider and mrCancel for the other ways of closing the window, so callers can
// test for mrOk alone.
int TFRichEditInfo::ConfirmerDataset(const ResultTable& table, const QString& caption, const QString& message) {
  TFRichEditInfo form;
  form.setWindowTitle(caption);
  form.AjouterLignes({message, QString()});
  form.AfficherDatasetTexte(table);
  // The message opens the document, as in the plain display: not above it a second time.
  form.SetModalOK(true);
  return form.exec();
}

// Without a value, lines opens an empty editor. It is replaced after mrOk alone, possibly by an
// empty list, and is otherwise left untouched, including when it had no value.
int TFRichEditInfo::EditerLignes(const QString& caption, const QString& message, std::optional<QStringList>& lines) {
  TFRichEditInfo form;
  form.setWindowTitle(caption);
  form.SetMessage(message);
  if (lines) form.AjouterLignes(*lines);
  form.SetModeEdition(true);
  const int result = form.exec();
  if (result == mrOk) lines = form.Lignes();
  return result;
}

void AfficherResultatLignes(const QStringList& lines, const QString& caption, const QString& message) {
  TFRichEditInfo::AfficherLignes(lines, caption, message);
}

void AfficherResultatDataset(const ResultTable& table, const QString& caption, const QString& message,
                             bool maximise) {
  TFRichEditInfo::AfficherDataset(table, caption, message, maximise);
}

void AfficherResultatDatasetColonnes(const ResultTable& table, const QStringList& champs, const QStringList& titres,
                                     const QString& caption, const QString& message, bool maximise) {
  TFRichEditInfo form;
  // Has to come before AfficherDatasetColonnes, which copies the title into the text.
  form.setWindowTitle(caption);
  form.AfficherDatasetColonnes(table, champs, titres, message);
  form.SetMaximise(maximise);
  form.exec();
}

// log is both input and output, and may be null. Its lines are shown under the table after a blank
// line.
void AfficherResultatImport(const ResultTable& table, const QString& caption, const QString& message,
                            QStringList* log) {
  TFRichEditInfo form;
  form.setWindowTitle(caption);
  form.AjouterLignes({message, QString()});
  form.AfficherDatasetTexte(table);
  if (log) {
    form.AjouterLignes({QString()});
    form.AjouterLignes(*log);
  }
  form.exec();
  // Whatever button closed the window, the log receives the whole editor text: message, table, old
  // log and the user's edits.
  if (log) *log = form.Lignes();
}

void AfficherResultatDataset(DataSet& dataSet, const QString& caption, const QString& message, bool maximise) {
  // The dataset is read in full before the window opens, so the display no longer depends on its
  // position or state.
  TFRichEditInfo::AfficherDataset(ResultTableFromDataSet(dataSet), caption, message, maximise);
}

void AfficherResultatDatasetColonnes(DataSet& dataSet, const QStringList& champs, const QStringList& titres,
                                     const QString& caption, const QString& message, bool maximise) {
  ResultTable table;
  {
    // The inner block ends the hourglass before the modal window opens; otherwise it would last
    // for as long as the user reads.
    SablierScope sablier;
    table = ResultTableFromDataSet(dataSet);
  }
  AfficherResultatDatasetColonnes(table, champs, titres, caption, message, maximise);
}

void AfficherResultatImport(DataSet& dataSet, const QString& caption, const QString& message, QStringList* log) {
  // The dataset is left on its first row after the reading, here as in the other dataset entries.
  AfficherResultatImport(ResultTableFromDataSet(dataSet), caption, message, log);
}

int ConfirmerDataset(DataSet& dataSet, const QString& caption, const QString& message) {
  // The caller gets the form's result unchanged.
  return TFRichEditInfo::ConfirmerDataset(ResultTableFromDataSet(dataSet), caption, message);
}

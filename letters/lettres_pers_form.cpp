/*
 * Builds and runs the window in which letter models are listed, written, previewed and stored,
 * either as RTF text in an editor or as a Word file in a separate page. The constructor only
 * creates and connects widgets; FormCreate ties them to the letters data module, and the first
 * FormShow opens the list and shows a model. Choosing a model loads its record, turns its tokens
 * from stored to display form and keeps a snapshot of the result; validating compares with that
 * snapshot, turns the tokens back and writes what changed. The edit-mode and validation flags stop
 * the display from being reloaded over text being typed or saved. Token and formula insertions go
 * to the text field that last had the focus.
 */
#include "letters/lettres_pers_form.h"
#include "platform/ui/impression_fichier.h"
#include "app/session/droits_actions.h"
#include "platform/base/fichier_prive.h"
#include "app/data/nav_frame.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/exception_boundary.h"
#include "foundation/ui/help_browser_window.h"
#include "foundation/ui/show_message_form.h"
#include "foundation/ui/skin_unit.h"
#include "letters/form_preview.h"
#include "letters/jetons_lettre.h"
#include "letters/lettres_dm.h"
#include "letters/lettres_pers.h"
#include "letters/rtf_edit.h"
#include "platform/report/document_pdf.h"
#include "letters/word_lettres_frame.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/push_button.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextList>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewWidget>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// Qt separates the filters by a double semicolon and matches the patterns in brackets. Both letter
// cases are listed for file systems that tell them apart. The string is read with fromLatin1, so
// it has to stay within Latin-1.
const char* const kFiltre = "Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)";

// The message names the "Enregistrer le fichier" button, which WordFrame1ButtonModifierDocClick
// then shows in bold and underlined. Keep this wording and the button's caption in step.
QString avertissementWord() {
  return S("ATTENTION : \rUne fois le fichier modifié dans le traitement de texte, \rENREGISTREZ-LE sans changer "
           "son nom ni son format.\r\r - Basculer sur VarnokeCSv2 (Icône de la barre des tâches) \r - cliquer sur "
           "le bouton \"Enregistrer le fichier\"");
}
}  // namespace

// The ruler above the editor: the first-line, left and right indents of the
// current paragraph, in the editor's pixels, dragged with the mouse.
class TRegleLettre : public QWidget {
public:
  explicit TRegleLettre(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Ruler"));
    // The height of 24 is written again in paintEvent as the base of the lower triangles, so the
    // two must change together.
    setFixedHeight(24);
    // Without tracking, Qt sends move events only while a mouse button is held, which is what
    // makes mouseMoveEvent a drag.
    setMouseTracking(false);
  }
  qreal Premier = 0;  // first line, from the left indent
  // Left indent, counted from Origine. Premier is counted from it, so moving Gauche carries the
  // first-line marker along.
  qreal Gauche = 0;
  // Right indent, counted leftwards from a limit 20 pixels inside the widget's right edge.
  qreal Droite = 0;
  int Origine = 4;  // the editor's text starts here
  // Called once when the mouse is released, with all three values, and not during the drag. The
  // ruler works without it, but then nothing reaches the document.
  std::function<void(qreal premier, qreal gauche, qreal droite)> OnChange;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(isEnabled() ? QPalette::Base : QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    const int bas = height() - 1;
    p.drawLine(0, bas, width(), bas);
    // One tick every 10 pixels: 9 high on each tenth, 6 on each fifth, 3 otherwise. At i = 10 the
    // tick stands 100 pixels after Origine and is labelled 1; tick 0 has no label.
    for (int x = 0, i = 0; Origine + x < width(); x += 10, ++i) {
      const int h = i % 10 == 0 ? 9 : i % 5 == 0 ? 6 : 3;
      p.drawLine(Origine + x, bas - h, Origine + x, bas);
      if (i % 10 == 0 && i > 0) p.drawText(Origine + x + 2, 10, QString::number(i / 10));
    }
    p.setBrush(palette().color(QPalette::Highlight));
    p.setPen(Qt::NoPen);
    // Draws a marker 10 pixels wide and 7 high. With haut it hangs from the top edge and points
    // down, from y = 0 to 7; otherwise it stands on the bottom edge and points up, from y = 24 to
    // 17.
    const auto triangle = [&p](qreal x, bool haut) {
      const qreal y = haut ? 0 : 24;
      const qreal d = haut ? 7 : -7;
      const QPointF pts[3] = {{x - 5, y}, {x + 5, y}, {x, y + d}};
      p.drawPolygon(pts, 3);
    };
    triangle(Origine + Gauche + Premier, true);
    triangle(Origine + Gauche, false);
    // The same 20-pixel reserve appears in the hit test and in the drag. If one of the three
    // changes alone, the marker is drawn away from where it can be caught.
    triangle(width() - 20 - Droite, false);
  }
  void mousePressEvent(QMouseEvent* e) override {
    const qreal x = e->position().x();
    const qreal y = e->position().y();
    const qreal premier = Origine + Gauche + Premier;
    const qreal gauche = Origine + Gauche;
    const qreal droite = width() - 20 - Droite;
    // Cleared first, so that a press away from the markers starts no drag.
    marqueur_ = 0;
    // A marker is caught within 6 pixels. With Premier at 0 the first-line and left markers have
    // the same x, so the upper half of the ruler picks the first line and the lower half the left
    // indent; this test has to come first.
    if (y < height() / 2 && qAbs(x - premier) <= 6) marqueur_ = 1;
    else if (qAbs(x - gauche) <= 6) marqueur_ = 2;
    else if (qAbs(x - droite) <= 6) marqueur_ = 3;
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!marqueur_) return;
    // The position is taken relative to the start of the text and held at 0, so the first line and
    // the left indent cannot go left of it.
    const qreal x = qMax<qreal>(0, e->position().x() - Origine);
    // May be negative, which gives a hanging first line: with Gauche at 40 and the mouse at x =
    // 25, Premier becomes -15. The right indent is measured from the other side: in a ruler 520
    // wide, a mouse at 450 gives 520 - 20 - 450 = 50.
    if (marqueur_ == 1) Premier = x - Gauche;
    else if (marqueur_ == 2) Gauche = x;
    else Droite = qMax<qreal>(0, width() - 20 - e->position().x());
    update();
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    // Reporting on release means one change to the paragraphs per drag, hence one step to undo,
    // while the ruler alone follows the mouse.
    if (marqueur_ && OnChange) OnChange(Premier, Gauche, Droite);
    marqueur_ = 0;
  }

private:
  // The marker being dragged: 0 for none, 1 for the first line, 2 for the left indent, 3 for the
  // right indent.
  int marqueur_ = 0;
};

// Held in a replaceable function so that the file can be chosen without a dialog. An empty result
// means the choice was cancelled. The last parameter is an output that asks for the file to be
// shown read-only; this dialog offers no such choice and sets it to false.
std::function<QString(QWidget*, const QString&, bool&)> TFLettresPers2::DemanderFichierOuvrir =
    [](QWidget* parent, const QString& filtre, bool& lectureSeule) {
      lectureSeule = false;
      return QFileDialog::getOpenFileName(parent, QString(), QCoreApplication::applicationDirPath(), filtre);
    };
std::function<QString(QWidget*, const QString&)> TFLettresPers2::DemanderFichierEnregistrer =
    [](QWidget* parent, const QString& filtre) {
      // The dialog's own overwrite question is turned off because FileSaveAs asks it; otherwise
      // the user would answer twice.
      return QFileDialog::getSaveFileName(parent, QString(), QCoreApplication::applicationDirPath(), filtre, nullptr,
                                          QFileDialog::DontConfirmOverwrite);
    };
// Lets the user set up the printer passed in, and returns false when the dialog is cancelled.
// FilePrint prints without asking if this function is empty.
std::function<bool(QPrinter&)> TFLettresPers2::DemanderImpression = [](QPrinter& printer) {
  QPrintDialog d(&printer);
  return d.exec() == QDialog::Accepted;
};

// The order of construction matters: the navigator step creates PageControl1, to which the pages
// are added, and the model page creates Editor, which the preview and the connections use.
// brancher comes last because it connects widgets made by the earlier steps, and because adding
// the first tab would otherwise already call PageControl1Change.
TFLettresPers2::TFLettresPers2(const Creation& creation) : TFrmModele(creation) {
  setObjectName(QStringLiteral("FLettresPers2"));
  resize(1180, 780);
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(4, 0, 4, 0);
  racine->setSpacing(2);
  construireMenus(racine);
  construireNavigateur(racine);
  construirePageModele();
  construirePageApercu();
  construirePageAide();
  construireBarreEtat(racine);
  brancher();
}

// The menu bar: file, edition, and the help menu kept hidden.
void TFLettresPers2::construireMenus(QVBoxLayout* racine) {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  MenuFichier = MainMenu1->addMenu(QStringLiteral("&Fichier"));
  MenuFichier->setObjectName(QStringLiteral("MenuFichier"));
  FileNewItem = MenuFichier->addAction(QStringLiteral("&Nouveau"), QKeySequence(QStringLiteral("Ctrl+N")));
  FileOpenItem = MenuFichier->addAction(QStringLiteral("&Ouvrir..."), QKeySequence(QStringLiteral("Ctrl+O")));
  FileSaveItem = MenuFichier->addAction(QStringLiteral("&Sauvegarder"), QKeySequence(QStringLiteral("Ctrl+S")));
  FileSaveAsItem = MenuFichier->addAction(QStringLiteral("Sauvegarder &sous..."));
  FilePrintItem = MenuFichier->addAction(QStringLiteral("&Imprimer"), QKeySequence(QStringLiteral("Ctrl+P")));
  MenuFichier->addSeparator();
  FileExitItem = MenuFichier->addAction(QStringLiteral("&Fermer"), QKeySequence(QStringLiteral("Alt+X")));
  MenuEdition = MainMenu1->addMenu(QStringLiteral("&Edition"));
  MenuEdition->setObjectName(QStringLiteral("MenuEdition"));
  EditUndoItem = MenuEdition->addAction(QStringLiteral("A&nuuler"), QKeySequence(QStringLiteral("Ctrl+Z")));
  MenuEdition->addSeparator();
  EditCutItem = MenuEdition->addAction(QStringLiteral("Couper"), QKeySequence(QStringLiteral("Ctrl+X")));
  EditCopyItem = MenuEdition->addAction(QStringLiteral("&Copier"), QKeySequence(QStringLiteral("Ctrl+C")));
  EditPasteItem = MenuEdition->addAction(QStringLiteral("Coller"), QKeySequence(QStringLiteral("Ctrl+V")));
  MenuEdition->addSeparator();
  EditFontItem = MenuEdition->addAction(QStringLiteral("&Police..."));
  MenuAide = MainMenu1->addMenu(QStringLiteral("&Aide"));
  MenuAide->setObjectName(QStringLiteral("MenuAide"));
  MenuAide->menuAction()->setVisible(false);
  // findChildren goes down through the menus, since each action is a child of the menu that made
  // it. The shortcuts therefore answer whenever this window is the active one.
  for (QAction* a : MainMenu1->findChildren<QAction*>()) a->setShortcutContext(Qt::WindowShortcut);
  racine->setMenuBar(MainMenu1);
}

// The navigator, the scratch buffer and the pages.
void TFLettresPers2::construireNavigateur(QVBoxLayout* racine) {
  NavFrame1 = new TNavFrame(this);
  NavFrame1->setObjectName(QStringLiteral("NavFrame1"));
  RichEditTmp = new QTextEdit(this);
  RichEditTmp->setObjectName(QStringLiteral("RichEditTmp"));
  RichEditTmp->hide();
  auto* haut = new QHBoxLayout;
  haut->addWidget(NavFrame1);
  haut->addStretch(1);
  racine->addLayout(haut);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  racine->addWidget(PageControl1, 1);
}

// The model page: the parameters above, the "rtf" and "word" pages, the right column.
void TFLettresPers2::construirePageModele() {
  // Created without a parent because addTab takes it over; the other two pages are made with the
  // same pattern.
  TabModele = new QWidget;
  TabModele->setObjectName(QStringLiteral("TabModele"));
  PageControl1->addTab(TabModele, QStringLiteral(" ---- MODELE ----"));
  auto* modele = new QGridLayout(TabModele);
  modele->setContentsMargins(4, 4, 4, 4);
  construireParametres();
  modele->addWidget(PanelParametres, 0, 0, 1, 2);

  // Centre: the pages "rtf" and "word".
  PagesModele = new QStackedWidget(TabModele);
  PagesModele->setObjectName(QStringLiteral("PagesModele"));
  // These two calls create PageRtf and PageWord, so they must precede the addWidget calls that
  // stack them.
  construirePageRtf();
  construirePageWord();
  PagesModele->addWidget(PageRtf);
  PagesModele->addWidget(PageWord);
  modele->addWidget(PagesModele, 1, 0);
  modele->addWidget(construireColonneDroite(), 1, 1);
  modele->setRowStretch(1, 1);
  modele->setColumnStretch(0, 1);
}

// The designation, the kind of file and the conversion to Word.
void TFLettresPers2::construireParametres() {
  PanelParametres = new QWidget(TabModele);
  PanelParametres->setObjectName(QStringLiteral("PanelParametres"));
  auto* parametres = new QHBoxLayout(PanelParametres);
  parametres->setContentsMargins(0, 0, 0, 0);
  auto* labelDesignation = new QLabel(S("Désignation"), PanelParametres);
  labelDesignation->setObjectName(QStringLiteral("LabelDesignation"));
  DBEditDesignation = new TDBEdit(PanelParametres);
  DBEditDesignation->setObjectName(QStringLiteral("DBEditDesignation"));
  DBEditDesignation->SetDataField(QStringLiteral("DESIGNATION"));
  DBEditDesignation->setMaxLength(30);
  DBEditDesignation->setMinimumWidth(260);
  // Puts the designation in capitals as it is typed. textEdited is sent for the user's edits and
  // not for setText, so the correction does not call itself again. setText moves the cursor to the
  // end, hence the position saved and put back, without which typing in the middle of a word would
  // jump.
  connect(DBEditDesignation, &QLineEdit::textEdited, DBEditDesignation, [this](const QString& t) {
    if (t != t.toUpper()) {
      const int pos = DBEditDesignation->cursorPosition();
      DBEditDesignation->setText(t.toUpper());
      DBEditDesignation->setCursorPosition(pos);
    }
  });
  RadioGroupIsWord = new QGroupBox(PanelParametres);
  RadioGroupIsWord->setObjectName(QStringLiteral("RadioGroupIsWord"));
  auto* radios = new QHBoxLayout(RadioGroupIsWord);
  radios->setContentsMargins(6, 2, 6, 2);
  RadioRtf = new QRadioButton(QStringLiteral("Fichier RTF"), RadioGroupIsWord);
  RadioRtf->setObjectName(QStringLiteral("RadioRtf"));
  RadioWord = new QRadioButton(QStringLiteral("Fichier WORD"), RadioGroupIsWord);
  RadioWord->setObjectName(QStringLiteral("RadioWord"));
  BoutonsIsWord = new QButtonGroup(this);
  // The button ids are data: checkedId is handed to EnregistrerModele as the kind of model, and
  // SuivreGenreModele reads 1 in ISWORDFILE as Word. Renumbering the buttons would change what is
  // stored.
  BoutonsIsWord->addButton(RadioRtf, 0);
  BoutonsIsWord->addButton(RadioWord, 1);
  radios->addWidget(RadioRtf);
  radios->addWidget(RadioWord);
  LabelConvertir = new QLabel(QStringLiteral("Convertir RTF vers Word"), PanelParametres);
  LabelConvertir->setObjectName(QStringLiteral("LabelConvertir"));
  ButtonRTFToWord = NamedPushButton(PanelParametres, "ButtonRTFToWord", QStringLiteral("->"));
  ButtonRTFToWord->setFixedWidth(36);
  Buttonhelp = NamedPushButton(PanelParametres, "Buttonhelp", QStringLiteral("?"));
  Buttonhelp->setFixedWidth(30);
  parametres->addWidget(labelDesignation);
  parametres->addWidget(DBEditDesignation);
  parametres->addSpacing(12);
  parametres->addWidget(RadioGroupIsWord);
  parametres->addSpacing(12);
  parametres->addWidget(LabelConvertir);
  parametres->addWidget(ButtonRTFToWord);
  parametres->addStretch(1);
  parametres->addWidget(Buttonhelp);
  PopupMenuConvertir = new QMenu(this);
  PopupMenuConvertir->setObjectName(QStringLiteral("PopupMenuConvertir"));
  ConvertirRtfWordItem = PopupMenuConvertir->addAction(QStringLiteral("Convertir RTF vers WORD"));
  PanelParametres->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(PanelParametres, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenuConvertir->popup(PanelParametres->mapToGlobal(p)); });
}

// The "word" page: the hint and the Word document's frame.
void TFLettresPers2::construirePageWord() {
  PageWord = new QWidget;
  PageWord->setObjectName(QStringLiteral("PageWord"));
  auto* word = new QVBoxLayout(PageWord);
  word->setContentsMargins(0, 0, 0, 0);
  PanelHintWord = new QLabel(
      S("Si le traitement de texte ne passe pas au premier plan, cliquer sur l'icône du fichier dans la barre des "
        "tâches."),
      PageWord);
  PanelHintWord->setObjectName(QStringLiteral("PanelHintWord"));
  PanelHintWord->setWordWrap(true);
  PanelHintWord->setStyleSheet(QStringLiteral("background: #fff3c4; color: #6b4a00; padding: 6px;"));
  // Shown when the user opens the Word document for change, and hidden again by saving it,
  // deleting it or displaying another model.
  PanelHintWord->hide();
  WordFrame1 = new TWordFrame(PageWord);
  word->addWidget(PanelHintWord);
  word->addWidget(WordFrame1, 1);
}

// Right side: criteria, tree, formula operators.
QWidget* TFLettresPers2::construireColonneDroite() {
  auto* droite = new QWidget(TabModele);
  droite->setObjectName(QStringLiteral("PanelDroit"));
  droite->setFixedWidth(300);
  auto* colonne = new QVBoxLayout(droite);
  colonne->setContentsMargins(0, 0, 0, 0);
  GroupCriteres = new QGroupBox(S("Critères de sélection"), droite);
  GroupCriteres->setObjectName(QStringLiteral("GroupCriteres"));
  auto* criteres = new QVBoxLayout(GroupCriteres);
  RichEditCriteres = new QTextEdit(GroupCriteres);
  RichEditCriteres->setObjectName(QStringLiteral("RichEditCriteres"));
  // The criteria are saved with toPlainText, so pasted formatting would be lost anyway; it is
  // refused at once.
  RichEditCriteres->setAcceptRichText(false);
  RichEditCriteres->setFixedHeight(90);
  PanelCriteresOperateurs = new QWidget(GroupCriteres);
  PanelCriteresOperateurs->setObjectName(QStringLiteral("PanelCriteresOperateurs"));
  auto* ops = new QHBoxLayout(PanelCriteresOperateurs);
  ops->setContentsMargins(0, 0, 0, 0);
  int n = 1;
  // The caption of each button is also the text it inserts, read when it is clicked. The buttons
  // are named with numbers from 1 to 6 in the order of this list, so a new operator in the middle
  // shifts the names after it.
  for (const char* op : {"<", "<=", ">", ">=", "=", "<>"}) {
    const QString nom = QStringLiteral("CriteresOperatorButton%1").arg(n++);
    QPushButton* b = NamedPushButton(PanelCriteresOperateurs, nom.toLatin1().constData(), QString::fromLatin1(op));
    b->setFixedWidth(38);
    ops->addWidget(b);
    connect(b, &QPushButton::clicked, this, GuardedSlot([this, b] { CriteresOperatorButton1Click(b->text()); }));
  }
  criteres->addWidget(RichEditCriteres);
  criteres->addWidget(PanelCriteresOperateurs);
  colonne->addWidget(GroupCriteres);
  TreeViewTokens = new QTreeWidget(droite);
  TreeViewTokens->setObjectName(QStringLiteral("TreeViewTokens"));
  TreeViewTokens->setHeaderHidden(true);
  TreeViewTokens->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeViewTokens->setExpandsOnDoubleClick(true);
  colonne->addWidget(TreeViewTokens, 1);
  PanelFormuleOperateurs = new QWidget(droite);
  PanelFormuleOperateurs->setObjectName(QStringLiteral("PanelFormuleOperateurs"));
  auto* fops = new QHBoxLayout(PanelFormuleOperateurs);
  fops->setContentsMargins(0, 0, 0, 0);
  n = 1;
  for (const char* op : {"+", "-", "*", "/", "(", ")"}) {
    const QString nom = QStringLiteral("FormuleOperatorButton%1").arg(n++);
    QPushButton* b = NamedPushButton(PanelFormuleOperateurs, nom.toLatin1().constData(), QString::fromLatin1(op));
    b->setFixedWidth(38);
    fops->addWidget(b);
    connect(b, &QPushButton::clicked, this, GuardedSlot([this, b] { FormuleOperatorButtonAddClick(b->text()); }));
  }
  // Appears and disappears together with the formula panel under the editor.
  PanelFormuleOperateurs->hide();
  colonne->addWidget(PanelFormuleOperateurs);
  return droite;
}

// The preview page.
void TFLettresPers2::construirePageApercu() {
  TabApercu = new QWidget;
  TabApercu->setObjectName(QStringLiteral("TabApercu"));
  PageControl1->addTab(TabApercu, QStringLiteral("---- APERCU ----"));
  auto* apercu = new QVBoxLayout(TabApercu);
  // The preview is optional: if creating it throws, the window still opens, and PageControl1Change
  // tests RichPreview before using it.
  try {
    RichPreview = new QPrintPreviewWidget(TabApercu);
    RichPreview->setObjectName(QStringLiteral("RichPreview"));
    apercu->addWidget(RichPreview);
    // The widget asks for its pages through this signal each time it is updated. It draws the
    // editor's current document, not the stored record, so unsaved changes show in the preview.
    connect(RichPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
      // Left, top, right and bottom, in points of 1/72 inch: 43 points are about 15 mm and the 86
      // at the bottom about 30 mm.
      printer->setPageMargins(QMarginsF(43, 43, 43, 86), QPageLayout::Point);
      ImprimerDocument(*Editor->document(), *printer);
    });
  } catch (...) {
    // No preview: the tab stays empty.
  }
}

// The help page: the browser and the tokens' memo.
void TFLettresPers2::construirePageAide() {
  TabAide = new QWidget;
  TabAide->setObjectName(QStringLiteral("TabAide"));
  PageControl1->addTab(TabAide, QStringLiteral("----  AIDE   ? ----"));
  auto* aide = new QHBoxLayout(TabAide);
  WebBrowser1 = new QTextBrowser(TabAide);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  WebBrowser1->setOpenExternalLinks(true);
  MemoAide = new QPlainTextEdit(TabAide);
  MemoAide->setObjectName(QStringLiteral("MemoAide"));
  MemoAide->setReadOnly(true);
  MemoAide->setLineWrapMode(QPlainTextEdit::NoWrap);
  aide->addWidget(WebBrowser1, 3);
  aide->addWidget(MemoAide, 2);
}

// The status bar's three panels.
void TFLettresPers2::construireBarreEtat(QVBoxLayout* racine) {
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  for (int i = 0; i < 3; ++i) {
    // Panel 0 takes the cursor's line and column, panel 1 the "Modifié" mark and panel 2 the tree
    // path of a selected token. The last has a stretch of 1 and so takes the remaining width.
    StatusPanels[i] = new QLabel(StatusBar);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    StatusPanels[i]->setMinimumWidth(i == 2 ? 400 : 150);
    StatusBar->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
  }
  racine->addWidget(StatusBar);
}

// The controls' actions, the menus' commands and the editors watched.
void TFLettresPers2::brancher() {
  connect(PageControl1, &QTabWidget::currentChanged, this, GuardedSlot([this](int i) { PageControl1Change(i); }));
  connect(TreeViewTokens, &QTreeWidget::itemDoubleClicked, this,
          GuardedSlot([this](QTreeWidgetItem* item, int) { TreeViewTokensDblClick(item); }));
  // idClicked is sent for a user's click and not for setChecked. Code that checks a radio button
  // itself must therefore call RadioGroupIsWordClick afterwards, as the other methods here do.
  connect(BoutonsIsWord, &QButtonGroup::idClicked, this, GuardedSlot([this](int) { RadioGroupIsWordClick(); }));
  connect(Buttonhelp, &QPushButton::clicked, this, GuardedClick([this] { ButtonhelpClick(); }));
  connect(ButtonRTFToWord, &QPushButton::clicked, this, GuardedClick([this] { ButtonRTFToWordClick(); }));
  connect(ConvertirRtfWordItem, &QAction::triggered, this, GuardedSlot([this] { ButtonRTFToWordClick(); }));
  connect(WordFrame1->ButtonModifierDoc, &QPushButton::clicked, this,
          GuardedClick([this] { WordFrame1ButtonModifierDocClick(); }));
  connect(WordFrame1->ButtonSaveWordFile, &QPushButton::clicked, this,
          GuardedClick([this] { WordFrame1ButtonSaveWordFileClick(); }));
  connect(WordFrame1->ButtonDeleteDoc, &QPushButton::clicked, this,
          GuardedClick([this] { WordFrame1ButtonDeleteDocClick(); }));
  connect(FileNewItem, &QAction::triggered, this, GuardedSlot([this] { FileNew(); }));
  connect(FileOpenItem, &QAction::triggered, this, GuardedSlot([this] { FileOpen(); }));
  connect(FileSaveItem, &QAction::triggered, this, GuardedSlot([this] { FileSave(); }));
  connect(FileSaveAsItem, &QAction::triggered, this, GuardedSlot([this] { FileSaveAs(); }));
  connect(FilePrintItem, &QAction::triggered, this, GuardedSlot([this] { FilePrint(); }));
  connect(FileExitItem, &QAction::triggered, this, [this] { close(); });
  connect(EditUndoItem, &QAction::triggered, Editor, &QTextEdit::undo);
  connect(EditCutItem, &QAction::triggered, Editor, &QTextEdit::cut);
  connect(EditCopyItem, &QAction::triggered, Editor, &QTextEdit::copy);
  connect(EditPasteItem, &QAction::triggered, Editor, &QTextEdit::paste);
  // The format receives the whole chosen font, so family, size and style are replaced together,
  // unlike the tool bar controls, which change one property each.
  connect(EditFontItem, &QAction::triggered, this, GuardedSlot([this] {
            bool ok = false;
            const QFont f = QFontDialog::getFont(&ok, Editor->currentFont(), this);
            if (ok) appliquerFormat([&f](QTextCharFormat& c) { c.setFont(f); });
          }));
  connect(RichEditCriteres, &QTextEdit::selectionChanged, this, [this] { SelectionChange(RichEditCriteres); });
  // The filter gives this window the focus changes of both texts, from which the insertion target
  // is kept, and the key presses among which it looks for "#".
  Editor->installEventFilter(this);
  RichEditCriteres->installEventFilter(this);
  // A target is set before any field has had the focus, so that the tree and the formula panel
  // have somewhere to insert from the start.
  Cible = Editor;
  CibleEditeur = true;
}

TFLettresPers2::~TFLettresPers2() = default;

void TFLettresPers2::construirePageRtf() {
  PageRtf = new QWidget;
  PageRtf->setObjectName(QStringLiteral("PageRtf"));
  auto* l = new QVBoxLayout(PageRtf);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  Editor = new QTextEdit(PageRtf);
  Editor->setObjectName(QStringLiteral("Editor"));
  Editor->setAcceptDrops(false);  // files dropped go to the window
  // Creates ToolBar and ToolBarPolice, which are added to the layout further down, above the ruler
  // and the editor.
  construireBarreOutils(PageRtf);
  Ruler = new TRegleLettre(PageRtf);
  // Writes the ruler's three values into each paragraph the selection touches, or into the
  // cursor's paragraph when nothing is selected. The first-line value is relative to the left
  // margin, as it is in the ruler, so no conversion is needed.
  Ruler->OnChange = [this](qreal premier, qreal gauche, qreal droite) {
    QTextCursor c = Editor->textCursor();
    QTextBlockFormat f = c.blockFormat();
    f.setTextIndent(premier);
    f.setLeftMargin(gauche);
    f.setRightMargin(droite);
    c.mergeBlockFormat(f);
    Editor->setTextCursor(c);
  };
  PanelFormule = new QWidget(PageRtf);
  PanelFormule->setObjectName(QStringLiteral("PanelFormule"));
  auto* formule = new QHBoxLayout(PanelFormule);
  formule->setContentsMargins(0, 4, 0, 0);
  EditFormule = new QTextEdit(PanelFormule);
  EditFormule->setObjectName(QStringLiteral("EditFormule"));
  EditFormule->setAcceptRichText(false);
  EditFormule->setFixedHeight(56);
  FormuleInsertButton = NamedPushButton(PanelFormule, "FormuleInsertButton", S("Insérer"));
  FormuleCheckButton = NamedPushButton(PanelFormule, "FormuleCheckButton", S("Vérifier"));
  FormuleCloseButton = NamedPushButton(PanelFormule, "FormuleCloseButton", QStringLiteral("Fermer"));
  FormuleHlpButton = NamedPushButton(PanelFormule, "FormuleHlpButton", QStringLiteral("Aide"));
  formule->addWidget(EditFormule, 1);
  auto* bf = new QGridLayout;
  bf->addWidget(FormuleInsertButton, 0, 0);
  bf->addWidget(FormuleCheckButton, 0, 1);
  bf->addWidget(FormuleCloseButton, 1, 0);
  bf->addWidget(FormuleHlpButton, 1, 1);
  formule->addLayout(bf);
  PanelFormule->hide();
  l->addWidget(ToolBar);
  l->addWidget(ToolBarPolice);
  l->addWidget(Ruler);
  l->addWidget(Editor, 1);
  l->addWidget(PanelFormule);

  connect(FormuleInsertButton, &QPushButton::clicked, this, GuardedClick([this] { FormuleInsertButtonClick(); }));
  connect(FormuleCheckButton, &QPushButton::clicked, this, GuardedClick([this] { FormuleCheckButtonClick(); }));
  connect(FormuleCloseButton, &QPushButton::clicked, this, GuardedClick([this] { FormuleCloseButtonClick(); }));
  connect(FormuleHlpButton, &QPushButton::clicked, this, GuardedClick([this] { FormuleHlpButtonClick(); }));
  connect(Editor, &QTextEdit::cursorPositionChanged, this, [this] {
    majBarreOutils();
    MajStatut();
  });
  // The format at the cursor can change while the cursor stays where it is, for instance after a
  // click on bold with nothing selected, so following the cursor alone would not be enough.
  connect(Editor, &QTextEdit::currentCharFormatChanged, this, [this](const QTextCharFormat&) { majBarreOutils(); });
  connect(Editor, &QTextEdit::selectionChanged, this, [this] { EditorSelectionChange(); });
  connect(Editor->document(), &QTextDocument::modificationChanged, this, [this](bool) { MajStatut(); });
  connect(Editor, &QTextEdit::copyAvailable, this, [this](bool) { majActionsEdition(); });
  connect(Editor, &QTextEdit::undoAvailable, this, [this](bool) { majActionsEdition(); });
  // Whether pasting is possible depends on the clipboard, which any program can change. The
  // clipboard object outlives this window; giving the window as context ends the connection when
  // it is destroyed.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { majActionsEdition(); });
}

void TFLettresPers2::construireBarreOutils(QWidget* parent) {
  ToolBar = new QToolBar(parent);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setIconSize(QSize(16, 16));
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Adds one text button to the first tool bar, in calling order. A checkable one shows the state
  // of the text at the cursor, which majBarreOutils keeps up to date.
  const auto action = [this](const char* nom, const QString& texte, const QString& bulle, bool cochable = false) {
    QAction* a = ToolBar->addAction(texte);
    a->setObjectName(QString::fromLatin1(nom));
    a->setToolTip(bulle);
    a->setCheckable(cochable);
    return a;
  };
  OpenButton = action("OpenButton", S("Ouvrir"), S("Ouvrir un fichier"));
  SaveButton = action("SaveButton", S("Enreg."), S("Enregistrer le texte"));
  PrintButton = action("PrintButton", S("Impr."), S("Imprimer le texte"));
  ToolBar->addSeparator();
  UndoButton = action("UndoButton", S("Annuler"), S("Annuler la dernière action"));
  CutButton = action("CutButton", S("Couper"), S("Couper"));
  CopyButton = action("CopyButton", S("Copier"), S("Copier"));
  PasteButton = action("PasteButton", S("Coller"), S("Coller"));
  ToolBar->addSeparator();
  FontSize = new QSpinBox(parent);
  FontSize->setObjectName(QStringLiteral("FontSize"));
  FontSize->setRange(4, 96);
  // Set before valueChanged is connected, so the starting value formats nothing.
  FontSize->setValue(10);
  BoldButton = action("BoldButton", S("G"), S("Gras"), true);
  QFont g = font();
  g.setBold(true);
  BoldButton->setFont(g);
  ItalicButton = action("ItalicButton", S("I"), S("Italique"), true);
  QFont i = font();
  i.setItalic(true);
  ItalicButton->setFont(i);
  UnderlineButton = action("UnderlineButton", S("S"), S("Souligné"), true);
  QFont s = font();
  s.setUnderline(true);
  UnderlineButton->setFont(s);
  ToolBar->addSeparator();
  LeftAlign = action("LeftAlign", S("Gauche"), S("Aligner à gauche"), true);
  CenterAlign = action("CenterAlign", S("Centre"), S("Centrer"), true);
  RightAlign = action("RightAlign", S("Droite"), S("Aligner à droite"), true);
  BulletsButton = action("BulletsButton", S("Puces"), S("Puces"), true);
  ColorButton = action("ColorButton", S("Couleur"), S("Couleur du texte"));
  // Second row: the font and the formulas.
  ToolBarPolice = new QToolBar(parent);
  ToolBarPolice->setObjectName(QStringLiteral("ToolBarPolice"));
  ToolBarPolice->addWidget(new QLabel(QStringLiteral("Police "), ToolBarPolice));
  FontName = new QFontComboBox(ToolBarPolice);
  FontName->setObjectName(QStringLiteral("FontName"));
  FontName->setMinimumWidth(220);
  ToolBarPolice->addWidget(FontName);
  ToolBarPolice->addWidget(new QLabel(QStringLiteral("  Taille "), ToolBarPolice));
  FontSize->setParent(ToolBarPolice);
  ToolBarPolice->addWidget(FontSize);
  ToolBarPolice->addSeparator();
  FormuleOpenButton = NamedPushButton(ToolBarPolice, "FormuleOpenButton", QStringLiteral("Formule"));
  ToolBarPolice->addWidget(FormuleOpenButton);

  connect(OpenButton, &QAction::triggered, this, GuardedSlot([this] { FileOpen(); }));
  connect(SaveButton, &QAction::triggered, this, GuardedSlot([this] { FileSave(); }));
  connect(PrintButton, &QAction::triggered, this, GuardedSlot([this] { FilePrint(); }));
  connect(UndoButton, &QAction::triggered, this, [this] { Editor->undo(); });
  connect(CutButton, &QAction::triggered, this, [this] { Editor->cut(); });
  connect(CopyButton, &QAction::triggered, this, [this] { Editor->copy(); });
  connect(PasteButton, &QAction::triggered, this, [this] { Editor->paste(); });
  // valueChanged is also sent when majBarreOutils puts the cursor's size in the box. Without the
  // flag, selecting text that mixes 10 and 14 points would set the box to one of the two and then
  // apply it to the whole selection. The flag MajBarreOutils and the method majBarreOutils differ
  // only by the first letter.
  connect(FontSize, &QSpinBox::valueChanged, this, [this](int v) {
    if (!MajBarreOutils) appliquerFormat([v](QTextCharFormat& c) { c.setFontPointSize(v); });
  });
  connect(BoldButton, &QAction::triggered, this, [this](bool on) {
    if (!MajBarreOutils) appliquerFormat([on](QTextCharFormat& c) { c.setFontWeight(on ? QFont::Bold : QFont::Normal); });
  });
  connect(ItalicButton, &QAction::triggered, this, [this](bool on) {
    if (!MajBarreOutils) appliquerFormat([on](QTextCharFormat& c) { c.setFontItalic(on); });
  });
  connect(UnderlineButton, &QAction::triggered, this, [this](bool on) {
    if (!MajBarreOutils) appliquerFormat([on](QTextCharFormat& c) { c.setFontUnderline(on); });
  });
  // Changing the alignment does not move the cursor, so the buttons are refreshed by hand. That
  // refresh is also what makes the three act as one choice: it unchecks the two that no longer
  // apply.
  const auto aligner = [this](Qt::Alignment a) {
    if (MajBarreOutils) return;
    Editor->setAlignment(a);
    majBarreOutils();
  };
  connect(LeftAlign, &QAction::triggered, this, [aligner] { aligner(Qt::AlignLeft); });
  connect(CenterAlign, &QAction::triggered, this, [aligner] { aligner(Qt::AlignHCenter); });
  connect(RightAlign, &QAction::triggered, this, [aligner] { aligner(Qt::AlignRight); });
  connect(BulletsButton, &QAction::triggered, this, [this](bool on) {
    if (MajBarreOutils) return;
    QTextCursor c = Editor->textCursor();
    // Switching on puts the selected paragraphs, or the current one, in a new disc list; switching
    // off takes the cursor's paragraph out of its list.
    if (on) {
      c.createList(QTextListFormat::ListDisc);
    } else if (QTextList* liste = c.currentList()) {
      liste->remove(c.block());
      // Read after the removal, because leaving a list carries the list's indentation over to the
      // paragraph. Setting it to 0 brings the text back to the margin.
      QTextBlockFormat f = c.blockFormat();
      f.setIndent(0);
      c.setBlockFormat(f);
    }
  });
  connect(ColorButton, &QAction::triggered, this, GuardedSlot([this] {
            const QColor c = QColorDialog::getColor(Editor->textColor(), this);
            // A cancelled colour dialog returns an invalid colour, and the text is then left as it
            // is.
            if (c.isValid()) appliquerFormat([c](QTextCharFormat& f) { f.setForeground(c); });
          }));
  connect(FontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
    // The family alone is set, so the size, weight and slant already in the selection survive a
    // change of font.
    if (!MajBarreOutils) appliquerFormat([f](QTextCharFormat& c) { c.setFontFamilies({f.family()}); });
  });
  connect(FormuleOpenButton, &QPushButton::clicked, this, GuardedClick([this] { FormuleOpenButtonClick(); }));
}

// Gives the letters data module or throws, so callers need no null test. FormClose calls LettresDM
// directly instead, because the window has to be able to close without the module.
TLettresDM& TFLettresPers2::lettres() const {
  TLettresDM* m = LettresDM();
  if (!m) throw Error(QStringLiteral("Le module des courriers n'est pas créé"));
  return *m;
}

// ------------------------------------------------------------ opening

void TFLettresPers2::FormCreate() {
  TFrmModele::FormCreate();
  // The editor opens maximized: it may take any size.
  setMinimumSize(900, 600);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  PageControl1->setCurrentIndex(0);
  NomFichier.clear();
  MajCaption();

  // The help page and the list of the tokens.
  MemoAide->setPlainText(LignesAideJetons().join(QLatin1Char('\n')));
  try {
    // The help page is optional: without settings, without the file or on an error, the browser
    // stays blank and the window opens all the same.
    if (TVarnokeCSv2Ini* ini = GlobalIni()) {
      const QString page = QDir(ini->GetHelpFolder()).filePath(QStringLiteral("Courriers.htm"));
      if (QFileInfo::exists(page)) WebBrowser1->setSource(QUrl::fromLocalFile(page));
    }
  } catch (...) {
  }

  // Without support for Word files, everything that offers the choice or the conversion is hidden;
  // RadioGroupIsWordClick then keeps the RTF page in front.
  TLettresDM& m = lettres();
  if (!m.HasWordFile()) {
    RadioGroupIsWord->hide();
    LabelConvertir->hide();
    ButtonRTFToWord->hide();
    ConvertirRtfWordItem->setVisible(false);
  }
  WordFrame1->Lettres = &m;
  // Two data sets are at work: LettresListCDS feeds the selection list and is the master whose
  // moves call MasterCDSChange, while LettresCDS holds the one letter opened by OuvrirLettre.
  DBEditDesignation->SetDataSet(m.LettresCDS);
  NavFrame1->GereDataSet = false;
  NavFrame1->DBLookupComboBox1->SetListSource(m.LettresListCDS);
  NavFrame1->DBLookupComboBox1->SetKeyField(QStringLiteral("ID"));
  NavFrame1->DBLookupComboBox1->SetListField(QStringLiteral("DESIGNATION"));
  SetMasterDataSet(m.LettresListCDS);
  NavFrame1->PremierControle = DBEditDesignation;
  // The five buttons go to this window's handlers, which do the work on the record and call the
  // frame's matching action at the point where its state should change.
  NavFrame1->RelierBouton(NavFrame1->Ajouter, GuardedClick([this] { NavFrame1AjouterClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Modifier, GuardedClick([this] { NavFrame1ModifierClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Valider, GuardedClick([this] { NavFrame1ValiderClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Annuler, GuardedClick([this] { NavFrame1AnnulerClick(); }));
  NavFrame1->RelierBouton(NavFrame1->Supprimer, GuardedClick([this] { NavFrame1SupprimerClick(); }));
  setWindowState(windowState() | Qt::WindowMaximized);
}

void TFLettresPers2::FormShow() {
  TFrmModele::FormShow();
  // The rest runs on the first display only. Later displays keep the model and the position the
  // user left.
  if (construit_) return;
  // Also opens the way for MasterCDSChange, which ignores the list's moves until this is set.
  construit_ = true;
  // The models are written by the profiles the "Lettres personnalisées"
  // entry is shown to: the individuals' files' change right.
  if (!DroitAccorde(DomaineFicheIndiv, ActionDroit::Modifier))
    for (TBoutonNav* b : {NavFrame1->Ajouter, NavFrame1->Modifier, NavFrame1->Supprimer}) b->Refuser();
  TLettresDM& m = lettres();
  // The window starts read-only; Ajouter and Modifier are what open the fields to typing.
  SetModeEdition(false);
  m.OuvrirListe();
  m.LettresListCDS->First();
  MajStatut();
  setAcceptDrops(true);
  ApplySkinToForm(this, QStringLiteral("FormEnfant"));
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() > 1 && QFileInfo(arguments[1]).isFile()) OuvrirFichierTexte(arguments[1]);
  ConstruireArbre();
  NavFrame1->SynchroniserComboListe();
  NavFrame1->MajBoutons();
  // Forced, so the model is loaded even if its id is already recorded as the one displayed.
  AfficherModele(true);
}

void TFLettresPers2::ConstruireArbre() {
  TreeViewTokens->clear();
  QStringList trimestres;
  // The quarter nodes need data; if reading them fails, the tree is built without them.
  try {
    trimestres = NoeudsTrimestres(*lettres().CDS);
  } catch (const std::exception&) {
  }
  for (const QString& chemin : CheminsArbreJetons(trimestres)) {
    QTreeWidgetItem* parent = nullptr;
    // Each path is cut at the dots and followed from the root; a node is created only where no
    // child has that text. "A.B" and "A.C" thus give one node A with two children, and a path
    // given twice adds nothing. A dot inside a node's text would split it in two.
    for (const QString& texte : chemin.split(QLatin1Char('.'))) {
      QTreeWidgetItem* trouve = nullptr;
      const int n = parent ? parent->childCount() : TreeViewTokens->topLevelItemCount();
      for (int i = 0; i < n && !trouve; ++i) {
        QTreeWidgetItem* e = parent ? parent->child(i) : TreeViewTokens->topLevelItem(i);
        if (e->text(0) == texte) trouve = e;
      }
      if (!trouve) {
        trouve = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeViewTokens);
        trouve->setText(0, texte);
      }
      parent = trouve;
    }
  }
}

QTreeWidgetItem* TFLettresPers2::ElementArbre(const QString& chemin) const {
  QTreeWidgetItem* parent = nullptr;
  for (const QString& texte : chemin.split(QLatin1Char('.'))) {
    QTreeWidgetItem* trouve = nullptr;
    const int n = parent ? parent->childCount() : TreeViewTokens->topLevelItemCount();
    for (int i = 0; i < n && !trouve; ++i) {
      QTreeWidgetItem* e = parent ? parent->child(i) : TreeViewTokens->topLevelItem(i);
      if (e->text(0) == texte) trouve = e;
    }
    // The walk matches that of ConstruireArbre but creates nothing: the first missing level ends
    // it with null. A path may stop at an inner node, so the result need not be a leaf.
    if (!trouve) return nullptr;
    parent = trouve;
  }
  return parent;
}

// ------------------------------------------------------------ showing a model

void TFLettresPers2::MasterCDSChange(DataSet& dataSet) {
  TFrmModele::MasterCDSChange(dataSet);
  // A move in the list is ignored while closing, saving or typing, and before the first FormShow.
  // Reloading at those moments would replace the text the user is working on.
  if (Fermeture || EnValidation || modeEdition_ || !construit_) return;
  AfficherModele();
}

// Not forced, so a change of data within the model already on display reloads nothing.
void TFLettresPers2::LettresDSDataChange() { AfficherModele(); }

void TFLettresPers2::AfficherModele(bool forcer) {
  // Holds even for a forced call. A caller that wants the stored text back must first leave edit
  // mode, as NavFrame1AnnulerClick does.
  if (EnValidation || modeEdition_) return;
  TLettresDM& m = lettres();
  const int id = m.GetIdLettreSelectionnee();
  // The list can report the same row several times; reloading it would cost a read and put the
  // cursor back at the start.
  if (!forcer && id == IdAffiche) return;
  PanelHintWord->hide();
  // Takes away the emphasis that marks a Word document as open for change, since it concerned the
  // previous model.
  QFont normal = WordFrame1->ButtonSaveWordFile->font();
  normal.setBold(false);
  normal.setUnderline(false);
  WordFrame1->ButtonSaveWordFile->setFont(normal);
  IdAffiche = id;
  m.OuvrirLettre(id);
  if (m.HasWordFile()) WordFrame1->AfficherModele(id);
  SuivreGenreModele();
  TZylClientDataSet& ds = *m.LettresCDS;
  if (ds.Active() && !ds.IsEmpty()) {
    // LETTRE holds the RTF source in a text field; toLatin1 turns it back into the one byte per
    // character that the RTF reader takes.
    SetRtfString(Editor, ds.FieldByName(QStringLiteral("LETTRE")).AsString().toLatin1());
    RichEditCriteres->setPlainText(ds.FieldByName(QStringLiteral("CRITERES")).AsString());
  } else {
    Editor->clear();
    RichEditCriteres->clear();
  }
  // The record holds the tokens in stored form and the user sees them in display form. The
  // conversion edits the documents, so it has to come before the modified mark is cleared and the
  // snapshots are taken.
  ConvertirJetons(*Editor->document(), SensJetons::Affichage);
  ConvertirJetons(*RichEditCriteres->document(), SensJetons::Affichage);
  Editor->document()->setModified(false);
  // The snapshot is the RTF written by the editor, not the source read from the record, because
  // the two can differ for the same text. NavFrame1ValiderClick then compares two outputs of the
  // same writer.
  LettreAffichee = GetRtfString(Editor);
  CriteresAffiches = RichEditCriteres->toPlainText();
  MajStatut();
}

void TFLettresPers2::SuivreGenreModele() {
  TLettresDM& m = lettres();
  // Stays false without Word support or without an open record, so the RTF page is the default.
  bool word = false;
  if (m.HasWordFile() && m.LettresCDS->Active() && !m.LettresCDS->IsEmpty())
    word = m.LettresCDS->FieldByName(QStringLiteral("ISWORDFILE")).AsInteger() == 1;
  (word ? RadioWord : RadioRtf)->setChecked(true);
  // Checking the button from code does not send idClicked, so the page change is called here.
  RadioGroupIsWordClick();
}

// ------------------------------------------------------------ record actions

void TFLettresPers2::SetModeEdition(bool edition) {
  modeEdition_ = edition;
  // Set before majActionsEdition is called at the end, since that method reads the editor's
  // read-only state.
  Editor->setReadOnly(!edition);
  RichEditCriteres->setReadOnly(!edition);
  DBEditDesignation->setReadOnly(!edition);
  RadioGroupIsWord->setEnabled(edition);
  TreeViewTokens->setEnabled(edition);
  const bool apercu = PageControl1->currentWidget() == TabApercu;
  // Saving to a file and printing only read the text, so they stay available outside edit mode.
  for (QAction* a : ToolBar->actions())
    if (a != SaveButton && a != PrintButton) a->setEnabled(edition);
  FontSize->setEnabled(edition);
  FontName->setEnabled(edition);
  FormuleOpenButton->setEnabled(edition);
  // Disabling a whole bar leaves the state of its actions alone, so they return as set above when
  // the user leaves the preview.
  ToolBar->setEnabled(!apercu);
  ToolBarPolice->setEnabled(!apercu);
  Ruler->setEnabled(edition);
  // The formula panel writes into the letter or the criteria, so it is closed when these become
  // read-only.
  if (!edition) {
    PanelFormule->hide();
    PanelFormuleOperateurs->hide();
  }
  PanelCriteresOperateurs->setVisible(edition);
  // Last, because the loop above enables cut, copy, paste and undo without looking at the
  // selection, the clipboard or the undo stack.
  majActionsEdition();
}

void TFLettresPers2::NavFrame1AjouterClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  TLettresDM& m = lettres();
  WordFrame1->Vider();
  // Without a server, or with an answer that is not a number, the id is 0 and the addition stops
  // before any record is created.
  const int id = ServeurRDM() ? ServeurRDM()->GetNewId(QStringLiteral("Lettres")).toInt() : 0;
  if (id <= 0) throw Error(QStringLiteral("Impossible d'obtenir un nouvel identifiant de lettre"));
  NouveauModele(m, id);
  IdAffiche = id;
  // A new model has nothing stored to compare with. With the snapshots empty, neither text can
  // pass as unchanged, and both are written on validation.
  LettreAffichee.reset();
  CriteresAffiches.reset();
  RadioRtf->setChecked(true);
  RadioGroupIsWordClick();
  Editor->clear();
  RichEditCriteres->clear();
  NavFrame1->AjouterClick();
  // Entered once the fields have been emptied and the frame has changed state. From here
  // AfficherModele does nothing, so a move in the list cannot overwrite the new model.
  SetModeEdition(true);
  DBEditDesignation->setFocus();
}

void TFLettresPers2::NavFrame1ModifierClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  TLettresDM& m = lettres();
  // With no model open there is nothing to change, and the frame stays in navigation.
  if (!m.LettresCDS->Active() || m.LettresCDS->IsEmpty()) return;
  ModifierModele(m);
  NavFrame1->ModifierClick();
  SetModeEdition(true);
  if (PagesModele->currentWidget() == PageRtf) {
    Editor->setFocus();
    Editor->moveCursor(QTextCursor::End);
  }
}

void TFLettresPers2::NavFrame1ValiderClick() {
  TLettresDM& m = lettres();
  // Nothing to validate when neither the record nor the navigator is in entry.
  if (!ModeleEnSaisie(m) && NavFrame1->Etat == 0) return;
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  const QString designation = DBEditDesignation->text().trimmed();
  if (designation.isEmpty()) throw TSaisieException(DBEditDesignation, S("Absence de désignation"));
  // What the user left as the record showed it is kept as stored.
  const bool lettreIntacte = LettreAffichee && *LettreAffichee == GetRtfString(Editor);
  // Both comparisons must precede the conversion to stored form, which changes the texts. Typing
  // something and then removing it counts as unchanged, since contents are compared and not the
  // modified mark.
  const bool criteresIntacts = CriteresAffiches && *CriteresAffiches == RichEditCriteres->toPlainText();
  // From here until the end the fields hold the stored form and the record is being written; the
  // flag keeps AfficherModele from loading over them.
  EnValidation = true;
  try {
    ConvertirJetons(*Editor->document(), SensJetons::Stockage);
    ConvertirJetons(*RichEditCriteres->document(), SensJetons::Stockage);
    // CRITERES holds 1024 characters of the stored form.
    const QString criteres = RichEditCriteres->toPlainText();
    if (criteres.size() > LongueurMaxCriteres)
      throw TSaisieException(RichEditCriteres, S("Les critères de sélection ne doivent pas faire plus de 1024 caractères"));
    // 0 for RTF, 1 for Word, and -1 when Word files are not supported and there is no kind to
    // store.
    const int genre = m.HasWordFile() ? BoutonsIsWord->checkedId() : -1;
    // An empty optional stands for a text left as it was. If the designation alone was changed,
    // both are empty and the stored letter and criteria are not rewritten.
    EnregistrerModele(m, designation, criteresIntacts ? std::nullopt : std::optional<QString>(criteres),
                      lettreIntacte ? std::nullopt : std::optional<QByteArray>(GetRtfString(Editor)), genre);
  } catch (...) {
    // On any failure the tokens go back to display form before the exception goes on, so the user
    // finds the text as typed, still in edit mode, and can correct it.
    ConvertirJetons(*Editor->document(), SensJetons::Affichage);
    ConvertirJetons(*RichEditCriteres->document(), SensJetons::Affichage);
    EnValidation = false;
    throw;
  }
  ConvertirJetons(*Editor->document(), SensJetons::Affichage);
  ConvertirJetons(*RichEditCriteres->document(), SensJetons::Affichage);
  // The texts just saved become the new reference; otherwise a later validation would compare with
  // the content from before this one.
  LettreAffichee = GetRtfString(Editor);
  CriteresAffiches = RichEditCriteres->toPlainText();
  EnValidation = false;
  NavFrame1->RetourNavigation();
  SetModeEdition(false);
  Editor->document()->setModified(false);
  if (m.HasWordFile()) WordFrame1->LoadWordFileFrombase();
}

void TFLettresPers2::NavFrame1AnnulerClick() {
  TLettresDM& m = lettres();
  // Each step has its own handler so that a failure in one does not prevent the next; the window
  // must come out of edit mode in any case.
  try {
    NavFrame1->AnnulerClick();
  } catch (...) {
  }
  try {
    AnnulerModele(m);
  } catch (...) {
  }
  // Must come before AfficherModele, which refuses to work in edit mode. The reload is forced
  // because the id is usually the one already displayed, whose typed text has to be replaced.
  SetModeEdition(false);
  try {
    AfficherModele(true);
  } catch (...) {
  }
}

void TFLettresPers2::NavFrame1SupprimerClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  TLettresDM& m = lettres();
  // No deletion while an addition or a change is under way, nor when no model is selected.
  if (NavFrame1->Etat != 0 || m.GetIdLettreSelectionnee() == 0) return;
  // A model still in use is refused before the question.
  m.OuvrirLettre(m.GetIdLettreSelectionnee());
  RefuserSiModeleUtilise(m);
  NavFrame1->SupprimerClick();
  // Set when the frame's deletion was turned down; the record is then left alone.
  if (NavFrame1->SuppressionRefusee) return;
  m.OuvrirLettre(m.GetIdLettreSelectionnee());
  SupprimerModele(m);
  // The list is read again after the deletion and its first model selected. The combo and the
  // buttons follow, then the forced display replaces the text of the deleted model.
  m.OuvrirListe();
  m.LettresListCDS->First();
  NavFrame1->SynchroniserComboListe();
  NavFrame1->MajBoutons();
  AfficherModele(true);
}

void TFLettresPers2::FormClose(bool& fermer) {
  // Tells the Word frame that the window is going away; it is taken back below if the save fails
  // and the window stays.
  WordFrame1->Fermeture = true;
  // A null module is accepted here: there is then nothing to save, and the window closes.
  TLettresDM* m = LettresDM();
  if (m && (NavFrame1->Etat != 0 || ModeleEnSaisie(*m))) {
    try {
      if (ShowMessageFormDlg(QStringLiteral("Voulez vous enregistrer les modifications ?"),
                             MsgButton::Oui | MsgButton::Non) == ModalResult::mrYes)
        NavFrame1ValiderClick();
      else
        NavFrame1AnnulerClick();
    } catch (const std::exception&) {
      // The save refused: the window stays open on what was typed, so that
      // the user corrects it (the message says what) and saves or cancels.
      ExceptionBoundary::afficher(std::current_exception());
      WordFrame1->Fermeture = false;
      fermer = false;
      return;
    }
    // The cancel handler swallows its errors, so the navigator may still be in entry at this
    // point. It is put back to navigation, and the edit flag cleared, before the letter is closed.
    if (NavFrame1->Etat != 0) NavFrame1->RetourNavigation();
    modeEdition_ = false;
  }
  if (m) m->FermerLettre();
  TFrmModele::FormClose(fermer);
}

// ------------------------------------------------------------ tokens and targets

bool TFLettresPers2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Editor || watched == RichEditCriteres) {
    if (event->type() == QEvent::FocusIn) {
      if (watched == Editor) OnEnterEditor();
      else OnEnterCriteres();
    } else if (event->type() == QEvent::KeyPress && watched == Editor && !Editor->isReadOnly()) {
      auto* k = static_cast<QKeyEvent*>(event);
      // "#" delimits formulas, so typing one by hand has to be confirmed. Any answer but Oui
      // swallows the key by returning true. The formula panel inserts through a text cursor, which
      // sends no key event, so its own "#" raises no question.
      if (k->text() == QLatin1String("#") &&
          ShowMessageFormDlg(S("Le caractère # ne peut être utilisé que pour commencer ou terminer une formule.\r"
                               "Souhaitez vous l'insérer"),
                             MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
        return true;
    }
  }
  return TFrmModele::eventFilter(watched, event);
}

void TFLettresPers2::OnEnterEditor() {
  // Clicking the tree or a button can take the focus away from the text; remembering the last text
  // entered tells where to insert.
  Cible = Editor;
  CibleEditeur = true;
}

void TFLettresPers2::OnEnterCriteres() {
  Cible = RichEditCriteres;
  CibleEditeur = false;
}

void TFLettresPers2::TreeViewTokensDblClick(QTreeWidgetItem* item) {
  // The RTF editor is hidden behind the Word page, so a token meant for it would go unseen. The
  // criteria can still receive tokens there, which is why the target is tested too.
  if (CibleEditeur && PagesModele->currentWidget() == PageWord) {
    AfficheMessage(S("Utiliser la fenêtre \"Insérer TAG\" pour insérer des champs dans un fichier WORD "));
    return;
  }
  // Inner nodes only group tokens and open on a double click; a token is a leaf.
  if (!item || item->childCount() > 0 || !Cible) return;
  QStringList parties;
  // Climbs from the leaf to the root and puts each text in front, which gives back the dotted path
  // from which ConstruireArbre made the node.
  for (QTreeWidgetItem* e = item; e; e = e->parent()) parties.prepend(e->text(0));
  const QString chemin = parties.join(QLatin1Char('.'));
  const QString nomWord = NomWordDuChemin(chemin);
  if (nomWord.isEmpty()) return;
  const QString jeton = QLatin1Char('[') + nomWord + QLatin1Char(']');
  // While the formula panel is open it takes the token instead of the letter, and accepts only
  // fields that count as numbers.
  if (PanelFormule->isVisible()) {
    if (!JetonDuCheminNumerique(chemin)) {
      AfficheMessage(S("Ce champ ne peut être inséré dans un calcul"));
      return;
    }
    EditFormule->textCursor().insertText(jeton);
    return;
  }
  // Replaces the selection if there is one. A text cursor can write even in a read-only editor, so
  // what protects the text outside edit mode is that SetModeEdition disables the tree.
  Cible->textCursor().insertText(jeton);
  Cible->setFocus();
}

QString TFLettresPers2::nomWordDeLaSelection(QTextEdit* edit) const {
  return edit->textCursor().selectedText();
}

void TFLettresPers2::EditorSelectionChange() {
  SelectionChange(Editor);
  majActionsEdition();
}

void TFLettresPers2::SelectionChange(QTextEdit* edit) {
  const QString selection = nomWordDeLaSelection(edit);
  if (selection.isEmpty()) return;
  // The path stays on display until another token is selected: a selection that names no known
  // token leaves the panel as it was.
  const QString chemin = CheminDuNomWord(selection);
  if (!chemin.isEmpty()) StatusPanels[2]->setText(chemin);
}

// ------------------------------------------------------------ formulas

void TFLettresPers2::FormuleOpenButtonClick() {
  // The same button opens and closes the panel. Closing this way drops what was typed in it.
  if (PanelFormule->isVisible()) {
    FormuleCloseButtonClick();
    return;
  }
  QTextEdit* cible = Cible ? Cible.data() : Editor;
  // The selected text starts the formula, without its "#" marks, which the insertion adds again.
  // Selecting "#[A]+1#" puts "[A]+1" in the panel; Insérer then writes "#[A]+1#" over the
  // selection, which is still in place.
  QString texte = cible->textCursor().selectedText();
  texte.remove(QLatin1Char('#'));
  EditFormule->setPlainText(texte);
  PanelFormule->show();
  PanelFormuleOperateurs->show();
  EditFormule->setFocus();
  EditFormule->moveCursor(QTextCursor::End);
}

void TFLettresPers2::FormuleInsertButtonClick() {
  // The target is read again here, so if the user entered the other text meanwhile, the formula
  // goes there. The formula field itself is not watched and does not become a target.
  QTextEdit* cible = Cible ? Cible.data() : Editor;
  cible->textCursor().insertText(QLatin1Char('#') + EditFormule->toPlainText() + QLatin1Char('#'));
  FormuleCloseButtonClick();
  cible->setFocus();
}

// The check is given the formula without its "#" marks, and its answer is displayed as it comes,
// whatever the outcome.
void TFLettresPers2::FormuleCheckButtonClick() { AfficheMessage(VerifierFormule(EditFormule->toPlainText())); }

void TFLettresPers2::FormuleCloseButtonClick() {
  PanelFormule->hide();
  PanelFormuleOperateurs->hide();
}

void TFLettresPers2::FormuleHlpButtonClick() {
  TFHelpBroswer::AfficherFichier(QStringLiteral("Courriers.htm"), false, QString(), QString());
}

void TFLettresPers2::FormuleOperatorButtonAddClick(const QString& operateur) {
  EditFormule->textCursor().insertText(operateur);
  EditFormule->setFocus();
}

void TFLettresPers2::CriteresOperatorButton1Click(const QString& operateur) {
  RichEditCriteres->textCursor().insertText(operateur);
  RichEditCriteres->setFocus();
}

// ------------------------------------------------------------ kind of model, Word page

void TFLettresPers2::RadioGroupIsWordClick() {
  // isVisible is false until the window itself is on screen, so Word support is tested as well;
  // otherwise a Word model loaded before that would show the RTF page. With neither, the radio
  // button is not consulted.
  const bool word = RadioGroupIsWord->isVisible() || lettres().HasWordFile() ? RadioWord->isChecked() : false;
  PagesModele->setCurrentWidget(word ? PageWord : PageRtf);
  // The preview draws the RTF editor's document, which says nothing about a Word model, so its tab
  // is hidden for one.
  PageControl1->setTabVisible(PageControl1->indexOf(TabApercu), !word);
  // The conversion goes from RTF to Word only, so it is offered on the RTF page and where Word
  // files are supported.
  const bool conversion = !word && lettres().HasWordFile();
  LabelConvertir->setVisible(conversion);
  ButtonRTFToWord->setVisible(conversion);
  ConvertirRtfWordItem->setVisible(conversion);
}

void TFLettresPers2::ButtonhelpClick() { PageControl1->setCurrentWidget(TabAide); }

void TFLettresPers2::ButtonRTFToWordClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  TLettresDM& m = lettres();
  // Tested again although the button is hidden in some of these cases, because the file is stored
  // against the letter currently open.
  if (!m.HasWordFile() || !m.LettresCDS->Active() || m.LettresCDS->IsEmpty()) return;
  if (ShowMessageFormDlg(QStringLiteral("Confirmer la transformation de la lettre au format WORD"),
                         MsgButton::Oui | MsgButton::Non) != ModalResult::mrYes)
    return;
  // The text as shown: its tokens in their Word form.
  m.StockerWordFile(GetRtfString(Editor));
  // The page changes after the file has been stored, and the frame then loads it back from the
  // base, so the user sees what was kept.
  RadioWord->setChecked(true);
  RadioGroupIsWordClick();
  WordFrame1->LoadWordFileFrombase();
}

void TFLettresPers2::WordFrame1ButtonModifierDocClick() {
  // The instructions come before the document is opened, because the word processor may then cover
  // this window.
  AfficheMessage(avertissementWord());
  PanelHintWord->show();
  QFont f = WordFrame1->ButtonSaveWordFile->font();
  f.setBold(true);
  f.setUnderline(true);
  WordFrame1->ButtonSaveWordFile->setFont(f);
  WordFrame1->ModiFierDoc();
}

void TFLettresPers2::WordFrame1ButtonSaveWordFileClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  WordFrame1->SaveWordFileToBase();
  // The hint and the emphasis are removed after the save has returned. If it throws, they stay and
  // remind the user that the document is still to be saved.
  PanelHintWord->hide();
  QFont f = WordFrame1->ButtonSaveWordFile->font();
  f.setBold(false);
  f.setUnderline(false);
  WordFrame1->ButtonSaveWordFile->setFont(f);
}

void TFLettresPers2::WordFrame1ButtonDeleteDocClick() {
  const ActionEnCours action(DomaineFicheIndiv, ActionDroit::Modifier);
  QFont f = WordFrame1->ButtonSaveWordFile->font();
  f.setBold(false);
  f.setUnderline(false);
  WordFrame1->ButtonSaveWordFile->setFont(f);
  PanelHintWord->hide();
  WordFrame1->ButtonDeleteDocClick();
}

// ------------------------------------------------------------ tabs, status, tool bar

void TFLettresPers2::PageControl1Change(int) {
  const bool apercu = PageControl1->currentWidget() == TabApercu;
  ToolBar->setEnabled(!apercu);
  ToolBarPolice->setEnabled(!apercu);
  // The preview does not follow the typing; it is redrawn each time its tab is opened, which calls
  // the paintRequested handler again.
  if (apercu && RichPreview) RichPreview->updatePreview();
}

void TFLettresPers2::MajCaption() {
  setWindowTitle(QString::fromUtf8("Gestion des lettres personnalisées : %1 ").arg(NomFichier));
}

void TFLettresPers2::MajStatut() {
  const QTextCursor c = Editor->textCursor();
  const int ligne = c.blockNumber() + 1;
  const int colonne = c.positionInBlock() + 1;
  StatusPanels[0]->setText(QString::asprintf("Ligne: %3d   Col: %3d", ligne, colonne));
  StatusPanels[1]->setText(Editor->document()->isModified() ? S("Modifié") : QString());
}

void TFLettresPers2::appliquerFormat(const std::function<void(QTextCharFormat&)>& change) {
  // The format starts empty and receives just what the caller sets. Merging then leaves the other
  // properties alone, so putting a mixed selection in bold keeps its sizes and colours.
  QTextCharFormat f;
  change(f);
  // The selection, or the attributes of what is typed next.
  Editor->mergeCurrentCharFormat(f);
}

void TFLettresPers2::majBarreOutils() {
  // Raised while the controls are set from the text, so that their signals do not format the text
  // in return. There must be no way out of the method before it is lowered, or the controls would
  // stop working.
  MajBarreOutils = true;
  const QTextCharFormat f = Editor->currentCharFormat();
  // Text without a size of its own reports 0 and takes the editor's font size. The box holds whole
  // numbers, so 10.5 points show as 11, without changing the text.
  FontSize->setValue(qRound(f.fontPointSize() > 0 ? f.fontPointSize() : Editor->font().pointSizeF()));
  BoldButton->setChecked(f.fontWeight() >= QFont::Bold);
  ItalicButton->setChecked(f.fontItalic());
  UnderlineButton->setChecked(f.fontUnderline());
  const QStringList familles = f.fontFamilies().toStringList();
  FontName->setCurrentFont(QFont(familles.isEmpty() ? Editor->font().family() : familles.first()));
  const Qt::Alignment a = Editor->alignment();
  LeftAlign->setChecked(a & Qt::AlignLeft);
  CenterAlign->setChecked(a & Qt::AlignHCenter);
  RightAlign->setChecked(a & Qt::AlignRight);
  BulletsButton->setChecked(Editor->textCursor().currentList() != nullptr);
  const QTextBlockFormat b = Editor->textCursor().blockFormat();
  Ruler->Premier = b.textIndent();
  Ruler->Gauche = b.leftMargin();
  Ruler->Droite = b.rightMargin();
  // The ruler's zero has to fall where the text starts, which is 4 pixels plus the document's
  // margin; with a margin of 4 that is x = 8.
  Ruler->Origine = 4 + int(Editor->document()->documentMargin());
  Ruler->update();
  MajBarreOutils = false;
}

void TFLettresPers2::majActionsEdition() {
  // Copying needs a selection only; cutting, pasting and undoing also need a text open for
  // writing. Menu items and tool bar buttons are set in pairs so that they agree.
  const bool selection = Editor->textCursor().hasSelection();
  const bool ecriture = !Editor->isReadOnly();
  EditCutItem->setEnabled(selection && ecriture);
  CutButton->setEnabled(selection && ecriture);
  EditCopyItem->setEnabled(selection);
  CopyButton->setEnabled(selection);
  const bool coller = ecriture && Editor->canPaste();
  EditPasteItem->setEnabled(coller);
  PasteButton->setEnabled(coller);
  const bool annuler = ecriture && Editor->document()->isUndoAvailable();
  EditUndoItem->setEnabled(annuler);
  UndoButton->setEnabled(annuler);
}

// ------------------------------------------------------------ text files

void TFLettresPers2::FileNew() {
  if (!EnregistrerSiModifie()) return;
  NomFichier = QStringLiteral("Sans titre");
  MajCaption();
  Editor->clear();
  Editor->document()->setModified(false);
  MajStatut();
}

bool TFLettresPers2::EnregistrerSiModifie() {
  // An unmodified text needs no question. Otherwise only Annuler returns false and stops the
  // caller; Non goes on and lets the changes go.
  if (!Editor->document()->isModified()) return true;
  const int r = ShowMessageFormDlg(QStringLiteral("Enregistrer les modifications dans %1?").arg(NomFichier),
                                   MsgButton::Oui | MsgButton::Non | MsgButton::Annuler);
  if (r == ModalResult::mrYes) FileSave();
  return r != ModalResult::mrCancel;
}

void TFLettresPers2::FileOpen() {
  if (!EnregistrerSiModifie()) return;
  bool lectureSeule = false;
  // An empty function counts as a cancelled choice, and nothing is opened.
  const QString fichier = DemanderFichierOuvrir ? DemanderFichierOuvrir(this, QString::fromLatin1(kFiltre), lectureSeule)
                                                : QString();
  if (!fichier.isEmpty()) OuvrirFichierTexte(fichier, lectureSeule);
}

void TFLettresPers2::OuvrirFichierTexte(const QString& fichier, bool lectureSeule) {
  QFile f(fichier);
  // Thrown before anything is touched, so the editor keeps its text and its file name when a file
  // cannot be opened.
  if (!f.open(QIODevice::ReadOnly))
    throw Error(QStringLiteral("Impossible d'ouvrir le fichier « %1 »").arg(QDir::toNativeSeparators(fichier)));
  const QByteArray octets = f.readAll();
  // RTF is recognised by the extension, in either case, or by its opening characters, so an RTF
  // file named .txt is still read as RTF. Anything else is read as plain text in the system's
  // local encoding.
  if (QFileInfo(fichier).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0 || octets.startsWith("{\\rtf"))
    SetRtfString(Editor, octets);
  else
    Editor->setPlainText(QString::fromLocal8Bit(octets));
  // Only ever adds the restriction: false leaves the editor in its current mode and does not open
  // it for writing.
  if (lectureSeule) Editor->setReadOnly(true);
  NomFichier = fichier;
  MajCaption();
  Editor->document()->setModified(false);
  MajStatut();
}

void TFLettresPers2::FileSave() { FileSaveAs(); }

void TFLettresPers2::FileSaveAs() {
  const QString fichier = DemanderFichierEnregistrer ? DemanderFichierEnregistrer(this, QString::fromLatin1(kFiltre))
                                                     : QString();
  if (fichier.isEmpty()) return;
  // The one overwrite question, since the dialog was told not to ask. Any answer but Oui leaves
  // the existing file alone.
  if (QFileInfo::exists(fichier) &&
      ShowMessageFormDlg(QStringLiteral("Remplacer le fichier %1").arg(fichier), MsgButton::Oui | MsgButton::Non) !=
          ModalResult::mrYes)
    return;
  EcrireFichier(fichier);
}

void TFLettresPers2::EcrireFichier(const QString& fichier) {
  QFile f(fichier);
  const QByteArray rtf = GetRtfString(Editor);
  // A partial write counts as a failure too. The file name and the modified mark are updated only
  // past this point, so after an error the text still counts as unsaved.
  if (!OuvrirFichierPrive(f, QIODevice::WriteOnly | QIODevice::Truncate) || f.write(rtf) != rtf.size())
    throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 »").arg(QDir::toNativeSeparators(fichier)));
  NomFichier = fichier;
  MajCaption();
  Editor->document()->setModified(false);
  MajStatut();
}

void TFLettresPers2::FilePrint() {
  QPrinter printer(QPrinter::HighResolution);
  // Cancelling the dialog stops here. The calls below come after it because they work on the
  // printer as the user has set it up.
  if (DemanderImpression && !DemanderImpression(printer)) return;
  ReserverFichierImpression(printer);
  printer.setDocName(NomFichier);
  ImprimerDocument(*Editor->document(), printer);
}

void TFLettresPers2::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFLettresPers2::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the first item dropped is used, and only if it is a local file. The editor refuses drops
  // itself, so files released over it reach this handler.
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  // Qt does not support exceptions leaving an event handler, so errors from saving or opening are
  // displayed here.
  try {
    if (EnregistrerSiModifie()) OuvrirFichierTexte(urls.first().toLocalFile());
  } catch (const std::exception&) {
    ExceptionBoundary::afficher(std::current_exception());
  }
}

// Records under the class name how to build this window, so that it can be opened by that name.
// The two integers passed to the creator are not used. The description is moved into the register
// and must not be used after the call.
void EnregistrerLettresPers() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  f.Creer = [](int, int) -> QWidget* { return TFrmModele::CreateNonMDI<TFLettresPers2>(-1); };
  EnregistrerClasseFenetre(QStringLiteral("TFLettresPers2"), std::move(f));
}

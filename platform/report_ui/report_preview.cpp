/*
 * Shows a prepared report in a modal window where it can be read, zoomed, searched, printed,
 * exported, saved or replaced by another one from a file. The dialog holds the pages and the view
 * state, and the page widget reads them through a reference, drawing pages at the current scale as
 * they come into view. Zoom changes go through applyZoom, which lays the pages out and returns to
 * the current one; page moves set navigating_ so that the scroll handler leaves current_ alone.
 * New pages enter through setPrepared, which drops search results that index the old ones. Toolbar
 * actions run inside guarded, which turns exceptions into messages.
 */
#include "platform/report_ui/report_preview.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/text_fold.h"
#include "platform/base/user_interaction.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_printing.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QHash>
#include <QtGui/QKeySequence>
#include <QtGui/QPageLayout>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtGui/QWheelEvent>
#include <QtPrintSupport/QPageSetupDialog>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kMargin = 12;  // around and between the pages, pixels
// Limits of a fixed zoom. The fitted zooms follow the window and are not held to them.
constexpr int kMinPercent = 25, kMaxPercent = 400;
// Must stay in ascending order: zoomIn takes the first step above the present zoom and zoomOut
// scans from the end for the first one below. The same list fills the zoom box.
const int kSteps[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

// One export format. The suffix serves as file extension, as default suffix of the dialog and, in
// capitals, as the end of the menu action's object name.
struct ExportKind {
  ReportExport::Kind kind;
  const char* label;
  const char* suffix;
  const char* filter;
};
const ExportKind kExports[] = {
    {ReportExport::Kind::Pdf, "Fichier PDF", "pdf", "Fichier PDF (*.pdf)"},
    {ReportExport::Kind::Csv, "Fichier CSV (Excel)", "csv", "Fichier csv (*.csv)"},
    {ReportExport::Kind::Html, "Page HTML", "html", "Page HTML (*.html *.htm)"},
    {ReportExport::Kind::Rtf, "Document RTF", "rtf", "Document RTF (*.rtf)"},
    {ReportExport::Kind::Png, "Images PNG", "png", "Image PNG (*.png)"},
    {ReportExport::Kind::Jpeg, "Images JPEG", "jpg", "Image JPEG (*.jpg *.jpeg)"},
    {ReportExport::Kind::Bmp, "Images BMP", "bmp", "Image BMP (*.bmp)"},
};
// A kind absent from the table falls back to its first entry, PDF.
const ExportKind& exportKind(ReportExport::Kind kind) {
  for (const ExportKind& k : kExports)
    if (k.kind == kind) return k;
  return kExports[0];
}

// Lines are joined with a space so that a phrase broken over two lines of a text is still found by
// the search.
QString itemText(const PreparedItem& it) { return it.lines.join(QLatin1Char(' ')); }

// Reads the paper name of a template without regard to case. Custom is also the answer for an
// unknown name, and tells doPageSetup to take the size from the prepared pages.
QPageSize::PageSizeId paperId(const QString& paper) {
  if (paper.compare(QLatin1String("A3"), Qt::CaseInsensitive) == 0) return QPageSize::A3;
  if (paper.compare(QLatin1String("A5"), Qt::CaseInsensitive) == 0) return QPageSize::A5;
  if (paper.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0) return QPageSize::Letter;
  if (paper.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) return QPageSize::A4;
  return QPageSize::Custom;
}

// Takes the margin when it is a plain number, with a point as decimal sign: "12.5" gives 12.5,
// while an empty text or "[Marge]" gives 10.
double marginOf(const QString& text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  return ok ? v : 10;  // an expression: the engine's default
}
}  // namespace

// ---------------------------------------------------------------- the pages

// The pages one under the other. Each page is drawn by the renderer into a
// picture at the current zoom when it comes into view, and the picture is
// kept while the page stays near the view.
class ReportPreviewPages : public QWidget {
public:
  // The widget reads the dialog's pages, scale and matches at each paint and copies none of them.
  // After the pages or the scale change, relayout must run before the next paint, or the
  // rectangles no longer fit the pages.
  explicit ReportPreviewPages(ReportPreview& preview) : QWidget(nullptr), preview_(preview) {
    // Qt no longer erases the background with this attribute, so paintEvent has to cover the whole
    // exposed area; its first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // Works in two passes, as centring needs the final width before the first page can be placed.
  // Pages 300 and 200 pixels high get their tops at 12 and 324, and the widget becomes 536 high.
  void relayout(int viewportWidth) {
    const PreparedReport& r = preview_.prepared_;
    const double s = preview_.pixelsPerUnit();
    rects_.clear();
    int widest = 0;
    for (const PreparedPage& p : r.pages) widest = std::max(widest, qRound(p.width * s));
    const int width = std::max(widest + 2 * kMargin, viewportWidth);
    int y = kMargin;
    for (const PreparedPage& p : r.pages) {
      // A page keeps at least one pixel each way, so its picture is never empty at a tiny scale.
      const QSize size(std::max(1, qRound(p.width * s)), std::max(1, qRound(p.height * s)));
      rects_.append(QRect(QPoint((width - size.width()) / 2, y), size));
      y += size.height() + kMargin;
    }
    // Pictures are kept by page number alone. Those of the former scale or report would otherwise
    // be shown in the new rectangles.
    drawn_.clear();
    setFixedSize(width, std::max(y, kMargin * 2));
    update();
  }

  // Page numbers start at 1. A number out of range gives a null rectangle, which callers can use
  // without a check.
  QRect pageRect(int page) const { return page >= 1 && page <= rects_.size() ? rects_[page - 1] : QRect(); }
  // The gap under a page counts with the page above it, and anything below the last page counts as
  // the last. Without pages the result is 0.
  int pageAt(int y) const {
    for (int i = 0; i < rects_.size(); ++i)
      if (y < rects_[i].bottom() + kMargin) return i + 1;
    return int(rects_.size());
  }
  bool drawn(int page) const { return drawn_.contains(page); }
  void forget() {
    drawn_.clear();
    update();
  }

protected:
  // Draws only the pages that touch the exposed area, from their kept picture when there is one.
  // Shadow, frame and search marks are painted over or around the picture and never into it, so a
  // new search needs a repaint but no new rendering.
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
    const double s = preview_.pixelsPerUnit();
    const qreal dpr = devicePixelRatioF();
    QSet<int> seen;
    for (int i = 0; i < rects_.size(); ++i) {
      const QRect rect = rects_[i];
      // The rectangle is widened because the shadow reaches outside the page: exposing that strip
      // alone must repaint it.
      if (!rect.adjusted(-kMargin, -kMargin, kMargin, kMargin).intersects(event->rect())) continue;
      const int page = i + 1;
      seen.insert(page);
      auto it = drawn_.find(page);
      if (it == drawn_.end()) {
        // The picture is sized in device pixels and told its ratio, so drawing still counts in
        // logical ones. A page of 600 by 800 on a screen of ratio 2 gets a picture of 1200 by 1600
        // and stays sharp.
        QImage image((QSizeF(rect.size()) * dpr).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        QPainter ip(&image);
        ReportRenderer::drawPage(ip, preview_.prepared_, page, s);
        // The painter is ended before the picture is stored, as copying a QImage under an active
        // painter duplicates its pixels.
        ip.end();
        it = drawn_.insert(page, image);
      }
      p.fillRect(rect.translated(3, 3), QColor(0x40, 0x40, 0x40));
      p.drawImage(rect.topLeft(), *it);
      p.setPen(QColor(0x30, 0x30, 0x30));
      p.setBrush(Qt::NoBrush);
      // An outline drawn with a thin pen extends one pixel past the rectangle's width and height;
      // the adjustment keeps it on the page.
      p.drawRect(rect.adjusted(0, 0, -1, -1));
      // The matches of the page: the current one stands out.
      const int current = preview_.currentMatchPage() == page ? int(preview_.matches_[std::size_t(preview_.currentMatch_)].item) : -1;
      // Item rectangles are in page units, relative to the page's corner. They are scaled and
      // moved here, so the marks follow every zoom without being computed again.
      for (const ReportPreview::Match& m : preview_.matches_) {
        if (m.page != page) continue;
        const QRect ir = preview_.prepared_.pages[std::size_t(page - 1)].items[m.item].rect;
        const QRectF r(rect.left() + ir.x() * s, rect.top() + ir.y() * s, ir.width() * s, ir.height() * s);
        // An item index is only unique within its page. When the current match is on another page,
        // current is -1 and equals no item.
        const bool isCurrent = int(m.item) == current;
        p.fillRect(r, isCurrent ? QColor(255, 140, 0, 110) : QColor(255, 230, 0, 90));
        if (isCurrent) {
          p.setPen(QPen(QColor(230, 100, 0), 2));
          p.drawRect(r);
        }
      }
    }
    // Pictures of pages far from the view go: a long report stays light.
    const QRect near = visibleRegion().boundingRect().adjusted(0, -height() / 8 - 2000, 0, 2000);
    // The pages just painted are kept even if they lie outside the wider area. The iterator moves
    // on through the result of erase, since the erased one is no longer valid.
    for (auto it = drawn_.begin(); it != drawn_.end();) {
      if (!seen.contains(it.key()) && !pageRect(it.key()).intersects(near))
        it = drawn_.erase(it);
      else
        ++it;
    }
  }

private:
  ReportPreview& preview_;
  // Places in widget pixels, with page n at index n - 1. The pictures in drawn_ are keyed by n
  // itself.
  QList<QRect> rects_;
  QHash<int, QImage> drawn_;
};

// ---------------------------------------------------------------- choices

ReportPreviewChoices ReportPreviewChoices::defaults() {
  // Each choice is a function that can be replaced, so the window's actions run the same way
  // whether the answer comes from a Qt dialog or from elsewhere.
  ReportPreviewChoices c;
  // An empty path means the user cancelled; the callers stop on it without a message.
  c.chooseFile = [](QWidget* parent, const ReportFileRequest& r) -> QString {
    QFileDialog dialog(parent, r.caption, r.proposed, r.filter);
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The dialog's own question is off because confirmReplace asks it. Left on, the user would be
    // asked twice, and for pictures about a name without the page number.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!r.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(r.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.selectedFiles().value(0);
  };
  // The answers are written into the caller's printer. False means cancelled, and the caller then
  // prints nothing.
  c.printDialog = [](QWidget* parent, QPrinter& printer, int, int pageCount) {
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pageCount);
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage |
                      QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
  };
  // The printer made here only carries the layout in and out of the dialog. The caller's layout is
  // changed on acceptance alone.
  c.pageSetupDialog = [](QWidget* parent, QPageLayout& layout) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    layout = printer.pageLayout();
    return true;
  };
  c.startingPrinter = [] { return QPrinterInfo::defaultPrinterName(); };
  return c;
}

// Fills the functions left empty with the defaults, so a caller may replace just one of them.
// Several are called without a test, and calling an empty std::function throws.
ReportPreviewChoices ReportPreviewChoices::completed() const {
  ReportPreviewChoices c = *this;
  const ReportPreviewChoices d = defaults();
  if (!c.chooseFile) c.chooseFile = d.chooseFile;
  if (!c.printDialog) c.printDialog = d.printDialog;
  if (!c.pageSetupDialog) c.pageSetupDialog = d.pageSetupDialog;
  if (!c.startingPrinter) c.startingPrinter = d.startingPrinter;
  return c;
}

// ---------------------------------------------------------------- the window

ReportPreview::ReportPreview(Report& report, PreparedReport prepared, QWidget* parent)
    : QDialog(parent), report_(&report), prepared_(std::move(prepared)) {
  // Only the address of the report is kept, so the report must outlive its use by this window.
  build();
}

ReportPreview::ReportPreview(PreparedReport prepared, QWidget* parent) : QDialog(parent), prepared_(std::move(prepared)) {
  build();
}

ReportPreview::~ReportPreview() = default;

// Builds the widgets in the order of the bar, then the page area and the status line. The final
// applyZoom touches the zoom box, the page label and the page area, so it has to come after all of
// them.
void ReportPreview::build() {
  setObjectName(QStringLiteral("ReportPreview"));
  setModal(true);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowTitle(prepared_.title);
  choices_ = ReportPreviewChoices::defaults();
  resize(1000, 760);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Barre = new QToolBar(this);
  Barre->setObjectName(QStringLiteral("Barre"));
  Barre->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  Barre->setIconSize(QSize(18, 18));
  layout->addWidget(Barre);
  QStyle* st = style();
  // Makes an action, gives it its shortcuts and routes it through guarded. SP_CustomBase stands
  // for "no icon", and onBar set to false leaves the action reachable by its keys alone.
  auto action = [&](const QString& name, const QString& text, QStyle::StandardPixmap icon, const QList<QKeySequence>& keys,
                    std::function<void()> f, bool onBar = true) {
    auto* a = new QAction(icon == QStyle::SP_CustomBase ? QIcon() : st->standardIcon(icon), text, this);
    a->setObjectName(name);
    a->setShortcuts(keys);
    QString tip = text;
    if (!keys.isEmpty()) tip += QStringLiteral(" (%1)").arg(keys.first().toString(QKeySequence::NativeText));
    a->setToolTip(tip);
    // The function is captured by value because it runs long after this helper and its arguments
    // are gone.
    connect(a, &QAction::triggered, this, [this, f] { guarded(f); });
    // Attaching the action to the window keeps its shortcut working even when it has no button on
    // the bar.
    addAction(a);
    if (onBar) Barre->addAction(a);
    return a;
  };

  ComboZoom = new QComboBox(Barre);
  ComboZoom->setObjectName(QStringLiteral("ComboZoom"));
  ComboZoom->addItem(QStringLiteral("Largeur de page"));
  ComboZoom->addItem(QStringLiteral("Page entière"));
  // The percentage travels as item data. The two fitted entries have none and are recognised by
  // their index, 0 and 1, here and in applyZoom.
  for (int step : kSteps) ComboZoom->addItem(QStringLiteral("%1 %").arg(step), step);
  ComboZoom->setToolTip(QStringLiteral("Zoom (Ctrl+molette, Ctrl++ et Ctrl+-)"));
  Barre->addWidget(ComboZoom);
  // The activated signal comes from a user's choice only. Setting the index in applyZoom does not
  // raise it, so the two do not call each other in a loop.
  connect(ComboZoom, &QComboBox::activated, this, [this](int index) {
    guarded([this, index] {
      if (index == 0) fitWidth();
      else if (index == 1) fitPage();
      else setZoomPercent(ComboZoom->itemData(index).toInt());
    });
  });
  // Ctrl and the equals key are accepted too, as many keyboards have plus on that key and would
  // need Shift.
  action(QStringLiteral("ActionZoomPlus"), QStringLiteral("Zoom +"), QStyle::SP_CustomBase,
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [this] { zoomIn(); }, false);
  action(QStringLiteral("ActionZoomMoins"), QStringLiteral("Zoom -"), QStyle::SP_CustomBase,
         {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { zoomOut(); }, false);
  Barre->addSeparator();

  action(QStringLiteral("ActionPremiere"), QStringLiteral("Première page"), QStyle::SP_MediaSkipBackward, {QKeySequence(Qt::Key_Home)},
         [this] { firstPage(); })->setIconText(QString());
  action(QStringLiteral("ActionPrecedente"), QStringLiteral("Page précédente"), QStyle::SP_MediaSeekBackward,
         {QKeySequence(Qt::Key_PageUp)}, [this] { previousPage(); })->setIconText(QString());
  LabelPage = new QLabel(Barre);
  LabelPage->setObjectName(QStringLiteral("LabelPage"));
  LabelPage->setAlignment(Qt::AlignCenter);
  LabelPage->setMinimumWidth(64);
  Barre->addWidget(LabelPage);
  action(QStringLiteral("ActionSuivante"), QStringLiteral("Page suivante"), QStyle::SP_MediaSeekForward,
         {QKeySequence(Qt::Key_PageDown)}, [this] { nextPage(); })->setIconText(QString());
  action(QStringLiteral("ActionDerniere"), QStringLiteral("Dernière page"), QStyle::SP_MediaSkipForward, {QKeySequence(Qt::Key_End)},
         [this] { lastPage(); })->setIconText(QString());
  // Icons only on the navigation buttons: the page number sits between them.
  for (const char* name : {"ActionPremiere", "ActionPrecedente", "ActionSuivante", "ActionDerniere"})
    if (auto* b = qobject_cast<QToolButton*>(Barre->widgetForAction(findChild<QAction*>(QLatin1String(name)))))
      b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  Barre->addSeparator();

  EditRecherche = new QLineEdit(Barre);
  EditRecherche->setObjectName(QStringLiteral("EditRecherche"));
  EditRecherche->setPlaceholderText(QStringLiteral("Rechercher"));
  EditRecherche->setClearButtonEnabled(true);
  EditRecherche->setFixedWidth(140);
  Barre->addWidget(EditRecherche);
  connect(EditRecherche, &QLineEdit::returnPressed, this, [this] { guarded([this] { findNext(); }); });
  auto* findNextAction = action(QStringLiteral("ActionSuivant"), QStringLiteral("Suivant"), QStyle::SP_ArrowDown, {QKeySequence(Qt::Key_F3)},
                                [this] { findNext(); });
  auto* findPreviousAction = action(QStringLiteral("ActionPrecedent"), QStringLiteral("Précédent"), QStyle::SP_ArrowUp,
                                    {QKeySequence(Qt::SHIFT | Qt::Key_F3)}, [this] { findPrevious(); });
  for (QAction* a : {findNextAction, findPreviousAction})
    if (auto* b = qobject_cast<QToolButton*>(Barre->widgetForAction(a))) b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  action(QStringLiteral("ActionRechercher"), QStringLiteral("Rechercher"), QStyle::SP_CustomBase, {QKeySequence::Find},
         [this] {
           EditRecherche->setFocus(Qt::ShortcutFocusReason);
           EditRecherche->selectAll();
         },
         false);
  Barre->addSeparator();

  action(QStringLiteral("ActionImprimer"), QStringLiteral("Imprimer"), QStyle::SP_FileIcon, {QKeySequence::Print}, [this] { doPrint(); });
  ActionMiseEnPage = action(QStringLiteral("ActionMiseEnPage"), QStringLiteral("Mise en page"), QStyle::SP_FileDialogDetailedView, {},
                            [this] { doPageSetup(); });
  // Page setup prepares the report again, which needs the report itself and not just its pages.
  ActionMiseEnPage->setEnabled(report_ != nullptr);

  BoutonExporter = new QToolButton(Barre);
  BoutonExporter->setObjectName(QStringLiteral("BoutonExporter"));
  BoutonExporter->setText(QStringLiteral("Exporter"));
  BoutonExporter->setIcon(st->standardIcon(QStyle::SP_DriveFDIcon));
  BoutonExporter->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  BoutonExporter->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(BoutonExporter);
  menu->setObjectName(QStringLiteral("MenuExporter"));
  for (const ExportKind& k : kExports) {
    QAction* a = menu->addAction(QString::fromUtf8(k.label) + QStringLiteral("..."));
    // The name follows from the suffix: "jpg" gives ActionExporterJPG. Changing a suffix in the
    // table renames the action.
    a->setObjectName(QStringLiteral("ActionExporter") + QString::fromLatin1(k.suffix).toUpper());
    const ReportExport::Kind kind = k.kind;
    connect(a, &QAction::triggered, this, [this, kind] { guarded([this, kind] { doExport(kind); }); });
  }
  BoutonExporter->setMenu(menu);
  Barre->addWidget(BoutonExporter);
  action(QStringLiteral("ActionEnregistrer"), QStringLiteral("Enregistrer"), QStyle::SP_DialogSaveButton, {QKeySequence::Save},
         [this] { doSave(); });
  action(QStringLiteral("ActionOuvrir"), QStringLiteral("Ouvrir"), QStyle::SP_DialogOpenButton, {QKeySequence::Open}, [this] { doOpen(); });
  Barre->addSeparator();
  action(QStringLiteral("ActionFermer"), QStringLiteral("Fermer"), QStyle::SP_DialogCloseButton, {}, [this] { reject(); });
  // The file buttons show their icon alone (their name in the tip): the whole
  // bar fits the window's width.
  for (const char* name : {"ActionEnregistrer", "ActionOuvrir"})
    if (auto* b = qobject_cast<QToolButton*>(Barre->widgetForAction(findChild<QAction*>(QLatin1String(name)))))
      b->setToolButtonStyle(Qt::ToolButtonIconOnly);

  Defilement = new QScrollArea(this);
  Defilement->setObjectName(QStringLiteral("Defilement"));
  Defilement->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // The page widget fixes its own size in relayout; the scroll area must not stretch it.
  Defilement->setWidgetResizable(false);
  Defilement->setBackgroundRole(QPalette::Dark);
  Pages = new ReportPreviewPages(*this);
  Pages->setObjectName(QStringLiteral("Pages"));
  Defilement->setWidget(Pages);
  // Installed once the page widget is in place, as the filter lays it out on a resize. Watching
  // the viewport gives the Ctrl+wheel before the area scrolls.
  Defilement->viewport()->installEventFilter(this);
  Defilement->verticalScrollBar()->setSingleStep(30);
  connect(Defilement->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
  layout->addWidget(Defilement, 1);

  LabelStatut = new QLabel(this);
  LabelStatut->setObjectName(QStringLiteral("LabelStatut"));
  LabelStatut->setContentsMargins(8, 3, 8, 3);
  LabelStatut->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(LabelStatut);

  // Set before the first layout, because applyZoom reads the page to return to and the whole-page
  // fit reads its height.
  current_ = 1;
  applyZoom();
}

void ReportPreview::setChoices(const ReportPreviewChoices& choices) { choices_ = choices.completed(); }

// Runs an action and shows what it throws, so that no exception escapes into Qt's event loop. All
// wait cursors are removed first, since a failed action may leave one and the message would appear
// under it. Without a registered user interface the text goes to the log.
void ReportPreview::guarded(const std::function<void()>& action) {
  QString text;
  try {
    action();
    return;
  } catch (const std::exception& e) {
    text = MessageException(e);
  } catch (...) {
    text = QStringLiteral("Erreur inconnue");
  }
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  if (UserInteraction::isRegistered())
    UserInteraction::get().showMessage(text, QString(), MessageKind::Error, 0);
  else
    qWarning("%s", qUtf8Printable(text));
}

// ---------------------------------------------------------------- zoom

double ReportPreview::fitScale(bool wholePage) const {
  // The width is that of the widest page in the report, so turning pages does not change the
  // scale; the height is that of the current page. In a view 1000 wide with 20 kept for the scroll
  // bar, a page of 21000 units gets (1000 - 24 - 20) / 21000, about 0.0455 pixels per unit.
  const QSize view = Defilement->viewport()->size();
  // Starting from 1 keeps the divisions below valid for a report without pages.
  int widest = 1, tallest = 1;
  for (const PreparedPage& p : prepared_.pages) widest = std::max(widest, p.width);
  if (current_ >= 1 && current_ <= pageCount()) tallest = std::max(1, prepared_.pages[std::size_t(current_ - 1)].height);
  // Room for the vertical scroll bar, which fitting to the width brings.
  const int barWidth = Defilement->verticalScrollBar()->isVisible() ? 0 : Defilement->verticalScrollBar()->sizeHint().width();
  // At least 50 pixels are assumed, so a very small window cannot give a zero or negative scale.
  double s = double(std::max(view.width() - 2 * kMargin - (wholePage ? 0 : barWidth), 50)) / widest;
  if (wholePage) s = std::min(s, double(std::max(view.height() - 2 * kMargin, 50)) / tallest);
  return s;
}

// A page unit is a hundredth of a millimetre, 2540 to the inch. At 100 % and 96 dots per inch, a
// page 21000 units wide takes about 794 pixels.
double ReportPreview::pixelsPerUnit() const {
  if (mode_ == ZoomMode::FitWidth) return fitScale(false);
  if (mode_ == ZoomMode::FitPage) return fitScale(true);
  return percent_ / 100.0 * logicalDpiX() / 2540.0;
}

// Turns the scale back into a percentage, also under a fitted zoom, so zoomIn and zoomOut start
// from what is on screen and not from the last fixed value.
int ReportPreview::zoomPercent() const { return qRound(pixelsPerUnit() * 2540.0 / logicalDpiX() * 100); }

void ReportPreview::applyZoom() {
  // The page is noted first: laying out can move the scroll bar, and the scroll handler would then
  // overwrite current_.
  const int page = current_;
  Pages->relayout(Defilement->viewport()->width());
  // A percentage that is not one of the steps, such as 110, is not found in the list, and the box
  // then shows no entry.
  ComboZoom->setCurrentIndex(mode_ == ZoomMode::FitWidth ? 0 : mode_ == ZoomMode::FitPage ? 1 : ComboZoom->findData(percent_));
  goToPage(page);
}

void ReportPreview::fitWidth() {
  mode_ = ZoomMode::FitWidth;
  applyZoom();
}

void ReportPreview::fitPage() {
  mode_ = ZoomMode::FitPage;
  applyZoom();
}

// A value outside the limits is brought back to them: 500 gives 400. One between the steps is kept
// as it is.
void ReportPreview::setZoomPercent(int percent) {
  percent_ = std::clamp(percent, kMinPercent, kMaxPercent);
  mode_ = ZoomMode::Percent;
  applyZoom();
}

// Takes the next step strictly above: a fitted zoom of 87 % goes to 100, and 400 stays at 400.
void ReportPreview::zoomIn() {
  const int now = zoomPercent();
  for (int step : kSteps)
    if (step > now) return setZoomPercent(step);
  setZoomPercent(kMaxPercent);
}

// The mirror of zoomIn: 87 % goes down to 75, and 25 stays at 25.
void ReportPreview::zoomOut() {
  const int now = zoomPercent();
  for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it)
    if (*it < now) return setZoomPercent(*it);
  setZoomPercent(kMinPercent);
}

QSize ReportPreview::pageSizeOnScreen(int page) const { return Pages->pageRect(page).size(); }
bool ReportPreview::pageDrawn(int page) const { return Pages->drawn(page); }

bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Defilement->viewport()) {
    if (event->type() == QEvent::Wheel) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      if (wheel->modifiers() & Qt::ControlModifier) {
        // A purely horizontal turn gives 0 here and changes nothing.
        const int delta = wheel->angleDelta().y();
        guarded([this, delta] {
          if (delta > 0) zoomIn();
          else if (delta < 0) zoomOut();
        });
        // The event stops here, or the area would scroll as well as zoom.
        return true;
      }
    } else if (event->type() == QEvent::Resize) {
      // Fitted zooms follow the window; a fixed one keeps its size.
      if (mode_ != ZoomMode::Percent)
        applyZoom();
      else
        Pages->relayout(Defilement->viewport()->width());
    }
  }
  // A plain wheel turn and the resize itself still take their normal course.
  return QDialog::eventFilter(watched, event);
}

void ReportPreview::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The viewport gets its real size only when the window is shown; the fit computed in build
  // rested on a provisional one.
  applyZoom();
}

// ---------------------------------------------------------------- pages

void ReportPreview::goToPage(int page) {
  // A report without pages is shown as "0 / 0", and nothing is scrolled.
  if (pageCount() == 0) {
    current_ = 0;
    refreshPageLabel();
    return;
  }
  // The clamp makes the callers simple: one page before the first stays on 1, one past the end
  // stays on the last.
  current_ = std::clamp(page, 1, pageCount());
  // The bar reports its new value while setValue runs. Without the flag, scrolled would choose the
  // page again from the position, and a short last page that cannot reach the top of the view
  // might lose to the one before it.
  navigating_ = true;
  Defilement->verticalScrollBar()->setValue(Pages->pageRect(current_).top() - kMargin);
  navigating_ = false;
  refreshPageLabel();
}

void ReportPreview::firstPage() { goToPage(1); }
void ReportPreview::previousPage() { goToPage(current_ - 1); }
void ReportPreview::nextPage() { goToPage(current_ + 1); }
void ReportPreview::lastPage() { goToPage(pageCount()); }

void ReportPreview::scrolled() {
  if (navigating_) return;
  // The page a third down the view is the one being read.
  const int y = Defilement->verticalScrollBar()->value() + Defilement->viewport()->height() / 3;
  // Without pages pageAt gives 0; the label then counts from 1 after a scroll.
  current_ = std::max(1, Pages->pageAt(y));
  refreshPageLabel();
}

void ReportPreview::refreshPageLabel() { LabelPage->setText(QStringLiteral("%1 / %2").arg(current_).arg(pageCount())); }

void ReportPreview::setStatus(const QString& text) { LabelStatut->setText(text); }
QString ReportPreview::statusText() const { return LabelStatut->text(); }

// The matches hold page and item indexes into the old pages and must go before anything is painted
// from the new ones. The remembered text goes too, so that searching the same words again scans
// the new pages.
void ReportPreview::setPrepared(PreparedReport prepared, int page) {
  prepared_ = std::move(prepared);
  setWindowTitle(prepared_.title);
  matches_.clear();
  currentMatch_ = -1;
  foundText_.clear();
  // The upper limit is kept at 1 or more because clamp needs ordered bounds, even for an empty
  // report.
  current_ = std::clamp(page, 1, std::max(1, pageCount()));
  applyZoom();
}

// ---------------------------------------------------------------- find

QString ReportPreview::findText() const { return EditRecherche->text(); }

// 0 stands for no current match and equals no page, as pages are counted from 1.
int ReportPreview::currentMatchPage() const {
  return currentMatch_ >= 0 && currentMatch_ < int(matches_.size()) ? matches_[std::size_t(currentMatch_)].page : 0;
}

// The rectangles are in page units, as in the prepared report, not in screen pixels.
QList<QRect> ReportPreview::matchesOn(int page) const {
  QList<QRect> out;
  for (const Match& m : matches_)
    if (m.page == page) out << prepared_.pages[std::size_t(page - 1)].items[m.item].rect;
  return out;
}

bool ReportPreview::find(const QString& text, bool forward) {
  // Keeps the search box in step when the text comes from a caller and not from the box.
  if (EditRecherche->text() != text) EditRecherche->setText(text);
  const QString folded = foldUpper(text).trimmed();
  // An empty search, or one of spaces alone, removes the marks and the status text and counts as
  // not found.
  if (folded.isEmpty()) {
    matches_.clear();
    currentMatch_ = -1;
    foundText_.clear();
    setStatus(QString());
    Pages->update();
    return false;
  }
  // The pages are scanned only when the text changes; repeating the search just moves along the
  // list. The folded text is compared, as it is what the scan uses.
  if (folded != foundText_) {
    foundText_ = folded;
    matches_.clear();
    currentMatch_ = -1;
    // A text item gives one match however often it contains the words. The list follows page and
    // item order, which the choice of the starting match below depends on.
    for (int p = 1; p <= pageCount(); ++p) {
      const auto& items = prepared_.pages[std::size_t(p - 1)].items;
      for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == PreparedItem::Kind::Text && foldUpper(itemText(items[i])).contains(folded)) matches_.push_back({p, i});
    }
  }
  if (matches_.empty()) {
    setStatus(QStringLiteral("Texte non trouvé"));
    Pages->update();
    return false;
  }
  const int n = int(matches_.size());
  // The reader moved to another page since the last match: go on from there.
  if (currentMatch_ >= 0 && matches_[std::size_t(currentMatch_)].page != current_) currentMatch_ = -1;
  if (currentMatch_ < 0) {
    // The first search starts from the page being read.
    currentMatch_ = forward ? 0 : n - 1;
    // Forward takes the first match on or after the current page, backward the last one on or
    // before it. With matches on pages 1 and 3 and page 2 in view, forward goes to page 3 and
    // backward to page 1. If none lies that way, the value set above wraps round to the other end.
    for (int i = 0; i < n; ++i) {
      const int k = forward ? i : n - 1 - i;
      if (forward ? matches_[std::size_t(k)].page >= current_ : matches_[std::size_t(k)].page <= current_) {
        currentMatch_ = k;
        break;
      }
    }
  } else {
    // Adding n - 1 is a step back that never goes negative: with three matches, going back from
    // index 0 gives (0 + 2) % 3 = 2, the last one.
    currentMatch_ = (currentMatch_ + (forward ? 1 : n - 1)) % n;
  }
  showMatch();
  setStatus(QStringLiteral("Occurrence %1 sur %2").arg(currentMatch_ + 1).arg(n));
  return true;
}

// Needs a valid currentMatch_, which find has set before calling.
void ReportPreview::showMatch() {
  const Match& m = matches_[std::size_t(currentMatch_)];
  if (m.page != current_) goToPage(m.page);
  const double s = pixelsPerUnit();
  const QRect page = Pages->pageRect(m.page);
  const QRect ir = prepared_.pages[std::size_t(m.page - 1)].items[m.item].rect;
  const QPoint centre(page.left() + qRound((ir.x() + ir.width() / 2.0) * s), page.top() + qRound((ir.y() + ir.height() / 2.0) * s));
  navigating_ = true;
  // The margins ask for half a view around the centre sideways and a quarter above and below, so
  // the match does not end up against an edge. The scroll handler is held off, as in goToPage.
  Defilement->ensureVisible(centre.x(), centre.y(), Defilement->viewport()->width() / 2, Defilement->viewport()->height() / 4);
  navigating_ = false;
  // The page of the match becomes the current one wherever the view came to rest. The next find
  // relies on it: on another page it would drop its position and start again.
  current_ = m.page;
  refreshPageLabel();
  Pages->update();
}

// ---------------------------------------------------------------- actions

void ReportPreview::print() { guarded([this] { doPrint(); }); }
// Like the toolbar buttons, these calls end a failure in a message; the do functions they wrap let
// it escape.
void ReportPreview::pageSetup() { guarded([this] { doPageSetup(); }); }
void ReportPreview::exportAs(ReportExport::Kind kind) { guarded([this, kind] { doExport(kind); }); }
void ReportPreview::saveAs() { guarded([this] { doSave(); }); }
void ReportPreview::openFile() { guarded([this] { doOpen(); }); }

void ReportPreview::doPrint() {
  if (pageCount() == 0) throw Error(QStringLiteral("L'état n'a aucune page à imprimer"));
  QPrinter printer(QPrinter::HighResolution);
  const QString start = choices_.startingPrinter ? choices_.startingPrinter() : QString();
  // A starting printer that is not installed is passed over, and the printer object keeps its own
  // default.
  if (!start.isEmpty() && !QPrinterInfo::printerInfo(start).isNull()) printer.setPrinterName(start);
  printer.setDocName(prepared_.title);
  // Places the origin at the corner of the paper instead of the printable area.
  printer.setFullPage(true);
  printer.setFromTo(1, pageCount());
  printer.setPrintRange(QPrinter::AllPages);
  if (!choices_.printDialog(this, printer, current_, pageCount())) return;
  // The printer does not know which page is in view, so the choice "current page" is turned into a
  // range of that one page.
  if (printer.printRange() == QPrinter::CurrentPage) {
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(current_, current_);
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the cursor when the function is left, also when printing throws.
  struct Cursor {
    ~Cursor() { QApplication::restoreOverrideCursor(); }
  } cursor;
  // Pages without a report behind them are printed with an empty hook.
  printPrepared(prepared_, printer, report_ ? report_->onBeforePrint : BeforePrint());
  setStatus(QStringLiteral("Impression envoyée : %1").arg(prepared_.title));
}

void ReportPreview::doPageSetup() {
  if (!report_) throw Error(QStringLiteral("La mise en page demande l'état d'origine : un état archivé ne peut être préparé à nouveau"));
  const PageSetup& setup = report_->reportTemplate().page;
  QPageLayout layout;
  const QPageSize::PageSizeId id = paperId(setup.paper);
  QPageSize size(id);
  // For a paper without a known name the first page gives the size, in millimetres and with the
  // short side first, since the orientation is passed separately. A page of 25000 by 12000 units
  // becomes 120 by 250.
  if (id == QPageSize::Custom && pageCount() > 0) {
    const PreparedPage& p = prepared_.pages.front();
    size = QPageSize(QSizeF(std::min(p.width, p.height) / 100.0, std::max(p.width, p.height) / 100.0), QPageSize::Millimeter,
                     QString(), QPageSize::FuzzyMatch);
  }
  layout = QPageLayout(size, setup.orientation == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(marginOf(setup.marginLeft), marginOf(setup.marginTop), marginOf(setup.marginRight),
                                 marginOf(setup.marginBottom)),
                       QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
  if (!choices_.pageSetupDialog(this, layout)) return;

  QString paper;
  // Back to the names a template uses. For any other paper the name is "custom" and the size
  // passed along with it carries the measure.
  switch (layout.pageSize().id()) {
    case QPageSize::A3: paper = QStringLiteral("A3"); break;
    case QPageSize::A4: paper = QStringLiteral("A4"); break;
    case QPageSize::A5: paper = QStringLiteral("A5"); break;
    case QPageSize::Letter: paper = QStringLiteral("Letter"); break;
    default: paper = QStringLiteral("custom"); break;
  }
  // The size of the paper before its orientation is applied; the orientation goes to the report as
  // its own value.
  const QSizeF portrait = layout.pageSize().size(QPageSize::Millimeter);
  const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
  const QString orientation = layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");

  // The report is prepared again on the new page; a failure keeps the
  // template and the pages shown as they were.
  Report before = *report_;
  report_->setPageSetup(paper, orientation, margins, portrait);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  PreparedReport again;
  try {
    again = report_->prepare();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    *report_ = before;
    throw;
  }
  QApplication::restoreOverrideCursor();
  // Reached only when the preparation succeeded. The current page is kept, or brought down to the
  // last one if the new layout has fewer.
  setPrepared(std::move(again), current_);
}

// Takes the first non-blank one of the report's file name, its title and "Etat".
QString ReportPreview::proposedFileName(const QString& suffix) const {
  QString name = prepared_.fileName.trimmed();
  if (name.isEmpty()) name = prepared_.title.trimmed();
  if (name.isEmpty()) name = QStringLiteral("Etat");
  static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
  QString clean;
  // Drops the characters Windows refuses in file names, and control characters: "Liste 6e/5e"
  // becomes "Liste 6e5e". Removing the separators also keeps the name from pointing into another
  // folder.
  for (QChar c : name)
    if (!forbidden.contains(c) && c.unicode() >= 32) clean += c;
  return clean + suffix;
}

QString ReportPreview::chooseFile(const ReportFileRequest& request) { return choices_.chooseFile(this, request); }

// Does not ask when the file is absent. The preselected answer is no, so pressing Enter by habit
// does not overwrite anything.
bool ReportPreview::confirmReplace(const QString& path) {
  if (!QFileInfo::exists(path)) return true;
  return UserInteraction::get().ask(QStringLiteral("Le fichier « %1 » existe déjà.\rVoulez-vous le remplacer ?").arg(QDir::toNativeSeparators(path)),
                                    QString(), MsgButton::Oui | MsgButton::Non, MsgButton::Non) == MsgButton::Oui;
}

void ReportPreview::doExport(ReportExport::Kind kind) {
  const ExportKind& k = exportKind(kind);
  const QString suffix = QString::fromLatin1(k.suffix);
  ReportFileRequest request;
  request.save = true;
  request.caption = QStringLiteral("Exporter l'état");
  request.proposed = proposedFileName(QLatin1Char('.') + suffix);
  request.filter = QString::fromUtf8(k.filter);
  request.defaultSuffix = suffix;
  QString path = chooseFile(request);
  if (path.isEmpty()) return;
  // The default suffix is only a request to the dialog, and another chooseFile may return a bare
  // name.
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + suffix;
  const bool pictures = kind == ReportExport::Kind::Png || kind == ReportExport::Kind::Jpeg || kind == ReportExport::Kind::Bmp;
  const QFileInfo info(path);
  // Pictures are numbered by page, so the question is about the first of them: "Liste.png" is
  // looked for as "Liste_1.png". The complete base name keeps inner dots, as in "a.b_1.png".
  const QString firstFile = pictures ? info.dir().filePath(QStringLiteral("%1_1.%2").arg(info.completeBaseName(), info.suffix())) : path;
  if (!confirmReplace(firstFile)) return;
  // Set after the question, which would otherwise be asked under a wait cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Cursor {
    ~Cursor() { QApplication::restoreOverrideCursor(); }
  } cursor;
  // The chosen path is passed without the page number, for pictures too; the numbered name serves
  // the question and the status line.
  ReportExport::exportReport(prepared_, path, kind);
  setStatus(QStringLiteral("État exporté : %1").arg(QDir::toNativeSeparators(pictures ? firstFile : path)));
}

void ReportPreview::doSave() {
  ReportFileRequest request;
  request.save = true;
  request.caption = QStringLiteral("Enregistrer l'état préparé");
  request.proposed = proposedFileName(QStringLiteral(".rpp"));
  request.filter = QStringLiteral("État préparé (*.rpp)");
  request.defaultSuffix = QStringLiteral("rpp");
  QString path = chooseFile(request);
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".rpp");
  if (!confirmReplace(path)) return;
  // A failed write throws from here, so the status line announces only a completed save.
  prepared_.saveToFile(path);
  setStatus(QStringLiteral("État enregistré : %1").arg(QDir::toNativeSeparators(path)));
}

void ReportPreview::doOpen() {
  ReportFileRequest request;
  request.save = false;
  request.caption = QStringLiteral("Ouvrir un état préparé");
  request.filter = QStringLiteral("État préparé (*.rpp);;Tous les fichiers (*)");
  const QString path = chooseFile(request);
  if (path.isEmpty()) return;
  PreparedReport loaded = PreparedReport::loadFromFile(path);  // raises before anything shown changes
  // The pages are no longer the report's: page setup would prepare the
  // report and lose them, and its print hook belongs to other pages.
  report_ = nullptr;
  // With report_ cleared, doPageSetup would only raise its error.
  ActionMiseEnPage->setEnabled(false);
  // Starts at page 1, as the place reached in the former report means nothing in this one.
  setPrepared(std::move(loaded), 1);
  setStatus(QStringLiteral("État ouvert : %1").arg(QDir::toNativeSeparators(path)));
}

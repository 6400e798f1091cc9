/*
 * Lays a rich text out on A4 sheets and paints it on a PDF writer or another paged device. The
 * drawing method measures the header and footer first, because the height they leave fixes the
 * page size of a private copy of the text, and so its page count; it then paints the sheets one by
 * one. Page-number fields are drawn by a handler registered on that copy, which works the number
 * out from the field's position. Writing a file wraps this drawing in a save that is committed at
 * the end, and then optionally calls an opener shared by the whole process.
 */
#include "platform/report/document_pdf.h"
#include "platform/base/fichier_prive.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include <QtCore/QDir>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QDesktopServices>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPageLayout>
#include <QtGui/QPagedPaintDevice>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextObjectInterface>
#include <memory>

namespace {
// A function-local static is built on first use, so the opener exists whatever the order in which
// the program's static objects are initialised.
std::function<void(const QString&)>& ouvreur() {
  static std::function<void(const QString&)> f;
  return f;
}
// Registration happens while this constant is initialised; the registered action empties the
// opener, which puts the desktop's program back.
const bool kReset = RegisterProgramStateReset([] { ouvreur() = nullptr; });

// The page's frame, in millimetres: what a word processor leaves by default.
constexpr double kMargeCote = 20, kMargeHaut = 15, kMargeBas = 15;
// Between the header or footer text and its double line, and between the two rules.
constexpr double kEcart = 1.5, kEntreRegles = 0.6, kTrait = 0.2;

// Binding the font to the device makes its 9 points count at that device's resolution: at 1200 dpi
// they are 150 units high. With screen metrics the bands would be measured far too small.
QFont policeBandeau(QPaintDevice& device) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPointSizeF(9);
  return QFont(f, &device);
}
// The page number of a field from where the layout put it.
class NumeroPage : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)

public:
  explicit NumeroPage(QObject* parent) : QObject(parent) {}

  // Reserves the width of two digits whatever the number, since the page is known only once the
  // layout has placed the field. Measuring on the layout's paint device keeps the field in scale
  // with the text around it.
  QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override {
    const QFontMetricsF m(format.toCharFormat().font(), doc->documentLayout()->paintDevice());
    return QSizeF(m.horizontalAdvance(QStringLiteral("00")), m.height());
  }
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int, const QTextFormat& format) override {
    const double hauteur = doc->pageSize().height();
    // The layout stacks pages in one tall column, so the height gives the page: with pages 1000
    // high, a field centred at 2500 gives int(2.5) + 1 = 3. A document without pages has no
    // positive height and gives 1.
    const int page = hauteur > 0 ? int(rect.center().y() / hauteur) + 1 : 1;
    const QTextCharFormat f = format.toCharFormat();
    painter->save();
    painter->setFont(QFont(f.font(), painter->device()));
    if (f.foreground().style() != Qt::NoBrush) painter->setPen(f.foreground().color());
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, QString::number(page));
    painter->restore();
  }
};
}  // namespace

void InstallerNumeroPage(QTextDocument& document) {
  // Looking for an existing handler lets this be called repeatedly without piling up objects. The
  // document is the handler's parent and deletes it. The registration itself belongs to the
  // current layout object.
  auto* numero = document.findChild<NumeroPage*>(QString(), Qt::FindDirectChildrenOnly);
  if (!numero) numero = new NumeroPage(&document);
  document.documentLayout()->registerHandler(ObjetNumeroPage, numero);
}

std::unique_ptr<QTextDocument> CopierDocument(const QTextDocument& document) {
  if (!document.isEmpty()) return std::unique_ptr<QTextDocument>(document.clone());
  // What clone() takes of the document, but for the list of its only
  // paragraph (its index would name no object of the copy).
  auto copie = std::make_unique<QTextDocument>();
  copie->setDefaultFont(document.defaultFont());
  copie->setDefaultStyleSheet(document.defaultStyleSheet());
  copie->setDefaultTextOption(document.defaultTextOption());
  copie->setDocumentMargin(document.documentMargin());
  copie->setIndentWidth(document.indentWidth());
  copie->setUseDesignMetrics(document.useDesignMetrics());
  copie->setPageSize(document.pageSize());
  copie->setMetaInformation(QTextDocument::DocumentTitle, document.metaInformation(QTextDocument::DocumentTitle));
  QTextBlockFormat paragraphe = document.firstBlock().blockFormat();
  paragraphe.clearProperty(QTextFormat::ObjectIndex);
  QTextCursor c(copie.get());
  c.setBlockFormat(paragraphe);
  c.setBlockCharFormat(document.firstBlock().charFormat());
  return copie;
}

void ImprimerDocument(const QTextDocument& document, QPagedPaintDevice& device) {
  CopierDocument(document)->print(&device);
}

void DocumentPdf::setOuvrirFichier(std::function<void(const QString&)> ouvrir) { ouvreur() = std::move(ouvrir); }

int DocumentPdf::dessiner(QPagedPaintDevice& device) const {
  // The page layout must be set before painting begins. Zero margins make the device's area the
  // whole sheet, from which the frame below is cut.
  device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  QPainter painter;
  if (!painter.begin(&device)) throw Error(QStringLiteral("Impossible de commencer l'impression du document"));
  // Device units per millimetre: at 1200 dpi, 1200 / 25.4 is about 47.2, so the 20 mm side margin
  // is about 945 units.
  const double mm = device.logicalDpiY() / 25.4;
  const QRectF page(0, 0, device.width(), device.height());
  const QRectF cadre = page.adjusted(kMargeCote * mm, kMargeHaut * mm, -kMargeCote * mm, -kMargeBas * mm);

  const QFont petite = policeBandeau(device);
  const double ligne = QFontMetricsF(petite, &device).height();
  QStringList lignesEnTete;
  if (!EnTete.isEmpty()) lignesEnTete << EnTete;
  if (AfficherDate) lignesEnTete << DateTime::now().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
  const bool enTete = enTeteVoulu(), pied = piedVoulu();
  const int lignesPied = int(AfficherPages) + int(!PiedDePage.isEmpty());
  const double doubleRegle = kEcart * mm + kEntreRegles * mm + kTrait * mm;
  // The header is followed by an empty line before the text, as the letters have always been.
  const double hautEnTete = enTete ? lignesEnTete.size() * ligne + doubleRegle + ligne : 0;
  // The rules take 1.5 + 0.6 + 0.2 = 2.3 mm, then comes a 1.5 mm gap and one text line per footer
  // entry. This must agree with the steps used to paint the footer below.
  const double hautPied = pied ? doubleRegle + kEcart * mm + lignesPied * ligne : 0;
  const QRectF corps(cadre.left(), cadre.top() + hautEnTete, cadre.width(), cadre.height() - hautEnTete - hautPied);

  std::unique_ptr<QTextDocument> doc = Source ? CopierDocument(*Source) : std::make_unique<QTextDocument>();
  // The device, the margin, the page size and the field handler must all be in place before the
  // page count is asked for, as that runs the layout. Without the device, text would be measured
  // at another resolution than the page size.
  doc->documentLayout()->setPaintDevice(&device);
  doc->setDocumentMargin(0);
  doc->setPageSize(corps.size());
  InstallerNumeroPage(*doc);
  const int pages = std::max(1, doc->pageCount());

  auto doubleTrait = [&](double y) {
    painter.setPen(QPen(Qt::black, kTrait * mm));
    painter.drawLine(QPointF(cadre.left(), y), QPointF(cadre.right(), y));
    painter.drawLine(QPointF(cadre.left(), y + kEntreRegles * mm), QPointF(cadre.right(), y + kEntreRegles * mm));
  };
  auto texteADroite = [&](double y, const QString& text) {
    painter.setFont(petite);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(cadre.left(), y, cadre.width(), ligne), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
  };

  for (int i = 0; i < pages; ++i) {
    // The device already has its first page once painting begins, so a new one is requested from
    // the second onwards.
    if (i > 0 && !device.newPage()) {
      painter.end();
      throw Error(QStringLiteral("Impossible de commencer la page %1 du document").arg(i + 1));
    }
    if (enTete) {
      double y = cadre.top();
      for (const QString& t : lignesEnTete) {
        texteADroite(y, t);
        y += ligne;
      }
      doubleTrait(y + kEcart * mm);
    }
    if (pied) {
      double y = cadre.bottom() - hautPied;
      doubleTrait(y);
      y += doubleRegle + kEcart * mm - kTrait * mm;
      if (AfficherPages) {
        texteADroite(y, QStringLiteral("Page %1/%2").arg(i + 1).arg(pages));
        y += ligne;
      }
      if (!PiedDePage.isEmpty()) texteADroite(y, PiedDePage);
    }
    painter.save();
    // Shifts the column so that page i starts at the top of the body: with a body 1000 high, the
    // third page moves up by 2000.
    painter.translate(corps.left(), corps.top() - i * corps.height());
    // A hair inside the page: the line that ends exactly on its top edge
    // belongs to the previous page and must not be written again, hidden.
    doc->drawContents(&painter, QRectF(0, i * corps.height() + 0.5, corps.width(), corps.height() - 1));
    painter.restore();
  }
  if (!painter.end()) throw Error(QStringLiteral("Impossible de terminer l'impression du document"));
  return pages;
}

void DocumentPdf::ImprimerPDF(const QString& fileName, bool ouvrirApres) const {
  QSaveFile file(fileName);
  if (!OuvrirFichierPrive(file))
    throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(QDir::toNativeSeparators(fileName), RaisonEchecFichier(file)));
  {
    // The inner block destroys the writer before the commit. If drawing throws, the file is
    // destroyed uncommitted and its temporary contents are dropped.
    QPdfWriter writer(&file);
    writer.setCreator(QStringLiteral("VarnokeCS"));
    writer.setTitle(Titre.isEmpty() ? QStringLiteral("Impression du fichier en pdf") : Titre);
    // Must precede the drawing, which derives all its measures from the device's resolution.
    writer.setResolution(1200);
    dessiner(writer);
  }
  if (!file.commit())
    throw Error(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2").arg(QDir::toNativeSeparators(fileName), RaisonEchecFichier(file)));
  if (!ouvrirApres) return;
  if (ouvreur())
    ouvreur()(fileName);
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

#include "document_pdf.moc"

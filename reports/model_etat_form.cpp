/*
 * Paints a report's pages for the preview, a printer or a PDF file along one path: NombrePages
 * gives the page count, then PeindrePageNumero draws each page in turn. With a dataset, both rest
 * on miseEnPage, which measures the texts for the device being painted, so the count can differ
 * from one page size to another. Variables, captions and rows are read while painting, so they
 * have to be set before Preparer or an export.
 */
#include "reports/model_etat_form.h"
#include "foundation/data/logger.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include <QtCore/QFileInfo>
#include <QtGui/QFontMetricsF>
#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <functional>
#include <QtGui/QPageLayout>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewWidget>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

TFApercuPeint::TFApercuPeint(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FModelEtat"));
  resize(900, 760);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  BarreOutils = new QToolBar(this);
  BarreOutils->setObjectName(QStringLiteral("BarreOutils"));
  BarreOutils->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(BarreOutils);
  Apercu = new QPrintPreviewWidget(this);
  Apercu->setObjectName(QStringLiteral("Apercu"));
  layout->addWidget(Apercu, 1);
  // Runs whenever the preview refreshes its pages; a variable or caption changed afterwards shows
  // only at the next refresh, which Preparer forces.
  connect(Apercu, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { peindre(p); });

  ActionZoomPlus = BarreOutils->addAction(QStringLiteral("Zoom +"), Apercu, [this] { Apercu->zoomIn(); });
  ActionZoomMoins = BarreOutils->addAction(QStringLiteral("Zoom -"), Apercu, [this] { Apercu->zoomOut(); });
  ActionPageEntiere = BarreOutils->addAction(QStringLiteral("Page entière"), Apercu, [this] { Apercu->fitInView(); });
  BarreOutils->addSeparator();
  // The pages are laid out again for the chosen printer rather than copied from the preview, since
  // its page size and resolution decide the rows per page. A cancelled dialog prints nothing.
  ActionImprimer = BarreOutils->addAction(QStringLiteral("Imprimer"), this, [this] {
    QPrinter imprimante(QPrinter::HighResolution);
    QPrintDialog dialogue(&imprimante, this);
    if (dialogue.exec() == QDialog::Accepted) peindre(&imprimante);
  });
  ActionPdf = BarreOutils->addAction(QStringLiteral("PDF"), this, [this] { exporterPdf(); });
  BarreOutils->addSeparator();
  ActionFermer = BarreOutils->addAction(QStringLiteral("Fermer"), this, &QDialog::reject);
}

TFApercuPeint::~TFApercuPeint() = default;

// Names match in any case; a replaced variable keeps its place in the list and the spelling it was
// first given.
void TFApercuPeint::SetVariable(const QString& nom, const QString& valeur) {
  for (auto& v : variables_)
    if (v.first.compare(nom, Qt::CaseInsensitive) == 0) {
      v.second = valeur;
      return;
    }
  variables_.append({nom, valeur});
}

bool TFApercuPeint::VariableExiste(const QString& nom) const {
  for (const auto& v : variables_)
    if (v.first.compare(nom, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString TFApercuPeint::TexteVariable(const QString& nom) const {
  for (const auto& v : variables_) {
    if (v.first.compare(nom, Qt::CaseInsensitive) != 0) continue;
    QString t = v.second;
    // The size test keeps a lone quote from counting as both ends. 'O''NEIL' first loses its outer
    // quotes, then its doubled quote becomes one.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\''))) t = t.mid(1, t.size() - 2);
    return t.replace(QStringLiteral("''"), QStringLiteral("'"));
  }
  return QString();
}

void TFApercuPeint::Preparer() { Apercu->updatePreview(); }

// Call it after the window title is set, as the log line starts with that title. A folder at this
// path counts as absent.
void TFApercuPeint::SetModele(const QString& chemin) {
  modele_ = chemin;
  modeleExiste_ = QFileInfo(chemin).isFile();
  // The layout is the form's own until the report framework reads the
  // templates: the path is only reported.
  LogMessage(windowTitle() + QStringLiteral(" : modèle ") + chemin +
             (modeleExiste_ ? QString() : QStringLiteral(" (absent)")));
}

void TFApercuPeint::SetTitreColonne(const QString& champ, const QString& titre) {
  for (auto& t : titres_)
    if (t.first.compare(champ, Qt::CaseInsensitive) == 0) {
      t.second = titre;
      return;
    }
  titres_.append({champ, titre});
}

// The list's layout on a page: fonts, columns as wide as their widest text
// (header included), rows per page. When the columns together are wider
// than the page the whole list is set smaller, never cut.
struct TFApercuPeint::MiseEnPage {
  QFont titre, texte, entete;
  double marge = 0, hauteurLigne = 0, hautListe = 0, basListe = 0, ecart = 0;
  QList<int> champs;
  QStringList titres;
  QList<double> largeurs;
  int lignesParPage = 1;
  int lignes = 0;
  int pages = 1;
};

// Computes the layout without drawing anything. Counting and drawing must pass the same device and
// page rectangle, or the page numbers and the rows on them would disagree. Every value of every
// row is measured at each font size tried, and again for each page drawn.
TFApercuPeint::MiseEnPage TFApercuPeint::miseEnPage(QPainter& p, const QRectF& page) const {
  MiseEnPage m;
  // Lengths are in 2100ths of the page width, so the layout keeps its proportions at any
  // resolution: on a page 4200 pixels wide u is 2 and the margin 160 pixels.
  const double u = page.width() / 2100.0;
  m.marge = 80 * u;
  const auto police = [&](double taille, bool gras) {
    QFont f(QStringLiteral("Liberation Sans"));
    // Qt refuses a pixel size of 0, which rounding could give on a very small page.
    f.setPixelSize(qMax(1, qRound(taille * u)));
    f.setBold(gras);
    return f;
  };
  m.titre = police(48, true);
  double taille = 30;
  // Without open data only the margin and the title font are set: the heights stay 0 and the
  // report counts one page.
  if (!dataSet_ || !dataSet_->Active()) return m;
  for (int i = 0; i < dataSet_->FieldCount(); ++i) {
    const Field& f = dataSet_->Fields(i);
    m.champs << i;
    QString titre = f.FieldName();
    for (const auto& t : titres_)
      if (t.first.compare(f.FieldName(), Qt::CaseInsensitive) == 0) titre = t.second;
    m.titres << titre;
  }
  m.lignes = dataSet_->RecordCount();
  const double disponible = page.width() - 2 * m.marge;
  // Shrinks the text until the columns fit or the size reaches 8. With u at 1, 1940 available and
  // a total of 3000, size 30 becomes 30 * 1940 / 3000 - 0.5 = 18.9. Taking off 0.5 makes each pass
  // strictly smaller, so the loop ends even when rounded fonts barely change the widths.
  for (;;) {
    m.texte = police(taille, false);
    m.entete = police(taille, true);
    // Metrics are taken for the painted device; screen metrics would give widths that don't match
    // a high-resolution printer.
    const QFontMetricsF mt(m.texte, p.device()), me(m.entete, p.device());
    m.ecart = 20 * u * taille / 30;
    m.largeurs.clear();
    double total = 0;
    for (int c = 0; c < m.champs.size(); ++c) {
      const Field& f = dataSet_->Fields(m.champs[c]);
      double w = me.horizontalAdvance(m.titres[c]);
      for (int r = 0; r < m.lignes; ++r) w = qMax(w, mt.horizontalAdvance(f.DisplayTextAt(r)));
      m.largeurs << w;
      total += w + m.ecart;
    }
    if (total <= disponible || taille <= 8) break;
    taille = qMax(8.0, taille * disponible / total - 0.5);
  }
  m.hauteurLigne = QFontMetricsF(m.entete, p.device()).height() * 1.25;
  const double hautTitre = QFontMetricsF(m.titre, p.device()).height() * 1.6;
  const QString selections = TexteVariable(QStringLiteral("Selections"));
  const QString tri = TexteVariable(QStringLiteral("Tri"));
  // Counts the heading lines exactly as peindreListe draws them; the two splits must stay alike,
  // or the list would overlap the heading.
  const int lignesEnTete = int(selections.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")),
                                                Qt::SkipEmptyParts).size()) +
                           (tri.isEmpty() ? 0 : 1);
  // The extra line and a half holds the column header and a half-line gap above it.
  m.hautListe = m.marge + hautTitre + lignesEnTete * m.hauteurLigne + m.hauteurLigne * 1.5;
  m.basListe = page.height() - m.marge - m.hauteurLigne * 1.5;
  // A row that would fit only in part goes to the next page. The minimum of 1 also protects the
  // division below when the heading fills the page.
  m.lignesParPage = qMax(1, int((m.basListe - m.hautListe) / m.hauteurLigne));
  // Rounds up: 45 rows at 20 per page give (45 + 19) / 20 = 3 pages, and an empty list still gets
  // one.
  m.pages = qMax(1, (m.lignes + m.lignesParPage - 1) / m.lignesParPage);
  return m;
}

int TFApercuPeint::NombrePages(QPainter& p, const QRectF& page) {
  if (!dataSet_) return 1;
  return miseEnPage(p, page).pages;
}

void TFApercuPeint::PeindrePage(QPainter& p, const QRectF& page) { peindreListe(p, page, 0); }

// Without a dataset only page 0 is drawn, in step with the single page NombrePages reports; a form
// with more pages overrides both this and the way they are counted.
void TFApercuPeint::PeindrePageNumero(QPainter& p, const QRectF& page, int numero) {
  if (dataSet_)
    peindreListe(p, page, numero);
  else if (numero == 0)
    PeindrePage(p, page);
}

void TFApercuPeint::peindreListe(QPainter& p, const QRectF& page, int numero) {
  const MiseEnPage m = miseEnPage(p, page);
  double y = m.marge;
  p.setPen(Qt::black);
  p.setFont(m.titre);
  const double hautTitre = QFontMetricsF(m.titre, p.device()).height() * 1.6;
  p.drawText(QRectF(m.marge, y, page.width() - 2 * m.marge, hautTitre), Qt::AlignLeft | Qt::AlignTop, windowTitle());
  y += hautTitre;
  p.setFont(m.texte);
  const QString selections = TexteVariable(QStringLiteral("Selections"));
  for (const QString& l :
       selections.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")), Qt::SkipEmptyParts)) {
    p.drawText(QRectF(m.marge, y, page.width() - 2 * m.marge, m.hauteurLigne), Qt::AlignLeft | Qt::AlignVCenter, l);
    y += m.hauteurLigne;
  }
  const QString tri = TexteVariable(QStringLiteral("Tri"));
  if (!tri.isEmpty()) {
    p.drawText(QRectF(m.marge, y, page.width() - 2 * m.marge, m.hauteurLigne), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tri : ") + tri);
    y += m.hauteurLigne;
  }
  // Places the header one line above hautListe, so that the first row starts exactly there, as the
  // row count assumes.
  y = m.hautListe - m.hauteurLigne;
  if (!dataSet_ || !dataSet_->Active()) return;
  // Draws one row at y and moves y down a line; the header and the rows share it, which keeps
  // their columns aligned.
  const auto rangee = [&](const std::function<QString(int)>& texte, const QFont& police) {
    p.setFont(police);
    double x = m.marge;
    for (int c = 0; c < m.champs.size(); ++c) {
      p.drawText(QRectF(x, y, m.largeurs[c] + m.ecart, m.hauteurLigne), Qt::AlignLeft | Qt::AlignVCenter, texte(c));
      x += m.largeurs[c] + m.ecart;
    }
    y += m.hauteurLigne;
  };
  rangee([&](int c) { return m.titres[c]; }, m.entete);
  p.setPen(QPen(Qt::black, qMax(1.0, page.width() / 2100.0 * 2)));
  p.drawLine(QPointF(m.marge, y - 2), QPointF(page.width() - m.marge, y - 2));
  // With 45 rows at 20 per page, page number 2 prints rows 40 to 44.
  const int debut = numero * m.lignesParPage, fin = qMin(m.lignes, debut + m.lignesParPage);
  for (int r = debut; r < fin; ++r)
    rangee([&](int c) { return dataSet_->Fields(m.champs[c]).DisplayTextAt(r); }, m.texte);
  p.setFont(m.texte);
  p.drawText(QRectF(m.marge, m.basListe, page.width() - 2 * m.marge, m.hauteurLigne * 1.5),
             Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("Page %1 / %2").arg(numero + 1).arg(m.pages));
}

void TFApercuPeint::peindre(QPrinter* imprimante) {
  QPainter peintre(imprimante);
  if (!peintre.isActive()) return;
  // The page rectangle starts at 0,0 because the painter's origin is already the corner of the
  // printable area.
  const QRect r = imprimante->pageLayout().paintRectPixels(imprimante->resolution());
  const QRectF page(0, 0, r.width(), r.height());
  const int pages = NombrePages(peintre, page);
  for (int i = 0; i < pages; ++i) {
    // The printer opens on its first page, so a break before page 0 would leave a blank sheet.
    if (i > 0) imprimante->newPage();
    PeindrePageNumero(peintre, page, i);
  }
}

bool TFApercuPeint::ImprimerPdf(const QString& chemin) {
  QPrinter imprimante(QPrinter::HighResolution);
  imprimante.setOutputFormat(QPrinter::PdfFormat);
  imprimante.setOutputFileName(chemin);
  imprimante.setPageSize(QPageSize(QPageSize::A4));
  // Declared after the printer so that it is destroyed first; a painter must not outlive its
  // device.
  QPainter peintre;
  if (!peintre.begin(&imprimante)) return false;
  const QRect r = imprimante.pageLayout().paintRectPixels(imprimante.resolution());
  const QRectF page(0, 0, r.width(), r.height());
  const int pages = NombrePages(peintre, page);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) imprimante.newPage();
    PeindrePageNumero(peintre, page, i);
  }
  return peintre.end();
}

void TFApercuPeint::exporterPdf() {
  const QString chemin = QFileDialog::getSaveFileName(this, QStringLiteral("Exporter en PDF"), windowTitle() + QStringLiteral(".pdf"),
                                                      QStringLiteral("PDF (*.pdf)"));
  if (!chemin.isEmpty()) ImprimerPdf(chemin);
}

#include "reports/model_etat_form.h"
#include <QtGui/QPainter>
#include <QtGui/QPageLayout>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewWidget>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

TFModelEtat::TFModelEtat(QWidget* parent) : QDialog(parent) {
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
  connect(Apercu, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { peindre(p); });

  ActionZoomPlus = BarreOutils->addAction(QStringLiteral("Zoom +"), Apercu, [this] { Apercu->zoomIn(); });
  ActionZoomMoins = BarreOutils->addAction(QStringLiteral("Zoom -"), Apercu, [this] { Apercu->zoomOut(); });
  ActionPageEntiere = BarreOutils->addAction(QStringLiteral("Page entière"), Apercu, [this] { Apercu->fitInView(); });
  BarreOutils->addSeparator();
  ActionImprimer = BarreOutils->addAction(QStringLiteral("Imprimer"), this, [this] {
    QPrinter imprimante(QPrinter::HighResolution);
    QPrintDialog dialogue(&imprimante, this);
    if (dialogue.exec() == QDialog::Accepted) peindre(&imprimante);
  });
  ActionPdf = BarreOutils->addAction(QStringLiteral("PDF"), this, [this] { exporterPdf(); });
  BarreOutils->addSeparator();
  ActionFermer = BarreOutils->addAction(QStringLiteral("Fermer"), this, &QDialog::reject);
}

TFModelEtat::~TFModelEtat() = default;

void TFModelEtat::SetVariable(const QString& nom, const QString& valeur) {
  for (auto& v : variables_)
    if (v.first.compare(nom, Qt::CaseInsensitive) == 0) {
      v.second = valeur;
      return;
    }
  variables_.append({nom, valeur});
}

bool TFModelEtat::VariableExiste(const QString& nom) const {
  for (const auto& v : variables_)
    if (v.first.compare(nom, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString TFModelEtat::TexteVariable(const QString& nom) const {
  for (const auto& v : variables_) {
    if (v.first.compare(nom, Qt::CaseInsensitive) != 0) continue;
    QString t = v.second;
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\''))) t = t.mid(1, t.size() - 2);
    return t.replace(QStringLiteral("''"), QStringLiteral("'"));
  }
  return QString();
}

void TFModelEtat::Preparer() { Apercu->updatePreview(); }

void TFModelEtat::peindre(QPrinter* imprimante) {
  QPainter peintre(imprimante);
  if (!peintre.isActive()) return;
  const QRect page = imprimante->pageLayout().paintRectPixels(imprimante->resolution());
  PeindrePage(peintre, QRectF(0, 0, page.width(), page.height()));
}

bool TFModelEtat::ImprimerPdf(const QString& chemin) {
  QPrinter imprimante(QPrinter::HighResolution);
  imprimante.setOutputFormat(QPrinter::PdfFormat);
  imprimante.setOutputFileName(chemin);
  imprimante.setPageSize(QPageSize(QPageSize::A4));
  QPainter peintre;
  if (!peintre.begin(&imprimante)) return false;
  const QRect page = imprimante.pageLayout().paintRectPixels(imprimante.resolution());
  PeindrePage(peintre, QRectF(0, 0, page.width(), page.height()));
  return peintre.end();
}

void TFModelEtat::exporterPdf() {
  const QString chemin = QFileDialog::getSaveFileName(this, QStringLiteral("Exporter en PDF"), windowTitle() + QStringLiteral(".pdf"),
                                                      QStringLiteral("PDF (*.pdf)"));
  if (!chemin.isEmpty()) ImprimerPdf(chemin);
}

// The report engine on a generated grouped list: 2,000 pupils (badge, name,
// first name, regime, an amount) in 40 divisions, group and report totals, a
// page header with the title and the selections, "Page n/m" in the footer.
// Prints the preparation and PDF writing times (best of 5), the prepared
// bytes, the page count and the heap in use after preparing, at 1,000, 2,000
// and 4,000 rows; then the preparation of the same list with the count and
// total of each division in its header (two walks of the data) and its
// ratio to the plain one.
//   report_bench
#include "platform/base/money.h"
#include "platform/data/client_dataset.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {
double bestOf(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    work();
    best = std::min(best, double(t.nsecsElapsed()) / 1e6);
  }
  return best;
}

void fill(ClientDataSet& ds, int rows) {
  ds.FieldDefs().Add("BADGE", FieldType::String, 10);
  ds.FieldDefs().Add("NOM", FieldType::String, 40);
  ds.FieldDefs().Add("PRENOM", FieldType::String, 40);
  ds.FieldDefs().Add("DIVISION", FieldType::String, 10);
  ds.FieldDefs().Add("REGIME", FieldType::String, 20);
  ds.FieldDefs().Add("BOURSIER", FieldType::Boolean);
  ds.FieldDefs().Add("MONTANT", FieldType::Money, 4);
  ds.CreateDataSet();
  const char* const noms[] = {"Lefèvre", "Durand", "Müller", "Benoît", "Çelik", "Martin", "Petit", "Moreau"};
  const char* const prenoms[] = {"Élodie", "Jérôme", "Anaïs", "Loïc", "Noémie", "Hélène", "François"};
  const char* const regimes[] = {"Demi-pension", "Externe", "Interne"};
  for (int i = 0; i < rows; ++i) {
    ds.Append();
    ds.Fields(0).SetValue(QString::number(100000 + i));
    ds.Fields(1).SetValue(QString::fromUtf8(noms[i % 8]) + QString::number(i));
    ds.Fields(2).SetValue(QString::fromUtf8(prenoms[i % 7]));
    ds.Fields(3).SetValue(QStringLiteral("D%1").arg(i * 40 / rows + 1, 2, 10, QLatin1Char('0')));
    ds.Fields(4).SetValue(QString::fromUtf8(regimes[i % 3]));
    ds.Fields(5).SetValue(i % 4 == 1);
    ds.Fields(6).SetValue(QVariant::fromValue(Money::fromScaled(1250 + 75 * (i % 300), 2)));
    ds.Post();
  }
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  QTemporaryDir dir;
  std::printf("%6s %6s %12s %10s %12s %12s %14s %6s\n", "rows", "pages", "prepare ms", "pdf ms", "bytes", "heap KiB", "2-pass ms", "ratio");
  for (int rows : {1000, 2000, 4000}) {
    ClientDataSet ds;
    fill(ds, rows);
    Report report = Report::load(QStringLiteral(VARNOKE_REPORT_SAMPLES "/grouped_list.rpt.xml"));
    report.setVariable(QStringLiteral("Selections"), QStringLiteral("Établissement : Collège Jean Moulin ; toutes les divisions"));
    report.bindDataset(QStringLiteral("main"), &ds);
    QImage logo(96, 48, QImage::Format_RGB32);
    logo.fill(QColor(0, 128, 0));
    report.findObject(QStringLiteral("Logo"))->setPicture(logo);
    PreparedReport prepared;
    const double prepareMs = bestOf(5, [&] { prepared = PreparedReport(); prepared = report.prepare(); });
    const std::size_t heap = mallinfo2().uordblks;
    const QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    const double pdfMs = bestOf(5, [&] { ReportRenderer::writePdf(prepared, pdf); });
    // The same list with the division's count and total above its rows.
    Report withTotals = report;
    withTotals.findBand(QStringLiteral("EnTeteDivision"))
        ->addTemplateText(QRectF(100, 1, 90, 6), QString::fromUtf8("[COUNT()] élèves, [FORMAT('#,##0.00', SUM(MONTANT))]"));
    const double twoPassMs = bestOf(5, [&] { PreparedReport p = withTotals.prepare(); });
    std::printf("%6d %6d %12.1f %10.1f %12lld %12zu %14.1f %6.2f\n", rows, prepared.pageCount(), prepareMs, pdfMs,
                static_cast<long long>(prepared.toBytes().size()), heap / 1024, twoPassMs, twoPassMs / prepareMs);
  }
  return 0;
}

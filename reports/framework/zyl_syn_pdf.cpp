/*
 * Copies the settings of a TZylSynPDF into a temporary DocumentPdf, which then writes the file or
 * is drawn on the printer.
 */
#include "reports/framework/zyl_syn_pdf.h"
#include "platform/base/errors.h"
#include "platform/report/document_pdf.h"
#include "platform/report_ui/report_printing.h"
#include <QtWidgets/QTextEdit>

namespace {
DocumentPdf document(const TZylSynPDF& pdf) {
  // Both outputs pass through here, so a missing Source raises before any output starts.
  if (pdf.Source == nullptr) throw Error(QStringLiteral("Aucun texte à imprimer"));
  DocumentPdf d(pdf.AfficherPages, pdf.AfficherDate);
  d.EnTete = pdf.EnTete;
  d.PiedDePage = pdf.PiedDePage;
  d.Source = pdf.Source->document();
  return d;
}
}  // namespace

void TZylSynPDF::ImprimerPDF(const QString& fileName, bool ouvrirApres) const {
  document(*this).ImprimerPDF(fileName, ouvrirApres);
}

void TZylSynPDF::Imprimer(QPrinter& printer) const { printDocument(printer, document(*this)); }

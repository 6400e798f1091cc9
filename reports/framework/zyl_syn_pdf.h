#pragma once
// TZylSynPDF: a formatted text (the letters, the rich-text results) printed
// on A4 pages with an optional header (EnTete, the print date) and footer
// (PiedDePage, "Page n/m"): to a PDF file, or to the current printer.
//
//   TZylSynPDF pdf;
//   pdf.Source = MemoLettre;  pdf.AfficherPages = true;
//   pdf.ImprimerPDF(chemin, /*ouvrirApres*/ true);
#include <QtCore/QString>

class QPrinter;
class QTextEdit;

class TZylSynPDF {
public:
  QString EnTete;
  QString PiedDePage;
  bool AfficherDate = false;
  bool AfficherPages = false;
  QTextEdit* Source = nullptr;  // not owned

  // Raises Error when the file cannot be written (no file is left).
  void ImprimerPDF(const QString& fileName, bool ouvrirApres) const;
  // On a printer the caller set up.
  void Imprimer(QPrinter& printer) const;
};

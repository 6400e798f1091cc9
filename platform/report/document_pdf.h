#pragma once
// A formatted document (a letter, a rich-text result) paginated on A4 with
// an optional header (a text and the print date) and an optional footer
// (the page numbers and a text), written to a PDF file or drawn on a
// printer.
//
//   DocumentPdf pdf(/*afficherPages*/ true, /*afficherDate*/ false);
//   pdf.Source = &document;
//   pdf.PiedDePage = "Collège Jean Moulin";
//   pdf.ImprimerPDF(path, /*ouvrirApres*/ false);
#include <QtCore/QString>
#include <QtGui/QTextFormat>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QTextDocument;

// The page number field of a letter: an object character of this type
// shows the number of the page it stands on (the merge's page-number token,
// "\chpgn" and the PAGE field of a rich text).
constexpr int ObjetNumeroPage = QTextFormat::UserObject + 0x50;
// Draws the page-number fields of `document` (done by DocumentPdf on the
// copy it prints; a rich edit installs it to show them): the number of the
// page of the document's page size the field stands on, 1 without pages.
void InstallerNumeroPage(QTextDocument& document);

// A copy of `document` to lay out or print (QTextDocument::clone). An
// empty text is copied with its paragraph's format but for its list: Qt's
// own copy keeps the list's index there, which names no list in the copy,
// and the copy then crashes as it is laid out.
std::unique_ptr<QTextDocument> CopierDocument(const QTextDocument& document);
// Prints `document` on the device as QTextDocument::print does, from a
// copy made by CopierDocument.
void ImprimerDocument(const QTextDocument& document, QPagedPaintDevice& device);

class DocumentPdf {
public:
  explicit DocumentPdf(bool afficherPages = false, bool afficherDate = false)
      : AfficherDate(afficherDate), AfficherPages(afficherPages) {}

  QString EnTete;       // header text, empty for none
  QString PiedDePage;   // footer text, empty for none
  QString Titre;        // the file's title, "Impression du fichier en pdf" when empty
  bool AfficherDate;    // the print date and time in the header
  bool AfficherPages;   // "Page n/m" in the footer
  const QTextDocument* Source = nullptr;  // not owned; never changed

  bool enTeteVoulu() const { return !EnTete.isEmpty() || AfficherDate; }
  bool piedVoulu() const { return !PiedDePage.isEmpty() || AfficherPages; }

  // Writes the PDF beside `fileName` and renames it at the end: a failure
  // leaves no file and raises Error. `ouvrirApres` then opens it with the
  // desktop's program for PDF files.
  void ImprimerPDF(const QString& fileName, bool ouvrirApres) const;

  // Lays the document out on A4 pages with the default margins and draws
  // every page on the device (a PDF writer, a printer); returns the number
  // of pages. Raises Error when the device cannot be painted on.
  int dessiner(QPagedPaintDevice& device) const;

  // How a written file is opened: the desktop's program unless replaced
  // (tests). An empty function puts the desktop back.
  static void setOuvrirFichier(std::function<void(const QString&)> ouvrir);
};

#pragma once
// TLettresDM: the letter models (table LETTRES), the list offered to users,
// the model open for editing or merging, the Word document of a Word model,
// the temporary files letters produce and the PDF options of a letters run.
// One instance, made at start-up and freed at the end (LettresDM()).
//
//   TLettresDM& m = *LettresDM();
//   m.OuvrirListe();                       // LettresListCDS: id, designation
//   m.OuvrirLettre(-1);                    // the list's current row into LettresCDS
//   QString f = m.GetFichierTemp(".pdf");  // "courriersWord/<designation>   (mmsszzz).pdf"
//
// Databases of older versions have no WORDFILE nor ISWORDFILE: HasWordFile()
// is false then, ISWORDFILE reads as an empty calculated field and neither
// column is read nor written.
#include <QtCore/QObject>
#include <QtCore/QStringList>

class TZylClientDataSet;

// The width of LETTRES.CRITERES.
constexpr int LongueurMaxCriteres = 1024;

class TLettresDM : public QObject {
public:
  explicit TLettresDM(QObject* owner = nullptr);
  ~TLettresDM() override;

  TZylClientDataSet* LettresCDS = nullptr;      // the open model, every column
  TZylClientDataSet* LettresListCDS = nullptr;  // the models: id, designation
  TZylClientDataSet* CDS = nullptr;             // statements
  QStringList FichiersTemp;                     // temporary files handed out, deleted together
  QString PdfDirectory;                         // where a letters run writes its PDF files
  bool PrintToPdf = false;                      // the run prints to PDF files
  bool MailWithPdf = false;                     // the run's mails carry the letter as a PDF file

  // "courriersWord" under the install folder, made when missing; the install
  // folder itself when it cannot be made.
  QString GetDossierCourriersWord() const;
  // Deletes the files handed out so far and gives a new name in the working
  // folder: the last 20 characters of the open model's designation, "   (",
  // the time's minutes, seconds and milliseconds, ")", and the extension
  // (with its dot).
  QString GetFichierTemp(const QString& extension);
  // The open model's designation + ".doc" in the working folder; empty when
  // no model is open.
  QString GetNomFichierWord() const;
  // The id of the list's current row; 0 when it cannot be read.
  int GetIdLettreSelectionnee() const;
  // Deletes the files of FichiersTemp; a file that resists stays, silently.
  void SupprimerFichiersTemp();
  // Clears the Word document of the list's current model and reopens it.
  void SupprimerWordFile();
  bool HasWordFile() const { return hasWordFile_; }
  // Writes the open model's Word document into a new temporary file, named
  // by its content: ".docx" for a zip package, ".rtf" for RTF, ".dot" for
  // the legacy binary format (and anything else).
  QString ExtraireModeleWord();
  void OuvrirListe();
  // The model `id`, or with -1 the list's current row.
  void OuvrirLettre(int id);
  void FermerLettre();
  // Stores the bytes (a rich edit's lines: their RTF text) as the open
  // model's Word document and makes it a Word model. Applied at once on a
  // browsed row; a row being edited or inserted is left for its caller to
  // post. Nothing happens for empty bytes or without the Word columns.
  void StockerWordFile(const QByteArray& octets);
  TZylClientDataSet* GetLettresCDS() const { return LettresCDS; }

private:
  bool hasWordFile_ = false;
};

// The program's letters module (nullptr before the start-up made it).
TLettresDM* LettresDM();

#pragma once
// The conversion of documents by an outside program: a word document into
// PDF (the letters' prints, PDF files and preview), the legacy binary
// format, ".dot" models and RTF into DOCX (the Word models are merged as
// packages). The default converter runs LibreOffice without a window:
//
//   soffice -env:UserInstallation=<profile> --headless --convert-to <format> --outdir <folder> <files>
//
// with a profile folder of its own in the user's cache folder, the program
// named by the workstation setting Lettres/Soffice ("soffice" by default),
// two minutes at most. Tests install their own converter.
//
//   const QString pdf = Convertisseur().Convertir(docx, "pdf", dossier);  // raises Error
#include "platform/base/errors.h"
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

// The conversion program cannot be found.
class ProgrammeConversionIntrouvable : public Error {
public:
  ProgrammeConversionIntrouvable();
};

class ConvertisseurDocuments {
public:
  virtual ~ConvertisseurDocuments();
  // Converts each source into `format` ("pdf", "docx") in `dossier`; returns
  // the files written, in the sources' order. A failure raises Error with
  // the program's own message (its error output).
  virtual QStringList Convertir(const QStringList& sources, const QString& format, const QString& dossier) = 0;
  QString Convertir(const QString& source, const QString& format, const QString& dossier);
};

class ConvertisseurSoffice : public ConvertisseurDocuments {
public:
  // The program (a name searched on the PATH, or a path): Lettres/Soffice.
  static QString ProgrammeParDefaut();
  // "<cache>/VarnokeCSv2/soffice": the cache folder of the user.
  static QString ProfilParDefaut();

  QString Programme = ProgrammeParDefaut();
  QString DossierProfil = ProfilParDefaut();
  int DelaiMs = 120000;

  QStringList Convertir(const QStringList& sources, const QString& format, const QString& dossier) override;
  using ConvertisseurDocuments::Convertir;
};

// The program's converter (a ConvertisseurSoffice until another is installed).
ConvertisseurDocuments& Convertisseur();
// Installs a converter (nullptr puts the default back).
void InstallerConvertisseur(std::unique_ptr<ConvertisseurDocuments> c);

// The folder of the conversions' files in the user's cache folder, made.
QString DossierConversions();
// The bytes of a document (a model's ".dot", ".doc", ".rtf") converted to
// DOCX; `extension` with its dot names what the bytes are.
QByteArray ConvertirEnDocx(const QByteArray& octets, const QString& extension);
// A word document converted to PDF in DossierConversions(); PDF files are
// given back as they are.
QString ConvertirEnPdf(const QString& fichier);

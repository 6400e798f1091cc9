#pragma once
// TDMLettreBuilder_Word: the merge engine of the Word letter models
// (LETTRES.ISWORDFILE = 1, the template in WORDFILE). A letter is the
// template's Office Open XML package merged in process (PaquetDocx); the
// conversions (a legacy ".doc"/".dot" or RTF template into DOCX, a letter
// into PDF for its print, its PDF file and its preview) go through the
// document converter (letters/convertisseur_documents.h).
//
//   TDMLettreBuilder_Word b;
//   b.OuvrirCourriers(" where INDIVIDU.ID=12", "");
//   b.DefinirModele(LettresDM()->ExtraireModeleWord());
//   if (b.Fusionner()) { b.Imprimer(); b.Archiver(); }
//   b.Effacer();
//
// The merge walks every paragraph of the main part, its headers and its
// footers to their end: a token is the text between a '[' and the next ']'
// of one paragraph (its runs joined), its name trimmed and read with the
// Word names (TTokenTranformer::CodeWord). Its value takes the place of the
// whole token in the format of the run holding the '['; a token without
// value stays as its bare name; a lone bracket stays. Formulas and selection
// blocks are not evaluated in Word letters (the model's criteria still
// apply through the run).
#include "letters/lettre_builder.h"
#include "letters/paquet_docx.h"
#include <QtCore/QHash>
#include <QtGui/QImage>
#include <functional>
#include <memory>

class QTemporaryDir;

// Prints a PDF file's pages on the printer named (the current printer when
// empty; an unknown name raises "Imprimante introuvable : " + name); the
// windows install it (letters_ui).
using ImpressionPdf = std::function<void(const QString& pdf, const QString& imprimante, const QString& titre)>;
void InstallerImpressionPdf(ImpressionPdf impression);

// A picture of a package: its relationship and its size in EMU (12 700 a
// point).
struct ImageDocx {
  QString Relation;
  qint64 Largeur = 0, Hauteur = 0;
};

class TDMLettreBuilder_Word : public TDMLettreBuilder {
public:
  explicit TDMLettreBuilder_Word(QObject* owner = nullptr);
  ~TDMLettreBuilder_Word() override;

  // The template of the next letters (a file of ExtraireModeleWord). A
  // template that is not a DOCX package is converted once.
  void DefinirModele(const QString& fichier);
  // The letter of the current row: a new document from the template.
  void NouveauDocument();

  void RemplacerToken(const QString& texte, const QString& valeur) override;
  int CodeToken(const QString& nom, bool pourSelection) override;
  void Archiver() override;
  void Imprimer() override;
  void Effacer() override;
  void Enregistrer(bool sauver, QString& fichier) override;
  void EnregistrerPDF(bool sauver, QString& fichier) override;
  bool Fusionner() override;

  // The individual's file: one Word letter of model `lettre` (preview:
  // the letter's PDF), mailed as an attachment and printed as chosen.
  void LettreIndividuWord(int lettre, int individu, bool apercu);

  // The individual's photo where the token stood (PHOTO120: 120 points
  // high, 100 without a readable height); nothing when the photo database
  // is not connected or has no photo; errors are ignored.
  void InsererPhoto(const QString& texte);

  // The printer chosen by the run (empty: the current printer).
  QString NomImprimante;
  // The merged letter (empty before NouveauDocument and after Effacer).
  PaquetDocx& Document() { return *document_; }
  bool DocumentOuvert() const { return documentOuvert_; }
  // Why the last merge failed (empty when it did not).
  const QString& DerniereErreur() const { return derniereErreur_; }
  // The template conversions made (tests and benches).
  int NombreConversionsModele = 0;

private:
  struct Jeton;
  void parcourirPartie(const QString& partie);
  void parcourirParagraphe(pugi::xml_node paragraphe);
  void ecrireValeur(const QString& valeur);
  void developperMarques(pugi::xml_node paragraphe);
  QString enregistrerDocx();
  // The letter converted to PDF once per merge, in a folder of the builder.
  QString pdfDeLaLettre();

  QByteArray modele_;        // the template, a DOCX package
  QHash<QByteArray, QByteArray> conversions_;  // converted templates by their bytes' hash
  std::unique_ptr<PaquetDocx> document_;
  bool documentOuvert_ = false;
  QString partie_;  // the part being merged
  // The token being replaced: its text nodes and where it starts and ends.
  Jeton* jeton_ = nullptr;
  // The pictures the marks of the values stand for, placed at the end of
  // their paragraph's walk.
  QList<ImageDocx> images_;
  // The last PDF and the letter (merge number) it was made for.
  QString dernierPdf_;
  int fusionPdf_ = -1;
  int fusion_ = 0;
  QString pdfLettre_;
  int fusionPdfLettre_ = -1;
  std::unique_ptr<QTemporaryDir> dossierPdf_;
  QString derniereErreur_;
};

// The small document component of the letters editor and archive: opens a
// document in the desktop's word processor, saves it, and puts a picture in
// a package. No word processor is driven: connecting and closing have no
// effect.
class TWordControler : public QObject {
public:
  explicit TWordControler(QObject* owner = nullptr);
  void Connecter() {}
  void VerifierConnexion() {}
  // Asks for the file when the name is empty (the dialog the windows
  // install, filter "fichier word|*.doc|word 2007|*.docx|modeles|*.dot");
  // cancelling does nothing; a missing file raises "Le fichier n'existe
  // pas"; the file is opened by the desktop (OuvrirFichier).
  void OuvrirDocument(const QString& fichier);
  // Copies the open document to `fichier`.
  void EnregistrerSous(const QString& fichier);
  // Forgets the open document.
  void FermerDocument(bool verifier);
  const QString& DocumentCourant() const { return document_; }
  bool Ouvert() const { return ouvert_; }

  // The picture as a PNG of the package, related to `partie`, `hauteur`
  // points high and as wide as its ratio gives (rounded to the point): its
  // relationship and its size, for an inline drawing (DessinEnLigne).
  static ImageDocx InsererImage(PaquetDocx& paquet, const QString& partie, const QImage& image, int hauteur);
  // The w:drawing element of an inline picture.
  static QByteArray DessinEnLigne(const ImageDocx& image, int id);

  // The open dialog (filter) -> file name; empty when cancelled.
  static std::function<QString(const QString& filtre)> DemanderFichier;
  // Opens a document in the desktop's program (OuvrirFichier; tests record).
  static std::function<void(const QString& fichier)> OuvrirAvecBureau;
  static QString Filtre();

private:
  QString document_;
  bool ouvert_ = false;
};

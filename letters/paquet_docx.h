#pragma once
// PaquetDocx: a Word document (Office Open XML) read and written in process:
// the zip container through libzip, its XML parts through pugixml. The
// parts keep their order; an XML part taken through Xml() is written back
// from its tree when the package is saved.
//
//   PaquetDocx p;
//   p.Charger(octets);                          // raises Error
//   for (const QString& partie : p.PartiesTexte()) Parcourir(p.Xml(partie));
//   const QString rid = p.AjouterImage("word/document.xml", png);
//   p.Enregistrer(fichier);
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <map>
#include <memory>
#include <pugixml.hpp>

class PaquetDocx {
public:
  PaquetDocx();
  ~PaquetDocx();
  PaquetDocx(const PaquetDocx&) = delete;
  PaquetDocx& operator=(const PaquetDocx&) = delete;

  // A zip package (its first bytes): what Word 2007 and later write.
  static bool EstPaquet(const QByteArray& octets);
  // A document Word can open: a zip package, RTF, or a compound file
  // (".doc", ".dot": D0 CF 11 E0 A1 B1 1A E1). Anything else would be
  // converted as plain text.
  static bool EstDocumentWord(const QByteArray& octets);
  static QString MessagePasDocumentWord() {
    return QStringLiteral("Le modèle Word de ce courrier n'est pas un document Word");
  }
  // Reads the package; raises "Le document n'est pas un document Word
  // (docx) lisible" when it is not one, or has no main part.
  void Charger(const QByteArray& octets);
  bool Vide() const { return entrees_.isEmpty(); }
  // The package as bytes, the XML trees written back.
  QByteArray Octets() const;
  // Writes it; raises "Impossible d'écrire le fichier « … »".
  void Enregistrer(const QString& fichier) const;

  QStringList Parties() const;
  bool Contient(const QString& nom) const;
  // A part's bytes (its tree written when it was parsed); empty when absent.
  QByteArray Partie(const QString& nom) const;
  // Adds or replaces a part (its parsed tree, when any, is dropped).
  void EcrirePartie(const QString& nom, const QByteArray& octets);
  // The parsed tree of an XML part, parsed once and kept; raises when the
  // part is missing or is not XML.
  pugi::xml_document& Xml(const QString& nom);

  // The main part (the target of the package's officeDocument relationship).
  QString PartiePrincipale() const;
  // The parts that hold the letter's text: the main part, then its headers
  // and footers, in the order of its relationships.
  QStringList PartiesTexte();
  // Adds the PNG as a new media part related to `partie` (its relationships
  // part made when missing, the png content type declared); returns the
  // relationship id.
  QString AjouterImage(const QString& partie, const QByteArray& png);
  // The next free id of drawing objects (wp:docPr) in the package's parts.
  int NouvelIdDessin();

private:
  QByteArray octetsPartie(const QString& nom) const;
  static QString partieRelations(const QString& partie);
  QList<QPair<QString, QByteArray>> entrees_;
  std::map<QString, std::unique_ptr<pugi::xml_document>> xml_;
  int idDessin_ = 0;
};

// A tree as bytes (UTF-8, no indentation, the declaration kept).
QByteArray XmlOctets(const pugi::xml_document& doc);

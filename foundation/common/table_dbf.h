#pragma once
// TableDbf: a dBase III/IV table read whole into memory, one class for every
// dBase file of the program (the GEP exports, the absences file, the claims
// files). Every field is read as text by name:
//   C  without its trailing blanks
//   N, F  as written, without the padding blanks
//   D  "dd/mm/yyyy" (empty when blank)
//   L  "T" or "F" (empty when unknown)
// The bytes are given as read: the callers convert the character set
// (DosToAnsi for the DOS files).
//
//   TableDbf eleves(TableDbf::TrouverFichier(dossier, "F_ELE.DBF"));
//   for (int i = 0; i < eleves.NombreEnregistrements(); ++i)
//     if (!eleves.Supprime(i)) nom = eleves.Valeur(i, "ELENOM");
//
// A truncated or inconsistent file raises "Fichier dBase illisible : " + its
// name; a field the table lacks raises "Champ 'X' non trouvé".
//
// A table read this way is also written back: its records emptied, new
// ones appended and their fields set by name from text (Windows-1252), the
// file written whole with today's date (the claims files, filled from their
// blank templates):
//   TableDbf fme(chemin);
//   fme.ToutSupprimer();
//   fme.Ajouter();
//   fme.Definir("FMEETA", "0750001A");
//   fme.Enregistrer();
//
// EcritureTableDbf writes a table from a list of fields (dBase III, version
// byte 0x03): the tests' GEP files, the blank claims templates.
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

struct ChampDbf {
  QString nom;
  char type = 'C';  // C, N, F, D, L (others read as C)
  int longueur = 0;
  int decimales = 0;
  int position = 0;  // offset in the record, after the deletion flag
};

class TableDbf {
public:
  explicit TableDbf(const QString& chemin);

  // The file of `dossier` named `nom` whatever the case of either ("" when
  // there is none).
  static QString TrouverFichier(const QString& dossier, const QString& nom);

  const QString& Chemin() const { return chemin_; }
  int Version() const { return version_; }
  int NombreEnregistrements() const { return nombre_; }
  int LongueurEntete() const { return longueurEntete_; }
  int LongueurEnregistrement() const { return longueurEnregistrement_; }
  const QList<ChampDbf>& Champs() const { return champs_; }
  bool AChamp(const QString& nom) const { return index_.contains(nom.toUpper()); }

  // The field of the record as text (see above).
  QByteArray Valeur(int enregistrement, const QString& champ) const;
  // The record carries the deletion mark ('*').
  bool Supprime(int enregistrement) const;

  // ---------------------------------------------------------------- writing
  // Every record goes; the structure stays.
  void ToutSupprimer();
  // Appends a blank record (flag ' '), which becomes the one Definir sets.
  void Ajouter();
  // Takes record n out of the table (the later ones move up one place).
  void Retirer(int enregistrement);
  // A field of the last record appended, from text: C left-aligned in
  // Windows-1252 and cut at its width; N and F a number ('.' or ','
  // decimal), right-aligned with the field's decimals; D "dd/MM/yyyy" or
  // "yyyyMMdd"; L "T"/"F". Empty text leaves the field blank. Raises for a
  // field the table lacks ("Champ 'X' non trouvé dans F.DBF"), a number too
  // wide for its field (never cut) or not a number, naming the field.
  void Definir(const QString& champ, const QString& valeur);
  void Definir(const QString& champ, qint64 valeur);
  // Writes the file whole (the header dated today with the count, the
  // records, 0x1A) to a temporary name then renamed over `chemin` (empty:
  // the file read). Raises "Impossible de créer le fichier " + path.
  void Enregistrer(const QString& chemin = QString());

private:
  const ChampDbf& champ(const QString& nom) const;
  const char* enregistrement(int n) const;

  QString chemin_;
  QByteArray donnees_;
  int version_ = 0;
  int nombre_ = 0;
  int longueurEntete_ = 0;
  int longueurEnregistrement_ = 0;
  QList<ChampDbf> champs_;
  QHash<QString, int> index_;  // upper-case name -> champs_ index
};

struct DefinitionChampDbf {
  QString nom;  // at most 10 characters
  char type = 'C';
  int longueur = 0;
  int decimales = 0;
};

class EcritureTableDbf {
public:
  explicit EcritureTableDbf(const QList<DefinitionChampDbf>& champs);
  // One record, its values in the order of the fields: C written as given
  // then padded with blanks, N and F right-aligned, D given as "dd/mm/yyyy"
  // (or "yyyymmdd"), L as "T"/"F". A text longer than its field is cut; a
  // number too wide for its field raises, naming the field.
  void Ajouter(const QList<QByteArray>& valeurs, bool supprime = false);
  int NombreEnregistrements() const { return nombre_; }
  // Writes the table; raises "Impossible de créer le fichier " + path.
  void Enregistrer(const QString& chemin) const;

private:
  QList<DefinitionChampDbf> champs_;
  QByteArray enregistrements_;
  int nombre_ = 0;
  int longueurEnregistrement_ = 1;
};

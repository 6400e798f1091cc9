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
// EcritureTableDbf writes such a table (dBase III, version byte 0x03): the
// tests' GEP files, the claims files.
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
  // (or "yyyymmdd"), L as "T"/"F". A value longer than its field is cut.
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

#pragma once
// TgestionPhoto: the export of the stored photos to a folder, for a
// touch-panel kiosk, an Android tablet or any use by name or registration
// number, and the purge of photos whose individual is gone.
//
//   TgestionPhoto g;
//   g.Charger();                       // the last export's settings
//   g.Dossier = dossier; g.TypeNomFichier = 1; g.Condition = where;
//   g.Exporter();
//   if (!g.Erreurs.isEmpty()) ...
//
// Each exported file is a JPEG made from the stored picture. Types 0 and 3
// replace an earlier export: before writing, they remove the files of their
// own name pattern from the folder and its division sub-folders, and only
// those.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class DateTime;

class TgestionPhoto {
public:
  enum TypeNom { TouchPanel = 0, NomPrenom = 1, Matricule = 2, Tablette = 3 };

  QString Dossier;
  int TypeNomFichier = TouchPanel;
  bool TrierParDivision = false;
  QString Separateur = QStringLiteral(".");
  // A condition on INDIVIDU; empty for every individual.
  QString Condition;
  // The export's error lines.
  QStringList Erreurs;
  // Files written by the last export.
  int Exportees = 0;

  // The per-user values "exportPhoto_Dir", "exportPhoto_trieDivision",
  // "exportPhoto_NomFichierPhotoType" and "exportPhoto_separNomPrenom".
  void Charger();
  void Enregistrer() const;

  // Writes one JPEG per stored photo of the selected individuals. A missing
  // folder is asked first; false when that choice is cancelled (nothing is
  // exported).
  bool Exporter();
  // One export of every individual's photo into that folder (no division,
  // no condition); false when the folder choice is cancelled. The caller
  // shows the end and the error lines.
  static bool ExportToFolder(const QString& dossier, int type, const QString& separateur,
                             QStringList* erreurs = nullptr);
  // The folder of the last export ("exportPhoto_Dir"); empty when unreadable.
  static QString GetExportFolder();

  // Deletes the photos of individuals no longer in INDIVIDU and says how
  // many went.
  void SupprimerPhotosOrphelines();

  struct Individu {
    QString Nom, Prenom, Matricule, Division;
  };
  // The file name of an individual's photo for a naming type; empty when
  // the type cannot name it (type 2 without registration number, type 0
  // without the photo's date).
  static QString NomFichier(int type, int id, const Individu& individu, const DateTime* dateHeure,
                            const QString& separateur);
  // True for a file name an export of that type writes (types 0 and 3).
  static bool EstFichierExporte(int type, const QString& nomFichier);

  // The message shown before the folder dialog, by naming type.
  static QString MessageChoixDossier(int type);
  // The folder dialog (start folder -> chosen, empty when cancelled).
  static std::function<QString(const QString& depart)> DemanderDossier;

private:
  QHash<int, Individu> lireSelection() const;
  void supprimerAnciensFichiers(const QStringList& divisions) const;
};

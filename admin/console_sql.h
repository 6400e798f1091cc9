#pragma once
// The SQL console's rules: the stored requests (one ".sql" file per
// designation in the folder "sql"), the history of what was run
// ("sql_utils.txt", most recent first, each item the comma text of the
// request's lines), the statement built from the lines and whether it is a
// select. Both files live in the user's install folder (the program folder
// is read-only).
//
//   TConsoleSQL console(GlobalIni()->InstallPath());
//   console.Charger();
//   console.AjouterHistorique(lignes);   // then save, then run
//   const QString sql = TConsoleSQL::Instruction(lignes);
//   if (TConsoleSQL::EstSelect(base, sql)) ... else ...
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class Attachment;
class DataSet;

// The comma text of a list as the history keeps it: items separated by
// commas, an item holding a blank, a comma, a quote or nothing quoted
// between double quotes (its quotes doubled).
QString CommaText(const QStringList& lignes);
QStringList DepuisCommaText(const QString& texte);

struct TRequeteSQL {
  QString Designation;
  QStringList Lignes;
};

class TConsoleSQL {
public:
  explicit TConsoleSQL(const QString& dossier);

  const QString& Dossier() const { return dossier_; }
  QString DossierRequetes() const;   // <dossier>/sql
  QString FichierHistorique() const; // <dossier>/sql_utils.txt
  // The file of a designation ("" when its valid file name is empty).
  QString FichierRequete(const QString& designation) const;

  // Stored requests, then the history; a missing folder or file is no error.
  void Charger();
  QList<TRequeteSQL> Requetes;
  QStringList Historique;

  int IndexRequete(const QString& designation) const;
  // A new designation or the lines of an existing one replaced.
  void DefinirRequete(const QString& designation, const QStringList& lignes);
  // Its file and its entry.
  void SupprimerRequete(const QString& designation);
  // Creates the folder and writes every request whose file name is not
  // empty; raises on the first file that cannot be written.
  void EnregistrerRequetes() const;

  // The lines' comma text at the top of the history (an equal older item
  // removed); returns it.
  QString AjouterHistorique(const QStringList& lignes);
  // Raises when the file cannot be written.
  void EnregistrerHistorique() const;

  // Every non-empty line followed by one blank.
  static QString Instruction(const QStringList& lignes);
  // Whether the engine reads the statement as a select (a selectable block
  // included): prepared on `base`, not run; raises what the engine answers
  // to a text it cannot prepare. A select may still write (a generator
  // moved, a selectable block's update): LireEcrituresSql says so.
  static bool EstSelect(Attachment& base, const QString& instruction);
  // The lines of `Memo1` of the selection window: trimmed-empty ones
  // skipped, the others joined with one blank before each.
  static QString InstructionSelection(const QStringList& lignes);

private:
  QString dossier_;
};

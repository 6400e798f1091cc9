#pragma once
// What the BIC table editor does to the table and the guardians, apart from
// its window: searching, the entry of one row, deletion, the pending changes,
// the guardians' BIC of a branch, the lists, import and export.
//
//   TBICCodeBanque t;                        // the program's module, (re)opened
//   t.Chercher("BIC", "agri");
//   t.MajResponsables(true);                 // asks which guardians, then updates
#include <QtCore/QString>
#include <QtCore/QStringList>

class TBIC_DataModule;
class TZylClientDataSet;

struct TListeBIC {
  QString Sql, Caption, Message;
};

struct TResultatImport {
  int Importes = 0;
  QStringList Erreurs;
};

class TBICCodeBanque {
public:
  // The program's module: its two datasets reset (no filter, no sort) and
  // opened again when it exists, else created.
  TBICCodeBanque();
  explicit TBICCodeBanque(TBIC_DataModule& module);

  TBIC_DataModule& Module() const { return *module_; }
  TZylClientDataSet& Table() const;

  // ----------------------------------------------------------- browsing
  // A column title clicked: sorted on it, reversed on the second click.
  void TrierTitre(const QString& champ);
  // The table sorted on `champ` (unless it is already) and the first row
  // whose column starts with `texte`, whatever the case, made current; an
  // empty text moves nothing. False when no row starts so.
  bool Chercher(const QString& champ, const QString& texte);
  const QString& Tri() const { return tri_; }

  // ----------------------------------------------------------- one row
  // Raises "Cet enregistrement existe déjà" for a row equal on the three.
  void Ajouter(const QString& banque, const QString& guichet, const QString& bic);
  // The current row takes the three; asks first whether the guardians of
  // the branch with the row's old BIC take the new one.
  void Modifier(const QString& banque, const QString& guichet, const QString& bic);
  static QString QuestionModifier();
  // The BIC typed, as the table keeps it: blanks dropped, in capitals, of a
  // BIC's shape, else its rule's message (before anything is written or asked).
  static QString BICSaisi(const QString& bic);
  // Asks, then asks about the guardians; the row's deletion waits for Valider.
  void Supprimer();
  static QString QuestionSupprimer(const QString& bic) {
    return QStringLiteral("Confirmez la suppression du BIC ") + bic;
  }
  static QString QuestionSupprimerResponsables();

  // ----------------------------------------------------------- pending changes
  // Posts a pending edit and applies; an error is shown and the table read again.
  void Valider();
  void Annuler();
  bool Modifie() const;

  // ----------------------------------------------------------- guardians
  // The choice list, then the guardians of the current row's branch, or of
  // each row's branch in the table's order; "Mise à jour terminée".
  void MajResponsables(bool toutesLesLignes);
  static QString MessageChoix();
  static QStringList Choix();

  TListeBIC ListeResponsablesBIC() const;
  TListeBIC ListeResponsablesGuichet() const;
  static TListeBIC DoublonsGuichet();
  static TListeBIC DoublonsBIC();

  // ----------------------------------------------------------- files
  static QStringList AideImport();
  // New pairs only; a refused row is listed, a non-numeric code stops.
  TResultatImport Importer(const QString& fichier);
  void Exporter(const QString& fichier);

private:
  void appliquer();
  void ecrireEtAppliquer(int banque, int guichet, const QString& bic);
  void rouvrir();

  TBIC_DataModule* module_;
  QString tri_;
};

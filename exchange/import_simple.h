#pragma once
// TImportSimple: what the simple imports of individuals share (the text file
// and YPareo imports; the APB, Libellule and Faste imports build on it too).
// It works in the datasets of a TDataModuleImport and keeps:
//  - the run's log ("Début importation" … "Fin importation") and the log
//    file's path (install folder + "Log.Importation." + prefix + time stamp);
//  - the candidates: individuals by name in capitals and first-name key
//    (PremierPrenom), of one establishment or of every one;
//  - the badge giver: the badges in use when the run starts and those given
//    during it are never given twice;
//  - regimes looked up by designation among all regimes, divisions among the
//    chosen establishment's; one missing is found or made by
//    ReferenceTrouveeOuCreee (exchange/references_import.h), committed at
//    once and kept whatever the run's save does;
//  - the provisional "Nouvel établissement" (in memory only), which the run
//    turns into the establishment of its code, found or made the same way
//    ("Etablissement " + code);
//  - the progress callback the windows show in their gauge.
//
// A subclass reads its file, walks its rows through these helpers, then
// saves with dm().Enregistrer and ends with Fin().
#include "exchange/import_dm.h"
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

struct ReferenceNommee;

// The designation of the provisional establishment of an import window.
inline QString NouvelEtablissementDesignation() { return QStringLiteral("Nouvel établissement"); }

class TImportSimple {
public:
  explicit TImportSimple(TDataModuleImport& dm);
  virtual ~TImportSimple();

  // ------------------------------------------------------------ progress
  // Label of the step ("Lecture du fichier source"…), position and maximum.
  std::function<void(const QString& etape, int position, int maximum)> Progression;
  void Avancer(const QString& etape, int position, int maximum) const;

  // ------------------------------------------------------------ log
  QStringList Log;
  void Debut() { Log = QStringList{QStringLiteral("Début importation")}; }
  void Fin() { Log << QStringLiteral("Fin importation"); }
  // True when the log holds more than its first and last lines.
  bool LogRempli() const { return Log.size() > 2; }
  // folder + "/Log.Importation." + prefix + now to the second + ".txt"
  // ("Log.Importation.Faste.2026.12.17_12H35m07s.txt"), with "_2", "_3"...
  // when a log of that second exists: a log never replaces another. The
  // prefix is "" or ends with a dot ("Faste.").
  static QString CheminLog(const QString& dossier, const QString& prefixe);

  // ------------------------------------------------------------ file
  // The proposed first badge: the highest badge + 1, 1 when that fails.
  int PremierBadgePropose() const;
  // The lines of a text file (its encoding read), whatever their line ends.
  static QStringList LignesFichier(const QString& chemin);
  // '"' or '\'' when the first piece begins with it, else a null QChar.
  static QChar CaractereQuote(const QString& premierePiece);
  // The value without the quote character at both ends (nothing for a null one).
  static QString SansQuote(const QString& valeur, QChar quote);

  // ------------------------------------------------------------ establishments
  // The provisional row's id until a run saves it.
  static constexpr int IdEtablissementProvisoire = -1;
  // Reads the establishments; when none is designated "Nouvel établissement",
  // appends one in memory (IdEtablissementProvisoire, empty code: opening a
  // window moves no generator). Returns its id.
  int AjouterEtablissementProvisoire();
  // The chosen establishment for the run; every pending establishment
  // change is dropped. The provisional row, when chosen, is the
  // establishment whose CODE is `code`, made ("Etablissement " + code) and
  // committed at once when there is none; the establishments are then read
  // again. Etablissement() is then the id the run writes.
  void ChoisirEtablissement(int id, const QString& code);
  int Etablissement() const { return etablissement_; }

  // ------------------------------------------------------------ lookups
  // Indexes the individuals of DataSetIndiv (of `etablissement` only, or of
  // every one with 0) by name and first-name key, and the badges in use.
  void IndexerIndividus(int etablissement);
  // "NOM|PREMIER": the name in capitals, the first-name key.
  static QString Cle(const QString& nom, const QString& prenom);
  // Ids of the candidates of a name and first name.
  QList<int> Candidats(const QString& nom, const QString& prenom) const { return candidats_.value(Cle(nom, prenom)); }
  // Puts DataSetIndiv on the individual; raises when missing.
  void AllerIndividu(int id);
  // Appends an individual (id from the generator) with nom and prenom, and
  // indexes it; DataSetIndiv is left in insert state.
  int InsererIndividu(const QString& nom, const QString& prenom);

  // The badge's holder, 0 when the badge is free.
  int TitulaireBadge(int badge) const { return badges_.value(badge, 0); }
  // Records that the individual now holds the badge (0: none) instead of `ancien`.
  void NoterBadge(int individu, int ancien, int nouveau);
  // The first free badge from the counter; the counter then points past it.
  int BadgeSuivant(int& compteur) const;

  // The reference found or made by ReferenceTrouveeOuCreee, in a
  // transaction of its own committed at once (`creee`: made by this call).
  int Reference(const ReferenceNommee& reference, bool* creee = nullptr);
  // The regime of the designation (any case) among all regimes; found or
  // made by Reference when missing, "-Ajout du régime " + designation
  // logged when `journal` and this run made it.
  int Regime(const QString& designation, bool journal);
  QString DesignationRegime(const QVariant& id) const { return regimes_.value(id.toInt()); }
  // The division of the designation (any case) among the chosen
  // establishment's; found or made there by Reference when missing,
  // "-Ajout de la division " + designation logged when `journal` and this
  // run made it.
  int Division(const QString& designation, bool journal);
  QString DesignationDivision(const QVariant& id) const { return divisions_.value(id.toInt()).designation; }

  // ------------------------------------------------------------ end
  // Reads the central lists again (divisions, regimes, establishments,
  // individuals, bank organisations) when the program has them.
  static void RafraichirListesCentrales();

protected:
  TDataModuleImport& dm() const { return dm_; }

private:
  struct DivisionLue {
    QString designation;
    int etablissement = 0;
  };
  void indexerReferences();

  TDataModuleImport& dm_;
  int etablissement_ = 0;
  QHash<QString, QList<int>> candidats_;
  QHash<int, int> badges_;                 // badge -> holder
  QHash<int, QString> regimes_;            // id -> designation
  QHash<int, DivisionLue> divisions_;      // id -> designation, establishment
  QSet<QString> idsVerifies_;              // the run's tables looked along (NouvelIdDuRun)
};

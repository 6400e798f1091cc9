#pragma once
// TDMLettreBuilder: the merge engine of the rich-text letters. A model (the
// RTF text of LETTRES.LETTRE, one string per line) is scanned once per row
// of the letters dataset (an individual and one of his guardians); every
// token written "[NAME]" in it is replaced, in the target document (the
// model rendered), by its value; formulas between two '#' are computed and
// a selection block ("[SEL]" criteria lines "[FSEL]") decides whether the
// letter is produced at all.
//
//   TDMLettreBuilder b;
//   b.Lignes = modele.split('\n');                 // the model's RTF lines
//   b.Cible = &document;                           // the model rendered (LireRtf)
//   b.OuvrirCourriers(" where INDIVIDU.ID=12", "");
//   for (b.CourriersCDS->First(); !b.CourriersCDS->Eof(); b.CourriersCDS->Next()) {
//     LireRtf(modele, document);                   // the model again
//     if (b.Fusionner()) { b.Imprimer(); b.Archiver(); }
//     b.Effacer();
//   }
//
// The scan and the replacements. The target is searched from a cursor that
// follows the scan: each token met is found after the previous one, then
// replaced (or left as written) and the cursor moves past it; an occurrence
// right after a '[' ("[[NOM]" is the written "[NOM]") is passed over; a
// formula is searched from where it opened. Names outside the vocabulary and
// the tokens without value stay as written.
//
// Periods. Every merge starts on the current quarter; "[TS]", "[TAP]",
// "[TC]" and the quarter tokens ("[T1 2024]") switch the letter period from
// their place on (the selection period inside a block). Mode 0 current
// quarter (values of the balances engine, computed once per individual),
// 1 next quarter (the next-quarter calculator, made for the letter and freed
// at its end), 2 previous and 3 given quarter (the stored wallet rows; the
// scholarship values of the engine are then those of the current quarter of
// the same individual).
//
// Outputs. `Imprimer` prints through the function the windows install
// (InstallerImpressionLettre) or, in the models store's PDF mode, writes the
// PDF; `Enregistrer` writes ".rtf" (or the PDF in the PDF modes);
// `EnvoyerParMail` mails the row's guardian; `Archiver` keeps the letter
// when the workstation's Etats/SaveCourrier is 1; `LettreIndividu` is the
// individual's file: one letter, previewed or not, mailed or printed.
#include "letters/jetons_lettre.h"
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class QTextDocument;
class TBourseDM;
class TCalcul;
class TCalculSoldes;
class TOGIlIndiv;
class TPorteMonnaiesSuivant;
class TZylClientDataSet;

// How a letter's period is chosen: the current quarter, the next one, the
// previous one, or the quarter a quarter token gave.
namespace ModePeriode {
constexpr int Courant = 0;
constexpr int Suivant = 1;
constexpr int Precedent = 2;
constexpr int Donne = 3;
}  // namespace ModePeriode

// Prints a merged letter (document, print-job title) on the current
// printer; the windows install it (letters_ui), without it printing raises
// "L'impression des courriers n'est pas disponible.".
using ImpressionLettre = std::function<void(const QTextDocument& document, const QString& titre)>;
void InstallerImpressionLettre(ImpressionLettre impression);

// The text a special token gets when its value is not implemented.
inline QString TexteNonImplemente() { return QStringLiteral("nom implémenté"); }
// The error a special token's computation raises when it has no value.
class NonImplemente : public std::exception {
public:
  const char* what() const noexcept override { return "non implémenté"; }
};

class TDMLettreBuilder : public QObject {
public:
  explicit TDMLettreBuilder(QObject* owner = nullptr);
  ~TDMLettreBuilder() override;

  // ------------------------------------------------------------ the eight virtual operations
  // Replaces the next occurrence of `texte` (case ignored) in the target.
  virtual void RemplacerToken(const QString& texte, const QString& valeur);
  // The code of a bracketed name; a quarter token stores its period.
  virtual int CodeToken(const QString& nom, bool pourSelection);
  virtual void Archiver();
  virtual void Imprimer();
  virtual void Effacer();
  virtual void Enregistrer(bool sauver, QString& fichier);
  virtual void EnregistrerPDF(bool sauver, QString& fichier);
  // Merges the model for the current row; false when the letter must not be
  // produced (a criterion does not hold, or a selection line is wrong: see
  // Erreurs()).
  virtual bool Fusionner();

  // ------------------------------------------------------------ letters
  // One row per letter: the first guardian, and the second one when he asked
  // for letters (NoPrintCourrier set and not 1). `condition`: empty or
  // " where ..."; `ordre`: empty or " order by ...". The last column BRANCHE
  // is 1 for the first guardian, 2 for the second.
  void OuvrirCourriers(const QString& condition, const QString& ordre);
  QString SQLCourriers(const QString& condition, const QString& ordre);
  // The position of BRANCHE in the last query (what an "order by" names).
  int ColonneBranche() const { return colonneBranche_; }
  // Works on the letters dataset of another builder (the criteria filter of
  // a letters run), which keeps it.
  void PartagerCourriers(TDMLettreBuilder& proprietaire);
  // "nom prenom" of the current row; empty when it cannot be read.
  QString NomPrenom() const;
  // The file name of the current letter: nom_prenom_designation_nnsszzz + extension.
  QString NomFichierLettre(bool dansDossierPdf, const QString& extension) const;
  // Mails the letter to the row's guardian (asking for his address when he
  // has none); attached, or as the body.
  void EnvoyerParMail(bool pieceJointe);
  // The individual's file: one letter of model `lettre` for the individual,
  // rendered in `cible`.
  void LettreIndividu(int lettre, int individu, bool apercu, QTextDocument* cible);

  // ------------------------------------------------------------ values
  QString ValeurTexte(int code);
  // `mode` of the letter or the selection period; `pourSelection` reads the
  // selection's wallet rows.
  Money ValeurNombre(int code, int mode, bool pourSelection);
  QString FormaterNombre(int code, Money valeur) const;
  void ChoisirPeriodeLettre(int mode);
  void ChoisirPeriodeSelection(int mode);

  // ------------------------------------------------------------ selection blocks
  static constexpr int OperateurEgal = 1, OperateurInferieur = 2, OperateurInferieurEgal = 3,
                       OperateurSuperieurEgal = 4, OperateurSuperieur = 5, OperateurDifferent = 6;
  enum GenreOperande { GenreInutilisable = 0, GenreTexte = 1, GenreNombre = 2, GenreEntier = 4 };
  static int GenreToken(int code);
  // Values of an operand with the selection period; raises
  // "Fonction "Get Selection" : Token non référencé (NAME)" for a token
  // that has no selection value.
  void ValeurOperande(int code, Money& nombre, QString& texte);

  // ------------------------------------------------------------ state
  QStringList Lignes;              // the model's lines, scanned, never changed
  QTextDocument* Cible = nullptr;  // the merged letter (not owned)
  TZylClientDataSet* CourriersCDS = nullptr;
  bool MailParDefaut = false;
  QString LienPortail;  // the value of URLWEB
  const QStringList& Erreurs() const { return erreurs_; }
  int TrimestreCourant() const { return trimestreCourant_; }
  int AnneeCourante() const { return anneeCourante_; }
  int IndividuCourant() const { return individu_; }
  struct Periode {
    int Mode = 0, Trimestre = 0, Annee = 0;
  };
  const Periode& PeriodeLettre() const { return lettre_; }
  const Periode& PeriodeSelection() const { return selection_; }
  TCalculSoldes& CalculSoldes() const { return *calcul_; }
  // The balances computations made (tests and benches).
  int NombreCalculsSoldes = 0;
  // The six scholarship labels of the last computation.
  QString LibelleRemisePrincipe, LibellePrimeEntree, LibelleEquipement, LibelleQualification, LibelleInternat,
      LibelleMerite;

protected:
  // Step 1 of a merge: the row's individual, no formula, the letter and
  // selection periods on the current quarter.
  void CommencerFusion();
  // The next-quarter calculator a merge made is freed.
  void TerminerFusion() { libererSuivant(); }
  // Replaces the token of the code (its value, or its text left as written)
  // through RemplacerToken.
  void RemplacerCode(int code) { remplacerCode(code); }
  PeriodesJetons& Jetons() { return jetons_; }
  // Archives the letter when the workstation keeps letters: the file (a
  // document, ISWORDFILE `genre`: 1 Word, 2 PDF) or the rich-text lines.
  void ArchiverLettre(const QString& fichier, int genre, const QStringList& lignes);
  // The designation of the open model (empty without one).
  QString DesignationLettre() const;
  // The value of a special token (badge, details, direct debits); raises
  // NonImplemente for one without value, which the letter then says.
  virtual QString ValeurSpeciale(int code);

private:
  // Scanner.
  void remplacerCode(int code);
  void remplacerSpecial(int code);
  bool ligneSelection(int& position, bool& fin, bool& resultat);
  int lireOperande(int& position, bool& erreurAnnoncee);
  int lireOperateur(int& position);
  bool evaluerCondition();
  void valeurOperande(int code, const QString& litteral, Money nombreLitteral, const QString& nom, Money& nombre,
                      QString& texte);
  void erreurSelection(const QString& fin);
  bool trouver(const QString& texte, int depuis, int& debut, int& fin) const;
  // Data.
  void chargerPorteMonnaie(int service, int sousService, bool pourSelection);
  void chargerBourses(bool pourSelection);
  void chargerDonnees(int code, bool pourSelection);
  void calculerPeriode(const Periode& p);
  void calculerPeriodeCourante();
  void calculerPeriodeSuivante();
  void preparerLibellesBourses();
  void chargerOgil();
  QString champ(const QString& nom, bool siPresent = false) const;
  Money colonne(bool pourSelection, const QString& nom) const;
  QString detailRemisesOrdre();
  QString detailAutresBourses();
  QString detailAides();
  QString joursResto();
  bool prelevement(int sousService);
  void libererSuivant();

  std::unique_ptr<TZylClientDataSet> pmsds_, pmSelectSds_, cds_, courriersPropres_;
  TCalculSoldes* calcul_ = nullptr;
  std::unique_ptr<TPorteMonnaiesSuivant> suivant_;
  std::unique_ptr<TOGIlIndiv> ogil_;
  int ogilIndividu_ = 0, ogilTrimestre_ = 0, ogilAnnee_ = 0;
  PeriodesJetons jetons_;
  QStringList erreurs_;
  int individu_ = 0;
  int trimestreCourant_ = 0, anneeCourante_ = 0;
  Periode lettre_, selection_;
  int pmsdsIndividu_ = 0, pmSelectIndividu_ = 0;
  int colonneBranche_ = 0;
  // Scanner state.
  int ligne_ = 0, marque_ = 1, etat_ = 0;
  int curseur_ = 0;  // where the next search in the target starts
  std::unique_ptr<TCalcul> formule_;
  int debutFormule_ = 0;
  // Selection operands.
  int op1_ = 0, op2_ = 0, operateur_ = 0;
  QString litteral_, litteral1_;
  Money nombre_, nombre1_;  // amounts compare exactly
  QString nomOperande_, nomOperande1_;
};

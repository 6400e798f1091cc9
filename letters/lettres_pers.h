#pragma once
// The rules of the personalised letters editor, without any window: the two
// forms of a merge token (stored: "[PNOM]", shown: "[PRENOM]"), the token
// tree with its quarter nodes, the Word name of a tree path, the formulas'
// trial computation and the help text.
//
//   ConvertirJetons(u"Bonjour [PNOM]", SensJetons::Affichage);   // "Bonjour [PRENOM]"
//   ConvertirJetons(u"Bonjour [prenom]", SensJetons::Stockage);  // "Bonjour [PNOM]"
//   NoeudsTrimestres(1, 2025, 2024, 2);                          // {"T3 2024", "T2 2024"}
//   VerifierFormule(u"[MTBRUT]-[REMORDRE]");   // "…Résultat : 2-3 = -1"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

class QTextDocument;
class TZylClientDataSet;
struct LigneJetonWord;

enum class SensJetons {
  Affichage,  // stored form -> shown form: canonical name -> Word name
  Stockage,   // shown form -> stored form: Word name -> canonical name
};

// One bracketed token of a text and what replaces it.
struct RemplacementJeton {
  int Position = 0;  // of the '['
  int Longueur = 0;  // up to and with the ']'
  QString Texte;     // "[" + the other form + "]"
};

// The replacements of a text, in one pass: each bracketed name is looked up
// once (the first row of WordTokenNames whose canonical name, to show, or
// Word name, to store, equals it, case and trailing blanks ignored) and
// replaced by the row's other form; the replaced text is never examined
// again, so two rows never chain. Names without a row (quarter tokens, a
// formula's numbers) stay.
QList<RemplacementJeton> RemplacementsJetons(const QString& texte, SensJetons sens);
QString ConvertirJetons(const QString& texte, SensJetons sens);
// The same in a rich text, each token keeping the format of its '['.
void ConvertirJetons(QTextDocument& document, SensJetons sens);

// The row whose label path is `chemin` (nullptr for none).
const LigneJetonWord* LigneDuChemin(const QString& chemin);
// The label path of the row whose Word name (trailing blanks ignored) is the
// text, with or without its brackets; empty for none.
QString CheminDuNomWord(const QString& texte);
// Whether a tree path is a quarter node ("EDITION.Trimestre.T2 2024").
bool EstCheminTrimestre(const QString& chemin);
// The Word name a tree path inserts: a quarter node's own text, else the
// Word name of the path's row (trailing blanks kept); empty for none.
QString NomWordDuChemin(const QString& chemin);
// Whether the token of a tree path may stand in a formula: its canonical
// name (a quarter node's text) has a numeric token code.
bool JetonDuCheminNumerique(const QString& chemin);

// The quarters before the current one (q of school year y), back to the
// earliest wallet's quarter, newest first ("T3 2024"); wallets older than
// y - 5 take the nodes back to y - 8. The current quarter has no node.
QStringList NoeudsTrimestres(int trimestre, int annee, int anneeMin, int trimestreMin);
// The same from the database: the current quarter of PARAMETRES_GENERAUX
// and the earliest wallet of PORTE_MONNAIE (the current year and quarter
// when they cannot be read).
QStringList NoeudsTrimestres(TZylClientDataSet& requete);
// The tree's path under which the quarter nodes hang.
QString CheminTrimestres();

// The label paths of the tree, in table order, a row without a path left
// out, and the quarter row replaced by `trimestres` under CheminTrimestres.
QStringList CheminsArbreJetons(const QStringList& trimestres);

// A formula rewritten for a trial: each bracketed mark becomes 2, 3, … in
// its order, each '-' that does not follow a digit the evaluator's sign
// (U+00B1); the rest stays.
QString FormuleEssai(const QString& formule);
// The message of "Vérifier": the trial's result, or the evaluator's error.
QString VerifierFormule(const QString& formule);

// The lines of the help text box: the heading, then label path + " : " +
// Word name for each row of WordTokenNames.
QStringList LignesAideJetons();

// ------------------------------------------------------------ the open model
// What the editor's buttons do to the open model (TLettresDM::LettresCDS).
class TLettresDM;

// A new row: its ID, ISWORDFILE 0 (with the Word columns), in insertion.
void NouveauModele(TLettresDM& m, int id);
// The open model in edit (nothing when already editing or inserting).
void ModifierModele(TLettresDM& m);
bool ModeleEnSaisie(const TLettresDM& m);
// Posts and applies the model: designation (upper case when it differs from
// the stored one, kept as stored otherwise), criteria (plain text, stored
// form), the letter (RTF), and the kind when `isWordFile` is 0 or 1 and the
// Word columns exist; criteria or letter not given stay as stored. A refused
// write raises its error and the row stays in edit.
void EnregistrerModele(TLettresDM& m, const QString& designation, const std::optional<QString>& criteres,
                       const std::optional<QByteArray>& lettre, int isWordFile);
// The row being typed is dropped.
void AnnulerModele(TLettresDM& m);
// Raises "Suppression impossible : <designation> est utilisé par …" while
// another row names the open model (the settings' letter of the
// individual's file, the schema's reference list).
void RefuserSiModeleUtilise(TLettresDM& m);
// Deletes the open model from the table; refused, the row untouched, while
// another row names it (RefuserSiModeleUtilise).
void SupprimerModele(TLettresDM& m);

// The open model's Word document written to its working-folder name
// (designation + ".doc"); when that file cannot be written (open in the word
// processor), to a new temporary ".doc" name. The name written is returned;
// empty when the model has no Word document.
QString ExtraireFichierWord(TLettresDM& m);
// The file the user saved read back into WORDFILE (ISWORDFILE 1): posted
// and applied when the model was not being edited, else left to its edit.
// False, and nothing changed, when the file does not exist.
bool StockerFichierWord(TLettresDM& m, const QString& fichier);

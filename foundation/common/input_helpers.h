#pragma once
// Small rules the forms share: the time typed in an "hh:mm" masked edit,
// the deletion question, bank details typed in a field, the comparison of
// people's names and the search of individuals by name in a dataset.
#include <QtCore/QString>
#include <QtCore/QStringList>

class DataSet;

// The five characters of an "hh:mm" masked edit (blanks where nothing was
// typed) made into a time a parse accepts: "_9:__" -> "09:00", "1_:__" ->
// "10:00", "  :  " -> "  :". Only the first hour digit is checked (0-2), so
// "29" stays "29" and the parse that follows refuses it.
QString NormaliseHeure(const QString& text);

inline const QString TexteConfirmerSuppression =
    QStringLiteral("Confirmez vous la suppression de l'enregistrement en cours ?");
// The yes/no question; true on "Oui".
bool ConfirmerSuppression();
bool ConfirmerMessage(const QString& question);

// Nothing for blank bank details; otherwise raises "RIB incorrect" or
// "IBAN incorrect" (by the IBAN mode) when the rules refuse the text.
void VerifieRIBIBAN(const QString& text);

// "  Marie-Hélène " -> "MARIE": the first word, folded to capitals.
QString PremierPrenom(const QString& prenom);
// Names compared on their letters folded to capitals, the others read as
// blanks; equal, or equal up to the first blank ("DUPONT Jean" and "Dupont
// Jean-Pierre" are the same family).
bool NomsIdentiques(const QString& nom1, const QString& nom2);

// Finding individuals of a dataset with the fields "nom", "prenom" and
// "individu" (or else "id") by name and first name.
class TImportIndividu {
public:
  TImportIndividu() = delete;
  // Fills `ids` with the identifiers (as text) of the rows named `nom`
  // (case and accents ignored) whose first word of first name is that of
  // `prenom`; when several match, the rows with the whole first name are
  // kept if there are any. With `fallback`, a name the filter misses is
  // compared row by row. The dataset is left filtered on the name (or
  // unfiltered after the fallback) past its last row. Raises when the
  // dataset has no identifier field.
  static void ChercheIndividus(DataSet& dataset, const QString& nom, const QString& prenom, QStringList& ids,
                               bool fallback);
  static QStringList ChercheIndividus(DataSet& dataset, const QString& nom, const QString& prenom, bool fallback);
};

inline void ChercheIndividusParNom(DataSet& dataset, const QString& nom, const QString& prenom, QStringList& ids,
                                   bool fallback) {
  TImportIndividu::ChercheIndividus(dataset, nom, prenom, ids, fallback);
}

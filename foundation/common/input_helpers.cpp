/*
 * Cleans up and compares what users type, and finds people by name in a dataset. The name
 * comparison and the search rest on the same folding, MajusculeSansAccent, so case and accents
 * don't count in either. The search narrows the dataset with a filter on the name, then walks the
 * rows and compares first names through PremierPrenom. Questions and bank details are handed on to
 * the message and RIB/IBAN routines.
 */
#include "foundation/common/input_helpers.h"
#include "foundation/common/messages.h"
#include "foundation/common/rib_iban.h"
#include "foundation/common/text_routines.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/base/text_fold.h"
#include "platform/data/dataset.h"

namespace {
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool inRange(QChar c, char low, char high) { return c >= QLatin1Char(low) && c <= QLatin1Char(high); }
}  // namespace

// The text is first padded or cut to exactly five characters, so s[0] to s[4] exist even for empty
// input. The separator s[2] is never read: a colon is put back in its place. "1 :15" gives hours
// "10" and minutes "15".
QString NormaliseHeure(const QString& text) {
  const QString s = text.leftJustified(5, QLatin1Char(' '), true);
  const QChar blank(QLatin1Char(' '));
  const QChar zero(QLatin1Char('0'));
  // A tens digit above 2 counts as not typed, so "95:00" falls into the next case and becomes
  // "05:00".
  const QChar h1 = inRange(s[0], '0', '2') ? s[0] : blank;
  const QChar h2 = isDigit(s[1]) ? s[1] : blank;
  QString heures;
  if (h1 == blank && h2 != blank)
    heures = QString(zero) + h2;
  else if (h1 != blank && h2 == blank)
    heures = QString(h1) + zero;
  else
    heures = QString(h1) + h2;
  // Each minute digit is judged alone: in "23:69" the 6 is out of range and becomes 0, the 9
  // stays, giving "23:09".
  QString minutes = QString(inRange(s[3], '0', '5') ? s[3] : zero) + (isDigit(s[4]) ? s[4] : zero);
  // Minutes without an hour are dropped, so "  :45" reads as an empty time and not as a quarter to
  // midnight.
  if (heures.trimmed().isEmpty()) minutes.clear();
  return heures + QLatin1Char(':') + minutes;
}

bool ConfirmerSuppression() { return ConfirmerMessage(TexteConfirmerSuppression); }

bool ConfirmerMessage(const QString& question) {
  return AfficheMessageDlg(question, MessageKind::Question, MsgButton::Oui | MsgButton::Non) == ModalResult::mrYes;
}

void VerifieRIBIBAN(const QString& text) {
  if (text.trimmed().isEmpty()) return;
  TRIB_IBAN::Verifier(text);
}

// Trimming comes first, else a leading blank would end the word at once. A leading hyphen still
// does: "-Anne" gives an empty string.
QString PremierPrenom(const QString& prenom) {
  const QString folded = MajusculeSansAccent(prenom.trimmed());
  for (qsizetype i = 0; i < folded.size(); ++i)
    if (folded[i] == QLatin1Char(' ') || folded[i] == QLatin1Char('-')) return folded.left(i);
  return folded;
}

bool NomsIdentiques(const QString& nom1, const QString& nom2) {
  const QString a = MajusculeSansAccent(nom1.trimmed(), true, QLatin1Char(' '));
  const QString b = MajusculeSansAccent(nom2.trimmed(), true, QLatin1Char(' '));
  if (a == b) return true;
  // Cutting at the blank compares whole words, so "MARTIN" and "MARTINE" stay different.
  auto debut = [](const QString& s) {
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    return blank < 0 ? s : s.left(blank);
  };
  return debut(a) == debut(b);
}

void TImportIndividu::ChercheIndividus(DataSet& dataset, const QString& nom, const QString& prenom, QStringList& ids,
                                       bool fallback) {
  // The field is chosen before anything is touched: when this raises, `ids` keeps its content and
  // the dataset its filter.
  QString idField;
  if (dataset.FindField(QStringLiteral("individu")))
    idField = QStringLiteral("individu");
  else if (dataset.FindField(QStringLiteral("id")))
    idField = QStringLiteral("id");
  else
    throw Error(QStringLiteral("Il doit exister un champ identifiant l'individu nommé \"individu\" ou \"id\""));
  ids.clear();
  if (!dataset.Active()) dataset.Open();

  // The filter folds its upper() side and the constant alike, so a name
  // typed with or without its accents finds the row at once.
  dataset.SetFilter(QStringLiteral(" upper(nom) = ") + QuotedStr(foldUpper(nom)));
  dataset.SetFiltered(true);
  bool rowByRow = false;
  // Emptiness is tested with the filter on. Once it is lifted, the passes see all names and must
  // compare them themselves, which `rowByRow` tells them.
  if (dataset.IsEmpty() && fallback) {
    dataset.SetFiltered(false);
    rowByRow = true;
  }
  const QString nomCherche = MajusculeSansAccent(nom);
  const Field& champNom = dataset.FieldByName(QStringLiteral("nom"));
  const Field& champPrenom = dataset.FieldByName(QStringLiteral("prenom"));
  const Field& champId = dataset.FieldByName(idField);
  // Appends to `ids` and rewinds the dataset itself, so it can run twice; the caller empties the
  // list in between.
  auto passe = [&](const auto& prenomConvient) {
    for (dataset.First(); !dataset.Eof(); dataset.Next()) {
      if (rowByRow && MajusculeSansAccent(champNom.AsString()) != nomCherche) continue;
      if (prenomConvient(champPrenom.AsString())) ids.append(champId.AsString());
    }
  };
  const QString premier = PremierPrenom(prenom);
  passe([&](const QString& p) { return PremierPrenom(p) == premier; });
  // A single match is kept even when the rest of the first name differs. The copy allows going
  // back when no whole first name matches.
  if (ids.size() > 1) {
    const QStringList premiers = ids;
    ids.clear();
    const QString entier = MajusculeSansAccent(prenom);
    passe([&](const QString& p) { return MajusculeSansAccent(p) == entier; });
    if (ids.isEmpty()) ids = premiers;
  }
}

QStringList TImportIndividu::ChercheIndividus(DataSet& dataset, const QString& nom, const QString& prenom,
                                              bool fallback) {
  QStringList ids;
  ChercheIndividus(dataset, nom, prenom, ids, fallback);
  return ids;
}

/*
 * Imports pupils from three kinds of text file split at ";", with one class for each format and
 * the same path in all three. LireFichier turns the file into Lignes and notes in Log what it
 * refuses or cuts; Importer then loads the datasets, applies the rows one by one in memory and has
 * Enregistrer save them at the end. The helpers work on the current record of DataSetIndiv, so
 * each row must open its individual with ouvrirIndividu before it sets a field, and Post before
 * the next row. Rows with several possible individuals are left unapplied, and LignesRapport
 * returns them.
 */
#include "exchange/import_apb.h"
#include "exchange/references_import.h"
#include "banking/rib_indiv.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/rib.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/valeur_trop_longue.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include <QtCore/QDate>
#include <algorithm>

namespace {
QString maj(const QString& t) { return MajusculeSansAccent(t); }
// A null field counts as 0, so the tests for "no regime", "no division" and "no badge" below need
// a single comparison.
int entier(const Field& f) { return f.IsNull() ? 0 : f.AsInteger(); }

// The names, first names, matricules and divisions keep what their columns
// hold: a cut value would miss the individual or division stored whole and
// create another at each run.
constexpr int LargeurNom = 50, LargeurPrenom = 100, LargeurMatricule = 20, LargeurDivision = 40;

// The pieces of a line split at ";", trimmed.
QStringList pieces(const QString& ligne) {
  // Empty pieces are kept, so that the columns keep their places: "12;DUPONT;;2A" gives four
  // pieces with the division still at index 3.
  QStringList p = ligne.split(QLatin1Char(';'));
  for (QString& v : p) v = v.trimmed();
  return p;
}

// The file's quote character, decided on the first line kept, then removed
// from every piece of every line.
struct Quotes {
  // Tells "not decided yet" apart from any character found. The state belongs to one reading: each
  // LireFichier makes its own Quotes.
  bool connue = false;
  QChar quote;
  void retirer(QStringList& p) {
    if (!connue) {
      quote = TImportSimple::CaractereQuote(p.value(0));
      connue = true;
    }
    for (QString& v : p) v = TImportSimple::SansQuote(v, quote);
  }
};

// A date of the files: day/month/year (or year-month-day); none when the
// text is not a date.
std::optional<DateTime> lireDate(const QString& texte) {
  // The first format that gives a valid date wins. "05/09/2010" is taken by the first one,
  // "5/9/2010" only by the second, since dd and MM ask for two digits.
  for (const char* format : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd.MM.yyyy", "dd-MM-yyyy"}) {
    const QDate d = QDate::fromString(texte, QString::fromLatin1(format));
    if (d.isValid()) return DateTime::fromQDate(d);
  }
  return LireDateSaisie(texte);
}

// The regime whose GEP code is `code` (any case); 0 when none.
int regimeParGep(TZylClientDataSet& r, const QString& code) {
  // A negative answer of the lookup is brought up to 0, so callers have a single value for "none".
  // An empty code is not looked up at all.
  return code.isEmpty() ? 0 : std::max(FindIdByFieldValue(r, code, S("GEP")), 0);
}

// The regimes of the codes that no regime carries yet, found or made at
// once (REGIME.GEP = code); the regimes are then read again.
void creerRegimesGep(TImportSimple& import, TDataModuleImport& dm, const QList<QPair<QString, QString>>& regimes) {
  // One reading after the loop is enough: the codes given by the callers differ from each other,
  // so no turn needs to see a regime made by an earlier one.
  bool relire = false;
  for (const auto& [code, designation] : regimes) {
    if (regimeParGep(dm.DataSetRegime, code) != 0) continue;
    ReferenceNommee r;
    r.table = S("REGIME");
    r.designation = designation;
    r.colonne = S("GEP");
    r.valeur = code;
    import.Reference(r);
    relire = true;
  }
  if (relire) dm.Lire({&dm.DataSetRegime});
}

// The individuals of a name and first name; when several and a matricule
// is given, those of that matricule if any.
QList<int> candidats(TImportSimple& import, TZylClientDataSet& ds, const QString& nom, const QString& prenom,
                     const QString& matricule) {
  // A sole candidate is taken without comparing matricules. With two namesakes numbered 12 and 34,
  // a row with 34 keeps the second; a row with 99 matches neither, so both stay and the row counts
  // as ambiguous.
  QList<int> c = import.Candidats(nom, prenom);
  if (c.size() > 1 && !matricule.isEmpty()) {
    QList<int> memeMatricule;
    for (int id : c) {
      import.AllerIndividu(id);
      // The field is read on the record AllerIndividu has just moved to. The cursor is therefore
      // displaced on return, and ouvrirIndividu moves it again before editing.
      if (ds.FieldByName(S("MATRICULE")).AsString().trimmed().toUpper() == matricule.toUpper()) memeMatricule << id;
    }
    if (!memeMatricule.isEmpty()) c = memeMatricule;
  }
  return c;
}

// Puts DataSetIndiv on the row's individual in edit or insert state; false
// (NIndiv and Message set) for namesakes the matricule cannot separate.
template <class Ligne>
bool ouvrirIndividu(TImportSimple& import, TZylClientDataSet& ds, Ligne& l, const QString& matricule) {
  const QList<int> c = candidats(import, ds, l.Nom, l.Prenom, matricule);
  // The count is taken after the matricule has narrowed the list: 0 means a new individual, 1 an
  // existing one, more a row set aside. rapport relies on this value later.
  l.NIndiv = int(c.size());
  if (c.size() > 1) {
    l.Message = S(" homonymie");
    // The dataset has been put neither in edit nor in insert state here, so the caller must leave
    // the row at once, without setting a field or calling Post.
    return false;
  }
  if (c.size() == 1) {
    import.AllerIndividu(c.first());
    ds.Edit();
  } else {
    import.InsererIndividu(l.Nom, l.Prenom);
    // Only a new individual gets his status from the row, 1 with a division and 2 without; an
    // existing one keeps his own.
    ds.FieldByName(S("STATUT")).SetValue(l.Division.isEmpty() ? 2 : 1);
  }
  return true;
}

// The division of the row when the individual has none or may change it;
// an empty designation leaves the individual as he is.
void poserDivision(TImportSimple& import, TZylClientDataSet& ds, const QString& division, bool modifier) {
  Field& f = ds.FieldByName(S("DIVISION"));
  if (division.isEmpty() || (entier(f) != 0 && !modifier)) return;
  f.SetValue(import.Division(division, false));
}

// A badge for an individual without one: with "Affecter aux externes" ticked
// always, else only when his regime is not external.
void poserBadge(TImportSimple& import, TZylClientDataSet& ds, bool affecterExternes, bool externe, int& compteur) {
  // The caller works out externe after it has set the regime, so a regime brought by the row
  // already counts. The compteur is the variable of Importer, passed by reference through each
  // row, which makes one numbering for the whole import.
  Field& b = ds.FieldByName(S("BADGE"));
  if (entier(b) != 0 || (externe && !affecterExternes)) return;
  const int n = import.BadgeSuivant(compteur);
  b.SetValue(n);
  import.NoterBadge(ds.FieldByName(S("ID")).AsInteger(), 0, n);
}

// Keeps the rows that ouvrirIndividu set aside; those created (0) or updated (1) drop out. The
// counts are set while Importer runs, so the report has to be asked for after it.
template <class Ligne>
QList<Ligne> rapport(const QList<Ligne>& lignes) {
  QList<Ligne> r;
  for (const Ligne& l : lignes)
    if (l.NIndiv > 1) r << l;
  return r;
}
}  // namespace

// ================================================================ APB

QStringList TImportAPB::TexteFormat() {
  return {S("Format du fichier (si fichier texte)"),
          S("----------------------------------------------------"),
          S("matricule;nom;prenom;division;regime"),
          QString(),
          S("Si il y a des photos, ajouter le chemin d'accès à la photo après "),
          S("le régime."),
          QString(),
          S("Les codes des régimes sont :"),
          S("  E pour Externe"),
          S("  D pour Demi pensionnaire"),
          S("  P pour Interne")};
}

// Any choice other than the three labels, "TOUS" included, gives the three codes.
QStringList TImportAPB::CodesRegimes(const QString& choix) {
  if (choix == S("EXTERNE")) return {S("E")};
  if (choix == S("DP")) return {S("D")};
  if (choix == S("INTERNE")) return {S("P")};
  return {S("E"), S("D"), S("P")};
}

namespace {
// A code, a number or a path longer than its column: the line is refused,
// named in the log. True when it is.
bool refusee(QStringList& log, int ligne, const QString& champ, const QString& valeur, int largeur) {
  // A value of exactly the column's width still passes.
  if (valeur.size() <= largeur) return false;
  log << LigneRefusee({ligne, champ, valeur, largeur});
  return true;
}
}  // namespace

void TImportAPB::LireFichier(const QString& chemin, const QString& choixRegimes) {
  // Debut is called only while the log is empty, here and in Importer, so the lines left by a
  // reading keep the import that follows from calling it again.
  if (Log.isEmpty()) Debut();
  Lignes.clear();
  const QStringList lignes = LignesFichier(chemin);
  const QStringList codes = CodesRegimes(choixRegimes);
  const QString etape = S("Lecture du fichier source");
  Quotes quotes;
  for (int i = 0; i < lignes.size(); ++i) {
    if (lignes[i].trimmed().isEmpty()) continue;
    Avancer(etape, i + 1, int(lignes.size()));
    QStringList p = pieces(lignes[i]);
    // This test comes before the quote character is decided, so a title line without ";" cannot
    // decide it. It is made again afterwards because a name written as two quotes becomes empty
    // only once they are removed.
    if (p.size() < 2 || p[1].isEmpty()) continue;
    quotes.retirer(p);
    if (p[1].isEmpty()) continue;
    const QString regime = p.value(4);
    // With "TOUS" a row is kept even when its regime is empty or unknown. With "DP", "D" and "d"
    // pass, and an empty regime does not.
    if (choixRegimes != S("TOUS") && !codes.contains(regime, Qt::CaseInsensitive)) continue;
    // The number shown in the log counts from 1 and includes the lines skipped by this loop.
    const int n = i + 1;
    // The photo follows the regime; files made for the seventh place (after
    // an empty sixth) keep theirs.
    const QString photo = p.value(5).isEmpty() ? p.value(6) : p.value(5);
    // The tests stop at the first refusal, so a line with two values too long is logged once, for
    // the first of them.
    if (refusee(Log, n, S("matricule"), p[0], LargeurMatricule) || refusee(Log, n, S("régime"), regime, 2) ||
        refusee(Log, n, S("photo"), photo, 255))
      continue;
    LigneAPB l;
    l.Matricule = p[0];
    // The name and the division are folded by maj before the width is applied; the first name
    // keeps the spelling of the file.
    l.Nom = CouperEtDire(n, S("nom"), maj(p[1]), LargeurNom, Log);
    l.Prenom = CouperEtDire(n, S("prénom"), p.value(2), LargeurPrenom, Log);
    l.Division = CouperEtDire(n, S("division"), maj(p.value(3)), LargeurDivision, Log);
    l.Regime = regime;
    l.PhotoFileName = photo;
    Lignes << l;
  }
}

// The order matters: the regimes must exist before the rows, because importerLigne looks them up
// by code, and the individuals are indexed before the first search for candidates.
void TImportAPB::Importer(const OptionsImportEleves& o) {
  if (Log.isEmpty()) Debut();
  TDataModuleImport& m = dm();
  m.Lire({&m.DataSetDivision, &m.DataSetIndiv, &m.DataSetRegime});
  if (!m.DatasetEtab.Active()) m.Lire({&m.DatasetEtab});
  ChoisirEtablissement(o.etablissement, o.code);
  const QStringList codes = CodesRegimes(o.regimes);
  QList<QPair<QString, QString>> regimes;
  // Pairs each code with the name its regime receives if it has to be made. With the choice "DP"
  // only D is in codes, so E and P are not made even when they are missing.
  for (const auto& r : {qMakePair(S("E"), S("EXTERNE")), qMakePair(S("D"), S("DP")), qMakePair(S("P"), S("INTERNE"))})
    if (codes.contains(r.first)) regimes << r;
  creerRegimesGep(*this, m, regimes);
  IndexerIndividus(0);

  int badge = o.premierBadge;
  const QString etape = S("Importation des données");
  for (int i = 0; i < Lignes.size(); ++i) {
    Avancer(etape, i + 1, int(Lignes.size()));
    importerLigne(Lignes[i], o, badge);
  }
  const QString enregistrement = S("Enregistrement des données");
  // One gauge value for each dataset given to Enregistrer, read by position in the callback: a
  // dataset added to the list needs a value here too.
  const int jauge[] = {10};
  Avancer(enregistrement, 0, 10);
  m.Enregistrer({{&m.DataSetIndiv, S("Impossible d'enregistrer les individus")}},
                [&](int i) { Avancer(enregistrement, jauge[i], 10); });
  Log << S("Importation terminée");
}

void TImportAPB::importerLigne(LigneAPB& l, const OptionsImportEleves& o, int& badge) {
  TZylClientDataSet& ds = dm().DataSetIndiv;
  if (!ouvrirIndividu(*this, ds, l, l.Matricule)) return;
  // An empty matricule in the file does not erase the one already stored.
  if (!l.Matricule.isEmpty()) ds.FieldByName(S("MATRICULE")).SetAsString(l.Matricule);
  ds.FieldByName(S("ETABLISSEMENT")).SetValue(Etablissement());

  Field& regime = ds.FieldByName(S("REGIME"));
  // The row's regime is used when the individual has none, or when changes are allowed and the row
  // gives one. A code that finds no regime is stored as null, not as 0.
  if (entier(regime) == 0 || (o.modifierRegime && !l.Regime.isEmpty())) {
    const int id = regimeParGep(dm().DataSetRegime, l.Regime);
    regime.SetValue(id != 0 ? QVariant(id) : QVariant());
  }
  poserDivision(*this, ds, l.Division, o.modifierDivision);
  // This has to come after the regime is set, since the regime now in the field decides whether
  // the individual is external.
  poserBadge(*this, ds, o.affecterExternes, DesignationRegime(regime.Value()).toUpper() == S("EXTERNE"), badge);
  // A file without photos leaves the paths already known.
  if (!l.PhotoFileName.isEmpty()) ds.FieldByName(S("PHOTO_FILENAME")).SetAsString(l.PhotoFileName);
  ds.Post();
}

QList<LigneAPB> TImportAPB::LignesRapport() const { return rapport(Lignes); }

// ================================================================ Libellule

QStringList TImportLibellule::TexteFormat() {
  return {S("Ordre des colonnes :"), S("Nom;prenom;dateNaissance;vide;vide;libellé_division;vide;responsable;Numero_régime"),
          S("Numéro régime : 01=INTERNE; 02=EXTERNE; 03=DEMI-PENSION")};
}

// The codes of RegimesLibellule have two digits and are searched as text in GEP, so "1" must
// become "01" to be found. Any other text, such as "10", comes back unchanged.
QString TImportLibellule::NumeroRegimeLibellule(const QString& numero) {
  if (numero == S("1") || numero == S("2") || numero == S("3")) return S("0") + numero;
  return numero;
}

// Apart from "TOUS", each label must be spelled as the designation in RegimesLibellule:
// regimesChoisis compares the two texts, and a label that differs would choose no regime.
QStringList TImportLibellule::ChoixRegimes() { return {S("TOUS"), S("INTERNE"), S("EXTERNE"), S("DEMI-PENSION")}; }

QList<QPair<QString, QString>> TImportLibellule::RegimesLibellule() {
  return {{S("01"), S("INTERNE")}, {S("02"), S("EXTERNE")}, {S("03"), S("DEMI-PENSION")}};
}

namespace {
// The regimes of the Libellule filter ("TOUS": the three).
QList<QPair<QString, QString>> regimesChoisis(const QString& choix) {
  // Unlike CodesRegimes, an unknown choice gives an empty list here, not all the regimes.
  QList<QPair<QString, QString>> r;
  for (const auto& regime : TImportLibellule::RegimesLibellule())
    if (choix == S("TOUS") || choix == regime.second) r << regime;
  return r;
}
}  // namespace

void TImportLibellule::LireFichier(const QString& chemin, const QString& choixRegimes) {
  if (Log.isEmpty()) Debut();
  Lignes.clear();
  const QStringList lignes = LignesFichier(chemin);
  QStringList codes;
  for (const auto& r : regimesChoisis(choixRegimes)) codes << r.first;
  const QString etape = S("Lecture du fichier source");
  Quotes quotes;
  for (int i = 0; i < lignes.size(); ++i) {
    if (lignes[i].trimmed().isEmpty()) continue;
    Avancer(etape, i + 1, int(lignes.size()));
    QStringList p = pieces(lignes[i]);
    // In this format the second piece is the first name, so a line without a first name is passed
    // over.
    if (p.size() < 2 || p[1].isEmpty()) continue;
    quotes.retirer(p);
    if (p[1].isEmpty()) continue;
    if (choixRegimes != S("TOUS") && (p.size() < 9 || !codes.contains(p[8]))) continue;
    const int n = i + 1;
    // The width is checked on the completed number: "3" becomes "03" and passes, "003" is refused.
    if (p.size() > 8 && refusee(Log, n, S("régime"), NumeroRegimeLibellule(p[8]), 2)) continue;
    LigneLibellule l;
    l.Nom = CouperEtDire(n, S("nom"), maj(p[0]), LargeurNom, Log);
    l.Prenom = CouperEtDire(n, S("prénom"), p[1], LargeurPrenom, Log);
    // A date that cannot be read does not refuse the line: the row is kept without a date and the
    // text goes to the log.
    if (!p.value(2).isEmpty()) {
      l.dateNaissance = lireDate(p[2]);
      if (!l.dateNaissance) Log << S("Date de naissance non récupérée, format non valide ") + p[2];
    }
    // With "TOUS" a line may have as few as two pieces, hence the size test before each later
    // column; what is missing stays empty.
    if (p.size() > 3) l.sexe = p[3].left(1);
    if (p.size() > 5) l.Division = CouperEtDire(n, S("division"), maj(p[5]), LargeurDivision, Log);
    if (p.size() > 7) l.Responsable = CouperEtDire(n, S("responsable"), maj(p[7]), 30, Log);
    if (p.size() > 8) l.Regime = NumeroRegimeLibellule(p[8]);
    Lignes << l;
  }
}

void TImportLibellule::Importer(const OptionsImportEleves& o) {
  if (Log.isEmpty()) Debut();
  TDataModuleImport& m = dm();
  m.Lire({&m.DataSetDivision, &m.DataSetIndiv, &m.DataSetRegime, &m.datasetResponsable});
  if (!m.DatasetEtab.Active()) m.Lire({&m.DatasetEtab});
  ChoisirEtablissement(o.etablissement, o.code);
  creerRegimesGep(*this, m, regimesChoisis(o.regimes));
  IndexerIndividus(0);

  int badge = o.premierBadge;
  const QString etape = S("Importation des données");
  for (int i = 0; i < Lignes.size(); ++i) {
    Avancer(etape, i + 1, int(Lignes.size()));
    importerLigne(Lignes[i], o, badge);
  }
  const QString enregistrement = S("Enregistrement des données");
  // Two datasets are saved, so the gauge has two steps. The guardians go first because the
  // individuals refer to them by id.
  const int jauge[] = {6, 10};
  Avancer(enregistrement, 0, 10);
  m.Enregistrer({{&m.datasetResponsable, S("Impossible d'enregistrer les responsables ")},
                 {&m.DataSetIndiv, S("Impossible d'enregistrer les individus")}},
                [&](int i) { Avancer(enregistrement, jauge[i], 10); });
  Fin();
}

void TImportLibellule::importerLigne(LigneLibellule& l, const OptionsImportEleves& o, int& badge) {
  TZylClientDataSet& ds = dm().DataSetIndiv;
  // This format has no matricule, so nothing can narrow the candidates and a row with several
  // namesakes is set aside.
  if (!ouvrirIndividu(*this, ds, l, QString())) return;
  ds.FieldByName(S("ETABLISSEMENT")).SetValue(Etablissement());

  if (!l.Responsable.isEmpty()) {
    TZylClientDataSet& r = dm().datasetResponsable;
    Field& lien = ds.FieldByName(S("RESPONSABLE"));
    const int id = entier(lien);
    // A guardian already linked is updated in place; without a link, or when its id is not found,
    // a new one is made. No search by name takes place, so two new siblings get a guardian record
    // each.
    if (id != 0 && r.Locate(S("ID"), id)) {
      r.Edit();
    } else {
      r.Append();
      r.FieldByName(S("ID")).SetValue(dm().NouvelId(S("responsable")));
    }
    r.FieldByName(S("RESPONSABLE")).SetAsString(l.Responsable);
    r.Post();
    lien.SetValue(r.FieldByName(S("ID")).AsInteger());
  }

  Field& regime = ds.FieldByName(S("REGIME"));
  if (entier(regime) == 0 || (o.modifierRegime && !l.Regime.isEmpty())) {
    const int id = regimeParGep(dm().DataSetRegime, l.Regime);
    regime.SetValue(id != 0 ? QVariant(id) : QVariant());
  }
  poserDivision(*this, ds, l.Division, o.modifierDivision);
  poserBadge(*this, ds, o.affecterExternes, DesignationRegime(regime.Value()).toUpper() == S("EXTERNE"), badge);

  // A row without a date, or with a letter other than M or F, leaves the individual's own value as
  // it was.
  if (l.dateNaissance) ds.FieldByName(S("DATE_NAISSANCE")).SetAsDateTime(*l.dateNaissance);
  // 1 for a boy, 2 for a girl, as everywhere else in the program.
  if (l.sexe.compare(S("M"), Qt::CaseInsensitive) == 0) ds.FieldByName(S("SEXE")).SetValue(1);
  else if (l.sexe.compare(S("F"), Qt::CaseInsensitive) == 0) ds.FieldByName(S("SEXE")).SetValue(2);
  ds.Post();
}

QList<LigneLibellule> TImportLibellule::LignesRapport() const { return rapport(Lignes); }

// ================================================================ Faste

void TImportFaste::LireFichier(const QString& chemin) {
  if (Log.isEmpty()) Debut();
  Lignes.clear();
  const QStringList lignes = LignesFichier(chemin);
  const QString etape = S("Lecture du fichier source");
  // The rows are gathered aside and handed to Lignes only at the end: when a line stops the
  // reading with an error, Lignes stays empty and does not hold half a file.
  QList<LigneFaste> lues;
  Quotes quotes;
  for (int i = 0; i < lignes.size(); ++i) {
    if (lignes[i].trimmed().isEmpty()) continue;
    Avancer(etape, i + 1, int(lignes.size()));
    QStringList p = pieces(lignes[i]);
    // Unlike the two other formats, a short line ends the whole reading. Past this point p[0] to
    // p[7] can be read without a size test.
    if (p.size() < 8) throw Error(MessageFormatIncorrect());
    if (p[1].isEmpty()) continue;
    quotes.retirer(p);
    if (p[1].isEmpty()) continue;
    const int n = i + 1;
    // The telephone, the postcode, the account (each of its pieces: padded
    // with zeros, never cut) and the registration number are refused too
    // long; the names and addresses kept cut, said.
    const QString tel = p.size() > 10 ? (!p[10].isEmpty() && p[10].size() < 10 ? S("0") + p[10] : p[10]) : QString();
    if (p.size() > 19 && (refusee(Log, n, S("code banque"), p[17], 5) || refusee(Log, n, S("code guichet"), p[18], 5) ||
                          refusee(Log, n, S("numéro de compte"), p[19], 11)))
      continue;
    QString rib;
    // No bank pieces at all: no account (zeros alone are no RIB).
    if (p.size() > 19 && !(p[17].isEmpty() && p[18].isEmpty() && p[19].isEmpty())) {
      // Bank "3000", desk "12" and account "345" give 03000, 00012 and 00000000345, that is 21
      // characters; the piece at index 26 is then added as it stands. Whether the result is a
      // valid RIB is decided later, in responsable.
      rib = PadGauche(p[17], 5, QLatin1Char('0')) + PadGauche(p[18], 5, QLatin1Char('0')) +
            PadGauche(p[19], 11, QLatin1Char('0'));
      if (p.size() > 26 && !p[26].isEmpty()) rib += p[26];
    }
    if (refusee(Log, n, S("téléphone"), tel, 16) || refusee(Log, n, S("code postal"), p.value(13), 10) ||
        refusee(Log, n, S("RIB"), rib, 30) || refusee(Log, n, S("matricule"), p.value(24), LargeurMatricule))
      continue;
    LigneFaste l;
    l.Nom = CouperEtDire(n, S("nom"), maj(p[0]), LargeurNom, Log);
    l.Prenom = CouperEtDire(n, S("prénom"), p[1], LargeurPrenom, Log);
    // The four pieces are joined without a separator and not in file order: A, B, C and D at
    // indexes 2 to 5 give "DBAC".
    l.Division = CouperEtDire(n, S("division"), maj(p[5] + p[3] + p[2] + p[4]), LargeurDivision, Log);
    const QString numero = p[7];
    // Number 2 with "5 jours" at index 6 gives "Demi pension 5 jours". Any number other than 1, 2
    // or 3 gives an empty regime, which importerLigne does not apply.
    l.Regime = numero == S("1") ? S("Interne") : numero == S("2") ? S("Demi pension") : numero == S("3") ? S("Externe") : QString();
    if (!l.Regime.isEmpty() && !p[6].isEmpty()) l.Regime += S(" ") + p[6];
    // Trimming removes the blank left when one of the two pieces is empty. With both empty the
    // name is empty too, and importerLigne then leaves the guardian alone.
    if (p.size() > 9) l.responsable = CouperEtDire(n, S("responsable"), maj(p[8] + S(" ") + p[9]).trimmed(), 30, Log);
    if (p.size() > 10) l.telResp = tel;
    if (p.size() > 11) l.adresse1Resp = CouperEtDire(n, S("adresse"), p[11], 100, Log);
    if (p.size() > 12) l.adresse2Resp = CouperEtDire(n, S("complément d'adresse"), p[12], 100, Log);
    if (p.size() > 13) l.CodePostalResp = p[13];
    if (p.size() > 14) l.VilleResp = CouperEtDire(n, S("ville"), maj(p[14]), 70, Log);
    if (p.size() > 15) l.TireNom = CouperEtDire(n, S("tireur"), maj(p[15]), 100, Log);
    if (p.size() > 16) {
      // The first word is the bank and the second its town: "BANQUE LYON CENTRE" gives BANQUE and
      // LYON, and further words are not kept. A missing word gives an empty text.
      const QStringList mots = p[16].split(QLatin1Char(' '), Qt::SkipEmptyParts);
      l.OrgaBanque = mots.value(0);
      l.Dom = mots.value(1);
    }
    l.RIB = rib;
    if (p.size() > 21)
      l.nationalite = p[21] == S("100") ? S("FRANCE") : CouperEtDire(n, S("nationalité"), p[21], 50, Log);
    if (p.size() > 22 && !p[22].isEmpty()) {
      l.DateNaissance = lireDate(p[22]);
      if (!l.DateNaissance) Log << S("Format date invalide ") + p[22];
    }
    if (p.size() > 23) l.LieuNaissance = CouperEtDire(n, S("lieu de naissance"), maj(p[23]), 50, Log);
    if (p.size() > 24) l.Matricule = p[24];
    lues << l;
  }
  Lignes = lues;
}

void TImportFaste::Importer(const OptionsImportEleves& o) {
  if (Log.isEmpty()) Debut();
  TDataModuleImport& m = dm();
  m.Lire({&m.DataSetDivision, &m.DataSetIndiv, &m.DataSetRegime, &m.datasetResponsable, &m.DatasetOrgaBanque,
          &m.datasetVille});
  if (!m.DatasetEtab.Active()) m.Lire({&m.DatasetEtab});
  ChoisirEtablissement(o.etablissement, o.code);
  IndexerIndividus(0);

  int badge = o.premierBadge;
  const QString etape = S("Importation des données");
  // The rows are applied from the last to the first, while n counts upwards for the progress
  // shown. Badges are thus handed out from the bottom of the file, and when two rows designate the
  // same existing individual the upper one is applied last.
  for (int i = int(Lignes.size()) - 1, n = 1; i >= 0; --i, ++n) {
    Avancer(etape, n, int(Lignes.size()));
    importerLigne(Lignes[i], o, badge);
  }
  const QString enregistrement = S("Enregistrement des données");
  const int jauge[] = {2, 3, 5, 10};
  Avancer(enregistrement, 0, 10);
  // Towns and banks are saved before the guardians who refer to them, and the guardians before the
  // individuals; another order would save links to records not yet stored.
  m.Enregistrer({{&m.datasetVille, S(" Impossible d'enregistrer les villes")},
                 {&m.DatasetOrgaBanque, S("Impossible d'enregistrer les organismes bancaires")},
                 {&m.datasetResponsable, S("Impossible d'enregistrer les responsables")},
                 {&m.DataSetIndiv, S("Impossible d'enregistrer les individus")}},
                [&](int i) { Avancer(enregistrement, jauge[i], 10); });
  Fin();
}

// Returns the id of the first record with this designation, ignoring case, or appends one. The
// appended record stays in the dataset, so the next row naming the same bank or town finds it and
// makes no second one.
int TImportFaste::parDesignation(TZylClientDataSet& ds, const QString& generateur, const QString& designation) {
  for (ds.First(); !ds.Eof(); ds.Next())
    if (ds.FieldByName(S("DESIGNATION")).AsString().trimmed().compare(designation, Qt::CaseInsensitive) == 0)
      return ds.FieldByName(S("ID")).AsInteger();
  const int id = dm().NouvelId(generateur);
  ds.Append();
  ds.FieldByName(S("ID")).SetValue(id);
  ds.FieldByName(S("DESIGNATION")).SetAsString(designation);
  ds.Post();
  return id;
}

// The individual must already be open in edit or insert state, because his link to the guardian is
// written at the end.
void TImportFaste::responsable(const LigneFaste& l) {
  TZylClientDataSet& ds = dm().DataSetIndiv;
  TZylClientDataSet& r = dm().datasetResponsable;
  Field& lien = ds.FieldByName(S("RESPONSABLE"));
  const int id = entier(lien);
  // The bank organisation and the bank's town first: their lookups move
  // their own datasets only.
  const int organisme = l.OrgaBanque.isEmpty() ? 0 : parDesignation(dm().DatasetOrgaBanque, S("organisme_bancaire"), l.OrgaBanque);
  const int domiciliation = l.Dom.isEmpty() ? 0 : parDesignation(dm().datasetVille, S("VILLE"), maj(l.Dom));
  if (id != 0 && r.Locate(S("ID"), id)) {
    r.Edit();
  } else {
    r.Append();
    r.FieldByName(S("ID")).SetValue(dm().NouvelId(S("responsable")));
  }
  // These fields are taken from the row even when empty, so a row without an address clears the
  // one stored. The account, the bank and its town are written only when the row gives them.
  r.FieldByName(S("RESPONSABLE")).SetAsString(l.responsable);
  r.FieldByName(S("ADRESSE1")).SetAsString(l.adresse1Resp);
  r.FieldByName(S("ADRESSE2")).SetAsString(l.adresse2Resp);
  r.FieldByName(S("CODE_POSTAL")).SetAsString(l.CodePostalResp);
  r.FieldByName(S("VILLE")).SetAsString(l.VilleResp);
  r.FieldByName(S("TELEPHONE")).SetAsString(l.telResp);
  r.FieldByName(S("TIRE_BENEFICIAIRE")).SetAsString(l.TireNom);
  // Only a right account reaches the bank files; a refused one leaves the
  // guardian's as it was. Stored as the guardians' window stores one, by the
  // program's mode (in IBAN mode the RIB of the pieces as its IBAN).
  if (!l.RIB.isEmpty()) {
    if (TRIB::IsRIBValide(l.RIB)) r.FieldByName(S("RIB")).SetAsString(RIBIndiv::Stocker(l.RIB, ModeIBAN()));
    else Log << l.Nom + S(" ") + l.Prenom + S(" : RIB invalide : ") + l.RIB;
  }
  if (organisme != 0) r.FieldByName(S("ORGANISME")).SetValue(organisme);
  if (domiciliation != 0) r.FieldByName(S("DOMICILIATION")).SetValue(domiciliation);
  r.Post();
  lien.SetValue(r.FieldByName(S("ID")).AsInteger());
}

void TImportFaste::importerLigne(LigneFaste& l, const OptionsImportEleves& o, int& badge) {
  TZylClientDataSet& ds = dm().DataSetIndiv;
  if (!ouvrirIndividu(*this, ds, l, l.Matricule)) return;
  if (!l.Matricule.isEmpty()) ds.FieldByName(S("MATRICULE")).SetAsString(l.Matricule);
  ds.FieldByName(S("ETABLISSEMENT")).SetValue(Etablissement());
  // The guardian's name decides for all his data: without it, the address and the account of the
  // row are not used either.
  if (!l.responsable.isEmpty()) responsable(l);

  Field& regime = ds.FieldByName(S("REGIME"));
  // The regime is found by its name here, not by a GEP code, and a row without one changes
  // nothing, even for an individual who has none.
  if (!l.Regime.isEmpty() && (entier(regime) == 0 || o.modifierRegime)) regime.SetValue(Regime(l.Regime, false));
  poserDivision(*this, ds, l.Division, o.modifierDivision);
  // The test looks for a part of the name because LireFichier may add a suffix: "Externe 5 jours"
  // must count as external too.
  poserBadge(*this, ds, o.affecterExternes, DesignationRegime(regime.Value()).toUpper().contains(S("EXTERN")), badge);

  // An empty value in the row leaves what is already stored for the individual.
  if (!l.nationalite.isEmpty()) ds.FieldByName(S("NATIONALITE")).SetAsString(l.nationalite);
  if (!l.LieuNaissance.isEmpty()) ds.FieldByName(S("LIEU_NAISSANCE")).SetAsString(l.LieuNaissance);
  if (l.DateNaissance) ds.FieldByName(S("DATE_NAISSANCE")).SetAsDateTime(*l.DateNaissance);
  ds.Post();
}

QList<LigneFaste> TImportFaste::LignesRapport() const { return rapport(Lignes); }

/*
 * Keeps in-memory hashes of the individuals, badges, regimes and divisions an import works with,
 * answers lookups from them, and adds to them what the run creates. IndexerIndividus fills them
 * from the data module's datasets and ChoisirEtablissement fixes etablissement_, which Division
 * filters on and must therefore be set first. Regimes, divisions and the provisional establishment
 * go through Reference, straight to the database, whereas a new individual is only appended to
 * DataSetIndiv and waits for the run's save. Reopening the central lists comes last.
 */
#include "exchange/import_simple.h"
#include "exchange/references_import.h"
#include "platform/base/fichier_prive.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/input_helpers.h"
#include "foundation/common/text_files.h"
#include "foundation/common/text_split.h"
#include "foundation/data/dataset_utils.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {
// Reads NULL as 0, the value the code below takes for "none": a NULL badge is not indexed.
int entier(const DataSet& ds, const char* champ) {
  const Field& f = ds.FieldByName(S(champ));
  return f.IsNull() ? 0 : f.AsInteger();
}
}  // namespace

TImportSimple::TImportSimple(TDataModuleImport& dm) : dm_(dm) {}
TImportSimple::~TImportSimple() = default;

void TImportSimple::Avancer(const QString& etape, int position, int maximum) const {
  // The callback is optional; calling an empty std::function would throw, so without a window this
  // does nothing.
  if (Progression) Progression(etape, position, maximum);
}

QString TImportSimple::CheminLog(const QString& dossier, const QString& prefixe) {
  // Trailing separators are cut so that the name is not joined after a doubled one: "C:/App//"
  // becomes "C:/App", while a lone "/" keeps its single character.
  QString d = dossier;
  while (d.size() > 1 && (d.endsWith(QLatin1Char('/')) || d.endsWith(QLatin1Char('\\')))) d.chop(1);
  return NomFichierHorodate(d, S("Log.Importation.") + prefixe, DateTime::now(), S(".txt"),
                            S("yyyy.MM.dd_hh'H'mm'm'ss's'"));
}

// A missing connection or a failed query gives 1 instead of an exception, so the caller can still
// fill its field.
int TImportSimple::PremierBadgePropose() const {
  if (!dm_.Connexion() || !dm_.Connexion()->Connected()) return 1;
  try {
    Transaction tr(dm_.Connexion()->attachment(), Isolation::ReadOnly);
    Statement st(tr, S("select max(badge)+1 as maxbadge from INDIVIDU "));
    st.open();
    // On an empty table max() returns one row holding NULL, hence the isNull test; a highest badge
    // of 41 gives 42.
    const int n = st.next() && !st.isNull(0) ? st.value(0).toInt() : 1;
    tr.rollback();
    return n > 0 ? n : 1;
  } catch (const std::exception&) {
    return 1;
  }
}

QStringList TImportSimple::LignesFichier(const QString& chemin) {
  QString texte = LireFichierTexte(chemin).texte;
  // The pairs must go first, or each "\r\n" would become two breaks and add an empty line. A text
  // ending in a line break still yields a last empty string.
  texte.replace(S("\r\n"), S("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return texte.split(QLatin1Char('\n'));
}

QChar TImportSimple::CaractereQuote(const QString& premierePiece) {
  if (premierePiece.startsWith(QLatin1Char('"'))) return QLatin1Char('"');
  if (premierePiece.startsWith(QLatin1Char('\''))) return QLatin1Char('\'');
  return QChar();
}

QString TImportSimple::SansQuote(const QString& valeur, QChar quote) {
  return quote.isNull() ? valeur : EnleverCaractereEncadrant(valeur, quote);
}

// ---------------------------------------------------------------- establishments

int TImportSimple::AjouterEtablissementProvisoire() {
  TZylClientDataSet& e = dm_.DatasetEtab;
  if (!e.Active()) dm_.Lire({&e});
  // A row with this designation is reused, so the returned id can be that of a saved establishment
  // and not only the provisional one.
  if (e.Locate(S("DESIGNATION"), NouvelEtablissementDesignation()))
    return e.FieldByName(S("ID")).AsInteger();
  const int id = IdEtablissementProvisoire;
  e.Append();
  e.FieldByName(S("ID")).SetValue(id);
  e.FieldByName(S("DESIGNATION")).SetAsString(NouvelEtablissementDesignation());
  e.FieldByName(S("CODE")).SetAsString(QString());
  e.Post();
  return id;
}

void TImportSimple::ChoisirEtablissement(int id, const QString& code) {
  TZylClientDataSet& e = dm_.DatasetEtab;
  etablissement_ = id;
  // The tables noted as checked belong to one run, so the set starts empty with each choice.
  idsVerifies_.clear();
  if (e.Active()) {
    // An edit under way is settled before the pending changes, including the provisional row, are
    // dropped.
    e.CheckBrowseMode();
    e.CancelUpdates();
  }
  if (id != IdEtablissementProvisoire) return;
  // The provisional row becomes the establishment of the code, found or
  // made at once for every workstation: the divisions the run makes in it
  // are committed at once too, and must name a row that exists.
  ReferenceNommee r;
  r.table = S("ETABLISSEMENT");
  r.designation = S("Etablissement ") + code;
  // The search is on CODE, not on the designation: with code "A", an establishment already holding
  // it is taken whatever its name, and "Etablissement A" only serves a new one.
  r.colonne = S("CODE");
  r.valeur = code;
  etablissement_ = Reference(r);
  if (e.Active()) dm_.Lire({&e});
}

int TImportSimple::Reference(const ReferenceNommee& reference, bool* creee) {
  if (!dm_.Connexion()) throw Error(S("Aucune connexion à la base de données"));
  return ReferenceTrouveeOuCreee(dm_.Connexion()->attachment(), reference, idsVerifies_, creee);
}

// ---------------------------------------------------------------- lookups

QString TImportSimple::Cle(const QString& nom, const QString& prenom) {
  // Several individuals can share a key, which is why candidats_ maps it to a list of ids.
  return nom.toUpper() + QLatin1Char('|') + PremierPrenom(prenom);
}

// A dataset that is not active leaves its hash empty; Regime and Division then go to the database
// for each designation not yet met.
void TImportSimple::indexerReferences() {
  regimes_.clear();
  divisions_.clear();
  if (dm_.DataSetRegime.Active())
    for (dm_.DataSetRegime.First(); !dm_.DataSetRegime.Eof(); dm_.DataSetRegime.Next())
      regimes_.insert(entier(dm_.DataSetRegime, "ID"), dm_.DataSetRegime.FieldByName(S("DESIGNATION")).AsString());
  if (dm_.DataSetDivision.Active())
    for (dm_.DataSetDivision.First(); !dm_.DataSetDivision.Eof(); dm_.DataSetDivision.Next())
      divisions_.insert(entier(dm_.DataSetDivision, "ID"),
                        {dm_.DataSetDivision.FieldByName(S("DESIGNATION")).AsString(),
                         entier(dm_.DataSetDivision, "ETABLISSEMENT")});
}

void TImportSimple::IndexerIndividus(int etablissement) {
  indexerReferences();
  candidats_.clear();
  badges_.clear();
  TZylClientDataSet& ds = dm_.DataSetIndiv;
  ds.DisableControls();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    const int id = entier(ds, "ID");
    // Badges are indexed before the establishment filter, so one held in another establishment
    // still counts as taken.
    if (const int badge = entier(ds, "BADGE")) badges_.insert(badge, id);
    if (etablissement != 0 && entier(ds, "ETABLISSEMENT") != etablissement) continue;
    candidats_[Cle(ds.FieldByName(S("NOM")).AsString(), ds.FieldByName(S("PRENOM")).AsString())] << id;
  }
  ds.EnableControls();
}

void TImportSimple::AllerIndividu(int id) {
  if (!dm_.DataSetIndiv.Locate(S("ID"), id)) throw Error(S("Individu %1 introuvable").arg(id));
}

int TImportSimple::InsererIndividu(const QString& nom, const QString& prenom) {
  const int id = dm_.NouvelId(S("INDIVIDU"));
  TZylClientDataSet& ds = dm_.DataSetIndiv;
  ds.Append();
  ds.FieldByName(S("ID")).SetValue(id);
  ds.FieldByName(S("NOM")).SetAsString(nom);
  ds.FieldByName(S("PRENOM")).SetAsString(prenom);
  // Indexed at once, so a later row of the same file with this name finds the individual although
  // nothing is saved yet.
  candidats_[Cle(nom, prenom)] << id;
  return id;
}

void TImportSimple::NoterBadge(int individu, int ancien, int nouveau) {
  // The old badge is freed only if this individual still holds it: if 12 has already passed to
  // individual 7, changing individual 5 from 12 must leave 7's entry alone.
  if (ancien != 0 && badges_.value(ancien) == individu) badges_.remove(ancien);
  if (nouveau != 0) badges_.insert(nouveau, individu);
}

int TImportSimple::BadgeSuivant(int& compteur) const {
  while (badges_.contains(compteur)) ++compteur;
  // The badge is not recorded as held here; only the counter moves. With 10 and 11 taken, a
  // counter at 10 returns 12 and becomes 13.
  return compteur++;
}

int TImportSimple::Regime(const QString& designation, bool journal) {
  for (auto it = regimes_.cbegin(); it != regimes_.cend(); ++it)
    if (it.value().compare(designation, Qt::CaseInsensitive) == 0) return it.key();
  ReferenceNommee r;
  r.table = S("REGIME");
  r.designation = designation;
  bool creee = false;
  const int id = Reference(r, &creee);
  // One the lists hold already (outer blanks aside) keeps its designation there.
  if (!regimes_.contains(id)) regimes_.insert(id, designation);
  // creee stays false when the row already existed in the database, so only a real creation is
  // logged.
  if (journal && creee) Log << S("-Ajout du régime ") + designation;
  return id;
}

int TImportSimple::Division(const QString& designation, bool journal) {
  for (auto it = divisions_.cbegin(); it != divisions_.cend(); ++it)
    if (it.value().etablissement == etablissement_ &&
        it.value().designation.compare(designation, Qt::CaseInsensitive) == 0)
      return it.key();
  ReferenceNommee r;
  r.table = S("DIVISION");
  r.designation = designation;
  // Ties the new division to the chosen establishment; the same designation elsewhere is a
  // different division, as in the loop above.
  r.etablissement = etablissement_;
  bool creee = false;
  const int id = Reference(r, &creee);
  if (!divisions_.contains(id)) divisions_.insert(id, {designation, etablissement_});
  if (journal && creee) Log << S("-Ajout de la division ") + designation;
  return id;
}

// ---------------------------------------------------------------- end

void TImportSimple::RafraichirListesCentrales() {
  // The central modules may not exist, and lists that are closed stay closed.
  if (Tcdm* c = cdm()) {
    for (TZylClientDataSet* ds : {&c->DivisionCDS, &c->RegimeCDS, &c->EtablissementCDS})
      if (ds->Active()) ReopenKeepingId(*ds);
  }
  if (TCDM2* c2 = CDM2()) {
    for (TZylClientDataSet* ds : {&c2->EtablissementCDS, &c2->OrgBancCDS})
      if (ds->Active()) ReopenKeepingId(*ds);
  }
  RafraichirListesIndividus(CDM2(), cdm());
}

/*
 * Brings the lines of a loaded file into the database: each line kept by the chosen regimes and
 * divisions is matched by name to a pupil's card, which is created or updated with its guardians,
 * division and badge. Importer opens one write transaction, has lireDonnees load the tables into
 * maps, then passes the lines one by one to importerLigne. What a line did is gathered in an
 * Effets, and appliquer copies it into the shared maps once the line has succeeded, so that later
 * lines find it and a failed line adds nothing to them. Missing wallets come last, before the
 * single commit; a stop or an error that ends the run clears the states of the lines.
 */
#include "exchange/import_aplon.h"
#include "exchange/references_import.h"
#include "banking/bic_data_module.h"
#include "exchange/execution_siecle.h"
#include "exchange/import_siecle.h"
#include "foundation/common/bic.h"
#include "foundation/common/iban.h"
#include "foundation/common/text_routines.h"
#include "foundation/common/valeur_trop_longue.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include <algorithm>

namespace {
// Thrown when the progress callback returns false. It does not derive from std::exception, so the
// handlers that log a failed line and go on cannot swallow it.
struct ImportStoppe {};

// Null, invalid and empty text are all empty, but 0 is not: its text is "0".
bool vide(const QVariant& v) { return v.isNull() || !v.isValid() || v.toString().isEmpty(); }
// Gives 0 for an empty value, so the callers' tests against 0 take a null link and a stored 0
// alike as "not set".
int entier(const QVariant& v) { return vide(v) ? 0 : v.toInt(); }
// An empty text is stored as null; values compare as the database gives them back.
QVariant norme(const QVariant& v) { return vide(v) ? QVariant() : v; }
// Two empty values are equal whatever their kind, and an empty one differs from any filled one, so
// null equals "" but not 0. The rest compare as text, case included: the number 5 equals "5",
// while "Dupont" differs from "DUPONT".
bool egales(const QVariant& a, const QVariant& b) {
  if (vide(a) || vide(b)) return vide(a) == vide(b);
  return a.toString() == b.toString();
}

// Takes the next value of a generator. Generators stand outside transactions, so a number drawn
// for a row that is later undone is not given again and ids may have gaps.
int nouvelId(Transaction& tr, const char* generateur) {
  return selectValue(tr, S("select GEN_ID(%1,1) as ID from rdb$database").arg(QString::fromLatin1(generateur))).toInt();
}

// Inserts the row, or updates the columns that changed; true when something
// was written.
bool ecrire(Transaction& tr, const char* table, bool nouveau, const QHash<QString, QVariant>& avant,
            const QHash<QString, QVariant>& apres) {
  QStringList colonnes;
  QVariantList valeurs;
  for (auto it = apres.cbegin(); it != apres.cend(); ++it) {
    // ID is not a column to compare: it goes first in an insert and last, as the key, in an
    // update.
    if (it.key() == QLatin1String("ID")) continue;
    // A column missing from "avant" reads as empty, so a caller must have loaded the columns it
    // sets, or they are written again even when the row already holds the same value.
    if (!nouveau && egales(avant.value(it.key()), it.value())) continue;
    colonnes << it.key();
    valeurs << norme(it.value());
  }
  const QString t = QString::fromLatin1(table);
  if (nouveau) {
    // One mark more than the columns, for the ID. With NOM and PRENOM this gives "(ID, NOM,
    // PRENOM) values (?, ?, ?)", and the ID is prepended to the values to keep the same order.
    QStringList marques(colonnes.size() + 1, S("?"));
    valeurs.prepend(apres.value(S("ID")));
    executeSql(tr, S("insert into %1 (ID%2) values (%3)")
                       .arg(t, colonnes.isEmpty() ? QString() : S(", ") + colonnes.join(S(", ")), marques.join(S(", "))),
               valeurs);
    return true;
  }
  if (colonnes.isEmpty()) return false;
  QStringList sets;
  for (const QString& c : colonnes) sets << c + S(" = ?");
  // The ID must come after the column values, since its mark is the last one in the statement.
  valeurs << apres.value(S("ID"));
  executeSql(tr, S("update %1 set %2 where ID = ?").arg(t, sets.join(S(", "))), valeurs);
  return true;
}
}  // namespace

QString TImportAplon::NomStatut(int statut) {
  switch (statut) {
    case Creation: return S("Creation");
    case Modification: return S("Modification");
    case doublon: return S("doublon");
    case identique: return S("identique");
    default: return S("NonDefini");
  }
}

TImportAplon::TImportAplon(TFichierAplon& fichier, SqlConnection* connexion)
    : fichier_(fichier), connexion_(connexion) {}

// Sends the text to the callback if there is one, else to the Journal list, and counts a problem
// either way. Cut texts, refused lines and a stopped run thus all add to the count.
void TImportAplon::Journaliser(const QString& texte) {
  if (Log) Log(texte);
  else Journal << texte;
  ++resultat_.problemes;
}

// Cuts at the first blank or hyphen; a text with neither comes back whole. The trim comes first,
// as a leading blank would otherwise give an empty word.
QString TImportAplon::PremierMot(const QString& texte) {
  const QString t = MajusculeSansAccent(texte.trimmed());
  for (qsizetype i = 0; i < t.size(); ++i)
    if (t[i] == QLatin1Char(' ') || t[i] == QLatin1Char('-')) return t.left(i);
  return t;
}

// Skips the numbers held in the database or by earlier lines, and those already given in this
// line. The counter moves on even if the line fails later, so its number is left unused by the
// rest of the run.
int TImportAplon::prochainBadge(Effets& e) {
  while (badgesPris_.contains(compteurBadge_) || e.badges.contains(compteurBadge_)) ++compteurBadge_;
  const int badge = compteurBadge_++;
  e.badges << badge;
  return badge;
}

// Starts from empty maps so that a second run on the same object does not keep cards from the
// first. The establishment must be settled before the call, because the divisions are read for
// that one alone.
void TImportAplon::lireDonnees(Transaction& tr) {
  badgesPris_.clear();
  individus_.clear();
  parNom_.clear();
  responsables_.clear();
  divisions_.clear();
  organismes_.clear();
  villes_.clear();
  regimes_.clear();
  {
    Statement st(tr, S("select distinct(badge) from INDIVIDU where badge is not null"));
    st.open();
    while (st.next()) badgesPris_.insert(st.value(0).toInt());
  }
  {
    Statement st(tr, S("select id,designation,etablissement,cycle from DIVISION where etablissement=?"));
    st.setParam(0, options_.etablissement);
    st.open();
    while (st.next())
      divisions_.insert(st.value(1).toString().toUpper(), {st.value(0).toInt(), st.value(1).toString(), st.value(3).toInt()});
  }
  // The column list serves both to build the select and to name the values read, so position i is
  // the same column in both.
  auto lire = [&](const QString& sql, const QStringList& colonnes, std::map<int, Colonnes>& dans) {
    Statement st(tr, sql.arg(colonnes.join(S(","))));
    st.open();
    while (st.next()) {
      Colonnes c;
      for (int i = 0; i < colonnes.size(); ++i) c.insert(colonnes[i], st.value(i));
      dans[c.value(S("ID")).toInt()] = c;
    }
  };
  lire(S("select %1 from INDIVIDU"),
       {S("ID"), S("NOM"), S("PRENOM"), S("ETABLISSEMENT"), S("DATE_CREATE"), S("STATUT"), S("REGIME"), S("BADGE"),
        S("DIVISION"), S("RESPONSABLE"), S("RESPONSABLE_BOURSE")},
       individus_);
  // Index from the upper-case name to the ids of its cards, built here because it needs individus_
  // already filled.
  for (const auto& [id, c] : individus_) parNom_[c.value(S("NOM")).toString().toUpper()] << id;
  // Must be known before the column list is built: BIC is read, and later set by affecterIBAN,
  // only when the table has that column.
  avecBIC_ = ColonneExiste(tr, S("RESPONSABLE"), S("BIC"));
  QStringList colonnes{S("ID"), S("RESPONSABLE"), S("CODE_POSTAL"), S("VILLE"), S("ADRESSE1"), S("ADRESSE2"),
                       S("TIRE_BENEFICIAIRE"), S("ORGANISME"), S("DOMICILIATION"), S("RIB")};
  if (avecBIC_) colonnes << S("BIC");
  lire(S("select %1 from RESPONSABLE"), colonnes, responsables_);
  for (const auto& [table, dans] : {std::pair{"ORGANISME_BANCAIRE", &organismes_}, std::pair{"VILLE", &villes_}}) {
    Statement st(tr, S("select ID, DESIGNATION from %1").arg(QString::fromLatin1(table)));
    st.open();
    while (st.next()) dans->insert(st.value(1).toString().trimmed().toUpper(), st.value(0).toInt());
  }
  {
    Statement st(tr, S("select ID, DESIGNATION from REGIME"));
    st.open();
    while (st.next()) regimes_.insert(st.value(0).toInt(), st.value(1).toString());
  }
}

// An empty list of regimes lets all of them through; otherwise the line's code must be in it,
// whatever the case.
bool TImportAplon::aImporter(int ligne) const {
  const QString regime = fichier_.Valeur(ligne, S("Code appellation"));
  if (!options_.regimes.isEmpty() &&
      std::none_of(options_.regimes.begin(), options_.regimes.end(),
                   [&](const QString& r) { return r.compare(regime, Qt::CaseInsensitive) == 0; }))
    return false;
  auto& divisions = fichier_.DivisionSconetCDS();
  // With every division ticked, or none listed, the class is not looked at, so a line whose class
  // is blank or absent from the list still passes. As soon as one is unticked, the class must
  // match a ticked one.
  if (std::all_of(divisions.begin(), divisions.end(), [](const auto& d) { return d.doImport; })) return true;
  const QString classe = fichier_.Valeur(ligne, S("Classe"));
  return std::any_of(divisions.begin(), divisions.end(),
                     [&](const auto& d) { return d.doImport && d.id.compare(classe, Qt::CaseInsensitive) == 0; });
}

// Finds the id of a bank or town by its trimmed upper-case name, inserting the row if it is new.
// The table's name also serves as its generator's name. Returns 0 for a name under three
// characters or "#N/A", which callers take as "leave the column as it is".
int TImportAplon::reference(Transaction& tr, const char* table, const QString& designation, Effets& e) {
  const QString d = designation.trimmed().toUpper();
  if (d.size() < 3 || d == S("#N/A")) return 0;
  const bool organisme = QLatin1String(table) == QLatin1String("ORGANISME_BANCAIRE");
  QHash<QString, int>& connus = organisme ? organismes_ : villes_;
  QList<std::pair<int, QString>>& nouveaux = organisme ? e.organismes : e.villes;
  if (const int id = connus.value(d)) return id;
  // Rows made by this line are not in the shared maps yet, as the line may still fail. Without
  // this search the second guardian would insert the first one's bank again.
  for (const auto& [id, nom] : nouveaux)
    if (nom == d) return id;
  const int id = nouvelId(tr, table);
  executeSql(tr, S("insert into %1 (ID, DESIGNATION) values (?, ?)").arg(QString::fromLatin1(table)), {id, d});
  nouveaux << std::pair{id, d};
  return id;
}

// Sets RIB and BIC in the guardian's columns without writing to the database, and tells whether
// one of them changed. A refused value is logged and the old one stays.
bool TImportAplon::affecterIBAN(Colonnes& r, const QString& iban, const QString& bic, const QString& qui, Effets& e) {
  bool change = false;
  const QString i = iban.toUpper(), b = bic.toUpper().trimmed();
  QString compact;
  try {
    TIBAN lu;
    lu.SetIBAN(i);
    compact = lu.GetIBAN(false);
    if (compact != r.value(S("RIB")).toString()) {
      r[S("RIB")] = compact;
      change = true;
    }
  } catch (const Error&) {
    Journaliser(qui + S(" : IBAN invalide : ") + iban);
  }
  // The BIC is checked even if the IBAN was refused. One of four characters or fewer is passed
  // over without a message.
  if (avecBIC_ && b.size() > 4) {
    if (TBIC::IsBICValide(b)) {
      if (b != r.value(S("BIC")).toString()) {
        r[S("BIC")] = b;
        change = true;
      }
      // A pair needs both halves valid, so nothing is kept for learning when the IBAN was refused.
      // It is kept even if the guardian already had these values.
      if (!compact.isEmpty()) e.bic << std::pair{b, compact};
    } else {
      Journaliser(qui + S(" : BIC invalide : ") + bic);
    }
  }
  return change;
}

// Handles one of the pupil's two guardian links, the ordinary one or the one for "bourse". Errors
// are logged here and give false, so a guardian that fails does not stop the pupil from being
// saved.
bool TImportAplon::importerResponsable(Transaction& tr, int ligne, Effets& e, bool bourse) {
  auto val = [&](const char* champ) { return fichier_.Valeur(ligne, S(champ)); };
  const QString lien = bourse ? S("RESPONSABLE_BOURSE") : S("RESPONSABLE");
  const QString qui = e.individu.value(S("NOM")).toString() + S(" ") + e.individu.value(S("PRENOM")).toString();
  try {
    Colonnes r, avant;
    bool nouveau = false;
    if (const int id = entier(e.individu.value(lien))) {
      // The line's own copy comes before the shared one: when both links lead to the same
      // guardian, the second call starts from what the first has written and finds nothing more to
      // change.
      auto it = e.responsables.find(id);
      if (it != e.responsables.end()) r = it->second;
      else if (auto lu = responsables_.find(id); lu != responsables_.end()) r = lu->second;
      else throw Error(qui + S(" : ERREUR : ") + lien.toLower() + S(" non récupéré "));
      avant = r;
    } else {
      // A pupil with neither link gets two separate guardian rows, one per call, filled from the
      // same fields of the line.
      nouveau = true;
      r[S("ID")] = nouvelId(tr, "RESPONSABLE");
    }
    // The guardian's name, address and account holder kept cut to their
    // columns; the log says it once for the line (both guardians take them).
    QStringList coupes;
    const int numero = fichier_.SconetCDS()[size_t(ligne)].numero;
    if (nouveau || options_.civiles || options_.financieres) {
      const QString nom =
          CouperEtDire(numero, S("responsable"), (val("Nom 1") + S(" ") + val("Prénom 1")).trimmed(), 100, coupes);
      const int organisme = reference(tr, "ORGANISME_BANCAIRE", val("Banque"), e);
      const int ville = reference(tr, "VILLE", val("Domiciliation"), e);
      const QString tire = r.value(S("TIRE_BENEFICIAIRE")).toString();
      const QString ancienNom = r.value(S("RESPONSABLE")).toString();
      // The account holder follows the guardian's name if he was that same person. With "DURAND A"
      // as both and "DURAND B" in the file, both change; with another holder, he stays unless the
      // financial data are asked for.
      if (tire.isEmpty() || options_.financieres ||
          (ancienNom.toUpper() != nom.toUpper() && ancienNom.toUpper() == tire.toUpper()))
        r[S("TIRE_BENEFICIAIRE")] = nom;
      // A guardian without a name is filled in even when only the financial data were asked for.
      if (nouveau || options_.civiles || ancienNom.isEmpty()) {
        r[S("RESPONSABLE")] = nom;
        r[S("CODE_POSTAL")] = val("Code postal");
        r[S("VILLE")] = val("Commune");
        // An address is kept cut to the import's 50 characters.
        r[S("ADRESSE1")] = CouperEtDire(numero, S("adresse"), val("Rue"), 50, coupes);
        r[S("ADRESSE2")] = CouperEtDire(numero, S("complément d'adresse"), val("Complément rue"), 50, coupes);
      }
      if (nouveau || options_.financieres) {
        if (organisme > 0) r[S("ORGANISME")] = organisme;
        if (ville > 0) r[S("DOMICILIATION")] = ville;
        // An IBAN of 15 characters or fewer is taken as not given, and the BIC beside it is then
        // not looked at either.
        if (val("Iban").size() > 15) affecterIBAN(r, val("Iban"), val("Bic"), qui, e);
      }
    }
    for (const QString& c : coupes)
      if (!e.coupes.contains(c)) {
        e.coupes << c;
        Journaliser(c + S(" : ") + qui);
      }
    // The guardian is written before the pupil's link is set, so a write that throws leaves the
    // link as it was.
    const bool change = ecrire(tr, "RESPONSABLE", nouveau, avant, r);
    const int id = r.value(S("ID")).toInt();
    e.responsables[id] = r;
    e.individu[lien] = id;
    return change;
  } catch (const std::exception& ex) {
    Journaliser(MessageException(ex));
    return false;
  }
}

// Treats one line and returns its effects without touching the shared maps. It throws when the
// line must be refused.
TImportAplon::Effets TImportAplon::importerLigne(Transaction& tr, int ligne) {
  Effets e;
  auto val = [&](const char* champ) { return fichier_.Valeur(ligne, S(champ)); };
  TFichierAplon::Ligne& l = fichier_.SconetCDS()[size_t(ligne)];
  const QString nom = val("Nom").trimmed(), prenom = val("Prénom").trimmed();

  // Matching: the same first names, else (letters only) the same list or
  // one the start of the other. The first given name alone is no proof:
  // the file has no birth date to tell brothers apart.
  QList<int> memes, proches;
  const Colonnes* prochePremier = nullptr;
  for (int id : parNom_.value(nom.toUpper())) {
    auto it = individus_.find(id);
    // The index is checked against the card itself: an id without a card, or whose name differs,
    // is passed over.
    if (it == individus_.end() || it->second.value(S("NOM")).toString().toUpper() != nom.toUpper()) continue;
    const QString p = it->second.value(S("PRENOM")).toString();
    if (p.toUpper() == prenom.toUpper()) memes << id;
    switch (TImportSiecle::ProximitePrenoms(p, prenom)) {
      case TImportSiecle::Proximite::Memes:
      case TImportSiecle::Proximite::Debut: proches << id; break;
      case TImportSiecle::Proximite::PremierSeul: prochePremier = &it->second; break;
      case TImportSiecle::Proximite::Aucune: break;
    }
  }
  // A single exact match wins over near ones: for "Jean" in the file, the card "Jean" is taken
  // even if "Jean Paul" exists too. With no exact match, or several, the near ones decide.
  const QList<int>& candidats = memes.size() == 1 ? memes : proches;
  // The state is set on the line before the throw because Importer reads ImportCode to count a
  // refused line as a doublon.
  auto refuser = [&](const QString& texte) {
    l.ImportStatut = NomStatut(doublon);
    l.ImportCode = doublon;
    throw Error(nom + S(" ") + prenom + texte);
  };
  if (candidats.size() > 1) refuser(S("\t: Individu non traité :  Plusieurs fiches portent ce nom/prénom"));
  if (candidats.isEmpty() && prochePremier)
    refuser(S("\t: Individu non traité : prénom proche de ") + prochePremier->value(S("PRENOM")).toString());
  e.statut = candidats.isEmpty() ? Creation : Modification;

  Colonnes avant;
  if (e.statut == Creation) {
    e.id = nouvelId(tr, "INDIVIDU");
    e.individu[S("ID")] = e.id;
  } else {
    e.id = candidats.first();
    // Two copies of the card: "avant" stays as read, to find the changed columns, while e.individu
    // receives the new values.
    avant = e.individu = individus_.at(e.id);
  }
  Colonnes& c = e.individu;
  c[S("NOM")] = nom;
  c[S("PRENOM")] = prenom;
  // Here as for the regime, badge and division below, a value already on the card is kept unless
  // an option allows replacing it; a missing one is filled in.
  if (options_.division || entier(c.value(S("ETABLISSEMENT"))) == 0) c[S("ETABLISSEMENT")] = options_.etablissement;
  if (vide(c.value(S("DATE_CREATE")))) c[S("DATE_CREATE")] = QVariant::fromValue(DateTime::now());
  c[S("STATUT")] = 1;

  const QString code = val("Code appellation");
  if (!code.isEmpty() && (options_.regime || entier(c.value(S("REGIME"))) == 0)) {
    for (const auto& r : fichier_.RegimeSconetVRK())
      if (r.ident.compare(code, Qt::CaseInsensitive) == 0) c[S("REGIME")] = r.rid ? QVariant(r.rid) : QVariant();
  }
  // Judged after the regime is set, so that the badge rule goes by the pupil's new regime and not
  // the former one.
  const bool externe = TImportSiecle::EstExterne(regimes_.value(entier(c.value(S("REGIME")))));
  if ((options_.badgesExternes || !externe) && !code.isEmpty() && entier(c.value(S("BADGE"))) == 0 &&
      (options_.regime || e.statut == Creation))
    c[S("BADGE")] = prochainBadge(e);

  const QString classe = val("Classe");
  Division d;
  if (divisions_.contains(classe.toUpper())) {
    d = divisions_.value(classe.toUpper());
    if (d.cycle != options_.typeEtablissement) {
      d.cycle = options_.typeEtablissement;
      executeSql(tr, S("update DIVISION set CYCLE = ? where ID = ?"), {d.cycle, d.id});
      // Handed on with its new cycle, so the next lines of this division find it up to date and do
      // not repeat the update.
      e.divisions << d;
    }
  } else {
    bool creee = false;
    d = {0, classe.toUpper(), options_.typeEtablissement};
    d.id = DivisionDuCycle(tr, d.designation, options_.etablissement, d.cycle, creee);
    // Kept whether the division was created or found, so that later lines get it from the map; the
    // count rises only for a created one.
    e.divisions << d;
    if (creee) {
      ++e.divisionsCreees;
      ++divisionsFaites_;
    }
  }
  if (options_.division || entier(c.value(S("DIVISION"))) == 0) c[S("DIVISION")] = d.id;

  bool responsables = false;
  if (!val("Nom 1").isEmpty()) {
    responsables = importerResponsable(tr, ligne, e, false);
    // The call stands to the left of the || so that it runs even when the first guardian has
    // changed; the other way round, the second would be skipped.
    responsables = importerResponsable(tr, ligne, e, true) || responsables;
  }
  // The pupil is written after the guardians, whose ids are by now in its columns. The write also
  // stands first in the ||, so a changed guardian cannot cause it to be skipped.
  const bool change = ecrire(tr, "INDIVIDU", e.statut == Creation, avant, c) || responsables;
  if (e.statut == Modification && !change) e.statut = identique;
  return e;
}

// Brings the maps up to date with a line that succeeded. A pupil listed twice in the file is thus
// created by the first line and matched by the second.
void TImportAplon::appliquer(const Effets& e) {
  Colonnes& c = individus_[e.id];
  // Read before the card is replaced. For a new pupil the entry has just been made empty, so the
  // names differ and the id enters the index.
  const QString ancien = c.value(S("NOM")).toString().toUpper();
  c = e.individu;
  const QString nom = c.value(S("NOM")).toString().toUpper();
  if (ancien != nom || !parNom_.value(nom).contains(e.id)) parNom_[nom] << e.id;
  for (const auto& [id, r] : e.responsables) responsables_[id] = r;
  for (int b : e.badges) badgesPris_.insert(b);
  for (const Division& d : e.divisions) divisions_.insert(d.designation.toUpper(), d);
  for (const auto& [id, nom] : e.organismes) organismes_.insert(nom, id);
  for (const auto& [id, nom] : e.villes) villes_.insert(nom, id);
  pairesBIC_ << e.bic;
  resultat_.divisionsCreees += e.divisionsCreees;
  switch (e.statut) {
    case Creation: ++resultat_.crees; break;
    case Modification: ++resultat_.modifies; break;
    case identique: ++resultat_.identiques; break;
    default: break;
  }
}

ResultatImportAplon TImportAplon::Importer(const OptionsImportAplon& options) {
  // A copy, because the establishment is replaced below when a new one has to be created.
  options_ = options;
  resultat_ = ResultatImportAplon();
  divisionsFaites_ = 0;
  compteurBadge_ = options.premierBadge;
  pairesBIC_.clear();
  auto effacerStatuts = [this] {
    for (auto& l : fichier_.SconetCDS()) {
      l.ImportStatut.clear();
      l.ImportCode = NonDefini;
    }
  };
  effacerStatuts();
  SqlConnection* connexion = connexion_ ? connexion_ : GlobalSQLConnection();
  if (!connexion) throw Error(S("Aucune connexion à la base de données"));
  try {
    WriteGuard guard(*connexion);
    Transaction& tr = guard.transaction();
    if (options_.nouvelEtablissement)
      options_.etablissement = TExecutionImportSiecle::CreerEtablissement(tr, options_.code, options_.typeEtablissement);
    lireDonnees(tr);
    const std::vector<int> lignes = fichier_.OrdreDivision();
    const int total = int(lignes.size());
    // Progress goes from 0 to the total: with 300 lines, a first call at 0, then 1 to 300. Lines
    // left out by the choices count too, and each call comes before its line is treated.
    if (options_.progression && !options_.progression(0, total)) throw ImportStoppe();
    SqlQuery unite;
    unite.SetConnection(connexion);
    for (int n = 0; n < total; ++n) {
      if (options_.progression && !options_.progression(n + 1, total)) throw ImportStoppe();
      const int ligne = lignes[size_t(n)];
      if (!aImporter(ligne)) continue;
      // Declared outside the unit but applied after it has returned, so an error at any point of
      // the unit leaves the maps as they were.
      Effets effets;
      try {
        unite.RunAsUnit([&](Transaction& t) {
          effets = importerLigne(t, ligne);
          return true;
        });
      } catch (const std::exception& ex) {
        if (fichier_.SconetCDS()[size_t(ligne)].ImportCode == doublon) ++resultat_.doublons;
        Journaliser(MessageException(ex));
        // A line that fails is logged and the run goes on with the next one.
        continue;
      }
      appliquer(effets);
      TFichierAplon::Ligne& l = fichier_.SconetCDS()[size_t(ligne)];
      l.ImportStatut = NomStatut(effets.statut);
      l.ImportCode = effets.statut;
    }
    if (options_.etat) options_.etat(S("Création des nouveaux portes monnaies ..."));
    // Uses the run's own transaction before the commit, so that it sees the pupils just created
    // and its rows are kept or dropped along with them.
    resultat_.portesMonnaie = CreerPortesMonnaieManquants(tr, [this](const QString& t) { Journaliser(t); });
    guard.commit();
  } catch (const ImportStoppe&) {
    effacerStatuts();
    Journaliser(MessageImportStoppe(divisionsFaites_));
    // Callers get an ordinary Error with the message just logged. The catch (...) below does not
    // take it, as handlers of the same try do not catch each other's throws, hence the separate
    // clearing above.
    throw Error(MessageImportStoppe(divisionsFaites_));
  } catch (...) {
    // Nothing of the run was kept: no line has a state.
    effacerStatuts();
    throw;
  }
  // The pairs met, learnt once the pupils are saved; only unknown ones.
  if (!pairesBIC_.isEmpty()) {
    try {
      resultat_.bicAppris = BIC_DataModuleCree().AjouterBICIBANs(pairesBIC_, 0);
    } catch (const std::exception&) {
      // The table of pairs is a help to typing: the import stands without it.
    }
  }
  return resultat_;
}

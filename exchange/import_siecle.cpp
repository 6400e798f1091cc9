/*
 * Brings the lines of a loaded SIECLE file into INDIVIDU, DIVISION and BOURSE_INDIV. Importer
 * reads the database into maps, then takes the lines one by one: ImporterLigne finds or creates
 * the pupil, fills a copy of his columns, writes it and returns an Effets. Only after the line has
 * succeeded does appliquer carry the Effets into the maps, so later lines are matched against what
 * was written. The number etat steers the methods: 1 new pupil, 2 found by name, 3 found by INE, 4
 * a further line of the same pupil.
 */
#include "exchange/import_siecle.h"
#include "exchange/references_import.h"
#include "app/session/login_vrk.h"
#include "foundation/common/text_routines.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/user_interaction.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_query.h"
#include "platform/data/write_guard.h"
#include "platform/db/colonne_existe.h"
#include "platform/db/statement.h"
#include <algorithm>
#include <optional>

namespace {
// Raised between two lines when the user asked to stop.
struct ImportStoppe {};

// The database gives its dates and timestamps as DateTime.
QDate enDate(const QVariant& v) {
  if (v.typeId() == qMetaTypeId<DateTime>()) return v.value<DateTime>().toQDate();
  return v.toDate();
}
// Decides whether a line in state 4 may fill a column. A DateTime is judged by its date, anything
// else by its text.
bool vide(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return true;
  if (v.typeId() == qMetaTypeId<DateTime>()) return !enDate(v).isValid();
  return v.toString().isEmpty();
}
// A stored 0 counts as no value: a BADGE, DIVISION or ETABLISSEMENT of 0 is filled just like a
// null one.
bool zero(const QVariant& v) { return v.isNull() || !v.isValid() || v.toInt() == 0; }

// A number of the file: nothing, a number, or a text that is not one.
struct Nombre {
  // Vide and PasNombre are kept apart because the scholarship treats them differently: an empty
  // cell can write 0, while a text such as "abc" leaves the stored value alone.
  enum Sorte { Vide, Valeur, PasNombre } sorte = Vide;
  int valeur = 0;
};
// Spaces around the number are accepted, so " 3 " gives 3. "2,5" or a number too large for an int
// gives PasNombre, with valeur at 0.
Nombre lireNombre(const QString& texte) {
  Nombre n;
  const QString t = texte.trimmed();
  if (t.isEmpty()) return n;
  bool ok = false;
  n.valeur = t.toInt(&ok);
  n.sorte = ok ? Nombre::Valeur : Nombre::PasNombre;
  return n;
}

QString normaliserPrenoms(const QString& t) {
  // simplified() leaves single spaces between the words, which the comparison word by word in
  // ProximitePrenoms relies on.
  return MajusculeSansAccent(t.trimmed(), true, QLatin1Char(' ')).simplified();
}
}  // namespace

// A null connection is accepted here. Importer then takes the global one, and throws if that is
// missing too.
TImportSiecle::TImportSiecle(TFichierSiecle& fichier, SqlConnection* connexion)
    : fichier_(fichier), connexion_(connexion) {}

void TImportSiecle::Journaliser(const QString& texte) {
  if (Log) Log(texte, 1);
  else Journal << texte;
  // Counted whether the text goes to Log or to Journal. Merged lines and the stop message count as
  // well as refused lines.
  ++resultat_.problemes;
}

// Compares two lists of given names word by word. "Jean" and "Jean Paul" give Debut, the shorter
// list being the start of the longer; "Jean Paul" and "Jean Marie" give PremierSeul; "Paul Jean"
// and "Jean" give Aucune. Two empty texts are equal and so give Memes; one empty text against a
// name gives Aucune.
TImportSiecle::Proximite TImportSiecle::ProximitePrenoms(const QString& a, const QString& b) {
  const QString na = normaliserPrenoms(a);
  const QString nb = normaliserPrenoms(b);
  if (na == nb) return Proximite::Memes;
  const QStringList wa = na.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const QStringList wb = nb.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (wa.isEmpty() || wb.isEmpty()) return Proximite::Aucune;
  const QStringList& court = wa.size() <= wb.size() ? wa : wb;
  const QStringList& long_ = wa.size() <= wb.size() ? wb : wa;
  if (std::equal(court.begin(), court.end(), long_.begin())) return Proximite::Debut;
  return wa.first() == wb.first() ? Proximite::PremierSeul : Proximite::Aucune;
}

bool TImportSiecle::PrenomsProches(const QString& a, const QString& b) {
  return ProximitePrenoms(a, b) != Proximite::Aucune;
}

bool TImportSiecle::EstExterne(const QString& regime) {
  // "EXT" must begin within the first three characters, in any case: "Externe" is at 0 and counts,
  // "DP EXT" is at 3 and does not.
  const qsizetype p = regime.toUpper().indexOf(QLatin1String("EXT"));
  return p >= 0 && p <= 2;
}

// A Firebird generator stands outside the transaction: a number drawn for a line that then fails
// is not given back, and the ids may have gaps.
int TImportSiecle::NouvelId(Transaction& tr, const QString& generateur) {
  return selectValue(tr, QStringLiteral("select GEN_ID(") + generateur + QStringLiteral(",1) as ID from rdb$database"))
      .toInt();
}

// Takes the first free number from the counter on. With 800000 and 800001 taken, a counter at
// 800000 gives 800002 and stops at 800003. The number is noted in the line's effects and reaches
// badgesPris_ through appliquer; the counter itself does not go back when the line fails.
int TImportSiecle::ProchainBadge(Effets& effets) {
  while (badgesPris_.contains(compteurBadge_) || effets.badges.contains(compteurBadge_)) ++compteurBadge_;
  const int badge = compteurBadge_++;
  effets.badges << badge;
  return badge;
}

// Fills the maps the line methods search instead of querying for each pupil. They are emptied
// first, so a second run of the same object does not see the rows of the first.
void TImportSiecle::lireDonnees(Transaction& tr) {
  badgesPris_.clear();
  individus_.clear();
  parMatricule_.clear();
  parNom_.clear();
  divisions_.clear();
  bourses_.clear();
  {
    // No filter on the establishment here, unlike the pupils below: a badge worn in another
    // establishment must not be given out again.
    Statement st(tr, QStringLiteral("select distinct(badge) from INDIVIDU where badge is not null"));
    st.open();
    while (st.next()) badgesPris_.insert(st.value(0).toInt());
  }
  {
    Statement st(tr, QStringLiteral("select id,designation,etablissement,cycle from DIVISION where etablissement=?"));
    st.setParam(0, options_.etablissement);
    st.open();
    while (st.next()) {
      Division d;
      d.id = st.value(0).toInt();
      d.designation = st.value(1).toString();
      d.cycle = st.value(3).toInt();
      // Keyed in capitals, as the searches and appliquer do; a key in any other case would not be
      // found and the division would be taken for a missing one.
      divisions_.insert(d.designation.toUpper(), d);
    }
  }
  avecNumInterne_ = ColonneExiste(tr, QStringLiteral("INDIVIDU"), QStringLiteral("NUM_INTERNE"));
  avecEchelon_ = ColonneExiste(tr, QStringLiteral("BOURSE_INDIV"), QStringLiteral("ECHELON"));
  {
    // This list gives both the select and the names under which the values are kept, matched by
    // position. A column added here is therefore read and stored without further change.
    QStringList colonnes{QStringLiteral("ID"), QStringLiteral("NOM"), QStringLiteral("PRENOM"),
                         QStringLiteral("BADGE"), QStringLiteral("MATRICULE"), QStringLiteral("DIVISION"),
                         QStringLiteral("REGIME"), QStringLiteral("RESPONSABLE"), QStringLiteral("RESPONSABLE_BOURSE")};
    if (avecNumInterne_) colonnes << QStringLiteral("NUM_INTERNE");
    colonnes << QStringLiteral("STATUT") << QStringLiteral("SEXE") << QStringLiteral("DATE_CREATE")
             << QStringLiteral("LIEU_NAISSANCE") << QStringLiteral("DATE_NAISSANCE") << QStringLiteral("SESSION")
             << QStringLiteral("MOT_PASSE") << QStringLiteral("ETABLISSEMENT") << QStringLiteral("RESPONSABLE2");
    QStringList select;
    // The quotes belong to the SQL text only: the map key stays SESSION, and ecrireIndividu adds
    // the quotes again when it writes.
    for (const QString& c : colonnes) select << (c == QLatin1String("SESSION") ? QStringLiteral("\"SESSION\"") : c);
    QString sql = QStringLiteral("select ") + select.join(QLatin1Char(',')) + QStringLiteral(" from INDIVIDU ");
    // With the filter on, pupils of other establishments are not in the maps at all, so neither
    // their INE nor their name can be matched.
    if (options_.filtreEtablissement) sql += QStringLiteral(" Where  etablissement=?");
    Statement st(tr, sql);
    if (options_.filtreEtablissement) st.setParam(0, options_.etablissement);
    st.open();
    while (st.next()) {
      Individu ind;
      for (int i = 0; i < colonnes.size(); ++i) ind.colonnes.insert(colonnes[i], st.value(i));
      const int id = ind.colonnes.value(QStringLiteral("ID")).toInt();
      const QString matricule = ind.colonnes.value(QStringLiteral("MATRICULE")).toString().toUpper();
      if (!matricule.isEmpty()) parMatricule_.insert(matricule, id);
      parNom_[ind.colonnes.value(QStringLiteral("NOM")).toString().toUpper()] << id;
      individus_[id] = std::move(ind);
    }
  }
  {
    // An individual's record is his first by ID, the one his file shows and
    // saves (an older database may hold more than one).
    Statement st(tr, avecEchelon_ ? QStringLiteral("select id,INDIVIDU,REDOUBLANT,TAUX,PART,ECHELON from BOURSE_INDIV order by id")
                                  : QStringLiteral("select id,INDIVIDU,REDOUBLANT,TAUX,PART from BOURSE_INDIV order by id"));
    st.open();
    while (st.next()) {
      Bourse b;
      b.id = st.value(0).toInt();
      b.individu = st.value(1).toInt();
      b.redoublant = st.value(2);
      b.taux = st.value(3);
      b.part = st.value(4);
      if (avecEchelon_) b.echelon = st.value(5);
      bourses_.emplace(b.individu, b);  // the first stays
    }
  }
  // -1 means no limit. It stays so when the table is empty, since max(id) is then null.
  echelonMax_ = -1;
  try {
    const QVariant m = selectValue(tr, QStringLiteral("select max(id) as M from BOURSE_ECHELON"));
    if (!m.isNull()) echelonMax_ = m.toInt();
  } catch (const std::exception&) {
    // Without the table the step is not capped.
  }
  // When the file has none of these five columns, the run neither reads a scholarship for a line
  // nor writes one.
  colonnesBourse_ = false;
  for (const char* c : {"Doublement", "Taux bourse clg.", "Parts bourse nat.", "Echelon bourse nat.",
                        "Echelon bourse clg."})
    colonnesBourse_ = colonnesBourse_ || fichier_.AColonne(QString::fromUtf8(c));
}

std::vector<TImportSiecle::Candidat> TImportSiecle::ChercherHomonymes(Transaction&, const QString& nom,
                                                                     const QString& prenoms) {
  // The individuals read at the start, kept up to date line by line: a
  // search of the table by upper(nom) scanned it whole for every new pupil.
  std::vector<Candidat> lus;
  const QString cle = nom.toUpper();
  // A pupil whose name was changed by an earlier line is still listed under his old name, because
  // appliquer only adds. The name is therefore compared again with the record below.
  for (int id : parNom_.value(cle)) {
    auto it = individus_.find(id);
    if (it == individus_.end()) continue;
    const QHash<QString, QVariant>& c = it->second.colonnes;
    if (c.value(QStringLiteral("NOM")).toString().toUpper() != cle) continue;
    if (options_.filtreEtablissement && c.value(QStringLiteral("ETABLISSEMENT")).toInt() != options_.etablissement)
      continue;
    Candidat candidat;
    candidat.id = id;
    candidat.prenom = c.value(QStringLiteral("PRENOM")).toString();
    candidat.matricule = c.value(QStringLiteral("MATRICULE")).toString();
    candidat.naissance = enDate(c.value(QStringLiteral("DATE_NAISSANCE")));
    lus.push_back(candidat);
  }
  std::vector<Candidat> candidats;
  // Given names equal but for case win outright. Only when there are none are the near ones
  // considered, so an exact namesake is not made ambiguous by a brother with a similar name.
  for (const Candidat& c : lus)
    if (c.prenom.toUpper() == prenoms.toUpper()) candidats.push_back(c);
  if (candidats.empty()) {
    for (Candidat c : lus) {
      const Proximite p = ProximitePrenoms(c.prenom, prenoms);
      if (p == Proximite::Aucune) continue;
      // Remembered for Apparier, which asks for the same birth date when the first given name is
      // all that agrees.
      c.parPremierPrenom = p == Proximite::PremierSeul;
      candidats.push_back(c);
    }
  }
  return candidats;
}

// An empty list of regimes lets every line through. Once it holds something, a line with a blank
// regime matches no named one: with only DP4 in the list, both an EXT line and a line without
// regime are left out.
bool TImportSiecle::aImporter(int ligne) const {
  const QString regime = fichier_.Valeur(ligne, QStringLiteral("Régime"));
  if (!options_.regimes.isEmpty() &&
      !std::any_of(options_.regimes.begin(), options_.regimes.end(),
                   [&](const QString& r) { return r.compare(regime, Qt::CaseInsensitive) == 0; }))
    return false;
  auto& divisions = fichier_.DivisionSconetCDS();
  // The divisions restrict the run only if at least one is unticked. From then on a line must name
  // a ticked one; a division absent from the list is not accepted.
  const bool choix = std::any_of(divisions.begin(), divisions.end(), [](const auto& d) { return !d.doImport; });
  if (!choix) return true;
  const QString division = fichier_.Valeur(ligne, QStringLiteral("Division"));
  return std::any_of(divisions.begin(), divisions.end(), [&](const auto& d) {
    return d.doImport && d.id.compare(division, Qt::CaseInsensitive) == 0;
  });
}

namespace {
// States 1 to 3 overwrite, empty values included; state 4 (another line of
// the same pupil) only fills.
struct Remplissage {
  QHash<QString, QVariant>& c;
  int etat;
  void texte(const char* colonne, const QVariant& v) {
    // Looking the column up this way adds it when it is absent, so a new pupil's insert names it
    // even if its value is null.
    QVariant& actuel = c[QString::fromLatin1(colonne)];
    if (etat == 4 && !vide(actuel)) return;
    actuel = v;
  }
  void entier(const char* colonne, const QVariant& v) { remplirEntier(c[QString::fromLatin1(colonne)], v, etat); }
  // Static and separate from the map, so that the scholarship's fields, which are plain members,
  // follow the same rule as the columns.
  static void remplirEntier(QVariant& actuel, const QVariant& v, int etat) {
    if (etat == 4 && !zero(actuel)) return;
    actuel = v;
  }
};
// An empty cell is stored as null, not as an empty string.
QVariant ouNul(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// The web-portal login when automatic logins apply; the pupil is imported
// without it when it cannot be made.
void CreerLoginAuto(QHash<QString, QVariant>& c) {
  try {
    // CreerLoginAuto works on a data set, so the pupil is copied into one made of a single row.
    // Only SESSION and MOT_PASSE come back, and only when they hold something: an empty result
    // does not erase a stored login.
    ClientDataSet login;
    login.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
    login.FieldDefs().Add(QStringLiteral("NOM"), FieldType::String, 50);
    login.FieldDefs().Add(QStringLiteral("PRENOM"), FieldType::String, 100);
    login.FieldDefs().Add(QStringLiteral("REGIME"), FieldType::Integer);
    login.FieldDefs().Add(QStringLiteral("SESSION"), FieldType::String, 30);
    login.FieldDefs().Add(QStringLiteral("MOT_PASSE"), FieldType::String, 6);
    login.CreateDataSet();
    login.Append();
    for (const char* col : {"ID", "NOM", "PRENOM", "REGIME", "SESSION", "MOT_PASSE"})
      login.FieldByName(QString::fromLatin1(col)).SetValue(c.value(QString::fromLatin1(col)));
    login.Post();
    TLoginVRK::CreerLoginAuto(login);
    for (const char* col : {"SESSION", "MOT_PASSE"}) {
      const Field& f = login.FieldByName(QString::fromLatin1(col));
      if (!f.IsNull() && !f.AsString().isEmpty()) c[QString::fromLatin1(col)] = f.AsString();
    }
  } catch (const std::exception&) {
  }
}
}  // namespace

// Chooses which namesake the line belongs to, or gives a reason to refuse. A record that has a
// matricule belongs to a pupil known by another INE, so only those without one can be taken: with
// one of each kind, the one without is chosen and the state is 2. No candidate, or a single one
// that has a matricule, means that nobody is taken and nothing is refused.
TImportSiecle::Appariement TImportSiecle::Apparier(const std::vector<Candidat>& candidats, const QDate& naissance,
                                                   const QString& qui) {
  Appariement a;
  std::vector<const Candidat*> sansMatricule;
  for (const Candidat& c : candidats)
    if (c.matricule.isEmpty()) sansMatricule.push_back(&c);
  if (candidats.empty() || (candidats.size() == 1 && sansMatricule.empty())) return a;
  if (sansMatricule.size() != 1) {
    a.refus = qui + QStringLiteral("\t: Individu non traité - Plusieurs fiche sans matricule portent déjà ce nom et le "
                                   "prénom est identique");
    return a;
  }
  const Candidat& pris = *sansMatricule.front();
  // Found by the first given name alone: another child of the family
  // unless the birth dates agree.
  if (pris.parPremierPrenom && !(naissance.isValid() && pris.naissance == naissance)) {
    a.refus = qui + QStringLiteral("\t: Individu non traité - Un individu sans INE porte ce nom avec un prénom proche (") +
              pris.prenom + QLatin1Char(')');
    return a;
  }
  a.etat = 2;
  a.id = pris.id;
  return a;
}

// Handles one line from matching to writing. Nothing goes into the maps here: the changes are
// gathered in effets, because the line may still fail and be undone after some of them. The
// exceptions thrown on the way are caught in Importer, which logs them and goes on to the next
// line.
TImportSiecle::Effets TImportSiecle::ImporterLigne(Transaction& tr, int ligne) {
  Effets effets;
  TFichierSiecle::Ligne& l = fichier_.SconetCDS()[size_t(ligne)];

  // A one-letter first name born on 1 January: a test line of the export.
  if (val(ligne, "Prénom 1").size() == 1 && l.dateNaissance.isValid() && l.dateNaissance.day() == 1 &&
      l.dateNaissance.month() == 1)
    return effets;

  // Another line of the same pupil.
  const QString ine = val(ligne, "INE");
  // Only the line just before is compared. A pupil whose lines are apart is found by his INE and
  // gets state 3. An empty INE can also give 4 here, for instance on the first line, but apparier
  // then replaces the state with its own result.
  int etat = 0;
  if (ine == inePrecedent_) etat = 4;
  else inePrecedent_ = ine;

  const QString nom = val(ligne, "nom");
  const QString prenoms =
      (val(ligne, "Prénom 1") + QLatin1Char(' ') + val(ligne, "Prénom 2") + QLatin1Char(' ') + val(ligne, "Prénom 3"))
          .trimmed();
  const QString qui = nom + QLatin1Char(' ') + prenoms;
  // A pupil is never written without his name (the column requires one).
  if (nom.isEmpty()) {
    // The mark stays on the line in the file's data; the exception ends its import.
    l.NoImportCode = 1;
    throw Error(QStringLiteral("INE ") + ine + QLatin1Char(' ') + prenoms +
                QStringLiteral("\t: Individu non traité - la ligne ne porte pas de nom (ligne %1)").arg(l.numero));
  }
  int id = apparier(tr, l, ine, nom, prenoms, etat);

  // An INE an earlier line of this file gave under other names: the two
  // lines make one pupil, which the log says.
  if (!ine.isEmpty()) {
    // The names kept are those of the first line that succeeded with this INE. The warning does
    // not stop the import: the line still goes to the same record.
    const auto vu = nomsParIne_.constFind(ine.toUpper());
    if (vu != nomsParIne_.constEnd() && vu->compare(qui, Qt::CaseInsensitive) != 0)
      Journaliser(qui + QStringLiteral("\t: Même INE (") + ine + QStringLiteral(") que ") + *vu +
                  QStringLiteral(", une autre ligne du fichier - les deux lignes sont fusionnées en une seule fiche"));
    effets.ine = ine.toUpper();
    effets.qui = qui;
  }

  Individu fiche = ficheDeLaLigne(tr, l, etat, id, qui);
  // The untouched copy is what ecrireIndividu compares with, so it must be taken before the first
  // column is filled.
  const Individu avant = fiche;
  QHash<QString, QVariant>& c = fiche.colonnes;
  remplirIdentite(c, etat, ligne, l, ine, nom, prenoms);
  const QString regime = val(ligne, "Régime");
  attribuerBadge(c, etat, regime, effets);
  Bourse bourse;
  const bool nouvelleBourse = colonnesBourse_ && bourseDeLaLigne(tr, ligne, id, etat, bourse);
  divisionDeLaLigne(tr, ligne, c, effets);
  regimeDeLaLigne(regime, c);
  importerResponsables(tr, ligne, etat, id, c);
  // Comes after the names and the regime are filled, since the login is made from them, and before
  // the write, so that it goes into the same statement.
  CreerLoginAuto(c);

  // The individual, then his scholarship.
  ecrireIndividu(tr, etat, id, fiche, avant);
  if (colonnesBourse_) {
    ecrireBourse(tr, id, bourse, nouvelleBourse);
    effets.bourse = true;
    effets.rowBourse = bourse;
  }
  effets.etat = etat;
  effets.id = id;
  effets.individu = fiche;
  return effets;
}

int TImportSiecle::apparier(Transaction& tr, TFichierSiecle::Ligne& l, const QString& ine, const QString& nom,
                            const QString& prenoms, int& etat) {
  // The INE decides before any name is looked at, so a pupil whose name has changed is still
  // found. State 4 is kept, as it must only fill the gaps; without an INE match the names decide
  // and etat is replaced.
  if (!ine.isEmpty() && parMatricule_.contains(ine.toUpper())) {
    if (etat != 4) etat = 3;
    return parMatricule_.value(ine.toUpper());
  }
  const Appariement a = Apparier(ChercherHomonymes(tr, nom, prenoms), l.dateNaissance, nom + QLatin1Char(' ') + prenoms);
  if (!a.refus.isEmpty()) {
    l.NoImportCode = 1;
    throw Error(a.refus);
  }
  etat = a.etat;
  return a.id;
}

TImportSiecle::Individu TImportSiecle::ficheDeLaLigne(Transaction& tr, TFichierSiecle::Ligne& l, int etat, int& id,
                                                      const QString& qui) {
  Individu fiche;
  if (etat == 1) {
    // The id is drawn now because the scholarship and the responsible persons need it before the
    // row itself is inserted.
    id = NouvelId(tr, QStringLiteral("INDIVIDU"));
    fiche.colonnes.insert(QStringLiteral("ID"), id);
    return fiche;
  }
  auto it = individus_.find(id);
  // An id from the matching should be in the map; if it is not, the line is refused instead of
  // being written as an almost empty record.
  if (it == individus_.end()) {
    l.NoImportCode = 1;
    throw Error(QStringLiteral("ERREUR système : Impossible de trouver l'individu ") + qui);
  }
  return it->second;
}

void TImportSiecle::remplirIdentite(QHash<QString, QVariant>& c, int etat, int ligne, const TFichierSiecle::Ligne& l,
                                    const QString& ine, const QString& nom, const QString& prenoms) {
  Remplissage r{c, etat};
  r.texte("MATRICULE", ouNul(ine));
  r.texte("NOM", ouNul(nom));
  r.texte("PRENOM", ouNul(prenoms));
  // The establishment follows the division option, not the state: without the option, a pupil who
  // already has an establishment keeps it.
  if (options_.division || zero(c.value(QStringLiteral("ETABLISSEMENT"))))
    c[QStringLiteral("ETABLISSEMENT")] = options_.etablissement;
  const QString sexe = val(ligne, "Sexe").toUpper();
  // Any other text, an empty one included, leaves the stored value as it is.
  if (sexe == QLatin1String("M")) r.entier("SEXE", 1);
  else if (sexe == QLatin1String("F")) r.entier("SEXE", 2);
  r.texte("LIEU_NAISSANCE", ouNul(val(ligne, "Commune de naissance")));
  // A date given but unreadable never erases the stored one.
  if (!l.dateIllisible || etat == 1)
    r.texte("DATE_NAISSANCE", l.dateNaissance.isValid() ? QVariant(l.dateNaissance) : QVariant());
  if (vide(c.value(QStringLiteral("DATE_CREATE")))) c[QStringLiteral("DATE_CREATE")] = QDateTime::currentDateTime();
  r.entier("STATUT", 1);
  if (avecNumInterne_) {
    const Nombre n = lireNombre(val(ligne, "N° Interne"));
    // An empty cell or a text that is not a number does not erase the stored internal number.
    if (n.sorte == Nombre::Valeur) r.entier("NUM_INTERNE", n.valeur);
  }
}

void TImportSiecle::attribuerBadge(QHash<QString, QVariant>& c, int etat, const QString& regime, Effets& effets) {
  // Four conditions for a badge: the pupil is not external unless the option allows it, the line
  // names a regime, he has no badge yet, and he is new or the regimes may be overwritten. A badge
  // already given is kept.
  if (!options_.badgesExternes && EstExterne(regime)) return;
  if (!regime.isEmpty() && zero(c.value(QStringLiteral("BADGE"))) && (options_.regime || etat == 1))
    c[QStringLiteral("BADGE")] = ProchainBadge(effets);
}

// Prepares the scholarship without writing it and tells whether it needs an insert. The stored
// record is the starting point, so what the file does not mention survives. The id of a new one is
// drawn here.
bool TImportSiecle::bourseDeLaLigne(Transaction& tr, int ligne, int id, int etat, Bourse& bourse) {
  bool nouvelle = false;
  auto it = bourses_.find(id);
  if (it != bourses_.end()) {
    bourse = it->second;
  } else {
    bourse.id = NouvelId(tr, QStringLiteral("BOURSE_INDIV"));
    bourse.individu = id;
    nouvelle = true;
  }
  auto ecrire = [etat](QVariant& actuel, int valeur) { Remplissage::remplirEntier(actuel, valeur, etat); };
  // A column the file does not have tells nothing: a stored value stays (a
  // new record takes the file's empty value, 0, as before).
  const auto colonne = [this, nouvelle](const char* titre) {
    return nouvelle || fichier_.AColonne(QString::fromUtf8(titre));
  };
  if (colonne("Doublement")) {
    // Any answer but "OUI", an empty one included, means 0. In state 4 it is ignored, so a pupil's
    // second line cannot undo the "OUI" of the first.
    if (val(ligne, "Doublement").toUpper() == QLatin1String("OUI")) bourse.redoublant = 1;
    else if (etat != 4) bourse.redoublant = 0;
  }
  // TAUX: the college rate, else the college step, each only from 0 to 3.
  if ((colonne("Taux bourse clg.") || colonne("Echelon bourse clg.")) && (options_.bourses || zero(bourse.taux))) {
    // A rate of 2 is taken as it is. A rate that is empty or out of range passes to the step: rate
    // 5 with step 2 gives 2, rate 5 with an empty step or a step of 7 gives 0. A rate that is not
    // a number leaves TAUX alone, and the step is not consulted.
    const Nombre taux = lireNombre(val(ligne, "Taux bourse clg."));
    if (taux.sorte != Nombre::PasNombre) {
      if (taux.sorte == Nombre::Valeur && taux.valeur >= 0 && taux.valeur <= 3) {
        ecrire(bourse.taux, taux.valeur);
      } else {
        const Nombre echelon = lireNombre(val(ligne, "Echelon bourse clg."));
        if (echelon.sorte == Nombre::Valeur && echelon.valeur >= 0 && echelon.valeur <= 3)
          ecrire(bourse.taux, echelon.valeur);
        else if (echelon.sorte != Nombre::PasNombre)
          ecrire(bourse.taux, 0);
      }
    }
  }
  if (colonne("Parts bourse nat.") && (options_.bourses || zero(bourse.part))) {
    const Nombre part = lireNombre(val(ligne, "Parts bourse nat."));
    if (part.sorte != Nombre::PasNombre) ecrire(bourse.part, part.sorte == Nombre::Valeur ? part.valeur : 0);
  }
  if (avecEchelon_ && colonne("Echelon bourse nat.") && (options_.bourses || zero(bourse.echelon))) {
    const Nombre echelon = lireNombre(val(ligne, "Echelon bourse nat."));
    if (echelon.sorte != Nombre::PasNombre) {
      int e = echelon.sorte == Nombre::Valeur ? echelon.valeur : 0;
      // A step above the highest known id is not brought down to it but becomes 0: with a maximum
      // of 7, a 9 gives 0.
      if (echelonMax_ >= 0 && e > echelonMax_) e = 0;
      ecrire(bourse.echelon, e);
    }
  }
  return nouvelle;
}

// Finds the division by name or has it made, and gives it the cycle of the chosen type of
// establishment. The changed division goes into effets, not into divisions_, since the line can
// still fail. A line without a division leaves the pupil's own.
void TImportSiecle::divisionDeLaLigne(Transaction& tr, int ligne, QHash<QString, QVariant>& c, Effets& effets) {
  const QString division = val(ligne, "Division");
  if (division.isEmpty()) return;
  Division d;
  auto it = divisions_.find(division.toUpper());
  if (it != divisions_.end()) {
    d = it.value();
    if (d.cycle != options_.typeEtablissement) {
      d.cycle = options_.typeEtablissement;
      executeSql(tr, QStringLiteral("update DIVISION set CYCLE = ? where ID = ?"), {d.cycle, d.id});
      effets.divisions << d;
    }
  } else {
    bool creee = false;
    d.designation = division.toUpper();
    d.cycle = options_.typeEtablissement;
    d.id = DivisionDuCycle(tr, d.designation, options_.etablissement, d.cycle, creee);
    effets.divisions << d;
    if (creee) {
      ++effets.divisionsCreees;
      ++divisionsFaites_;
    }
  }
  // Without the option, only a pupil who has no division yet receives this one.
  if (options_.division || zero(c.value(QStringLiteral("DIVISION")))) c[QStringLiteral("DIVISION")] = d.id;
}

void TImportSiecle::regimeDeLaLigne(const QString& regime, QHash<QString, QVariant>& c) {
  if (regime.isEmpty() || !(options_.regime || zero(c.value(QStringLiteral("REGIME"))))) return;
  // A regime whose rid is not above 0 has no counterpart in the database; the pupil then keeps the
  // regime he has.
  for (const auto& r : fichier_.RegimeSconetVRK())
    if (r.ident.compare(regime, Qt::CaseInsensitive) == 0 && r.rid > 0) c[QStringLiteral("REGIME")] = r.rid;
}

// Offers the line to the callbacks for the responsible persons, those that have been set. For a
// new pupil they run while his id is drawn but his row is not yet inserted. The two callbacks
// about the scholarship exclude each other, the choice being made by SIECLE_2018 in PARAM_APPLI.
void TImportSiecle::importerResponsables(Transaction& tr, int ligne, int etat, int id, QHash<QString, QVariant>& c) {
  LigneImportSiecle contexte{fichier_, ligne, etat, id, tr, c};
  if (!val(ligne, "Nom resp.").isEmpty() && HooksResponsables.ImporterResponsable)
    HooksResponsables.ImporterResponsable(contexte);
  if (selectValue(tr, QStringLiteral("select SIECLE_2018 from PARAM_APPLI")).toInt() == 1) {
    if (HooksResponsables.CopierResponsableBourse) HooksResponsables.CopierResponsableBourse(contexte, etat == 1);
  } else if (HooksResponsables.ImporterResponsableBourse) {
    HooksResponsables.ImporterResponsableBourse(contexte);
  }
  if (!val(ligne, "Nom de famille resp. légal2").isEmpty() && HooksResponsables.ImporterResponsable2)
    HooksResponsables.ImporterResponsable2(contexte);
}

// Inserts a new pupil with all the columns filled, or updates only those that differ from avant.
// If nothing has changed no statement is sent. Names and values are gathered in one pass, because
// the order of a QHash means nothing and the two lists have to correspond.
void TImportSiecle::ecrireIndividu(Transaction& tr, int etat, int id, const Individu& fiche, const Individu& avant) {
  const QHash<QString, QVariant>& c = fiche.colonnes;
  try {
    QStringList noms;
    QVariantList valeurs;
    for (auto it = c.begin(); it != c.end(); ++it) {
      if (it.key() == QLatin1String("ID")) continue;
      if (etat != 1 && avant.colonnes.contains(it.key()) && avant.colonnes.value(it.key()) == it.value()) continue;
      noms << (it.key() == QLatin1String("SESSION") ? QStringLiteral("\"SESSION\"") : it.key());
      valeurs << it.value();
    }
    if (etat == 1) {
      // One mark more than there are names, for the ID put in front; three columns thus give four
      // marks.
      QStringList marques(noms.size() + 1, QStringLiteral("?"));
      valeurs.prepend(id);
      executeSql(tr,
                 QStringLiteral("insert into INDIVIDU (ID,") + noms.join(QLatin1Char(',')) +
                     QStringLiteral(") values (") + marques.join(QLatin1Char(',')) + QLatin1Char(')'),
                 valeurs);
    } else if (!noms.isEmpty()) {
      valeurs << id;
      executeSql(tr, QStringLiteral("update INDIVIDU set ") + noms.join(QStringLiteral(" = ?, ")) +
                         QStringLiteral(" = ? where ID = ?"),
                 valeurs);
    }
  } catch (const std::exception& e) {
    // The id and the name are added to the database's message, because Importer logs the text
    // without adding which pupil it concerns.
    throw Error(QStringLiteral("id : ") + QString::number(id) + QLatin1Char(' ') + c.value(QStringLiteral("NOM")).toString() +
                QLatin1Char(' ') + c.value(QStringLiteral("PRENOM")).toString() + QStringLiteral(" : ") + MessageException(e));
  }
}

void TImportSiecle::ecrireBourse(Transaction& tr, int id, const Bourse& bourse, bool nouvelle) {
  try {
    QString sql;
    // The values follow the order of the columns in the SQL below: ECHELON, when the table has it,
    // comes after PART, and the id comes last in the update. A column moved in one must be moved
    // in the other.
    QVariantList valeurs{bourse.redoublant, bourse.taux, bourse.part};
    if (nouvelle) {
      sql = avecEchelon_ ? QStringLiteral("insert into BOURSE_INDIV (REDOUBLANT, TAUX, PART, ECHELON, ID, INDIVIDU) "
                                          "values (?, ?, ?, ?, ?, ?)")
                         : QStringLiteral("insert into BOURSE_INDIV (REDOUBLANT, TAUX, PART, ID, INDIVIDU) "
                                          "values (?, ?, ?, ?, ?)");
      if (avecEchelon_) valeurs << bourse.echelon;
      valeurs << bourse.id << id;
    } else {
      sql = avecEchelon_
                ? QStringLiteral("update BOURSE_INDIV set REDOUBLANT = ?, TAUX = ?, PART = ?, ECHELON = ? where ID = ?")
                : QStringLiteral("update BOURSE_INDIV set REDOUBLANT = ?, TAUX = ?, PART = ? where ID = ?");
      if (avecEchelon_) valeurs << bourse.echelon;
      valeurs << bourse.id;
    }
    executeSql(tr, sql, valeurs);
  } catch (const std::exception& e) {
    throw Error(QStringLiteral("Individu ID ") + QString::number(id) + QStringLiteral(" : ") + MessageException(e));
  }
}

// Brings the maps up to date after a line that succeeded, so that the next lines find the new
// pupil, the badges taken and the divisions made. It must not run for a failed line: a later one
// could then be matched to a record that does not exist.
void TImportSiecle::appliquer(const Effets& e) {
  if (e.etat == 0) return;
  const QString matricule = e.individu.colonnes.value(QStringLiteral("MATRICULE")).toString().toUpper();
  if (!matricule.isEmpty()) parMatricule_.insert(matricule, e.id);
  // The first names given for an INE stay, and later lines are compared with them.
  if (!e.ine.isEmpty() && !nomsParIne_.contains(e.ine)) nomsParIne_.insert(e.ine, e.qui);
  QList<int>& memeNom = parNom_[e.individu.colonnes.value(QStringLiteral("NOM")).toString().toUpper()];
  if (!memeNom.contains(e.id)) memeNom << e.id;
  individus_[e.id] = e.individu;
  for (int b : e.badges) badgesPris_.insert(b);
  for (const Division& d : e.divisions) divisions_.insert(d.designation.toUpper(), d);
  if (e.bourse) bourses_[e.id] = e.rowBourse;
  resultat_.divisionsCreees += e.divisionsCreees;
  // State 4 is counted nowhere: a pupil spread over three lines adds one to the totals, not three.
  if (e.etat == 1) ++resultat_.crees;
  else if (e.etat == 2 || e.etat == 3) ++resultat_.modifies;
}

// Runs the whole import in one guarded transaction and returns the counts. The members left by an
// earlier run are reset first. A line that fails is logged and the loop continues; a stop asked by
// the user, or an error outside the lines, leaves before the commit.
ResultatImportSiecle TImportSiecle::Importer(const OptionsImportSiecle& options) {
  options_ = options;
  resultat_ = ResultatImportSiecle();
  divisionsFaites_ = 0;
  inePrecedent_.clear();
  nomsParIne_.clear();
  compteurBadge_ = options.premierBadge;
  SqlConnection* connexion = connexion_ ? connexion_ : GlobalSQLConnection();
  if (!connexion) throw Error(QStringLiteral("Aucune connexion à la base de données"));

  std::function<bool(int, int)> progression = options.progression;
  bool fenetre = false;
  // Used only when the caller gave no progress callback. The window is opened at the first call,
  // when the total is known, and a false result asks for the stop.
  if (!progression && UserInteraction::isRegistered()) {
    progression = [&fenetre](int position, int total) {
      IUserInteraction& ui = UserInteraction::get();
      if (!fenetre) {
        ui.progressBegin(QStringLiteral("Importation"), QStringLiteral("Traitement des données ..."), 0, total, true);
        fenetre = true;
      }
      ui.progressStep(position, QStringLiteral("Traitement des données ..."));
      return !ui.progressCancelled();
    };
  }
  struct FinProgression {
    bool& fenetre;
    // Closes the progress window on every way out, exceptions included, but only if it was opened.
    // It reads the flag through a reference, since the flag is raised long after this object is
    // built.
    ~FinProgression() {
      if (fenetre && UserInteraction::isRegistered()) UserInteraction::get().progressEnd();
    }
  } fin{fenetre};

  try {
    WriteGuard guard(*connexion);
    Transaction& tr = guard.transaction();
    if (selectValue(tr, QStringLiteral("select SIECLE_2018 from PARAM_APPLI")).toInt() != 1) fichier_.MarquerDoublons();
    lireDonnees(tr);
    if (HooksResponsables.Debut) HooksResponsables.Debut(tr);
    const std::vector<int> lignes = fichier_.LignesAImporter();
    const int total = int(lignes.size());
    // Called once with 0 before the first line, so the user can stop before any pupil is written.
    if (progression && !progression(0, total)) throw ImportStoppe();
    SqlQuery unite;
    unite.SetConnection(connexion);
    for (int n = 0; n < total; ++n) {
      // The stop is looked at between two lines and outside the inner try, so it ends the loop and
      // is not logged as the failure of a line.
      if (progression && !progression(n + 1, total)) throw ImportStoppe();
      const int ligne = lignes[size_t(n)];
      if (!aImporter(ligne)) continue;
      Effets effets;
      bool ok = false;
      try {
        unite.RunAsUnit([&](Transaction& t) {
          effets = ImporterLigne(t, ligne);
          return true;
        });
        ok = true;
      } catch (const std::exception& e) {
        Journaliser(MessageException(e));
      }
      // Called for a failed line too, with false, so the callbacks can tell which lines were kept.
      if (HooksResponsables.FinLigne) HooksResponsables.FinLigne(ok);
      if (ok) {
        appliquer(effets);
        // The id marks the line as imported for whoever reads the file's data after the run; a
        // line that failed is not marked.
        fichier_.SconetCDS()[size_t(ligne)].idIndividu = effets.id;
      }
    }
    guard.commit();
  } catch (const ImportStoppe&) {
    // Logged before the exception is thrown, with the number of divisions made so far; the caller
    // then gets the short message.
    Journaliser(MessageImportStoppe(divisionsFaites_));
    throw Error(QStringLiteral("Importation stoppée"));
  }
  return resultat_;
}

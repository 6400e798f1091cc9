/*
 * Finds badge numbers and cards held by more than one individual or badge. TUniciteBadges answers
 * for one number before it is given out, or returns the numbers already taken; DoublonsBadges
 * lists the duplicates already stored. The setting BADGE_TEMPO_AND_BADGE1 decides whether a
 * temporary badge may equal another individual's badge. The methods of TUniciteBadges share one
 * dataset, so each reads its result and closes it before the next query.
 */
#include "terminals/badges/unicite_badges.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "terminals/badges/requetes_liees.h"

#define S QStringLiteral

namespace {
// "NOM Prénom" of an individual of INDIVIDU i.
const QString NomIndividu = S("trim(coalesce(i.NOM, '')) || ' ' || trim(coalesce(i.PRENOM, ''))");
// A barcode badge: model 0 or none.
const QString CodeBarre = S("coalesce(i.MODELEBADGE, 0) = 0");
}  // namespace

QString BadgeRefuse::Detail() const { return Message + S(" (") + Titulaire + QLatin1Char(')'); }

// A value passed for the setting fills the cache at once, and PARAM_APPLI is then not read.
TUniciteBadges::TUniciteBadges(TZylClientDataSet& requete, std::optional<bool> badgeTempoEtBadge1)
    : requete_(requete), ensemble_(badgeTempoEtBadge1) {}

// Reads the setting once and remembers it for the life of the object. An empty table counts as
// off.
bool TUniciteBadges::BadgeTempoEtBadge1() {
  if (ensemble_) return *ensemble_;
  try {
    requete_.OpenSQL(S("select first 1 coalesce(BADGE_TEMPO_AND_BADGE1, 0) from PARAM_APPLI"));
    ensemble_ = !requete_.Eof() && requete_.Fields(0).AsInteger() == 1;
  } catch (const std::exception&) {
    // If the setting cannot be read it counts as off, which keeps the stricter rule: the two kinds
    // of number may not meet.
    ensemble_ = false;
  }
  requete_.Close();
  return *ensemble_;
}

// Returns the holder with the lowest ID other than `individu`, so that keeping one's own number is
// no conflict. The condition must use :NUMERO, and also :MODELE when `modele` is 0 or more; a
// negative model is not bound.
std::optional<BadgeRefuse> TUniciteBadges::titulaire(const QString& condition, int individu, qint64 numero,
                                                     const QString& message, int modele) {
  ValeursLiees valeurs{{S("NUMERO"), numero}, {S("ID"), individu}};
  if (modele >= 0) valeurs.append({S("MODELE"), modele});
  OuvrirLie(requete_, S("select first 1 ") + NomIndividu + S(" from INDIVIDU i where ") + condition +
                          S(" and i.ID <> :ID order by i.ID"),
            valeurs);
  std::optional<BadgeRefuse> refus;
  if (!requete_.Eof()) refus = BadgeRefuse{message, requete_.Fields(0).AsString()};
  requete_.Close();
  return refus;
}

std::optional<BadgeRefuse> TUniciteBadges::RefusBadge(int individu, qint64 numero, int modele) {
  // Two barcode badges may not share a number, so the first test is for model 0 alone. Badge 120
  // of model 5 skips it, but is still refused when someone else has 120 as temporary badge and the
  // setting is off.
  if (modele == 0)
    if (auto refus = titulaire(S("i.BADGE = :NUMERO and ") + CodeBarre, individu, numero, S("Badge déjà existant")))
      return refus;
  if (BadgeTempoEtBadge1()) return std::nullopt;
  return titulaire(S("i.BADGE_TEMPO = :NUMERO"), individu, numero,
                   S("Badge identique au badge temporaire d'un autre individu"));
}

// Covers the models RefusBadge leaves out of its first test. The answer is a plain yes or no, with
// no message, hence the empty text.
bool TUniciteBadges::RepeteDansSonModele(int individu, qint64 numero, int modele) {
  return modele != 0 &&
         titulaire(S("i.BADGE = :NUMERO and i.MODELEBADGE = :MODELE"), individu, numero, QString(), modele).has_value();
}

std::optional<BadgeRefuse> TUniciteBadges::RefusBadgeTempo(int individu, qint64 numero) {
  // Zero or less means no temporary badge, which many individuals may have at once.
  if (numero <= 0) return std::nullopt;
  if (auto refus = titulaire(S("i.BADGE_TEMPO = :NUMERO"), individu, numero, S("Badge temporaire déjà existant")))
    return refus;
  if (BadgeTempoEtBadge1()) return std::nullopt;
  // Compares with badges of every model, whereas RefusBadge looks for equal badges among barcode
  // ones.
  return titulaire(S("i.BADGE = :NUMERO"), individu, numero, S("Badge temporaire est identique à un badge existant"));
}

// Returns another badge that has this card, or 0 if there is none. A table name cannot be a bound
// value, so it goes into the text, while the card and the badge are bound.
int TUniciteBadges::AutreBadgeDeCarte(const QString& carte, int badge, const QString& table) {
  OuvrirLie(requete_, S("select first 1 BADGE from ") + table + S(" where BADGE_NUM = :CARTE and BADGE <> :BADGE"),
            {{S("CARTE"), carte}, {S("BADGE"), badge}});
  const int autre = requete_.Eof() ? 0 : requete_.Fields(0).AsInteger();
  requete_.Close();
  return autre;
}

QSet<int> TUniciteBadges::numeros(const QString& sql) {
  requete_.OpenSQL(sql);
  QSet<int> valeurs;
  for (requete_.First(); !requete_.Eof(); requete_.Next())
    if (!requete_.Fields(0).IsNull()) valeurs.insert(requete_.Fields(0).AsInteger());
  requete_.Close();
  return valeurs;
}

QSet<int> TUniciteBadges::TemporairesInterditsAuBadge() {
  // Empty when the setting lets both kinds share a number, so that nothing is excluded.
  return BadgeTempoEtBadge1() ? QSet<int>() : numeros(S("select BADGE_TEMPO from INDIVIDU where BADGE_TEMPO > 0"));
}

// The set counterpart of RefusBadge for a barcode badge: numbers in this set are those it would
// refuse, leaving aside the individual's own.
QSet<int> TUniciteBadges::NumerosPrisPourBadge() {
  return numeros(S("select i.BADGE from INDIVIDU i where i.BADGE is not null and ") + CodeBarre)
      .unite(TemporairesInterditsAuBadge());
}

QSet<int> TUniciteBadges::NumerosPrisPourBadgeTempo() {
  QSet<int> pris = numeros(S("select BADGE_TEMPO from INDIVIDU where BADGE_TEMPO > 0"));
  // Badges of any model count here, as in RefusBadgeTempo.
  if (!BadgeTempoEtBadge1()) pris.unite(numeros(S("select BADGE from INDIVIDU where BADGE is not null")));
  return pris;
}

namespace {

// "titre" filled with each number and the text of its rows, in the order
// read (the rows of one number follow each other).
QStringList lignesGroupees(Transaction& tr, const QString& titre, const QString& sql) {
  Statement st(tr, sql);
  st.open();
  QStringList lignes;
  QString numero;
  QStringList textes;
  // Closes the current group. On the first row there are no texts yet, so it adds no line.
  const auto finir = [&] {
    // Both values go in one arg call, so a "%1" or "%2" inside a name is not replaced in turn.
    if (!textes.isEmpty()) lignes << titre.arg(numero, textes.join(S(", ")));
    textes.clear();
  };
  while (st.next()) {
    // Rows 12 A, 12 B, 15 C, 15 D give "A, B" for 12 when 15 is met; the line for 15 waits for the
    // call after the loop.
    if (st.value(0).toString() != numero) finir();
    numero = st.value(0).toString();
    textes << st.value(1).toString();
  }
  // The last group has no following number to close it.
  finir();
  return lignes;
}

// The holders of a number held more than once, "NOM Prénom (id)" by id.
QString titulaires(const QString& colonne, const QString& condition) {
  // The condition is applied twice, to the rows shown and to the rows counted. A number held by
  // one barcode badge and one badge of another model is therefore no duplicate.
  return S("select i.") + colonne + S(", ") + NomIndividu + S(" || ' (' || i.ID || ')' from INDIVIDU i where ") +
         condition + S(" and i.") + colonne + S(" in (select i.") + colonne + S(" from INDIVIDU i where ") + condition +
         S(" group by i.") + colonne + S(" having count(*) > 1) order by i.") + colonne + S(", i.ID");
}

}  // namespace

QStringList DoublonsBadges(Attachment& att) {
  // One read-only transaction serves all the checks.
  Transaction tr(att, Isolation::ReadOnly);
  bool ensemble = false;
  try {
    // Read here directly, as this function has no TUniciteBadges. A failure leaves the setting
    // off, so the comparison of temporary badges with badges is made.
    ensemble = selectValue(tr, S("select first 1 coalesce(BADGE_TEMPO_AND_BADGE1, 0) from PARAM_APPLI")).toInt() == 1;
  } catch (const std::exception&) {
  }
  QStringList lignes;
  lignes << lignesGroupees(tr, S("Badge %1 attribué à plusieurs individus : %2"),
                           titulaires(S("BADGE"), S("i.BADGE is not null and ") + CodeBarre));
  lignes << lignesGroupees(tr, S("Badge temporaire %1 attribué à plusieurs individus : %2"),
                           titulaires(S("BADGE_TEMPO"), S("i.BADGE_TEMPO > 0")));
  // Distinct badges are counted: the same card twice on badge 2005 is not reported, but on 2005
  // and 2006 it is.
  lignes << lignesGroupees(tr, S("Carte %1 liée à plusieurs badges : %2"),
                           S("select distinct b.BADGE_NUM, b.BADGE from BADGE b where b.BADGE_NUM in (select BADGE_NUM "
                             "from BADGE where coalesce(BADGE_NUM, '') <> '' group by BADGE_NUM having count(distinct "
                             "BADGE) > 1) order by b.BADGE_NUM, b.BADGE"));
  // The individual holding the temporary badge, then those holding it as their badge.
  if (!ensemble)
    lignes << lignesGroupees(
        tr, S("Badge temporaire %1 identique au badge d'un autre individu : %2"),
        S("select t.BADGE_TEMPO, iif(i.ID = t.ID, cast('' as varchar(10)), 'badge de ') || ") + NomIndividu +
            S(" || ' (' || i.ID || ')' from INDIVIDU t join INDIVIDU i on i.ID = t.ID or i.BADGE = t.BADGE_TEMPO "
              "where t.BADGE_TEMPO > 0 and exists(select 1 from INDIVIDU o where o.BADGE = t.BADGE_TEMPO and o.ID <> t.ID) "
              "order by t.BADGE_TEMPO, iif(i.ID = t.ID, 0, 1), i.ID"));
  tr.commit();
  return lignes;
}

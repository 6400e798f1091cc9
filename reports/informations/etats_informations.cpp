/*
 * Builds the SQL text for the information, individual, drink and suspension reports; nothing is
 * executed here. A fixed table describes each information report, and Definition finds an entry by
 * class name for Requete to assemble its select, condition and sort. The other reports have their
 * own builders, which take conditions and sort keys as ready-made SQL fragments. Many sort keys
 * are column positions, so the order of columns in a select and the sort list that goes with it
 * must change together.
 */
#include "reports/informations/etats_informations.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/base/texte_utf8.h"
#include "reports/dm.h"

namespace {
// An index outside the list, -1 included, gives an empty string, so the query simply runs
// unsorted.
QString orderBy(const QList<TTriEtat>& tris, int tri) {
  if (tri < 0 || tri >= tris.size()) return QString();
  return S(" ORDER BY ") + tris[tri].orderBy;
}

// The prestation with its service, its days and up to three opening
// windows: the access rows of the prestation itself (owner kind 1); the
// first window is the lowest HEURE_ACCES id, the second any later one and
// the third any later than the second.
const char* const kPrestations =
    "select prestation.designation PRESTATION, service.designation SERVICE, lundi, mardi, mercredi, jeudi, vendredi, "
    "samedi, dimanche, h1.heure_debut HEURE_DEBUT_1, h1.heure_fin HEURE_FIN_1, h2.heure_debut HEURE_DEBUT_2, "
    "h2.heure_fin HEURE_FIN_2, h3.heure_debut HEURE_DEBUT_3, h3.heure_fin HEURE_FIN_3 from prestation "
    "left join service on service.id=prestation.service "
    "left join acces on acces.prestation=prestation.id and acces.regroupement=1 and acces.valeur=prestation.id "
    "left join heure_acces h1 on h1.acces=acces.id and h1.id=(select min(id) from heure_acces hx where hx.acces=acces.id) "
    "left join heure_acces h2 on h2.acces=acces.id and h2.id>h1.id "
    "left join heure_acces h3 on h3.acces=acces.id and h3.id>h2.id ";

// Each select ends with a space, because Where appends its text directly. Sort keys are positions
// in that entry's select: "2,1" for Aides sorts on the automatic carry-over and then on the name.
QList<TEtatInformation> definitions() {
  QList<TEtatInformation> l;
  auto ajouter = [&](TEtatInformation e) { l.append(std::move(e)); };
  ajouter({S("TFEtatInformationsAides"), S("Aides"), S("AIDES.ID"), S("Aides"), &TDM::CDSOngletAides,
           S("SELECT AIDES.designation as AIDE, AIDES.reportautomatique as REPORT_AUTOMATIQUE FROM AIDES "), S("where "),
           {{S("Aide"), S("1")}, {S("Report automatique"), S("2,1")}}, 0, S("Informations\\Aides")});
  // The only select here that already has a where, hence the joiner "and ": a second "where" would
  // make the query invalid.
  ajouter({S("TFEtatInformationsAutresBourses"), S("Autres bourses"), S("BOURSES_DEF.ID"), S("Autres bourses"),
           &TDM::CDSOngletAutresBourses,
           S("SELECT BOURSES_DEF.designation as BOURSE, BOURSES_DEF.montant as MONTANT, BOURSES_DEF.paye as PAYE, "
             "BOURSES_DEF.reaffect_auto as REAFFECTATION_AUTOMATIQUE FROM BOURSES_DEF where autre_bourse=1 "),
           S("and "), {{S("Bourse"), S("1")}, {S("Valeur"), S("2,1")}}, -1, S("Informations\\AutresBourses")});
  ajouter({S("TFEtatInformationsFrais"), S("Produits annexes"), S("FRAIS.ID"), S("Produits annexes"), &TDM::CDSOngletFrais,
           S("SELECT FRAIS.designation as FRAIS, FRAIS.montant as MONTANT FROM FRAIS "), S("where "),
           {{S("Produits"), S("1")}, {S("Montant"), S("2,1")}}, 0, S("Informations\\Frais")});
  // In SQL, joining text with null gives null, so coalesce is what keeps the name of an account
  // that has no affectation. It then shows as the designation followed by " - ".
  ajouter({S("TFEtatInformationsComptes"), S("Comptes"), S("c.ID"), S("Comptes"), &TDM::CDSOngletCompte,
           S("SELECT c.designation || ") + QuotedStr(u" - ") + S(" || coalesce(c.affectation, ") + QuotedStr(u"") +
               S(") as COMPTE, c.numero as NUMERO FROM COMPTES_INFOS c "),
           S("where "), {{S("Compte"), S("1")}, {S("Numéro"), S("2,1")}}, 0, S("Informations\\Comptes")});
  ajouter({S("TFEtatInformationsReglementsOrganismes"), S("Organismes"), S("ORGANISME_BANCAIRE.ID"), S("Organismes"),
           &TDM::CDSOngletOrganismeBancaire, S("SELECT ORGANISME_BANCAIRE.designation FROM ORGANISME_BANCAIRE "),
           S("where "), {{S("Organisme"), S("1")}}, 0, S("Informations\\Reglements\\OrganismesDomiciliations"), true});
  ajouter({S("TFEtatInformationsReglementsDomiciliations"), S("Domiciliations"), S("VILLE.ID"), S("Domiciliations"),
           &TDM::CDSOngletDomiciliations, S("SELECT VILLE.designation FROM VILLE "), S("where "),
           {{S("Domiciliation"), S("1")}}, 0, S("Informations\\Reglements\\OrganismesDomiciliations"), true});
  // The left join keeps a mode whose type is missing. TYPE is quoted as an alias so that it is
  // read as a plain name.
  ajouter({S("TFEtatInformationsReglementsModes"), S("Modes"), S("MODE_REGLEMENT.ID"), S("Modes"), &TDM::CDSOngletModes,
           S("SELECT MODE_REGLEMENT.designation as MODE, TYPE_REGT.designation as \"TYPE\", MODE_REGLEMENT.recu as RECU, "
             "MODE_REGLEMENT.recu_badge as RECU_BADGE_JETABLE FROM MODE_REGLEMENT "
             "left join TYPE_REGT on TYPE_REGT.id = MODE_REGLEMENT.type_regt "),
           S("where "), {{S("Mode"), S("1")}, {S("Type"), S("2,1")}}, 0, S("Informations\\Reglements\\Modes")});
  ajouter({S("TFEtatInformationsEtablissements"), S("Etablissements"), S("ETABLISSEMENT.ID"), S("Etablissements"),
           &TDM::CDSOngletEtablissements,
           S("SELECT ETABLISSEMENT.designation, ETABLISSEMENT.code, ETABLISSEMENT.numero, ETABLISSEMENT.adresse1, "
             "ETABLISSEMENT.adresse2, ETABLISSEMENT.code_postal, ETABLISSEMENT.ville, ETABLISSEMENT.telephone, "
             "ETABLISSEMENT.telecopie, ETABLISSEMENT.agent_comptable, ETABLISSEMENT.chef_etablissement, "
             "ETABLISSEMENT.organisme_bancaire, ETABLISSEMENT.domiciliation, ETABLISSEMENT.cle_rib as RIB FROM ETABLISSEMENT "),
           S("where "), {{S("Etablissement"), S("1")}}, 0, S("Informations\\Etablissements")});
  // The key "1,2" means prestation then service, the first two columns of kPrestations.
  ajouter({S("TFEtatInformationsPrestations"), S("Prestations"), S("PRESTATION.ID"), S("Prestations"),
           &TDM::CDSOngletPrestations, S(kPrestations), S("where "),
           {{S("Prestation"), S("1,2")}, {S("Service"), S("2,1")}}, 0, S("Informations\\Prestations")});
  // Built as a named variable because countRegime is set by name after the initialiser. The left
  // joins give one row per tariff, so a regime with two tariffs appears twice, and one without any
  // still appears once.
  TEtatInformation regimes{
      S("TFEtatInformationsRegimes"), S("Régimes"), S("REGIME.ID"), S("Régimes"), &TDM::CDSOngletRegime,
      S("SELECT REGIME.designation as REGIME, PRESTATION.designation as PRESTATION, TARIF.forfait_ticket as FORMULE, "
        "TARIF.tarif1 as TARIF1, TARIF.jour1 as JOURS1, TARIF.tarif2 as TARIF2, TARIF.jour2 as JOURS2, "
        "TARIF.tarif3 as TARIF3, TARIF.jour3 as JOURS3, TARIF.prepaiement as PREPAIEMENT, TARIF.nb_jour_sem as NB_JOUR_SEM "
        "FROM REGIME left join TARIF on TARIF.regime = REGIME.id left join PRESTATION on PRESTATION.id = TARIF.prestation "),
      S("where "), {{S("Régime"), S("1,2,3")}}, 0, S("Informations\\Regimes")};
  regimes.countRegime = true;
  ajouter(regimes);
  return l;
}

// Positions in the select of GetSQLIndividus: 1 badge, 2 surname, 3 first name, 4 division, 5
// regime. "4,2,3" thus sorts by division, then by name within it.
const QList<TTriEtat> kTrisIndividus = {
    {S("Nom/Prénom"), S("2,3")}, {S("Badge"), S("1,2,3")}, {S("Division"), S("4,2,3")}, {S("Régime"), S("5,2,3")}};

// These keys are column names, not positions: columns may move in RequeteSuspensions, but the
// names used here must remain. The start and end times follow their dates so that suspensions on
// one day stay in order.
const QList<TTriEtat> kTrisSuspensions = {
    {S("Nom/Prénom"), S("NOM,PRENOM,DEBUT,HEURE_DEBUT,FIN,HEURE_FIN")},
    {S("Badge"), S("BADGE,NOM,PRENOM,DEBUT,HEURE_DEBUT,FIN,HEURE_FIN")},
    {S("Division"), S("DIVISION,NOM,PRENOM,DEBUT,HEURE_DEBUT,FIN,HEURE_FIN")},
    {S("Régime"), S("REGIME,NOM,PRENOM,DEBUT,HEURE_DEBUT,FIN,HEURE_FIN")},
    {S("Service"), S("SERVICE,NOM,PRENOM,DEBUT,HEURE_DEBUT,FIN,HEURE_FIN")},
    {S("Date"), S("DEBUT,HEURE_DEBUT,FIN,HEURE_FIN,NOM,PRENOM")}};
}  // namespace

namespace EtatsInformations {

// Built on the first call and kept until the program ends, so the references handed out here and
// by Definition remain valid.
const QList<TEtatInformation>& Liste() {
  static const QList<TEtatInformation> liste = definitions();
  return liste;
}

// Compares the class name exactly, case included, and throws on an unknown one, so callers never
// receive an empty definition.
const TEtatInformation& Definition(const QString& classe) {
  for (const TEtatInformation& e : Liste())
    if (e.classe == classe) return e;
  throw Error(QStringLiteral("Etat d'informations inconnu : %1").arg(classe));
}

// A blank condition yields nothing at all, without a dangling joiner. "AIDES.ID in (1,2)" becomes
// "where AIDES.ID in (1,2)" for Aides, while the same kind of condition gets "and " for the other
// grants.
QString Where(const TEtatInformation& etat, const QString& condition) {
  return condition.trimmed().isEmpty() ? QString() : etat.joiner + condition;
}

// The condition must stand between the select and the sort; the added space separates them when
// the condition does not end with one.
QString Requete(const TEtatInformation& etat, const QString& condition, int tri) {
  return etat.select + Where(etat, condition) + S(" ") + orderBy(etat.tris, tri);
}

// Expects a complete clause with its "where", as Where returns for the regimes, or an empty
// string. It reads regime alone, so several tariffs do not inflate the number; count on a column
// leaves out null designations.
QString RequeteCountRegime(const QString& where) {
  return S("select count(regime.designation) as COUNT_REGIME from regime ") + where;
}

// Either condition may be blank: two give "where a and b", one gives "where a", none gives no
// where. They are joined without parentheses, so a condition containing "or" must bring its own.
QString RequeteDivisions(const QString& conditionEtablissements, const QString& conditionDivisions) {
  QStringList conditions;
  for (const QString& c : {conditionEtablissements, conditionDivisions})
    if (!c.trimmed().isEmpty()) conditions << c;
  QString where = conditions.join(S(" and "));
  if (!where.isEmpty()) where = S(" where ") + where;
  return S("SELECT DIVISION.designation as DIVISION, ETABLISSEMENT.designation as ETABLISSEMENT, DIVISION.cycle as CYCLE, "
           "DIVISION.primeentree as PRIME_ENTREE, DIVISION.primequalif as PRIME_QUALIFICATION, "
           "DIVISION.primeequip as PRIME_EQUIPEMENT FROM DIVISION "
           "left join ETABLISSEMENT on ETABLISSEMENT.id = DIVISION.etablissement") +
         where + S(" order by DIVISION.designation");
}

// Extra fields are given without a leading comma and come after the seven fixed columns, which
// keeps the positions used by kTrisIndividus unchanged. The text ends after the joins, so the
// caller adds the where and the sort.
QString GetSQLIndividus(const QString& extraFields) {
  // The selection frame and the callers' conditions name the table INDIVIDU:
  // it is not given an alias.
  return S("select INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, d.designation as division,  r.designation as regime, "
           "e.designation etablissement, s.designation as statut ") +
         (extraFields.trimmed().isEmpty() ? QString() : S(" , ") + extraFields) + S(" from INDIVIDU ") +
         S(" left join etablissement e on e.id = INDIVIDU.etablissement ") +
         S(" left join division d on d.id = INDIVIDU.division ") + S(" left join statut s on s.id = INDIVIDU.statut ") +
         S(" left join regime r on r.id = INDIVIDU.regime ");
}

QString GetWhereIndividus(const QString& condition, const QString& conditionSelection) {
  // A condition that is always true lets each later part start with "and", whether or not the
  // others are present.
  QString where = S(" where 1 = 1 ");
  if (!condition.trimmed().isEmpty()) where += S(" and ") + condition;
  // Added as it is: conditionSelection must begin with its own " and " or be empty, unlike
  // condition, which is given bare.
  return where + conditionSelection;
}

const QList<TTriEtat>& TrisIndividus() { return kTrisIndividus; }

// Returns one row per drink, or one per individual with the total when cumul is set. Both forms
// give the same eight columns in the same order, so TrisBoissons can use the same positions for
// either.
QString RequeteBoissons(bool cumul, const QString& conditionSelection, const QString& conditionDates,
                        const QString& orderBy) {
  // Without coalesce, a null first name would make the whole joined name null.
  QString sql = S("select (INDIVIDU.nom  ||") + QuotedStr(u" ") + S("|| coalesce(INDIVIDU.prenom,") + QuotedStr(u"") +
                S(")) as nomprenom, INDIVIDU.badge , ") +
                S(" division.designation division, regime.designation regime, etablissement.designation etablissement,  ");
  // The null day and hour hold positions 6 and 7 in the cumulative form. In the detailed form each
  // row counts as 1, so adding up nombre gives the same total.
  sql += cumul ? S(" null as jour, null as heure, ") + S(" count(passage.boissonAdd) as nombre ")
               : S(" cast(passage.jour as date) jour , cast(passage.heure as time) heure, ") + S(" 1 as nombre ");
  // The inner join drops passages that match no individual, while the left joins keep individuals
  // with no division, regime or establishment.
  sql += S(" from passage  ") + S(" join INDIVIDU on INDIVIDU.id = passage.individu ") +
         S(" left join division  on division.id = INDIVIDU.division ") +
         S(" left join regime  on regime.id = INDIVIDU.regime ") +
         S(" left join etablissement  on etablissement.id = INDIVIDU.etablissement ") + S(" where passage.boissonadd = 1 ");
  // Follows the existing where directly, so it must start with its own " and " or be empty;
  // conditionDates is given bare and gets its "and" here.
  sql += conditionSelection;
  if (!conditionDates.trimmed().isEmpty()) sql += S(" and ") + conditionDates;
  if (cumul)
    // One line per individual: two of one name without badge are not merged.
    sql += S(" group by INDIVIDU.id, INDIVIDU.nom, INDIVIDU.prenom, INDIVIDU.badge,division.designation, regime.designation, "
             "etablissement.designation ");
  // Expects only the keys, without the words ORDER BY, and has to come after the group by.
  if (!orderBy.isEmpty()) sql += S(" ORDER BY ") + orderBy;
  return sql;
}

// Positions refer to RequeteBoissons: 1 name, 2 badge, 3 division, 4 regime, 6 day, 7 hour.
// "3,1,6,7" sorts by division, then name, then time. The chronological sort is offered only for
// the detailed form, since day and hour are null in the other.
QList<TTriEtat> TrisBoissons(bool cumul) {
  QList<TTriEtat> tris = {{S("Nom/prénom"), S("1,6,7")},
                          {S("Badge"), S("2,6,7")},
                          {S("Division"), S("3,1,6,7")},
                          {S("Régime"), S("4,1,6,7")}};
  if (!cumul) tris.append({S("Chronologique"), S("6,7,1")});
  return tris;
}

// Keeps suspensions that overlap the period: they start no later than its end and finish no
// earlier than its start, and a null bound counts as open. One from the 10th to the 20th is kept
// for a period from the 15th to the 31st. The caller must supply both named parameters, and
// conditionsListes must bring its own leading "and".
QString WhereSuspensions(const QString& conditionsListes, const QString& conditionServices) {
  QString where = S("where ((SUSPENSION.debut<=:FIN_PERIODE or SUSPENSION.debut is null) "
                    "and (SUSPENSION.fin>=:DEBUT_PERIODE or SUSPENSION.fin is null))");
  where += conditionsListes;
  // Once services are chosen, suspensions on service 6 still stay in, although
  // RequeteServicesSuspensions does not offer it. The parentheses stop the "or" from bypassing the
  // period and list conditions before it.
  if (!conditionServices.trimmed().isEmpty())
    where += S(" and (SUSPENSION.SERVICE=6 or ") + conditionServices + S(") ");
  return where;
}

// The value of a suspension is read according to regroupement: 2 is a division, 3 a regime and 5
// one individual. Someone suspended both through the division and personally therefore gets two
// rows, told apart by ORIGINE. The "not exists" stands outside the three alternatives, so a
// suspension made inactive for an individual is dropped for that person whichever way it reached
// them, while others keep it.
QString RequeteSuspensions(const QString& where, const QString& orderBy) {
  return S("SELECT INDIVIDU.id AS INDIVIDU, INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, ETABLISSEMENT.code as "
           "ETABLISSEMENT, DIVISION.designation as division, REGIME.designation as regime, STATUT.designation as statut, "
           "SERVICE.designation as service, SUSPENSION.DEBUT as debut, SUSPENSION.FIN as fin, SUSPENSION.HEURE_DEBUT as "
           "heure_debut, SUSPENSION.HEURE_FIN as heure_fin, SUSPENSION.CAUSE as motif, SUSPENSION.regroupement as ORIGINE "
           "FROM INDIVIDU inner join SUSPENSION on ((SUSPENSION.regroupement=2 and SUSPENSION.valeur=INDIVIDU.division)"
           "or (SUSPENSION.regroupement=3 and SUSPENSION.valeur=INDIVIDU.regime)"
           "or (SUSPENSION.regroupement=5 and SUSPENSION.valeur=INDIVIDU.id))"
           "and not exists (select id from suspension_inactif where suspension=suspension.id and individu=individu.id) "
           "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
           "left join DIVISION on DIVISION.id = INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime "
           "left join STATUT on STATUT.id = INDIVIDU.statut left join SERVICE on SERVICE.id = SUSPENSION.service ") +
         where + S(" ") + (orderBy.isEmpty() ? QString() : S(" ORDER BY ") + orderBy);
}

const QList<TTriEtat>& TrisSuspensions() { return kTrisSuspensions; }

QString RequeteServicesSuspensions() {
  // Sorted on the second column, the designation. Ids 0, 2 and 6 are left out of the choice.
  return S("select id, designation from service where id not in (0,2,6) order by 2");
}

}  // namespace EtatsInformations

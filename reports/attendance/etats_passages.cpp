#include "reports/attendance/etats_passages.h"
#include "foundation/common/sql_values.h"
#include "foundation/common/constants.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"

namespace EtatsPassages {
namespace {

QString Ids(const QList<int>& ids) {
  QStringList t;
  for (int id : ids) t << QString::number(id);
  return t.join(QStringLiteral(", "));
}

}  // namespace

void AjouterPeriode(QString& where, Requete& r, const QString& champ, const Periode& p) {
  if (p.debut) {
    where += QStringLiteral(" and ") + champ + QStringLiteral(" >= :DEBUT");
    r.valeurs.append({QStringLiteral("DEBUT"), *p.debut});
  }
  if (p.fin) {
    where += QStringLiteral(" and ") + champ + QStringLiteral(" <= :FIN");
    r.valeurs.append({QStringLiteral("FIN"), *p.fin});
  }
}

void AjouterPeriodeInstant(QString& where, Requete& r, const QString& champ, const Periode& p) {
  if (p.debut) {
    where += QStringLiteral(" and ") + champ + QStringLiteral(" >= :DEBUT");
    r.valeurs.append({QStringLiteral("DEBUT"), QDateTime(*p.debut, QTime(0, 0))});
  }
  if (p.fin) {
    where += QStringLiteral(" and ") + champ + QStringLiteral(" < :FIN");
    r.valeurs.append({QStringLiteral("FIN"), QDateTime(p.fin->addDays(1), QTime(0, 0))});
  }
}

QDateTime Heure1899(const QTime& t) { return QDateTime(QDate(1899, 12, 30), t); }

void AjouterHeures(QString& where, Requete& r, const QString& champ, const Heures& h) {
  if (h.debut) {
    where += QStringLiteral(" and ") + champ + QStringLiteral(" >= :HEURE_DEBUT");
    r.valeurs.append({QStringLiteral("HEURE_DEBUT"), Heure1899(*h.debut)});
  }
  if (h.fin) {
    where += QStringLiteral(" and ") + champ + QStringLiteral(" <= :HEURE_FIN");
    r.valeurs.append({QStringLiteral("HEURE_FIN"), Heure1899(*h.fin)});
  }
}

void AjouterRepas(QString& where, Requete& r, const QString& champ, int repas, const QString& nom) {
  if (repas < 0) return;
  if (repas == 0) {
    where += QStringLiteral(" and ") + champ + QStringLiteral(" is null");
    return;
  }
  where += QStringLiteral(" and ") + champ + QStringLiteral(" = :") + nom;
  r.valeurs.append({nom, repas});
}

QString ConditionsListes(const QStringList& conditions) {
  QString t;
  for (const QString& c : conditions)
    if (!c.trimmed().isEmpty()) t += QStringLiteral(" and ") + c;
  return t;
}

void AjouterIndividuOuListes(QString& where, Requete& r, int individu, const QStringList& conditionsListes) {
  if (individu != 0) {
    where += QStringLiteral(" and INDIVIDU.id = :INDIVIDU");
    r.valeurs.append({QStringLiteral("INDIVIDU"), individu});
  } else {
    where += ConditionsListes(conditionsListes);
  }
}

QString Where(const QString& conditions) {
  return conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.mid(5);
}

const Tri& TriA(const QList<Tri>& tris, int i) { return tris[i >= 0 && i < tris.size() ? i : 0]; }

void Requete::Appliquer(ClientDataSet& ds) const {
  ds.Close();
  ds.SetCommandText(sql);
  for (const auto& [nom, valeur] : valeurs) ds.Params().ParamByName(nom).SetValue(valeur);
}

// ---------------------------------------------------------------- "Passages"

Critere CritereListe(QList<ElementListe>& liste, const QString& conditionNulle) {
  Critere c;
  bool aucunCoche = false, rienCoche = true, toutCoche = true;
  for (const ElementListe& e : liste) {
    rienCoche = rienCoche && !e.coche;
    toutCoche = toutCoche && e.coche;
  }
  if (rienCoche)
    for (ElementListe& e : liste) e.coche = true;
  QStringList libelles;
  for (const ElementListe& e : liste) {
    if (!e.coche) continue;
    libelles << e.libelle;
    if (e.libelle == kAucunListe && e.id == 0) aucunCoche = true;
    else c.ids << QString::number(e.id);
  }
  c.libelle = rienCoche || toutCoche ? QStringLiteral("Tous") : libelles.join(QStringLiteral(", ")) + QLatin1Char('.');
  c.conditionNulle = aucunCoche ? conditionNulle : QString();
  return c;
}

QString CritereIN(const QString& ouverture, const Critere& critere, bool apresAnd) {
  if (critere.ids.isEmpty()) {
    // Only "<Aucun>" checked (or a list without rows): the rows without value.
    const QString nulle = critere.conditionNulle.isEmpty() ? QStringLiteral("1=1") : critere.conditionNulle;
    return (apresAnd ? QStringLiteral("and ") : QString()) + QLatin1Char('(') + nulle + QStringLiteral(") ");
  }
  const QString ids = critere.ids.join(QLatin1Char(','));
  if (!critere.conditionNulle.isEmpty())
    return ouverture + ids + QStringLiteral(") or ") + critere.conditionNulle + QStringLiteral(") ");
  return ouverture + ids + QStringLiteral(")) ");
}

const QList<Tri>& TrisPassages() {
  static const QList<Tri> tris{{S("Chronologique"), S("jour,heure")},
                               {S("Nom/Prénom"), S("nom,prenom")},
                               {S("Badge"), S("individu.badge")},
                               {S("Régime"), S("regime.designation,nom,jour,heure")},
                               {S("Division"), S("division,nom,jour,heure")}};
  return tris;
}

QString TitrePassages(bool refus, bool regularises, int service) {
  if (refus) return S("Refus de passages  ");
  if (regularises) return S("Passages régularisés  ");
  return S("Passages ") + (service > 0 ? GetServiceDesignation(TServices(service)) : QString());
}

QString LibelleLecteurs(const QList<Lecteur>& lecteurs, int lecteursDuService) {
  if (lecteurs.isEmpty()) return S("Aucun");
  if (lecteurs.size() >= lecteursDuService) return S("Tous");
  QStringList noms;
  for (const Lecteur& l : lecteurs) noms << l.designation;
  return noms.join(QStringLiteral(", "));
}

RequetePassages ConstruireRequetePassages(ChoixPassages& choix) {
  RequetePassages r;
  const Critere etabs = CritereListe(choix.etablissements, S("ETABLISSEMENT.id = 0 or ETABLISSEMENT.id is null"));
  const Critere divs = CritereListe(choix.divisions, S("DIVISION.id = 0 or DIVISION.id is null"));
  const Critere regimes = CritereListe(choix.regimes, S("REGIME.id = 0 or REGIME.id is null"));
  const Critere statuts = CritereListe(choix.statuts, S("STATUT.id = 0 or STATUT.id is null"));
  r.libelleEtablissements = etabs.libelle;
  r.libelleDivisions = divs.libelle;
  r.libelleRegimes = regimes.libelle;
  r.libelleStatuts = statuts.libelle;
  r.libelleLecteurs = LibelleLecteurs(choix.lecteurs, choix.lecteursDuService);
  r.tri = TriA(TrisPassages(), choix.tri).first;
  r.titre = TitrePassages(choix.refus, choix.regularises, choix.serviceForme);

  QString q = S(
      "SELECT PASSAGE.badge,INDIVIDU.id,INDIVIDU.nom, INDIVIDU.prenom,PASSAGE.typebadge,PASSAGE.type_passage, "
      "ETABLISSEMENT.code as etab, DIVISION.designation as division, REGIME.designation as regime, "
      "PASSAGE.jour as date_passage, PASSAGE.heure, PASSAGE.MESSAGES ,REPAS.designation as repas, "
      "LECTEUR.designation as lecteur FROM PASSAGE ");
  // The passage's own individual; the badge's holder only for a passage
  // recorded without one (a reassigned badge keeps its old passages).
  q += S("left join INDIVIDU on (INDIVIDU.ID = PASSAGE.INDIVIDU or (PASSAGE.INDIVIDU is null and "
         "INDIVIDU.BADGE = PASSAGE.BADGE)) ");
  q += S("left join ETABLISSEMENT on INDIVIDU.etablissement = ETABLISSEMENT.id ");
  q += S("left join DIVISION on DIVISION.id = INDIVIDU.division ");
  q += S("left join STATUT on STATUT.id = INDIVIDU.statut ");
  q += S("left join REGIME on REGIME.id = INDIVIDU.regime ");
  q += S("left join LECTEUR on PASSAGE.lecteur = LECTEUR.id ");
  q += S("left join REPAS on PASSAGE.idrepas = REPAS.id ");
  q += S("WHERE ");
  q += CritereIN(S("(ETABLISSEMENT.id in ("), etabs, false);
  q += CritereIN(S("and (DIVISION.id in ("), divs, true);
  q += CritereIN(S("and (REGIME.id in ("), regimes, true);
  q += CritereIN(S("and (STATUT.id in ("), statuts, true);
  if (choix.service > 0) q += S(" and PASSAGE.service=") + QString::number(choix.service);
  if (choix.prestation > 0) q += S(" and PASSAGE.prestation=") + QString::number(choix.prestation);
  if (choix.repas == 0) {
    q += choix.tousLesRepas.isEmpty() ? S(" and (REPAS.id is null) ")
                                      : S(" and (REPAS.id in (") + Ids(choix.tousLesRepas) + S(") or REPAS.id is null) ");
  } else {
    q += S(" and REPAS.id in (") + QString::number(choix.repas) + S(") ");
  }
  q += S("and PASSAGE.typebadge in (0,") + QString::number(choix.jetable ? 1 : 0) + QLatin1Char(',') +
       QString::number(choix.ouvre ? 2 : 0) + S(") ");
  AjouterHeures(q, r.requete, S("PASSAGE.heure"), choix.heures);
  AjouterPeriode(q, r.requete, S("PASSAGE.jour"), choix.periode);
  q += choix.refus ? S(" and (PASSAGE.refus>0 and PASSAGE.forced <> 1)")
                   : S(" and ((PASSAGE.refus=0) or (PASSAGE.forced = 1)) ");
  if (choix.regularises) q += S(" and PASSAGE.TYPE_PASSAGE=1");
  if (choix.entreesSorties == 1) q += S(" and LECTEUR.ENTREE=1");
  else if (choix.entreesSorties == 2) q += S(" and LECTEUR.ENTREE=0");
  if (choix.lecteurs.isEmpty()) {
    q += S(" and (LECTEUR.id is null or LECTEUR.id = 0) ");
  } else {
    QList<int> ids;
    for (const Lecteur& l : choix.lecteurs) ids << l.id;
    q += S(" and (LECTEUR.id in (") + Ids(ids) + S(") or LECTEUR.id is null or LECTEUR.id = 0) ");
  }
  q += S("ORDER BY ") + TriA(TrisPassages(), choix.tri).second;
  r.requete.sql = q;
  return r;
}

void RemplirParamReport(ClientDataSet& param, const ChoixPassages& choix, const RequetePassages& r) {
  param.Append();
  param.FieldByName(S("TRI")).SetValue(r.tri);
  param.FieldByName(S("ETABLISSEMENT")).SetValue(r.libelleEtablissements);
  param.FieldByName(S("DIVISION")).SetValue(r.libelleDivisions);
  param.FieldByName(S("REGIME")).SetValue(r.libelleRegimes);
  param.FieldByName(S("STATUT")).SetValue(r.libelleStatuts);
  param.FieldByName(S("DATE_PASSAGE")).SetValue(choix.libellePeriode);
  param.FieldByName(S("HEURE_DEBUT")).SetValue(choix.libelleHeures);
  param.FieldByName(S("REPAS")).SetValue(choix.repasTexte);
  param.FieldByName(S("OUVRE")).SetValue(choix.ouvre);
  param.FieldByName(S("JETABLE")).SetValue(choix.jetable);
  param.FieldByName(S("LECTEUR")).SetValue(r.libelleLecteurs);
  param.FieldByName(S("PRESTATION")).SetValue(choix.prestationTexte);
  param.Post();
}

std::optional<QDateTime> RecupHeures(const QString& texte) {
  const QString t = texte.trimmed();
  for (const char* format : {"H:mm:ss", "H:mm", "HH:mm:ss", "HH:mm"}) {
    const QTime h = QTime::fromString(t, QString::fromLatin1(format));
    if (h.isValid()) return Heure1899(h);
  }
  return std::nullopt;
}

QPair<std::optional<bool>, std::optional<bool>> CombosDuService(int service) {
  if (service == 1) return {true, false};
  if (service == 3) return {false, true};
  return {std::nullopt, std::nullopt};
}

// ---------------------------------------------------------------- "Retards"

const QList<Tri>& TrisTicketRetard() {
  static const QList<Tri> tris{{S("Nom/Prénom"), S("NOM,PRENOM,JOUR")},
                               {S("Badge"), S("BADGE,NOM,PRENOM,JOUR")},
                               {S("Division"), S("DIVISION.designation,NOM,PRENOM,JOUR")},
                               {S("Régime"), S("REGIME.designation,NOM,PRENOM,JOUR")},
                               {S("Date"), S("JOUR,NOM,PRENOM")}};
  return tris;
}

int TriTicketRetardCumul(int tri) { return tri == 4 ? 0 : tri; }

Requete RequeteTicketRetard(const ChoixTicketRetard& choix) {
  Requete r;
  QString where;
  AjouterPeriode(where, r, S("TR.jour"), choix.periode);
  if (!choix.individus.isEmpty()) {
    where += S(" and ") + ConditionIdsEnListes(S("INDIVIDU.id"), choix.individus);
  } else {
    where += ConditionsListes(choix.conditionsListes);
  }
  if (!where.isEmpty()) where = S(" where ") + where.mid(5);
  const QString colonnes = S(
      "SELECT INDIVIDU.nom, INDIVIDU.prenom, INDIVIDU.badge, ETABLISSEMENT.code as ETABLISSEMENT, "
      "DIVISION.designation as division, REGIME.designation as regime, STATUT.designation as statut, ");
  // INDIVIDU is named without alias: the lists' conditions name it so.
  const QString from = S(" FROM TICKET_RETARD TR join INDIVIDU on TR.individu=INDIVIDU.id") + kJointuresIndividu;
  if (!choix.cumul) {
    r.sql = colonnes + S("JOUR, HEURE, 1 as NOMBRE") + from + where + S(" ORDER BY ") +
            TriA(TrisTicketRetard(), choix.tri).second;
  } else {
    QString ordre = TriA(TrisTicketRetard(), TriTicketRetardCumul(choix.tri)).second;
    ordre.remove(ordre.indexOf(S(",JOUR")), 5);
    r.sql = colonnes + S("current_timestamp JOUR, current_timestamp HEURE, count(TR.individu) NOMBRE") + from + where +
            // One line per individual: two of one name without badge are not merged.
            S(" group by INDIVIDU.id,INDIVIDU.nom,INDIVIDU.prenom,INDIVIDU.badge,ETABLISSEMENT.code,DIVISION.designation,"
              "REGIME.designation,STATUT.designation  ORDER BY ") +
            ordre;
  }
  return r;
}

// ---------------------------------------------------------------- "Refus"

QString CaptionRefus(int service) {
  switch (service) {
    case 1: return S("Refus au restaurant");
    case 3: return S("Refus au service accès");
    case 5: return S("Refus") + LibelleALaCafeteria();
    case 7: return S("Refus photocopieur");
    default: return S("Refus");
  }
}

bool RefusAvecRepas(int service) { return service != 3 && service != 7; }

const QList<Tri>& TrisRefus() {
  static const QList<Tri> tris{{S("Nom/prénom"), S("2,3,8,9")}, {S("Badge"), S("1,2,3,8,9")},
                               {S("Division"), S("5,2,3,8,9")},  {S("Régime"), S("6,2,3,8,9")},
                               {S("Repas"), S("10,2,3,8,9")},    {S("Date"), S("8,9,2,3")},
                               {S("Chronologique"), S("8,9,2,3")}};
  return tris;
}

Requete RequeteRefus(int service, const QStringList& conditionsListes, int repas, const Periode& periode, int tri) {
  Requete r;
  QString condition = S(" ") + ConditionsListes(conditionsListes);
  if (RefusAvecRepas(service) && repas == 0) condition += S(" and PASSAGE.idrepas is null");
  else if (RefusAvecRepas(service) && repas > 0) condition += S(" and PASSAGE.idrepas = ") + QString::number(repas);
  AjouterPeriode(condition, r, S("PASSAGE.jour"), periode);
  r.sql = S("SELECT INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code as ETABLISSEMENT, "
            "DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT, PASSAGE.jour JOUR, "
            "PASSAGE.heure HEURE, REPAS.designation REPAS, PASSAGE.messages MESSAGES FROM PASSAGE "
            "left join INDIVIDU on individu.id=passage.individu left join REPAS on repas.id=PASSAGE.idrepas "
            "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
            "left join DIVISION on DIVISION.id = INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime "
            "left join STATUT on STATUT.id = INDIVIDU.statut where PASSAGE.refus>0 and passage.service=:SERVICE") +
          condition + S(" ORDER BY ") + TriA(TrisRefus(), tri).second;
  r.valeurs.prepend({S("SERVICE"), service});
  return r;
}

// ---------------------------------------------------------------- "Limite consommation"

Limite CalculerLimite(std::optional<Money> individu, std::optional<Money> division, std::optional<Money> regime,
                      Money consomme) {
  Limite l;
  l.limiteConso = division.value_or(Money()) + individu.value_or(Money()) + regime.value_or(Money());
  l.reste = l.limiteConso - consomme;
  l.isLimite = l.reste > Money() ? kLimiteNonAtteinte : kLimiteAtteinte;
  return l;
}

Requete RequeteLimiteConso(int annee, const QStringList& conditionsListes) {
  Requete r;
  // INDIVIDU, DIVISION and REGIME are named without alias: the lists'
  // conditions (in the having) name them so.
  r.sql = S(" select INDIVIDU.id as individu, INDIVIDU.limite_conso as LimiteIndividu, DIVISION.LIMITE_CONSO as "
            "LimiteDivision, REGIME.Limite_conso as limiteRegime, sum(pm.consomme) as consomme, INDIVIDU.badge, "
            "INDIVIDU.nom, INDIVIDU.prenom, DIVISION.designation as division, REGIME.designation as regime, "
            "ETABLISSEMENT.code as etablissement from INDIVIDU left join DIVISION on INDIVIDU.division=DIVISION.id "
            "left join REGIME on INDIVIDU.regime=REGIME.id left join ETABLISSEMENT on ETABLISSEMENT.id=INDIVIDU.etablissement "
            "left join porte_monnaie PM on pm.individu=INDIVIDU.id and pm.service=1 and pm.sous_service=2 and "
            "pm.annee=:ANNEE group by INDIVIDU.id, DIVISION.LIMITE_CONSO, REGIME.Limite_conso, INDIVIDU.limite_conso, "
            "INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, DIVISION.designation, REGIME.designation, "
            "ETABLISSEMENT.code, REGIME.ticket, INDIVIDU.ETABLISSEMENT, INDIVIDU.division, INDIVIDU.regime, "
            "INDIVIDU.statut having REGIME.Ticket=1 and (REGIME.Limite_conso<>0 or DIVISION.LIMITE_CONSO<>0 or "
            "INDIVIDU.limite_conso<>0)") +
          ConditionsListes(conditionsListes);
  r.valeurs.append({S("ANNEE"), annee});
  return r;
}

void CreerLignesLimiteConso(ClientDataSet& lignes) {
  lignes.Close();
  auto& d = lignes.FieldDefs();
  d.Clear();
  d.Add(S("individu"), FieldType::Integer);
  for (const char* n : {"LimiteIndividu", "LimiteDivision", "LimiteRegime", "Consomme"})
    d.Add(QString::fromLatin1(n), FieldType::Money, 4);
  d.Add(S("Badge"), FieldType::Integer);
  for (const char* n : {"Nom", "Prenom", "Division", "Regime", "Etablissement"})
    d.Add(QString::fromLatin1(n), FieldType::String, 60);
  d.Add(S("LimiteConso"), FieldType::Money, 4);
  d.Add(S("Reste"), FieldType::Money, 4);
  d.Add(S("IsLimite"), FieldType::String, 30);
  lignes.CreateDataSet();
}

int RemplirLignesLimiteConso(ClientDataSet& source, ClientDataSet& lignes) {
  CreerLignesLimiteConso(lignes);
  auto montant = [&source](const char* champ) -> std::optional<Money> {
    const Field& f = source.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? std::nullopt : std::optional<Money>(f.AsMoney());
  };
  int n = 0;
  for (source.First(); !source.Eof(); source.Next()) {
    const Limite l = CalculerLimite(montant("LimiteIndividu"), montant("LimiteDivision"), montant("LimiteRegime"),
                                    montant("consomme").value_or(Money()));
    lignes.Append();
    lignes.FieldByName(S("individu")).SetValue(source.FieldByName(S("individu")).Value());
    for (const char* c : {"LimiteIndividu", "LimiteDivision", "LimiteRegime", "Consomme", "Badge", "Nom", "Prenom",
                          "Division", "Regime", "Etablissement"})
      lignes.FieldByName(QString::fromLatin1(c)).SetValue(source.FieldByName(QString::fromLatin1(c)).Value());
    // An individual without ticket wallet this year has consumed nothing.
    lignes.FieldByName(S("Consomme")).SetAsMoney(montant("consomme").value_or(Money()));
    lignes.FieldByName(S("LimiteConso")).SetAsMoney(l.limiteConso);
    lignes.FieldByName(S("Reste")).SetAsMoney(l.reste);
    lignes.FieldByName(S("IsLimite")).SetValue(l.isLimite);
    lignes.Post();
    ++n;
  }
  lignes.First();
  return n;
}

const QStringList& Situations() {
  static const QStringList s{S("Tous"), kLimiteAtteinte, kLimiteNonAtteinte};
  return s;
}

void FiltrerSituation(ClientDataSet& lignes, int situation) {
  if (situation <= 0 || situation >= Situations().size()) {
    lignes.SetFiltered(false);
    lignes.SetFilter(QString());
    return;
  }
  lignes.SetFilter(S("islimite='") + Situations()[situation] + QLatin1Char('\''));
  lignes.SetFiltered(true);
}

const QList<Tri>& TrisLimiteConso() {
  static const QList<Tri> tris{{S("Nom/Prénom"), S("NOM;PRENOM")},
                               {S("Badge"), S("BADGE;NOM;PRENOM")},
                               {S("Division"), S("DIVISION;NOM;PRENOM")},
                               {S("Régime"), S("REGIME;NOM;PRENOM")},
                               {S("Situation"), S("islimite;NOM;PRENOM")}};
  return tris;
}

// ---------------------------------------------------------------- "Repas gratuits"

const QList<Tri>& TrisRepasGratuit() {
  static const QList<Tri> tris{{S("Nom/Prénom"), S("NOM,PRENOM")},
                               {S("Badge"), S("INDIVIDU.BADGE,NOM,PRENOM")},
                               {S("Division"), S("DIVISION,NOM,PRENOM")},
                               {S("Régime"), S("INDIVIDU.REGIME,NOM,PRENOM")}};
  return tris;
}

Requete RequeteRepasGratuit(const QDate& jour, const QStringList& conditionsListes, int tri) {
  Requete r;
  r.sql = S("select p.id as passageID,p.jour, p.heure, p.prestation, pr.designation, INDIVIDU.id as individu, "
            "INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, d.designation as division, r.designation as regime, "
            "e.code as etablissement from PASSAGE p join INDIVIDU on p.individu=INDIVIDU.id "
            "join PORTE_MONNAIE pm on p.porte_monnaie=pm.id join PRESTATION pr on p.prestation=pr.id "
            "left join DIVISION d on INDIVIDU.division=d.id left join REGIME r on INDIVIDU.regime=r.id "
            "left join ETABLISSEMENT e on e.id=INDIVIDU.etablissement where (r.Limite_conso<>0 or "
            "d.LIMITE_CONSO<>0 or INDIVIDU.limite_conso<>0) and p.montant=0 and pm.service=1 and pm.sous_service=2 "
            "and (p.refus=0 or p.forced=1) and p.jour=:JOUR") +
          ConditionsListes(conditionsListes) + S(" ORDER BY ") + TriA(TrisRepasGratuit(), tri).second;
  r.valeurs.append({S("JOUR"), jour});
  return r;
}

// ---------------------------------------------------------------- "Calendrier des passages"

const QStringList& MoisCalendrier() {
  static const QStringList mois{S("Janvier"), S("Février"), S("Mars"),      S("Avril"),   S("Mai"),      S("Juin"),
                                S("Juillet"), S("Aout"),    S("Septembre"), S("Octobre"), S("Novembre"), S("Décembre")};
  return mois;
}

const QList<Tri>& TrisCalendrier() {
  static const QList<Tri> tris{{S("Nom/Prénom"), S("2,3")},
                               {S("Badge"), S("1,2,3")},
                               {S("Division"), S("5,2,3")},
                               {S("Régime"), S("6,2,3")}};
  return tris;
}

Requete RequeteCalendrier(int annee, int mois, const QStringList& conditionsListes, int tri) {
  Requete r;
  const QDate debut(annee, qBound(1, mois, 12), 1);
  r.sql = S("SELECT INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code ETABLISSEMENT, "
            "DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT, count(PASSAGE.id) "
            "NOMBRE, PASSAGE.jour JOUR, INDIVIDU.id as INDIVIDU from PASSAGE inner join INDIVIDU on "
            "INDIVIDU.id=PASSAGE.individu left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
            "left join DIVISION on DIVISION.id = INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime "
            "left join STATUT on STATUT.id = INDIVIDU.statut where PASSAGE.jour >= :DEBUT and PASSAGE.jour <= :FIN") +
          ConditionsListes(conditionsListes) +
          S(" and passage.service = 1 and (passage.refus = 0 or passage.forced = 1) group by INDIVIDU.badge,"
            "INDIVIDU.nom,INDIVIDU.prenom,ETABLISSEMENT.code,DIVISION.designation,REGIME.designation,"
            "STATUT.designation,PASSAGE.jour,INDIVIDU.id ORDER BY ") +
          TriA(TrisCalendrier(), tri).second;
  r.valeurs.append({S("DEBUT"), debut});
  r.valeurs.append({S("FIN"), debut.addMonths(1).addDays(-1)});
  return r;
}

QString LibellePeriodeCalendrier(int annee, int mois) {
  return S("Période: ") + MoisCalendrier().value(mois - 1) + QLatin1Char(' ') + QString::number(annee);
}

// ---------------------------------------------------------------- "Présences badges jetables"

QString CaptionBadgesJetables(int reportType) {
  return reportType == 1 ? S("Passages régularisés des badges jetables") : S("Présences badges jetables");
}

const QList<Tri>& TrisBadgesJetables() {
  static const QList<Tri> tris{{S("Badge"), S("1,2,3")},
                               {S("Date"), S("2,1,3")},
                               {S("Chronologique"), S("2,3,1")},
                               {S("Repas"), S("4,2,3")}};
  return tris;
}

Requete RequeteBadgesJetables(int reportType, const Periode& periode, const Heures& heures, int repas, int tri) {
  Requete r;
  QString condition = S("where typebadge=1");
  if (reportType == 1) condition += S(" and type_passage=1");
  condition += S(" and (refus = 0 or forced = 1)");
  AjouterPeriode(condition, r, S("PASSAGE.JOUR"), periode);
  AjouterHeures(condition, r, S("PASSAGE.HEURE"), heures);
  if (repas > 0) condition += S(" and REPAS.id = ") + QString::number(repas);
  r.sql = S("SELECT PASSAGE.badge BADGE, PASSAGE.jour JOUR, PASSAGE.heure HEURE, REPAS.designation REPAS, "
            "PASSAGE.montant MONTANT from PASSAGE inner join REPAS on REPAS.id=PASSAGE.idrepas ") +
          condition + S(" ORDER BY ") + TriA(TrisBadgesJetables(), tri).second;
  return r;
}

}  // namespace EtatsPassages

namespace EtatsPassages {
QString RequeteLecteurs(int service) {
  return service > 0 ? QStringLiteral("select id,designation from LECTEUR where service=") + QString::number(service) +
                           QStringLiteral(" order by designation")
                     : QStringLiteral("select id,designation from LECTEUR where id > 0 order by designation");
}
QString RequetePrestations(int service) {
  return QStringLiteral("SELECT designation,id FROM PRESTATION") +
         (service > 0 ? QStringLiteral(" where service = ") + QString::number(service) : QString()) +
         QStringLiteral(" order by designation");
}
}  // namespace EtatsPassages

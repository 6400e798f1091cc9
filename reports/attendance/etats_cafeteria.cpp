/*
 * Builds the SQL requests, sort choices and amounts behind the cafeteria reports: the statistics
 * per person, the detail list, its summary and the fees. For the statistics, CalculerIndividu runs
 * the collection and consumption requests on one working dataset, splits sales by VAT rate,
 * cumulates them and works the balance back to the end of the period. For the detail list,
 * CalculerLigne derives the amounts from the columns of a row, through calculated fields. Most
 * sort choices are column positions, so they hold only while the SELECT lists keep their order.
 * Bound values are added in the order of their placeholders.
 */
#include "reports/attendance/etats_cafeteria.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/constants.h"
#include "platform/base/errors.h"
#include "platform/base/date_time.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

namespace EtatsCafeteria {
using namespace EtatsPassages;

namespace {

// Begins with "and", so it must follow an existing condition. After a left join the null test also
// matches a sale with no PORTE_MONNAIE row; the consumption requests drop such a sale by their
// equality on PORTE_MONNAIE.service.
const QString kPorteMonnaie = S(" and (PORTE_MONNAIE.sous_service = 2 or PORTE_MONNAIE.sous_service is null) ");

// A refused sale that was not forced sold nothing.
const QString kVendu = S(" and (PASSAGE.refus = 0 or PASSAGE.refus is null or PASSAGE.forced = 1)");

// A missing column and an SQL null both give zero. The null case is ordinary here: a SUM without
// GROUP BY returns one row holding null when nothing matches, as in RequeteConsommationApres.
Money MontantDe(const Field* f) { return f == nullptr || f->IsNull() ? Money() : f->AsMoney(); }

}  // namespace

// Zero means no service was chosen and falls back to 5; other values pass unchanged. The captions,
// the detail list, the summary and the fees go through it, whereas the statistics requests bind
// the service exactly as given.
int Service(int service) { return service == 0 ? 5 : service; }

QString CaptionStatistiques(int service) {
  return Service(service) == 9 ? S("Statistiques foyer") : S("Statistiques ") + LibelleCafeteria();
}

QString CaptionListeDetail(int service) {
  return Service(service) == 9 ? S("Liste détail foyer") : S("Liste détail ") + LibelleCafeteria();
}

QString CaptionForfaits() { return S("Liste des forfaits d'admission ") + LibelleCafeteria(); }

// True when the first column of the first row is above zero. No row, or a request that fails,
// gives false, so the report falls back to its form without VAT. The dataset's previous request is
// replaced, and it is left closed either way.
bool ModeTVA(ClientDataSet& ds, const QString& requete) {
  try {
    ds.Close();
    ds.SetCommandText(requete);
    ds.Open();
    const bool tva = !ds.Eof() && ds.Fields(0).AsInteger() > 0;
    ds.Close();
    return tva;
  } catch (const Error&) {
    ds.Close();
    return false;
  }
}

// ------------------------------------------------ the statistics

const QList<Tri>& TrisStatistiques() {
  // Positions in the SELECT of RequeteIndividusStatistiques: 2 badge, 3 nom, 4 prenom, 6 division,
  // 7 regime, 8 statut. A column inserted before one of these shifts the sorts without any SQL
  // error.
  static const QList<Tri> tris{{S("Nom/Prénom"), S("3,4")},
                               {S("Badge"), S("2")},
                               {S("Division"), S("6,3,4")},
                               {S("Régime"), S("7,3,4")},
                               {S("Statut"), S("8,3,4")}};
  return tris;
}

QString RequeteIndividusStatistiques(const QStringList& conditionsListes, int tri) {
  // The id must keep the alias INDIVIDU: the handler set by DeclarerChampsStatistiques reads that
  // column to know whose figures to ask for.
  return S("SELECT INDIVIDU.id INDIVIDU, INDIVIDU.badge, INDIVIDU.nom, INDIVIDU.prenom, ETABLISSEMENT.code "
           "ETABLISSEMENT, DIVISION.designation division, REGIME.designation regime, STATUT.designation statut "
           "FROM INDIVIDU") +
         kJointuresIndividu + Where(ConditionsListes(conditionsListes)) + S(" ORDER BY ") +
         TriA(TrisStatistiques(), tri).second;
}

// Gives one sum for each value of prelevement, which Encaisse then nets into a single amount.
// Lines marked as suppressed are left out, a null mark counting as not suppressed.
Requete RequeteEncaisse(int individu, int service, const Periode& periode) {
  Requete r;
  QString periodeSql;
  AjouterPeriodeInstant(periodeSql, r, S("FINANCES.date_encaissement"), periode);
  r.sql = S(" SELECT VENTILATION.prelevement PRELEVEMENT, sum(VENTILATION.montant) MONTANT FROM VENTILATION "
            " inner join PORTE_MONNAIE on VENTILATION.porte_monnaie = PORTE_MONNAIE.id "
            " inner join FINANCES on FINANCES.id = VENTILATION.encaissement "
            " WHERE PORTE_MONNAIE.individu = :INDIVIDU and PORTE_MONNAIE.service = :SERVICE") +
          kPorteMonnaie + periodeSql +
          S(" and FINANCES.type_enreg = 1 and coalesce(VENTILATION.SUPPRESSION, 0) = 0 group by VENTILATION.prelevement");
  // Prepending SERVICE and then INDIVIDU leaves INDIVIDU first, SERVICE second and the period's
  // values after them, as the placeholders stand in the text.
  r.valeurs.prepend({S("SERVICE"), service});
  r.valeurs.prepend({S("INDIVIDU"), individu});
  return r;
}

// Without VAT it returns one row a day, already summed. With VAT it returns one row for each VAT
// row of a sale, and repeats the full PASSAGE.montant on each. The sort by day and then by sale id
// is required: LignesConsommation gathers only adjacent rows, and CumulerConsommation counts a day
// when the date changes.
Requete RequeteConsommation(int individu, int service, const Periode& periode, bool tva) {
  Requete r;
  QString periodeSql;
  AjouterPeriode(periodeSql, r, S("PASSAGE.jour"), periode);
  // In VAT mode a sale is read with each of its rates, one row a rate (a
  // sale at two rates has two VAT rows): the rows are gathered per sale
  // (LignesConsommation), a sum per day and rate would count it twice.
  r.sql = (tva ? S("SELECT PASSAGE.id ID, PASSAGE.jour JOUR, PASSAGE.montant CONSOMME, TVA_PASSAGE.taux_tva TAUX_TVA, "
                   "TVA_PASSAGE.MONTANT_HT MONTANT_HT")
               : S("SELECT COUNT(PASSAGE.id) as NBREREPAS, PASSAGE.jour JOUR, SUM(PASSAGE.montant) as CONSOMME")) +
          S(" FROM PASSAGE ") +
          (tva ? S(" left join TVA_PASSAGE on TVA_PASSAGE.passage=PASSAGE.id ") : QString()) +
          S(" left join PORTE_MONNAIE on PASSAGE.porte_monnaie = PORTE_MONNAIE.id "
            " WHERE (PASSAGE.refus = 0 or PASSAGE.refus is null or PASSAGE.forced = 1) "
            " and PORTE_MONNAIE.service = :SERVICE") +
          kPorteMonnaie + periodeSql + S(" and PASSAGE.individu = :INDIVIDU") +
          (tva ? S(" order by PASSAGE.jour, PASSAGE.id, TVA_PASSAGE.taux_tva")
               : S(" group by PASSAGE.jour order by PASSAGE.jour"));
  // SERVICE goes ahead of the period's values and INDIVIDU behind them, because the period
  // condition sits between their two placeholders.
  r.valeurs.prepend({S("SERVICE"), service});
  r.valeurs.append({S("INDIVIDU"), individu});
  return r;
}

// The bound is strict: sales of the given day are excluded. CalculerIndividu passes the last day
// of the period, whose sales already belong to the period.
Requete RequeteConsommationApres(int individu, int service, const QDate& jour) {
  Requete r;
  r.sql = S(" SELECT SUM(PASSAGE.montant) CONSOMME FROM PASSAGE "
            " left join PORTE_MONNAIE on PASSAGE.porte_monnaie = PORTE_MONNAIE.id "
            " WHERE (PASSAGE.refus = 0 or PASSAGE.refus is null or PASSAGE.forced = 1) "
            " and PORTE_MONNAIE.service = :SERVICE") +
          kPorteMonnaie + S(" and PASSAGE.jour > :APRES and PASSAGE.individu = :INDIVIDU");
  r.valeurs = {{S("SERVICE"), service}, {S("APRES"), jour}, {S("INDIVIDU"), individu}};
  return r;
}

// Kind 1 is subtracted and any other kind is added, including the 0 that CalculerIndividu
// substitutes for null. For example, 50.00 under kind 0 and 20.00 under kind 1 give 30.00; an
// empty list gives zero.
Money Encaisse(const QList<QPair<int, Money>>& lignes) {
  Money total;
  for (const auto& [prelevement, montant] : lignes) {
    if (prelevement == 1) total -= montant;
    else total += montant;
  }
  return total;
}

// Turns rows that repeat a sale's full amount into lines whose amounts add up to that sale once.
// Rows of the same sale must be adjacent, otherwise each separate run would count the full amount
// again.
QList<LigneConsommation> LignesConsommation(const QList<LigneTVA>& rangs) {
  QList<LigneConsommation> lignes;
  for (qsizetype i = 0; i < rangs.size();) {
    qsizetype fin = i + 1;
    while (fin < rangs.size() && rangs[fin].passage == rangs[i].passage) ++fin;
    // A sale with a single row keeps its recorded amount, and its rate and amount before tax may
    // be absent. Requests without VAT come through here too, one row a day.
    if (fin - i == 1) {
      lignes.append({rangs[i].jour, rangs[i].montant, rangs[i].taux, rangs[i].montantHT});
    } else {
      // Each rate its amount before tax and its VAT; the last one what
      // remains of the sale.
      Money reste = rangs[i].montant;
      // Take a sale of 16.55 with 10.00 before tax at 5.5 % and 5.00 at 20 %. The first part is
      // 10.00 + 0.55 = 10.55 and the last takes the remainder, 6.00. Giving the last line the
      // remainder keeps the total equal to the sale whatever the rounding of the earlier ones.
      for (qsizetype k = i; k < fin; ++k) {
        const LigneTVA& t = rangs[k];
        const Money ht = t.montantHT.value_or(Money());
        Money part = reste;
        if (k + 1 < fin)
          part = ht + (t.taux ? ht.applyRate(Rate::ratio(*t.taux, Money::fromInt(100)), 2, RoundingMode::HalfEven)
                              : Money());
        reste -= part;
        lignes.append({t.jour, part, t.taux, t.montantHT});
      }
    }
    i = fin;
  }
  return lignes;
}

// Adds to f and totaux without resetting them, so the VAT totals can build up over several
// individuals when the caller passes the same list.
void CumulerConsommation(const QList<LigneConsommation>& lignes, bool tva, FiguresIndividu& f,
                         QList<TotalTVA>& totaux) {
  std::optional<QDate> precedent;
  for (const LigneConsommation& l : lignes) {
    f.consomme += l.consomme;
    // Compares only with the previous line, so the lines must come sorted by day. Several sales on
    // one day, or several rates of one sale, count as one day.
    if (!precedent || *precedent != l.jour) ++f.nbJour;
    precedent = l.jour;
    if (!tva) continue;
    const Money ht = l.montantHT.value_or(Money());
    // A line whose amount before tax is absent or zero counts in full, so consoHT also covers
    // consumption that carries no VAT.
    f.consoHT += ht != Money() ? ht : l.consomme;
    if (!l.taux || *l.taux == Money()) continue;
    auto it = std::find_if(totaux.begin(), totaux.end(), [&](const TotalTVA& t) { return t.taux == *l.taux; });
    // A new rate goes at the end, so rates stay in the order they were first met; VariablesTVA
    // numbers its labels by that order. A line of 6.00 with 5.00 before tax at 20 % adds 1.00 to
    // the total of that rate.
    if (it == totaux.end()) it = totaux.insert(totaux.end(), TotalTVA{*l.taux, Money()});
    it->montant += l.consomme - ht;
  }
}

// Provides three label and amount pairs at most. From the fourth rate on, label and amount are
// appended to the text of MtTVA3, so no rate is lost: with four rates it reads as the third
// amount, then ". Taux à", the fourth rate, " % : " and the fourth amount. Rates that are absent
// produce no variable.
QList<QPair<QString, QString>> VariablesTVA(const QList<TotalTVA>& totaux) {
  QList<QPair<QString, QString>> v;
  QString mt3;
  for (int i = 0; i < totaux.size(); ++i) {
    const QString taux = MontantToStr(totaux[i].taux), montant = MontantToStr(totaux[i].montant);
    if (i < 3) {
      v.append({S("LabelTVA") + QString::number(i + 1), S("Taux à ") + taux + S(" % : ")});
      if (i < 2) v.append({S("MtTVA") + QString::number(i + 1), montant});
      else mt3 = montant;
    } else {
      mt3 += S(". Taux à ") + taux + S(" % : ") + montant;
    }
  }
  if (totaux.size() >= 3) v.append({S("MtTVA3"), mt3});
  return v;
}

// Uses ds as a working dataset for several requests in turn, each closed before the next is
// applied, so it must not be the dataset the report is walking through. Consumption by rate is
// added to totaux, while the returned figures start afresh.
FiguresIndividu CalculerIndividu(ClientDataSet& ds, int individu, int service, const Periode& periode, bool tva,
                                 QList<TotalTVA>& totaux, const std::function<Money(int, int)>& soldeCourant,
                                 const QDate& aujourdhui) {
  FiguresIndividu f;
  auto encaisse = [&](const Periode& p) {
    RequeteEncaisse(individu, service, p).Appliquer(ds);
    ds.Open();
    QList<QPair<int, Money>> lignes;
    for (; !ds.Eof(); ds.Next()) {
      const Field& pr = ds.FieldByName(S("PRELEVEMENT"));
      lignes.append({pr.IsNull() ? 0 : pr.AsInteger(), MontantDe(ds.FindField(S("MONTANT")))});
    }
    ds.Close();
    return Encaisse(lignes);
  };
  f.encaisse = encaisse(periode);

  RequeteConsommation(individu, service, periode, tva).Appliquer(ds);
  ds.Open();
  QList<LigneTVA> rangs;
  for (; !ds.Eof(); ds.Next()) {
    LigneTVA l;
    // Without VAT the rows carry no sale id. The row's index serves instead, so no two rows share
    // a number and LignesConsommation keeps each day as its own line.
    l.passage = tva ? ds.FieldByName(S("ID")).AsInteger() : int(rangs.size());
    l.jour = ds.FieldByName(S("JOUR")).AsDateTime().toQDate();
    l.montant = MontantDe(ds.FindField(S("CONSOMME")));
    if (tva) {
      const Field& t = ds.FieldByName(S("TAUX_TVA"));
      if (!t.IsNull()) l.taux = t.AsMoney();
      const Field& ht = ds.FieldByName(S("MONTANT_HT"));
      if (!ht.IsNull()) l.montantHT = ht.AsMoney();
    }
    rangs.append(l);
  }
  ds.Close();
  CumulerConsommation(LignesConsommation(rangs), tva, f, totaux);

  // The callback gives the balance as it stands now; an empty callback counts as zero. With no end
  // date, or an end date of today, this is already the wanted balance.
  f.solde = soldeCourant ? soldeCourant(individu, service) : Money();
  // Rolls the current balance back to the end of the period by undoing later movements:
  // collections are taken off and consumption is put back. A balance of 50.00 with 30.00 collected
  // and 12.00 consumed since gives 50.00 - 30.00 + 12.00 = 32.00.
  if (periode.fin && *periode.fin != aujourdhui) {
    Periode apres;
    // Starts the day after the end, with no upper bound, to cover the same days as the strict
    // comparison in RequeteConsommationApres.
    apres.debut = periode.fin->addDays(1);
    f.solde -= encaisse(apres);
    Money consommeApres;
    try {
      RequeteConsommationApres(individu, service, *periode.fin).Appliquer(ds);
      ds.Open();
      if (!ds.Eof()) consommeApres = ArrondiMonetaire(MontantDe(ds.FindField(S("CONSOMME"))));
      ds.Close();
    } catch (const Error&) {
      ds.Close();
      // If this request fails, later consumption counts as zero. The reset matters because the
      // error may come after the amount was assigned.
      consommeApres = Money();
    }
    f.solde += consommeApres;
  }
  return f;
}

// The handler keeps its own copy of the callback, so whatever that callback refers to must live as
// long as the handler stays on the dataset. The callback is called once per calculation and its
// result fills the five fields, since computing the figures may take several requests.
void DeclarerChampsStatistiques(DataSet& ds, const std::function<FiguresIndividu(int)>& figures) {
  ds.Close();
  ds.ClearDeclaredFields();
  ds.AddField(S("consomme"), FieldType::Money, 0, FieldKind::Calculated);
  ds.AddField(S("solde"), FieldType::Money, 0, FieldKind::Calculated);
  ds.AddField(S("ConsoHT"), FieldType::Money, 0, FieldKind::Calculated);
  ds.AddField(S("Encaisse"), FieldType::Money, 0, FieldKind::Calculated);
  ds.AddField(S("NbJour"), FieldType::Integer, 0, FieldKind::Calculated);
  ds.OnCalcFields = [figures](DataSet& d) {
    const FiguresIndividu f = figures(d.FieldByName(S("INDIVIDU")).AsInteger());
    d.FieldByName(S("consomme")).SetAsMoney(f.consomme);
    d.FieldByName(S("solde")).SetAsMoney(f.solde);
    d.FieldByName(S("ConsoHT")).SetAsMoney(f.consoHT);
    d.FieldByName(S("Encaisse")).SetAsMoney(f.encaisse);
    d.FieldByName(S("NbJour")).SetValue(f.nbJour);
  };
}

// ------------------------------------------------ the detail list and the summary

const QList<Tri>& TrisListeDetail() {
  // Positions in the SELECT of RequeteListeDetail: 1 badge, 2 nom, 3 prenom, 5 division, 6 regime,
  // 8 repas, 9 famille, 10 plat, 13 jour, 14 heure, 15 lecteur. TrisForfaits reuses the first
  // seven entries, so both requests must agree on positions 1 to 14.
  static const QList<Tri> tris{{S("Nom/prénom"), S("2,3,1,13,14,9,10")},  {S("Badge"), S("1,2,3,13,14,9,10")},
                               {S("Division"), S("5,2,3,1,13,14,9,10")}, {S("Régime"), S("6,2,3,1,13,14,9,10")},
                               {S("Repas"), S("8,2,3,1,13,14,9,10")},    {S("Chronologique"), S("13,14,2,3,1,9,10")},
                               {S("Famille article"), S("9,10,2,3,1,13,14")}, {S("Caisse"), S("15,2,3,13,14,9,10")}};
  return tris;
}

namespace {
// The conditions common to the detail list, the summary and the fees:
// the picked individual or the lists (and the tills when given); the meal,
// the period and the hours on the given columns.
QString Conditions(const ChoixDetail& c, Requete& r, bool lecteurs, const QString& repas, const QString& jour,
                   const QString& heure) {
  QString w;
  AjouterIndividuOuListes(w, r, c.individu, c.conditionsListes);
  // The tills restrict only a selection by lists; once an individual is picked, that person's
  // sales at every till are wanted. A blank condition must be skipped, as a bare "and" would break
  // the SQL.
  if (c.individu == 0 && lecteurs && !c.conditionLecteurs.trimmed().isEmpty()) w += S(" and ") + c.conditionLecteurs;
  AjouterRepas(w, r, repas, c.repas);
  AjouterPeriode(w, r, jour, c.periode);
  AjouterHeures(w, r, heure, c.heures);
  return w;
}
}  // namespace

Requete RequeteListeDetail(const ChoixDetail& c) {
  Requete r;
  QString w = Conditions(c, r, true, S("REPAS.id"), S("PASSAGE.jour"), S("PASSAGE.heure"));
  w += S(" and PASSAGE.service = :SERVICE") + kVendu;
  // Appended after the values added by Conditions, because the service placeholder comes last in
  // the WHERE clause.
  r.valeurs.append({S("SERVICE"), Service(c.service)});
  // The left join on CFDETAIL keeps a sale that has no article as one row with a null MONTANTTTC,
  // which CalculerLigne can replace with montantpassage. The meal is found from the hour of the
  // sale, so one outside every range has no meal. TAUX_TVA is selected in both modes, as a
  // constant zero without VAT.
  r.sql = S("SELECT INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code as "
            "ETABLISSEMENT, DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT, "
            "REPAS.designation REPAS, famille_article.designation  FAMILLE, CFDETAIL.designationarticle ||' '||"
            "cast((CFDETAIL.quantite*CFDETAIL.prixunitaire) as numeric(8,2)) PLAT, CFDETAIL.quantite NOMBRE, "
            "CFDETAIL.quantite*CFDETAIL.prixunitaire MONTANTTTC, PASSAGE.jour JOUR, PASSAGE.heure HEURE, "
            "lecteur.designation lecteur ") +
          (c.tva ? S(",TVA_PASSAGE.TAUX_TVA, (select sum(t.MONTANT_HT) from TVA_PASSAGE t where t.PASSAGE = PASSAGE.ID) "
                     "MONTANTHTPASSAGE ")
                 : S(" ,cast(0.00 as numeric(4,2)) as  TAUX_TVA ")) +
          S(",PASSAGE.montant as montantpassage, PASSAGE.TYPE_PASSAGE  FROM INDIVIDU "
            "inner join PASSAGE on PASSAGE.individu=individu.id ") +
          // The rate of a sale at one rate; a sale at several rates (a VAT
          // row each) would repeat each article once a rate: its lines take
          // no rate and their share of the sale's amount before tax.
          (c.tva ? S("left join TVA_PASSAGE on TVA_PASSAGE.PASSAGE=PASSAGE.ID and (select count(*) from TVA_PASSAGE t "
                     "where t.PASSAGE = PASSAGE.ID) = 1 ")
                 : QString()) +
          S("left join lecteur on lecteur.id=PASSAGE.lecteur  left join CFDETAIL on CFDETAIL.idpassage=PASSAGE.id  "
            "left join FAMILLE_ARTICLE on famille_article.id=cfdetail.famillearticle  "
            "left join REPAS on PASSAGE.heure between REPAS.heure_debut and REPAS.heure_fin") +
          kJointuresIndividu + Where(w) + S(" ORDER BY ") + TriA(TrisListeDetail(), c.tri).second;
  return r;
}

const QList<Tri>& TrisBilanDetail() {
  // Columns: 1 division, 2 regime, 3 repas, 4 famille, 5 plat, 6 nombre, 7 montant, 8 lecteur.
  static const QList<Tri> tris{{S("Division"), S("1,2,3,8,4,5")},
                               {S("Régime"), S("2,1,3,8,4,5")},
                               {S("Repas"), S("3,1,2,8,4,5")},
                               {S("Famille article"), S("4,5,1,2,3,8")},
                               {S("Caisse"), S("8,1,2,3,4,5")}};
  return tris;
}

Requete RequeteBilanDetail(const ChoixDetail& c) {
  Requete r;
  // The service too: with every till ticked the tills' list restricts nothing.
  const QString w = Conditions(c, r, true, S("REPAS.id"), S("PASSAGE.jour"), S("PASSAGE.heure")) +
                    S(" and PASSAGE.service = :SERVICE") + kVendu;
  r.valeurs.append({S("SERVICE"), Service(c.service)});
  // Grouping is by designation, not by id: two articles with the same name in the same family fall
  // into one row. The ORDER BY positions refer to this SELECT, whose order differs from that of
  // the detail list.
  r.sql = S("SELECT DIVISION.designation division, REGIME.designation regime, REPAS.designation repas, "
            "famille_article.designation FAMILLE, CFDETAIL.designationarticle PLAT, sum(CFDETAIL.quantite) NOMBRE, "
            "sum(CFDETAIL.quantite*CFDETAIL.prixunitaire) MONTANT, lecteur.designation lecteur FROM INDIVIDU "
            "inner join PASSAGE on PASSAGE.individu=individu.id left join lecteur on lecteur.id=PASSAGE.lecteur  "
            "left join CFDETAIL on CFDETAIL.idpassage=PASSAGE.id  "
            "left join FAMILLE_ARTICLE on famille_article.id=cfdetail.famillearticle  "
            "left join REPAS on PASSAGE.heure between REPAS.heure_debut and REPAS.heure_fin "
            "left join DIVISION on DIVISION.id = INDIVIDU.division left join REGIME on REGIME.id = INDIVIDU.regime "
            "left join ETABLISSEMENT on ETABLISSEMENT.id = INDIVIDU.etablissement "
            "left join STATUT on STATUT.id = INDIVIDU.statut") +
          Where(w) +
          S(" group by DIVISION.designation,REGIME.designation,REPAS.designation,"
            "lecteur.designation,famille_article.designation,CFDETAIL.designationarticle ORDER BY ") +
          TriA(TrisBilanDetail(), c.tri).second;
  return r;
}

const QList<Tri>& TrisForfaits() {
  static const QList<Tri> tris = [] {
    // The first seven sorts of the detail list fit the fees, whose columns 1 to 14 follow the same
    // order. The eighth, by till, is left out because it uses column 15, which the fees request
    // does not select.
    QList<Tri> t = TrisListeDetail().mid(0, 7);
    // Index 6 is the family sort, relabelled for this list. Reordering TrisListeDetail would
    // rename the wrong entry.
    t[6].first = S("Famille de plats");
    return t;
  }();
  return tris;
}

Requete RequeteForfaits(const ChoixDetail& c) {
  Requete r;
  QString w = Conditions(c, r, false, S("R_PASSAGE_CAFETERIA.repas"), S("R_PASSAGE_CAFETERIA.jour"),
                         S("R_PASSAGE_CAFETERIA.HEURE"));
  w += S(" and R_PASSAGE_CAFETERIA.FAMILLE = 'Forfait'");
  // Here the service is an argument of R_PASSAGE_CAFETERIA in the FROM clause, ahead of the WHERE
  // conditions, so its value must come first.
  r.valeurs.prepend({S("SERVICE"), Service(c.service)});
  // Column 12 is the amount and sorts first; the chosen sort only orders rows of equal amount.
  r.sql = S("SELECT INDIVIDU.badge BADGE, INDIVIDU.nom NOM, INDIVIDU.prenom PRENOM, ETABLISSEMENT.code as "
            "ETABLISSEMENT, DIVISION.designation DIVISION, REGIME.designation REGIME, STATUT.designation STATUT, "
            "REPAS.designation REPAS, R_PASSAGE_CAFETERIA.famille FAMILLE, R_PASSAGE_CAFETERIA.article ||' '||"
            "cast(R_PASSAGE_CAFETERIA.montant as numeric(8,2)) PLAT, R_PASSAGE_CAFETERIA.nombre NOMBRE, "
            "R_PASSAGE_CAFETERIA.montant MONTANT, R_PASSAGE_CAFETERIA.jour JOUR, R_PASSAGE_CAFETERIA.heure HEURE "
            "FROM INDIVIDU inner join R_PASSAGE_CAFETERIA(:SERVICE) on R_PASSAGE_CAFETERIA.individu=individu.id "
            "left join REPAS on repas.id=R_PASSAGE_CAFETERIA.repas") +
          kJointuresIndividu + Where(w) + S(" ORDER by 12,") + TriA(TrisForfaits(), c.tri).second;
  return r;
}

// Splits one article line into its amount, its amount before tax and its VAT. VAT is the
// difference of the two rounded amounts, so the three always agree on the printed line.
MontantsLigne CalculerLigne(Money montantTTC, Money montantPassage, int typePassage, Money taux, bool tva,
                            std::optional<Money> htPlusieursTaux) {
  // A sale of type 1 whose article amount is zero or absent takes the amount of the whole sale.
  const Money a = typePassage == 1 && montantTTC == Money() ? montantPassage : montantTTC;
  MontantsLigne m;
  m.montant = a.round(2);
  if (!tva) return m;
  // With several rates the line takes its share of the sale's amount before tax: 4.00 in a sale of
  // 16.00 with 14.00 before tax gives 3.50, hence 0.50 of VAT. The test for zero avoids dividing
  // by an empty sale. Otherwise the rate is taken out of the amount: 12.00 at 20 % gives 12.00 x
  // 100 / 120 = 10.00.
  if (htPlusieursTaux && montantPassage != Money())
    m.montantHT = a.applyRate(Rate::ratio(*htPlusieursTaux, montantPassage), 2, RoundingMode::HalfEven);
  else
    m.montantHT = taux == Money()
                      ? a.round(2)
                      : a.applyRate(Rate::ratio(Money::fromInt(100), Money::fromInt(100) + taux), 2, RoundingMode::HalfEven);
  m.montantTVA = (m.montant - m.montantHT).round(2);
  return m;
}

// The flag should match the one used for RequeteListeDetail, which selects the VAT columns only
// when it is set. The request calls its own amount MONTANTTTC, leaving the name MONTANT to the
// calculated field.
void DeclarerChampsListeDetail(DataSet& ds, bool tva) {
  ds.Close();
  ds.ClearDeclaredFields();
  ds.AddField(S("MONTANT"), FieldType::Money, 0, FieldKind::Calculated);
  ds.AddField(S("MONTANTHT"), FieldType::Money, 0, FieldKind::Calculated);
  ds.AddField(S("MONTANTTVA"), FieldType::Money, 0, FieldKind::Calculated);
  ds.OnCalcFields = [tva](DataSet& d) {
    const Field* type = d.FindField(S("TYPE_PASSAGE"));
    // A sale at several rates: no rate joined, its amount before tax read.
    const Field* taux = d.FindField(S("TAUX_TVA"));
    const Field* htPassage = d.FindField(S("MONTANTHTPASSAGE"));
    // Set only when the row has no rate but its sale has an amount before tax. A sale with no VAT
    // row has neither, so it goes on with a zero rate: its amount before tax equals its amount and
    // its VAT is zero.
    std::optional<Money> htPlusieursTaux;
    if ((taux == nullptr || taux->IsNull()) && htPassage != nullptr && !htPassage->IsNull())
      htPlusieursTaux = htPassage->AsMoney();
    const MontantsLigne m =
        CalculerLigne(MontantDe(d.FindField(S("MONTANTTTC"))), MontantDe(d.FindField(S("montantpassage"))),
                      type == nullptr || type->IsNull() ? 0 : type->AsInteger(), MontantDe(taux), tva,
                      htPlusieursTaux);
    d.FieldByName(S("MONTANT")).SetAsMoney(m.montant);
    d.FieldByName(S("MONTANTHT")).SetAsMoney(m.montantHT);
    d.FieldByName(S("MONTANTTVA")).SetAsMoney(m.montantTVA);
  };
}

const QList<Tri>& TrisPrestationCafet() {
  // These sorts name columns rather than positions, so a request using them must define the
  // aliases T, F and P.
  static const QList<Tri> tris{{S("Plat"), S("T.LABEL")},
                               {S("Famille"), S("F.DESIGNATION,T.LABEL")},
                               {S("Prix"), S("T.PRICE,T.LABEL")},
                               {S("Prestation"), S("P.DESIGNATION,T.LABEL")},
                               {S("Prestation/Touche"), S("P.DESIGNATION,T.KEYB")}};
  return tris;
}

}  // namespace EtatsCafeteria

/*
 * Loads, saves and repairs the photocopier account of one individual. Charger reads the wallet and
 * the tariffs of his regime in one transaction, then runs the counter procedure once per tariff,
 * each in a transaction of its own, and leaves the results in public fields for the caller to
 * edit. Enregistrer writes those fields back in the caller's transaction and relies on the
 * Individu, IdPM and flag copies that Charger left, so loading comes first. If the procedure
 * fails, Charger can offer to merge duplicate counters and then tries that tariff again.
 */
#include "terminals/passages/photocopieur_indiv.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/unites_payables.h"
#include "foundation/data/sans_triggers.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {
// A missing column and a null both read as 0, so the caller cannot tell them from a stored zero.
int entier(Statement &st, const char *colonne) {
  const int i = st.columnIndex(S(colonne));
  return i < 0 || st.isNull(i) ? 0 : st.value(i).toInt();
}
Money montant(Statement &st, const char *colonne) {
  const int i = st.columnIndex(S(colonne));
  return i < 0 || st.isNull(i) ? Money() : st.value(i).value<Money>();
}

// The tariffs are copied out of the query so that its transaction can end before the procedure is
// run for each of them.
struct Tarif {
  int tarif, prestation;
  QString designation;
};
} // namespace

TPhotocopieurIndiv::TPhotocopieurIndiv(SqlConnection *connexion)
    : connexion_(connexion) {}

int TPhotocopieurIndiv::PayantRestant(Money solde, Money tarifUnitaire) {
  return UnitesPayables(solde, tarifUnitaire);
}

void TPhotocopieurIndiv::Charger(int individu) {
  Individu = individu;
  SoldeNegatif = false;
  Utilise = false;
  GratuitesModifiees = false;
  Compteurs.clear();
  // The lookup that creates nothing is preferred, so that merely showing an individual does not
  // make a wallet. Without either callback the id is 0.
  IdPM = TrouverIdPorteMonnaie ? TrouverIdPorteMonnaie(individu) : IdPorteMonnaie ? IdPorteMonnaie(individu) : 0;
  QList<Tarif> tarifs;
  {
    WriteGuard g(*connexion_);
    Transaction &tr = g.transaction();
    {
      Statement pm(tr, S("select * from PORTE_MONNAIE where ID = ?"));
      pm.setParam(0, IdPM);
      pm.open();
      // No wallet row is not an error: the amounts become zero and the flags false.
      const bool trouve = pm.next();
      SoldeAnterieur = trouve ? montant(pm, "SOLDE_ANTERIEUR") : Money();
      Paye = trouve ? montant(pm, "PAYE") : Money();
      Consomme = trouve ? montant(pm, "CONSOMME") : Money();
      SoldeCloture = trouve ? montant(pm, "SOLDECLOTURER") : Money();
      RespectRegime = trouve && entier(pm, "RESPECT_REGIME") == 1;
      Prepaiement = trouve && entier(pm, "PREPAIEMENT") == 1;
      Prelevement = trouve && entier(pm, "PRELEVEMENT") == 1;
      // Enregistrer compares the flags with these copies to decide whether the wallet must be
      // written.
      RespectRegimeLu = RespectRegime;
      PrepaiementLu = Prepaiement;
      PrelevementLu = Prelevement;
      pm.close();
      // An individual without a regime matches no tariff. The order by ID keeps the counters, and
      // so the rows shown, in the same order from one load to the next.
      Statement t(tr,
                  S("select T.ID as tarif, p.ID as prestation, P.designation "
                    "as prestationdes"
                    " from TARIF T, PRESTATION P, INDIVIDU i where  p.service "
                    "= 7 and i.regime = t.regime"
                    " and  p.id = t.prestation and i.id = ? order by T.ID"));
      t.setParam(0, individu);
      t.open();
      while (t.next())
        tarifs.append({entier(t, "TARIF"), entier(t, "PRESTATION"),
                       t.value(2).toString()});
      t.close();
    }
    g.commit();
  }
  // The single-wallet balance, when there is one, serves only to work out the copies still
  // payable; SoldeNegatif and the Utilise fallback below keep to the wallet's own balance.
  const std::optional<Money> unique =
      SoldeServiceUnique ? SoldeServiceUnique(individu) : std::nullopt;
  const Money solde = unique ? *unique : SoldeCloture;
  for (const Tarif &tarif : tarifs) {
    Utilise = true;
    // The rows are gathered in a local list and reach Compteurs only once the whole read has
    // succeeded, so a failure halfway leaves no partial rows and the second try cannot double
    // them.
    const auto lire = [&] {
      QList<TCompteurPhotocopie> lignes;
      WriteGuard g(*connexion_);
      {
        Statement st(g.transaction(),
                     S("select * from R_PHOTOCOPIEUR_INDIV(?, ?)"));
        st.setParam(0, individu);
        st.setParam(1, tarif.tarif);
        st.open();
        while (st.next()) {
          TCompteurPhotocopie c;
          c.ID = entier(st, "ID");
          c.INDIVIDU = entier(st, "INDIVIDU");
          c.TARIF = entier(st, "TARIF");
          c.GRATUITES = entier(st, "GRATUITES");
          c.CONSOMMES = entier(st, "CONSOMMES");
          c.MONTANTCONSO = montant(st, "MONTANTCONSO");
          c.TARIFUNITAIRE = montant(st, "TARIFUNITAIRE");
          c.GRATUITTARIF = entier(st, "GRATUITTARIF");
          c.GRATUITTOTAL = entier(st, "GRATUITTOTAL");
          c.GRATUITCONSO = entier(st, "GRATUITCONSO");
          c.GRATUITRESTANT = entier(st, "GRATUITRESTANT");
          c.PAYANTCONSO = entier(st, "PAYANTCONSO");
          c.PRESTATION = tarif.prestation;
          c.PRESTATIONDES = tarif.designation;
          // Each tariff is measured against the whole balance, which is not shared out between
          // them: with 1.00 left, a price of 0.30 shows 3 copies and another of 0.50 shows 2, as
          // alternatives.
          c.PayantRestant = PayantRestant(solde, c.TARIFUNITAIRE);
          lignes.append(c);
        }
        st.close();
      }
      g.commit();
      return lignes;
    };
    try {
      Compteurs += lire();
    } catch (const Error &e) {
      // Without the callback, or if the answer is no, this tariff adds no rows and the load goes
      // on with the next one.
      if (DemanderReparation &&
          DemanderReparation(S("Erreur :") + e.message() + S("\r") +
                             S("Voulez vous executer la réparation ?"))) {
        ReparerPhotocopieurIndiv(*connexion_);
        if (Informer)
          Informer(S("Problème corrigé"));
        // This second try is outside the try block, so an error here leaves Charger and reaches
        // the caller.
        Compteurs += lire();
      }
    }
  }
  SoldeNegatif = SoldeCloture.sign() < 0;
  // Without a tariff the account still counts as used if money was paid, consumed or left over; a
  // negative balance alone does not make it so.
  if (tarifs.isEmpty())
    Utilise = Paye.sign() > 0 || SoldeCloture.sign() > 0 || Consomme.sign() > 0;
}

void TPhotocopieurIndiv::Enregistrer(Transaction &tr) {
  if (GratuitesModifiees && !Compteurs.isEmpty()) {
    // One edit marks the whole set, so every counter's free copies are written, not only the
    // changed one. IdCompteur may have to create the row; without that callback the ID read by
    // Charger is used, and a row with no id is skipped.
    for (const TCompteurPhotocopie &c : Compteurs) {
      const int id = IdCompteur ? IdCompteur(Individu, c.PRESTATION) : c.ID;
      if (id > 0)
        executeSql(
            tr, S("update PHOTOCOPIEUR_INDIV set GRATUITES = ? where ID = ?"),
            {c.GRATUITES, id});
    }
  }
  // Written only when changed; a missing wallet is then made.
  if (RespectRegime == RespectRegimeLu && Prepaiement == PrepaiementLu && Prelevement == PrelevementLu) return;
  // Reached only when a flag has changed, so this is where a wallet that was merely looked up is
  // created. If there is still no id, the flags are not written.
  if (IdPM <= 0 && IdPorteMonnaie) IdPM = IdPorteMonnaie(Individu);
  if (IdPM > 0)
    executeSql(tr,
               S("update PORTE_MONNAIE set RESPECT_REGIME = ?, PREPAIEMENT = "
                 "?, PRELEVEMENT = ? where ID = ?"),
               {RespectRegime ? 1 : 0, Prepaiement ? 1 : 0, Prelevement ? 1 : 0,
                IdPM});
}

int TPhotocopieurIndiv::ReparerPhotocopieurIndiv(SqlConnection &connexion) {
  WriteGuard g(connexion);
  Transaction &tr = g.transaction();
  struct Groupe {
    int individu, prestation;
  };
  // The groups are read to the end before any merge, because the merges change the table this
  // query reads.
  QList<Groupe> groupes;
  {
    Statement st(tr, S("select individu, prestation from PHOTOCOPIEUR_INDIV "
                       "group by individu, prestation"
                       " having count(individu) > 1"));
    st.open();
    while (st.next())
      groupes.append({st.value(0).toInt(), st.value(1).toInt()});
  }
  for (const Groupe &gr : groupes) {
    QList<int> ids;
    int gratuites = 0, gratuitConso = 0, payantConso = 0;
    Money montantConso;
    {
      // Ordered by ID, so the oldest id of the group is the one kept and its duplicates follow.
      Statement st(tr, S("select ID, GRATUITES, GRATUITCONSO, PAYANTCONSO, "
                         "MONTANTCONSO from PHOTOCOPIEUR_INDIV"
                         " where individu = ? and prestation = ? order by ID"));
      st.setParam(0, gr.individu);
      st.setParam(1, gr.prestation);
      st.open();
      while (st.next()) {
        ids << st.value(0).toInt();
        gratuites += entier(st, "GRATUITES");
        gratuitConso += entier(st, "GRATUITCONSO");
        payantConso += entier(st, "PAYANTCONSO");
        montantConso += montant(st, "MONTANTCONSO");
      }
    }
    // Rows are looked up again by equality, which a null prestation never meets, so a group can
    // come back with fewer rows than were counted. With under two there is nothing to merge, and
    // takeFirst needs at least one.
    if (ids.size() < 2)
      continue;
    const int garde = ids.takeFirst();
    // The kept row's totals already count every passage: the links move
    // without the triggers that would count them again.
    SansTriggers sans(tr);
    // The sums replace the kept row's values and already include them: free copies of 10 and 5
    // leave 15.
    executeSql(tr,
               S("update PHOTOCOPIEUR_INDIV set GRATUITES = ?, GRATUITCONSO = "
                 "?, PAYANTCONSO = ?,"
                 " MONTANTCONSO = ? where ID = ?"),
               {gratuites, gratuitConso, payantConso,
                QVariant::fromValue(montantConso), garde});
    // The passages move before their old counter is deleted, so none is left pointing at a row
    // that is gone. With ids 7 and 9, the passages of 9 go to 7 and then 9 is removed.
    for (int id : ids) {
      executeSql(tr,
                 S("update PASSAGE_PHOTOCOPIE set PHOTOCOPIEUR_INDIV = ? where "
                   "PHOTOCOPIEUR_INDIV = ?"),
                 {garde, id});
      executeSql(tr, S("delete from PHOTOCOPIEUR_INDIV where ID = ?"), {id});
    }
  }
  g.commit();
  return int(groupes.size());
}

/*
 * Grants one aid to a whole selection of individuals, either for a term (type 1, AIDE_INDIV) or on
 * their products wallet (type 2, AIDE_INDIV_PRODUIT). The caller sets the choices (aid, amount,
 * date, term or product), then calls Executer, which checks them, asks its questions, collects the
 * individuals and writes all rows inside one WriteGuard run. ChoisirAide should follow each change
 * of aid, since it also resets the amount of a calculated one. The report is built along the way
 * in resultat_ and can be shown again by AfficherResultat.
 */
#include "aids/aides_collectives.h"
#include "aids/requete_aides.h"
#include "finance/cdm_monnaie.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/date_routines.h"
#include "foundation/common/messages.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "individuals/selection/selection_individus.h"
#include "platform/base/errors.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include <QtCore/QSet>

namespace {
const QChar Guillemet = QLatin1Char('"');
const QString Tirets = QString(63, QLatin1Char('-'));

int entier(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(S(colonne));
  return f && !f->IsNull() ? f->AsInteger() : 0;
}
Money montant(const DataSet& ds, const char* colonne) {
  const Field* f = ds.FindField(S(colonne));
  return f && !f->IsNull() ? f->AsMoney() : Money();
}
}  // namespace

// Any type other than 2 is taken as 1. The current term and year are read once here, so the object
// keeps them for its whole life even if the settings change meanwhile.
TAidesCollectives::TAidesCollectives(int typeAide) : type_(typeAide == 2 ? 2 : 1) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(S("select TRIMESTRECOURANT, ANNEECOURANTE from PARAMETRES_GENERAUX"));
  trimestre_ = entier(ds, "TRIMESTRECOURANT");
  annee_ = entier(ds, "ANNEECOURANTE");
  // Read apart from the general settings so that a database without this switch still opens, with
  // meal-ticket aids treated as off.
  try {
    ticket_ = ds.GetSQLInteger(S("select USE_AIDE_TICKET_REPAS from PARAM_BOURSES")) == 1;
  } catch (const std::exception&) {
    ticket_ = false;
  }
  const QList<int> t = Trimestres();
  // Proposes the earliest term still open; 0 means none is left, and Executer refuses that for
  // type 1.
  Trimestre = t.isEmpty() ? 0 : t.first();
}

QList<TElementCatalogue> TAidesCollectives::Aides() {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(S("select * from AIDES order by DESIGNATION, ID"));
  QList<TElementCatalogue> liste;
  for (ds.First(); !ds.Eof(); ds.Next())
    liste << TElementCatalogue{entier(ds, "ID"), ds.FieldByName(S("DESIGNATION")).AsString(), Money()};
  return liste;
}

QList<int> TAidesCollectives::Trimestres() const {
  QList<int> t;
  // Only the current term and the later ones are offered: a current term of 2 gives 2 and 3, an
  // unset one (0) gives 1, 2 and 3, and a value above 3 gives an empty list.
  for (int q = qMax(1, trimestre_); q <= 3; ++q) t << q;
  return t;
}

// Selects the aid and tells the caller what to do with the amount field. An aid with a percentage,
// or with an amount per meal while the ticket switch is on, has a calculated amount: the field is
// locked and Montant goes to zero. For an unknown id the default state comes back and Montant is
// left alone.
TAidesCollectives::TEtatMontant TAidesCollectives::ChoisirAide(int aide) {
  Aide = aide;
  TEtatMontant e;
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  RequeteAides::Ouvrir(ds, S("select * from AIDES where ID = :ID"), {{"ID", aide}});
  if (ds.IsEmpty()) return e;
  if (!montant(ds, "POURCENT").isZero()) {
    e.Modifiable = false;
    e.MisAZero = true;
  }
  if (ticket_ && montant(ds, "MONTANT_TICKET_REPAS") > Money()) {
    e.Modifiable = false;
    e.MisAZero = true;
  }
  if (e.MisAZero) Montant = Money();
  return e;
}

QString TAidesCollectives::designation() const {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  return RequeteAides::Valeur(ds, S("select DESIGNATION from AIDES where ID = :ID"), {{"ID", Aide}}).toString();
}

// A zero amount is worded as a calculated aid, both in the confirmation and in the report, even
// when the user has confirmed a zero amount for an ordinary aid.
QString TAidesCollectives::texteMontant() const {
  if (!Montant.isZero()) return MontantToStr(Montant) + S(" euros ");
  return S(" ") + Guillemet + S("Aide calculée") + Guillemet + S(" ");
}

// What counts as already granted depends on the type. For a term it is the same aid in the same
// term and year, so a grant in term 1 does not block term 2. The amount and the date play no part.
bool TAidesCollectives::dejaAttribuee(TZylClientDataSet& ds, int individu) const {
  if (type_ == 1)
    return RequeteAides::Valeur(ds,
                                S("select count(*) from AIDE_INDIV where INDIVIDU = :I and AIDE = :A"
                                  " and TRIMESTRE = :T and ANNEE = :Y"),
                                {{"I", individu}, {"A", Aide}, {"T", Trimestre}, {"Y", annee_}})
               .toInt() > 0;
  // Without a product, only grants left unassigned count; the same aid tied to a product line does
  // not make the individual a duplicate.
  if (Produit == 0)
    return RequeteAides::Valeur(ds,
                                S("select count(*) from AIDE_INDIV_PRODUIT where INDIVIDU = :I and AIDE = :A"
                                  " and PM_FRAIS_DETAIL is null"),
                                {{"I", individu}, {"A", Aide}})
               .toInt() > 0;
  // The grant points to a wallet line, not to the product, so the product is reached through the
  // line and its FRAIS_LIEN.
  return RequeteAides::Valeur(ds,
                              S("select count(*) from AIDE_INDIV_PRODUIT AIP"
                                " join PM_FRAIS_DETAIL PMF on PMF.ID = AIP.PM_FRAIS_DETAIL"
                                " join FRAIS_LIEN FL on FL.ID = PMF.FRAIS_LIEN"
                                " where AIP.INDIVIDU = :I and AIP.AIDE = :A and FL.FRAIS = :P"),
                              {{"I", individu}, {"A", Aide}, {"P", Produit}})
             .toInt() > 0;
}

// Returns false when a check fails, the user declines a question or the writing raises, and true
// once the rows are written. Everything up to the duplicates question only reads, so giving up
// there leaves the database and the previous report as they were.
bool TAidesCollectives::Executer(SelectionIndividus& selection) {
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);

  // The checks and questions, in order.
  RequeteAides::Ouvrir(ds, S("select * from AIDES where ID = :ID"), {{"ID", Aide}});
  const bool trouvee = !ds.IsEmpty();
  const Money pourcent = trouvee ? montant(ds, "POURCENT") : Money();
  const bool colonneTicket = ds.FindField(S("MONTANT_TICKET_REPAS")) != nullptr;
  const Money parRepas = trouvee ? montant(ds, "MONTANT_TICKET_REPAS") : Money();
  const QString nomAide = trouvee ? ds.FieldByName(S("DESIGNATION")).AsString() : QString();
  // The values needed later were copied out above because this same dataset serves the following
  // queries.
  ds.Close();
  // Asks only when nothing can produce an amount: an aid of 0 with a percentage of 50 passes
  // without a question, while one with no amount, no percentage and no amount per meal must be
  // confirmed.
  if (pourcent.isZero() && Montant.isZero() && (!colonneTicket || parRepas.isZero())) {
    if (!Confirmer(S("Confirmez-vous que l'aide a un montant nul ?"))) {
      AfficheMessage(S("Vous devez renseigner un montant"));
      return false;
    }
  }
  if (type_ == 1 && Trimestre == 0) {
    AfficheMessage(S("Vous devez renseigner un trimestre"));
    return false;
  }
  // Granting without a product is allowed for the wallet, but only on confirmation; the rows then
  // carry a null PM_FRAIS_DETAIL.
  if (type_ == 2 && Produit == 0) {
    if (!Confirmer(S("Confirmez-vous que l'attribution d'une aide non ventilée pour le porte monnaie ") + Guillemet +
                   S("produits") + Guillemet + S(" ?"))) {
      AfficheMessage(S("Vous devez renseigner un produit"));
      return false;
    }
  }
  if (!trouvee) {
    AfficheMessage(S("Vous devez choisir une aide"));
    return false;
  }
  // An empty selection means everybody, hence a separate question before the general confirmation.
  if (selection.IsAllSelected() &&
      !Confirmer(S("Vous n'avez rien sélectionné, l'aide sera affecté à tous les individus. \r\r Confirmer ?")))
    return false;
  const QString label = selection.GetSelectionLabel(QString());
  const QString aide = Guillemet + nomAide + Guillemet;
  if (!Confirmer(S("Confirmez l'attribution de l'aide ") + aide + S(" de ") + texteMontant() +
                 S(", pour la sélection : ") + S("\r") + label +
                 (BoursiersSeulement ? S("\r pour : que les individus boursiers") : QString())))
    return false;

  // The individuals, once each, in the query's order.
  DataSet& selectionnes =
      BoursiersSeulement ? selection.OuvrirSelectionFiltre(TBoursesCollectives::JointureBoursiers(),
                                                           TBoursesCollectives::ConditionBoursiers())
                         : selection.OuvrirSelection();
  QList<TIndividu> individus;
  // The selection's query may return an individual on several rows; without this set he would
  // receive the aid once per row.
  QSet<int> vus;
  for (selectionnes.First(); !selectionnes.Eof(); selectionnes.Next()) {
    const int id = selectionnes.FieldByName(S("ID")).AsInteger();
    if (vus.contains(id)) continue;
    vus.insert(id);
    individus << TIndividu{id, selectionnes.FieldByName(S("NOM")).AsString(),
                           selectionnes.FieldByName(S("PRENOM")).AsString()};
  }

  // Those who have the aid already are skipped, unless the user grants it again.
  QSet<int> ignores;
  // Looked up before the writing starts, so the user can be told the number and decide for all of
  // them at once.
  for (const TIndividu& i : individus)
    if (dejaAttribuee(ds, i.Id)) ignores.insert(i.Id);
  if (!ignores.isEmpty() &&
      !DemandeOuiNon(QString::number(ignores.size()) + S(" individus ont déjà l'aide ") + aide + S(". Les ignorer ?"),
                     true))
    ignores.clear();

  // This becomes the product's own price from FRAIS and serves only to create a missing wallet
  // line. The aid itself is still written with Montant: for a product at 120 and an aid of 30, the
  // new line gets 120 and the aid row 30.
  Money montantProduit = Montant;
  if (type_ == 2 && Produit != 0) {
    const QVariant v = RequeteAides::Valeur(ds, S("select montant from FRAIS where id = :ID"), {{"ID", Produit}});
    montantProduit = v.canConvert<Money>() ? v.value<Money>() : Money::fromString(v.toString());
  }

  // The old report is dropped only now, after the last question.
  resultatVisible_ = false;
  resultat_.clear();
  setEtat(S("Traitement en cours ...."));
  resultat_ << S("ATTRIBUTION DE l'AIDE ") + aide;
  if (type_ == 2) resultat_ << S("  Produit : ") + ProduitTexte;
  resultat_ << S("  Date : ") + DateToStrVide(Date);
  if (type_ == 1) resultat_ << S("  Trimestre : ") + QString::number(Trimestre);
  resultat_ << S("  Montant : ") + texteMontant() << Tirets << S("Aux individus sélectionnés  : ") + label;
  if (BoursiersSeulement) resultat_ << S(" pour : que les individus boursiers");

  int ecrites = 0;
  bool ok = false;
  try {
    SqlConnection* connexion = GlobalSQLConnection();
    if (!connexion) throw Error(S("la base n'est pas connectée"));
    TCDMMonnaie* monnaie = CDMMonnaie();
    if (type_ == 2 && !monnaie) throw Error(S("le module des porte-monnaie n'est pas créé"));
    // Kept apart from resultat_ and appended only after the run returns, so a failed run lists
    // nobody as served.
    QStringList lignes;
    setEtat(S("Enregistrement en cours ..."));
    WriteGuard::run(*connexion, [&] {
      ProgressionEnCours progression(S("Traitement en cours ...."), individus.size(), false);
      int position = 0;
      for (const TIndividu& i : individus) {
        progression.Position(++position);
        // A skipped individual still appears in the report, marked as such, but does not count in
        // the final total.
        if (ignores.contains(i.Id)) {
          lignes << S("  - ") + i.Nom + QLatin1Char(' ') + i.Prenom + S(" : déjà attribuée");
          continue;
        }
        lignes << S("  - ") + i.Nom + QLatin1Char(' ') + i.Prenom;
        if (type_ == 1) {
          const int id = Identifiers::GetNewId(ds, S("AIDE_INDIV")).toInt();
          RequeteAides::Executer(
              ds,
              S("insert into AIDE_INDIV (ID, AIDE, INDIVIDU, MONTANT, TRIMESTRE, ANNEE, DATE_ATTRIBUTION)"
                " values (:ID, :AIDE, :INDIVIDU, :MONTANT, :TRIMESTRE, :ANNEE, :DATE_ATTRIBUTION)"),
              {{"ID", id}, {"AIDE", Aide}, {"INDIVIDU", i.Id}, {"MONTANT", QVariant::fromValue(Montant)},
               {"TRIMESTRE", Trimestre}, {"ANNEE", annee_}, {"DATE_ATTRIBUTION", QVariant::fromValue(Date)}});
        } else {
          const int porteMonnaie = monnaie->GetIDPorteMonnaie(i.Id, 2);
          // Raising here leaves the whole run, not just this individual; the catch below then
          // reports the failure.
          if (porteMonnaie == 0) throw Error(S("Impossible de créer le porte monnaie"));
          // Stays invalid when there is no product, which binds a null for PM_FRAIS_DETAIL, the
          // very mark dejaAttribuee looks for.
          QVariant ligne;
          if (Produit != 0) {
            int detail = 0;
            // Reuses the oldest line of that product, by id, that still has something to pay: a
            // line at 100 with 30 of aids and 70 paid leaves 0 and is passed over. NouveauProduit
            // skips the search and forces a new line.
            if (!NouveauProduit)
              detail = RequeteAides::Valeur(
                           ds,
                           S(" select pmf.id from PM_FRAIS_DETAIL PMF  join FRAIS_LIEN on  PMF.FRAIS_LIEN=FRAIS_LIEN.ID "
                             " where PORTE_MONNAIE= :PM and FRAIS_LIEN.FRAIS= :FRAIS and "
                             "(FRAIS_LIEN.MONTANT_REEL-PMF.AIDES-PMF.PAYE)>0 order by PMF.ID"),
                           {{"PM", porteMonnaie}, {"FRAIS", Produit}})
                           .toInt();
            // Zero means no usable line was found or none was wanted, so one is created at the
            // product's price.
            if (detail == 0) detail = monnaie->AjouterFraisIndividu(i.Id, porteMonnaie, montantProduit, Produit);
            ligne = detail;
          }
          const int id = Identifiers::GetNewId(ds, S("AIDE_INDIV_PRODUIT")).toInt();
          RequeteAides::Executer(
              ds,
              S("insert into AIDE_INDIV_PRODUIT (ID, AIDE, INDIVIDU, MONTANT, PM_FRAIS_DETAIL, DATE_ATTRIBUTION,"
                " PORTE_MONNAIE) values (:ID, :AIDE, :INDIVIDU, :MONTANT, :PMF, :DATE_ATTRIBUTION, :PM)"),
              {{"ID", id}, {"AIDE", Aide}, {"INDIVIDU", i.Id}, {"MONTANT", QVariant::fromValue(Montant)},
               {"PMF", ligne}, {"DATE_ATTRIBUTION", QVariant::fromValue(Date)}, {"PM", porteMonnaie}});
        }
        ++ecrites;
      }
    });
    resultat_ << lignes;
    ok = true;
  } catch (const std::exception&) {
    AfficheMessage(S("une erreur est survenue dans l'enregistrement des aides"));
  }
  // Clears the progress text on success and failure alike, before the early return.
  setEtat(QString());
  if (!ok) return false;
  resultatVisible_ = true;
  afficher(S("Aide attribuée à ") + QString::number(ecrites) + S(" individus"));
  return true;
}

void TAidesCollectives::AfficherResultat() {
  if (resultat_.isEmpty()) AfficheMessage(S("Aucune aide attribuée"));
  else afficher(S("Aide attribuée"));
}

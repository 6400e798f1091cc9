/*
 * Reads and writes sales of disposable badge ranges and the state of the single numbers. One
 * dataset, ds_, serves all the queries in turn, so each read closes it before the next statement
 * opens it. A new sale starts as a proposal from Proposer or ProposerTicket, then Enregistrer
 * checks it, takes the card payment if there is one, and writes the sale and its numbers. The
 * optional columns found at construction decide which fields are read, checked and written. A card
 * payment that was accepted but not yet tied to a sale stays in paiement_ between two calls of
 * Enregistrer.
 */
#include "terminals/passages/badges_jetables.h"
#include "app/data/listes_references.h"
#include "finance/paiement_carte_attente.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/db/colonne_existe.h"
#include "terminals/badges/requetes_liees.h"
#include <QtCore/QRandomGenerator>

#define S QStringLiteral

namespace {

QVariant argent(Money m) { return QVariant::fromValue(m); }

}  // namespace

// The digits are joined from left to right: draws 0, 3, 8, 1, 0 become 1, 3, 8, 1, 1 and give
// 13811. The smallest result is 11111, so a ticket stays above the ranges below 10,000 that
// Proposer continues in ticket mode. `ds` is opened and closed at each try and must not hold a
// result the caller still needs.
int TBadgeJetableTicket::NumeroLibre(TZylClientDataSet& ds, const std::function<int()>& chiffre) {
  const auto tirer = [&] {
    const int c = chiffre ? chiffre() : int(QRandomGenerator::global()->bounded(9));
    return std::max(c, 1);
  };
  for (int essai = 0; essai < 10000; ++essai) {
    int n = 0;
    for (int i = 0; i < 5; ++i) n = n * 10 + tirer();
    // A range covers n when it starts at or before n and ends at or after it. The draw reserves
    // nothing: Verifier tests the number again when the sale is stored.
    OuvrirLie(ds, S("select count(*) as N from BADGE_JETABLE where DEBUT <= :N and FIN >= :N"), {{S("N"), n}});
    const int pris = ds.Fields(0).AsInteger();
    ds.Close();
    if (pris == 0) return n;
  }
  throw Error(S("Impossible de trouver un numéro disponible. Veuillez reéssayer"));
}

// Both ends count: badges 10 to 14 at 2.50 are 5 badges, so 12.50 is due. A reversed range gives a
// zero or negative quantity, which is why Verifier tests the range before the amounts.
Money VenteBadgesJetables::MontantDu() const { return Montant * qint64(Quantite()); }

TBadgesJetables::TBadgesJetables(QObject* connection) : ds_(std::make_unique<TZylClientDataSet>()) {
  // The dataset is bound first because the column checks below go through its attachment. They run
  // once, so a column added later is not seen by this object.
  LierDataset(*ds_, connection);
  Attachment& base = BoundAttachment(*ds_);
  compte_ = ColonneExiste(base, S("BADGE_JETABLE"), S("COMPTE"));
  aide_ = ColonneExiste(base, S("BADGE_JETABLE"), S("AIDE"));
  aideMontant_ = ColonneExiste(base, S("BADGE_JETABLE"), S("AIDE_MONTANT"));
}

TBadgesJetables::~TBadgesJetables() = default;

QString TBadgesJetables::MessageTransactionAnnulee() {
  return S("Transaction annulée ! \r\rVeuillez recommencer, changer de mode de paiement ou annuler l'encaissement ");
}

bool TBadgesJetables::AideActive() {
  try {
    return ds_->GetSQLInteger(S("select AIDE_BADGE_JETABLE_ACTIF from PARAM_BOURSES")) == 1;
  } catch (const std::exception&) {
    // A failed query counts as "not active"; the dataset is closed so that the next query can use
    // it.
    ds_->Close();
    return false;
  }
}

QString TBadgesJetables::DesignationMode(int mode) {
  OuvrirLie(*ds_, S("select DESIGNATION from MODE_REGLEMENT where ID = :ID"), {{S("ID"), mode}});
  const QString d = ds_->Eof() ? QString() : ds_->Fields(0).AsString();
  ds_->Close();
  return d;
}

// An id of 0 or less loads every sale. The rows are copied into the list, so the result stays
// valid after ds_ is closed.
QList<VenteBadgesJetables> TBadgesJetables::Ventes(int id) {
  if (id > 0)
    OuvrirLie(*ds_, S("select * from BADGE_JETABLE where ID = :ID"), {{S("ID"), id}});
  else
    ds_->OpenSQL(S("select * from BADGE_JETABLE order by DEBUT desc"));
  QList<VenteBadgesJetables> ventes;
  // Keeps a null column as an invalid QVariant instead of 0, so that ecrireVente can write the
  // null back unchanged.
  const auto variant = [this](const char* c) {
    const Field& f = ds_->FieldByName(QString::fromLatin1(c));
    return f.IsNull() ? QVariant() : QVariant(f.AsInteger());
  };
  for (; !ds_->Eof(); ds_->Next()) {
    VenteBadgesJetables v;
    v.Id = ds_->FieldByName(S("ID")).AsInteger();
    v.Debut = ds_->FieldByName(S("DEBUT")).AsInteger();
    v.Fin = ds_->FieldByName(S("FIN")).AsInteger();
    v.Montant = ds_->FieldByName(S("MONTANT")).AsMoney();
    v.Mode = ds_->FieldByName(S("MODE")).AsInteger();
    v.Organisme = variant("ORGANISME");
    v.Compensation = variant("COMPENSATION");
    // Fields whose column is absent are not looked up and keep their default value.
    if (compte_) v.Compte = variant("COMPTE");
    if (aide_) v.Aide = variant("AIDE");
    if (aideMontant_) v.AideMontant = ds_->FieldByName(S("AIDE_MONTANT")).AsMoney();
    v.DateEnc = ds_->FieldByName(S("DATE_ENC")).AsDateTime().toQDate();
    v.Tire = ds_->FieldByName(S("TIRE")).AsString();
    v.Reference = ds_->FieldByName(S("REFERENCE")).AsString();
    v.Recu = ds_->FieldByName(S("RECU")).AsInteger();
    ventes << v;
  }
  ds_->Close();
  return ventes;
}

// Reads the first matching row only: Verifier refuses a new range that overlaps a sold one, so a
// number belongs to one sale.
std::optional<int> TBadgesJetables::VenteDuBadge(int badge) {
  OuvrirLie(*ds_, S("select ID from BADGE_JETABLE where DEBUT <= :N and FIN >= :N"), {{S("N"), badge}});
  std::optional<int> id;
  if (!ds_->Eof()) id = ds_->Fields(0).AsInteger();
  ds_->Close();
  return id;
}

QList<QPair<int, QString>> TBadgesJetables::Choix(Liste liste) {
  // Indexed by the value of Liste, so the order must follow the enum: Modes is 0 and reads
  // MODE_REGLEMENT, Aides is 4 and reads AIDES.
  static const char* const tables[] = {"MODE_REGLEMENT", "ORGANISME_BANCAIRE", "VILLE", "COMPTE", "AIDES"};
  ds_->OpenSQL(RequeteListeReference(QString::fromLatin1(tables[int(liste)])));
  QList<QPair<int, QString>> choix;
  for (; !ds_->Eof(); ds_->Next()) choix.append({ds_->Fields(0).AsInteger(), ds_->Fields(1).AsString()});
  ds_->Close();
  return choix;
}

VenteBadgesJetables TBadgesJetables::Proposer(QDate jour) {
  VenteBadgesJetables v;
  v.DateEnc = jour;
  v.Debut = v.Fin = 1;
  // In ticket mode the five-digit tickets are left out of the maximum. With sales ending at 240
  // and 38125, ticket mode proposes 241 and the normal mode 38126. On an empty table max is null,
  // no row matches and the proposal stays 1-1.
  ds_->OpenSQL(ModeTicket ? S("select * from BADGE_JETABLE where fin=(select max(fin) from BADGE_JETABLE where fin<10000)")
                          : S("select * from BADGE_JETABLE where fin=(select max(fin) from BADGE_JETABLE)"));
  if (!ds_->Eof()) {
    v.Debut = v.Fin = ds_->FieldByName(S("FIN")).AsInteger() + 1;
    v.Montant = ds_->FieldByName(S("MONTANT")).AsMoney();
    if (compte_ && !ds_->FieldByName(S("COMPTE")).IsNull()) v.Compte = ds_->FieldByName(S("COMPTE")).AsInteger();
  }
  ds_->Close();
  return v;
}

VenteBadgesJetables TBadgesJetables::ProposerTicket(QDate jour, const std::function<int()>& chiffre) {
  VenteBadgesJetables v = Proposer(jour);
  // Replaces only the number; the price and account of the last sale are kept. Proposer has closed
  // ds_ by now, so NumeroLibre can reuse it.
  v.Debut = v.Fin = TBadgeJetableTicket::NumeroLibre(*ds_, chiffre);
  return v;
}

std::optional<int> TBadgesJetables::PremierVendu(int debut, int fin) {
  // Two ranges overlap when each starts before the other ends. maxvalue keeps the answer inside
  // the requested range: with 10-20 sold, asking for 15-30 gives 15 and asking for 5-12 gives 10.
  OuvrirLie(*ds_, S("select min(maxvalue(DEBUT, :DEBUT)) from BADGE_JETABLE where DEBUT <= :FIN and FIN >= :DEBUT"),
            {{S("DEBUT"), debut}, {S("FIN"), fin}});
  std::optional<int> n;
  // min returns a row even when nothing overlaps, with a null in it, so the null has to be tested
  // as well as Eof.
  if (!ds_->Eof() && !ds_->Fields(0).IsNull()) n = ds_->Fields(0).AsInteger();
  ds_->Close();
  return n;
}

// The order matters: MontantDu, used for the aid, makes sense only once the range and the price
// are known to be valid.
void TBadgesJetables::Verifier(const VenteBadgesJetables& v, bool modification) {
  if (v.Debut == 0) throw Error(S("Badge de début non renseigné"));
  if (v.Fin == 0) throw Error(S("Badge de fin non renseigné"));
  if (v.Fin < v.Debut) throw Error(S("Badge de début supérieur au badge de fin"));
  if (v.Montant == Money()) throw Error(S("Prix unitaire non renseigné"));
  // A sale below 0 would pay the visitor; an aid below 0 collect more than is due.
  if (v.Montant < Money()) throw Error(S("Le prix unitaire ne peut être négatif"));
  if (aideMontant_) {
    if (v.AideMontant < Money()) throw Error(S("Le montant de l'aide ne peut être négatif"));
    // An aid equal to the amount due is accepted and leaves 0 to collect.
    if (v.AideMontant > v.MontantDu()) throw Error(S("Le montant de l'aide ne peut être supérieur au montant dû"));
    // Only an aid above 0 needs a chosen AIDE; an invalid, null or 0 id counts as no choice.
    if (v.AideMontant > Money() && (!v.Aide.isValid() || v.Aide.isNull() || v.Aide.toInt() == 0))
      throw Error(S("Vous devez choisir une aide existante"));
  }
  // A stored sale would collide with its own range, and its update leaves the range alone, so the
  // test is for new sales.
  if (!modification) {
    if (const auto n = PremierVendu(v.Debut, v.Fin)) throw Error(S("Badge %1 déjà encaissé").arg(*n));
  }
}

void TBadgesJetables::ecrireVente(const VenteBadgesJetables& v, bool nouveau) {
  // Each value carries the name of its column, which is also its parameter name; the statements
  // below are built on that match. A mode of 0 is written as null. The due and collected amounts
  // are computed from the sale here, not taken from the caller.
  ValeursLiees valeurs{{S("ID"), v.Id},
                       {S("DEBUT"), v.Debut},
                       {S("FIN"), v.Fin},
                       {S("MONTANT"), argent(v.Montant)},
                       {S("MODE"), v.Mode ? QVariant(v.Mode) : QVariant()},
                       {S("ORGANISME"), v.Organisme},
                       {S("COMPENSATION"), v.Compensation},
                       {S("DATE_ENC"), v.DateEnc},
                       {S("TIRE"), v.Tire.toUpper()},
                       {S("REFERENCE"), v.Reference.toUpper()},
                       {S("RECU"), v.Recu},
                       {S("MONTANT_DU"), argent(v.MontantDu())},
                       {S("MONTANT_ENCAISSE"), argent(v.MontantEncaisse())}};
  QStringList colonnes{S("DEBUT"), S("FIN"), S("MONTANT"), S("MODE"), S("ORGANISME"), S("COMPENSATION"), S("DATE_ENC"),
                       S("TIRE"), S("REFERENCE"), S("RECU"), S("MONTANT_DU"), S("MONTANT_ENCAISSE")};
  // An optional column goes into both lists or neither, otherwise the statement and its values
  // would no longer match.
  if (compte_) {
    colonnes << S("COMPTE");
    valeurs.append({S("COMPTE"), v.Compte});
  }
  if (aide_) {
    colonnes << S("AIDE");
    valeurs.append({S("AIDE"), v.Aide});
  }
  if (aideMontant_) {
    colonnes << S("AIDE_MONTANT");
    valeurs.append({S("AIDE_MONTANT"), argent(v.AideMontant)});
  }
  if (nouveau) {
    QStringList marques;
    for (const QString& c : colonnes) marques << S(":") + c;
    ExecuterLie(*ds_, S("insert into BADGE_JETABLE (ID, ") + colonnes.join(S(", ")) + S(") values (:ID, ") +
                          marques.join(S(", ")) + S(")"),
                valeurs);
  } else {
    // The range of a stored sale stays.
    QStringList affectations;
    for (const QString& c : colonnes)
      if (c != S("DEBUT") && c != S("FIN")) affectations << c + S(" = :") + c;
    // DEBUT and FIN have no placeholder in the update, so their values are removed too.
    valeurs.removeIf([](const auto& v) { return v.first == S("DEBUT") || v.first == S("FIN"); });
    ExecuterLie(*ds_, S("update BADGE_JETABLE set ") + affectations.join(S(", ")) + S(" where ID = :ID"), valeurs);
  }
}

void TBadgesJetables::Enregistrer(VenteBadgesJetables& v, bool nouveau) {
  SqlConnection* connexion = ds_->BoundSQLConnection();
  if (!connexion) throw Error(S("aucune connexion"));
  // Only a new sale in the card mode is charged here; a stored one goes through PaiementCarte.
  const bool carte = nouveau && CarteActive && v.Mode != 0 && DesignationMode(v.Mode) == CarteBancaire();
  // Money already taken must end up on a sale of the same amount. With 25.00 pending, a sale of
  // 30.00 or in another mode is refused before anything is written.
  if (paiement_ && (!carte || v.MontantDu() != paiement_->Montant))
    throw Error(S("Un paiement par carte bancaire de %1 € attend cet encaissement : le mode et le montant ne peuvent "
                  "être changés")
                    .arg(paiement_->Montant.toString(2)));
  // Works on a copy, so the caller's sale keeps its Id and reference if the transaction fails.
  VenteBadgesJetables ecrite = v;
  ds_->InWriteTransaction([&] {
    Verifier(ecrite, !nouveau);
    // The card last, once everything else is known to be right; a payment
    // already taken for this sale is not asked again.
    if (carte && !paiement_) {
      if (!PayerParCarte || !PayerParCarte(ecrite.MontantDu())) throw Error(MessageTransactionAnnulee());
      // Set outside the copy on purpose: if a later step throws, paiement_ still holds the payment
      // and the next call skips the charge.
      paiement_ = PaiementEnAttente{EnregistrerPaiementCarteAttente(*connexion, ecrite.MontantDu(), QVariant()),
                                    ecrite.MontantDu()};
    }
    if (carte) ecrite.Reference = CarteBancaire();
    // A generator does not go back on rollback, so a failed sale can leave a gap in the ids.
    if (nouveau) ecrite.Id = ds_->GetSQLInteger(S("select gen_id(BADGE_JETABLE, 1) from RDB$DATABASE"));
    ecrireVente(ecrite, nouveau);
    if (nouveau) {
      // NOPIC links each number to the sale, which Supprimer relies on. A number already known is
      // activated again and moved to this sale.
      for (int n = ecrite.Debut; n <= ecrite.Fin; ++n)
        ExecuterLie(*ds_,
                    S("update or insert into BADGE_JETABLE_GESTION (BADGE, ACTIF, NOPIC) values (:N, 1, :ID) "
                      "matching (BADGE)"),
                    {{S("N"), n}, {S("ID"), ecrite.Id}});
    }
    if (carte && paiement_)
      ExecuterLie(*ds_, S("update PAIEMENT_CB_ATTENTE set BADGE_JETABLE = :ID where ID = :P"),
                  {{S("ID"), ecrite.Id}, {S("P"), paiement_->Id}});
  });
  // Reached only when the transaction has succeeded; clearing it earlier would lose track of a
  // payment still to be bound.
  paiement_.reset();
  v = ecrite;
}

// The terminal is called before any write, so a refusal returns false with the sale untouched. A
// missing PayerParCarte counts as a refusal.
bool TBadgesJetables::PaiementCarte(VenteBadgesJetables& v) {
  SqlConnection* connexion = ds_->BoundSQLConnection();
  if (!connexion) throw Error(S("aucune connexion"));
  if (!PayerParCarte || !PayerParCarte(v.MontantDu())) return false;
  const int paiement = EnregistrerPaiementCarteAttente(*connexion, v.MontantDu(), QVariant());
  ds_->InWriteTransaction([&] {
    ExecuterLie(*ds_, S("update BADGE_JETABLE set REFERENCE = :R where ID = :ID"),
                {{S("R"), CarteBancaire()}, {S("ID"), v.Id}});
    ExecuterLie(*ds_, S("update PAIEMENT_CB_ATTENTE set BADGE_JETABLE = :ID where ID = :P"),
                {{S("ID"), v.Id}, {S("P"), paiement}});
  });
  v.Reference = CarteBancaire();
  return true;
}

void TBadgesJetables::Supprimer(int id) {
  ds_->InWriteTransaction([&] {
    // Counted in the same transaction as the removal, and before any write, so a refusal changes
    // nothing.
    OuvrirLie(*ds_, S("select count(*) from BADGE_JETABLE_GESTION where NOPIC = :ID and DATE_UTILISATION is not null"),
              {{S("ID"), id}});
    const int utilises = ds_->Fields(0).AsInteger();
    ds_->Close();
    if (utilises > 0) throw Error(S("Suppression impossible : des badges de cette vente ont été utilisés"));
    // The numbers keep their rows, inactive and free of the sale, so a later sale can take them
    // again.
    ExecuterLie(*ds_, S("update BADGE_JETABLE_GESTION set ACTIF = 0, NOPIC = null where NOPIC = :ID"), {{S("ID"), id}});
    ExecuterLie(*ds_, S("delete from BADGE_JETABLE where ID = :ID"), {{S("ID"), id}});
  });
}

void TBadgesJetables::EcrireRecu(int id, int recu) {
  ExecuterLie(*ds_, S("update BADGE_JETABLE set RECU = :R where ID = :ID"), {{S("R"), recu}, {S("ID"), id}});
}

int TBadgesJetables::PremierNumeroGestion() {
  // Looks at all the numbers in circulation, inactive or unsold ones included, whereas Proposer
  // looks at the sales.
  return ds_->GetSQLInteger(S("select max(Badge) as Badge from BADGE_JETABLE_GESTION ")) + 1;
}

// On a number that exists only ACTIF changes; its sale and date of use stay. Equal bounds handle a
// single number.
void TBadgesJetables::Activer(int debut, int fin, bool actif) {
  if (fin < debut) throw Error(S("Badge de début supérieur au badge de fin"));
  ds_->InWriteTransaction([&] {
    for (int n = debut; n <= fin; ++n)
      ExecuterLie(*ds_, S("update or insert into BADGE_JETABLE_GESTION (BADGE, ACTIF) values (:N, :A) matching (BADGE)"),
                  {{S("N"), n}, {S("A"), actif ? 1 : 0}});
  });
}

// The left join keeps badges that have no meal. `inutilises` also requires the badge to be active,
// and both bounds are included.
QString TBadgesJetables::SqlEtat(bool inutilises) {
  return S("SELECT BADGE_JETABLE_GESTION.badge as BADGE, BADGE_JETABLE_GESTION.actif as STATUT, "
           "BADGE_JETABLE_GESTION.date_utilisation as date_utilisation, REPAS.DESIGNATION as repas FROM "
           "BADGE_JETABLE_GESTION left join REPAS on REPAS.id=BADGE_JETABLE_GESTION.repas where ") +
         (inutilises ? S("actif=1 and date_utilisation is null and ") : QString()) +
         S(" badge between :MIN and :MAX order by BADGE");
}

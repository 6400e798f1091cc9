/*
 * Deletes individuals, regimes, divisions and the other reference items, after asking the user and
 * checking what still refers to them. The free functions describe the kinds of item, their list
 * queries, the rights that show them and the balance filter; TOutilSuppression does the deletions.
 * Its methods share one query, requete_, so a result must be read out before the next statement.
 * Deleting a regime or division goes through choices, reference check, confirmation, optional
 * backup, individuals and then the item itself. A false result means that the deletion was
 * declined or refused, while other failures are raised.
 */
#include "admin/outil_suppression.h"
#include "access/gestion_regime_regles.h"
#include "admin/editeurs_regles.h"
#include "admin/outils_sql.h"
#include "admin/references.h"
#include "app/data/listes_references.h"
#include "finance/calcul_soldes.h"
#include "foundation/common/messages.h"
#include "foundation/common/sql_values.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/fiche/fiche_suppression.h"
#include "individuals/suppression/delete_individu.h"
#include "individuals/suppression/soldes_resto.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include <QtCore/QScopeGuard>
#include <optional>

using namespace OutilsSql;

namespace {

TGenreItem genre(TTypeItem t, const char* nom, const char* affichage, const char* bouton, const char* libelle) {
  return TGenreItem{t, S(nom), S(affichage), S(bouton), S(libelle)};
}

bool estRegime(TTypeItem type) { return type == TTypeItem::regime; }

// The name serves twice: as the table of the item and as the column of INDIVIDU that points to it.
// Every type other than regime gives DIVISION, so callers must pass only those two types.
QString colonneItem(TTypeItem type) { return estRegime(type) ? S("REGIME") : S("DIVISION"); }

}  // namespace

// Nom is more than a label, because TableItem turns it into the table name. Changing one here
// changes the SQL that is run.
const QList<TGenreItem>& GenresItems() {
  static const QList<TGenreItem> genres{
      genre(TTypeItem::mouvement, "mouvement", "Mouvement", "ButtonMouvement", "Mouvement"),
      genre(TTypeItem::individu, "individu", "Individu", "ButtonIndividu", "Fiche individuelle"),
      genre(TTypeItem::regime, "regime", "Régime", "ButtonRegime", "Régime"),
      genre(TTypeItem::division, "division", "Division", "ButtonDivision", "Division"),
      genre(TTypeItem::etablissement, "etablissement", "Etablissement", "ButtonEtab", "Etablissement"),
      genre(TTypeItem::prestation, "prestation", "Prestation", "ButtonPrestations", "Prestation"),
      genre(TTypeItem::aides, "aides", "Aides", "ButtonAides", "Aides"),
      genre(TTypeItem::frais, "frais", "Produits", "ButtonProduits", "Produits"),
      genre(TTypeItem::BOURSES_DEF, "BOURSES_DEF", "Autres bourses", "ButtonAutresBourses", "Autre bourse"),
      genre(TTypeItem::compte, "compte", "Comptes", "ButtonCompte", "Compte"),
      genre(TTypeItem::ORGANISME_BANCAIRE, "ORGANISME_BANCAIRE", "Organisme bancaire", "ButtonOrga",
            "Organisme bancaire"),
      genre(TTypeItem::ville, "ville", "Ville", "ButtonVille", "Ville"),
      genre(TTypeItem::mode_reglement, "mode_reglement", "Modes règlement", "ButtonMode", "Mode de règlement"),
      genre(TTypeItem::lettres, "lettres", "Lettres", "ButtonLettres", "Lettres"),
      genre(TTypeItem::BOURSES_DEF_REDUC, "BOURSES_DEF_REDUC", "Réduction de bourses", "ButtonReducBourse",
            "Réduction bourse"),
      genre(TTypeItem::BADGE_JETABLE, "BADGE_JETABLE", "Badges jetables", "ButtonEncaissementBJ",
            "Encaissement badges jetables"),
      genre(TTypeItem::LECTEUR, "LECTEUR", "Lecteur", "ButtonLecteurs", "Lecteurs"),
  };
  return genres;
}

// The fallback for a type not in the list is a static empty item, so the returned reference stays
// valid in both cases.
const TGenreItem& GenreItem(TTypeItem type) {
  static const TGenreItem aucun;
  for (const TGenreItem& g : GenresItems())
    if (g.Type == type) return g;
  return aucun;
}

// Upper-casing the name is enough for the other kinds, for instance mode_reglement gives
// MODE_REGLEMENT. The reduction kind has no table of its own: it is a subset of the rows of
// BOURSES_DEF. A type without an entry gives an empty string.
QString TableItem(TTypeItem type) {
  if (type == TTypeItem::BOURSES_DEF_REDUC) return S("BOURSES_DEF");
  return GenreItem(type).Nom.toUpper();
}

// An empty string means that the kind has no simple list to choose from. The two kinds kept in
// BOURSES_DEF are told apart by their where clause, not by the table.
QString SQLListeItems(TTypeItem type) {
  switch (type) {
  case TTypeItem::noType:
  case TTypeItem::mouvement:
  case TTypeItem::individu:
    return {};
  case TTypeItem::BOURSES_DEF:
    return S("select id, designation from BOURSES_DEF where autre_bourse = 1 order by designation");
  case TTypeItem::BOURSES_DEF_REDUC:
    return S("select id, designation from BOURSES_DEF where REDUCTION is not null order by designation");
  case TTypeItem::BADGE_JETABLE:
    // These rows have no name, so one is built from the badge range, amount and date: DEBUT 1 and
    // FIN 50 begin it with "1 au badge 50 - montant : ".
    return S("select a.*,   cast (a.DEBUT as varchar(11))||' au badge '|| cast(a.fin as varchar(11)) ||' - montant "
             ": '||cast( a.MONTANT_ENCAISSE as VARCHAR(20)) || '€ - le ' ||  "
             "extract(day from a.DATE_ENC)||'/'||extract(month from a.DATE_ENC)||'/'||extract(year from a.DATE_ENC)  "
             "  as designation  from BADGE_JETABLE a order by DATE_ENC desc ");
  case TTypeItem::LECTEUR:
    return RequeteListeReference(QStringLiteral("LECTEUR"));
  default:
    return RequeteListeReference(TableItem(type));
  }
}

// The condition is pasted in before the order by, so it must be empty or a whole where clause with
// a leading space. The left joins keep individuals without a division or regime, and the coalesce
// keeps a null first name from making the whole name null.
QString SQLListeIndividus(const QString& condition) {
  return S("select i.id , i.badge, (i.nom  ||") + S("' '") + S("|| coalesce(i.prenom,") + S("''") +
         S(")) as nomprenom, ") +
         S(" d.designation as dldivision, r.designation as dlregime from individu i left join division d on d.id = "
           "i.division left join regime r on r.id = i.regime ") +
         condition + S(" order by nom, prenom");
}

// Starts with a space and its own where, so that it fits the condition of SQLListeIndividus:
// regime 12 gives " where regime =12".
QString ConditionIndividusItem(TTypeItem type, int item) {
  return (estRegime(type) ? S(" where regime =") : S(" where division =")) + QString::number(item);
}

// Starts from every kind and removes those whose right is missing. A callback that is not set
// counts as a refusal, except that without an active login nothing is hidden. Domain 0 alone also
// shows everything. For example, a user with only domain 3 and no Fonction is left with individu
// alone.
QSet<TTypeItem> GenresVisibles(const TDroitsSuppression& d) {
  QSet<TTypeItem> visibles;
  for (const TGenreItem& g : GenresItems()) visibles.insert(g.Type);
  const auto droit = [&](int domaine) { return d.Supprimer && d.Supprimer(domaine); };
  if (!d.LoginActif || droit(0)) return visibles;
  const auto cacher = [&](std::initializer_list<TTypeItem> genres) {
    for (TTypeItem t : genres) visibles.remove(t);
  };
  if (!droit(3)) cacher({TTypeItem::individu});
  if (!droit(5)) cacher({TTypeItem::regime});
  if (!droit(4)) cacher({TTypeItem::division});
  if (!(d.Fonction && d.Fonction(4)))
    cacher({TTypeItem::etablissement, TTypeItem::frais, TTypeItem::prestation, TTypeItem::LECTEUR, TTypeItem::lettres});
  if (!droit(1))
    cacher({TTypeItem::mouvement, TTypeItem::ORGANISME_BANCAIRE, TTypeItem::compte, TTypeItem::ville,
            TTypeItem::mode_reglement});
  if (!droit(6)) cacher({TTypeItem::aides, TTypeItem::BOURSES_DEF, TTypeItem::BOURSES_DEF_REDUC});
  if (!droit(7)) cacher({TTypeItem::BADGE_JETABLE});
  return visibles;
}

// The comparison with zero is exact, so 0.01 already counts as a credit. Tous and Aucun both fall
// to the default and keep everybody; refusing Aucun is up to the caller.
bool SoldeRetenu(TChoixSolde choix, Money solde) {
  switch (choix) {
  case TChoixSolde::Zero: return solde == Money();
  case TChoixSolde::Crediteur: return solde > Money();
  case TChoixSolde::Debiteur: return solde < Money();
  default: return true;
  }
}

QString TexteConfirmationOUI(TTypeItem type, TChoixSolde choix, const QString& designation) {
  QString texte = S("Attention, vous avez choisi de supprimer les individus associés ");
  if (estRegime(type)) {
    texte += S(" au régime ");
  } else {
    texte += S(" à la division ");
    switch (choix) {
    case TChoixSolde::Zero: texte += S("dont le solde est égal à 0"); break;
    case TChoixSolde::Crediteur: texte += S("dont le solde est créditeur"); break;
    case TChoixSolde::Debiteur: texte += S("dont le solde est débiteur"); break;
    default: break;
    }
  }
  return texte + designation + S("\r") + S("Veuillez le confirmer en renseignant \"OUI\" dans le champ ci dessous");
}

// ---------------------------------------------------------------- the tool

TOutilSuppression::TOutilSuppression(SqlConnection* connection)
    : connection_(connection), requete_(std::make_unique<TZylClientDataSet>()) {
  // A given connection takes precedence; with none, the query works on the global one.
  if (connection) requete_->SetConnection(static_cast<QObject*>(connection));
  else BindToGlobalConnection(*requete_);
  // The default balance source. Its calculator is made when the first balance is asked for and
  // then kept for the following ones.
  Solde = [this](int individu) {
    if (!soldes_) soldes_ = std::make_unique<TCalculSoldes>();
    return soldes_->GetSoldeGlobal(individu);
  };
}

TOutilSuppression::~TOutilSuppression() = default;

// True means that the deletion may go on: the backup succeeded, there are no SUP_ tables to hold
// one, or the user accepts to delete despite the errors. An exception is shown here and gives
// false, so the caller has nothing more to say.
bool TOutilSuppression::sauvegarder(int id) {
  try {
    // The module tells whether the SUP_ tables exist once it is made.
    TDeleteIndividuDataMod dm(nullptr, connection_);
    if (!TDeleteIndividuDataMod::TablesSupPresentes()) return true;
    dm.SauvegarderIndividu(id, false);
    if (!dm.ErreurSauvegarde()) return true;
    if (Debug) {
      if (AfficherErreurs) AfficherErreurs(dm.GetErreurs(), S("Erreur"), S("Liste des erreurs"));
      else LogLines(dm.GetErreurs(), 0);
    }
    if (Confirmer(S("Il ya eu des erreurs lors de la sauvegarde de l'individu avant suppression, Confirmez-vous la "
                    "suppression de l'individu ?")))
      return true;
    try {
      // The user said no, so the individual stays and must not remain listed as deleted. The
      // result is false whether or not this clean-up works.
      Executer(*requete_, S("delete from SUP_INDIVIDU where id=:ID"), {id});
    } catch (const std::exception&) {
    }
    return false;
  } catch (const std::exception& e) {
    AfficheMessage(S("Impossible de sauvegarder l'individu supprimé : ") + MessageException(e));
    return false;
  }
}

// Everything runs in one write transaction, so that wallets, passages, individual and orphan
// receipts are deleted together. The receipts are listed first because the link through
// PORTE_MONNAIE is gone after the first delete. The union gives a receipt only once when it is
// both his own and ventilated on his wallet.
void TOutilSuppression::supprimerUnIndividu(int id) {
  TZylClientDataSet& q = *requete_;
  q.InWriteTransaction([&] {
    // The receipts his deletion may leave without owner: his own and those
    // ventilated on his wallets, read before his rows go.
    const QList<int> finances = Entiers(
        q,
        S("select ID from FINANCES where INDIVIDU = :ID union select v.ENCAISSEMENT from VENTILATION v join "
          "PORTE_MONNAIE pm on pm.ID = v.PORTE_MONNAIE where pm.INDIVIDU = :ID2"),
        {id, id});
    Executer(q, S(" DELETE FROM PORTE_MONNAIE WHERE INDIVIDU = :ID"), {id});
    Executer(q, S(" DELETE FROM PASSAGE WHERE INDIVIDU = :ID"), {id});
    // Called inside the transaction, once the passages are gone but while the INDIVIDU row still
    // exists.
    if (ApresPassages) ApresPassages(id);
    Executer(q, S(" DELETE FROM INDIVIDU WHERE ID = :ID"), {id});
    // A receipt is deleted only if it has no individual left and no ventilation names it. One that
    // he paid partly for somebody else's wallet therefore stays, since that ventilation still
    // refers to it.
    for (int finance : finances)
      Executer(q,
               S("delete from FINANCES F where F.ID = :ID and F.INDIVIDU is null and not exists(select V.ID from "
                 "VENTILATION V where V.ENCAISSEMENT = F.ID)"),
               {finance});
  });
}

// Returns false when the id is 0, the user declines or the backup stops it; a failed deletion is
// raised. The backup comes before the deletion because it needs the rows that are about to go.
bool TOutilSuppression::SupprimerIndividu(int id, const QString& nom) {
  if (id == 0) return false;
  // 1.
  if (!Confirmer(S("Confirmez la suppression ") + S(" de l'individu : ") + nom + S(" "))) return false;
  // 2.
  if (!sauvegarder(id)) return false;
  // 3 and 4: his rows and his orphan receipts together.
  try {
    ProgressionEnCours attente(S("Suppression des encaissements sans individus et ventilations. Cela peut être long. "
                                 "Veuillez patienter ... "));
    supprimerUnIndividu(id);
  } catch (...) {
    // He stays: his backup would list him among the deleted.
    try {
      if (TDeleteIndividuDataMod::TablesSupPresentes())
        Executer(*requete_, S("delete from SUP_INDIVIDU where id=:ID"), {id});
    } catch (const std::exception& e) {
      // Only logged, so that the exception raised below is still the one that stopped the
      // deletion.
      LogError(S("Suppression de la sauvegarde de l'individu ") + QString::number(id), e);
    }
    throw;
  }
  // 5.
  if (RetirerListeCentrale) RetirerListeCentrale(id);
  return true;
}

// Without avecSoldes each balance stays at the default Money, which SoldeRetenu takes as zero, so
// the list must not be filtered by balance in that case.
QList<TIndividuListe> TOutilSuppression::IndividusItem(TTypeItem type, int item, bool avecSoldes) {
  QList<TIndividuListe> individus;
  TZylClientDataSet& q = *requete_;
  Preparer(q, S("select i.ID, (i.NOM || ' ' || coalesce(i.PRENOM, '')) as NOMPRENOM from INDIVIDU i where i.") +
                  colonneItem(type) + S(" = :ITEM order by i.NOM, i.PRENOM"),
           {item});
  q.Open();
  for (q.First(); !q.Eof(); q.Next())
    individus.append({q.Fields(0).AsInteger(), q.Fields(1).AsString(), Money()});
  // The whole list is read and the query closed before the first balance is computed, so no cursor
  // stays open during that long step.
  q.Close();
  if (avecSoldes && !individus.isEmpty()) {
    ProgressionEnCours attente(S("Calcul des soldes en cours ...."));
    for (TIndividuListe& i : individus) i.Solde = Solde(i.Id);
  }
  return individus;
}

// Keeps the order of the list. With balances of -5, 0 and 12, Debiteur keeps -5, Zero keeps 0,
// Crediteur keeps 12 and Tous keeps all three.
QList<TIndividuListe> TOutilSuppression::Filtrer(const QList<TIndividuListe>& individus, TChoixSolde choix) {
  QList<TIndividuListe> retenus;
  for (const TIndividuListe& i : individus)
    if (SoldeRetenu(choix, i.Solde)) retenus.append(i);
  return retenus;
}

int TOutilSuppression::compterIndividus(TTypeItem type, int item) {
  return Entier(*requete_, S("select count(*) as N from INDIVIDU where ") + colonneItem(type) + S(" = :ITEM"), {item});
}

// The list is both input and output: with a choice by balance it says whom to delete, and those
// deleted are taken out of it, so what remains are the failures. With Tous the database is asked
// instead and the list is only emptied. Missing choices and remaining individuals are raised;
// refusals and cancellations return false.
bool TOutilSuppression::SupprimerRegimeDivision(TTypeItem type, int item, const QString& designation,
                                                TChoixIndividus individus, TChoixSolde solde,
                                                QList<TIndividuListe>& liste) {
  if (item == 0) return false;
  const QString table = colonneItem(type);
  // 1.
  if (individus == TChoixIndividus::Aucun) throw Error(S("Vous devez choisir si les individus associés seront supprimés "));
  if (individus == TChoixIndividus::Supprimer && solde == TChoixSolde::Aucun)
    throw Error(S("Vous devez choisir les individus à supprimer par rapport à leur solde"));
  // Nothing but its individuals (and their own rows) may still name the
  // division or the regime.
  // A regime's tariffs go with it (supprimerItem).
  const QStringList avec = estRegime(type) ? QStringList{S("TARIF")} : QStringList{};
  {
    // The subquery lets through what belongs to the item's own individuals, since they may be
    // deleted further on. This check comes before any question, so the user is not asked to
    // confirm something that cannot be done.
    const QList<TReferenceUtilisee> refs =
        ReferencesUtilisees(*requete_, table, item, avec, S("select ID from INDIVIDU where ") + table + S(" = ") + IntToSQL(item));
    if (!refs.isEmpty()) {
      AfficheMessage(MessageSuppressionImpossible(designation, refs.first()));
      return false;
    }
  }
  // 2.
  if (individus == TChoixIndividus::NePasSupprimer) {
    if (!Confirmer(S("Confirmez la suppression de  : ") + GenreItem(type).Affichage + S(" : ") + designation + S(" ")))
      return false;
    // Counted after the answer, so an individual assigned while the question was open is still
    // seen.
    if (compterIndividus(type, item) > 0)
      throw Error(S("Il reste des individus dans cette division. vous ne pouvez pas la supprimer"));
    // Checked again just before the delete, this time without the exception for individuals,
    // because none are left.
    RefuserSiReferencee(*requete_, table, item, designation, avec);
    supprimerItem(type, item);
    return true;
  }
  // 3.
  if (!DemanderConfirmationParOUI(TexteConfirmationOUI(type, solde, designation))) {
    AfficheMessageTempo(S("La suppression est annulée"), 650);
    return false;
  }
  // 4.
  // The individuals backed up, as a condition on INDIVIDU (empty: none).
  QString sauves;
  if (DemandeOuiNon(S("Sauvegarder les individus supprimés ?"), true)) {
    ProgressionEnCours progression(S("Sauvegarde des individus en cours ...."));
    // The backup must cover the same people as the deletion: with Tous a condition such as REGIME
    // = 12, otherwise the ids of the list.
    if (solde == TChoixSolde::Tous) {
      sauves = table + S(" = ") + IntToSQL(item);
    } else {
      QList<int> ids;
      for (const TIndividuListe& i : liste) ids << i.Id;
      sauves = ConditionIds(S("ID"), ids);
    }
    TZylClientDataSet ids;
    if (connection_) ids.SetConnection(static_cast<QObject*>(connection_));
    else BindToGlobalConnection(ids);
    ids.SetText(S("select ID from INDIVIDU where ") + sauves);
    ids.Open();
    // Any result other than 1 stops here, before anybody is deleted.
    if (TDeleteIndividuDataMod::SauvegarderIndividus(ids) != 1) return false;
  }
  // Those who stay keep no backup listing them among the deleted.
  const auto restes = qScopeGuard([&] {
    if (!sauves.isEmpty()) TDeleteIndividuDataMod::AbandonnerSauvegardes(*requete_, sauves);
  });
  // 5.
  {
    ProgressionEnCours progression(S("Suppression des individus en cours ...."));
    TZylClientDataSet& q = *requete_;
    if (solde == TChoixSolde::Tous) {
      // One transaction for the whole group. Wallets and passages go first because they find their
      // owner through INDIVIDU, which the last statement empties of these people.
      q.InWriteTransaction([&] {
        Executer(q,
                 S(" DELETE FROM PORTE_MONNAIE pm WHERE EXISTS(SELECT * FROM INDIVIDU i WHERE pm.INDIVIDU = i.ID AND i.") +
                     table + S(" = :ITEM)"),
                 {item});
        Executer(q,
                 S(" DELETE FROM PASSAGE p WHERE EXISTS(SELECT * FROM INDIVIDU i WHERE p.INDIVIDU = i.ID AND i.") +
                     table + S(" = :ITEM)"),
                 {item});
        Executer(q, S(" DELETE FROM INDIVIDU WHERE ") + table + S(" = :ITEM"), {item});
      });
      liste.clear();
    } else {
      // The index moves only after a failure, because removeAt brings the next individual to the
      // same place. With three individuals of whom the second fails, n stays 0, becomes 1 after
      // the failure, and the list ends with the second one alone.
      for (int n = 0; n < liste.size();) {
        const int id = liste[n].Id;
        try {
          // One transaction per individual, so a failure does not undo those deleted before it.
          q.InWriteTransaction([&] {
            Executer(q, S(" DELETE FROM PORTE_MONNAIE WHERE INDIVIDU = :ID"), {id});
            Executer(q, S(" DELETE FROM PASSAGE WHERE INDIVIDU = :ID"), {id});
            Executer(q, S(" DELETE FROM INDIVIDU WHERE ID = :ID"), {id});
          });
          liste.removeAt(n);
        } catch (const std::exception& e) {
          LogError(S("Suppression de l'individu ") + QString::number(id), e);
          ++n;
        }
      }
    }
  }
  // 6.
  if (compterIndividus(type, item) > 0)
    throw Error(S("Il reste des individus dans cette division / ce régime. La division/le régime n'a donc pas été "
                  "supprimé"));
  // The individuals are gone, so any reference found now comes from elsewhere and must stop the
  // deletion of the item.
  RefuserSiReferencee(*requete_, table, item, designation, avec);
  supprimerItem(type, item);
  // Rows with id 0 are removed from both tables, whichever kind was just deleted.
  requete_->ExecuteSQL(S("delete from division where id=0"));
  requete_->ExecuteSQL(S("delete from regime where id=0"));
  AfficheMessage(S("Suppression terminée"));
  return true;
}

void TOutilSuppression::supprimerItem(TTypeItem type, int item) {
  // Each with its access rules, suspensions and fees (a regime with its
  // tariffs too), as its window deletes one.
  if (estRegime(type)) SupprimerRegime(*requete_, item);
  else SupprimerDivision(*requete_, item);
}

// Uses the same condition as SupprimerItemsSansIndividus, so the names shown match what would be
// deleted. Change the two together.
QStringList TOutilSuppression::ItemsSansIndividus(TTypeItem type) {
  const QString table = colonneItem(type);
  // Those nothing else names either: the ones the deletion takes.
  return requete_->GetSQLStringList(S("select designation from ") + table + S(" t where ") +
                                    ConditionNonReferencee(*requete_, table, S("t")) + S(" order by designation"));
}

void TOutilSuppression::SupprimerItemsSansIndividus(TTypeItem type) {
  const QString table = colonneItem(type);
  // Without individuals, and named by nothing else (a tariff, an account…);
  // a division with its access rules, suspensions and fees, as its window
  // deletes one.
  const QString condition = ConditionNonReferencee(*requete_, table, S("t"));
  // A regime named by a tariff is not selected, so a plain delete is enough here. A division needs
  // SupprimerDivision for the rows that go with it.
  if (estRegime(type))
    requete_->ExecuteSQL(S("delete from ") + table + S(" t where ") + condition);
  else
    requete_->InWriteTransaction([&] {
      // The ids are collected before the first deletion, as SupprimerDivision works on the same
      // query. The surrounding transaction groups all the divisions.
      for (const QString& id : requete_->GetSQLStringList(S("select ID from ") + table + S(" t where ") + condition))
        SupprimerDivision(*requete_, id.toInt());
    });
  AfficheMessageTempo(estRegime(type) ? S("Les régimes sans individus ont été supprimés")
                                      : S("Les divisions sans individus ont été supprimées"),
                      650);
}

// Unlike SupprimerItem, this lets a database error go up to the caller.
bool TOutilSuppression::SupprimerBadgesJetables(int id, const QString& designation) {
  if (id == 0) return false;
  if (!Confirmer(S("Confirmez la suppression : ") + S("Badges jetables") + S(" : ") + designation + S(" "))) return false;
  Executer(*requete_, S("delete from BADGE_JETABLE where id=:ID"), {id});
  return true;
}

// For kinds that need only their own row deleted; individuals, regimes and divisions have their
// own methods with further steps. The type must have an entry in GenresItems, since the table name
// comes from there.
bool TOutilSuppression::SupprimerItem(TTypeItem type, int id, const QString& designation) {
  if (id == 0) return false;
  if (!Confirmer(S("Confirmez la suppression : ") + GenreItem(type).Affichage + S(" : ") + designation + S(" ")))
    return false;
  const QString table = TableItem(type);
  // Checked first so that the message can name what uses the item; only the first reference found
  // is shown.
  const QList<TReferenceUtilisee> refs = ReferencesUtilisees(*requete_, table, id);
  if (!refs.isEmpty()) {
    AfficheMessage(MessageSuppressionImpossible(designation, refs.first()));
    return false;
  }
  try {
    // The database can still refuse after that check, for instance through a constraint or a
    // trigger.
    Executer(*requete_, S("delete from ") + table + S(" where ID = :ID"), {id});
  } catch (const std::exception& e) {
    // The database's refusal, the list unchanged.
    AfficheMessage(MessageException(e));
    return false;
  }
  return true;
}

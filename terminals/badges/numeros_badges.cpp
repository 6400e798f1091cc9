/*
 * Gives badge numbers to individuals: by renumbering a selection, one by one as typed,
 * automatically to those without a badge, and as temporary badges within a range. The bulk runs
 * collect the numbers that must not be given, read the individuals in order, climb from the first
 * number past those taken and write in one transaction. The classes own datasets bound to the
 * connection they receive. A dataset holds one query at a time, so results are copied into sets or
 * lists before the next statement runs on it.
 */
#include "terminals/badges/numeros_badges.h"
#include "foundation/common/hourglass.h"
#include "foundation/common/messages.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/liaison_dataset.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/message_exception.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/field.h"
#include "reports/sql_varnoke.h"
#include "terminals/badges/requetes_liees.h"
#include "terminals/badges/unicite_badges.h"
#include <limits>

namespace {

std::unique_ptr<TZylClientDataSet> lie(QObject* connection) {
  auto ds = std::make_unique<TZylClientDataSet>();
  LierDataset(*ds, connection);
  return ds;
}

const QString TraitementTermine = QStringLiteral("Traitement terminé");
const QString EnregistrementImpossible = QStringLiteral("Impossible d'enregistrer les nouveaux badges");

// The first field of every row that is not null.
QSet<int> entiers(TZylClientDataSet& ds) {
  QSet<int> valeurs;
  for (ds.First(); !ds.Eof(); ds.Next())
    if (!ds.Fields(0).IsNull()) valeurs.insert(ds.Fields(0).AsInteger());
  // The values are copied by now, and closing leaves the dataset free for the caller's next query.
  ds.Close();
  return valeurs;
}

// INDIVIDU.BADGE is an integer: a number past its largest would be stored negative.
void verifierNumero(qint64 numero) {
  if (numero > std::numeric_limits<int>::max())
    throw Error(S("Aucun numéro de badge au-delà de %1").arg(std::numeric_limits<int>::max()));
}

}  // namespace

// The bulk runs call this before reading or writing anything: 1 passes, 0 and negative numbers
// raise. In Renumeroter the call stands outside the try, so this error reaches the caller and does
// not become the general failure message.
void VerifierPremierBadge(qint64 premier) {
  if (premier < 1) throw Error(S("Le premier numéro de badge doit être supérieur à 0"));
}

QList<int> BadgesLibres(int premier, int dernier, const QSet<int>& utilises) {
  QList<int> libres;
  // Both ends are included: from 3 to 6 with 4 in use gives 3, 5 and 6. The counter has 64 bits
  // because an int would overflow on the last step when dernier is the largest int.
  for (qint64 n = premier; n <= dernier; ++n)
    if (!utilises.contains(int(n))) libres.append(int(n));
  return libres;
}

QString RequeteListeSelection(const QString& table) {
  // A table name cannot be a bound parameter, so it is joined into the text; the table must have
  // the columns id and designation.
  return QStringLiteral("select id, designation from ") + table + QStringLiteral(" order by designation");
}

// Builds a condition without a leading "where" or "and": statut 1 with the frame condition
// "division in (3)" gives " statut = 1 AND division in (3)". A statut other than 1 or 2 adds no
// test, and blank frame conditions are dropped. A part containing OR needs its own parentheses,
// since AND binds tighter. An empty result means no restriction, which the renumbering tests for
// before adding its own "and".
QString ConditionSelection(int statut, const QStringList& conditionsCadres) {
  QStringList parties;
  if (statut == 1) parties << QStringLiteral(" statut = 1");
  else if (statut == 2) parties << QStringLiteral(" statut = 2");
  for (const QString& c : conditionsCadres)
    if (!c.trimmed().isEmpty()) parties << c;
  return parties.join(QStringLiteral(" AND "));
}

// ---------------------------------------------------------------- free numbers

TBadgesLibres::TBadgesLibres(QObject* connection) : ds_(lie(connection)) {}
// Defined here, where TZylClientDataSet is a complete type, as unique_ptr needs in order to delete
// it.
TBadgesLibres::~TBadgesLibres() = default;

int TBadgesLibres::ProchainBadge() { return Identifiers::GetNextBadgeNumber(*ds_); }

QString TBadgesLibres::LibellePlusGrand(int prochainBadge) {
  // The argument is the next number to give, so the largest is one below: 101 shows 100.
  return QStringLiteral("Plus grand badge Zyl = ") + QString::number(prochainBadge - 1);
}

QList<int> TBadgesLibres::Lister(int de, int a) {
  if (de >= a) return {};
  // Only individuals whose model is 0 or null count here, so a number held solely under another
  // model is listed as free.
  ds_->OpenSQL(QStringLiteral("select badge from individu where modeleBadge = 0 or modeleBadge is null "));
  return BadgesLibres(de, a, entiers(*ds_));
}

// ---------------------------------------------------------------- renumbering

TRenumerotationBadges::TRenumerotationBadges(QObject* connection) : ds_(lie(connection)), ecriture_(lie(connection)) {}
TRenumerotationBadges::~TRenumerotationBadges() = default;

QSet<int> TRenumerotationBadges::NumerosReserves(int debut, const QString& condition) {
  // Outside the selection means "not selected": an individual whose
  // condition cannot be decided (a null division against a list of
  // divisions) is not renumbered, so his number stays his.
  if (condition.trimmed().isEmpty())
    OuvrirLie(*ds_, QStringLiteral("select badge from INDIVIDU where badge >= :DEBUT order by BADGE "),
              {{QStringLiteral("DEBUT"), debut}});
  else
    OuvrirLie(*ds_,
              QStringLiteral("select o.badge from INDIVIDU o where o.badge >= :DEBUT and o.ID not in "
                             "(select INDIVIDU.ID from INDIVIDU where ") +
                  condition + QStringLiteral(") order by o.BADGE "),
              {{QStringLiteral("DEBUT"), debut}});
  // Taken out of the dataset first, because TUniciteBadges is given the same one just below.
  QSet<int> reserves = entiers(*ds_);
  // Nor another individual's temporary badge, unless the two may be equal.
  for (const int tempo : TUniciteBadges(*ds_).TemporairesInterditsAuBadge())
    if (tempo >= debut) reserves.insert(tempo);
  return reserves;
}

// Works out the whole plan without writing anything. Only individuals who already have a badge
// take part, and they are numbered in the order of the sort: from 100 with 101 reserved, the first
// three get 100, 102 and 103.
QList<BadgeAttribue> TRenumerotationBadges::Calculer(int debut, const QString& condition, bool trierParDivision) {
  // Must come before the individuals are opened: both queries run on ds_, and the later one would
  // replace the earlier.
  const QSet<int> reserves = NumerosReserves(debut, condition);
  QString sql = condition.trimmed().isEmpty()
                    ? QStringLiteral("select badge, ID, Nom, prenom, division from INDIVIDU where (badge is not null)  ")
                    : QStringLiteral("select badge, ID, Nom, prenom, division from INDIVIDU where  (badge is not null) and ") +
                          condition;
  sql += trierParDivision ? QStringLiteral(" order by division, nom, prenom ") : QStringLiteral(" order by nom, prenom");
  ds_->OpenSQL(sql);
  QList<BadgeAttribue> plan;
  // 64 bits let the count step past the largest int without overflowing. There int(prochain) turns
  // negative, which matches no reserved number, so the search loop ends and verifierNumero raises
  // before the number enters the plan.
  qint64 prochain = debut;
  for (ds_->First(); !ds_->Eof(); ds_->Next()) {
    while (reserves.contains(int(prochain))) ++prochain;
    verifierNumero(prochain);
    plan.append({ds_->FieldByName(QStringLiteral("ID")).AsInteger(), int(prochain),
                 ds_->FieldByName(QStringLiteral("NOM")).AsString(),
                 ds_->FieldByName(QStringLiteral("PRENOM")).AsString()});
    ++prochain;
  }
  ds_->Close();
  return plan;
}

bool TRenumerotationBadges::Renumeroter(int debut, const QString& condition, bool trierParDivision) {
  VerifierPremierBadge(debut);
  bool ok = true;
  {
    // The inner block ends the hourglass before the closing message waits for the user.
    SablierScope sablier;
    try {
      // The plan is complete before the transaction opens, so a failure while reading or counting
      // leaves the table untouched.
      const QList<BadgeAttribue> plan = Calculer(debut, condition, trierParDivision);
      ecriture_->InWriteTransaction([&] {
        // The numbers of the selection are given anew among themselves: each
        // is freed first, so that none is held twice on the way.
        for (const BadgeAttribue& b : plan)
          ExecuterLie(*ecriture_, QStringLiteral("update INDIVIDU set BADGE = null where ID = :ID"),
                      {{QStringLiteral("ID"), b.Id}});
        for (const BadgeAttribue& b : plan)
          ExecuterLie(*ecriture_, QStringLiteral("update INDIVIDU set BADGE = :BADGE where ID = :ID"),
                      {{QStringLiteral("BADGE"), b.Badge}, {QStringLiteral("ID"), b.Id}});
      });
    } catch (const std::exception&) {
      // The cause is dropped here: a number too large and a failed write both end in the same
      // general message and a false result.
      ok = false;
    }
  }
  AfficheMessage(ok ? TraitementTermine : EnregistrementImpossible);
  return ok;
}

// ---------------------------------------------------------------- typed attribution

TAttributionBadges::TAttributionBadges(QObject* connection) : ds_(lie(connection)) {}
TAttributionBadges::~TAttributionBadges() = default;

QString TAttributionBadges::RequeteGrille() {
  return QStringLiteral("select id,nom,prenom ,badge from INDIVIDU order by nom , prenom ");
}

void TAttributionBadges::ChargerUtilises() {
  ds_->OpenSQL(QStringLiteral("select distinct badge from individu"));
  // The set is replaced and not added to, so numbers freed since the last load drop out.
  utilises_ = entiers(*ds_);
}

// Returns when the number may be given and raises otherwise; it writes nothing, which is left to
// Enregistrer. A refusal by the uniqueness rules is final, while a number that is merely in use
// can still be accepted by the user.
void TAttributionBadges::VerifierSaisie(int individu, int badge) {
  OuvrirLie(*ds_, QStringLiteral("select coalesce(MODELEBADGE, 0) from INDIVIDU where ID = :ID"),
            {{QStringLiteral("ID"), individu}});
  // An individual who is not found counts as model 0, just like one whose model is null.
  const int modele = ds_->Eof() ? 0 : ds_->Fields(0).AsInteger();
  ds_->Close();
  if (const auto refus = TUniciteBadges(*ds_).RefusBadge(individu, badge, modele)) throw Error(refus->Detail());
  // The numbers in use now: another window may have given one since the grid was loaded.
  ChargerUtilises();
  if (!EstUtilise(badge)) return;
  if (!DemandeOuiNon(S("Ce numéro est déjà attribué, voulez vous tout de même l'attribuer à cet individu"), false))
    throw Error(S("Supprimer le numéro attribué"));
}

// No value writes null and so frees the individual's number. utilises_ only gains numbers here;
// one that was given up stays in it until ChargerUtilises runs again.
void TAttributionBadges::Enregistrer(int individu, std::optional<int> badge) {
  ExecuterLie(*ds_, QStringLiteral("update INDIVIDU set BADGE = :BADGE where ID = :ID"),
              {{QStringLiteral("BADGE"), badge ? QVariant(*badge) : QVariant()}, {QStringLiteral("ID"), individu}});
  if (badge) utilises_.insert(*badge);
}

// 0 stands both for an individual without a badge and for an unknown id.
int TAttributionBadges::BadgeIndividu(int individu) {
  OuvrirLie(*ds_, QStringLiteral("select coalesce(BADGE, 0) from INDIVIDU where ID = :ID"), {{QStringLiteral("ID"), individu}});
  return ds_->RecordCount() > 0 ? ds_->Fields(0).AsInteger() : 0;
}

// ---------------------------------------------------------------- automatic attribution

TAttributionAutomatique::TAttributionAutomatique(QObject* connection) : ds_(lie(connection)) {}
TAttributionAutomatique::~TAttributionAutomatique() = default;

// conditionAvecAnd must be empty or start with "and", since it is joined directly after "badge is
// null ". An error while writing ends up in the journal and a message, whereas a first number
// below 1 or an error in the reading queries raises to the caller.
QStringList TAttributionAutomatique::Executer(int premier, const QString& conditionAvecAnd) {
  VerifierPremierBadge(premier);
  QStringList journal;
  QList<BadgeAttribue> plan;
  QSet<int> utilises;
  {
    SablierScope sablier;
    // The numbers in use as each run starts: those given since the window
    // opened, by its earlier runs or elsewhere, are never given again.
    ds_->OpenSQL(QStringLiteral("select distinct badge from individu order by badge"));
    utilises = entiers(*ds_);
    // Nor another individual's temporary badge.
    utilises.unite(TUniciteBadges(*ds_).NumerosPrisPourBadge());
    // Individuals who already have a badge are left out, so repeating a run does not renumber
    // those served by an earlier one.
    ds_->OpenSQL(QStringLiteral("select id, nom, prenom, badge from INDIVIDU where badge is null ") + conditionAvecAnd +
                 QStringLiteral(" order by nom"));
    // With 5 as the first number and 5 and 7 in use, three individuals get 6, 8 and 9.
    qint64 prochain = premier;
    for (ds_->First(); !ds_->Eof(); ds_->Next()) {
      while (utilises.contains(int(prochain))) ++prochain;
      // Nothing has been written at this point: leaving here drops the plan, including the numbers
      // already found for earlier individuals.
      if (prochain > std::numeric_limits<int>::max()) {
        ds_->Close();
        journal << QStringLiteral("Erreur ...  : ") + S("Aucun numéro de badge au-delà de %1").arg(std::numeric_limits<int>::max());
        AfficheMessage(EnregistrementImpossible);
        return journal;
      }
      const BadgeAttribue b{ds_->FieldByName(QStringLiteral("ID")).AsInteger(), int(prochain),
                            ds_->FieldByName(QStringLiteral("NOM")).AsString(),
                            ds_->FieldByName(QStringLiteral("PRENOM")).AsString()};
      plan.append(b);
      utilises.insert(b.Badge);
      journal << QStringLiteral("badge ") + QString::number(b.Badge) + S(" attribué à ") + b.Nom + QLatin1Char(' ') +
                     b.Prenom;
      ++prochain;
    }
    ds_->Close();
  }
  try {
    // The reading is over and ds_ is closed, so the same dataset can carry the updates. They share
    // one transaction, so that a failure does not leave part of the plan in the table.
    ds_->InWriteTransaction([&] {
      for (const BadgeAttribue& b : plan)
        ExecuterLie(*ds_, QStringLiteral("update INDIVIDU set BADGE = :BADGE where ID = :ID"),
                    {{QStringLiteral("BADGE"), b.Badge}, {QStringLiteral("ID"), b.Id}});
    });
  } catch (const std::exception& e) {
    journal << QStringLiteral("Erreur ...  : ") + MessageException(e);
    AfficheMessage(EnregistrementImpossible);
    return journal;
  }
  AfficheMessage(TraitementTermine);
  return journal;
}

// ---------------------------------------------------------------- temporary badges of a range

TRenumerotationBadgesTempo::TRenumerotationBadgesTempo(QObject* connection)
    : liste_(lie(connection)), ds_(lie(connection)), ecriture_(lie(connection)) {}
TRenumerotationBadgesTempo::~TRenumerotationBadgesTempo() = default;

QString TRenumerotationBadgesTempo::RequeteListe() {
  // The left joins keep individuals who have no regime or no division in the list.
  return QStringLiteral("select badge_tempo, badge, ") + TSQLVarnoke::NomPrenom(60) +
         QStringLiteral(" , statut, d.designation division, r.designation regime from INDIVIDU i "
                        " left join regime r on r.id = i.regime "
                        " left join division d on d.id = i.division "
                        " where badge_tempo is not null "
                        " order by d.designation, badge_tempo");
}

// The list has a dataset of its own, so writes through ecriture_ do not replace its rows; it must
// be loaded again after a write to show the new numbers.
void TRenumerotationBadgesTempo::ChargerListe() { liste_->OpenSQL(RequeteListe()); }

// Rebuilds the temporary badges in one transaction: clears them all, copies the badges of the
// range if asked, then numbers the individuals still without one who meet p.Condition. The
// clearing and the copying ignore p.Condition, so an individual outside it ends with a copied
// number or none. If the user declines, nothing changes and the journal is empty.
QStringList TRenumerotationBadgesTempo::Executer(const ParametresBadgesTempo& p) {
  VerifierPremierBadge(p.Debut);
  QStringList journal;
  if (!DemandeOuiNon(QStringLiteral("confirmer la numérotation de badge_tempo"), true)) return journal;
  bool reussi = true;
  {
    SablierScope sablier;
    QStringList lignes;
    try {
      ecriture_->InWriteTransaction([&] {
        ExecuterLie(*ecriture_, QStringLiteral("update individu set badge_tempo = null"));
        // A badge several individuals hold (of a model that may repeat) is
        // copied to none of them: they are numbered below.
        if (p.CopierPlage)
          ExecuterLie(*ecriture_,
                      QStringLiteral("update individu set badge_tempo = badge where badge <= :FIN and badge >= :DEBUT "
                                     "and not exists(select 1 from INDIVIDU o where o.BADGE = individu.BADGE "
                                     "and o.ID <> individu.ID)"),
                      {{QStringLiteral("FIN"), p.Fin}, {QStringLiteral("DEBUT"), p.Debut}});
        // Read through the writing dataset: its transaction sees the rows
        // just cleared and copied.
        TZylClientDataSet& ds = *ecriture_;
        // Every temporary badge left, and every badge unless the two may be equal.
        QSet<int> utilises = TUniciteBadges(ds).NumerosPrisPourBadgeTempo();
        QString sql = QStringLiteral("select i.id, i.division, i.badge, i.badge_tempo, i.nom, i.prenom, i.statut  "
                                     "from INDIVIDU i  where badge_tempo is null ");
        if (!p.Condition.trimmed().isEmpty()) sql += QStringLiteral(" and ") + p.Condition;
        sql += p.TrierParDivision ? QStringLiteral(" order by i.division, i.nom, i.prenom ")
                                  : QStringLiteral(" order by i.statut, i.nom, i.prenom");
        ds.OpenSQL(sql);
        // The individuals are copied out first because ds also runs the updates of the loop below,
        // which would replace the open query.
        QList<BadgeAttribue> individus;
        for (ds.First(); !ds.Eof(); ds.Next())
          individus.append({ds.FieldByName(QStringLiteral("ID")).AsInteger(), 0,
                            ds.FieldByName(QStringLiteral("NOM")).AsString(),
                            ds.FieldByName(QStringLiteral("PRENOM")).AsString()});
        ds.Close();
        // From 10 to 12 with 11 in use, the first two individuals get 10 and 12 and the third
        // meets the end of the range. With 64 bits the count can pass p.Fin even when that is the
        // largest int.
        qint64 prochain = p.Debut;
        for (const BadgeAttribue& individu : individus) {
          // The end is tested on the number found: the numbers skipped past
          // the used ones must not carry the run beyond the range.
          while (utilises.contains(int(prochain))) ++prochain;
          if (prochain > p.Fin) {
            lignes << QStringLiteral("FIN DE BADGE ");
            // Running out of numbers is not an error: those given so far are kept by the
            // transaction, and the remaining individuals stay without a temporary badge.
            break;
          }
          ExecuterLie(ds, QStringLiteral("update individu set badge_tempo = :BADGE where id = :ID"),
                      {{QStringLiteral("BADGE"), int(prochain)}, {QStringLiteral("ID"), individu.Id}});
          lignes << QStringLiteral("Nouveau badge_tempo ") + QString::number(prochain) + QLatin1Char(' ') +
                        individu.Nom + QLatin1Char(' ') + individu.Prenom;
          utilises.insert(int(prochain));
          ++prochain;
        }
      });
      // Reached only once the transaction has gone through, so the journal does not announce
      // numbers that were undone.
      journal = lignes;
    } catch (const std::exception& e) {
      // Rolled back: none of the lines of the run stands.
      reussi = false;
      journal = QStringList{QStringLiteral("Erreur ...  : ") + MessageException(e)};
      AfficheMessage(QStringLiteral("Erreur ...  : ") + MessageException(e));
    }
  }
  AfficheMessage(reussi ? TraitementTermine : EnregistrementImpossible);
  ChargerListe();
  return journal;
}

// Clears the temporary badges of all individuals, whatever range or selection was used to give
// them. False means that the user declined; an error is not caught here and goes to the caller,
// with the list not reloaded.
bool TRenumerotationBadgesTempo::SupprimerTout() {
  if (!DemandeOuiNon(S("Confirmez-vous la suppression de tous les badges tempo ?"), false)) return false;
  ExecuterLie(*ecriture_, QStringLiteral("update individu set badge_tempo = null"));
  ChargerListe();
  return true;
}

#pragma once
// The general list of individuals ("Liste générale" and its variants:
// created records, deleted and restorable records, logins, mandate
// references, scholarship excess deducted) and its two badge windows: their
// statements and the texts of its rows, without widgets.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <utility>

namespace ListeIndividus {

// What the menu entry and the form's options make of the list.
struct TVariante {
  bool Supprimes = false;       // SUP_INDIVIDU, by deletion date
  bool AvecLogin = false;       // login and pass columns
  bool AvecRUM = false;         // rum and date_rum columns
  bool ExcedentBourse = false;  // holders whose scholarship excess is deducted
  bool AvecHandKey = false;     // hand-key readers in use
  bool AvecMorpho = false;      // the biometric terminals' users in use
  bool Tranches = false;        // family-quotient pricing, outside Supprimes
  bool Groupe = false;          // "Afficher le groupe" checked
  bool Preleves = false;        // "Fiches "prélevées" uniquement" shown and checked
  // The scholarship module's echelon condition on BI (" 1 = 1 " without echelons).
  QString ConditionEchelon = QStringLiteral(" 1 = 1 ");
};

// The enrolment boxes' condition on HK ("avec" wins), empty without readers
// or boxes.
QString ConditionEmpreinte(const TVariante& v, bool avec, bool sans);
// "Avec login" and "Sans login": "Avec login" wins when both are checked.
// A login is a non-empty SESSION.
QString ConditionLogin(bool avec, bool sans);
// The direct-debited wallets of the current quarter.
QString ConditionPreleves(int annee, int trimestre);
// The non-empty conditions joined with " and " after " where "; none gives
// " where 1 = 1 ".
QString Where(const QStringList& conditions);

// Columns 1 BDG, 2 NOM, 3 PRENOM, 4 ETABLISSEMENT, 5 DIVISION, 6 REGIME,
// 7 STATUT, 8 DATE_CREATE (the deletion date in Supprimes), then login and
// pass, QF, rum and date_rum, GROUPE, HK as the variant asks.
QString Requete(const TVariante& v, const QString& where, const QString& orderBy);
// The sorts (caption, ORDER BY positions), the first selected; "Date
// suppression" in Supprimes; "Tranche" on the bracket's designation.
QList<std::pair<QString, QString>> Tris(bool supprimes, bool tranche);
// "General\login", "General\rum" or "General\Individus".
QString Modele(const TVariante& v);
// The badge as printed: its number, followed by " #" when enrolled (HK > 0)
// with hand-key or biometric readers in use.
QString BadgeAffiche(const QString& badge, qint64 hk, bool lecteurs);

// The temporary badges beside the card badges ("Badge tempo et table
// badge") and the badges recorded in BADGE ("Table badge"). The sort's
// positions address the general list's columns: they are read as those
// columns here, whose queries have other columns.
QString RequeteBadgeTempo(const QString& where, const QString& orderBy);
QString RequeteTableBadge(const QString& where, const QString& orderBy);
QString TriBadges(const QString& orderBy);

// The lists of the optional pages and the counts that show their controls
// (the tranches': RequeteListeTranchesQuotient).
QString RequeteGroupes();
inline const QString kCompteBadgesTempo = QStringLiteral("select count(*) from INDIVIDU where badge_tempo is not null ");
inline const QString kCompteTableBadge = QStringLiteral("select count(*) from BADGE ");
inline const QString kCompteGroupes = QStringLiteral("select count(*) from INDIVIDU where groupe is not null ");
// The note of the selections when readers are in use.
inline const QString kNoteEmpreinte = QStringLiteral("# après le badge = empreinte enrôlée");

}  // namespace ListeIndividus

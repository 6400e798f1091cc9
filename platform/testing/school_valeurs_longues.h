#pragma once
// The school of the longest values: the school fixture with every text of
// its records as long as its column allows, made of accents, apostrophes,
// hyphens and spaces; every amount at a large value its type holds; every
// date and timestamp at an edge of its own year. What a window, a report or
// an export reads from it is as wide as the database lets a user type.
//
//   Ecole::ValeursLongues::Remplir(*db);  // on the test's copy, before the program opens it
//
// Left as the school has them, each with its reason (ColonneLaissee says
// which rule keeps a column):
//   - primary, foreign and unique keys, and the columns of unique indices:
//     one value for every row would break them, and the links must hold;
//   - the columns a CHECK constraint or a domain's rule reads: codes whose
//     values are a closed list;
//   - texts of one or two characters: flags and codes the program compares
//     ('O'/'N', the establishment's letter, a country code);
//   - binary blobs (photos, files) and the double-precision column;
//   - integers (ids, counters, flags) and times of day (the access rules'
//     hours, which the decision engine reads as hours);
//   - the tables of the program's own machinery (its log, its edit locks,
//     the help pages, the workstation and user settings, the programs'
//     versions): not the school's records, and the program parses them;
//   - the columns the program parses or connects with (ColonnesLues): badge
//     and card numbers, bank identifiers (IBAN, RIB, BIC, ICS, mandates),
//     settings read as numbers, masks or lists of ids, column and field
//     names, SQL conditions and letter templates, file paths, hosts,
//     addresses and accounts of servers, and the logins and passwords the
//     tests log in with.
#include "platform/db/attachment.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTime>
#include <map>

namespace Ecole::ValeursLongues {

// Accents, apostrophes, hyphens and spaces, repeated.
inline constexpr const char16_t* Motif = u"Éloïse-Marie d'Ân-Noël L'Haÿ-lès-Çà ";

// A text of exactly `n` characters; it never ends with a space (a trailing
// space would be lost to a trim and the text would no longer be as long).
inline QString Texte(int n) {
  const QString motif = QString::fromUtf16(Motif);
  QString t;
  while (t.size() < n) t += motif;
  t.truncate(n);
  if (!t.isEmpty() && t.back() == QLatin1Char(' ')) t.back() = QLatin1Char('e');
  return t;
}

// The largest amount of `precision` digits, `echelle` of them decimals,
// holding no more than seven digits before the comma: 9 999 999.99 for the
// amounts (numeric(9,2) holds no more), larger types get as much, so that a
// sum of a few of them still fits in the sums' own type.
inline QString Montant(int precision, int echelle) {
  const int entiers = std::max(1, std::min(precision - echelle, 7));
  QString t(entiers, QLatin1Char('9'));
  if (echelle > 0) t += QLatin1Char('.') + QString(echelle, QLatin1Char('9'));
  return t;
}

// The edge of its own year a date goes to: the first of January for the
// first half of the year, the 31st of December for the second (the order of
// two dates of one row is kept: a start never passes its end).
inline QDate Bord(const QDate& d) { return d.month() <= 6 ? QDate(d.year(), 1, 1) : QDate(d.year(), 12, 31); }

// The tables of the program's own machinery, left whole.
inline const QSet<QString>& TablesLaissees() {
  static const QSet<QString> tables = {
      QStringLiteral("LOGGER"),        QStringLiteral("LOG_LEVEL"),       QStringLiteral("LOCK"),
      QStringLiteral("HELP"),          QStringLiteral("PARAMETERS"),      QStringLiteral("VRKV2INI"),
      QStringLiteral("INFOS_PROGRAMMES"), QStringLiteral("INFOSBASE"),    QStringLiteral("PARAMS"),
      QStringLiteral("CORRESPONDANCE_COLUMN"), QStringLiteral("IMPORT_COLONNE"), QStringLiteral("SCONET_FILE"),
  };
  return tables;
}

// The columns the program parses or connects with ("TABLE.COLUMN", or
// "*.COLUMN" for every table), with their reason.
inline const std::map<QString, const char*>& ColonnesLues() {
  static const std::map<QString, const char*> colonnes = {
      // Badge and card numbers: read as numbers, matched with the readers'.
      {QStringLiteral("*.BADGE"), "a badge number"},
      {QStringLiteral("*.BADGE12"), "a badge number"},
      {QStringLiteral("*.BADGE_NUM"), "a card number"},
      {QStringLiteral("*.BADGE_OUBLI_PASS"), "a badge number"},
      {QStringLiteral("*.CARTE_UID"), "a card number"},
      {QStringLiteral("*.CARTE_KORRIGO"), "a card number"},
      {QStringLiteral("*.CARTE_LYCEE"), "a card number"},
      {QStringLiteral("LECTEUR_TOUCHPANEL.BADGECONFIG"), "the panel's badge layout"},
      // Bank identifiers: checked, split and written into bank files.
      {QStringLiteral("*.BIC"), "a BIC"},
      {QStringLiteral("*.BIC2"), "a BIC"},
      {QStringLiteral("*.RIB"), "an IBAN or a RIB"},
      {QStringLiteral("*.RIB_OLD"), "a RIB"},
      {QStringLiteral("*.IBAN_OLD"), "an IBAN"},
      {QStringLiteral("*.CLE_RIB"), "an IBAN or a RIB"},
      {QStringLiteral("*.CLE_RIB2"), "an IBAN or a RIB"},
      {QStringLiteral("*.ICS"), "the creditor identifier"},
      {QStringLiteral("*.RUM"), "a mandate reference"},
      {QStringLiteral("*.RUM2"), "a mandate reference"},
      {QStringLiteral("*.CODE_BANQUE"), "a bank code"},
      {QStringLiteral("*.IDENT_PARTENAIRE"), "the bank's partner identifier"},
      {QStringLiteral("PARAMETRES_GENERAUX.CODE_GUICHET"), "a bank code"},
      {QStringLiteral("PARAMETRES_GENERAUX.IDENTIFIANT_CLIENT"), "the bank's customer identifier"},
      {QStringLiteral("PARAMETRES_GENERAUX.NUMERO_NATIONAL_EMETTEUR"), "the issuer's number"},
      {QStringLiteral("FICHIER_PAIEMENT.FORMAT"), "the bank file's layout"},
      {QStringLiteral("FICHIER_PAIEMENT.SEQUENCE"), "the bank file's sequence"},
      {QStringLiteral("FICHIER_PAIEMENT.MSGID"), "the bank file's message id"},
      // Settings read as numbers, masks, lists or conditions.
      {QStringLiteral("PARAM_APPLI.BORDEREAU_MODES"), "a list of payment modes' ids"},
      {QStringLiteral("TARIF.DAYS_RESA_BLOQUANT"), "a mask of seven days"},
      {QStringLiteral("CARTE_JEUNE_OCC_FTP.HEURE_IMPORT"), "a time of day"},
      {QStringLiteral("ORT.DIVISION"), "a list of ids"},
      {QStringLiteral("ORT.ETABLISSEMENT"), "a list of ids"},
      {QStringLiteral("ORT.REGIME"), "a list of ids"},
      {QStringLiteral("ORT.STATUT"), "a list of ids"},
      {QStringLiteral("QUOTIENT_FAMILIAL.TRANCHE"), "the bracket's number"},
      {QStringLiteral("LETTRES.CRITERES"), "the letter's selection criteria"},
      {QStringLiteral("LETTRES.LETTRE"), "the letter's template"},
      {QStringLiteral("TOUCHPANEL_PARAMS.LIST_INDIVIDU_WHERE"), "an SQL condition"},
      {QStringLiteral("HM_INDIVIDU.FIELD"), "a column's name"},
      {QStringLiteral("R_DROITS_CONSTATES_NEW.COMPUTER"), "the workstation that computed the rows"},
      // Codes exchanged with other systems, matched as they are.
      {QStringLiteral("REGIME.REGIME_SCONET"), "a code of the national base"},
      {QStringLiteral("REGIME.REGIME_APLON"), "a code of the agricultural base"},
      {QStringLiteral("REGIME.REGIME_OGIL"), "an OGIL code"},
      {QStringLiteral("REGIME.GEP"), "a GEP code"},
      {QStringLiteral("DIVISION.GEP"), "a GEP code"},
      {QStringLiteral("DIVISION.OGIL_STATUT"), "an OGIL code"},
      {QStringLiteral("REGIME_SCONET.IDENT"), "a code of the national base"},
      {QStringLiteral("REGIME_APLON.IDENT"), "a code of the agricultural base"},
      {QStringLiteral("OGIL_STATUT.STATUT"), "an OGIL code"},
      {QStringLiteral("OGIL_REGIME_ELEVE.CODE"), "an OGIL code"},
      {QStringLiteral("OGIL_TRANCHE_TARIF.CODE"), "an OGIL code"},
      {QStringLiteral("OGIL_TYPE_JUST_QF.CODE"), "an OGIL code"},
      {QStringLiteral("OGIL_INDIVIDU.TYPE_JUST_QF"), "an OGIL code"},
      {QStringLiteral("OGIL_FTP_CONFIG.UAIETAB"), "the establishment's national number"},
      // Files, hosts, addresses and accounts the program opens or connects to.
      {QStringLiteral("*.FILENAME"), "a file's path"},
      {QStringLiteral("*.PHOTO_FILENAME"), "a file's path"},
      {QStringLiteral("*.SKIN_FILENAME"), "a file's path"},
      {QStringLiteral("*.CHEMIN"), "a file's path"},
      {QStringLiteral("*.FILENAME_TOEXPORT"), "a file's path"},
      {QStringLiteral("*.FILENAME_TOIMPORT"), "a file's path"},
      {QStringLiteral("*.HOST"), "a server"},
      {QStringLiteral("*.USER"), "a server's account"},
      {QStringLiteral("*.PASS"), "a password"},
      {QStringLiteral("*.IP"), "a reader's address"},
      {QStringLiteral("*.CONNEXIONINFO"), "a reader's connection"},
      {QStringLiteral("*.COMPUTER_NAME"), "a workstation's name"},
      {QStringLiteral("*.URL"), "the portal's address"},
      {QStringLiteral("*.REMOTEDIRELEVES"), "a server's folder"},
      {QStringLiteral("*.REMOTEDIRPASSBORNE"), "a server's folder"},
      {QStringLiteral("*.REMOTEDIRREPAS"), "a server's folder"},
      {QStringLiteral("*.REMOTEDIRREPASCONV"), "a server's folder"},
      {QStringLiteral("*.REMOTEDIRREPASRES"), "a server's folder"},
      {QStringLiteral("PARAM_MAIL.from"), "the mail sender's address"},
      {QStringLiteral("PARAM_MAIL.ADRESSTO"), "the mail's addressees"},
      // The logins the tests log in with.
      {QStringLiteral("USERS.LOGIN"), "a login"},
      {QStringLiteral("*.MOT_PASSE"), "a password"},
      {QStringLiteral("*.PASS_WORD"), "a password"},
      {QStringLiteral("*.SESSION"), "a portal login"},
      {QStringLiteral("RESPONSABLEWEB.LOGIN"), "a portal login"},
  };
  return colonnes;
}

struct Colonne {
  QString table;
  QString nom;
  int type = 0;  // RDB$FIELD_TYPE
  int sousType = 0;
  int longueur = 0;
  int precision = 0;
  int echelle = 0;  // positive: digits after the comma
  bool regle = false;  // a domain's CHECK
};

// Why a column is left as the school has it; empty: it is filled.
inline QString ColonneLaissee(const Colonne& c, const QSet<QString>& cles, const QSet<QString>& verifiees) {
  const QString nom = c.table + QLatin1Char('.') + c.nom;
  if (TablesLaissees().contains(c.table)) return QStringLiteral("a table of the program's machinery");
  if (cles.contains(nom)) return QStringLiteral("a key");
  if (verifiees.contains(nom) || c.regle) return QStringLiteral("read by a CHECK");
  for (const QString& k : {nom, QStringLiteral("*.") + c.nom})
    if (auto it = ColonnesLues().find(k); it != ColonnesLues().end()) return QString::fromLatin1(it->second);
  switch (c.type) {
    case 14:
    case 37:
      return c.longueur < 3 ? QStringLiteral("a flag or a code of one or two letters") : QString();
    case 261:
      return c.sousType == 1 ? QString() : QStringLiteral("a binary blob");
    case 7:
    case 8:
    case 16:
      return c.echelle > 0 ? QString() : QStringLiteral("an integer");
    case 12:
    case 35:
      return QString();
    default:
      return QStringLiteral("neither a text, an amount nor a date");
  }
}

// The value a filled column takes, as an SQL expression of its old value.
inline QString Valeur(const Colonne& c) {
  const QString col = QStringLiteral("\"%1\"").arg(c.nom);
  auto texte = [](const QString& t) { return QLatin1Char('\'') + QString(t).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
  switch (c.type) {
    case 14:
    case 37:
      return texte(Texte(c.longueur));
    case 261:
      return texte(Texte(2000));
    case 12:
      return QStringLiteral("iif(extract(month from %1) <= 6, cast(extract(year from %1) || '-01-01' as date), "
                            "cast(extract(year from %1) || '-12-31' as date))")
          .arg(col);
    case 35:
      return QStringLiteral("iif(extract(month from %1) <= 6, cast(extract(year from %1) || '-01-01 00:00:00' as "
                            "timestamp), cast(extract(year from %1) || '-12-31 23:59:59' as timestamp))")
          .arg(col);
    default:
      return Montant(c.precision, c.echelle);
  }
}

// Every column of the school's tables, and why each one left is left.
struct Plan {
  std::vector<Colonne> remplies;
  std::map<QString, QString> laissees;  // "TABLE.COLUMN" -> reason
};

inline Plan Preparer(Transaction& tr) {
  QSet<QString> cles;
  QSet<QString> verifiees;
  {
    Statement st(tr, QStringLiteral(
                         "select trim(c.RDB$RELATION_NAME) || '.' || trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c "
                         "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                         "where c.RDB$CONSTRAINT_TYPE in ('PRIMARY KEY', 'FOREIGN KEY', 'UNIQUE') "
                         "union select trim(i.RDB$RELATION_NAME) || '.' || trim(s.RDB$FIELD_NAME) from RDB$INDICES i "
                         "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME where i.RDB$UNIQUE_FLAG = 1"));
    st.open();
    while (st.next()) cles << st.value(0).toString();
  }
  {
    Statement st(tr, QStringLiteral(
                         "select distinct trim(d.RDB$DEPENDED_ON_NAME) || '.' || trim(d.RDB$FIELD_NAME) "
                         "from RDB$CHECK_CONSTRAINTS cc join RDB$TRIGGERS t on t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME "
                         "join RDB$DEPENDENCIES d on d.RDB$DEPENDENT_NAME = cc.RDB$TRIGGER_NAME "
                         "where d.RDB$FIELD_NAME is not null"));
    st.open();
    while (st.next()) verifiees << st.value(0).toString();
  }
  Plan plan;
  Statement st(tr, QStringLiteral(
                       "select trim(rf.RDB$RELATION_NAME), trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
                       "coalesce(f.RDB$FIELD_SUB_TYPE, 0), coalesce(f.RDB$CHARACTER_LENGTH, 0), "
                       "coalesce(f.RDB$FIELD_PRECISION, 0), -coalesce(f.RDB$FIELD_SCALE, 0), "
                       "iif(f.RDB$VALIDATION_BLR is null, 0, 1) "
                       "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                       "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                       "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and r.RDB$VIEW_BLR is null "
                       "and coalesce(r.RDB$RELATION_TYPE, 0) = 0 and f.RDB$COMPUTED_BLR is null "
                       "order by 1, rf.RDB$FIELD_POSITION"));
  st.open();
  while (st.next()) {
    Colonne c;
    c.table = st.value(0).toString();
    c.nom = st.value(1).toString();
    c.type = st.value(2).toInt();
    c.sousType = st.value(3).toInt();
    c.longueur = st.value(4).toInt();
    c.precision = st.value(5).toInt();
    c.echelle = st.value(6).toInt();
    c.regle = st.value(7).toInt() != 0;
    // numeric(p,s) kept in a 16-bit integer carries no precision of its own.
    if (c.precision == 0) c.precision = c.type == 7 ? 4 : c.type == 8 ? 9 : 18;
    const QString raison = ColonneLaissee(c, cles, verifiees);
    if (raison.isEmpty()) plan.remplies.push_back(c);
    else plan.laissees[c.table + QLatin1Char('.') + c.nom] = raison;
  }
  return plan;
}

// Fills the school in one transaction, past the database's triggers (a
// wallet's totals are set like every other amount, not added up again).
// Returns the columns filled, as "TABLE.COLUMN".
inline QStringList Remplir(Attachment& att) {
  Transaction tr(att);
  executeSql(tr, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'SANS_TRIGGERS', '1') from rdb$database"));
  const Plan plan = Preparer(tr);
  QStringList remplies;
  std::map<QString, QStringList> parTable;
  for (const Colonne& c : plan.remplies) {
    parTable[c.table] << QStringLiteral("\"%1\" = %2").arg(c.nom, Valeur(c));
    remplies << c.table + QLatin1Char('.') + c.nom;
  }
  for (const auto& [table, affectations] : parTable)
    executeSql(tr, QStringLiteral("update \"%1\" set %2").arg(table, affectations.join(QStringLiteral(", "))));
  tr.commit();
  return remplies;
}

}  // namespace Ecole::ValeursLongues

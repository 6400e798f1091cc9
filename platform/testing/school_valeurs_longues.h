#pragma once
// The school of the longest values: the school fixture with every text of
// its records as long as its column allows, made of accents, apostrophes,
// hyphens and spaces; every amount at a large value its type holds; every
// date and timestamp at an edge of its own year. What a window, a report or
// an export reads from it is as wide as the database lets a user type.
// A table the school leaves empty first gets a row of its own (LignesAjoutees,
// naming the school's rows; the SUP_ tables the archive of a deleted
// individual, ArchiveSupprime), so that every column filled holds its value
// on a row; the few left empty are listed with why (TablesVidesLaissees).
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
#include <stdexcept>
#include <vector>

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
      {QStringLiteral("SITES.ID"), "a site number the badges' texts start with"},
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
  // A column named in lower case (the mail settings' "host") is the same column.
  for (const QString& k : {nom, c.table + QLatin1Char('.') + c.nom.toUpper(), QStringLiteral("*.") + c.nom.toUpper()})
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

// The rows the school's empty tables get before the filling, so that every
// column it fills holds its value on a row of its own table (ids 19900 to
// 19999, no row of the school has them). Each row names the school's own
// rows: MARTIN Léa (1, badge 1001, her wallet of this quarter 2, her
// receipt 1 and her history row 1), guardian MARTIN Sophie (1), the lunch
// (prestation 1), the lycée (1). A row goes in only where its table is
// empty.
struct LigneAjoutee {
  const char* table;
  const char* sql;
};
inline const std::vector<LigneAjoutee>& LignesAjoutees() {
  static const std::vector<LigneAjoutee> lignes = {
      {"ABSENCES", "insert into ABSENCES (INDIVIDU, JOUR, PRESTATION, ETAT, PRONOTE_ID, PRONOTE_ETAT) "
                   "values (1, '2025-01-13 00:00:00', 1, 1, null, 0)"},
      {"BADGE2", "insert into BADGE2 (BADGE, BADGE_NUM, INDIVIDU) values (1001, '0A00B2001001', 1)"},
      {"BADGE_INTERDIT", "insert into BADGE_INTERDIT (DEBUT, FIN) values (19900, 19949)"},
      {"BADGE_JETABLE", "insert into BADGE_JETABLE (ID, DEBUT, FIN, DATE_ENC, MONTANT, MONTANT_DU, MONTANT_ENCAISSE, "
                        "AIDE_MONTANT, MODE, COMPTE, RECU, REFERENCE, TIRE) values (19900, 19950, 19999, "
                        "'2025-01-10 10:00:00', 2.50, 125.00, 125.00, 0, 1, 3, 0, 'CHQ 1234', 'MARTIN Sophie')"},
      {"BADGE_OUBLI_INDIVIDU", "insert into BADGE_OUBLI_INDIVIDU (INDIVIDU, TRIMESTRE, ANNEE, NPASSAGE) "
                               "values (1, 2, 2024, 3)"},
      {"BADGE_OUBLI_PASSAGE", "insert into BADGE_OUBLI_PASSAGE (NUM, INDIVIDU, BADGE, JOURHEURE_CREATE, "
                              "N_TICKET_PRINTED, JOURHEURE_PASSAGE) values (19900, 1, '770004001001', "
                              "'2025-01-13 11:55:00', 1, '2025-01-13 12:05:00')"},
      {"BOURSE_ECHELON", "insert into BOURSE_ECHELON (ID, MONTANT, MERITE, INTERNAT) values (1, 90.00, 0, 0)"},
      {"CARTE_JEUNE_RHONESALPES_IMPORT",
       "insert into CARTE_JEUNE_RHONESALPES_IMPORT (ID, STATUT, NOM, PRENOM, CARTE, CARTE_UID, DOSSIER, CODE_ETAB, "
       "DATE_IMPORT, INDIVIDU_ID, DATE_ATTRIB) values (19900, 1, 'MARTIN', 'Léa', 1001, '04A1B2C3D4E5F6', 19900, "
       "'0750001A', '2025-01-06 06:00:00', 1, '2025-01-06 06:01:00')"},
      {"CODE_BANQUE", "insert into CODE_BANQUE (ID, DESIGNATION) values (20041, 'LA BANQUE POSTALE')"},
      {"DROITS_CONSTATES",
       "insert into DROITS_CONSTATES (ID, INDIVIDU, NOM, NOMPRENOM, DIVISION, REGIME, REGIMEID, ETABLISSEMENT, BADGE, "
       "LIGNE, JOURS, MONTANT, MONTANT_TOTAL, VALIDER, COMMUN, POSTE) values (19900, 1, 'MARTIN', 'MARTIN Léa', "
       "'2NDE A', 'FORFAIT 4 JOURS', 1, 'L', 1001, 1, 48, 170.40, 170.40, 1, 0, 'PC-INTENDANCE')"},
      {"FICHIER_PAIEMENT", "insert into FICHIER_PAIEMENT (ID, DATE_FICHIER, TYPE_DISQUETTE, FORMAT, \"SEQUENCE\", NUMERO, "
                           "MSGID, NB, TOTAL, ETABLISSEMENT) values (19900, '2025-01-13 09:00:00', 2, 'SEPA', 'FRST', "
                           "1, 'VRK-20250113-19900', 1, 170.40, 1)"},
      {"FINANCE", "insert into FINANCE (NOMPRENOM, \"DATE\", MONTANT, REF_WEB) "
                  "values ('MARTIN Léa', '2025-01-12 20:00:00', 30.00, 'WEB19900')"},
      {"FONCTION_BADGES_TECH", "insert into FONCTION_BADGES_TECH (ID, DESIGNATION) values (2, 'Passage libre')"},
      {"HM_INDIVIDU", "insert into HM_INDIVIDU (ID, INDIVIDU, DATE_MODIF, FIELD, OLD_VALUE, NEW_VALUE) "
                      "values (19900, 1, '2025-01-08 10:00:00', 'NOM', 'MARTINS', 'MARTIN')"},
      {"H_FINANCE", "insert into H_FINANCE (ID, ID_MODIF, TYPE_MODIF, DATE_MODIF, H_INDIVIDU, TYPE_FINANCE, MODE, "
                    "ORGANISME, COMPENSATION, MONTANT, DATE_ENCAISSEMENT, NUM_FQE, USER_LOGIN) values (1, 1, 0, "
                    "'2025-01-08 10:05:00', 1, 'Règlement', 'Chèque', 'BANQUE POSTALE', 'Non', 170.40, "
                    "'2025-01-08 10:00:00', 1, 'admin')"},
      {"H_VENTILATION", "insert into H_VENTILATION (H_FINANCE, H_FINANCE_MODIF, H_INDIVIDU, COMPTE, SERVICE, "
                        "SERVICE_VENTILE, MONTANT) values (1, 1, 1, 1, 'Restauration', "
                        "'Restauration - Forfait - T2 2024-2025', 170.40)"},
      {"INDIVIDU_GROUPE", "insert into INDIVIDU_GROUPE (INDIVIDU, GROUPE) values (1, 2)"},
      {"KORRIGO_ENROL", "insert into KORRIGO_ENROL (ID, INDIVIDU, CARTE_KORRIGO, CARTE_LYCEE, BADGEVRK) "
                        "values (19900, 1, '2503001001', '0A00B2001001', 1001)"},
      {"OGIL_REGIME_ELEVE", "insert into OGIL_REGIME_ELEVE (CODE, ELEVES_QF, LIBELLE) "
                            "values ('DP4', 1, 'Demi-pensionnaire 4 jours')"},
      {"OGIL_STATUT", "insert into OGIL_STATUT (STATUT, LIBELLE) values ('ELEVE', 'Elève')"},
      {"OGIL_TRANCHE_TARIF", "insert into OGIL_TRANCHE_TARIF (CODE, LIBELLE, MONTANT) values ('T1', 'Tranche 1', 1.00)"},
      {"OGIL_TRANSFERT_FTP", "insert into OGIL_TRANSFERT_FTP (ID, DATE_HEURE, REPAS, N_REPAS, FILENAME, ETABID, ERREUR) "
                             "values (19900, '2025-01-13 18:00:00', 1, 120, 'repas_20250113.csv', 1, 'Connexion refusée')"},
      {"OGIL_TYPE_JUST_QF", "insert into OGIL_TYPE_JUST_QF (CODE, LIBELLE, ORDRE) values ('CAF_QF', 'Attestation CAF', 1)"},
      {"ORT", "insert into ORT (ID, DATE_PRINT, DEBUT, FIN, BOURSES_AIDES, ANNEE, TRIMESTRE, REGIME, DIVISION, CONSO_ONLY) "
              "values (19900, '2025-01-31 17:00:00', '2025-01-06', '2025-01-31', 1, 2024, 2, '1', '1', 0)"},
      {"ORT_INDIVIDU", "insert into ORT_INDIVIDU (ORT, TYPE_RECORD, INDIVIDU, SOLDEDEBUT, SOLDEFIN, NREPAS, CONSO, "
                       "ENCAISSE) values (19900, 1, 1, 0, 0, 12, 50.40, 170.40)"},
      {"PAIEMENT_CB_ATTENTE", "insert into PAIEMENT_CB_ATTENTE (ID, DATE_HEURE, MONTANT, INDIVIDU, USER_LOGIN, POSTE, "
                              "REPONSE, FINANCES) values (19900, '2025-01-13 08:30:00', 20.00, 1, 'admin', "
                              "'PC-INTENDANCE', 'Paiement accepté', null)"},
      {"PARAM_MAIL", "insert into PARAM_MAIL (COMPUTER_NAME, SUBJECT, MSG, \"host\", \"from\", \"user\", \"pass\", "
                     "SENDRECEIVEOK, SENDASPIECEJOINTE, AUTHENTICATIONTYPE, PORT, SSLTYPE, ADRESSTO, PDF) values "
                     "('PC-INTENDANCE', 'Courrier de la demi-pension', 'Madame, Monsieur,', 'localhost', "
                     "'intendance@example.fr', 'intendance', 'secret', 0, 1, 0, 25, 0, null, 1)"},
      {"PASSAGE_DELETED",
       "insert into PASSAGE_DELETED (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, MESSAGES, INDIVIDU, REFUS, "
       "IDREPAS, TYPEBADGE, TYPE_PASSAGE, FORCED, LECTEUR, PORTE_MONNAIE, REGIME, NOMBRE, JOUR_HEURE_DELETE) "
       "values (19900, '2025-01-10', '1899-12-30 12:02:00', 1001, 1, 1, 0, 'Passage supprimé', 1, 0, 2, 0, 0, 0, 1, "
       "2, 1, 1, '2025-01-10 14:00:00')"},
      {"PASSAGE_VERROU", "insert into PASSAGE_VERROU (INDIVIDU, MOMENT) values (1, '2025-01-13 12:05:00')"},
      {"PRELEVEMENT_GENERE", "insert into PRELEVEMENT_GENERE (ID, PORTE_MONNAIE, FINANCES, MODE_CALCUL, ANNEE, TRIMESTRE, "
                             "DEBUT, FIN, DATE_CREATION) values (19900, 2, 1, 1, 2024, 2, '2025-01-06', '2025-01-31', "
                             "'2025-01-31 17:00:00')"},
      {"PRONOTE_ELEVE", "insert into PRONOTE_ELEVE (ID, ID_VRK) values (19900, 1)"},
      {"PRONOTE_PARAMS", "insert into PRONOTE_PARAMS (ID, DATE_HEURE_LAST_EXPORT, PRESTATION_MIDI, PRESTATION_SOIR) "
                         "values (1, '2025-01-10 18:00:00', 1, 2)"},
      {"QFM_MONTANT_DU", "insert into QFM_MONTANT_DU (PORTE_MONNAIE, MOIS, ANNEE_SCOLAIRE, MONTANT, PAYE, BOURSES, AIDES, "
                         "RO, N_REPAS, DATE_SOLDER, FINANCES) values (2, 1, 2024, 56.80, 56.80, 0, 0, 0, 16, "
                         "'2025-01-31 17:00:00', 1)"},
      {"QUOTIENT_FAMILIAL_INDIVIDU", "insert into QUOTIENT_FAMILIAL_INDIVIDU (INDIVIDU, QUOTIENT, REGIME, OGIL_ANNEE) "
                                     "values (1, 2, 1, 2024)"},
      {"QUOTIENT_FAMILIAL_PARAMS", "insert into QUOTIENT_FAMILIAL_PARAMS (MT_MAX_INTERNE_TRANCHEJ, OGIL_INTERNELIMITED, "
                                   "INTERNETARIFLASTYEAR) values (2.80, 0, 0)"},
      {"REGIME_APLON", "insert into REGIME_APLON (IDENT, DESIGNATION, INFILE) values ('DP4', 'Demi-pension 4 jours', 1)"},
      {"RESPONSABLEWEB", "insert into RESPONSABLEWEB (ID, LOGIN, MAIL, ACTIF, PASS_WORD) "
                         "values (1, 'martin1', 'sophie.martin@example.fr', 1, 'abc123')"},
      {"RESPONSABLE_ELEVE", "insert into RESPONSABLE_ELEVE (IDRESPONSABLE, IDELEVE, DEFAULT_ELEVE) values (1, 1, 1)"},
      {"RETARD_TICKET", "insert into RETARD_TICKET (INDIVIDU, JOURHEURE, RETARD_MINUTES, MOTIF) "
                        "values (1, '2025-01-13 08:10:00', 10, 'Bus')"},
      {"R_DROITS_CONSTATES_NEW",
       "insert into R_DROITS_CONSTATES_NEW (INDIVIDU, COMPUTER, NOM, PRENOM, BADGE, DIVISION, REGIME_COURANT, "
       "REGIME_SELECT, REGIME1, RG1_JOURS_BRUT, RG1_MONTANT_BRUT, DU_FAMILLE) values (1, '<Saved>', 'MARTIN', 'Léa', "
       "1001, '2NDE A', 'FORFAIT 4 JOURS', 'FORFAIT 4 JOURS', 'FORFAIT 4 JOURS', 48, 170.40, 170.40)"},
      {"TARIFBASE_COLLEGE93", "insert into TARIFBASE_COLLEGE93 (ID, DESIGNATION, MONTANTFORFAIT) "
                              "values (1, 'Tarif 2024', 3.10)"},
      {"TVA_PASSAGE", "insert into TVA_PASSAGE (PASSAGE, TAUX_TVA, MONTANT_HT) values (8, 5.5, 7.58)"},
      {"VRKWEB_LOAD_INDIVIDU", "insert into VRKWEB_LOAD_INDIVIDU (INDIVIDU, DATE_CHANGE) values (1, '2025-01-12 20:00:00')"},
      {"ZONE", "insert into ZONE (ID, DESIGNATION) values (19900, 'Internat')"},
  };
  return lignes;
}

// The archive of a deleted individual: SUPPRIME Théo (400) and every row
// that goes with him, copied into the SUP_ tables as the deletion copies
// them, under ids 19500 higher (individual 19900, his wallets 19900 to
// 19903, ...; his badges 23900 and 28900), so that no archived row is
// also a live one and restoring it collides with nothing.
struct Archive {
  const char* table;    // SUP_ table
  const char* source;   // the live table
  const char* lignes;   // condition on the live rows
  const char* ajouts;   // further columns of the archive: "COLUMN=expression;..."
};
inline const std::vector<Archive>& ArchiveSupprime() {
  static const std::vector<Archive> archives = {
      {"SUP_INDIVIDU", "INDIVIDU", "ID = 400",
       "ANNEE=2024;TRIMESTRE=2;DATE_DELETED=timestamp '2025-01-20 10:00:00'"},
      {"SUP_RESPONSABLE", "RESPONSABLE", "ID between 400 and 404", ""},
      {"SUP_PORTE_MONNAIE", "PORTE_MONNAIE", "INDIVIDU = 400", ""},
      {"SUP_FINANCES", "FINANCES", "INDIVIDU = 400", "NEW_ID=ID + 19500;DATE_DELETE=timestamp '2025-01-20 10:00:00'"},
      {"SUP_VENTILATION", "VENTILATION", "PORTE_MONNAIE in (select ID from PORTE_MONNAIE where INDIVIDU = 400)",
       "DATE_DELETE=timestamp '2025-01-20 10:00:00'"},
      {"SUP_PM_FRAIS_DETAIL", "PM_FRAIS_DETAIL", "PORTE_MONNAIE in (select ID from PORTE_MONNAIE where INDIVIDU = 400)",
       ""},
      {"SUP_FRAIS_LIEN", "FRAIS_LIEN", "REGROUPEMENT = 5 and VALEUR = 400", ""},
      {"SUP_ACCES", "ACCES", "REGROUPEMENT = 5 and VALEUR = 400", ""},
      {"SUP_AIDE_INDIV", "AIDE_INDIV", "INDIVIDU = 400", ""},
      {"SUP_AIDE_INDIV_PRODUIT", "AIDE_INDIV_PRODUIT", "INDIVIDU = 400", ""},
      {"SUP_BOURSES", "BOURSES", "INDIVIDU = 400", ""},
      {"SUP_BOURSE_INDIV", "BOURSE_INDIV", "INDIVIDU = 400", ""},
      {"SUP_CFDETAIL", "CFDETAIL", "INDIVIDU = 400", ""},
      {"SUP_PASSAGE", "PASSAGE", "INDIVIDU = 400", ""},
      {"SUP_PASSAGE_PHOTOCOPIE", "PASSAGE_PHOTOCOPIE", "PASSAGE in (select ID from PASSAGE where INDIVIDU = 400)", ""},
      {"SUP_PHOTOCOPIEUR_INDIV", "PHOTOCOPIEUR_INDIV", "INDIVIDU = 400", ""},
      {"SUP_RECONSTATATION", "RECONSTATATION", "INDIVIDU = 400", ""},
      // His personal suspension, and rows of other pupils where he has none.
      {"SUP_SUSPENSION", "SUSPENSION", "REGROUPEMENT = 5 and VALEUR = 400", ""},
      {"SUP_SUSPENSION_INACTIF", "SUSPENSION_INACTIF", "INDIVIDU = 5", ""},
      {"SUP_CALENDRIER_ACCES", "CALENDRIER_ACCES", "INDIVIDU = 900", ""},
      {"SUP_RETARD", "RETARD", "INDIVIDU = 900", ""},
      {"SUP_TICKET_RETARD", "TICKET_RETARD", "INDIVIDU = 900", ""},
      {"SUP_OGIL_INDIVIDU", "OGIL_INDIVIDU", "INDIVIDU = 1", ""},
  };
  return archives;
}

// The columns of an archived row that name another row of the archive (or
// the individual's badges), moved with it.
inline bool ColonneDecalee(const QString& colonne) {
  static const QSet<QString> colonnes = {
      QStringLiteral("ID"),           QStringLiteral("INDIVIDU"),           QStringLiteral("PORTE_MONNAIE"),
      QStringLiteral("ENCAISSEMENT"), QStringLiteral("PASSAGE"),            QStringLiteral("IDPASSAGE"),
      QStringLiteral("PHOTOCOPIEUR_INDIV"), QStringLiteral("PM_FRAIS_DETAIL"), QStringLiteral("FRAIS_LIEN"),
      QStringLiteral("VALEUR"),       QStringLiteral("RESPONSABLE"),        QStringLiteral("RESPONSABLE2"),
      QStringLiteral("RESPONSABLE_BOURSE"), QStringLiteral("RESPONSABLE_PRELEV"), QStringLiteral("RESPONSABLE_PRELEV2"),
      QStringLiteral("BADGE"),        QStringLiteral("BADGE2"),
  };
  return colonnes.contains(colonne);
}

// The empty tables of the school left so, with why.
inline const std::map<QString, const char*>& TablesVidesLaissees() {
  static const std::map<QString, const char*> tables = {
      {QStringLiteral("CARTE_JEUNE_OCC_FTP"), "a server's settings: a row makes the card import connect to it, and "
                                              "it has nothing to fill"},
      {QStringLiteral("OGIL_FTP_CONFIG"), "a server's settings: a row makes the OGIL export connect to it, and it "
                                          "has nothing to fill"},
      {QStringLiteral("SITES"), "a row makes every badge's text start with its site number, and it has nothing to "
                                "fill"},
  };
  return tables;
}

// A table's stored columns, each with its RDB$FIELD_TYPE.
inline std::vector<std::pair<QString, int>> ColonnesDe(Transaction& tr, const QString& table) {
  std::vector<std::pair<QString, int>> colonnes;
  Statement st(tr, QStringLiteral("select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE from RDB$RELATION_FIELDS rf join "
                                  "RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = ? "
                                  "and f.RDB$COMPUTED_BLR is null order by rf.RDB$FIELD_POSITION"));
  st.setParam(0, table);
  st.open();
  while (st.next()) colonnes.emplace_back(st.value(0).toString(), st.value(1).toInt());
  return colonnes;
}

inline bool TableVide(Transaction& tr, const QString& table) {
  return selectValue(tr, QStringLiteral("select count(*) from \"%1\"").arg(table)).toLongLong() == 0;
}

// Gives the empty tables their rows; the tables of the program's machinery
// and TablesVidesLaissees stay empty. Returns the tables given a row.
inline QStringList AjouterLignes(Transaction& tr) {
  QStringList tables;
  for (const LigneAjoutee& l : LignesAjoutees()) {
    const QString table = QString::fromLatin1(l.table);
    if (!TableVide(tr, table)) continue;
    executeSql(tr, QString::fromUtf8(l.sql));
    tables << table;
  }
  for (const Archive& a : ArchiveSupprime()) {
    const QString table = QString::fromLatin1(a.table);
    if (!TableVide(tr, table)) continue;
    QStringList source;
    for (const auto& [c, type] : ColonnesDe(tr, QString::fromLatin1(a.source))) source << c;
    QStringList noms, valeurs;
    for (const QString& ajout : QString::fromLatin1(a.ajouts).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      noms << QStringLiteral("\"%1\"").arg(ajout.section(QLatin1Char('='), 0, 0));
      valeurs << ajout.section(QLatin1Char('='), 1);
    }
    for (const auto& [c, type] : ColonnesDe(tr, table)) {
      if (!source.contains(c) || noms.contains(QStringLiteral("\"%1\"").arg(c))) continue;
      noms << QStringLiteral("\"%1\"").arg(c);
      // An integer naming a row (a guardian's RESPONSABLE is his name).
      const bool decalee = ColonneDecalee(c) && (type == 8 || type == 16);
      valeurs << (decalee ? QStringLiteral("\"%1\" + 19500").arg(c) : QStringLiteral("\"%1\"").arg(c));
    }
    executeSql(tr, QStringLiteral("insert into \"%1\" (%2) select %3 from \"%4\" where %5")
                       .arg(table, noms.join(QStringLiteral(", ")), valeurs.join(QStringLiteral(", ")),
                            QString::fromLatin1(a.source), QString::fromLatin1(a.lignes)));
    tables << table;
  }
  return tables;
}

// Fills the school in one transaction, past the database's triggers (a
// wallet's totals are set like every other amount, not added up again),
// its empty tables given a row first (AjouterLignes). Returns the columns
// filled, as "TABLE.COLUMN".
inline QStringList Remplir(Attachment& att) {
  Transaction tr(att);
  executeSql(tr, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'SANS_TRIGGERS', '1') from rdb$database"));
  AjouterLignes(tr);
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

// One text column of the rows `where` selects, as long as the column allows
// (the rest of the school left as it is). Returns the rows changed.
//   Ecole::ValeursLongues::Allonger(*db, "INDIVIDU", "NOM", "ID between 840000 and 840008");
inline qint64 Allonger(Attachment& att, const QString& table, const QString& colonne, const QString& where) {
  Transaction tr(att);
  const int n = selectValue(tr,
                            QStringLiteral("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf join RDB$FIELDS f "
                                           "on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = ? "
                                           "and rf.RDB$FIELD_NAME = ?"),
                            {table, colonne})
                    .toInt();
  if (n <= 0) throw std::runtime_error("not a text column: " + (table + QLatin1Char('.') + colonne).toStdString());
  const qint64 lignes =
      executeSql(tr, QStringLiteral("update %1 set %2 = ? where %3").arg(table, colonne, where), {Texte(n)});
  tr.commit();
  return lignes;
}

}  // namespace Ecole::ValeursLongues

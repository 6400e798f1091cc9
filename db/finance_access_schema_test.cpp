// The tables of the finance core and of the access rights: every column the
// finance and access code reads, the references whose rows follow their
// owner, and what a row inserted without a value starts with.
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Checks the database schema in two ways. A parameterised test compares the Firebird catalogue
// with a hand-written inventory: one case per table, each column's declared type text turned into
// the catalogue's numeric form and compared with what the system tables report. A second group of
// tests works through behaviour: they insert a few rows, delete an owner or repeat a key, and
// count what is left. The inventory drives the first half alone, so a column added there needs no
// new test code, while a new reference, default or key needs a row in one of the later tests.
struct TableCase {
  // The name is compared with the catalogue as it stands, so it must be in upper case like the
  // stored name. It also becomes the last part of the test's name, so it must be unique in the
  // list and hold only letters, digits and underscores.
  const char* table;
  // Items are separated by a comma and a space, while the comma inside a numeric such as
  // numeric(15,2) has no space after it. That difference is what keeps the type in one piece when
  // the list is split, so both habits must be kept when a column is added.
  const char* columns;  // "NAME type, …" as the inventory of tables gives them
};
// GoogleTest finds this by argument lookup and uses it to print the parameter of a case, so the
// output shows the table name instead of the raw bytes of the struct.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.table; }

// The Firebird type of a declared type: field type, scale, character length
// (0 when the declaration does not give one).
struct Declared {
  // The code used in rdb$field_type. 0 is not a code that declared() assigns, so it marks a type
  // name that was not recognised.
  int type = 0;
  // Kept with Firebird's sign: two decimals are stored as -2, and 0 means a whole number or a type
  // without a scale.
  int scale = 0;
  int length = 0;
};
// Takes the leading lower-case word as the type name and up to two numbers in brackets after it.
// Text such as "numeric(15,2)" gives type 16, scale -2, length 0; "varchar(50)" gives type 37,
// scale 0, length 50. An unknown word leaves the type at 0 for the caller to reject.
Declared declared(const QString& text) {
  // Anchored at the start only, so anything after the type is ignored: "blob sub_type text" is
  // read as "blob". Both numbers are optional, and a group that did not take part yields an empty
  // capture. Being static, the pattern is built once and shared by the calls.
  static const QRegularExpression re(QStringLiteral("^([a-z]+)(?:\\((\\d+)(?:,(\\d+))?\\))?"));
  const auto m = re.match(text.trimmed());
  Declared d;
  const QString base = m.captured(1);
  // The comparisons are case sensitive, and these codes are the ones Firebird writes in
  // rdb$fields. Types without a size need no more than the code, so scale and length keep their
  // zeros.
  if (base == QLatin1String("smallint")) d.type = 7;
  else if (base == QLatin1String("integer")) d.type = 8;
  else if (base == QLatin1String("bigint")) d.type = 16;
  else if (base == QLatin1String("date")) d.type = 12;
  else if (base == QLatin1String("time")) d.type = 13;
  else if (base == QLatin1String("timestamp")) d.type = 35;
  else if (base == QLatin1String("blob")) d.type = 261;
  else if (base == QLatin1String("varchar")) {
    // 37 is the varying-length type. A fixed char column has another code in the catalogue, so it
    // does not pass for a varchar.
    d.type = 37;
    // A plain "varchar" has no second capture, which converts to 0, and the column test then skips
    // the length check.
    d.length = m.captured(2).toInt();
  } else if (base == QLatin1String("numeric")) {
    // Firebird has no storage type of its own for numeric: it keeps a scaled integer whose width
    // follows from the precision. So numeric(15,2) is expected as a 64-bit 16, and numeric(9,2) or
    // numeric(5,2) as a 32-bit 8. The lowest precision in the inventory is 5; below that Firebird
    // moves to a smallint, which this line does not tell apart.
    d.type = m.captured(2).toInt() > 9 ? 16 : 8;
    // The declaration counts decimals as a positive number and the catalogue as a negative power
    // of ten, hence the change of sign: a 2 in the text becomes -2.
    d.scale = -m.captured(3).toInt();
  }
  return d;
}

}  // namespace

// Adds the table case as a parameter to the database fixture. The behaviour tests further down
// take no parameter, so they have a fixture of their own.
class FinanceAccessColumnsTest : public DbTest, public ::testing::WithParamInterface<TableCase> {};

// Reads the table's columns into a map, then walks the inventory and looks each one up. The
// comparison goes one way: columns that exist in the database but are not listed are not reported,
// so the schema may have more than the inventory says.
TEST_P(FinanceAccessColumnsTest, HasEveryColumnWithItsType) {
  const TableCase& c = GetParam();
  // Column name to type, in the same struct that declared() returns, so both sides carry the same
  // codes, signs and units.
  QMap<QString, Declared> actual;
  {
    // The inner block ends the transaction before the assertions start. A fatal assertion returns
    // from the test at once, and by then nothing is left open.
    Transaction tr(*db, Isolation::ReadOnly);
    // The type is not in rdb$relation_fields but in the domain that rdb$field_source names, hence
    // the join; Firebird creates such a domain even for a column declared with a plain type. The
    // names are blank-padded in the system tables, and without trim the lookups by name would
    // miss. Scale and character length can be null, for instance the length of a column that holds
    // no text, and become 0 to match the defaults of Declared.
    Statement s(tr, QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$field_scale, 0), "
                                   "coalesce(f.rdb$character_length, 0) from rdb$relation_fields rf "
                                   "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                   "where rf.rdb$relation_name = ?"));
    // The table name can be a parameter here because it is compared as data; it is not used as an
    // identifier.
    s.setParam(0, QString::fromLatin1(c.table));
    s.open();
    while (s.next()) actual.insert(s.value(0).toString(), {s.value(1).toInt(), s.value(2).toInt(), s.value(3).toInt()});
    tr.commit();
  }
  // A table that does not exist makes the query return no rows and raises no error, so an empty
  // map is the sign of a missing table. Stopping here gives one clear message in place of one for
  // each column.
  ASSERT_FALSE(actual.isEmpty()) << c.table << " is missing";
  // Splitting on comma plus space leaves "numeric(15,2)" whole. A bare comma would cut it into
  // "numeric(15" and "2)".
  for (const QString& item : QString::fromUtf8(c.columns).split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
    // The name is the part before the first space, the type everything after it, so a type of
    // several words such as "blob sub_type text" reaches declared() complete.
    const QString name = item.section(QLatin1Char(' '), 0, 0);
    const Declared want = declared(item.section(QLatin1Char(' '), 1));
    // Guards the inventory itself: a misspelt type would otherwise be compared as 0 and be
    // reported as a fault of the database.
    ASSERT_NE(want.type, 0) << item.toStdString();
    // Fatal, because the next lines need the entry. The first missing column therefore ends the
    // case for this table, and later ones show up only once it is there.
    ASSERT_TRUE(actual.contains(name)) << c.table << " lacks " << name.toStdString();
    // The name is known to be in the map by now, so value() cannot hand back its default of zeros.
    const Declared got = actual.value(name);
    // From here on the checks are not fatal, so one run reports each wrong type, scale and length
    // of the columns it reaches.
    EXPECT_EQ(got.type, want.type) << c.table << "." << name.toStdString();
    // The code alone does not tell a numeric from a whole number of the same width: a bigint and a
    // numeric(15,2) are both 16 and differ only in scale, 0 against -2. The same holds for 8 once
    // decimals are declared. For a plain integer or smallint only the type is compared.
    if (want.type == 16 || (want.type == 8 && want.scale != 0)) EXPECT_EQ(got.scale, want.scale) << c.table << "." << name.toStdString();
    // Applies only where the inventory gives a length. A varchar listed without one, such as
    // DESIGNATION of TYPE_PASSAGE, passes with whatever length the database has.
    if (want.length > 0) EXPECT_EQ(got.length, want.length) << c.table << "." << name.toStdString();
  }
}

// Every table the finance and access code reads, with every column it reads
// (the columns whose mere presence switches a feature on, such as the
// scrambled badges or the reader zones, are left to the installations that
// use them).
const TableCase Tables[] = {
    {"ACCES",
     "ID integer, TYPE_ACCES integer, PRESTATION integer, REGROUPEMENT smallint, "
     "VALEUR integer, LUNDI smallint, MARDI smallint, MERCREDI smallint, JEUDI smallint, "
     "VENDREDI smallint, SAMEDI smallint, DIMANCHE smallint, FERIE smallint, DEBUT timestamp, "
     "FIN timestamp, TARIF integer"},
    {"ACCES_LECTEURS",
     "ID integer, ACCES integer, LECTEUR integer"},
    {"AIDES",
     "ID integer, DESIGNATION varchar(100), REPORTAUTOMATIQUE smallint, POURCENT numeric(9,2), "
     "TICKET_REPAS smallint, MONTANT_TICKET_REPAS numeric(15,2), MONTANT_MAX numeric(15,2), "
     "PRESTATION_QUOTIENT_F integer, SOUS_SERVICE_QUOTIENT_F smallint"},
    {"AIDE_INDIV",
     "ID integer, AIDE integer, INDIVIDU integer, MONTANT numeric(15,2), TRIMESTRE smallint, "
     "ANNEE integer, TICKET_REPAS smallint, MONTANT_TICKET_REPAS numeric(15,2), "
     "DATE_ATTRIBUTION timestamp, PORTE_MONNAIE integer, PRESTATION_QUOTIENT_F integer, "
     "QF_SOUS_SERVICE smallint"},
    {"AIDE_INDIV_PRODUIT",
     "ID integer, AIDE integer, INDIVIDU integer, MONTANT numeric(15,2), "
     "PM_FRAIS_DETAIL integer, DATE_ATTRIBUTION timestamp, PORTE_MONNAIE integer"},
    {"AUTRE_BOURSE",
     ""},
    {"BADGE",
     "BADGE integer, BADGE_NUM varchar(30), IS_BADGE2 smallint, TYPE_BADGE integer, "
     "FONCTION_BADGES_TECH integer, DATE_CREATE timestamp, STIDMODILEID integer, "
     "INDIVIDU integer, INACTIF smallint"},
    {"BADGE_JETABLE",
     "ID integer, DEBUT integer, FIN integer, DATE_ENC timestamp, MONTANT numeric(15,2), "
     "MONTANT_DU numeric(15,2), MONTANT_ENCAISSE numeric(15,2), AIDE_MONTANT numeric(15,2), "
     "AIDE integer, MODE integer, ORGANISME integer, COMPENSATION integer, COMPTE integer, "
     "RECU integer, REFERENCE varchar(32), TIRE varchar(40)"},
    {"BADGE_JETABLE_GESTION",
     "BADGE integer, ACTIF smallint, NOPIC integer, DATE_UTILISATION timestamp, "
     "SERVICES smallint, REPAS integer"},
    {"BOURSES",
     "ID integer, INDIVIDU integer, BOURSE integer, AUTRE_BOURSE smallint, ACTIF smallint, "
     "PAYE smallint, MONTANT numeric(15,2), TRAITER smallint, DATE_TRAITEMENT timestamp"},
    {"BOURSES_DEF",
     "ID integer, DESIGNATION varchar(100), MONTANT numeric(15,2), PAYE smallint, "
     "REAFFECT_AUTO smallint, TRIMESTRIELLE smallint, CLASSE integer, AUTRE_BOURSE smallint, "
     "REDUCTION numeric(5,2)"},
    {"BOURSE_INDIV",
     "ID integer, INDIVIDU integer, PART smallint, TAUX smallint, ECHELON smallint, "
     "REMISE_PRINCIPE smallint, BOURSE_MERITE smallint, JOURS integer, JOURS_INTERNAT integer, "
     "REDOUBLANT smallint, DEDUCTION numeric(15,2), MONTANT numeric(15,2), "
     "PAYE_EXCEDANT smallint, DEDUCTION_TYPE smallint, DEDUCTION_MONTANT numeric(15,2), "
     "REDUCTION_BOURSES_DEF integer, RAPPEL_T1 smallint, RAPPEL_DONE smallint, "
     "QUOTIENT1 numeric(5,2), QUOTIENT2 numeric(5,2), QUOTIENT3 numeric(5,2), "
     "QUOTIENT4 numeric(5,2)"},
    {"CALENDRIER_ACCES",
     "INDIVIDU integer, JOUR timestamp, NOACCES smallint"},
    {"COMPTE",
     "ID integer, NUMERO varchar(10), DESIGNATION varchar(100), SERVICE smallint, "
     "SOUS_SERVICE smallint, STATUT integer, FRAIS integer, TRIMESTRE_COMPTE smallint, "
     "ETABLISSEMENT integer, REGIME integer"},
    {"CONGE",
     "DEBUT date, FIN date, TOUS_LES_ANS smallint, DESIGNATION varchar(50)"},
    {"CONTROLE_PARITE",
     "ID integer, PRESTATION integer, INDIVIDU integer"},
    {"DIVISION",
     "ID integer, DESIGNATION varchar(40), ETABLISSEMENT integer, CYCLE smallint, "
     "GEP varchar(20), OGIL_STATUT varchar(10), PRIMEENTREE smallint, PRIMEEQUIP smallint, "
     "PRIMEQUALIF smallint, LIMITE_CONSO numeric(15,2)"},
    {"ETABLISSEMENT",
     "ID integer, DESIGNATION varchar(50), CODE varchar(1), NUMERO varchar(30), "
     "TYPE_ETABLISSEMENT smallint, AGENT_COMPTABLE varchar(50), CHEF_ETABLISSEMENT varchar(50), "
     "ADRESSE1 varchar(100), ADRESSE2 varchar(100), CODE_POSTAL varchar(10), "
     "VILLE varchar(100), TELEPHONE varchar(20), TELECOPIE varchar(20), ICS varchar(35), "
     "ORGANISME_BANCAIRE varchar(100), DOMICILIATION varchar(100), CLE_RIB varchar(34), "
     "BIC varchar(11), ORGANISME_BANCAIRE2 varchar(100), CLE_RIB2 varchar(34), "
     "BIC2 varchar(11), DOMICILIATION2 varchar(100), COMPENSATION varchar(100), "
     "IDENT_PARTENAIRE varchar(8), OGIL_LYCEE0_COLLEGE1 smallint"},
    {"FINANCES",
     "ID integer, INDIVIDU integer, MONTANT numeric(15,2), COMPENSATION integer, "
     "TIRE varchar(30), REFERENCE varchar(34), RUM varchar(35), DATE_ENCAISSEMENT timestamp, "
     "MODE integer, ORGANISME integer, RECU integer, NOM_PRENOM varchar(60), "
     "TYPE_ENREG smallint, NB_JOURS integer, RIB varchar(34), REGIME integer, "
     "MONTANT_THEO numeric(15,2), JOURS_THEO integer, TRIMESTRE smallint, ANNEE integer, "
     "SUPPRESSION smallint, DATE_DELETE timestamp, ID_CHEQUE varchar(30), BIC varchar(11), "
     "MONTANT_PRELEV_REJETER numeric(15,2), NUM_FQE integer, NON_MODIFIABLE smallint, "
     "USER_LOGIN varchar(50), SEPA_ISNOTFIRST smallint, ID_BORNE integer, BADGE integer"},
    {"FRAIS",
     "ID integer, DESIGNATION varchar(50), MONTANT numeric(15,2), DEDUCTION_BOURSE smallint, "
     "DATE_FRAIS date"},
    {"FRAIS_LIEN",
     "ID integer, REGROUPEMENT smallint, VALEUR integer, FRAIS integer, DATE_FRAIS date, "
     "MONTANT numeric(15,2), MONTANT_REEL numeric(15,2)"},
    {"GROUPE",
     "ID integer, DESIGNATION varchar(50)"},
    {"HEURE_ACCES",
     "ID integer, ACCES integer, HEURE_DEBUT timestamp, HEURE_FIN timestamp"},
    {"INDIVIDU",
     "ID integer, NOM varchar(50), PRENOM varchar(100), BADGE integer, MODELEBADGE smallint, "
     "BADGE_TEMPO integer, BADGE_SAVE integer, BADGE_TEMPO_ACTIF smallint, BADGE2 integer, "
     "BADGE_OUBLI_N_MAX smallint, BADGE_OUBLI_PASS varchar(10), DIVISION integer, "
     "REGIME integer, REGIME_NEXT_TRIMESTRE integer, STATUT integer, ETABLISSEMENT integer, "
     "GROUPE integer, RESPONSABLE integer, RESPONSABLE2 integer, RESPONSABLE_BOURSE integer, "
     "RESPONSABLE_PRELEV integer, RESPONSABLE_PRELEV2 integer, MATRICULE varchar(20), "
     "NUM_INTERNE integer, RECONSTATATION varchar(30), DATE_CREATE timestamp, "
     "DATE_NAISSANCE date, LIEU_NAISSANCE varchar(50), NATIONALITE varchar(50), SEXE smallint, "
     "COMMENTAIRES varchar(2000), MESSAGES varchar(255), SESSION varchar(30), "
     "MOT_PASSE varchar(10), VRKWEB_INACTIF smallint, LAST_VRKWEB_CONNECT timestamp, "
     "DOSSIER integer, MAIL varchar(50), DIVISION_LAST_YEAR varchar, RUM varchar(35), "
     "DATE_RUM date, RUM2 varchar(35), DATE_RUM2 date, SEPA_LAST_PRELEV date, "
     "NO_COURRIER smallint, QUOTIENT_FAMILIAL integer, QUOTIENT_FAMILIAL_DATE date, "
     "REDUCTION_BOURSES_DEF integer, OGIL_ANNEE integer, LIMITE_CONSO numeric(15,2), "
     "PHOTO_FILENAME varchar(255)"},
    {"LECTEUR",
     "ID integer, DESIGNATION varchar(50), SERVICE smallint, TYPE_LECTEUR smallint, "
     "IP varchar(50), ENTREE smallint, CONNEXIONINFO varchar, NO_RECORD_PASSAGE smallint, "
     "ANTI_PASS_BACK_SEC integer, REPAS integer, SERVICE_HORS_RESA smallint, "
     "PRESTATION integer, SAVE_PRESENCE smallint, BOISSONADD smallint, DISPLAY_PHOTO smallint, "
     "DISPLAY_SOLDE smallint, DISPLAY_SOLDE_STUDENT smallint, "
     "DISPLAY_SOLDE_POSTPAIEMENT smallint, DISPLAYSOLDE_NREPASSEUL smallint"},
    {"MODELEBADGE",
     "ID integer, DESIGNATION varchar"},
    {"MODE_REGLEMENT",
     "ID integer, DESIGNATION varchar(50), RECU smallint, RECU_BADGE smallint, "
     "TYPE_REGT smallint"},
    {"MODIF_PORTEMONNAIE",
     "ID integer, PORTE_MONNAIE integer, DATE_MODIF timestamp, LOGIN varchar(50), "
     "OLDSA numeric(15,2), NEWSA numeric(15,2), OLDPAYE numeric(15,2), NEWPAYE numeric(15,2), "
     "OLDCONSOMME numeric(15,2), NEWCONSOMME numeric(15,2), OLDREPASCONSO integer, "
     "NEWREPASCONSO integer, OLDRO numeric(15,2), NEWRO numeric(15,2), "
     "OLDBOURSES numeric(15,2), NEWBOURSES numeric(15,2), OLDAIDES numeric(15,2), "
     "NEWAIDES numeric(15,2)"},
    {"MODULE_OPTIONS",
     "REMBOURSEMENTMOTIF smallint, ETATAJOUTERDATE smallint, "
     "ETATRECONSTATETOTAUXREGIME smallint, ETATSOLDETICKETDATE smallint, "
     "BOURSESRAPPELAUTOT1 smallint, PRIMEINTERNATRECONSTATATION smallint, "
     "DEDUCTIONTOTALEBOURSE smallint, REGIMEDIVISIONSURBANDEAU smallint, "
     "REGIMESRECONSTATEAFFICHER smallint, HISTOMOUVEMENTINFOCOMP smallint, "
     "DIVISIONANNEEPRECEDENTE smallint"},
    {"NUM_FQE_AN",
     "NUM_FQE integer, ANNEE integer, NUM_AN integer, DATE_FQE timestamp, "
     "ETABLISSEMENT integer, ID_TABLE_ARCHIVE integer"},
    {"OGIL_REGIME_ELEVE",
     "CODE varchar(20), ELEVES_QF smallint, LIBELLE varchar"},
    {"ORGANISME_BANCAIRE",
     "ID integer, DESIGNATION varchar(100), CODE_BANQUE varchar(5)"},
    {"PARAMETERS",
     "SECTION varchar(100), NAME varchar(100), COMPUTER varchar(100), DESIGNATION varchar(200), "
     "TYPE varchar(20), CONTENT varchar(1000)"},
    {"PARAMETRES_GENERAUX",
     "ID integer, ANNEECOURANTE integer, TRIMESTRECOURANT smallint, DEBUTT1 date, DEBUTT2 date, "
     "DEBUTT3 date, FINT1 date, FINT2 date, FINT3 date, MOIS_COURANT smallint, "
     "NJOURST1 integer, NJOURST2 integer, NJOURST3 integer, CLOTURET1 timestamp, "
     "CLOTURET2 timestamp, CLOTURET3 timestamp, ETAT_MAXNBRENCAISS integer, "
     "MAIN_ETABLISSEMENT integer, NOT_REPORT_SOLDE_ANNEE smallint, "
     "MANDAT_SEPA_TYPE_CONTRAT varchar(200), MANDAT_SEPA_MSG_MAIL blob sub_type text, "
     "IDENTIFIANT_CLIENT varchar(4), CODE_GUICHET varchar(5), NOM_REMETTANT varchar(24), "
     "NUMERO_NATIONAL_EMETTEUR varchar(6), NUM_FQE integer, CAFET_LIEE smallint, "
     "COMPTEUR_MIDI_SOIR smallint, CAFET_MODE_CHEQUE integer, CAFET_MODE_ESPECES integer, "
     "CAFET_FORFAIT_MIDI_LIEE smallint, DECOUVERT_CAFETERIA numeric(15,2), "
     "CAFET_UNEADMISSIONPARREPAS smallint, ACCESEXCLUSIF_WITHHERITED smallint, MORPHO smallint, "
     "RESPONSABLE_PRELEV smallint, RESPONSABLE_PRELEV2 smallint, "
     "BLOQUER_DEBITEUR_FORFAIT smallint, NUM_FQE_USE_AN smallint, NUM_FQE_ETAB smallint, "
     "ORT_VALIDER smallint, POSTPAIEMENT_IF_PRELEV smallint, QUOTIENT_FAMILIAL_DATE smallint, "
     "OGIL_USE_COLLEGE smallint, OGIL_INTERNELIMITED smallint, OGIL_NEWCALCULRESA smallint, "
     "USE_FERIE_ON_ACCES smallint, FINANCE_ONE_SERVICE smallint, ACCESS_ON_GROUPE smallint, "
     "FRAISINACTIFS_USE smallint, ISC smallint, OGIL_2019 smallint, "
     "INTERNETARIFLASTYEAR smallint, BADGE_OUBLI_MOIS smallint, "
     "BADGE_OUBLI_NOLIMIT_TICKET smallint, NOT_USE_HANDKEY smallint, "
     "USE_QUOTIENT_FAMILIAL smallint, USE_QUOTIENT_FAMILIAL_OGIL smallint, "
     "OGIL_NUM_ORDRE_ELEVES integer, OGIL_NUM_ORDRE_REPAS integer, "
     "OGIL_NUM_ORDRE_REPAS_CONV integer, OGIL_NUM_ORDRE_REPAS_RES integer, "
     "OGIL_NUM_ORDRE_PASSBORNE integer, USE_QUOTIENT_FAMILIAL_MOIS smallint, "
     "SEPA_FIRST_PROCEDURE_DONE smallint, LAST_FILE_PRELEV_SEPA date, USE_LOGIN smallint, "
     "LOGIN_UNLOGGED_ALLOWED integer, LOGIN_UNLOGGED_PROFIL integer, "
     "LOGIN_DISPLAY_COMBO integer, LOGIN_ACCESPORTES integer"},
    {"PARAMS",
     "SECTION varchar(50), DESIGNATION varchar(100), VALEUR varchar(255)"},
    {"PARAM_APPLI",
     "ID integer, BOISSONADD smallint, IBAN_CODEPAYS varchar(2), BOURSE_NOT_ACTIF smallint, "
     "AIDES_NOT_ACTIF smallint, SUSPENSION_NOT_ACTIF smallint, LOGIN_AUTO smallint, "
     "SIECLE_2018 smallint, MODULE2017 smallint, DUZUDARIDUR93 smallint, FQE_VALIDER smallint, "
     "USE_RESA_JOURS smallint, LETTRE_FICHE_INDIVIDU integer, GESTION_DECOUVERT smallint, "
     "BORDEREAU_MODES varchar(255), NUM_BORDEREAU_CHEQUE integer, "
     "ORT_DETAILAIDESCONSO smallint, LIMITE_CONSO smallint, QF_AIDE_DESIGNATION varchar(100), "
     "ON_ANCIENNE_CREANCE smallint, WARNING_NO_COMPTE smallint, DISPLAY_RIB smallint, "
     "DISPLAY_LOGIN_MODIF_FINANCES smallint, DISPLAY_SOLDE_TSUIVANT smallint, "
     "DELETE_BADGE_JETABLE smallint, BADGE_TEMPO_ACTIF smallint, RESTO_USE_MAX_PASS smallint, "
     "BADGE_TEMPO_AND_BADGE1 smallint, BADGE_TEMPO_VABRUNE smallint, "
     "RESA_CHECK_FINANCE smallint, COPYINDIVIDU_DISPLAY smallint, TYPE_SKIN integer, "
     "SKIN_FILENAME varchar(255), ETAT_NO_DISPLAY_TEMPO smallint, "
     "SAVEBADGE_IN_TABLEBADGE2 smallint, NOEDIT_FINANCES_AFTERCLOTURE smallint, "
     "NOEDIT_PASSAGES_AFTERCLOTURE smallint, ROZA3 smallint, VRKV4 smallint, "
     "NO_DELETE_IN_FORMS smallint"},
    {"PARAM_BOURSES",
     "ID integer, TAUX1 numeric(15,2), TAUX2 numeric(15,2), TAUX3 numeric(15,2), "
     "PARTCYCLE1 numeric(15,2), PARTCYCLE2 numeric(15,2), PRIMEQUALIF numeric(15,2), "
     "PRIMEEQUIP numeric(15,2), PRIMEENTREE2 numeric(15,2), PRIMEENTREE1 numeric(15,2), "
     "PRIMEENTREET numeric(15,2), BOURSEMERITE numeric(15,2), PRIMEINTERNAT numeric(15,2), "
     "PART1PAYE smallint, PART2PAYE smallint, ECHELONPAYE smallint, PRIMEQUALIFPAYE smallint, "
     "PRIMEEQUIPPAYE smallint, PRIMEENTREE2PAYE smallint, PRIMEENTREE1PAYE smallint, "
     "PRIMEENTREETERMPAYE smallint, BOURSEMERITEPAYE smallint, PRIMEINTERNATPAYE smallint, "
     "REMISEPRINCIPEPAYE smallint, FRAISPAYE smallint, ECHELON smallint, "
     "USE_QUOTIENT_BOURSE smallint, USE_REDUCTION smallint, QUOTIENT_BEFORE_VENTIL smallint, "
     "FORCERDEDUCTIONQUOTIENT smallint, USE_AIDES_POURCENT smallint, "
     "USE_AIDE_TICKET_REPAS smallint, AIDES_DEDUIT_APRES_BOURSES smallint, "
     "EXONERATION_ID integer, EXONERATION_FULL_ID integer, AIDE_BADGE_JETABLE_ACTIF smallint"},
    {"PASSAGE",
     "ID integer, JOUR date, HEURE timestamp, BADGE integer, SERVICE smallint, "
     "PRESTATION integer, MONTANT numeric(15,2), MESSAGES varchar(255), INDIVIDU integer, "
     "REFUS smallint, IDREPAS integer, TYPEBADGE smallint, TYPE_PASSAGE smallint, "
     "FORCED smallint, DATE_REPAS_RESA date, PASSAGE integer, LECTEUR integer, "
     "PORTE_MONNAIE integer, FCT_BADGE smallint, REGIME integer, RESERVATION integer, "
     "BADGE_OUBLI smallint, BOISSONADD smallint, REMISE_POSSIBLE smallint, BADGE12 varchar(12), "
     "NOMBRE integer, NON_MODIFIABLE smallint, QUOTIENT_FAMILIAL integer, AIDE numeric(15,2), "
     "DATE_DE_RESERVATION timestamp"},
    {"PASSAGE_PHOTOCOPIE",
     "ID integer, PASSAGE integer, PHOTOCOPIEUR_INDIV integer, NOMBREGRATUIT integer, "
     "NOMBREPAYANT integer, MONTANT numeric(15,2)"},
    {"PHOTOCOPIEUR_INDIV",
     "ID integer, INDIVIDU integer, PRESTATION integer, GRATUITES integer, "
     "GRATUITCONSO integer, PAYANTCONSO integer, MONTANTCONSO numeric(15,2)"},
    {"PM_FRAIS_DETAIL",
     "ID integer, PORTE_MONNAIE integer, FRAIS_LIEN integer, PAYE numeric(15,2), "
     "ACTIF smallint, AIDES numeric(15,2)"},
    {"PORTE_MONNAIE",
     "ID integer, INDIVIDU integer, SERVICE smallint, SOUS_SERVICE smallint, "
     "TRIMESTRE smallint, ANNEE integer, SOLDE_ANTERIEUR numeric(15,2), PAYE numeric(15,2), "
     "REMISE_ORDRE numeric(15,2), AIDES numeric(15,2), BOURSES numeric(15,2), "
     "CONSOMME numeric(15,2), CONSOMME_REMISEPRINCIPE numeric(15,2), REPAS_CONSOMMES integer, "
     "PHOTOCOPIE_FICHE integer, PHOTOCOPIE_GRATUIT_RESTANT integer, "
     "PHOTOCOPIE_PAYANT_RESTANT integer, NON_AFFECTE numeric(15,2), RESPECT_REGIME smallint, "
     "PREPAIEMENT smallint, MONTANT_CLOTURE numeric(15,2), PRELEVEMENT smallint, "
     "PRELEV_MT_FIXE smallint, DECOUVERT numeric(15,2), ISCLOTURER smallint, "
     "NO_REPORT_SOLDE_CLOTURE smallint, NO_DROITCONSTATE smallint, SOLDECLOTURER numeric(15,2)"},
    {"PRESTATION",
     "ID integer, DESIGNATION varchar(50), SERVICE smallint, NB_PLACE integer, "
     "NB_RESERVATION integer, CONTROLE_PARITE smallint, ARCHIVAGE_PASSAGE smallint, "
     "REMISE_PRINCIPE smallint, NO_CONTROL smallint"},
    {"PRESTATION_LECTEUR",
     "ID integer, PRESTATION integer, LECTEUR integer"},
    {"PRE_ENCAISSEMENT",
     "ID integer, INDIVIDU integer, DATE_PRE timestamp, MONTANT numeric(15,2), "
     "SERVICE smallint, SOUS_SERVICE smallint, DATE_TRAITEMENT timestamp, NPASSAGE integer, "
     "FINANCES integer, REFERENCE_CHEQUE varchar"},
    {"QUOTIENT_FAMILIAL",
     "ID integer, DESIGNATION varchar(30), MONTANT numeric(15,2), ANNEE integer, "
     "TRANCHE varchar(30), MONTANT_TICKET numeric(15,2), VALEUR_QF numeric(15,2)"},
    {"RECONSTATATION",
     "ID integer, INDIVIDU integer, ANNEE integer, TRIMESTRE smallint, REGIME1 integer, "
     "REGIME2 integer, REGIME3 integer, JOUR1 integer, JOUR2 integer, JOUR3 integer, "
     "MONTANT1 numeric(15,2), MONTANT2 numeric(15,2), MONTANT3 numeric(15,2), "
     "MONTANT_TOTAL numeric(15,2), MONTANT_RP_POSSIBLE numeric(15,2)"},
    {"REGIME",
     "ID integer, DESIGNATION varchar(50), BADGE_OUBLI_N_MAX smallint, GEP varchar(10), "
     "REGIME_SCONET varchar(20), REGIME_APLON varchar(20), REGIME_OGIL varchar(20), "
     "NPASSAGERESTO integer, NPASSAGESCAFETERIA integer, NPASSAGESACCES integer, "
     "NPASSAGESPHOTOCOPIE integer, NPASSAGESBOISSONS integer, DROITCONSTATE smallint, "
     "PRIMEINTERNAT smallint, RESA_MULTIPLE smallint, LIMITE_CONSO numeric(15,2), "
     "QUOTIENT_FAMILIAL_DISPLAYED smallint, ANTI_PASS_BACK smallint, TAUX_TVA numeric(5,2), "
     "ALARM_CREDITREPAS integer, FORFAIT smallint, TICKET smallint, "
     "N_PASSAGES_SEMAINE_MIDI_SOIR integer, N_PRE_ENCAISSEMENT integer"},
    {"REGIME_SCONET",
     "IDENT varchar(20), DESIGNATION varchar(30)"},
    {"REGROUPEMENT",
     "ID smallint, DESIGNATION varchar(50)"},
    {"REPAS",
     "ID integer, DESIGNATION varchar(25), HEURE_DEBUT timestamp, HEURE_FIN timestamp, "
     "HDEB_RESA timestamp, HFIN_RESA timestamp, BADGE_JETABLE smallint, RESA_POSSIBLE smallint, "
     "RESA_DELAI_JOURS integer"},
    {"RESA_JOURS",
     "JOUR_RESERVER smallint, PRESTATION integer, LECTEUR integer, DEBUT timestamp, "
     "FIN timestamp"},
    {"RESPONSABLE",
     "ID integer, RESPONSABLE varchar(100), ADRESSE1 varchar(100), ADRESSE2 varchar(100), "
     "CODE_POSTAL varchar(10), VILLE varchar(100), TELEPHONE varchar(20), "
     "TELECOPIE varchar(20), TIRE_BENEFICIAIRE varchar(100), MODE integer, RIB varchar(34), "
     "COMPENSATION integer, ID_CHEQUE varchar(30), DOMICILIATION integer, ORGANISME integer, "
     "MAIL varchar(200), BIC varchar(11), NOPRINTCOURRIER smallint, "
     "PRELEVEMENT_TAUX_POURCENT integer, RIB_OLD varchar(34), IBAN_OLD varchar(34)"},
    {"RETARD",
     "INDIVIDU integer, TRIMESTRE smallint, ANNEE integer, JOUR date, HEURE time, "
     "RETARD_MINUTES integer, MOTIF varchar(250)"},
    {"SERVICE",
     "ID smallint, DESIGNATION varchar(30), ACTIF smallint"},
    {"SOUS_SERVICE",
     "ID smallint, DESIGNATION varchar(50)"},
    {"STATUT",
     "ID integer, DESIGNATION varchar(50)"},
    {"SUSPENSION",
     "ID integer, REGROUPEMENT smallint, VALEUR integer, SERVICE smallint, DEBUT date, "
     "FIN date, HEURE_DEBUT timestamp, HEURE_FIN timestamp, CAUSE varchar(200)"},
    {"SUSPENSION_INACTIF",
     "ID integer, INDIVIDU integer, SUSPENSION integer"},
    {"TARIF",
     "ID integer, PRESTATION integer, REGIME integer, TARIF1 numeric(15,2), "
     "TARIF2 numeric(15,2), TARIF3 numeric(15,2), JOUR1 integer, JOUR2 integer, JOUR3 integer, "
     "PRELEVEMENT1 numeric(15,2), PRELEVEMENT2 numeric(15,2), PRELEVEMENT3 numeric(15,2), "
     "FORFAIT_TICKET smallint, PREPAIEMENT smallint, NB_JOUR_SEM smallint, DEBIT_RESA smallint, "
     "DAYS_RESA_BLOQUANT varchar(7), USE_QUOTIENT_FAMILIAL smallint, ANNEE integer, "
     "PHOTOCOPIES_GRATUIT integer, BOISSONADD smallint, POSTPAIEMENT_IF_PRELEV smallint"},
    {"TARIF_QUOTIENT_MOIS",
     "TARIF integer, MOIS smallint, NJOUR_VRAI integer"},
    {"TAUX_TVA",
     "TAUX numeric(5,2)"},
    {"TICKET_RETARD",
     "INDIVIDU integer, JOUR date, HEURE time"},
    {"TRIMESTRE",
     "ID smallint, DESIGNATION varchar(30)"},
    {"TRIMESTRE_COMPTE",
     "ID smallint, DESIGNATION varchar"},
    {"TYPE_ACCES",
     "ID integer, DESIGNATION varchar(50)"},
    {"TYPE_FINANCE",
     "ID smallint, DESIGNATION varchar(30)"},
    {"TYPE_PASSAGE",
     "ID smallint, DESIGNATION varchar"},
    {"TYPE_REGT",
     "ID smallint, DESIGNATION varchar(30)"},
    {"VENTILATION",
     "ID integer, ENCAISSEMENT integer, PORTE_MONNAIE integer, MONTANT numeric(15,2), "
     "COMPTE integer, PRELEVEMENT smallint, SUPPRESSION smallint, PM_FRAIS_DETAIL integer, "
     "NUM_FQE integer, VENTIL_ON smallint, DATE_DELETE timestamp, SERVICE_VENTILE varchar(150), MONTANT_PRELEV_REJETER numeric(15,2)"},
    {"VILLE",
     "ID integer, DESIGNATION varchar(70)"},
    // Ours: the rejected amount of a direct-debit line, and the card payments
    // waiting for their receipt.
    {"SUP_VENTILATION", "MONTANT_PRELEV_REJETER numeric(15,2)"},
    {"PAIEMENT_CB_ATTENTE",
     "ID integer, DATE_HEURE timestamp, MONTANT numeric(15,2), INDIVIDU integer, USER_LOGIN varchar(50), "
     "POSTE varchar(100), REPONSE varchar(255), FINANCES integer"},
};
// Makes one test per entry, so a wrong table fails under its own name and does not hide the
// others. The lambda replaces the default numbering with the table name, as in
// Tables/FinanceAccessColumnsTest.HasEveryColumnWithItsType/ACCES, which also allows filtering by
// table. GoogleTest refuses a repeated name, so a table may be listed only once.
INSTANTIATE_TEST_SUITE_P(
    Tables, FinanceAccessColumnsTest, ::testing::ValuesIn(Tables),
    [](const auto& info) { return std::string(info.param.table); });

// Tests of how rows behave, as opposed to how columns are declared. Each builds the rows it needs
// itself, with fixed IDs, so it counts on a database where those IDs are still free.
class FinanceAccessSchemaTest : public DbTest {
protected:
  // For queries without parameters that return one number. Where a value has to be bound, the
  // tests call scalar() directly.
  qint64 count(const QString& sql) { return scalar(sql).toLongLong(); }
};

// Builds the same set of rows for two individuals and deletes one. The second is the control:
// without him, a delete that emptied the tables completely would pass as well.
TEST_F(FinanceAccessSchemaTest, AnIndividualsAccessRowsGoWithHim) {
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM) values (1, 'A')"));
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM) values (2, 'B')"));
  // i is the individual and, where a table has an ID, also the ID of the row, so the two sets
  // cannot collide.
  for (int i : {1, 2}) {
    exec(QStringLiteral("insert into CALENDRIER_ACCES (INDIVIDU, JOUR, NOACCES) values (?, '2025-01-20', 1)"), {i});
    exec(QStringLiteral("insert into RETARD (INDIVIDU, TRIMESTRE, ANNEE, JOUR, HEURE, RETARD_MINUTES, MOTIF) "
                        "values (?, 2, 2024, '2025-01-20', '08:10:00', 10, 'Bus')"),
         {i});
    // The date and time play no part in the checks, which look at INDIVIDU alone.
    exec(QStringLiteral("insert into TICKET_RETARD (INDIVIDU, JOUR, HEURE) values (?, current_date, current_time)"), {i});
    // No PRESTATION is inserted in this test, so this row goes in only if the schema does not
    // insist that number 1 exists or already holds it. The row can thus disappear only because of
    // its individual.
    exec(QStringLiteral("insert into CONTROLE_PARITE (ID, PRESTATION, INDIVIDU) values (?, 1, ?)"), {i, i});
  }
  // The only delete in the test. The four dependent tables are not touched by hand, so whatever
  // leaves them is removed by the schema.
  exec(QStringLiteral("delete from INDIVIDU where ID = 1"));
  for (const char* table : {"CALENDRIER_ACCES", "RETARD", "TICKET_RETARD", "CONTROLE_PARITE"}) {
    // An identifier cannot be bound as a parameter, so the table name is put into the text. Each
    // table must have lost its row for individual 1 and, on the next line, have kept exactly one
    // for individual 2.
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where INDIVIDU = 1").arg(QLatin1String(table))), 0) << table;
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where INDIVIDU = 2").arg(QLatin1String(table))), 1) << table;
  }
}

// Two owner and dependant pairs that have nothing to do with each other, checked in one go. There
// is no control row here: the owners are deleted without a condition, so the dependent tables must
// end up empty.
TEST_F(FinanceAccessSchemaTest, CorrectionsGoWithTheirWalletAndMonthCountsWithTheirTariff) {
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM) values (1, 'A')"));
  exec(QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE) values (1, 1, 5, 2024)"));
  // The correction points at wallet 1 through PORTE_MONNAIE and has no column for the individual,
  // so the wallet is its only link to an owner.
  exec(QStringLiteral("insert into MODIF_PORTEMONNAIE (ID, PORTE_MONNAIE, DATE_MODIF, LOGIN, OLDPAYE, NEWPAYE) "
                      "values (1, 1, current_timestamp, 'admin', 0, 5)"));
  exec(QStringLiteral("insert into TARIF (ID, PRESTATION, REGIME) values (1, 1, 1)"));
  exec(QStringLiteral("insert into TARIF_QUOTIENT_MOIS (TARIF, MOIS, NJOUR_VRAI) values (1, 1, 16)"));
  // The individual stays. The correction must therefore go because of its wallet and not as a late
  // effect of deleting the person.
  exec(QStringLiteral("delete from PORTE_MONNAIE"));
  exec(QStringLiteral("delete from TARIF"));
  // A total of 0 also proves that the row was not merely detached: a reference set to null would
  // still leave it to be counted.
  EXPECT_EQ(count(QStringLiteral("select count(*) from MODIF_PORTEMONNAIE")), 0);
  EXPECT_EQ(count(QStringLiteral("select count(*) from TARIF_QUOTIENT_MOIS")), 0);
}

// Deletes one of two identically equipped PRESTATION rows and checks both sides of the rule:
// settings that depend on it go, down to the second level, while passages already recorded stay
// with their reference intact.
TEST_F(FinanceAccessSchemaTest, ADeletedPrestationTakesItsRulesAndTariffsButNotItsPassages) {
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM) values (1, 'A')"));
  for (int p : {1, 2}) {
    exec(QStringLiteral("insert into PRESTATION (ID, DESIGNATION, SERVICE) values (?, 'P', 1)"), {p});
    // The tariff takes the number of its PRESTATION as its own ID. The month counts below know
    // only their TARIF, and thanks to this their owner can still be told from the value: TARIF = 1
    // belongs to PRESTATION 1.
    exec(QStringLiteral("insert into TARIF (ID, PRESTATION, REGIME, TARIF1) values (?, ?, 1, 3.50)"), {p, p});
    exec(QStringLiteral("insert into TARIF_QUOTIENT_MOIS (TARIF, MOIS, NJOUR_VRAI) values (?, 1, 16)"), {p});
    // One rule of each owner kind, each with its hours and its reader.
    for (int owner = 1; owner <= 5; ++owner) {
      // Packs the PRESTATION and the owner kind into one ID: PRESTATION 1 gets 11 to 15,
      // PRESTATION 2 gets 21 to 25. Because owner stays below 10, an integer division by 10 gives
      // the PRESTATION back, and the checks below use exactly that.
      const int acces = p * 10 + owner;
      // The owner kind goes into REGROUPEMENT, with the same VALEUR for all five. This shows that
      // a rule follows its PRESTATION whatever kind of owner it has.
      exec(QStringLiteral("insert into ACCES (ID, TYPE_ACCES, PRESTATION, REGROUPEMENT, VALEUR) values (?, 1, ?, ?, 1)"),
           {acces, p, owner});
      // The hours and the reader name only the rule, not the PRESTATION. They can disappear only
      // in a second step, after the rule itself has gone.
      exec(QStringLiteral("insert into HEURE_ACCES (ID, ACCES) values (?, ?)"), {acces, acces});
      exec(QStringLiteral("insert into ACCES_LECTEURS (ID, ACCES, LECTEUR) values (?, ?, 1)"), {acces, acces});
    }
    // DEBUT and FIN are timestamps on the same day, so only their hours differ, here from midnight
    // to 10:00.
    exec(QStringLiteral("insert into RESA_JOURS (JOUR_RESERVER, PRESTATION, LECTEUR, DEBUT, FIN) "
                        "values (1, ?, 0, '1899-12-31 00:00:00', '1899-12-31 10:00:00')"),
         {p});
    exec(QStringLiteral("insert into CONTROLE_PARITE (ID, PRESTATION, INDIVIDU) values (?, ?, 1)"), {p, p});
    // The counterpart to the other rows: it names the PRESTATION too, but has to outlive it.
    exec(QStringLiteral("insert into PASSAGE (ID, JOUR, INDIVIDU, PRESTATION, SERVICE, MONTANT) "
                        "values (?, '2025-01-13', 1, ?, 1, 3.50)"),
         {p, p});
  }
  exec(QStringLiteral("delete from PRESTATION where ID = 1"));
  // Table and the SQL expression that yields the number of the PRESTATION. It is a plain column
  // where the table has one. For HEURE_ACCES and ACCES_LECTEURS it undoes the packing of the
  // rule's ID: Firebird divides integers without a remainder, so 15 / 10 is 1 and 21 / 10 is 2.
  const char* follow[][2] = {{"TARIF", "PRESTATION"},
                             {"TARIF_QUOTIENT_MOIS", "TARIF"},
                             {"ACCES", "PRESTATION"},
                             {"HEURE_ACCES", "ACCES / 10"},
                             {"ACCES_LECTEURS", "ACCES / 10"},
                             {"RESA_JOURS", "PRESTATION"},
                             {"CONTROLE_PARITE", "PRESTATION"}};
  for (const auto& f : follow) {
    // Table and expression are parts of the statement and must be put into its text; the number is
    // bound, so one text serves both counts.
    const QString sql = QStringLiteral("select count(*) from %1 where %2 = ?").arg(QLatin1String(f[0]), QLatin1String(f[1]));
    EXPECT_EQ(scalar(sql, {1}).toLongLong(), 0) << f[0];
    // PRESTATION 2 is the control. More than 0 is enough, since the counts differ: five rows in
    // ACCES and its two dependants, one in each of the others.
    EXPECT_GT(scalar(sql, {2}).toLongLong(), 0) << f[0];
  }
  // Asks for the old number and not just for any row. The count would be 0 if the passage had been
  // deleted, and also if its PRESTATION had been set to null.
  EXPECT_EQ(count(QStringLiteral("select count(*) from PASSAGE where PRESTATION = 1")), 1);
}

// Inserts one row per table with little more than its keys, then looks at columns that no insert
// mentioned. Code that adds to or compares these columns depends on a real zero, because in SQL a
// sum with null is null.
TEST_F(FinanceAccessSchemaTest, WhatInsertsOmitStartsAtZero) {
  // The individual, the wallet and the payment come first, because the rows after them refer to
  // them by number.
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM) values (1, 'A')"));
  exec(QStringLiteral("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, ANNEE) values (1, 1, 2, 2024)"));
  exec(QStringLiteral("insert into FINANCES (ID, INDIVIDU, MONTANT) values (1, 1, 10)"));
  exec(QStringLiteral("insert into PM_FRAIS_DETAIL (ID, PORTE_MONNAIE) values (1, 1)"));
  exec(QStringLiteral("insert into VENTILATION (ID, ENCAISSEMENT, PORTE_MONNAIE, MONTANT) values (1, 1, 1, 10)"));
  exec(QStringLiteral("insert into PASSAGE (ID, INDIVIDU) values (1, 1)"));
  exec(QStringLiteral("insert into PHOTOCOPIEUR_INDIV (ID, INDIVIDU, PRESTATION) values (1, 1, 1)"));
  // Table and column pairs. None of these columns may be added to the inserts above, or the check
  // would read back its own value and no longer the default.
  const char* zeros[][2] = {{"PHOTOCOPIEUR_INDIV", "GRATUITES"},    {"PHOTOCOPIEUR_INDIV", "GRATUITCONSO"},
                            {"PHOTOCOPIEUR_INDIV", "PAYANTCONSO"},  {"PHOTOCOPIEUR_INDIV", "MONTANTCONSO"},
                            {"VENTILATION", "PRELEVEMENT"},         {"VENTILATION", "VENTIL_ON"},
                            {"VENTILATION", "SUPPRESSION"},         {"VENTILATION", "MONTANT_PRELEV_REJETER"},
                            {"PASSAGE", "FORCED"},                  {"PM_FRAIS_DETAIL", "PAYE"},
                            {"PM_FRAIS_DETAIL", "AIDES"}};
  // A comparison with null is never true in SQL, so a column left at null gives 0 here and fails.
  // The expected 1 is the single row inserted into each table and means that it holds a zero.
  for (const auto& z : zeros)
    EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2 = 0").arg(QLatin1String(z[0]), QLatin1String(z[1]))), 1)
        << z[0] << "." << z[1];
}

// Inserts nothing, so it sees what the database contains once the schema has been built: a fixed
// set of rows in one table and no rows in several others.
TEST_F(FinanceAccessSchemaTest, TheQuarterPositionsOfAccountsAreThere) {
  // Joins the IDs into one text, so a missing, an extra and a renumbered row all fail the same
  // comparison. The inner query sorts first because list() by itself promises no order.
  EXPECT_EQ(scalar(QStringLiteral("select list(ID, ',') from (select ID from TRIMESTRE_COMPTE order by ID)")).toString(),
            QStringLiteral("0,1,2,3"));
  // The texts themselves are not fixed here; each row must only have one.
  EXPECT_EQ(count(QStringLiteral("select count(*) from TRIMESTRE_COMPTE where DESIGNATION is null")), 0);
  // These tables exist but have to start without rows. A default row added to one of them when the
  // schema is built would fail here.
  for (const char* empty : {"TAUX_TVA", "REGIME_SCONET", "OGIL_REGIME_ELEVE", "PRE_ENCAISSEMENT", "PAIEMENT_CB_ATTENTE"})
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + QLatin1String(empty)), 0) << empty;
}

// Each pair repeats the key columns and changes only the last value, so a refusal shows that the
// key covers just the columns before it. Had the second row been a full copy, a key that included
// the last column would have passed too.
TEST_F(FinanceAccessSchemaTest, TheNewKeysRefuseDuplicates) {
  // The owners must exist before the pairs run. Otherwise an insert could fail over a missing
  // owner, and the refusal would say nothing about duplicates.
  exec(QStringLiteral("insert into INDIVIDU (ID, NOM) values (1, 'A')"));
  exec(QStringLiteral("insert into TARIF (ID, PRESTATION, REGIME) values (1, 1, 1)"));
  // First the row that must go in, then the one that must not. For the month counts, tariff 1 and
  // month 3 come twice with 16 and 17 days: the key is TARIF with MOIS, so a month has one count.
  // The calendar is keyed by INDIVIDU with JOUR, the disposable badge by BADGE alone.
  const char* pairs[][2] = {
      {"insert into TARIF_QUOTIENT_MOIS (TARIF, MOIS, NJOUR_VRAI) values (1, 3, 16)",
       "insert into TARIF_QUOTIENT_MOIS (TARIF, MOIS, NJOUR_VRAI) values (1, 3, 17)"},
      {"insert into CALENDRIER_ACCES (INDIVIDU, JOUR, NOACCES) values (1, '2025-01-20', 1)",
       "insert into CALENDRIER_ACCES (INDIVIDU, JOUR, NOACCES) values (1, '2025-01-20', 0)"},
      {"insert into BADGE_JETABLE_GESTION (BADGE, ACTIF) values (90001, 1)",
       "insert into BADGE_JETABLE_GESTION (BADGE, ACTIF) values (90001, 0)"}};
  for (const auto& p : pairs) {
    // Runs outside any expectation, so if the first row is refused the test stops with that error.
    // The throw expected next can then only come from the repetition, as both rows name the same
    // owner.
    exec(QString::fromLatin1(p[0]));
    // Accepts an exception of any kind, so the test does not depend on how the error is worded.
    // The loop goes on after the refusal, which needs a database still usable after a failed
    // statement.
    EXPECT_ANY_THROW(exec(QString::fromLatin1(p[1]))) << p[1];
  }
  // A late arrival may be entered twice.
  for (int i = 0; i < 2; ++i)
    exec(QStringLiteral("insert into RETARD (INDIVIDU, TRIMESTRE, ANNEE, JOUR, HEURE) values (1, 2, 2024, '2025-01-20', '08:10:00')"));
  // Both identical rows are kept, so RETARD must not get a unique key over INDIVIDU, JOUR and
  // HEURE.
  EXPECT_EQ(count(QStringLiteral("select count(*) from RETARD")), 2);
}

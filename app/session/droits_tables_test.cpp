// The data layer's rights (app/session/droits_tables.h) on copies of the
// school: the map lists every table, procedure and generator of the
// program's four databases; a consult-only profile may write none of the
// tables that hold records, whatever way the write reaches the engine, and
// nothing of its transaction is kept; a profile writes the tables of its
// rights and no other; the administrator, or a school without logins, every
// one; the writes that are not records pass for everyone.
#include "app/session/droits_tables.h"
#include "app/session/dm_login.h"
#include "app/session/login_consultation_test_support.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/transaction_courante.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/data/write_guard.h"
#include "platform/db/requete_lecture.h"
#include "platform/db/schema_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/testing/db_fixture.h"
#include "platform/testing/lignes_tables.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_droits.h"
#include "platform/testing/test_support.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

QStringList lire(Attachment& att, const char* sql) {
  QStringList noms;
  Transaction tr(att, Isolation::ReadOnly);
  Statement st(tr, QString::fromLatin1(sql));
  st.open();
  while (st.next()) noms << st.value(0).toString().trimmed();
  return noms;
}

QStringList tablesDe(Attachment& att) {
  return lire(att, "select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                   "and RDB$VIEW_BLR is null order by 1");
}

QSet<QString> enEnsemble(const QStringList& l) { return QSet<QString>(l.begin(), l.end()); }

QSet<QString> tablesCarte() {
  QSet<QString> s;
  for (const TableDroits& t : CarteDroitsTables()) s.insert(QString::fromLatin1(t.table));
  return s;
}

QSet<QString> tablesHors() {
  QSet<QString> s;
  for (const TableHorsEnregistrements& t : TablesHorsEnregistrementsGarde()) s.insert(QString::fromLatin1(t.table));
  return s;
}

// The tables the map lists that the schema scripts do not make: of an older
// database, or of another program of the family, and still written here.
const QSet<QString> HorsSchema = {QStringLiteral("H_ACCES"), QStringLiteral("R_DROITS_CONSTATES"),
                                  QStringLiteral("SCANNING_CONTROL")};

// The message of the refusal a statement met, or "" when it ran.
QString refus(const std::function<void()>& ecrire) {
  try {
    ecrire();
  } catch (const Error& e) {
    return e.message();
  }
  return QString();
}

class DroitsTablesTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    if (HasFatalFailure()) return;
    Ecole::Droits::AjouterConsultation(*db);
    // The optional tables (the Occitanie youth cards' import) as an installation adds them.
    for (const QString& f : QDir(QStringLiteral(VARNOKE_SCHEMA_DIR "/optional")).entryList({U("*.sql")}, QDir::Files)) {
      QFile script(QStringLiteral(VARNOKE_SCHEMA_DIR "/optional/") + f);
      ASSERT_TRUE(script.open(QIODevice::ReadOnly));
      Schema::applyScript(*db, QString::fromUtf8(script.readAll()), f);
    }
  }
  // The three databases beside the main one, made from their scripts.
  std::unique_ptr<Attachment> annexe(const char* nom) {
    ConnectionOptions o = TestDb::optionsFor(tmp.filePath(QString::fromLatin1(nom)));
    if (QLatin1String(nom) == QLatin1String("Etats.gdb")) return Schema::createReportsDatabase(o);
    if (QLatin1String(nom) == QLatin1String("courriers.gdb")) return Schema::createLettersDatabase(o);
    return Schema::createPhotosDatabase(o);
  }
  // A statement run and committed in its own transaction: the refusal's
  // message, or "" when it was written.
  QString executer(const QString& sql) {
    Transaction tr(*db);
    const QString m = refus([&] {
      executeSql(tr, sql);
      tr.commit();
    });
    if (tr.isActive()) tr.rollback();
    return m;
  }
  // A deletion of nothing from each table: what the guard answers for it.
  std::map<QString, QString> reponses(Attachment& att, const QStringList& tables) {
    std::map<QString, QString> r;
    for (const QString& t : tables) {
      Transaction tr(att);
      r[t] = refus([&] { executeSql(tr, QStringLiteral("delete from \"%1\" where 1 = 0").arg(t)); });
      if (tr.isActive()) tr.rollback();
    }
    return r;
  }
};

// Every table of the main database (its optional tables included) and of
// the reports', letters' and photos' databases is in the map or among the
// writes that are not records, never in both; every procedure is in the
// procedures' list; every generator is a table's or in the generators'
// list; the map lists nothing else.
TEST_F(DroitsTablesTest, EveryTableProcedureAndGeneratorOfTheSchemaIsListed) {
  QSet<QString> schema = enEnsemble(tablesDe(*db));
  for (const char* nom : {"Etats.gdb", "courriers.gdb", "photos.gdb"}) schema += enEnsemble(tablesDe(*annexe(nom)));
  EXPECT_GT(schema.size(), 180);
  const QSet<QString> carte = tablesCarte();
  const QSet<QString> hors = tablesHors();
  EXPECT_TRUE((carte & hors).isEmpty()) << QStringList((carte & hors).values()).join(U(" ")).toStdString();
  QStringList oubliees = (schema - carte - hors).values();
  oubliees.sort();
  EXPECT_TRUE(oubliees.isEmpty()) << "not listed: " << oubliees.join(U(" ")).toStdString();
  QStringList inconnues = ((carte + hors) - schema - HorsSchema).values();
  inconnues.sort();
  EXPECT_TRUE(inconnues.isEmpty()) << "listed, not of the schema: " << inconnues.join(U(" ")).toStdString();
  EXPECT_EQ(carte.size() + hors.size(), schema.size() + HorsSchema.size());

  const QStringList procedures =
      lire(*db, "select RDB$PROCEDURE_NAME from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1");
  EXPECT_GT(procedures.size(), 30);
  for (const QString& p : procedures) EXPECT_TRUE(ProceduresEcrivant().contains(p)) << p.toStdString();
  EXPECT_EQ(ProceduresEcrivant().size(), procedures.size());
  for (auto it = ProceduresEcrivant().cbegin(); it != ProceduresEcrivant().cend(); ++it)
    for (const QString& t : it.value()) EXPECT_TRUE(carte.contains(t) || hors.contains(t)) << t.toStdString();
  // The procedures that write are those the reading account may not run
  // (RoutinesQuiEcrivent, read from their source).
  QStringList ecrivent;
  for (auto it = ProceduresEcrivant().cbegin(); it != ProceduresEcrivant().cend(); ++it)
    if (!it.value().isEmpty()) ecrivent << it.key();
  ecrivent.sort();
  QStringList refusees;
  {
    Transaction tr(*db, Isolation::ReadOnly);
    for (const QString& r : RoutinesQuiEcrivent(tr))
      if (procedures.contains(r)) refusees << r;
  }
  EXPECT_EQ(ecrivent, refusees);

  const QStringList generateurs =
      lire(*db, "select RDB$GENERATOR_NAME from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1");
  EXPECT_GT(generateurs.size(), 50);
  for (const QString& g : generateurs)
    EXPECT_TRUE(GenerateursTables().contains(g) || carte.contains(g) || hors.contains(g)) << g.toStdString();
}

// Under the consult-only login no table of the map may be written, each
// refusal naming the table; the tables that are not records may; a
// deletion of nothing is enough for the guard to answer.
TEST_F(DroitsTablesTest, AConsultOnlyProfileWritesOnlyTheTablesThatAreNotRecords) {
  LoginConsultation consultation(*db);
  const QStringList tables = tablesDe(*db);
  const std::map<QString, QString> r = reponses(*db, tables);
  const QSet<QString> hors = tablesHors();
  int refusees = 0, libres = 0;
  for (const auto& [table, message] : r) {
    SCOPED_TRACE(table.toStdString());
    if (hors.contains(table)) {
      EXPECT_EQ(message, QString());
      ++libres;
    } else {
      EXPECT_TRUE(message.startsWith(U("Votre profil ne permet pas de supprimer dans la table ") + table + U(" (droits : ")))
          << message.toStdString();
      ++refusees;
    }
  }
  EXPECT_GT(refusees, 170);
  EXPECT_GE(libres, 8);
  // The other databases: their records refused, their archives free.
  for (const char* nom : {"Etats.gdb", "courriers.gdb", "photos.gdb"}) {
    std::unique_ptr<Attachment> a = annexe(nom);
    for (const auto& [table, message] : reponses(*a, tablesDe(*a)))
      EXPECT_EQ(message.isEmpty(), hors.contains(table)) << nom << " " << table.toStdString() << ": " << message.toStdString();
  }
  // A procedure that writes, a generator moved.
  Transaction tr(*db);
  EXPECT_EQ(refus([&] { executeSql(tr, U("execute procedure INSERT_PASSAGE_DELETED(0)")); }),
            U("Votre profil ne permet pas d'exécuter la procédure INSERT_PASSAGE_DELETED, qui écrit dans la table "
              "PASSAGE_DELETED (droits : PassagesManuels, Fiches individuelles, Encaissements, Clôtures, Menu "
              "Utilitaires, Importations passages / individus)."));
  tr.rollback();
  tr.start();
  const qint64 numero = selectValue(tr, U("select gen_id(NUMRECU, 0) from rdb$database")).toLongLong();
  EXPECT_TRUE(refus([&] { selectValue(tr, U("select gen_id(NUMRECU, 1) from rdb$database")); })
                  .startsWith(U("Votre profil ne permet pas d'avancer le compteur NUMRECU de la table FINANCES")));
  tr.rollback();
  EXPECT_EQ(scalar(U("select gen_id(NUMRECU, 0) from rdb$database")).toLongLong(), numero);
  // A procedure that reads only, and reads, pass.
  tr.start();
  EXPECT_EQ(refus([&] { selectValue(tr, U("select R from NVL('x')")); }), QString());
  tr.rollback();
}

// A profile writes exactly the tables whose rights it holds: the
// receipts' delete right alone (the guard's deletions), the imports' function alone; the
// administrator every table.
TEST_F(DroitsTablesTest, AProfileWritesTheTablesOfItsRightsAndNoOther) {
  const QStringList tables = tablesDe(*db);
  const QSet<QString> hors = tablesHors();
  struct Cas {
    const char* colonne;
    int valeur;
    int consultation;  // the consult-only profile's value, put back afterwards
    DroitTable droit;
  };
  for (const Cas& c : {Cas{"ENCAISSEMENT", 1001, 1, {DroitTable::Genre::Domaine, DomaineEncaissements}},
                       Cas{"IMPORT", 1, 0, {DroitTable::Genre::Fonction, FonctionImport}}}) {
    SCOPED_TRACE(c.colonne);
    LoginConsultation profil(*db, {{c.colonne, c.valeur}});
    int permises = 0;
    for (const auto& [table, message] : reponses(*db, tables)) {
      bool attendue = hors.contains(table);
      for (const TableDroits& t : CarteDroitsTables())
        if (QLatin1String(t.table) == table)
          attendue = std::find(t.droits.begin(), t.droits.end(), c.droit) != t.droits.end();
      EXPECT_EQ(message.isEmpty(), attendue) << table.toStdString() << ": " << message.toStdString();
      if (message.isEmpty() && !hors.contains(table)) ++permises;
    }
    EXPECT_GT(permises, 15);
    exec(QStringLiteral("update PROFIL set %1 = ? where ID = ?").arg(QString::fromLatin1(c.colonne)),
         {c.consultation, Ecole::Droits::ProfilConsultation});
  }
  LoginConsultation connexion(*db);
  DMLogin->VerifierLogin(U(Ecole::User::Admin), U("admin"));
  for (const auto& [table, message] : reponses(*db, tables)) EXPECT_EQ(message, QString()) << table.toStdString();
}

// Each reason's scope lets its tables through for the consult-only
// profile, and no other table.
TEST_F(DroitsTablesTest, AReasonsScopeLetsOnlyItsTablesThrough) {
  LoginConsultation consultation(*db);
  auto supprimer = [&](const QString& table) {
    Transaction tr(*db);
    const QString m = refus([&] { executeSql(tr, QStringLiteral("delete from %1 where 1 = 0").arg(table)); });
    if (tr.isActive()) tr.rollback();
    return m;
  };
  int vus = 0;
  for (const MotifHors& m : MotifsHorsEnregistrements()) {
    if (m.motif == MotifHorsEnregistrement::Schema) continue;
    const EcritureHorsEnregistrement portee(m.motif);
    for (const char* t : m.tables) {
      EXPECT_EQ(supprimer(QString::fromLatin1(t)), QString()) << t;
      ++vus;
    }
    EXPECT_FALSE(supprimer(U("INDIVIDU")).isEmpty()) << m.raison;
  }
  EXPECT_GE(vus, 6);
  EXPECT_FALSE(supprimer(U("PORTE_MONNAIE")).isEmpty()) << "the scope is gone";
  {
    const EcritureHorsEnregistrement schema(MotifHorsEnregistrement::Schema);
    EXPECT_EQ(supprimer(U("INDIVIDU")), QString()) << "the schema's steps write anything";
  }
}

// The writes windows once made under the consult-only login (a receipt
// number, the slip numbering, a mandate's date, the reservation days, the
// reconstatations, a guardian), as they reach the data layer without the
// windows' checks (the statements and the dataset their actions run): each
// refused there, with the table named, and nothing of it written: neither
// the rows nor a receipt number.
TEST_F(DroitsTablesTest, ConsultOnlyWritesWindowsOnceMadeAreRefusedByTheDataLayerAlone) {
  exec("update FINANCES set RECU = null where ID = ?", {Ecole::Finances::EspecesDupont});
  exec("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = 12");
  exec("update INDIVIDU set DATE_RUM = null where ID = ?", {Ecole::Individu::MartinHugo});
  const std::initializer_list<const char*> ecrites = {"INDIVIDU", "PARAMETRES_GENERAUX", "FINANCES", "PARAM_APPLI",
                                                      "RESA_JOURS", "RECONSTATATION", "RESPONSABLE"};
  const QStringList avant = LignesTables(*db, ecrites);
  const qint64 numeroRecu = scalar(U("select gen_id(NUMRECU, 0) from rdb$database")).toLongLong();
  LoginConsultation consultation(*db);
  SqlConnection& sql = *GlobalSQLConnection();
  struct Cas {
    const char* nom;
    const char* table;
    std::function<void()> ecrire;
  };
  const QString hugo = QString::number(Ecole::Individu::MartinHugo);
  const std::vector<Cas> cas = {
      {"mandat : date de signature", "INDIVIDU",
       [&] {
         Transaction tr(*db);
         executeSql(tr, U("update INDIVIDU set DATE_RUM = current_date where id in (") + hugo + U(") and DATE_RUM is null"));
         tr.commit();
       }},
      {"mandat : type de contrat", "PARAMETRES_GENERAUX",
       [] { ExecuterTransactionCourante(U("update PARAMETRES_GENERAUX set MANDAT_SEPA_TYPE_CONTRAT = ?"), {U("x")}); }},
      {"mandat : corps du mail", "PARAMETRES_GENERAUX",
       [] { ExecuterTransactionCourante(U("update PARAMETRES_GENERAUX set MANDAT_SEPA_MSG_MAIL = ?"), {U("x")}); }},
      {"reçu : numéro du compteur", "FINANCES",
       [] {
         TZylClientDataSet scratch;
         BindToGlobalConnection(scratch);
         Identifiers::GetNextReceiptNumber(scratch);
       }},
      {"reçu : numéro du mouvement", "FINANCES",
       [] {
         TZylClientDataSet f;
         BindToGlobalConnection(f);
         f.OpenSQL(QStringLiteral("select * from FINANCES where ID = %1").arg(Ecole::Finances::EspecesDupont));
         f.Edit();
         f.FieldByName(U("RECU")).SetAsInteger(3);
         f.Post();
         f.ApplyUpdates(0);
       }},
      {"bordereau : numéro", "PARAM_APPLI",
       [&] {
         Transaction tr(*db);
         executeSql(tr, U("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = ?"), {42});
         tr.commit();
       }},
      {"planning de réservation", "RESA_JOURS",
       [&] {
         WriteGuard guard(sql);
         executeSql(guard.transaction(), U("delete from RESA_JOURS"));
         executeSql(guard.transaction(), U("insert into RESA_JOURS (JOUR_RESERVER) values (1)"));
         guard.commit();
       }},
      {"numérotation des bordereaux", "PARAM_APPLI",
       [&] {
         WriteGuard guard(*db);
         executeSql(guard.transaction(), U("update PARAM_APPLI set NUM_BORDEREAU_CHEQUE = -NUM_BORDEREAU_CHEQUE"));
         guard.commit();
       }},
      {"reconstatation", "INDIVIDU",
       [&] {
         TZylClientDataSet ds;
         BindToGlobalConnection(ds);
         ds.InWriteTransaction([&] {
           ds.ExecSQL(U("update INDIVIDU set REGIME = 4 where ID = ") + hugo);
           ds.ExecSQL(U("insert into RECONSTATATION (ID, INDIVIDU, ANNEE, TRIMESTRE) values (909, ") + hugo + U(", 2024, 2)"));
         });
       }},
      {"mail du responsable", "RESPONSABLE",
       [&] {
         TZylClientDataSet q;
         BindToGlobalConnection(q);
         q.SetText(U("update RESPONSABLE set MAIL = :MAIL where ID = (select RESPONSABLE from INDIVIDU where ID = :ID)"));
         q.Params().ParamByName(U("MAIL")).SetAsString(U("x@example.fr"));
         q.Params().ParamByName(U("ID")).SetAsInteger(Ecole::Individu::MartinHugo);
         q.Execute();
       }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const QString message = refus(c.ecrire);
    EXPECT_TRUE(message.startsWith(U("Votre profil ne permet pas ")) && message.contains(U(" ") + QString::fromLatin1(c.table) + U(" ")))
        << message.toStdString();
    if (sql.InTransaction()) sql.Rollback();
  }
  EXPECT_EQ(LignesTables(*db, ecrites), avant);
  EXPECT_EQ(scalar(U("select gen_id(NUMRECU, 0) from rdb$database")).toLongLong(), numeroRecu);
}

// A statement built while it runs (EXECUTE STATEMENT, whose text is a
// literal no reading of the statement sees) and a schema change are writes
// of the tools' function: a profile with the parameters' function, which
// writes the payment modes itself, runs none of them through the data layer
// alone, and nothing of them is written. With the tools' function it runs
// the program's own schema changes (a trigger or an index switched, as the
// tools' window does); the schema's steps run them whoever is logged in.
TEST_F(DroitsTablesTest, BuiltStatementsAndSchemaChangesNeedTheToolsFunction) {
  exec("create trigger T612_GARDE for RESPONSABLE inactive before update as begin end");
  exec("create index IX612_GARDE on RESPONSABLE (RESPONSABLE)");
  const QString outils = NomDroit({DroitTable::Genre::Fonction, FonctionOutils});
  const QString hugo = QString::number(Ecole::Individu::MartinHugo);
  const QStringList tables = {U("INDIVIDU"), U("MODE_REGLEMENT")};
  const QStringList avant = LignesTables(*db, tables);
  // The schema's state the statements below would change.
  const auto schema = [&] {
    return lire(*db, "select 'T ' || trim(RDB$TRIGGER_NAME) || ' ' || coalesce(RDB$TRIGGER_INACTIVE, 0) from RDB$TRIGGERS "
                     "where RDB$TRIGGER_NAME in ('T612_GARDE', 'T612_CONSOLE', 'DELETE_PASSAGE_SAVE') "
                     "union all select 'I ' || trim(RDB$INDEX_NAME) || ' ' || coalesce(RDB$INDEX_INACTIVE, 0) "
                     "from RDB$INDICES where RDB$INDEX_NAME = 'IX612_GARDE' "
                     "union all select 'P ' || trim(RDB$USER) || ' ' || trim(RDB$PRIVILEGE) from RDB$USER_PRIVILEGES "
                     "where RDB$RELATION_NAME = 'MODE_REGLEMENT' and RDB$USER = 'PUBLIC' "
                     "union all select 'C ' || cast(RDB$DESCRIPTION as varchar(20)) from RDB$RELATIONS "
                     "where RDB$RELATION_NAME = 'MODE_REGLEMENT' and RDB$DESCRIPTION is not null order by 1");
  };
  const QStringList schemaAvant = schema();
  ASSERT_EQ(schemaAvant.size(), 3) << schemaAvant.join(U(" | ")).toStdString();
  const QString refusees[] = {
      U("execute block as begin execute statement 'update INDIVIDU set NOM = ''GARDE'' where ID = ") + hugo + U("'; end"),
      U("execute block as begin execute statement 'update MODE_REGLEMENT set DESIGNATION = ''GARDE'''; end"),
      U("create trigger T612_CONSOLE for MODE_REGLEMENT before update as begin new.DESIGNATION = 'GARDE'; end"),
      U("/* x */ recreate trigger T612_CONSOLE for MODE_REGLEMENT before update as begin end"),
      U("alter trigger DELETE_PASSAGE_SAVE inactive"),
      U("alter index IX612_GARDE inactive"),
      U("grant all on MODE_REGLEMENT to public"),
      U("comment on table MODE_REGLEMENT is 'GARDE'"),
  };
  {
    LoginConsultation parametres(*db, {{"PARAM_GENERAUX", 1}});
    EXPECT_EQ(executer(U("update MODE_REGLEMENT set DESIGNATION = DESIGNATION where ID = 1")), QString())
        << "the parameters' function writes the payment modes";
    int nombre = 0;
    for (const QString& sql : refusees) {
      SCOPED_TRACE(sql.toStdString());
      const QString m = executer(sql);
      EXPECT_TRUE(m.startsWith(U("Votre profil ne permet pas ")) && m.contains(outils)) << m.toStdString();
      if (!m.isEmpty()) ++nombre;
    }
    EXPECT_EQ(nombre, 8);
    EXPECT_EQ(LignesTables(*db, tables), avant);
    EXPECT_EQ(schema(), schemaAvant);
    // The schema's steps change the schema whoever is logged in.
    const EcritureHorsEnregistrement etape(MotifHorsEnregistrement::Schema);
    EXPECT_EQ(executer(U("alter trigger T612_GARDE active")), QString());
    EXPECT_EQ(executer(U("alter trigger T612_GARDE inactive")), QString());
  }
  {
    LoginConsultation outilsEtParametres(*db, {{"PARAM_GENERAUX", 1}, {"OUTILS", 1}});
    EXPECT_EQ(executer(GetSetTriggerActiveSQL(U("T612_GARDE"), true)), QString());
    EXPECT_EQ(executer(GetSetIndexActiveSQL(U("IX612_GARDE"), false)), QString());
    EXPECT_EQ(executer(GetSetIndexActiveSQL(U("IX612_GARDE"), true)), QString());
    EXPECT_EQ(executer(U("grant select on MODE_REGLEMENT to public")), QString()) << "the tools' GRANT database";
    EXPECT_EQ(executer(U("revoke select on MODE_REGLEMENT from public")), QString());
  }
  EXPECT_EQ(scalar(U("select RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'T612_GARDE'")).toInt(), 0);
  EXPECT_EQ(LignesTables(*db, tables), avant);
}

// A refused write in a transaction that already wrote what it may: the
// transaction cannot commit it, nothing of it is kept.
TEST_F(DroitsTablesTest, NothingOfARefusedWritesTransactionIsKept) {
  const qint64 journal = scalar(U("select count(*) from LOGGER")).toLongLong();
  LoginConsultation consultation(*db);
  Transaction tr(*db);
  executeSql(tr, U("insert into LOGGER (ID, MSG) values (gen_id(LOGGER, 1), 'avant')"));
  EXPECT_FALSE(refus([&] { executeSql(tr, U("update INDIVIDU set NOM = NOM where ID = 1")); }).isEmpty());
  EXPECT_TRUE(refus([&] { tr.commit(); }).startsWith(U("Votre profil ne permet pas de modifier la table INDIVIDU")));
  EXPECT_EQ(scalar(U("select count(*) from LOGGER")).toLongLong(), journal);
}

// Rights per action: a profile of the individuals' files with one right of
// the three adds, changes or deletes individuals through the data layer
// alone (no window's check on the way) as that right allows and no other
// way; with the three, all of them. A refused change leaves the row as it
// was.
struct DroitsFicheCas {
  const char* nom;
  int ficheIndiv;  // PROFIL.FICHE_INDIV, coded as TDMLogin::CoderDroits
  bool ajout, modification, suppression;
};

void PrintTo(const DroitsFicheCas& c, std::ostream* os) { *os << c.nom; }

class DroitsParActionTest : public DroitsTablesTest, public ::testing::WithParamInterface<DroitsFicheCas> {};

TEST_P(DroitsParActionTest, AnIndividualIsWrittenOnlyAsTheProfilesRightForThatWriteAllows) {
  const DroitsFicheCas& c = GetParam();
  const QString hugo = QString::number(Ecole::Individu::MartinHugo);
  const QString nom = scalar(U("select NOM from INDIVIDU where ID = ") + hugo).toString();
  LoginConsultation profil(*db, {{"FICHE_INDIV", c.ficheIndiv}});
  const struct {
    const char* sql;
    bool permis;
    const char* refus;
  } ecritures[] = {
      {"insert into INDIVIDU (ID, NOM) select ID, NOM from INDIVIDU where 1 = 0", c.ajout,
       "Votre profil ne permet pas d'ajouter dans la table INDIVIDU"},
      {"update INDIVIDU set NOM = 'CHANGE' where ID = %1", c.modification,
       "Votre profil ne permet pas de modifier la table INDIVIDU"},
      {"delete from INDIVIDU where ID = -%1", c.suppression,
       "Votre profil ne permet pas de supprimer dans la table INDIVIDU"},
  };
  for (const auto& e : ecritures) {
    SCOPED_TRACE(e.sql);
    const QString message = executer(QString::fromLatin1(e.sql).replace(U("%1"), hugo));
    if (e.permis) EXPECT_EQ(message, QString());
    else EXPECT_TRUE(message.startsWith(QString::fromUtf8(e.refus))) << message.toStdString();
  }
  EXPECT_EQ(scalar(U("select NOM from INDIVIDU where ID = ") + hugo).toString(),
            c.modification ? U("CHANGE") : nom);
  // Inside a window's action (the add updates the row it inserted and
  // deletes it on cancel), every write to the domain's tables is judged by
  // that action's right alone, whatever its kind.
  const struct {
    GenreAction action;
    bool detenue;
  } actions[] = {{GenreAction::Ajout, c.ajout},
                 {GenreAction::Modification, c.modification},
                 {GenreAction::Suppression, c.suppression}};
  for (const auto& a : actions) {
    SCOPED_TRACE(int(a.action));
    const ActionEnregistrement action(DomaineFicheIndiv, a.action);
    for (const auto& e : ecritures)
      EXPECT_EQ(executer(QString::fromLatin1(e.sql).replace(U("%1"), hugo)).isEmpty(), a.detenue) << e.sql;
  }
  EXPECT_FALSE(ActionEnregistrement::Active(DomaineFicheIndiv)) << "the scopes are closed";
}

// A table written as the side effect of another domain's action: a profile
// that may only add receipts updates the wallets only inside the receipts'
// add (an action of the individuals' files names no receipt), and the
// refusal names the right that judged it.
TEST_F(DroitsTablesTest, ASideEffectPassesOnlyInsideTheActionThatMakesIt) {
  LoginConsultation profil(*db, {{"ENCAISSEMENT", 11}});
  auto crediter = [&] { return executer(U("update PORTE_MONNAIE set PAYE = PAYE where 1 = 0")); };
  EXPECT_TRUE(crediter().startsWith(U("Votre profil ne permet pas de modifier la table PORTE_MONNAIE (droits : "
                                      "Encaissements (modification), ")))
      << crediter().toStdString();
  {
    const ActionEnregistrement fiche(DomaineFicheIndiv, GenreAction::Ajout);
    EXPECT_FALSE(crediter().isEmpty());
  }
  {
    const ActionEnCours recu(DomaineEncaissements, ActionDroit::Ajouter);
    EXPECT_EQ(crediter(), QString());
  }
  EXPECT_FALSE(crediter().isEmpty());
  EXPECT_THROW(ActionEnCours(DomaineEncaissements, ActionDroit::Supprimer), Error) << "the window's own check first";
}

INSTANTIATE_TEST_SUITE_P(
    ProfilsFiche, DroitsParActionTest,
    ::testing::Values(DroitsFicheCas{"ajout", 11, true, false, false},
                      DroitsFicheCas{"modification", 101, false, true, false},
                      DroitsFicheCas{"suppression", 1001, false, false, true},
                      DroitsFicheCas{"tous", 1111, true, true, true}),
    [](const ::testing::TestParamInfo<DroitsFicheCas>& i) { return std::string(i.param.nom); });

// Without logins (a new database) nothing is refused, nor in an override run.
TEST_F(DroitsTablesTest, WithoutLoginsOrInAnOverrideRunEverythingPasses) {
  LoginConsultation consultation(*db);
  EXPECT_FALSE(reponses(*db, {U("INDIVIDU")})[U("INDIVIDU")].isEmpty());
  DMLogin->OuvrirSessionDerogatoire();
  EXPECT_EQ(reponses(*db, {U("INDIVIDU")})[U("INDIVIDU")], QString());
  exec("update PARAMETRES_GENERAUX set USE_LOGIN = 0");
  TDMLogin sans;
  DMLogin = &sans;
  EXPECT_FALSE(sans.LoginActif());
  EXPECT_EQ(reponses(*db, {U("FINANCES")})[U("FINANCES")], QString());
}

}  // namespace

// The individual's file and the biometric terminals' database (SyncMorpho):
// a badge that no stored individual held before the save goes to the
// terminals once the individual is stored; what the terminals' database
// refuses, or a link that fails, is said and leaves the individual stored
// and the save's later steps run. Against the private MariaDB server of the
// terminals' tests (terminals/devices/morpho_test_server.h).
#include "individuals/fiche/gestion_individu_test_support.h"
#include "app/data/nav_frame.h"
#include "platform/base/program_state.h"
#include "platform/testing/test_support.h"
#include "terminals/devices/morpho_mysql.h"
#include "terminals/devices/morpho_test_server.h"

namespace {

namespace Ind = Ecole::Individu;

class FicheMorphoTest : public FicheFormTest {
protected:
  void SetUp() override {
    ServeurMariaDB& s = ServeurMariaDB::Instance();
    if (s.BinairesManquants())
      GTEST_SKIP() << "MariaDB server, client or ODBC driver not installed (scripts/install-deps.sh installs them)";
    const QString erreur = s.Demarrer();
    ASSERT_TRUE(erreur.isEmpty()) << erreur.toStdString();
    s.CreerTables();
    FicheFormTest::SetUp();
    if (HasFatalFailure()) return;
    exec(U("update PARAMETRES_GENERAUX set MORPHO = 1"));
    reglages(MotDePasse);
  }
  void TearDown() override {
    FicheFormTest::TearDown();
    // The terminals' link goes now, as before the next case: not at the
    // program's exit, after the application it needs.
    ResetProgramState();
  }
  // The workstation's settings of the terminals' database.
  void reglages(const QString& motDePasse) {
    ini->WriteString(U("Morpho"), U("DataSource"), Source);
    ini->WriteString(U("Morpho"), U("User"), Compte);
    ini->WriteString(U("Morpho"), U("Password"), motDePasse);
  }
  QString sql(const QString& s) { return ServeurMariaDB::Instance().Sql(s); }
  // The terminal users and their group links, "id:badge" and "id:group".
  QString utilisateurs() {
    return sql(U("select coalesce(group_concat(concat(id, ':', coalesce(WiegandUserValue1, 'null')) order by id), '') "
                 "from mmbb1_users"));
  }
  QString liens() {
    return sql(U("select coalesce(group_concat(concat(User_Id, ':', name) order by User_Id), '') from "
                 "mmbb1_user_xref_accessgroup"));
  }
  QStringList messages() const {
    QStringList m;
    for (const auto& s : ui.shown)
      if (s.kind == QLatin1String("message")) m << s.text;
    return m;
  }
  static void poser(TFGestionIndividu& f, const char* champ, const QVariant& valeur) {
    Field& c = f.Fiche()->Individu().FieldByName(U(champ));
    if (valeur.isNull()) c.Clear();
    else if (valeur.typeId() == QMetaType::QString) c.SetAsString(valeur.toString());
    else c.SetAsLargeInt(valeur.toLongLong());
  }
};

// One save of the file and what the terminals hold after it.
struct CasMorpho {
  const char* Nom;
  const char* AvantTerminaux;  // statements on the terminals' database first
  bool Ajout;                  // a new individual, else Martin Léa modified
  const char* NomIndividu;     // NOM saved
  qint64 Badge;                // BADGE saved (0: none, -1: left as it is)
  const char* Utilisateurs;    // the terminal users after ("<id>" stands for the individual's id)
  const char* Liens;
};

TEST_F(FicheMorphoTest, ASavedBadgeNoStoredIndividualHeldGoesToTheTerminals) {
  const QString groupe = U("insert into mmbb1_accessgroup values ('Group 1');");
  const CasMorpho table[] = {
      {"new individual with a badge", "", true, "NOUVEAU", 1699500, "<id>:1699500", "<id>:Group 1"},
      {"new individual without a badge", "", true, "SANSBADGE", 0, "", ""},
      {"her badge changed: the terminal user takes it", "insert into mmbb1_users values (1, 'Léa', 'MARTIN', '1001');",
       false, "MARTIN", 1699501, "1:1699501", "1:Group 1"},
      {"her name changed, her badge already stored: nothing sent", "", false, "MARTINE", -1, "", ""},
  };
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  int vus = 0;
  for (const CasMorpho& c : table) {
    SCOPED_TRACE(c.Nom);
    ServeurMariaDB::Instance().CreerTables();
    if (*c.AvantTerminaux) sql(groupe + U(c.AvantTerminaux));
    ui.shown.clear();
    f.AfficherIndividu(Ind::MartinLea);
    if (c.Ajout) f.NavFrame1AjouterClick();
    else f.NavFrame1ModifierClick();
    ASSERT_FALSE(f.BrowseMode);
    const int id = c.Ajout ? f.Fiche()->JustCreatedId : int(Ind::MartinLea);
    poser(f, "NOM", U(c.NomIndividu));
    if (c.Ajout) poser(f, "PRENOM", U("Jean"));
    if (c.Badge >= 0) poser(f, "BADGE", c.Badge ? QVariant(c.Badge) : QVariant());
    EXPECT_NO_THROW(f.NavFrame1ValiderClick());
    EXPECT_TRUE(f.BrowseMode);
    EXPECT_EQ(scalar(U("select NOM from INDIVIDU where ID = ?"), {id}).toString(), U(c.NomIndividu));
    EXPECT_EQ(utilisateurs(), U(c.Utilisateurs).replace(U("<id>"), QString::number(id)));
    EXPECT_EQ(liens(), U(c.Liens).replace(U("<id>"), QString::number(id)));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(U(" | ")).toStdString();
    ++vus;
  }
  EXPECT_EQ(vus, 4);
}

TEST_F(FicheMorphoTest, TerminalsNotInUseGetNothing) {
  exec(U("update PARAMETRES_GENERAUX set MORPHO = 0"));
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.NavFrame1ModifierClick();
  poser(f, "BADGE", qint64(1699502));
  EXPECT_NO_THROW(f.NavFrame1ValiderClick());
  EXPECT_EQ(scalar(U("select BADGE from INDIVIDU where ID = ?"), {Ind::MartinLea}).toLongLong(), 1699502);
  EXPECT_EQ(utilisateurs(), U(""));
  EXPECT_TRUE(messages().isEmpty()) << messages().join(U(" | ")).toStdString();
}

// The terminals' database refuses the user: the individual is stored, the
// user is told, and the steps after it run (the remittance orders of a
// changed quotient follow).
TEST_F(FicheMorphoTest, ARefusedTerminalUserLeavesTheIndividualStoredAndSaysSo) {
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.NavFrame1ModifierClick();
  ASSERT_FALSE(f.BrowseMode);
  poser(f, "NOM", U("REFUSÉ"));  // refused by the terminals' table
  poser(f, "BADGE", qint64(1699503));
  EXPECT_NO_THROW(f.NavFrame1ValiderClick());
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(scalar(U("select BADGE from INDIVIDU where ID = ?"), {Ind::MartinLea}).toLongLong(), 1699503);
  EXPECT_EQ(utilisateurs(), U(""));
  EXPECT_EQ(lignes(U("select count(*) from LOCK")), 0);
  const QStringList m = messages();
  ASSERT_EQ(m.size(), 1) << m.join(U(" | ")).toStdString();
  EXPECT_TRUE(m[0].startsWith(TFGestionIndividu::MessageMorphoRefuse())) << m[0].toStdString();
  EXPECT_GT(m[0].size(), TFGestionIndividu::MessageMorphoRefuse().size()) << "with the server's error";
  EXPECT_TRUE(f.Fiche()->EtapesJouees.contains(U("Quotient"))) << f.Fiche()->EtapesJouees.join(U(",")).toStdString();
}

// The link to the terminals' database fails: said once, the individual stored.
TEST_F(FicheMorphoTest, AFailedLinkLeavesTheIndividualStoredAndIsSaidOnce) {
  reglages(U("mauvais"));
  TFGestionIndividu& f = ouvrir(Ind::MartinLea);
  f.NavFrame1ModifierClick();
  poser(f, "BADGE", qint64(1699504));
  EXPECT_NO_THROW(f.NavFrame1ValiderClick());
  EXPECT_TRUE(f.BrowseMode);
  EXPECT_EQ(scalar(U("select BADGE from INDIVIDU where ID = ?"), {Ind::MartinLea}).toLongLong(), 1699504);
  EXPECT_EQ(utilisateurs(), U(""));
  const QStringList m = messages();
  ASSERT_EQ(m.size(), 1) << m.join(U(" | ")).toStdString();
  EXPECT_TRUE(m[0].startsWith(U("Connection à la base MorphoWave impossible : "))) << m[0].toStdString();
  EXPECT_FALSE(m[0].contains(MotDePasse));
  EXPECT_TRUE(f.Fiche()->EtapesJouees.contains(U("Quotient")));
}

}  // namespace

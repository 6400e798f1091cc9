// The family-quotient tranches and the OGIL link's data on a copy of the
// school (year 2024, quarter 2 from 6 January 2025), with the OGIL block of
// the tests (ids 10 000 to 10 999) added to the copy.
#include "aids/data_module_ogil.h"
#include "aids/quotient/ogil_indiv.h"
#include "aids/quotient/ogil_test_lignes.h"
#include "aids/quotient/quotient_familial_base.h"
#include "aids/quotient_familial_params.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/params_table.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/recording_user_interaction.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
namespace O = Ecole::Ogil;
using U = QString;

// Gives each test the school copy with the OGIL rows and the global connection that the modules
// under test work on. The modules are single objects made on first use, so they are dropped before
// and after each test.
class OgilTest : public SchoolDbTest {
protected:
  void SetUp() override {
    SchoolDbTest::SetUp();
    // A module left from an earlier test would keep that test's individual, prices and quarter.
    ResetProgramState();
    for (const QString& ligne : O::Lignes()) exec(ligne);
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
  }
  void TearDown() override {
    // The modules go first, while the connection they were made on is still there; then the
    // connection is withdrawn and closed.
    ResetProgramState();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  // A null comes back as 0, so tests that must tell the two apart call scalar and isNull instead.
  int entier(const QString& q, const QVariantList& p = {}) { return scalar(q, p).toInt(); }
  QString texte(const QString& q, const QVariantList& p = {}) { return scalar(q, p).toString(); }
  // "montant|aide" of a passage.
  QString prix(int passage) {
    // A null aid shows as a dash, which keeps it apart from an aid of 0.00: the first means no aid
    // was noted, the second that it came to nothing.
    return texte(S("select cast(MONTANT as varchar(20)) || '|' || coalesce(cast(AIDE as varchar(20)), '-') from PASSAGE where ID = ?"),
                 {passage});
  }
  // The ticket prices of the current year's tranches, the base first.
  void prixTickets(std::initializer_list<std::pair<int, const char*>> prix) {
    // Writes straight to the table, behind the back of modules already made. Several tests below
    // depend on that to check that new prices are picked up.
    for (const auto& [id, p] : prix)
      exec(S("update QUOTIENT_FAMILIAL set MONTANT_TICKET = %1 where ID = ? and ANNEE = 2024").arg(QLatin1String(p)), {id});
  }

  SqlConnection sql;
  RecordingUserInteraction ui;
  // Takes the address of ui, so it has to be declared after it.
  ScopedUserInteraction scoped{&ui};
};

// ---------------------------------------------------------------- names and settings

TEST_F(OgilTest, MonthTrancheNamesAndLabels) {
  // With -1 the month after the stored one is expected, 12 going round to 1, except that June,
  // July and August all lead to September. A stored 0 gives January. A month given outright is
  // stored as it is: 9 over a stored 3.
  struct {
    int stocke, demande, attendu;
  } mois[] = {{6, -1, 9}, {7, -1, 9}, {8, -1, 9}, {12, -1, 1}, {9, -1, 10}, {0, -1, 1}, {3, 9, 9}};
  for (const auto& c : mois) {
    exec(S("update PARAMETRES_GENERAUX set MOIS_COURANT = ?"), {c.stocke});
    TQuotientFamilialMois::SetMoisCourant(c.demande);
    EXPECT_EQ(entier(S("select MOIS_COURANT from PARAMETRES_GENERAUX")), c.attendu) << c.stocke << " " << c.demande;
  }
  EXPECT_EQ(TQuotientFamilialBase::GetNomTranche(0), S("Aucun"));
  EXPECT_EQ(TQuotientFamilialBase::GetNomTranche(1), S("A"));
  // Tranche 14 is the last with a letter, N; from 15 on the number itself is the name.
  EXPECT_EQ(TQuotientFamilialBase::GetNomTranche(14), S("N"));
  EXPECT_EQ(TQuotientFamilialBase::GetNomTranche(15), S("15"));
  EXPECT_EQ(TQuotientFamilialBase::GetLettreTranche(3, true), S("TRANCHE C"));
  // Tranche 0 has no letter, so even with the prefix asked for the result is empty.
  EXPECT_EQ(TQuotientFamilialBase::GetLettreTranche(0, true), QString());
  EXPECT_EQ(TQuotientFamilialOGIL::GetTrancheFromLibelle(S("TRANCHE_3")), S("3"));
  EXPECT_EQ(TQuotientFamilialOGIL::GetTrancheFromLibelle(S("TRANCHE_12")), S("12"));
  // A label without the TRANCHE_ prefix comes back unchanged.
  EXPECT_EQ(TQuotientFamilialOGIL::GetTrancheFromLibelle(S("B")), S("B"));
}

TEST_F(OgilTest, NextYearRegistrationsOpenFromMay) {
  // Both conditions are tried apart: May 2025 is too early for school year 2025, and April 2030 is
  // refused for 2024 although the year is long past, because the month must be May or later.
  struct {
    int an, mois, anneeScolaire;
    bool ouverte;
  } cas[] = {{2025, 1, 2024, false}, {2025, 4, 2024, false}, {2025, 5, 2024, true}, {2025, 9, 2024, true},
             {2025, 5, 2025, false}, {2030, 4, 2024, false}};
  for (const auto& c : cas) {
    // Sets the program's clock for one case; it is put back when the loop body ends.
    ClockScope horloge(DateTime::fromDate(c.an, c.mois, 15));
    EXPECT_EQ(TQuotientFamilialOGIL::IsInscriptionAnneeSuivante(c.anneeScolaire), c.ouverte) << c.an << "-" << c.mois;
  }
}

TEST_F(OgilTest, MonthlyModeAndOgilSwitchTheFamilyQuotientOn) {
  exec(S("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL = 0, USE_QUOTIENT_FAMILIAL_MOIS = 1"));
  // The parameters are kept in one object once read, so it must be dropped before a changed
  // setting can be seen.
  TQuotientfamilialParams::Liberer();
  EXPECT_TRUE(TQuotientfamilialParams::Instance().UseQuotientFamilial);
  exec(S("update PARAMETRES_GENERAUX set OGIL_USE_COLLEGE = 0"));
  TQuotientfamilialParams::Liberer();
  // A stored 0 is read as 2. ChargerIndividu looks for exactly 1, so 0 does not switch the collège
  // rule on.
  EXPECT_EQ(TQuotientfamilialParams::Instance().OgilUseCollege, 2);
}

TEST_F(OgilTest, DefaultDesignations) {
  TQuotientfamilialParams::DesignationsParDefaut(nullptr);
  // Ordinary tranches are lettered from id 1, so 5 is E and 10 is J. Collège ones are numbered
  // from 100, so 103 is 3. The two base rows, 0 and 100, have names of their own.
  struct {
    int id;
    const char *tranche, *designation;
  } attendus[] = {{0, "", "BASE"}, {1, "A", "TRANCHE_A"}, {5, "E", "TRANCHE_E"}, {10, "J", "TRANCHE_J"},
                  {100, "0", "COLLEGE BASE"}, {101, "1", "TRANCHE_1"}, {103, "3", "TRANCHE_3"}};
  for (const auto& a : attendus) {
    EXPECT_EQ(texte(S("select TRANCHE from QUOTIENT_FAMILIAL where ID = ? and ANNEE = 2024"), {a.id}), S(a.tranche)) << a.id;
    EXPECT_EQ(texte(S("select DESIGNATION from QUOTIENT_FAMILIAL where ID = ? and ANNEE = 2024"), {a.id}), S(a.designation))
        << a.id;
  }
}

TEST_F(OgilTest, CopyOntoAYearThatHasSomeTranches) {
  // 2023 has 0, 1 (0.90), 2 to 5, 10 and 100 to 103; 2025 has only 1 (7.00) and 50.
  exec(S("insert into QUOTIENT_FAMILIAL (ID, DESIGNATION, MONTANT, ANNEE, TRANCHE, MONTANT_TICKET) values (1, 'ANCIENNE', 7.00, 2025, 'Z', 7.00)"));
  exec(S("insert into QUOTIENT_FAMILIAL (ID, DESIGNATION, MONTANT, ANNEE, MONTANT_TICKET) values (50, 'GARDEE', 5.00, 2025, 5.00)"));
  // Without amounts, three things can happen to a row of 2025: one that exists takes the new names
  // and keeps its amounts, a missing one is added with null amounts, and one unknown to 2024 is
  // left alone.
  TQuotientFamilialBase::CopierTranches(2024, 2025, false);
  EXPECT_EQ(texte(S("select DESIGNATION || '|' || TRANCHE || '|' || MONTANT from QUOTIENT_FAMILIAL where ID = 1 and ANNEE = 2025")),
            S("TRANCHE_A|A|7.00"))
      << "updated, its amounts kept";
  EXPECT_TRUE(scalar(S("select MONTANT from QUOTIENT_FAMILIAL where ID = 3 and ANNEE = 2025")).isNull()) << "added without amounts";
  // The quotient limit is not one of the amounts held back: it is copied to the added row.
  EXPECT_EQ(texte(S("select cast(VALEUR_QF as varchar(20)) from QUOTIENT_FAMILIAL where ID = 3 and ANNEE = 2025")), S("1100.00"));
  EXPECT_EQ(texte(S("select DESIGNATION from QUOTIENT_FAMILIAL where ID = 50 and ANNEE = 2025")), S("GARDEE"));
  // One more than 2024 has, for tranche 50, which exists in 2025 alone.
  EXPECT_EQ(entier(S("select count(*) from QUOTIENT_FAMILIAL where ANNEE = 2025")),
            entier(S("select count(*) from QUOTIENT_FAMILIAL where ANNEE = 2024")) + 1);
  // This year onto the next one, with amounts.
  TQuotientFamilialBase::CopierTranchesAnneeSuivante(0);
  // The same row kept its 7.00 in the copy without amounts; now it takes the 1.00 of 2024. This
  // has to run before the next step, which overwrites that 1.00.
  EXPECT_EQ(texte(S("select cast(MONTANT as varchar(20)) from QUOTIENT_FAMILIAL where ID = 1 and ANNEE = 2025")), S("1.00"));
  // The previous year onto this one: 2023's 0.90.
  TQuotientFamilialBase::CopierTranchesAnneePrecedente(true);
  EXPECT_EQ(texte(S("select cast(MONTANT as varchar(20)) from QUOTIENT_FAMILIAL where ID = 1 and ANNEE = 2024")), S("0.90"));
}

TEST_F(OgilTest, TrancheAmountOfAnIndividual) {
  TQuotientFamilialBase qf;
  EXPECT_EQ(qf.Annee, 2024);
  // Claire has tranche 3, whose ticket costs 3.00 and whose flat rate is 2.50. The year before,
  // the same tranche's ticket was at 2.80.
  EXPECT_EQ(qf.GetMontantTrancheIndividu(O::Claire, TQuotientFamilialBase::Ticket).toString(2), S("3.00"));
  EXPECT_EQ(qf.GetMontantTrancheIndividu(O::Claire, TQuotientFamilialBase::Forfait).toString(2), S("2.50"));
  EXPECT_EQ(qf.GetMontantTrancheIndividuAnneePrecedente(O::Claire, TQuotientFamilialBase::Ticket).toString(2), S("2.80"));
  // Without a tranche the amount is zero rather than an error.
  EXPECT_EQ(qf.GetMontantTrancheIndividu(O::SansTranche, TQuotientFamilialBase::Ticket), Money());
  EXPECT_EQ(qf.GetAideForfait(), Money());
}

// ---------------------------------------------------------------- passage counts by tranche

TEST_F(OgilTest, PassageCountsByTrancheRunForBothRegimeMethods) {
  // The counts must be the same under both methods, so one expected list serves the two rounds.
  for (bool ancienne : {false, true}) {
    TQuotientFamilialOGIL::SetAncienneMethodeRegimeIndiv(ancienne);
    EXPECT_EQ(TQuotientFamilialOGIL::GetAncienneMethodeRegimeIndiv(), ancienne);
    const QString sql = TQuotientFamilialOGIL::GetSQLPassagesParTranche(
        S("qf.ID"), S("qf.ID"), true, S("passage.INDIVIDU between 10000 and 10999"));
    // Two separators mean three selects in the generated text, which is then used as a subquery
    // below.
    EXPECT_EQ(sql.count(S(" UNION ALL ")), 2);
    TZylClientDataSet ds;
    BindToGlobalConnection(ds);
    ds.OpenSQL(S("select LETYPE, sum(NOMBRE) from (") + sql + S(") group by LETYPE order by LETYPE"));
    QStringList lignes;
    for (ds.First(); !ds.Eof(); ds.Next()) lignes << ds.Fields(0).AsString() + S("=") + ds.Fields(1).AsString();
    // Claire's passages: on the OGIL regime (tranche and regime on the
    // passage: 4, of which the reservation and the refused one don't count);
    // the passage without either counts by her own; the one with the tranche
    // only by her regime. With the former method her own regime must be
    // priced by the family quotient: it is.
    EXPECT_EQ(lignes, (QStringList{S("PtrancheNon_PRegNon=1"), S("PtrancheOui_PRegNon=1"), S("PtrancheOui_PRegOui=6")}))
        << ancienne;
  }
}

// ---------------------------------------------------------------- registrations

TEST_F(OgilTest, MissingRegistrationsAreCreatedWithTheirJustification) {
  // Registrations are made for the current year and quarter, 2024 and 2, from the tranche each
  // individual carries; one who has none is registered with 0.
  TDataModuleOGIL& m = TDataModuleOGIL::Instance();
  m.CreerOgilIndividus(S("AGENT"), S("Paul"));
  struct {
    int individu, tranche;
    const char* type;
  } attendus[] = {{O::Claire, 3, "ATT_JUS"}, {O::SansJustificatif, 10, "SAN_JUS"}, {O::TrancheZero, 0, "SAN_JUS"},
                  {O::SansTranche, 0, "SAN_JUS"}};
  for (const auto& a : attendus) {
    EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where INDIVIDU = ? and ANNEE = 2024 and TRIMESTRE = 2 and "
                       "QUOTIENT_FAMILIAL_ID = ? and TYPE_JUST_QF = ? and NOM_USER = 'AGENT'"),
                     {a.individu, a.tranche, S(a.type)}),
              1)
        << a.individu;
  }
  // Registered in quarter 1 already, inactive: nothing new.
  EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where INDIVIDU = ?"), {O::InscritT1}), 1);
  EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where INDIVIDU = ?"), {O::Inactif}), 0);
  // Those named keep their operator.
  m.SetNomUtilisateur(S("AUTRE"), S("Jean"));
  // Running the naming over rows that already have an operator must change nothing.
  EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where NOM_USER = 'AUTRE'")), 0);
  // Only the name is emptied; the first name is still Paul. The check below expects Jean, so an
  // empty name is enough for both to be written again.
  exec(S("update OGIL_INDIVIDU set NOM_USER = '' where INDIVIDU = ?"), {O::Claire});
  m.SetNomUtilisateur(S("AUTRE"), S("Jean"));
  EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where NOM_USER = 'AUTRE' and PRENOM_USER = 'Jean'")),
            entier(S("select count(*) from OGIL_INDIVIDU where INDIVIDU = ?"), {O::Claire}));
}

TEST_F(OgilTest, AttributionAsksAndNamesTheOperator) {
  // The text prompt is replaced by one that notes the caption with its proposed value and accepts
  // that value, so the questions and their order can be compared.
  QStringList demandes;
  TDataModuleOGIL::SetSaisieTexte([&](const QString& caption, const QString&, const QString& defaut) {
    demandes << caption + S("=") + defaut;
    return defaut;
  });
  // Refusing the confirmation must stop everything: no question about the operator and no
  // registration for Claire.
  ui.answers = {MsgButton::Non};
  TDataModuleOGIL::Instance().AttribuerTypesJustificatif();
  EXPECT_TRUE(demandes.isEmpty());
  EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where INDIVIDU = ?"), {O::Claire}), 0);
  ui.answers = {MsgButton::Oui};
  TDataModuleOGIL::Instance().AttribuerTypesJustificatif();
  EXPECT_EQ(demandes, (QStringList{S("Nom d'utilisateur=Zyl"), S("Prénom d'utilisateur=Zidovove")}));
  EXPECT_EQ(texte(S("select NOM_USER || ' ' || PRENOM_USER from OGIL_INDIVIDU where INDIVIDU = ?"), {O::Claire}),
            S("Zyl Zidovove"));
  EXPECT_EQ(ui.lastText(), S("Traitement terminé"));
  // A name left empty: nothing written.
  TDataModuleOGIL::SetSaisieTexte([](const QString&, const QString&, const QString&) { return QString(); });
  exec(S("update OGIL_INDIVIDU set NOM_USER = null"));
  // An empty answer makes the entry return false, and the count after it shows that no row was
  // named.
  EXPECT_FALSE(TDataModuleOGIL::Instance().SaisirUtilisateurOGIL());
  EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where NOM_USER is not null")), 0);
  // The prompt is set for the whole program, so it is taken away again at the end; otherwise a
  // later test would be answered by this one's.
  TDataModuleOGIL::SetSaisieTexte(nullptr);
}

// An operator's name or first name typed longer than OGIL_INDIVIDU keeps
// (100 characters each): both menu entries refuse it in French before any
// write, instead of the engine's truncation error after the questions.
TEST_F(OgilTest, AnOperatorNameLongerThanTheColumnIsRefused) {
  // One character over the limit of 100. The letter takes two bytes in UTF-8, but the message
  // speaks of characters.
  const QString long101 = QString(101, QChar(u'É'));
  struct Cas {
    QString nom, prenom;
    bool attribution;
  };
  // The name and the first name are each too long once, through each of the two entries, which
  // makes four cases.
  const QList<Cas> cas{{long101, S("Zidovove"), false}, {S("Zyl"), long101, false}, {long101, S("Zidovove"), true},
                       {S("Zyl"), long101, true}};
  exec(S("update OGIL_INDIVIDU set NOM_USER = null"));
  // The first number is all rows, the second those with an operator, as count() on a column skips
  // nulls. An added registration changes the first and a written name the second.
  const QString avant = texte(S("select count(*) || '/' || count(NOM_USER) from OGIL_INDIVIDU"));
  for (const Cas& c : cas) {
    SCOPED_TRACE(QString::number(c.nom.size()).toStdString() + (c.attribution ? " attribution" : " noms"));
    TDataModuleOGIL::SetSaisieTexte([&](const QString& caption, const QString&, const QString&) {
      return caption == S("Nom d'utilisateur") ? c.nom : c.prenom;
    });
    // The attribution asks for confirmation before it asks for the names, so it needs a yes to get
    // as far as the check.
    ui.answers = {MsgButton::Oui};
    try {
      if (c.attribution) TDataModuleOGIL::Instance().AttribuerTypesJustificatif();
      else TDataModuleOGIL::Instance().SaisirUtilisateurOGIL();
      // Reached only if no exception came. It records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), S("Le nom et le prénom d'utilisateur tiennent en 100 caractères chacun"));
    }
    EXPECT_EQ(texte(S("select count(*) || '/' || count(NOM_USER) from OGIL_INDIVIDU")), avant);
  }
  TDataModuleOGIL::SetSaisieTexte(nullptr);
}

TEST_F(OgilTest, ReferenceListsAndTranches) {
  TDataModuleOGIL& m = TDataModuleOGIL::Instance();
  QStringList codes;
  // The codes are compared as a list, so their order counts as well as their presence.
  for (m.OGIL_TYPE_JUST_QF_CDS().First(); !m.OGIL_TYPE_JUST_QF_CDS().Eof(); m.OGIL_TYPE_JUST_QF_CDS().Next())
    codes << m.OGIL_TYPE_JUST_QF_CDS().FieldByName(S("CODE")).AsString();
  EXPECT_EQ(codes, (QStringList{S("ATT_JUS"), S("SAN_JUS"), S("CAF_ARS"), S("CAF_AP_QF"), S("REG_ARS"), S("MSA"),
                                S("AUTRE")}));
  EXPECT_EQ(m.GetTypeJustificatifLibelle(S("SAN_JUS")), S("Sans justificatif"));
  EXPECT_EQ(m.GetTypeJustificatifLibelle(S("INCONNU")), QString());
  EXPECT_EQ(m.GetTrancheDesignation(3), S("TRANCHE_C"));
  // An unknown tranche still gets a text, with its number in it, while its amount below is zero.
  // An unknown justification code, on the other hand, gives an empty label.
  EXPECT_EQ(m.GetTrancheDesignation(77), S("Tranche non existante 77"));
  // The second argument chooses the amount: 1 gives the flat rate, 2.50 for tranche 3, and 2 the
  // ticket, 3.00.
  EXPECT_EQ(m.GetTrancheMontant(3, 1).toString(2), S("2.50"));
  EXPECT_EQ(m.GetTrancheMontant(3, 2).toString(2), S("3.00"));
  EXPECT_EQ(m.GetTrancheMontant(77, 2), Money());
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  EXPECT_EQ(TDataModuleOGIL::GetMontantTicketTrancheZero(ds).toString(2), S("4.20"));
  EXPECT_EQ(m.OGIL_STATUT_CDS().RecordCount(), 2);
}

TEST_F(OgilTest, ClosingsMoveAndAlignTheRegistrations) {
  TDataModuleOGIL& m = TDataModuleOGIL::Instance();
  // Quarterly: quarter 1's rows of this year go to quarter 2; quarter 3's stay.
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  TOGILCloture::ClotureTrimestrielle(ds, 2);
  EXPECT_EQ(entier(S("select TRIMESTRE from OGIL_INDIVIDU where ID = ?"), {O::InscriptionT1}), 2);
  EXPECT_EQ(entier(S("select TRIMESTRE from OGIL_INDIVIDU where ID = ?"), {O::InscriptionT3}), 3);
  // Now in quarter 2, registered with tranche 1: his own tranche follows.
  EXPECT_EQ(entier(S("select QUOTIENT_FAMILIAL from INDIVIDU where ID = ?"), {O::InscritT1}), 1);
  // After the closing, the module's list is filtered to the individuals whose tranche was changed.
  // The one row shows his former tranche 4 as TRANCHE_D beside the registered tranche 1 as
  // TRANCHE_A.
  DataSet& liste = m.CDS();
  ASSERT_TRUE(liste.Filtered());
  ASSERT_EQ(liste.RecordCount(), 1);
  EXPECT_EQ(liste.FieldByName(S("INDIVIDU")).AsInteger(), O::InscritT1);
  EXPECT_EQ(liste.FieldByName(S("QFPASBON")).AsString(), S("TRANCHE_D"));
  EXPECT_EQ(liste.FieldByName(S("QFBON")).AsString(), S("TRANCHE_A"));
  liste.Close();
  // Closing the list also drops its filter, so the next opening is not narrowed by this one.
  EXPECT_FALSE(liste.Filtered());

  // Annual: every ordinary tranche becomes the last ordinary one (10) until
  // the procedure aligns it; the collège one the last one (103).
  exec(S("update INDIVIDU set QUOTIENT_FAMILIAL = 4 where ID = ?"), {O::SansJustificatif});
  // A resetting that goes by kind of tranche: 4 is an ordinary one and becomes 10, the collège
  // pupil gets 103, and a null tranche stays null.
  m.ReinitialiserTranchesIndividus();
  EXPECT_EQ(entier(S("select QUOTIENT_FAMILIAL from INDIVIDU where ID = ?"), {O::SansJustificatif}), 10);
  EXPECT_EQ(entier(S("select QUOTIENT_FAMILIAL from INDIVIDU where ID = ?"), {O::Collegien}), 103);
  EXPECT_TRUE(scalar(S("select QUOTIENT_FAMILIAL from INDIVIDU where ID = ?"), {O::SansTranche}).isNull());
  // The resetting had overwritten his tranche with 10 like the others; the closing brings it back
  // to the 1 of his registration.
  TOGILCloture::ClotureAnnuelle();
  EXPECT_EQ(entier(S("select QUOTIENT_FAMILIAL from INDIVIDU where ID = ?"), {O::InscritT1}), 1) << "aligned again";
}

TEST_F(OgilTest, MovingToTheQuarterIsRefusedInQuarterOne) {
  exec(S("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 1"));
  // Written with try and catch rather than EXPECT_THROW because the wording shown to the user is
  // checked too.
  try {
    TDataModuleOGIL::Instance().ReporterOgilIndividusTrimestre();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), S("Cette procédure ne s'applique pas pour le 1ier trimestre"));
  }
  TDataModuleOGIL::Liberer();
  // In quarter 2 the same call goes through and moves the registration of quarter 1 to the current
  // one.
  exec(S("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 2"));
  TDataModuleOGIL::Instance().ReporterOgilIndividusTrimestre();
  EXPECT_EQ(entier(S("select TRIMESTRE from OGIL_INDIVIDU where ID = ?"), {O::InscriptionT1}), 2);
}

// The module lives for the whole run: a closing made meanwhile (a new
// quarter, a new year) is what its later operations work on.
TEST_F(OgilTest, TheModuleFollowsTheQuarterAndYearOpenedSinceItWasMade) {
  TDataModuleOGIL& m = TDataModuleOGIL::Instance();  // made in quarter 2 of 2024
  // The module is kept on purpose, without Liberer: it must notice the new quarter by itself and
  // register Claire for quarter 3.
  exec(S("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 3"));
  m.CreerOgilIndividus(S("AGENT"), S("Paul"));
  EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where INDIVIDU = ? and ANNEE = 2024 and TRIMESTRE = 3"),
                   {O::Claire}),
            1);
  // A new year: one registration of it each, however many times asked.
  exec(S("update PARAMETRES_GENERAUX set ANNEECOURANTE = 2025, TRIMESTRECOURANT = 1"));
  // The second call must find the registration made by the first and add nothing.
  m.CreerOgilIndividus(S("AGENT"), S("Paul"));
  m.CreerOgilIndividus(S("AGENT"), S("Paul"));
  EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where INDIVIDU = ? and ANNEE = 2025 and TRIMESTRE = 1"),
                   {O::Claire}),
            1);
  // One for quarter 3 of 2024 and one for quarter 1 of 2025. The program is now in quarter 1
  // again, so moving registrations is refused.
  EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where INDIVIDU = ?"), {O::Claire}), 2);
  EXPECT_THROW(m.ReporterOgilIndividusTrimestre(), Error);
}

// Prices changed in the tranches' window after the individual's module was
// made are those his passages are re-priced at.
TEST_F(OgilTest, PassagesAreRepricedAtTheTranchePricesOfTheMoment) {
  TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();  // the base at 4.20
  // Set after the module has read 4.20 as its base. If that old base were used, the passages of
  // tranches 1 and 2 would come out at 4.20 instead of 3.00.
  prixTickets({{0, "3.00"}, {1, "1.00"}, {2, "2.00"}, {3, "3.50"}});
  m.ChargerIndividu(O::Claire, false);
  m.RecalculerPassagesTrimestre();
  // Tranche 1 costs 1.00, below the base of 3.00, so the base is charged. The aid stays null
  // because this way of pricing does not write it.
  EXPECT_EQ(prix(O::PassageJanvier), S("3.00|-"));
  EXPECT_EQ(prix(O::PassageFevrier), S("3.00|-"));
  EXPECT_EQ(prix(O::PassageTranche3), S("3.50|-"));
}

TEST_F(OgilTest, ACollegePupilsPassagesAreRepricedAtTheTranchePriceOfTheMoment) {
  // Both changes are needed: the setting must be 1 and the pupil's establishment must be a
  // collège, or Collegien stays false.
  exec(S("update PARAMETRES_GENERAUX set OGIL_USE_COLLEGE = 1"));
  exec(S("update INDIVIDU set ETABLISSEMENT = 2 where ID = ?"), {O::Claire});
  TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();
  m.ChargerIndividu(O::Claire, false);
  ASSERT_TRUE(m.Collegien);
  // Makes the tranche module read its prices now, so that the change to 3.70 comes after it has
  // them.
  ASSERT_EQ(TDataModuleOGIL::Instance().GetTrancheMontant(3, 2), Money::fromString(S("3.00")));
  prixTickets({{3, "3.70"}});
  m.ChargerIndividu(O::Claire, false);
  m.RecalculerPassagesTrimestre();
  // A collégien pays the price of his tranche even below the base, 3.70 here against 4.20. Claire
  // has no registration, so the tranche in force is her own, 3.
  EXPECT_EQ(prix(O::PassageTranche3), S("3.70|-"));
  // Loading the individual a second time also refreshed the tranche module, which is what this
  // line checks; the re-pricing reads the table for itself.
  EXPECT_EQ(TDataModuleOGIL::Instance().GetTrancheMontant(3, 2), Money::fromString(S("3.70")));
}

// ---------------------------------------------------------------- the database's procedures

TEST_F(OgilTest, ProceduresGiveTheTrancheOfTheRegistrations) {
  // Claire: two registrations of quarter 2, one dated in the past (tranche
  // 2), one in the future (tranche 5), and an undated older one (tranche 1).
  exec(S("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, DATE_DEBUT_TICKET) values "
         "(10100, 10000, 2024, 2, 1, null)"));
  // The procedure runs in the database, where the test's clock has no effect, so the dates are put
  // far enough back and ahead to stay on their side of today.
  exec(S("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, DATE_DEBUT_TICKET) values "
         "(10101, 10000, 2024, 2, 2, '2020-01-10')"));
  exec(S("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, DATE_DEBUT_TICKET) values "
         "(10102, 10000, 2024, 2, 5, '2099-01-10')"));
  exec(S("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID) values (10103, 10000, 2023, 3, 4)"));
  // For Claire the flat rate comes from the registration dated 2099, tranche 5, and the ticket
  // from the one that has started, tranche 2. The two registered in another quarter only get their
  // own tranche, 4 and 1. Without registration or tranche, everything is null.
  struct {
    int individu;
    const char* attendu;  // QFID_FORFAIT|QFID_TICKET|DATE_DEBUT_TICKET
  } cas[] = {{O::Claire, "5|2|2020-01-10"}, {O::SansTranche, "-|-|-"}, {O::InscritT1, "4|4|-"},
             {O::InscritT3, "1|1|-"}};
  for (const auto& c : cas)
    EXPECT_EQ(texte(S("select coalesce(cast(QFID_FORFAIT as varchar(10)), '-') || '|' || coalesce(cast(QFID_TICKET as "
                      "varchar(10)), '-') || '|' || coalesce(cast(DATE_DEBUT_TICKET as varchar(10)), '-') from "
                      "GET_TRANCHE_OGILINDIVIDU(?)"),
                    {c.individu}),
              S(c.attendu))
        << c.individu;
  // Registered this year: takes the flat-rate tranche; not registered: unchanged.
  EXPECT_EQ(entier(S("select QFID from UPDATE_TRANCHE_INDIVIDU(?)"), {O::Claire}), 5);
  // The procedure does not just return the tranche, it also writes it onto the individual, who had
  // 3 before.
  EXPECT_EQ(entier(S("select QUOTIENT_FAMILIAL from INDIVIDU where ID = ?"), {O::Claire}), 5);
  EXPECT_EQ(entier(S("select QFID from UPDATE_TRANCHE_INDIVIDU(?)"), {O::SansJustificatif}), 10);
  // Registered this year in another quarter only: his own tranche stays.
  EXPECT_EQ(entier(S("select QFID from UPDATE_TRANCHE_INDIVIDU(?)"), {O::InscritT3}), 1);
  // The last registration of a year: latest quarter, then date, then id.
  EXPECT_EQ(entier(S("select OGIL_ID from OGIL_GET_LAST_TRANCHE_ID(?, 2024)"), {O::Claire}), 10102);
  // The year asked for limits the search, so the registration of 2023 is found although later
  // years have newer ones.
  EXPECT_EQ(entier(S("select OGIL_ID from OGIL_GET_LAST_TRANCHE_ID(?, 2023)"), {O::Claire}), 10103);
  EXPECT_EQ(entier(S("select OGIL_ID from OGIL_GET_LAST_TRANCHE_ID(?, 2024)"), {O::SansTranche}), 0);
}

TEST_F(OgilTest, TrancheViewsOfTheCurrentYear) {
  EXPECT_EQ(texte(S("select DISPLAY_NOMONTANT || '|' || DISPLAY from QUOTIENT_FAMILIAL_DISPLAY where ID = 3")),
            S("TRANCHE_C|TRANCHE_C (forfait 2.50 / ticket 3.00)"));
  // The view has one line per tranche of the current year, so rows of 2023 must not show up in it.
  EXPECT_EQ(entier(S("select count(*) from QUOTIENT_FAMILIAL_DISPLAY")),
            entier(S("select count(*) from QUOTIENT_FAMILIAL where ANNEE = 2024")));
  // Aids against the base row (0: 3.40 / 4.20; 100: 3.10 / 3.90), never below 0.
  struct {
    // Tranche 1 costs 1.00 both ways, so the aids are 3.40 - 1.00 = 2.40 and 4.20 - 1.00 = 3.20.
    // Tranche 101 is measured against row 100: at 2.50 it gets 0.60 and 1.40. Tranches 4 and 5
    // cost no less than their base and get nothing.
    int id;
    const char* aides;
  } cas[] = {{1, "2.40|3.20"}, {4, "0.00|0.00"}, {5, "0.00|0.00"}, {101, "0.60|1.40"}};
  for (const auto& c : cas)
    EXPECT_EQ(texte(S("select AIDE_FORFAIT || '|' || AIDE_TICKET from QUOTIENT_FAMILIAL_DISPLAY_AIDE where ID = ?"),
                    {c.id}),
              S(c.aides))
        << c.id;
}

// ---------------------------------------------------------------- one individual

TEST_F(OgilTest, TrancheInForceByTicketStartDate) {
  exec(S("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, DATE_DEBUT_TICKET) values "
         "(10110, 10000, 2024, 2, 1, '2024-09-10')"));
  exec(S("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, DATE_DEBUT_TICKET) values "
         "(10111, 10000, 2024, 2, 2, '2024-10-02')"));
  TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();
  // On 20 September only the first registration has started; on 3 October both have and the later
  // one applies. The registrations belong to quarter 2, the current one in the parameters,
  // whatever the months suggest.
  struct {
    DateTime jour;
    int tranche;
  } cas[] = {{DateTime::fromDate(2024, 9, 20), 1}, {DateTime::fromDate(2024, 10, 3), 2}};
  for (const auto& c : cas) {
    ClockScope horloge(c.jour);
    // Loaded again for each day, which also puts the dataset back to its first row before the
    // choice is made.
    m.ChargerIndividu(O::Claire, false);
    EXPECT_EQ(m.GetTrancheCourante(), c.tranche);
    EXPECT_EQ(m.CDS().FieldByName(S("QUOTIENT_FAMILIAL_ID")).AsInteger(), c.tranche) << "left on the one chosen";
    EXPECT_EQ(m.CDS().FieldByName(S("TRANCHE_DESIGNATION")).AsString(), c.tranche == 1 ? S("TRANCHE_A") : S("TRANCHE_B"));
  }
  // Undated ones: the higher id.
  exec(S("update OGIL_INDIVIDU set DATE_DEBUT_TICKET = null where INDIVIDU = 10000"));
  // The dates were removed directly in the table, so the rows held by the module must be read
  // again.
  m.ChargerIndividu(O::Claire, false);
  EXPECT_EQ(m.GetTrancheCourante(), 2);
  // Without registration: his own tranche.
  m.ChargerIndividu(O::SansJustificatif, false);
  EXPECT_EQ(m.GetTrancheCourante(), 10);
  // Asked for Claire while another individual is loaded: this method goes by its argument and not
  // by the one loaded.
  EXPECT_EQ(m.GetTrancheForfaitOGIL(O::Claire), 2);

  // Removing the dated ones after a date, then all dated ones.
  exec(S("update OGIL_INDIVIDU set DATE_DEBUT_TICKET = '2024-09-10' where ID = 10110"));
  exec(S("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, DATE_DEBUT_TICKET) values "
         "(10112, 10000, 2024, 2, 3, '2024-11-02')"));
  // Needed before removing anything, since the removals work on the individual loaded, who was
  // still the one without registration.
  m.ChargerIndividu(O::Claire, false);
  // Of the two dated rows, 2 November is after 1 October and goes, 10 September is not and stays.
  m.SupprimerDatesApres(DateTime::fromDate(2024, 10, 1));
  EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where INDIVIDU = 10000 and ID = 10112")), 0);
  EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where INDIVIDU = 10000 and ID = 10110")), 1);
  // The zero date removes the remaining dated registration, 10110, and leaves 10111, whose date is
  // null.
  m.SupprimerDatesApres(DateTime());
  // list() joins the ids with commas, so the text converts to 10111 only when that row is the
  // single one left.
  EXPECT_EQ(entier(S("select list(ID) from OGIL_INDIVIDU where INDIVIDU = 10000")), 10111) << "undated kept";
  // The last row becomes one of quarter 3, the quarter after the current one, so that the next
  // removal has something to find.
  exec(S("update OGIL_INDIVIDU set TRIMESTRE = 3 where ID = 10111"));
  m.ChargerIndividu(O::Claire, false);
  m.SupprimerTrimestreSuivant();
  EXPECT_EQ(entier(S("select count(*) from OGIL_INDIVIDU where INDIVIDU = 10000")), 0);
}

TEST_F(OgilTest, TranchesGoOntoTheOpenPassagesOnly) {
  // Dated 10 January (tranche 1) then 2 February (tranche 2); undated of the
  // quarter (tranche 5) on his ticket wallet's passages.
  exec(S("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, DATE_DEBUT_TICKET) values "
         "(10120, 10000, 2024, 2, 2, '2025-02-02')"));
  // The earlier date has the higher id, so an order by id instead of by date would put tranche 1
  // on February as well.
  exec(S("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, DATE_DEBUT_TICKET) values "
         "(10121, 10000, 2024, 2, 1, '2025-01-10')"));
  // All tranches are emptied first, so a dash in the results below means that the passage was not
  // touched.
  exec(S("update PASSAGE set QUOTIENT_FAMILIAL = null where INDIVIDU = 10000"));
  TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();
  m.ChargerIndividu(O::Claire, false);
  m.MajPassagesTranche();
  // The reservation follows the day it was booked, 3 February, and gets tranche 2 from the
  // registration of the day before. The passage on the closed wallet and the locked one stay
  // empty.
  struct {
    int passage;
    const char* tranche;
  } cas[] = {{O::PassageJanvier, "1"}, {O::PassageFevrier, "2"}, {O::Reservation, "2"}, {O::PassageFerme, "-"},
             {O::PassageVerrouille, "-"}};
  for (const auto& c : cas)
    EXPECT_EQ(texte(S("select coalesce(cast(QUOTIENT_FAMILIAL as varchar(5)), '-') from PASSAGE where ID = ?"), {c.passage}),
              S(c.tranche))
        << c.passage;
  // Both registrations become undated with tranche 5, so they now apply through the ticket wallet
  // and reach the January passage as well, replacing its 1.
  exec(S("update OGIL_INDIVIDU set DATE_DEBUT_TICKET = null, QUOTIENT_FAMILIAL_ID = 5 where INDIVIDU = 10000"));
  m.ChargerIndividu(O::Claire, false);
  m.MajPassagesTranche();
  EXPECT_EQ(entier(S("select QUOTIENT_FAMILIAL from PASSAGE where ID = ?"), {O::PassageJanvier}), 5);
  EXPECT_TRUE(scalar(S("select QUOTIENT_FAMILIAL from PASSAGE where ID = ?"), {O::PassageFerme}).isNull());
  // From 1 February on, tranche 3 replaces what is there; the January passage lies before that
  // date and keeps 5.
  m.MajPassagesTrancheDepuisDate(3, DateTime::fromDate(2025, 2, 1));
  EXPECT_EQ(entier(S("select QUOTIENT_FAMILIAL from PASSAGE where ID = ?"), {O::PassageFevrier}), 3);
  EXPECT_EQ(entier(S("select QUOTIENT_FAMILIAL from PASSAGE where ID = ?"), {O::PassageJanvier}), 5);
}

// One pricing case: the name appears in the test's name, and the prices are changes on top of the
// set common to all cases.
struct CasPrix {
  const char* nom;
  std::vector<std::pair<int, const char*>> prix;  // tranche, ticket price (0 is the base)
  std::vector<std::pair<int, const char*>> attendus;  // passage, "montant|aide"
};

// Joins the database fixture with the case parameter, so each case starts from a fresh copy.
class RepricingTest : public OgilTest, public ::testing::WithParamInterface<CasPrix> {};

TEST_P(RepricingTest, PassagesOfTheQuarterAtTheTranchePrices) {
  const CasPrix& c = GetParam();
  prixTickets({{0, "3.00"}, {1, "1.00"}, {2, "2.00"}, {3, "3.50"}, {4, "4.00"}, {5, "4.50"}, {10, "5.00"}});
  // Comes after the common prices so that the case's own values win.
  for (const auto& [id, p] : c.prix)
    exec(S("update QUOTIENT_FAMILIAL set MONTANT_TICKET = %1 where ID = ? and ANNEE = 2024").arg(QLatin1String(p)), {id});
  TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();
  m.ChargerIndividu(O::Claire, false);
  m.RecalculerPassagesTrimestre();
  for (const auto& [passage, attendu] : c.attendus) EXPECT_EQ(prix(passage), S(attendu)) << passage;
  // Closed and locked periods keep their price.
  EXPECT_EQ(prix(O::PassageFerme), S("9.99|-"));
  // 9.99 is not the price of any tranche here, so a passage re-priced by mistake would show.
  EXPECT_EQ(prix(O::PassageVerrouille), S("9.99|-"));
}

// The second case also lowers the collège rows, because the search for the first tranche above the
// base covers every id but 0 of the year. Row 100, normally at 3.90, would be above 3.00, and
// tranches 1 to 3 would then pay the base. With none above, they pay 1.00, 2.00 and 2.50.
INSTANTIATE_TEST_SUITE_P(
    Cas, RepricingTest,
    ::testing::Values(
        // Tranches 1 and 2 under the base pay it; 3 (above it) its own.
        CasPrix{"BelowTheFirstTrancheAboveTheBase", {}, {{O::PassageJanvier, "3.00|-"}, {O::PassageFevrier, "3.00|-"},
                                                          {O::PassageTranche3, "3.50|-"}}},
        // No tranche above the base: each its own price.
        CasPrix{"NoneAboveTheBase",
                {{3, "2.50"}, {4, "2.60"}, {5, "2.70"}, {10, "2.80"}, {100, "2.90"}, {101, "1.00"}, {102, "1.00"}, {103, "1.00"}},
                {{O::PassageJanvier, "1.00|-"}, {O::PassageFevrier, "2.00|-"}, {O::PassageTranche3, "2.50|-"}}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(OgilTest, AidPerPassageAndReservationsTwice) {
  // The aid of each meal on its passage: OGIL, aid mode, new reservations.
  exec(S("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL_OGIL = 1, OGIL_NEWCALCULRESA = 1"));
  exec(S("update PARAM_APPLI set QF_AIDE_DESIGNATION = 'Aide QF'"));
  // The parameters may have been read before the two updates; dropping them makes the aid mode
  // take effect.
  TQuotientfamilialParams::Liberer();
  // An ASSERT, since without the aid mode the passages would be priced another way and the checks
  // below would mean nothing.
  ASSERT_TRUE(TQuotientfamilialParams::UseAideParPassage());
  prixTickets({{0, "3.00"}, {1, "1.20"}, {2, "2.00"}, {3, "3.40"}, {4, "4.00"}, {5, "4.50"}, {10, "5.00"}});
  TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();
  m.ChargerIndividu(O::Claire, false);
  // Noted before the first run, to show at the end that the booking moment was written by the
  // re-pricing.
  const QString reserveeAvant = texte(S("select cast(DATE_DE_RESERVATION as varchar(30)) from PASSAGE where ID = ?"), {O::Reservation});
  // The second round must give the same results as the first, although the first has set the
  // consumed reservation to 0 and moved the other one to its meal's day.
  for (int tour = 0; tour < 2; ++tour) {
    m.RecalculerPassagesTrimestre();
    EXPECT_EQ(prix(O::PassageJanvier), S("3.00|1.80")) << tour;  // tranche 1 at 1.20
    EXPECT_EQ(prix(O::PassageTranche3), S("3.40|0.00")) << tour;  // tranche 3 at 3.40
    // The reservation not consumed (tranche 2, below the limit 2): its price and aid, on the meal's day.
    EXPECT_EQ(prix(O::Reservation), S("2.00|1.00")) << tour;
    // Booked on 3 February for 14 February: JOUR now holds the day of the meal.
    EXPECT_EQ(texte(S("select cast(JOUR as varchar(10)) from PASSAGE where ID = ?"), {O::Reservation}), S("2025-02-14"))
        << tour;
    // The one consumed: 0, and its meal carries the base and the aid.
    EXPECT_EQ(prix(O::ReservationConsommee), S("0.00|-")) << tour;
    // In the first round the meal is priced along with its reservation. In the second the
    // reservation is at 0 and no longer selected, and the meal comes up among the restaurant
    // passages, with the same 3.00 and 1.80.
    EXPECT_EQ(prix(O::RepasDeLaReservation), S("3.00|1.80")) << tour;
    EXPECT_EQ(prix(O::PassageFerme), S("9.99|-"));
  }
  // The booking moment comes from the first run and stays.
  EXPECT_EQ(texte(S("select cast(DATE_DE_RESERVATION as varchar(30)) from PASSAGE where ID = ?"), {O::Reservation}),
            S("2025-02-03 10:15:00.0000"));
  // The moment was null at first, so the value found above was built from the passage's former day
  // and time and survived the second round.
  EXPECT_TRUE(reserveeAvant.isEmpty());
}

TEST_F(OgilTest, TheMealOfAConsumedReservationKeepsItsPriceOutsideTheOpenPeriod) {
  // The meal that consumed reservation 10006 (tranche 1) is locked, on a
  // closed wallet or before the quarter's start (6 January): the aid mode's
  // re-pricing leaves it as it stands, as it does every such passage.
  exec(S("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL_OGIL = 1, OGIL_NEWCALCULRESA = 1"));
  exec(S("update PARAM_APPLI set QF_AIDE_DESIGNATION = 'Aide QF'"));
  TQuotientfamilialParams::Liberer();
  ASSERT_TRUE(TQuotientfamilialParams::UseAideParPassage());
  prixTickets({{0, "3.00"}, {1, "1.20"}, {2, "2.00"}, {3, "3.40"}, {4, "4.00"}, {5, "4.50"}, {10, "5.00"}});
  // Each case closes the meal off in one way, matching one of the three conditions of the open
  // period.
  const struct {
    const char* cas;
    const char* changement;
  } cas[] = {{"verrouille", "NON_MODIFIABLE = 1"},
             {"porte-monnaie clôturé", "PORTE_MONNAIE = 10001"},
             {"avant le trimestre", "JOUR = '2025-01-03'"}};
  for (const auto& c : cas) {
    // Puts the meal back to an open state with its first price, so that a case does not inherit
    // the change made by the one before.
    exec(S("update PASSAGE set MONTANT = 4.20, AIDE = null, NON_MODIFIABLE = 0, PORTE_MONNAIE = 10000, "
           "JOUR = '2025-02-10' where ID = ?"),
         {O::RepasDeLaReservation});
    exec(S("update PASSAGE set ") + S(c.changement) + S(" where ID = ?"), {O::RepasDeLaReservation});
    TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();
    m.ChargerIndividu(O::Claire, false);
    m.RecalculerPassagesTrimestre();
    // Re-pricing would have given 3.00 with an aid of 1.80; the meal keeps 4.20 and no aid.
    EXPECT_EQ(prix(O::RepasDeLaReservation), S("4.20|-")) << c.cas;
    // The open passages around it are re-priced all the same.
    EXPECT_EQ(prix(O::PassageJanvier), S("3.00|1.80")) << c.cas;
  }
}

TEST_F(OgilTest, OgilDataForLetters) {
  exec(S("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, QF_VALEUR, TYPE_JUST_QF, "
         "DATE_DEBUT_TICKET) values (10130, 10000, 2024, 3, 1, 420.00, 'CAF_ARS', '2025-04-28')"));
  // This one has no ticket start date, which matters below: by date it loses to the registration
  // of 28 April.
  exec(S("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, QF_VALEUR, TYPE_JUST_QF) "
         "values (10131, 10000, 2024, 2, 2, 650.00, 'ATT_JUS')"));
  exec(S("insert into OGIL_INDIVIDU (ID, INDIVIDU, ANNEE, TRIMESTRE, QUOTIENT_FAMILIAL_ID, DATE_DEBUT_TICKET) values "
         "(10132, 10000, 2025, 1, 3, '2025-09-01')"));
  TdataModOgilIndiv& m = TdataModOgilIndiv::Instance();
  // Quarter 2 asked in quarter 2: the registration of quarter 3.
  TOGIlIndiv& o = m.GetOGIlIndiv(O::Claire, 2);
  // These checks must come before the next request, which replaces the object that o refers to.
  EXPECT_EQ(o.Id, 10130);
  EXPECT_EQ(o.Tranche, 1);
  EXPECT_EQ(o.TypeJustQf, S("CAF_ARS"));
  EXPECT_EQ(o.QfValeur.toString(2), S("420.00"));
  EXPECT_EQ(o.TrancheDesignation, S("TRANCHE_A"));
  // The base ticket of 4.20 less the 1.00 of tranche 1.
  EXPECT_EQ(o.AideTicket.toString(2), S("3.20"));
  // Quarter 1 asked: the registration of quarter 2.
  EXPECT_EQ(m.GetOGIlIndiv(O::Claire, 1).Id, 10131);
  // In quarter 3, the latest ticket start date.
  exec(S("update PARAMETRES_GENERAUX set TRIMESTRECOURANT = 3"));
  // A new module reads quarter 3 when it is made. There the search for the following quarter is
  // left out, so asking for quarter 1 gives the latest date, 10130, and not the registration of
  // quarter 2 as before.
  TdataModOgilIndiv::Liberer();
  EXPECT_EQ(TdataModOgilIndiv::Instance().GetOGIlIndiv(O::Claire, 1).Id, 10130);
  // Without registration: his own tranche.
  TOGIlIndiv& sans = TdataModOgilIndiv::Instance().GetOGIlIndiv(O::SansJustificatif, 2);
  EXPECT_EQ(sans.Id, 0);
  EXPECT_EQ(sans.Tranche, 10);
  // The designation comes from the tranche's row in the view, looked up even when there is no
  // registration.
  EXPECT_EQ(sans.TrancheDesignation, S("SAN_JUS"));
  // Next year.
  TOGIlIndiv& suivante = TdataModOgilIndiv::Instance().GetOGIlIndivAnneeSuivante(O::Claire);
  EXPECT_EQ(suivante.Id, 10132);
  EXPECT_EQ(suivante.Annee, 2025);
  // With nothing registered for the next year, Id 0 is how the caller can tell.
  EXPECT_EQ(TdataModOgilIndiv::Instance().GetOGIlIndivAnneeSuivante(O::SansJustificatif).Id, 0);
}
}  // namespace

// The small services of the central module: statements, values, labels,
// receipts, the parameters row, update errors, meal times, the family-
// quotient texts and the answers other subsystems ask.
#include "app/data/cdm_test_support.h"
#include "access/acces_individu.h"
#include "app/session/dm_login.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/bank_settings.h"
#include "foundation/common/constants.h"
#include "foundation/data/dataset_attachment.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/logger.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/data/parameters.h"
#include "platform/base/date_time.h"
#include "platform/base/errors.h"
#include "platform/base/money.h"
#include "platform/data/field.h"
#include "platform/db/colonne_existe.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
// Expected amounts go through MontantToStr, the formatter the module uses, so the tests do not fix
// its separators themselves.
QString euros(const char* montant) { return MontantToStr(Money::fromString(QString::fromLatin1(montant))) + U(" €"); }
}  // namespace

// ---------------------------------------------------------------- statements and values

TEST_F(CdmTest, GetValeurSQLGivesTheFirstValueOrNull) {
  Tcdm& m = creer();
  // The name contains an apostrophe, which must come back unchanged.
  EXPECT_EQ(m.GetValeurSQL(U("select NOM from INDIVIDU where ID = 11")).toString(), U("D'ALEMBERT"));
  EXPECT_TRUE(m.SelectCDS.Active());  // left open on the query
  // No row and an unknown table both give an invalid value; the second also shows that the
  // exception stays inside GetValeurSQL.
  EXPECT_FALSE(m.GetValeurSQL(U("select NOM from INDIVIDU where ID = -5")).isValid());
  EXPECT_FALSE(m.GetValeurSQL(U("select NOM from TABLE_INCONNUE")).isValid());
}

TEST_F(CdmTest, ChampExisteIgnoresTheCaseOfBothNames) {
  Tcdm& m = creer();
  // This is the attachment the module itself passes to ColonneExiste for its optional columns.
  Attachment& base = BoundAttachment(m.CDSBaseInfos);
  EXPECT_TRUE(ColonneExiste(base, U("individu"), U("nom")));
  EXPECT_TRUE(ColonneExiste(base, U("Individu"), U("NOM")));
  EXPECT_FALSE(ColonneExiste(base, U("regime"), U("nom")));
  EXPECT_FALSE(ColonneExiste(base, U("individu"), U("o'nom")));  // bound, never spliced
}

TEST_F(CdmTest, OuvrirSQLHandsOutFreeDatasetsOfItsPool) {
  Tcdm& m = creer();
  // Both datasets stay open, so the second call finds none free and the pool has to grow to two.
  TZylSimpleDataSet& a = m.OuvrirSQL(U("select * from REGIME where ID <= 6"));
  TZylSimpleDataSet& b = m.OuvrirSQL(U("select * from DIVISION where ID <= 6"));
  EXPECT_NE(&a, &b);
  EXPECT_TRUE(a.Active());
  EXPECT_EQ(a.RecordCount(), 6);
  EXPECT_EQ(b.RecordCount(), 6);
  EXPECT_EQ(m.PoolRequetes.size(), 2u);
  a.Close();
  // The filter is left on at closing on purpose: if it survived into the next use, the count below
  // would be 1 instead of 6.
  b.SetFilter(U("ID = 1"));
  b.SetFiltered(true);
  b.Close();
  // The last free one is taken again, its filter cleared.
  TZylSimpleDataSet& c = m.OuvrirSQL(U("select * from DIVISION where ID <= 6"));
  // Both are free here, and b sits at the end of the pool, where the search starts.
  EXPECT_EQ(&c, &b);
  EXPECT_EQ(c.RecordCount(), 6);
  // c is b and is still open, so a is the only free dataset left and no third one is created.
  TZylSimpleDataSet& d = m.OuvrirSQL(U("select * from GROUPE"));
  EXPECT_EQ(&d, &a);
  EXPECT_EQ(m.PoolRequetes.size(), 2u);
}

TEST_F(CdmTest, ExecuterSQLRaisesOrLogsWhenAsked) {
  Tcdm& m = creer();
  m.ExecuterSQL(U("update REGIME set NPASSAGESACCES = 3 where ID = 1"));
  EXPECT_EQ(scalar(U("select NPASSAGESACCES from REGIME where ID = 1")).toInt(), 3);
  // By default the failure reaches the caller, and nothing depends on whether a log exists.
  EXPECT_THROW(m.ExecuterSQL(U("update TABLE_INCONNUE set A = 1")), std::exception);
  // The flag without a log still raises.
  EXPECT_THROW(m.ExecuterSQL(U("update TABLE_INCONNUE set A = 1"), true), std::exception);
  TLogger log(nullptr, tmp.path() + U("/LogClient.txt"), 6);
  // The log is a local object registered through a global pointer, so it has to be unregistered
  // before the test ends.
  SetApplicationLog(&log);
  EXPECT_NO_THROW(m.ExecuterSQL(U("update TABLE_INCONNUE set A = 1"), true));
  SetApplicationLog(nullptr);
  // Stops here on an empty log, because last() needs at least one line.
  ASSERT_FALSE(log.GetLines().isEmpty());
  EXPECT_TRUE(log.GetLines().last().contains(U("TABLE_INCONNUE"))) << log.GetLines().last().toStdString();
}

TEST_F(CdmTest, GetParamFindsTheRowWhateverTheCase) {
  // The row is written before the module is created, so it is there whenever ParamsSDS gets
  // opened.
  exec(U("insert into PARAMS (\"SECTION\", DESIGNATION, VALEUR) values ('Export', 'Dossier', '/srv/export')"));
  Tcdm& m = creer();
  EXPECT_EQ(m.GetParam(U("Export"), U("Dossier")), U("/srv/export"));
  // Section and designation each differ in case from the stored row, which checks both keys of the
  // lookup.
  EXPECT_EQ(m.GetParam(U("EXPORT"), U("dossier")), U("/srv/export"));
  EXPECT_EQ(m.GetParam(U("Export"), U("Inconnu")), QString());
}

TEST_F(CdmTest, AnneeEtTrimestreCourants) {
  Tcdm& m = creer();
  // Closing the dataset first shows that GetAnneeCourante opens it by itself; the term is then
  // read from the dataset left open.
  m.ParamGenerauxCDS.Close();
  EXPECT_EQ(m.GetAnneeCourante(), Ecole::Annee);
  EXPECT_EQ(m.GetTrimestreCourant(), Ecole::Trimestre);
  EXPECT_EQ(m.GetVersionBase(), scalar(U("select VERSION from INFOSBASE")).toInt());
}

// ---------------------------------------------------------------- labels

struct LibelleCase {
  // Becomes part of the generated test's name, for which googletest accepts only letters, digits
  // and underscores.
  const char* nom;
  // Written to FINANCE_ONE_SERVICE before the module is created.
  bool serviceUnique;
  int service, sousService, trimestre, annee;
  QString attendu;
};

class CdmLibelles : public CdmTest, public ::testing::WithParamInterface<LibelleCase> {};

TEST_P(CdmLibelles, ServiceAndWallet) {
  // This GetParam is googletest's accessor for the current case, not the method of Tcdm with the
  // same name.
  const LibelleCase& c = GetParam();
  // These names differ from the built-in ones, so the expected text tells whether it came from the
  // SERVICE row or from the fallback.
  exec(U("update SERVICE set DESIGNATION = 'Self du lycée' where ID = 1"));
  exec(U("update SERVICE set DESIGNATION = 'Foyer des élèves' where ID = 9"));
  exec(U("update PARAMETRES_GENERAUX set FINANCE_ONE_SERVICE = ") + (c.serviceUnique ? U("1") : U("0")));
  Tcdm& m = creer();
  // The wallet label starts from GetLibelleService, so this one check covers both methods.
  // Services other than restauration return the bare service name, whatever the sub-service and
  // term.
  EXPECT_EQ(m.GetLibellePorteMonnaie(c.service, c.sousService, c.trimestre, c.annee), c.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CdmLibelles,
    ::testing::Values(LibelleCase{"ServiceUnique", true, 1, 1, 2, 2024, U("Service unique - Forfait - T2 2024-2025")},
                      LibelleCase{"ForfaitSelf", false, 1, 1, 2, 2024, U("Self du lycée - Forfait - T2 2024-2025")},
                      LibelleCase{"Ticket", false, 1, 2, 3, 2023, U("Self du lycée - Ticket - T3 2023-2024")},
                      LibelleCase{"FoyerNomme", false, 9, 0, 2, 2024, U("Foyer des élèves")},
                      LibelleCase{"ServiceSansLigne", false, 11, 0, 2, 2024, U("Service inconnu")},
                      LibelleCase{"Zero", true, 0, 0, 2, 2024, QString()}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(CdmTest, GetLibelleServiceWithoutTheServiceListUsesTheBuiltInNames) {
  Tcdm& m = creer();
  // With the list closed the lookup is skipped and the names come from GetServiceDesignation.
  m.ServiceCDS.Close();
  EXPECT_EQ(m.GetLibellePorteMonnaie(1, 1, 2, 2024), U("Restauration - Forfait - T2 2024-2025"));
  EXPECT_EQ(m.GetLibelleService(5), U("Cafétéria"));
}

// ---------------------------------------------------------------- receipts

struct RecuCase {
  const char* nom;
  // 0 means no payment mode and is answered without reading MODE_REGLEMENT.
  int mode;
  bool badge;
  std::vector<int> reponses;  // answers to the question, when one is asked
  bool attendu;
  // Whether the user must be asked at all, checked apart from the answer: a receipt printed after
  // a "yes" and one printed without asking both return true.
  bool question;
};

class CdmRecu : public CdmTest, public ::testing::WithParamInterface<RecuCase> {};

TEST_P(CdmRecu, ByThePaymentModesSetting) {
  const RecuCase& c = GetParam();
  Tcdm& m = creer();
  // Answers are queued beforehand because the question is asked, and answered, inside the call.
  for (int r : c.reponses) ui.answers.push_back(r);
  EXPECT_EQ(m.DemanderImpressionRecu(c.mode, c.badge), c.attendu);
  // Counting the dialogs catches a needless question, which the return value alone would not show.
  EXPECT_EQ(ui.shown.size(), c.question ? 1 : 0);
  if (c.question) {
    EXPECT_EQ(ui.shown[0].text, U("Voulez vous imprimer un reçu ?"));
  }
}

// The cases cover mode 0 and the three outcomes of the setting: cheques print at once, cash asks,
// and the bank card does neither. The badge cases reverse the result for cheques and drop the
// question for cash, so reading the wrong column would fail.
INSTANTIATE_TEST_SUITE_P(
    Cas, CdmRecu,
    ::testing::Values(RecuCase{"ModeZero", 0, false, {}, false, false},
                      RecuCase{"ImprimeSansDemander", Ecole::Mode::Cheque, false, {}, true, false},
                      RecuCase{"DemandeOui", Ecole::Mode::Especes, false, {MsgButton::Oui}, true, true},
                      RecuCase{"DemandeNon", Ecole::Mode::Especes, false, {MsgButton::Non}, false, true},
                      RecuCase{"Jamais", Ecole::Mode::CarteBancaire, false, {}, false, false},
                      // A badge sale reads RECU_BADGE: 2 for cheques, 0 for cash.
                      RecuCase{"BadgeCheque", Ecole::Mode::Cheque, true, {}, false, false},
                      RecuCase{"BadgeEspeces", Ecole::Mode::Especes, true, {}, true, false}),
    [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- PARAM_APPLI

TEST_F(CdmTest, AnEmptyParamAppliGetsItsRowOne) {
  // The row is removed before creer(), since it is the creation of the module that has to put it
  // back.
  exec(U("delete from PARAM_APPLI"));
  Tcdm& m = creer();
  EXPECT_EQ(scalar(U("select count(*) from PARAM_APPLI where ID = 1")).toInt(), 1);
  // The dataset must be open on the new row too, not only the table filled.
  ASSERT_TRUE(m.ParamAppliSDS.Active());
  EXPECT_EQ(m.ParamAppliSDS.RecordCount(), 1);
  EXPECT_EQ(m.ParamAppliSDS.FieldByName(U("ID")).AsInteger(), 1);
}

struct CodePaysCase {
  const char* nom;
  // Value stored in IBAN_CODEPAYS, as opposed to the default expected afterwards.
  const char* colonne;
  const char* attendu;
};

class CdmCodePays : public CdmTest, public ::testing::WithParamInterface<CodePaysCase> {};

TEST_P(CdmCodePays, OnlyTwoCharactersBecomeTheDefault) {
  // "FR" is the default in force before the module is created, and so the one expected when the
  // stored code is refused.
  ScopedBankSettings banque(false, U("FR"));
  // Five characters leave room for the three-letter case.
  exec(U("alter table PARAM_APPLI alter IBAN_CODEPAYS type varchar(5)"));
  exec(U("update PARAM_APPLI set IBAN_CODEPAYS = '") + QString::fromLatin1(GetParam().colonne) + U("'"));
  // The module itself is not needed here: creating it is what applies the stored code to the
  // default.
  creer();
  EXPECT_EQ(CodePaysDefaut(), QString::fromLatin1(GetParam().attendu));
}

// One and three characters surround the accepted length of two: "BE" replaces the default, while
// "B" and "BEL" leave "FR" in place.
INSTANTIATE_TEST_SUITE_P(Cas, CdmCodePays,
                         ::testing::Values(CodePaysCase{"Belgique", "BE", "BE"}, CodePaysCase{"UnCaractere", "B", "FR"},
                                           CodePaysCase{"TroisCaracteres", "BEL", "FR"}),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- update errors

TEST_F(CdmTest, ReconcileShowsTheServersMessageAndCancelsTheChange) {
  exec(U("create exception E_REFUS 'Service verrouillé'"));
  // The trigger makes the server refuse every update of SERVICE, with a text the test can
  // recognise.
  exec(U("create trigger T_REFUS for SERVICE before update as begin exception E_REFUS; end"));
  Tcdm& m = creer();
  // The last error is a global, so it is emptied first; otherwise a text left by an earlier test
  // could satisfy the check below.
  DerniereErreurReconcile.clear();
  ASSERT_TRUE(m.ServiceCDS.Locate(U("ID"), 5));
  m.ServiceCDS.Edit();
  m.ServiceCDS.FieldByName(U("DESIGNATION")).SetAsString(U("Pressing"));
  m.ServiceCDS.Post();  // applied at once, refused
  ASSERT_EQ(ui.shown.size(), 1);
  EXPECT_TRUE(ui.shown[0].text.startsWith(U("Impossible d'effectuer l'opération demandée.  \rErreur : ")));
  EXPECT_TRUE(ui.shown[0].text.contains(U("Service verrouillé")));
  EXPECT_TRUE(DerniereErreurReconcile.contains(U("Service verrouillé")));
  // No pending change is left, so the refused edit cannot be sent again with a later update.
  EXPECT_EQ(m.ServiceCDS.ChangeCount(), 0);
  ASSERT_TRUE(m.ServiceCDS.Locate(U("ID"), 5));
  // The old designation is back in the dataset, not just in the database.
  EXPECT_EQ(m.ServiceCDS.FieldByName(U("DESIGNATION")).AsString(), U("Cafétéria"));
  // Outside debug mode the message is the only dialog and no decision is asked for.
  EXPECT_TRUE(ui.reconcileRequests.isEmpty());
}

TEST_F(CdmTest, InDebugModeTheReconcilePromptDecides) {
  exec(U("create exception E_REFUS 'Service verrouillé'"));
  exec(U("create trigger T_REFUS for SERVICE before update as begin exception E_REFUS; end"));
  Tcdm& m = creer();
  // The reader answers "1" for the debug setting alone and an empty string for the others, so no
  // other workstation setting is switched on.
  SetLecteurReglagePoste([](const QString& s, const QString& k) {
    return s == U("General") && k == U("debug") ? U("1") : QString();
  });
  // Queued before Post, because the prompt appears while the refused change is being applied.
  ui.reconcileAnswers.push_back(ReconcileAction::Skip);
  ASSERT_TRUE(m.ServiceCDS.Locate(U("ID"), 5));
  m.ServiceCDS.Edit();
  m.ServiceCDS.FieldByName(U("DESIGNATION")).SetAsString(U("Pressing"));
  m.ServiceCDS.Post();
  // The reader is global; it is removed before the checks so that later tests do not run in debug
  // mode.
  SetLecteurReglagePoste({});
  EXPECT_EQ(ui.reconcileRequests.size(), 1);
  EXPECT_EQ(m.ServiceCDS.ChangeCount(), 1);  // skipped: kept in the log
}

// ---------------------------------------------------------------- meal times

struct HeureCase {
  const char* nom;
  const char* saisi;
  // In the cases below -1 is given for both, but the test looks only at the sign of heure.
  int heure, minute;  // -1: Null
};

class CdmHeureRepas : public CdmTest, public ::testing::WithParamInterface<HeureCase> {};

TEST_P(CdmHeureRepas, TypedTextBecomesATimeOrNull) {
  const HeureCase& c = GetParam();
  Tcdm& m = creer();
  m.RepasCDS.First();
  Field& f = m.RepasCDS.FieldByName(U("HEURE_DEBUT"));
  // Kept so that the call made outside an edit can be shown to leave the field alone.
  const QVariant avant = f.Value();
  m.RepasCDSHHeureSetText(f, QString::fromLatin1(c.saisi));
  EXPECT_EQ(f.Value(), avant);  // not editing: nothing changes
  m.RepasCDS.Edit();
  // The same text is sent again, this time in edit mode: only the dataset's state differs between
  // the two calls.
  m.RepasCDSHHeureSetText(f, QString::fromLatin1(c.saisi));
  if (c.heure < 0)
    EXPECT_TRUE(f.IsNull());
  else
    EXPECT_EQ(f.AsDateTime().timePart(), DateTime::fromTime(c.heure, c.minute));
  // Cancelling gives the row its original time back, and the length check that follows is made on
  // that value rather than on the typed one, which may be Null.
  m.RepasCDS.Cancel();
  EXPECT_EQ(f.DisplayText().size(), 5);  // "hh:mm"
}

// "_9:__" checks that missing digits are filled in, giving 9:00, and the last case that blanks
// around an empty mask are ignored.
INSTANTIATE_TEST_SUITE_P(Cas, CdmHeureRepas,
                         ::testing::Values(HeureCase{"Complete", "11:30", 11, 30}, HeureCase{"Partielle", "_9:__", 9, 0},
                                           HeureCase{"DeuxPoints", ":", -1, -1},
                                           HeureCase{"MasqueVide", "__:__", -1, -1},
                                           HeureCase{"MasqueVideBlancs", " __:__ ", -1, -1}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(CdmTest, AnImpossibleMealTimeIsRefused) {
  Tcdm& m = creer();
  m.RepasCDS.First();
  m.RepasCDS.Edit();
  // 29 is beyond the last hour of a day, so the parse fails and Error is raised instead of a
  // wrapped or cleared time.
  EXPECT_THROW(m.RepasCDSHHeureSetText(m.RepasCDS.FieldByName(U("HEURE_FIN")), U("29:10")), Error);
}

// ---------------------------------------------------------------- family quotient

TEST_F(CdmTest, QuotientTextsWithoutTheOgilLink) {
  // Makes bracket and designation equal for row 2, which then has to name the bracket once even
  // without the Ogil link.
  exec(U("update QUOTIENT_FAMILIAL set TRANCHE = DESIGNATION where ID = 2 and ANNEE = 2024"));
  Tcdm& m = creer();
  m.OuvrirQuotientsFamiliaux(false);
  // Later rows are found by id, but a wrong count would mean that another year's brackets were
  // loaded as well.
  ASSERT_EQ(m.CDSQuotientFamilial.RecordCount(), 7);  // the current year's brackets
  struct Attendu {
    int id;
    QString display, ticket, tranchedes;
  };
  // One row for each way of building the text: id 0 without a bracket, 1 and 10 with a designation
  // unlike the bracket, 2 with both equal. Rows 2 and 10 also have a ticket price different from
  // the ordinary amount, so mixing up the two columns would show.
  const QList<Attendu> attendus = {
      {0, U(" Aucun - ") + euros("3.40"), U(" Aucun "), U("TRANCHE_0")},
      {1, U("TRANCHE_A - A - ") + euros("1.00"), U("TRANCHE_A - A - ") + euros("1.00"), U("TRANCHE_A")},
      {2, U("TRANCHE_B - ") + euros("1.80"), U("TRANCHE_B - ") + euros("2.00"), U("TRANCHE_B")},
      {10, U("SAN_JUS - 10 - ") + euros("3.40"), U("SAN_JUS - 10 - ") + euros("4.20"), U("TRANCHE_10")},
  };
  for (const Attendu& a : attendus) {
    ASSERT_TRUE(m.CDSQuotientFamilial.Locate(U("ID"), a.id)) << a.id;
    EXPECT_EQ(m.CDSQuotientFamilial.FieldByName(U("display")).AsString(), a.display) << a.id;
    EXPECT_EQ(m.CDSQuotientFamilial.FieldByName(U("display_ticket")).AsString(), a.ticket) << a.id;
    EXPECT_EQ(m.CDSQuotientFamilial.FieldByName(U("tranchedes")).AsString(), a.tranchedes) << a.id;
    // The text just checked is sent back through the lookup and must lead to the id it came from.
    EXPECT_EQ(m.getQuotientFamilialID(a.display), a.id);
  }
  EXPECT_EQ(m.getQuotientFamilialID(U("TRANCHE_Z - 9,99 €")), 0);
  EXPECT_EQ(m.CDSQuotientFamilial.FieldByName(U("MONTANT")).DisplayFormat, U("#,##0.00 €"));
}

TEST_F(CdmTest, QuotientTextsWithTheOgilLinkNameTheBracket) {
  // Set before creer(), so that the module is created with the link on.
  exec(U("update PARAMETRES_GENERAUX set USE_QUOTIENT_FAMILIAL_OGIL = 1"));
  Tcdm& m = creer();
  m.OuvrirQuotientsFamiliaux(false);
  ASSERT_TRUE(m.CDSQuotientFamilial.Locate(U("ID"), 1));
  // Row 1 reads "TRANCHE_A - A - " without the link; with it the designation is left out, although
  // it still differs from the bracket.
  EXPECT_EQ(m.CDSQuotientFamilial.FieldByName(U("display")).AsString(), U("TRANCHE_A - ") + euros("1.00"));
}

TEST_F(CdmTest, OuvrirQuotientsFamiliauxReopensOnlyWhenAsked) {
  Tcdm& m = creer();
  m.OuvrirQuotientsFamiliaux(false);
  // Inserted behind the open dataset's back: the row is in the database but not among those
  // already loaded.
  exec(U("insert into QUOTIENT_FAMILIAL (ID, DESIGNATION, MONTANT, ANNEE, TRANCHE) values (5, 'TRANCHE_E', 4, 2024, 'E')"));
  // The dataset is open and no reopening is asked for, so the count stays at 7; the call with true
  // then brings it to 8.
  m.OuvrirQuotientsFamiliaux(false);
  EXPECT_EQ(m.CDSQuotientFamilial.RecordCount(), 7);
  m.OuvrirQuotientsFamiliaux(true);
  EXPECT_EQ(m.CDSQuotientFamilial.RecordCount(), 8);
}

// ---------------------------------------------------------------- answers

TEST_F(CdmTest, JoursAccesPrestationOfThreePupils) {
  Tcdm& m = creer();
  // Forfait 4 days; forfait 4 days with an allowed Saturday; a regime without any access rule.
  EXPECT_EQ(m.JoursAccesPrestation(Ecole::Prestation::Dejeuner, Ecole::Individu::MartinLea), (QSet<int>{1, 2, 4, 5}));
  EXPECT_EQ(m.JoursAccesPrestation(Ecole::Prestation::Dejeuner, Ecole::Individu::DurandManon),
            (QSet<int>{1, 2, 4, 5, 6}));
  // Without an access rule the result is an empty set, not an error.
  EXPECT_EQ(m.JoursAccesPrestation(Ecole::Prestation::Dejeuner, Ecole::Individu::LefevreEloise), QSet<int>());
}

// The days counted from the database's procedure are those of the weekly
// plan's effective access, for every pupil and restaurant prestation.
TEST_F(CdmTest, JoursAccesPrestationAreTheDaysOfTheEffectiveAccess) {
  Tcdm& m = creer();
  TZylClientDataSet q;
  BindToGlobalConnection(q);
  const QStringList individus = q.GetSQLStringList(U("select ID from INDIVIDU order by ID"));
  const QStringList prestations = q.GetSQLStringList(U("select ID from PRESTATION where SERVICE = 1 order by ID"));
  // Adds up the days of all plans, so that the final check can tell a real agreement from a
  // comparison of empty sets.
  int jours = 0;
  for (const QString& i : individus)
    for (const QString& p : prestations) {
      // Created anew for each pair, so no row of the previous pupil or prestation can slip into
      // the comparison.
      ClientDataSet cumul;
      QStringList lecteurs;
      TAccesIndividuel::ComputeIndividualAccess(q, i.toInt(), p.toInt(), cumul, lecteurs, false, false);
      QSet<int> dansLePlan;
      // Collecting into a set makes several rows for the same day count once, as they do in
      // JoursAccesPrestation.
      for (cumul.First(); !cumul.Eof(); cumul.Next()) dansLePlan << cumul.FieldByName(U("JOUR")).AsInteger();
      EXPECT_EQ(m.JoursAccesPrestation(p.toInt(), i.toInt()), dansLePlan)
          << "individual " << i.toStdString() << ", prestation " << p.toStdString();
      jours += int(dansLePlan.size());
    }
  // If no pupil had any access, each comparison above would still succeed; this lower limit rules
  // that out.
  EXPECT_GE(jours, 30);
}

TEST_F(CdmTest, AccesGroupeIndividuOnlyWithAccessByGroup) {
  Tcdm& m = creer();
  // The last check switches this flag off, which proves something only if it was on before.
  ASSERT_TRUE(m.AccesParGroupe);
  EXPECT_TRUE(m.AccesGroupeIndividu(Ecole::Individu::BernardEmma));   // group Internat
  EXPECT_FALSE(m.AccesGroupeIndividu(Ecole::Individu::MartinLea));    // no group
  m.AccesParGroupe = false;
  // The pupil who had access a moment ago is refused, so the flag alone decides, before any query.
  EXPECT_FALSE(m.AccesGroupeIndividu(Ecole::Individu::BernardEmma));
}

TEST_F(CdmTest, LoginModifFinancesNeedsTheSettingAndTheRight) {
  Tcdm& m = creer();
  EXPECT_TRUE(m.DisplayLoginModifFinances());
  TDMLogin login;
  // The global points to a local object here and must be cleared before that object goes out of
  // scope, as the last line does.
  DMLogin = &login;
  login.VerifierLogin(U("intendant"), U("Compta2024"));
  // The setting is on and a login module exists, so only the missing right can explain the
  // refusal.
  EXPECT_FALSE(m.AfficherLoginModifFinances());
  login.VerifierLogin(U("admin"), U("admin"));
  EXPECT_TRUE(m.AfficherLoginModifFinances());
  // The administrator remains logged in, so the change of answer comes from the setting, which is
  // read again on each call.
  exec(U("update PARAM_APPLI set DISPLAY_LOGIN_MODIF_FINANCES = 0"));
  EXPECT_FALSE(m.AfficherLoginModifFinances());
  DMLogin = nullptr;
}

// The schema brings the hand readers' tables switched off for a school that
// had none; turning them on is NOT_USE_HANDKEY = 0, and without the table
// they stay off whatever the setting.
TEST_F(CdmTest, HandKeyNeedsItsTable) {
  Tcdm& m = creer();
  // The table exists here, so it is the setting that keeps the readers off at first.
  EXPECT_FALSE(m.HandKeyActif());
  exec(U("update PARAMETRES_GENERAUX set NOT_USE_HANDKEY = 0"));
  // The same module object changes its answer: unlike BoissonAddActif, HandKeyActif keeps no
  // result between calls.
  EXPECT_TRUE(m.HandKeyActif());
  exec(U("update PARAMETRES_GENERAUX set NOT_USE_HANDKEY = 1"));
  EXPECT_FALSE(m.HandKeyActif());
}

TEST_F(CdmTest, WithoutTheTemplatesTableHandReadersStayOff) {
  exec(U("drop table HANDKEY_USERS"));
  // The setting asks for the readers, which leaves the dropped table as the only reason for the
  // answer to be false.
  exec(U("update PARAMETRES_GENERAUX set NOT_USE_HANDKEY = 0"));
  EXPECT_FALSE(creer().HandKeyActif());
}

// Notes which entry was preselected, then hands the question on to the recording class, which
// supplies the queued answer.
class ChoixEnregistre : public RecordingUserInteraction {
public:
  int choose(const QString& text, const QString& caption, const QStringList& choices, int current) override {
    courant = current;
    return RecordingUserInteraction::choose(text, caption, choices, current);
  }
  // -2 differs from the -1 that ChoisirService passes when nothing is preselected, so a question
  // never asked would be noticed.
  int courant = -2;
};

TEST_F(CdmTest, ChoisirServiceOffersTheServicesInUse) {
  Tcdm& m = creer();
  ChoixEnregistre choix;
  // The answer is a position in the list, not a service id: 2 is the third entry.
  choix.answers.push_back(2);
  // The services are given out of order but offered by id, and service 2 is not offered. The
  // entries are therefore 1, 3 and 5, and position 2 returns 5.
  EXPECT_EQ(m.ChoisirService({5, 1, 3, 2}), 5);
  ASSERT_EQ(choix.shown.size(), 1);
  EXPECT_EQ(choix.shown[0].caption, U("Sélectionner un service"));
  EXPECT_EQ(choix.shown[0].text, U("Sélectionner un service\nRestauration\nProduits\nCafétéria"));
  EXPECT_EQ(choix.courant, 0);  // service 1
  // A negative position stands for a cancelled dialog.
  choix.answers.push_back(-1);
  try {
    m.ChoisirService({1, 5});
    // Reached only if no exception was thrown; without it a silent return would let the test pass.
    FAIL() << "refusal must raise";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Saisie annulée"));
  }
}

TEST_F(CdmTest, GroupesActifsFollowTheDisplaySetting) {
  Tcdm& m = creer();
  EXPECT_TRUE(m.GROUPES_ACTIF());  // groups exist and INDIVIDU.GROUPE too
  exec(U("delete from GROUPE"));
  // The deleted groups are still loaded in the open dataset, and GROUPES_ACTIF looks there, so it
  // has to be reopened.
  m.GroupeCDS.Close();
  m.GroupeCDS.Open();
  EXPECT_FALSE(m.GROUPES_ACTIF());
  // With the setting at "1" the empty group list no longer matters, and the existing column is
  // enough.
  EnsureParameters().SetGlobalValue(U("options"), U("display_groupe"), U("1"));
  EXPECT_TRUE(m.GROUPES_ACTIF());
}

/*
 * Tests the receipt from its record to the printed PDF. The first cases check VariablesRecu on a
 * record built in memory. RecuDbTest then works on the school database, where
 * PreparerRecuMouvement must take a number once, store it before printing, and respect a pending
 * edit and the user's rights. Parameterised cases cover the meal-price message, and the last test
 * prints through TFPrintRecu and reads the text back from the PDF.
 */
#include "finance/print_recu_form.h"
#include "app/session/login_consultation_test_support.h"
#include "platform/base/errors.h"
#include "platform/testing/school_droits.h"
#include "foundation/data/server_module_fixture.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/ui/modal_script.h"
#include "foundation/ui/skin_test_support.h"
#include "platform/report/report.h"
#include "platform/report/report_renderer.h"
#include "platform/report_ui/report_preview.h"
#include "finance/recu.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/identifiers.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/data/field.h"
#include "platform/data/sql_connection.h"
#include "platform/testing/pdf_text.h"
#include "platform/testing/school_db.h"
#include "platform/testing/screenshot.h"
#include "platform/testing/test_support.h"
#include "reports/dm.h"
#include <QtCore/QTemporaryDir>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Every field is filled, so each case only has to clear or change what it is about.
Trecu RecuComplet() {
  Trecu r;
  r.NumRecu = 1042;
  r.Reference = "1234567";
  r.Montant = Money::fromString(u"1234.5");
  r.Mode = U("Chèque");
  r.Tire = "MARTIN PAUL";
  r.DateRecu = DateTime::fromDate(2025, 1, 9);
  r.NomPrenom = U("MARTIN Léa");
  r.Badge = 1001;
  r.Division = "2NDE A";
  r.Regime = "DP 4 JOURS";
  r.Enregistrement = 12;
  r.MessageQF = "Prix du repas : TRANCHE B - 3,20 €";
  return r;
}

QStringList Noms(const QList<VariableEtat>& v) {
  QStringList n;
  for (const auto& x : v) n << x.Nom;
  return n;
}
QString Valeur(const QList<VariableEtat>& v, const char* nom) {
  for (const auto& x : v)
    if (x.Nom == QLatin1String(nom)) return x.Valeur;
  // A marker rather than an empty string, because MessageQF may be present and empty, and the two
  // must not be confused.
  return QStringLiteral("<absente>");
}

// ---------------------------------------------------------------- variables

TEST(VariablesRecu, EveryVariableAsItIsWhenEverythingIsKnown) {
  LocaleScope francais;
  const auto v = VariablesRecu(RecuComplet());
  // Compares the order as well as the names.
  EXPECT_EQ(Noms(v), (QStringList{"tire", "montant", "mode", "NumRecu", "Reference", "dateRecu", "individu", "badge",
                                  "division", "regime", "enregistrement", "MessageQF"}));
  EXPECT_EQ(Valeur(v, "tire"), "MARTIN PAUL");
  // Only the end is compared, so the check does not depend on the character that separates the
  // thousands.
  EXPECT_TRUE(Valeur(v, "montant").endsWith(U("234,50"))) << Valeur(v, "montant").toStdString();
  EXPECT_EQ(Valeur(v, "mode"), U("Chèque"));
  EXPECT_EQ(Valeur(v, "NumRecu"), "1042");
  EXPECT_EQ(Valeur(v, "dateRecu"), "09/01/2025");
  EXPECT_EQ(Valeur(v, "individu"), U("Nom prénom : MARTIN Léa"));
  EXPECT_EQ(Valeur(v, "badge"), "Badge : 1001");
  EXPECT_EQ(Valeur(v, "division"), "Division : 2NDE A");
  EXPECT_EQ(Valeur(v, "regime"), U("Régime : DP 4 JOURS"));
  EXPECT_EQ(Valeur(v, "enregistrement"), U("Enregistrement n° 12"));
}

struct CasOptionnel {
  const char* nom;
  std::function<void(Trecu&)> changer;
  QStringList absentes;
  const char* variable;  // one variable and its expected value
  QString valeur;
};

class VariablesOptionnelles : public ::testing::TestWithParam<CasOptionnel> {};

TEST_P(VariablesOptionnelles, LeaveOutWhatIsUnknown) {
  const CasOptionnel& c = GetParam();
  Trecu r = RecuComplet();
  c.changer(r);
  const auto v = VariablesRecu(r);
  for (const QString& nom : c.absentes) EXPECT_FALSE(Noms(v).contains(nom)) << nom.toStdString();
  // Catches a variable lost by mistake as well: SansIndividu drops four names, so exactly 8 must
  // remain.
  EXPECT_EQ(v.size(), 12 - c.absentes.size());
  EXPECT_EQ(Valeur(v, c.variable), c.valeur);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, VariablesOptionnelles,
    ::testing::Values(
        CasOptionnel{"SansIndividu",
                     [](Trecu& r) {
                       r.NomPrenom.clear();
                       r.Badge = 0;
                       r.Division.clear();
                       r.Regime.clear();
                     },
                     {"individu", "badge", "division", "regime"}, "tire", "MARTIN PAUL"},
        CasOptionnel{"Apostrophe", [](Trecu& r) { r.Tire = "O'NEIL"; }, {}, "tire", "O'NEIL"},
        CasOptionnel{"ApostropheDansLeNom", [](Trecu& r) { r.NomPrenom = U("D'ALEMBERT Zoé"); }, {}, "individu",
                     U("Nom prénom : D'ALEMBERT Zoé")},
        CasOptionnel{"BadgeEtEnregistrementZero",
                     [](Trecu& r) {
                       r.Badge = 0;
                       r.Enregistrement = 0;
                     },
                     {"badge", "enregistrement"}, "NumRecu", "1042"},
        CasOptionnel{"MessageVideToujoursPose", [](Trecu& r) { r.MessageQF.clear(); }, {}, "MessageQF", ""}),
    [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- on the school

class RecuDbTest : public SchoolDbTest {
protected:
  // The fixture's attachment must be open before sql can use it, and the datasets need sql before
  // the list is opened. The aliases dldivision and dlregime are the names PreparerRecuMouvement
  // reads, and the left joins keep individuals who have no division or regime.
  void SetUp() override {
    SchoolDbTest::SetUp();
    sql.UseAttachment(db.get());
    SetGlobalConnection(&sql);
    for (TZylClientDataSet* ds : {&finances, &scratch, &individus, &lignes}) ds->SetConnection(&sql);
    individus.OpenSQL(
        "select i.id, i.badge, d.designation as dldivision, r.designation as dlregime from individu i "
        "left join division d on d.id = i.division left join regime r on r.id = i.regime");
  }
  // Undone in the opposite order: datasets first, then the global pointer, which must not be left
  // on a closed connection, then the connection itself.
  void TearDown() override {
    for (TZylClientDataSet* ds : {&finances, &scratch, &individus, &lignes}) ds->Close();
    SetGlobalConnection(nullptr);
    sql.Close();
    SchoolDbTest::TearDown();
  }
  SourcesRecu sources() {
    SourcesRecu s;
    s.Finances = &finances;
    s.TexteMode = U("Espèces");
    s.ListeIndividus = &individus;
    // Counts the calls, so that a test can tell a number that was reused from one that was taken
    // again.
    s.ProchainNumero = [this] {
      ++numerosPris;
      return Identifiers::GetNextReceiptNumber(scratch);
    };
    return s;
  }
  // Reads the table through another dataset than finances, so a number still pending in finances
  // is not seen. Null is returned as 0.
  int recuEnBase(int id) {
    return scratch.GetSQLInteger(QStringLiteral("select coalesce(RECU, 0) from FINANCES where ID = ") + QString::number(id));
  }
  SqlConnection sql;
  TZylClientDataSet finances, scratch, individus, lignes;
  int numerosPris = 0;
};

TEST_F(RecuDbTest, TheFirstPrintNumbersTheReceiptOnceAndAppliesIt) {
  exec("update FINANCES set RECU = null where ID = ?", {Ecole::Finances::EspecesDupont});
  // gen_id with a step of 0 reads the generator without moving it; the next number is therefore
  // that value plus 1.
  const int attendu = scratch.GetSQLInteger("select gen_id(NUMRECU, 0) + 1 from rdb$database");
  finances.OpenSQL(QStringLiteral("select * from FINANCES where ID = %1").arg(Ecole::Finances::EspecesDupont));
  const Trecu premier = PreparerRecuMouvement(sources());
  EXPECT_EQ(premier.NumRecu, attendu);
  EXPECT_EQ(recuEnBase(Ecole::Finances::EspecesDupont), attendu) << "applied at once";
  EXPECT_FALSE(finances.IsEditing());
  // The row now has its number, so the second call must return it without asking for another:
  // numerosPris stays at 1.
  const Trecu second = PreparerRecuMouvement(sources());
  EXPECT_EQ(second.NumRecu, attendu);
  EXPECT_EQ(numerosPris, 1);
  // The rest of the record, from the row and the individual list.
  EXPECT_EQ(second.Enregistrement, Ecole::Finances::EspecesDupont);
  EXPECT_EQ(second.Mode, U("Espèces"));
  // The expected division is read from the list itself. The two checks that follow make sure the
  // comparison was not between two empty texts.
  EXPECT_EQ(second.Division, individus.Locate("ID", Ecole::Individu::DupontChloe)
                                 ? individus.FieldByName("DLDIVISION").AsString() : QString("?"));
  EXPECT_FALSE(second.Division.isEmpty());
  EXPECT_FALSE(second.Regime.isEmpty());
}

// The number is stored before the receipt is printed: when the database
// refuses it (the movement deleted meanwhile by another workstation), no
// receipt is printed under a number that is stored nowhere.
TEST_F(RecuDbTest, ANumberTheDatabaseRefusesPrintsNoReceipt) {
  exec("update FINANCES set RECU = null where ID = ?", {Ecole::Finances::EspecesDupont});
  finances.OpenSQL(QStringLiteral("select * from FINANCES where ID = %1").arg(Ecole::Finances::EspecesDupont));
  // The row is already loaded in finances, so deleting it from the table now makes the later
  // update fail. Its VENTILATION lines go first because they refer to it.
  exec("delete from VENTILATION where ENCAISSEMENT = ?", {Ecole::Finances::EspecesDupont});
  exec("delete from FINANCES where ID = ?", {Ecole::Finances::EspecesDupont});
  EXPECT_THROW(PreparerRecuMouvement(sources()), Error);
  EXPECT_EQ(finances.ChangeCount(), 0) << "no number left pending for a later apply";
  EXPECT_EQ(scratch.GetSQLInteger(QStringLiteral("select count(*) from FINANCES where ID = ") +
                                  QString::number(Ecole::Finances::EspecesDupont)),
            0);
}

TEST_F(RecuDbTest, AZeroNumberIsNoNumberAndARowBeingEditedIsNotApplied) {
  exec("update FINANCES set RECU = 0 where ID = ?", {Ecole::Finances::EspecesDupont});
  finances.OpenSQL(QStringLiteral("select * from FINANCES where ID = %1").arg(Ecole::Finances::EspecesDupont));
  // Opens the edit before the call, which sends PreparerRecuMouvement down the branch that neither
  // posts nor applies.
  finances.Edit();
  finances.FieldByName("TIRE").SetAsString("DUPONT MARC");
  const Trecu r = PreparerRecuMouvement(sources());
  EXPECT_GT(r.NumRecu, 0);
  EXPECT_EQ(r.Tire, "DUPONT MARC");
  EXPECT_TRUE(finances.IsEditing()) << "the user's edit goes on";
  EXPECT_EQ(finances.FieldByName("RECU").AsInteger(), r.NumRecu);
  // The table still has 0 while the dataset shows the new number: nothing was applied.
  EXPECT_EQ(recuEnBase(Ecole::Finances::EspecesDupont), 0);
}

// Numbering a stored movement changes it: a profile that may not change the
// receipts is refused before a number is taken; one already numbered prints.
TEST_F(RecuDbTest, AConsultOnlyProfileGetsNoNumberForAStoredMovement) {
  Ecole::Droits::AjouterConsultation(*db);
  exec("update FINANCES set RECU = null where ID = ?", {Ecole::Finances::EspecesDupont});
  // Read before the attempt and compared after it: the refusal must come before the generator
  // moves, or a number would be missing from the sequence.
  const qint64 generateur = scratch.GetSQLInteger("select gen_id(NUMRECU, 0) from rdb$database");
  LoginConsultation consultation(*db);
  finances.OpenSQL(QStringLiteral("select * from FINANCES where ID = %1").arg(Ecole::Finances::EspecesDupont));
  try {
    PreparerRecuMouvement(sources());
    // Reached only if no exception came; a plain EXPECT_THROW would not let the message be
    // checked.
    ADD_FAILURE() << "a number was given";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Votre profil ne permet pas de modifier"));
  }
  EXPECT_EQ(numerosPris, 0);
  EXPECT_EQ(recuEnBase(Ecole::Finances::EspecesDupont), 0);
  EXPECT_EQ(scratch.GetSQLInteger("select gen_id(NUMRECU, 0) from rdb$database"), generateur);
  // Closed and opened again so that the dataset loads the number 41 just written to the table.
  finances.Close();
  exec("update FINANCES set RECU = 41 where ID = ?", {Ecole::Finances::EspecesDupont});
  finances.OpenSQL(QStringLiteral("select * from FINANCES where ID = %1").arg(Ecole::Finances::EspecesDupont));
  EXPECT_EQ(PreparerRecuMouvement(sources()).NumRecu, 41);
}

TEST_F(RecuDbTest, AMovementWithoutIndividualHasNoDivisionNorRegime) {
  // The movement is numbered beforehand, so this test depends only on the missing individual.
  exec("update FINANCES set INDIVIDU = null, RECU = 77 where ID = ?", {Ecole::Finances::EspecesDupont});
  finances.OpenSQL(QStringLiteral("select * from FINANCES where ID = %1").arg(Ecole::Finances::EspecesDupont));
  const Trecu r = PreparerRecuMouvement(sources());
  EXPECT_EQ(r.NumRecu, 77);
  EXPECT_EQ(numerosPris, 0);
  EXPECT_EQ(r.Badge, 0);
  EXPECT_TRUE(r.Division.isEmpty());
  EXPECT_TRUE(r.Regime.isEmpty());
}

// The meal-price message over lines on the school's wallets: 2 is MARTIN
// Léa's flat rate, 4 DUPONT Chloé's tickets; 12401 is a ticket wallet of
// MARTIN Léa.
struct CasPrixRepas {
  const char* nom;
  bool calcul;
  // In order: flat-rate tranche, ticket tranche, flat-rate flag, ticket flag. {2, 3, true, false}
  // therefore has a ticket tranche that the quotient does not price.
  TQuotientRepas quotient;
  QList<int> portesMonnaie;
  QString attendu;
};

class PrixRepas : public RecuDbTest, public ::testing::WithParamInterface<CasPrixRepas> {};

TEST_P(PrixRepas, NamesTheTranchesOfTheKindsPaid) {
  LocaleScope francais;
  const CasPrixRepas& c = GetParam();
  // Service 1 and sous_service 2 multiply to 2, the ticket kind. The wallet belongs to individual
  // 1, like wallet 2, so one person can have both kinds in the same receipt.
  exec("insert into PORTE_MONNAIE (ID, INDIVIDU, SERVICE, SOUS_SERVICE, TRIMESTRE, ANNEE, PAYE, RESPECT_REGIME, "
       "PREPAIEMENT, ISCLOTURER) values (12401, 1, 1, 2, 2, 2024, 0, 1, 1, 0)");
  QStringList ids;
  for (int id : c.portesMonnaie) ids << QString::number(id);
  lignes.OpenSQL("select ID as PORTE_MONNAIE from PORTE_MONNAIE where ID in (" + ids.join(',') + ") order by ID");
  QList<QPair<int, int>> demandes;
  // Gives a different price to each kind, so a text that mixed up flat rate and ticket would show
  // the wrong amount.
  const QString m = MessagePrixRepas(c.calcul ? &c.quotient : nullptr, lignes, scratch, [&](int tranche, int genre) {
    demandes << qMakePair(tranche, genre);
    return genre == 1 ? Money::fromString(u"2.85") : Money::fromString(u"3.40");
  });
  EXPECT_EQ(m, c.attendu);
}

// LesDeux yields two lines with their suffixes. TicketSansDrapeau has the same wallets but loses
// the ticket line, and with it the suffix on the flat rate. DeuxIndividus is empty because wallets
// 2 and 4 have different owners, and SansTranche because no kind has a tranche above 0.
INSTANTIATE_TEST_SUITE_P(
    Cas, PrixRepas,
    ::testing::Values(
        CasPrixRepas{"SansCalcul", false, {2, 3, true, true}, {2, 12401}, {}},
        CasPrixRepas{"DeuxIndividus", true, {2, 3, true, true}, {2, 4}, {}},
        CasPrixRepas{"ForfaitSeul", true, {2, 3, true, true}, {2}, U("Prix du repas : TRANCHE B - 2,85 €")},
        CasPrixRepas{"TicketSeul", true, {2, 3, true, true}, {4}, U("Prix du repas : TRANCHE C - 3,40 €")},
        CasPrixRepas{"LesDeux", true, {2, 3, true, true}, {2, 12401},
                     U("Prix du repas : TRANCHE B - 2,85 € (forfait)\rPrix du repas : TRANCHE C - 3,40 € (ticket)")},
        CasPrixRepas{"TicketSansDrapeau", true, {2, 3, true, false}, {2, 12401}, U("Prix du repas : TRANCHE B - 2,85 €")},
        CasPrixRepas{"SansTranche", true, {0, 0, true, true}, {2, 12401}, {}},
        CasPrixRepas{"AutreService", true, {2, 3, true, true}, {5}, {}}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(RecuDbTest, AnOlderEstablishmentTableWithoutBic2StillGivesTheHeader) {
  // Reproduces a table that lacks the column. The dataset must still offer a BIC2 field, null, so
  // that whatever reads it by name goes on working.
  exec("alter table ETABLISSEMENT drop BIC2");
  TDM dm;
  dm.OuvrirCoordEtabEnTete();
  ASSERT_TRUE(dm.CDSCoordEtab.Active());
  EXPECT_EQ(dm.CDSCoordEtab.RecordCount(), 1);
  ASSERT_NE(dm.CDSCoordEtab.FindField("BIC2"), nullptr);
  EXPECT_TRUE(dm.CDSCoordEtab.FieldByName("BIC2").IsNull());
  EXPECT_FALSE(dm.CDSCoordEtab.FieldByName("DESIGNATION").AsString().isEmpty());
}

// The receipt on its template: the variables as they are, the optional
// ones absent, the header establishment and the receipt in the PDF.
TEST_F(RecuDbTest, TheReceiptOnItsTemplateWithTheHeader) {
  LocaleScope francais;
  // The settings have to be on disk before the ini object below is built on the same folder.
  server_module_test::writeSettings(tmp.path(), "BaseName=" + QFile::encodeName(dbPath) + "\r\n");
  TVarnokeCSv2Ini ini(nullptr, tmp.path(), true);
  ini.NoSave = true;
  ini.debug = true;
  ini.DebugEtatPath = QStringLiteral(VARNOKE_REPORT_TEMPLATES);
  SetGlobalIni(&ini);
  TDM dm;
  const QString etablissement = dm.CDSCoordEtab.FieldByName("DESIGNATION").AsString().simplified();
  ASSERT_FALSE(etablissement.isEmpty());
  struct Cas {
    const char* nom;
    std::function<void(Trecu&)> changer;
    QStringList presents, absents;
  };
  const std::vector<Cas> cas = {
      {"complet", [](Trecu& r) { r.Tire = "O'NEIL"; },
       {U("REÇU N° 1042"), U("du JJ/MM/AAAA"), U("Tiré : O'NEIL"), U("Mode de règlement : Chèque"),
        U("Référence : 1234567"), U("Nom prénom : MARTIN Léa"), U("Badge : 1001"), U("Division : 2NDE A"),
        U("Régime : DP 4 JOURS"), U("Enregistrement n° 12"), U("TRANCHE B - 3,20 €"), etablissement},
       {}},
      {"sans individu ni tiré",
       [](Trecu& r) {
         r.Tire.clear();
         r.NomPrenom.clear();
         r.Badge = 0;
         r.Division.clear();
         r.Regime.clear();
       },
       {U("REÇU N° 1042"), U("Enregistrement n° 12")},
       {U("Tiré"), U("Nom prénom"), U("Badge"), U("Division"), U("Régime")}},
  };
  // One skin serves both prints, while the form and the preview are new for each case.
  SkinProgramme skin;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    TFPrintRecu form;
    form.recu = RecuComplet();
    c.changer(form.recu);
    PreparedReport montre;
    ModalScript script;
    // Prepared before Imprimer, because the preview is modal and the call returns only once it is
    // closed. The prepared report is copied out here, since the PDF is written from it after the
    // preview has closed.
    script.then("ReportPreview", [&](QWidget* w) {
      auto* apercu = static_cast<ReportPreview*>(w);
      montre = apercu->prepared();
      if (QString(c.nom) == U("complet")) {
        apercu->resize(900, 900);
        RenderScreenshot(*apercu, "recu_apercu.png");
      }
      apercu->close();
    });
    form.Imprimer();
    // Nothing pending proves that the preview really opened; otherwise montre would still be empty
    // and the PDF checks would mean nothing.
    ASSERT_EQ(script.pending(), 0);
    EXPECT_EQ(form.windowTitle(), U("Impression d'un reçu"));
    ASSERT_NE(form.Rapport(), nullptr);
    // CheminModeleRecu gives the name with a backslash and no extension; the form must have turned
    // it into the path of a real template file.
    EXPECT_TRUE(form.Rapport()->templateFile().endsWith(U("recu/RecuEncaissement.rpt.xml")));
    // Compares addresses: the header must be bound to this module's dataset, not to another one
    // with equal content.
    EXPECT_EQ(form.Rapport()->boundDataset("header"), &dm.CDSCoordEtab);
    for (const VariableEtat& v : VariablesRecu(form.recu))
      EXPECT_EQ(form.Rapport()->variable(v.Nom).toString(), v.Valeur) << v.Nom.toStdString();
    // The pointer difference is the index of the case, so 1 is expected after the first print and
    // 2 after the second.
    EXPECT_EQ(dm.AppelsOuvrirCoordEtabEnTete(), 1 + (&c - cas.data())) << "reopened by each print";
    QTemporaryDir dossier;
    const QString pdf = dossier.path() + "/recu.pdf";
    ReportRenderer::writePdf(montre, pdf);
    // Runs of spaces and line breaks become single spaces, so the expected texts match wherever
    // the layout puts its breaks.
    const QString texte = PdfText(pdf).simplified();
    for (const QString& attendu : c.presents)
      EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString() << "\n" << texte.toStdString();
    // The labels are searched for without values: a label left on the page with nothing after it
    // fails too.
    for (const QString& absent : c.absents)
      EXPECT_FALSE(texte.contains(absent)) << absent.toStdString() << "\n" << texte.toStdString();
  }
  // The ini object is local to this test, so the global pointer is cleared before that object is
  // destroyed.
  SetGlobalIni(nullptr);
}

}  // namespace

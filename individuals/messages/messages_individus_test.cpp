// The personal messages of a selection on a copy of the school: the filter
// texts, the 254 rule, the questions, the rows written, and the balances
// asked of the engine only for the money filters.
#include "individuals/messages/messages_individus.h"
#include "app/data/cdm_test_support.h"
#include "foundation/common/constants.h"
#include "finance/cdm_monnaie.h"
#include "foundation/data/zyl_client_dataset.h"
#include "individuals/suppression/soldes_resto.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include <QtCore/QHash>
#include <gtest/gtest.h>

namespace {

namespace Ind = Ecole::Individu;

// Balances given by the test, with the calls counted.
class SoldesFixes : public ISoldesResto {
public:
  // The engine is moved into the module under test and out of the test's reach, so the calls are
  // counted through a pointer to the fixture's counter.
  explicit SoldesFixes(QHash<int, SoldesResto> soldes, int* appels) : soldes_(std::move(soldes)), appels_(appels) {}
  SoldesResto Calculer(int individu, bool flag) override {
    EXPECT_TRUE(flag);
    ++*appels_;
    // An id without an entry gets a default SoldesResto from QHash::value, not an error.
    return soldes_.value(individu);
  }

private:
  QHash<int, SoldesResto> soldes_;
  int* appels_;
};

// A purse that exists and is in use. A purse not built here keeps the defaults of its type, which
// is how the fixture gives a pupil a ticket without a flat rate.
SoldePorteMonnaieResto porteMonnaie(const char* solde, bool prepaiement, bool prelevement) {
  SoldePorteMonnaieResto s;
  s.Existe = true;
  s.Utilise = true;
  s.Solde = Money::fromString(QString::fromLatin1(solde));
  s.Prepaiement = prepaiement;
  s.Prelevement = prelevement;
  return s;
}

// Three pupils of 1ERE B: DUPONT Chloé, DURAND Manon, GARCIA Inès.
const QString Division1ereB = U(" 1=1  and i.id in (3, 9, 16)");

class MessagesIndividusTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    demarrer();
    QHash<int, SoldesResto> soldes;
    // Chloé has a ticket purse alone: in debt, prepaid, not debited. Manon, next, has a flat rate
    // alone: in credit, debited, not prepaid.
    soldes[Ind::DupontChloe].Ticket = porteMonnaie("-4.20", true, false);
    soldes[Ind::DurandManon].Forfait = porteMonnaie("12.00", false, true);
    // A flat rate that is neither prepaid nor debited: the ticket's flags.
    soldes[Ind::GarciaInes].Forfait = porteMonnaie("-3.00", false, false);
    // The two purses add up: -3.00 + 5.00 = 2.00, so Inès is not a debtor although her flat rate
    // is negative.
    soldes[Ind::GarciaInes].Ticket = porteMonnaie("5.00", true, true);
    m = std::make_unique<TMessagesIndividus>(std::make_unique<SoldesFixes>(soldes, &appels));
  }
  // Reads the names through the filter and in the order of the list. It leaves the cursor at the
  // end, so a caller that then wants a given row must locate it.
  QStringList noms() {
    QStringList r;
    DataSet& l = m->Liste();
    for (l.First(); !l.Eof(); l.Next()) r << l.FieldByName(U("nomprenom")).AsString();
    return r;
  }
  QString messageEnBase(int id) { return scalar(U("select MESSAGES from INDIVIDU where ID = ?"), {id}).toString(); }
  // Declared before m, so destroyed after it: the engine inside m holds a pointer to this counter.
  int appels = 0;
  std::unique_ptr<TMessagesIndividus> m;
};

// The blanks around the message conditions belong to them, so the expected text has two spaces
// before the first "and": " (…) " followed by " and ". The money conditions have none, hence
// single spaces between them.
TEST(MessagesFiltre, TextsJoinedInTheBoxesOrder) {
  struct Cas {
    FiltresMessages f;
    const char* texte;
  } cas[] = {
      {{}, ""},
      {{.AvecMessage = true}, " (not (messages is null or messages = '')) "},
      {{.SansMessage = true}, " (messages is null or messages = '') "},
      {{.Debiteurs = true}, "(solde < 0)"},
      {{.Preleves = true}, "(prelever = 1)"},
      {{.Prepaiement = true}, "(prepaiement = 1)"},
      {{.NonPreleves = true}, "(prelever = 0)"},
      {{.SansMessage = true, .Debiteurs = true, .NonPreleves = true},
       " (messages is null or messages = '')  and (solde < 0) and (prelever = 0)"},
      {{.AvecMessage = true, .Preleves = true, .Prepaiement = true},
       " (not (messages is null or messages = ''))  and (prelever = 1) and (prepaiement = 1)"},
  };
  for (const Cas& c : cas) EXPECT_EQ(TMessagesIndividus::TexteFiltre(c.f), U(c.texte));
  // These two boxes show where the split lies: a message filter must not cost a balance
  // computation, while "non prélevés" needs one although it mentions no amount.
  EXPECT_FALSE(FiltresMessages{.SansMessage = true}.Financiers());
  EXPECT_TRUE(FiltresMessages{.NonPreleves = true}.Financiers());
}

TEST(MessagesLongueur, TwoHundredFiftyFiveCharactersAreCutTo254WithTheWarning) {
  RecordingUserInteraction ui;
  QString t254(254, QLatin1Char('a'));
  EXPECT_FALSE(TMessagesIndividus::LimiterLongueur(t254));
  EXPECT_EQ(t254.size(), 254);
  EXPECT_TRUE(ui.shown.isEmpty());
  // The last character differs from the others, so the comparison shows that the cut takes the end
  // of the text and keeps the first 254.
  QString t255 = QString(254, QLatin1Char('b')) + QLatin1Char('c');
  EXPECT_TRUE(TMessagesIndividus::LimiterLongueur(t255));
  EXPECT_EQ(t255, QString(254, QLatin1Char('b')));
  EXPECT_EQ(ui.texts(), QStringList{U("Le message ne contient 254 caractères maximum ")});
}

TEST_F(MessagesIndividusTest, NoSelectionListsEveryoneWithTheWarningAndNoBalances) {
  // Both ticked, which together would match nobody; the display has to uncheck them before it
  // filters, or the count below would be 0.
  FiltresMessages f{.AvecMessage = true, .SansMessage = true};
  m->AfficherSelection(TMessagesIndividus::TouteSelection, f);
  EXPECT_FALSE(f.AvecMessage);
  EXPECT_FALSE(f.SansMessage);
  EXPECT_EQ(ui.texts(), QStringList{U("Ancune sélection, tous les individus sont affichés")});
  EXPECT_EQ(m->Liste().RecordCount(), scalar(U("select count(*) from INDIVIDU")).toInt());
  EXPECT_EQ(appels, 0);
  EXPECT_FALSE(m->SoldesCalcules());
  // Null rather than zero: a balance that was not computed must not pass for a settled one.
  EXPECT_TRUE(m->Liste().FieldByName(U("solde")).IsNull());
  EXPECT_EQ(ui.progressLog.first(), U("begin::Calcul en cours. Veuillez patienter ...:0-0"));
  // Back at zero, so the progress window opened by the load was closed again.
  EXPECT_EQ(ui.progressDepth, 0);
}

TEST_F(MessagesIndividusTest, MoneyFiltersAskTheEngineOncePerIndividual) {
  FiltresMessages f;
  m->AfficherSelection(Division1ereB, f);
  EXPECT_EQ(noms(), QStringList({U("DUPONT Chloé"), U("DURAND Manon"), U("GARCIA Inès")}));
  // The condition is more than " 1=1 ", so the warning about an empty selection does not appear.
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_EQ(appels, 0);
  f.SansMessage = true;
  m->AppliquerFiltre(f);
  EXPECT_EQ(appels, 0);

  // Expected rows follow from the fixture's purses. Chloé: -4.20, prepaid. Manon: 12.00, debited.
  // Inès: 2.00, with both flags taken from her ticket. None has a message, so the last case keeps
  // the one pupil who is debited and prepaid, Inès.
  struct Cas {
    FiltresMessages f;
    QStringList attendus;
  } cas[] = {
      {{.Debiteurs = true}, {U("DUPONT Chloé")}},  // -4.20; GARCIA: -3.00 + 5.00
      {{.Preleves = true}, {U("DURAND Manon"), U("GARCIA Inès")}},
      {{.Prepaiement = true}, {U("DUPONT Chloé"), U("GARCIA Inès")}},
      {{.NonPreleves = true}, {U("DUPONT Chloé")}},
      {{.SansMessage = true, .Preleves = true, .Prepaiement = true}, {U("GARCIA Inès")}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(TMessagesIndividus::TexteFiltre(c.f).toStdString());
    m->AppliquerFiltre(c.f);
    EXPECT_EQ(noms(), c.attendus);
  }
  EXPECT_TRUE(m->SoldesCalcules());
  // Five money filters over three pupils give 3 calls, not 15: changing the filter reuses the
  // balances already computed for the loaded list.
  EXPECT_EQ(appels, 3);
  EXPECT_TRUE(ui.progressLog.contains(U("begin::Calcul en cours ....:0-0")));
}

TEST_F(MessagesIndividusTest, AjouterWithSansMessageReachesEveryRowTrimmedInTheDatabase) {
  FiltresMessages f{.SansMessage = true};
  m->AfficherSelection(Division1ereB, f);
  // The display has just unchecked it, so it is ticked again to have the filter on while the
  // message is added. A row that receives its message no longer matches "sans message"; the checks
  // below make sure that none is skipped for that reason.
  f.SansMessage = true;
  m->AppliquerFiltre(f);
  ASSERT_EQ(m->Liste().RecordCount(), 3);
  QString texte = U("  Rendez-vous à l'intendance  ");
  // One answer is enough: with a real selection the question about all individuals is not asked.
  ui.answers = {MsgButton::Oui};
  EXPECT_TRUE(m->Ajouter(texte, f));
  EXPECT_EQ(ui.shown.last().text, U("Confirmez l'ajout du message aux individus sélectionnés ?"));
  for (int id : {Ind::DupontChloe, Ind::DurandManon, Ind::GarciaInes})
    EXPECT_EQ(messageEnBase(id), U("Rendez-vous à l'intendance"));
  // Outside the selection, so not written.
  EXPECT_EQ(messageEnBase(Ind::MartinLea), QString());
  // The list keeps the text as typed until it is read again.
  m->Liste().SetFiltered(false);
  // ASSERT, because the next line reads the current row: after a failed search it would compare
  // the text of another one. The filter is lifted first, since the rows now have a message.
  ASSERT_TRUE(m->Liste().Locate(U("id"), Ind::DurandManon));
  EXPECT_EQ(m->Liste().FieldByName(U("messages")).AsString(), texte);
  m->Charger(false);
  ASSERT_TRUE(m->Liste().Locate(U("id"), Ind::DurandManon));
  EXPECT_EQ(m->Liste().FieldByName(U("messages")).AsString(), U("Rendez-vous à l'intendance"));
}

TEST_F(MessagesIndividusTest, AjouterStopsOnEachCheck) {
  FiltresMessages f;
  m->AfficherSelection(Division1ereB, f);
  // Empty or only blanks (stored trimmed, it would be empty): none, no question.
  for (QString vide : {QString(), U("   "), U(" \t ")}) {
    // The loop copies each text because Ajouter takes a reference it may change. This check
    // throws, whereas the length rule and a refused question return false.
    EXPECT_THROW(m->Ajouter(vide, f), TSaisieException) << '"' << vide.toStdString() << '"';
    EXPECT_TRUE(ui.shown.isEmpty());
  }
  // Too long: cut, warned, nothing written, no question.
  QString long255 = QString(255, QLatin1Char('x'));
  EXPECT_FALSE(m->Ajouter(long255, f));
  EXPECT_EQ(long255.size(), 254);
  EXPECT_EQ(ui.lastText(), U("Le message ne contient 254 caractères maximum "));
  // Refused confirmation.
  QString texte = U("Cantine fermée");
  ui.answers = {MsgButton::Non};
  EXPECT_FALSE(m->Ajouter(texte, f));
  // No selection: the question with "non" preselected, refused.
  m->SetCondition(TMessagesIndividus::TouteSelection);
  // Changing the condition is enough to bring the question about all individuals; the list itself
  // is not read again. One answer suffices, as the refusal stops there.
  ui.answers = {MsgButton::Non};
  EXPECT_FALSE(m->Ajouter(texte, f));
  EXPECT_EQ(ui.shown.last().text,
            U("Aucune sélection faites. \rVoulez-vous vraiment ajouter le message à tous les individus ?"));
  // The one message left is the one the test data gives LEFÈVRE Éloïse: no refused path wrote
  // anything.
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where MESSAGES is not null")).toInt(), 1);
}

TEST_F(MessagesIndividusTest, SupprimerWithAvecMessageClearsEveryListedRow) {
  exec(U("update INDIVIDU set MESSAGES = 'Voir le CPE' where ID in (3, 9, 16)"));
  FiltresMessages f;
  m->AfficherSelection(Division1ereB, f);
  // The opposite trap to adding: a cleared row stops matching "avec message" and would leave the
  // list during the removal. Supprimer unchecks the box and filters again first, so all three rows
  // are reached.
  f.AvecMessage = true;
  m->AppliquerFiltre(f);
  ASSERT_EQ(m->Liste().RecordCount(), 3);
  ui.answers = {MsgButton::Oui};
  EXPECT_TRUE(m->Supprimer(f));
  EXPECT_FALSE(f.AvecMessage);
  EXPECT_EQ(ui.shown.last().text, U("Confirmez vous la suppression du message des individus sélectionnés ?"));
  EXPECT_EQ(scalar(U("select count(*) from INDIVIDU where ID in (3, 9, 16) and MESSAGES is not null")).toInt(), 0);
  EXPECT_EQ(messageEnBase(Ind::LefevreEloise), U("Allergie : arachides"));
  // The rows stay listed without their messages, since "avec message" no longer applies.
  EXPECT_EQ(m->Liste().RecordCount(), 3);
}

TEST_F(MessagesIndividusTest, ViderSelectionEmptiesTheList) {
  FiltresMessages f{.AvecMessage = true, .SansMessage = true};
  m->AfficherSelection(Division1ereB, f);
  f.AvecMessage = f.SansMessage = true;
  m->ViderSelection(f);
  EXPECT_FALSE(f.AvecMessage || f.SansMessage);
  EXPECT_EQ(m->Condition(), U(" 1=2 "));
  // Emptied by a query that selects nothing, not closed: code that requires an active list still
  // works.
  EXPECT_TRUE(m->Liste().Active());
  EXPECT_EQ(m->Liste().RecordCount(), 0);
}

TEST_F(MessagesIndividusTest, DebiteursOnTheBalancesEngineFigures) {
  // A second module beside the fixture's, on the real engine, to check the sign and the sum of
  // actual balances.
  TMessagesIndividus reel(CreerSoldesResto());
  FiltresMessages f{.Debiteurs = true};
  // DUPONT Chloé 30.00 on tickets; SUPPRIME Théo -70.40 + 11.60; LAMBERT Rose -72.50 + 9.00.
  reel.AfficherSelection(U(" 1=1  and i.id in (3, 250, 400)"), f);
  QStringList r;
  DataSet& l = reel.Liste();
  for (l.First(); !l.Eof(); l.Next()) r << l.FieldByName(U("nomprenom")).AsString();
  // Théo stands at -58.80 and Rose at -63.50; Chloé, with 30.00, is filtered out.
  EXPECT_EQ(r, QStringList({U("LAMBERT Rose"), U("SUPPRIME Théo")}));
  // With the real engine still alive, the program's currency module must remain the fixture's: the
  // window's engine works on its own modules and must not replace it.
  EXPECT_EQ(CDMMonnaie(), monnaie.get());
}

}  // namespace

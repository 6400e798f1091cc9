// The articles of a cafeteria prestation on a copy of the school: the
// families of the database, the loading by label, new articles, and the
// saving in one transaction (the caller's when one runs).
#include "terminals/devices/cafeteria_articles_test_support.h"
#include "platform/data/sql_connection.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/montant_saisi.h"

TEST_F(CafeteriaDbTest, FamiliesComeFromTheDatabaseInIdOrder) {
  demarrer();
  const tFamilleArticleTab& t = tFamilleArticleTab::Instance();
  ASSERT_EQ(t.Count(), 11);  // the ten of a new database and the school's own
  EXPECT_EQ(t.GetDesignation(1), U("Entrée"));
  EXPECT_EQ(t.GetId(11), Ecole::Cafeteria::FamilleSandwichs);
  EXPECT_EQ(t.GetDesignationById(Ecole::Cafeteria::FamilleSandwichs), U("Sandwichs et paninis"));
  // The system keys still come from the workstation's settings.
  EXPECT_EQ(t.GetKeyNumber(1), 1);
  EXPECT_EQ(t.GetKeyNumber(14), 17);
  EXPECT_EQ(t.GetKeyNumber(2), -1);
}

TEST_F(CafeteriaDbTest, ATableWithoutRowGivesNoFamily) {
  exec(U("delete from FAMILLE_ARTICLE"));
  demarrer();
  const tFamilleArticleTab& t = tFamilleArticleTab::Instance();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.GetDesignationById(8), U(""));
  EXPECT_EQ(t.GetDesignationById(0), U(""));
}

TEST_F(CafeteriaDbTest, LoadsThePrestationsArticlesByLabelAfterTheSystemKeys) {
  LocaleScope fr;
  demarrer();
  TCafeteriaArticles a;
  EXPECT_EQ(a.SystemCount(), 2);  // TSTARTUP on 1 and T4 on 17
  a.Load(Ecole::Prestation::Cafeteria);
  ASSERT_EQ(a.ArticleCount(), 3);  // not the row without family
  EXPECT_EQ(a.SystemCount(), 2);
  EXPECT_EQ(a.Liste().GetTarif(1).Label, U("Initialisation"));
  EXPECT_EQ(a.RowTexts(1), (QStringList{U("Boisson chaude"), U("Café"), U("1,20 €"), U("14"), U("5,50"), U("14"),
                                        U("11300")}));
  EXPECT_EQ(a.RowTexts(2), (QStringList{U("Boisson fraîche"), U("Eau minérale"), U("0,80 €"), U("15"), U(""),
                                        U("15"), U("11301")}));
  EXPECT_EQ(a.RowTexts(3)[0], U("Sandwichs et paninis"));
  EXPECT_EQ(a.Article(3).VatRate, U("10,00"));
  EXPECT_TRUE(a.HasTaux());
  // 14 to 16 are the articles', 17 the system key "4".
  EXPECT_EQ(a.FirstFreeKey(), U("18"));

  a.Load(Ecole::Prestation::Dejeuner);
  EXPECT_EQ(a.ArticleCount(), 0);
  EXPECT_EQ(a.FirstFreeKey(), U("14"));
  a.Load(0);  // nothing
  EXPECT_EQ(a.ArticleCount(), 0);
}

TEST_F(CafeteriaDbTest, ANewArticleTakesAGeneratedIdAndTheNextFreeKey) {
  demarrer();
  TCafeteriaArticles a;
  a.Load(Ecole::Prestation::Cafeteria);
  const tTarifs& premier = a.NewArticle();
  EXPECT_GT(premier.Id, Ecole::Cafeteria::SansFamille);
  EXPECT_EQ(premier.Key, U("18"));
  const int id = premier.Id;
  const tTarifs& second = a.NewArticle();
  EXPECT_EQ(second.Id, id + 1);
  EXPECT_EQ(second.Key, U("19"));
  EXPECT_EQ(a.ArticleCount(), 5);
}

TEST_F(CafeteriaDbTest, PriceTextsAreShownAsAmounts) {
  LocaleScope fr;
  EXPECT_EQ(TCafeteriaArticles::FormatPrice(U("2,5")), U("2,50"));
  // A third decimal goes by the installation's rule, as it will be saved.
  EXPECT_EQ(TCafeteriaArticles::FormatPrice(U("3.456")), MontantToStr(MontantSaisi(U("3.456"))));
  EXPECT_EQ(TCafeteriaArticles::FormatPrice(U("12,5 €")), U("12,50"));
  EXPECT_EQ(TCafeteriaArticles::FormatPrice(U("deux")), U("deux"));  // kept as typed
}

TEST_F(CafeteriaDbTest, LoadEditSaveAndLoadAgain) {
  LocaleScope fr;
  demarrer();
  TCafeteriaArticles a;
  a.Load(Ecole::Prestation::Cafeteria);
  a.Article(1).Label = U("Café crème");
  a.Article(1).Price = U("2,5");
  a.RemoveArticle(2);  // "Eau minérale": its key 15 is free again
  tTarifs& wrap = a.NewArticle();
  wrap.FamilyId = Ecole::Cafeteria::FamilleSandwichs;
  wrap.Label = U("Wrap");
  wrap.Price = U("4");
  const int idWrap = wrap.Id;
  tTarifs& brouillon = a.NewArticle();  // left without family
  brouillon.Label = U("Brouillon");
  brouillon.Price = U("1");
  // Typed without its family, it is refused, named, before anything is
  // written, rather than left out of the saving without a word.
  try {
    a.Save(Ecole::Prestation::Cafeteria);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("L'article « Brouillon » n'a pas de famille : choisissez sa famille ou supprimez la ligne"));
  }
  EXPECT_EQ(scalar(U("select LABEL from TARIFS_CAFETERIA where ID = 11300")).toString(), U("Café"));
  EXPECT_EQ(a.ArticleCount(), 4) << "nothing lost";
  // The user takes the draft out: the rest is saved.
  a.RemoveArticle(a.ArticleCount());
  a.Save(Ecole::Prestation::Cafeteria);

  EXPECT_EQ(scalar(U("select LABEL from TARIFS_CAFETERIA where ID = 11300")).toString(), U("Café crème"));
  EXPECT_EQ(scalar(U("select cast(PRICE * 100 as integer) from TARIFS_CAFETERIA where ID = 11300")).toInt(), 250);
  EXPECT_EQ(scalar(U("select count(*) from TARIFS_CAFETERIA where ID = 11301")).toInt(), 0);
  EXPECT_EQ(scalar(U("select KEYB from TARIFS_CAFETERIA where ID = ?"), {idWrap}).toInt(), 15);
  EXPECT_EQ(scalar(U("select CLASS from TARIFS_CAFETERIA where ID = ?"), {idWrap}).toInt(),
            Ecole::Cafeteria::FamilleSandwichs);
  EXPECT_TRUE(scalar(U("select TAUX from TARIFS_CAFETERIA where ID = ?"), {idWrap}).isNull());
  EXPECT_EQ(scalar(U("select count(*) from TARIFS_CAFETERIA where LABEL = 'Brouillon'")).toInt(), 0);
  // The row without family the list never showed is left as it was.
  EXPECT_EQ(scalar(U("select count(*) from TARIFS_CAFETERIA where ID = 11303")).toInt(), 1);

  a.Load(Ecole::Prestation::Cafeteria);
  ASSERT_EQ(a.ArticleCount(), 3);
  EXPECT_EQ(a.Article(1).Label, U("Café crème"));
  EXPECT_EQ(a.Article(1).Price, U("2,50"));
  EXPECT_EQ(a.Article(2).Label, U("Panini"));
  EXPECT_EQ(a.Article(3).Label, U("Wrap"));
  EXPECT_EQ(a.Article(3).OldKey, U("15"));
}

TEST_F(CafeteriaDbTest, ADeletedArticleNeverSavedDeletesNothing) {
  demarrer();
  TCafeteriaArticles a;
  a.Load(Ecole::Prestation::Cafeteria);
  tTarifs& t = a.NewArticle();
  t.FamilyId = 8;
  const int id = t.Id;
  a.RemoveArticle(a.ArticleCount());
  EXPECT_EQ(a.DeletedIds(), QList<int>{id});
  const int avant = scalar(U("select count(*) from TARIFS_CAFETERIA")).toInt();
  a.Save(Ecole::Prestation::Cafeteria);
  EXPECT_EQ(scalar(U("select count(*) from TARIFS_CAFETERIA")).toInt(), avant);
}

TEST_F(CafeteriaDbTest, AnEmptyKeyStopsTheSavingBeforeAnythingIsWritten) {
  demarrer();
  TCafeteriaArticles a;
  a.Load(Ecole::Prestation::Cafeteria);
  a.Article(1).Label = U("Changé");
  a.RemoveArticle(3);
  a.Article(2).Key = U("");
  try {
    a.Save(Ecole::Prestation::Cafeteria);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("'' n'est pas une valeur entière correcte"));
  }
  EXPECT_EQ(scalar(U("select LABEL from TARIFS_CAFETERIA where ID = 11300")).toString(), U("Café"));
  EXPECT_EQ(scalar(U("select count(*) from TARIFS_CAFETERIA where ID = 11302")).toInt(), 1);
  // Nothing is lost: once the key is typed the same saving goes through.
  a.Article(2).Key = U("15");
  a.Save(Ecole::Prestation::Cafeteria);
  EXPECT_EQ(scalar(U("select LABEL from TARIFS_CAFETERIA where ID = 11300")).toString(), U("Changé"));
  EXPECT_EQ(scalar(U("select count(*) from TARIFS_CAFETERIA where ID = 11302")).toInt(), 0);
}

TEST_F(CafeteriaDbTest, AnUnreadablePriceIsRefusedRatherThanSavedAsZero) {
  demarrer();
  TCafeteriaArticles a;
  a.Load(Ecole::Prestation::Cafeteria);
  a.Article(1).Price = U("deux euros");
  EXPECT_THROW(a.Save(Ecole::Prestation::Cafeteria), Error);
  EXPECT_EQ(scalar(U("select cast(PRICE * 100 as integer) from TARIFS_CAFETERIA where ID = 11300")).toInt(), 120);
}

// An article's VAT rate (read from the database, its column hidden) outside
// 0 to 100 or unreadable, and a negative price, are refused naming the
// article before anything is written; a rate of 100 is kept.
TEST_F(CafeteriaDbTest, ARateOutsideItsBoundsOrUnreadableAndANegativePriceAreRefused) {
  LocaleScope fr;
  demarrer();
  const struct {
    const char* prix;
    const char* taux;
    const char* refus;  // nullptr: saved
  } cas[] = {
      {"1,20", "100", nullptr},
      {"1,20", "0", nullptr},
      {"1,20", "100,01", "Le pourcentage doit être compris entre 0 et 100 % : 100,01 (taux de TVA de l'article « Café »)"},
      {"1,20", "-1", "Le pourcentage doit être compris entre 0 et 100 % : -1 (taux de TVA de l'article « Café »)"},
      {"1,20", "1000", "Le pourcentage doit être compris entre 0 et 100 % : 1000 (taux de TVA de l'article « Café »)"},
      {"1,20", "cinq", "'cinq' n'est pas un taux de TVA correct (Café)"},
      {"-1", "5,5", "'-1' n'est pas un prix correct (Café)"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.prix) + " " + c.taux);
    TCafeteriaArticles a;
    a.Load(Ecole::Prestation::Cafeteria);
    a.Article(1).Price = U(c.prix);
    a.Article(1).VatRate = U(c.taux);
    a.Article(2).Label = U("Changé");
    if (!c.refus) {
      a.Save(Ecole::Prestation::Cafeteria);
      EXPECT_EQ(scalar(U("select TAUX from TARIFS_CAFETERIA where ID = 11300")).toDouble(),
                StrToFloatSouple(U(c.taux)).toDouble());
      exec(U("update TARIFS_CAFETERIA set TAUX = 5.5 where ID = 11300"));
      exec(U("update TARIFS_CAFETERIA set LABEL = 'Eau minérale' where ID = 11301"));
      continue;
    }
    try {
      a.Save(Ecole::Prestation::Cafeteria);
      ADD_FAILURE() << "saved";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), U(c.refus));
    }
    EXPECT_EQ(scalar(U("select LABEL from TARIFS_CAFETERIA where ID = 11301")).toString(), U("Eau minérale"));
    EXPECT_EQ(scalar(U("select TAUX from TARIFS_CAFETERIA where ID = 11300")).toDouble(), 5.5);
  }
}

TEST_F(CafeteriaDbTest, WithoutTheRateColumnArticlesLoadAndSaveWithoutRates) {
  exec(U("alter table TARIFS_CAFETERIA drop constraint CHK_TARIFS_CAFETERIA_TAUX"));
  exec(U("alter table TARIFS_CAFETERIA drop TAUX"));
  LocaleScope fr;
  demarrer();
  TCafeteriaArticles a;
  a.Load(Ecole::Prestation::Cafeteria);
  EXPECT_FALSE(a.HasTaux());
  ASSERT_EQ(a.ArticleCount(), 3);
  EXPECT_EQ(a.Article(1).VatRate, U(""));
  a.Article(1).Price = U("1,3");
  a.Article(1).VatRate = U("5,5");  // nowhere to go
  a.Save(Ecole::Prestation::Cafeteria);
  EXPECT_EQ(scalar(U("select cast(PRICE * 100 as integer) from TARIFS_CAFETERIA where ID = 11300")).toInt(), 130);
}

TEST_F(CafeteriaDbTest, SavingJoinsTheTransactionTheCallerRuns) {
  demarrer();
  TCafeteriaArticles a;
  a.Load(Ecole::Prestation::Cafeteria);
  a.Article(1).Label = U("Dans la transaction");
  a.RemoveArticle(2);
  SqlConnection& connexion = *serveur->Database();
  connexion.StartTransaction();
  a.Save(Ecole::Prestation::Cafeteria);
  EXPECT_TRUE(connexion.InTransaction());
  connexion.Rollback();
  EXPECT_EQ(scalar(U("select LABEL from TARIFS_CAFETERIA where ID = 11300")).toString(), U("Café"));
  EXPECT_EQ(scalar(U("select count(*) from TARIFS_CAFETERIA where ID = 11301")).toInt(), 1);
}

// A price typed with a third decimal and saved before leaving its editor is
// the price the list showed, not a refusal of the whole list nor another cent.
TEST_F(CafeteriaDbTest, APriceOfThreeDecimalsIsSavedAsTheListShowsIt) {
  LocaleScope fr;
  demarrer();
  TCafeteriaArticles a;
  a.Load(Ecole::Prestation::Cafeteria);
  a.Article(1).Price = U("1,255");
  const QString montre = a.RowTexts(1)[TCafeteriaArticles::ColPrix];
  ASSERT_FALSE(montre.isEmpty());
  a.Save(Ecole::Prestation::Cafeteria);
  a.Load(Ecole::Prestation::Cafeteria);
  EXPECT_EQ(a.RowTexts(1)[TCafeteriaArticles::ColPrix], montre);
  EXPECT_EQ(a.Article(1).Price + U(" €"), montre);
}

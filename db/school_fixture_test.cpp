// The school fixture is what its header says it is.
#include "platform/db/statement.h"
#include "platform/testing/school_db.h"
#include "platform/testing/school_valeurs_longues.h"
#include <gtest/gtest.h>
#include <iostream>

using namespace Ecole;

class SchoolFixtureTest : public SchoolDbTest {};

// The expected year and quarter are the constants of the fixture, so its rows have to be dated
// from those and not from the day the test runs.
TEST_F(SchoolFixtureTest, IsTheSecondQuarterOf2024WithoutAClock) {
  EXPECT_EQ(scalar(QStringLiteral("select ANNEECOURANTE from PARAMETRES_GENERAUX")).toInt(), Annee);
  EXPECT_EQ(scalar(QStringLiteral("select TRIMESTRECOURANT from PARAMETRES_GENERAUX")).toInt(), Trimestre);
  EXPECT_EQ(scalar(QStringLiteral("select MAIN_ETABLISSEMENT from PARAMETRES_GENERAUX")).toInt(), Etablissement::Lycee);
  // The twenty individuals of the first block (later blocks add theirs from id 100 on).
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from INDIVIDU where ID <= 20")).toLongLong(), 20);
  EXPECT_EQ(scalar(QStringLiteral("select count(*) from H_INDIVIDU where ID <= 20")).toLongLong(), 20);
}

TEST_F(SchoolFixtureTest, TheNamedIdsAreTheRowsTheyName) {
  // Each query has to have exactly one placeholder, which takes the id. The two that look up a
  // user by login have no id to pass and carry a condition on the parameter only to use it up.
  // Results are compared as text, and a null column then reads as an empty string.
  auto text = [&](const char* sql, int id) { return scalar(QString::fromUtf8(sql), {id}).toString(); };
  EXPECT_EQ(text("select DESIGNATION from ETABLISSEMENT where ID = ?", Etablissement::Lycee), QStringLiteral("Lycée Jean Moulin"));
  EXPECT_EQ(text("select TYPE_ETABLISSEMENT from ETABLISSEMENT where ID = ?", Etablissement::College), QStringLiteral("1"));
  EXPECT_EQ(text("select DESIGNATION from PROFIL where ID = ?", Profil::Administrateur), QStringLiteral("Administrateur"));
  EXPECT_EQ(text("select PROFIL from USERS where LOGIN = 'admin' and ? > 0", 1), QString::number(Profil::Administrateur));
  EXPECT_EQ(text("select PASS from USERS where LOGIN = 'intendant' and ? > 0", 1), QStringLiteral("Compta2024"));
  EXPECT_EQ(text("select BASE_SAVED_TYPE from BASE_SAVED where ID = ?", BaseSaved::ClotureMois12), QStringLiteral("2"));
  EXPECT_EQ(text("select DESIGNATION from DIVISION where ID = ?", Division::Tempo), QStringLiteral("TEMPO_2024"));
  EXPECT_EQ(text("select DESIGNATION from REGIME where ID = ?", Regime::Externe), QStringLiteral("EXTERNE"));
  EXPECT_EQ(text("select NOM || ' ' || PRENOM from INDIVIDU where ID = ?", Individu::DAlembertZoe), QStringLiteral("D'ALEMBERT Zoé"));
  EXPECT_EQ(text("select NOM || ' ' || PRENOM from INDIVIDU where ID = ?", Individu::LefevreEloise),
            QStringLiteral("LEFÈVRE Éloïse-Anaïs"));
  EXPECT_EQ(text("select BADGE_TEMPO from INDIVIDU where ID = ?", Individu::DupontChloe), QStringLiteral("30001"));
  EXPECT_EQ(text("select \"SESSION\" from INDIVIDU where ID = ?", Individu::MartinLea), QStringLiteral("lea.martin"));
  // Five ids joined without a separator: 3, 4, 5, 3, 4. Five characters from five columns leave
  // one digit for each, so the reading is not ambiguous, and a null in any of them would make the
  // whole text null.
  EXPECT_EQ(text("select RESPONSABLE || RESPONSABLE2 || RESPONSABLE_BOURSE || RESPONSABLE_PRELEV || RESPONSABLE_PRELEV2 "
                 "from INDIVIDU where ID = ?",
                 Individu::BernardEmma),
            QStringLiteral("34534"));
  EXPECT_EQ(text("select count(*) from VENTILATION where ENCAISSEMENT = ?", Finances::EspecesDupont), QStringLiteral("2"));
  EXPECT_EQ(text("select NON_MODIFIABLE from FINANCES where ID = ?", Finances::VerrouilleDupont), QStringLiteral("1"));
  EXPECT_EQ(text("select RECU from MODE_REGLEMENT where ID = ?", Mode::Especes), QStringLiteral("1"));
  EXPECT_EQ(text("select max(ID) from PASSAGE where ID < ?", 250), QString::number(DernierPassage));
  // The first three columns may be null or 0, but RESPONSABLE_BOURSE has no coalesce: if it were
  // null the whole text would be, so this row must have one while the other three are unset.
  EXPECT_EQ(text("select coalesce(ETABLISSEMENT, 0) || coalesce(DIVISION, 0) || coalesce(RESPONSABLE, 0) || "
                 "RESPONSABLE_BOURSE from INDIVIDU where ID = ?",
                 Recherche::VidalTom),
            QStringLiteral("000") + QString::number(Recherche::OConnorAgnes));
  EXPECT_EQ(text("select MAIL from RESPONSABLE where ID = ?", Recherche::OConnorAgnes),
            QString::fromUtf8(Recherche::MailOConnor));
  // The closed quarter's wallets are closed, the current ones open.
  EXPECT_EQ(text("select list(distinct ISCLOTURER) from PORTE_MONNAIE where TRIMESTRE = ?", 1), QStringLiteral("1"));
  // A mix of open and closed wallets would give both values in the list, so a single value shows
  // that the quarter's wallets agree. Wallets without a quarter fall outside both checks.
  EXPECT_EQ(text("select list(distinct ISCLOTURER) from PORTE_MONNAIE where TRIMESTRE = ?", 2), QStringLiteral("0"));
}

TEST_F(SchoolFixtureTest, GeneratorsGoPastTheIdsUsed) {
  for (const char* table : {"INDIVIDU", "RESPONSABLE", "PASSAGE", "FINANCES", "VENTILATION", "PORTE_MONNAIE", "ACCES",
                            "ETABLISSEMENT", "BASE_SAVED", "PROFIL", "DIVISION", "REGIME", "TARIF"}) {
    const QString t = QString::fromLatin1(table);
    // An increment of 0 reads a generator without moving it. If the highest ID is 20, a generator
    // at 20 gives 21 next, but one at 19 would give 20 again and clash with the row.
    EXPECT_GE(scalar(QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(t)).toLongLong(),
              scalar(QStringLiteral("select max(ID) from %1").arg(t)).toLongLong())
        << table;
  }
}

// The wallets' kept totals are the sums of their source rows, except on the
// wallets whose figures were typed as they stand (hand corrections).
TEST_F(SchoolFixtureTest, WalletTotalsAreTheSumsOfTheirSources) {
  // Finds each wallet with at least one kept total that differs from its recount. VENTIL_ON sends
  // a line to one total: 1 to REMISE_ORDRE, 2 to BOURSES, anything else, null included, to PAYE. A
  // line with PRELEVEMENT 1 is subtracted, so 10 and a withdrawal of 4 make 6. A passage counts if
  // it was not refused, or was forced. IS DISTINCT FROM is used because <> with a null is neither
  // true nor false and would drop the line. AIDES is compared for service 2 alone.
  const QString sums = QStringLiteral(
      "select pm.ID from PORTE_MONNAIE pm where "
      "coalesce(pm.PAYE, 0) <> (select coalesce(sum(iif(v.PRELEVEMENT = 1, -1, 1) * v.MONTANT), 0) from VENTILATION v "
      "  where v.PORTE_MONNAIE = pm.ID and v.SUPPRESSION is distinct from 1 and v.VENTIL_ON is distinct from 1 "
      "  and v.VENTIL_ON is distinct from 2) "
      "or coalesce(pm.REMISE_ORDRE, 0) <> (select coalesce(sum(iif(v.PRELEVEMENT = 1, -1, 1) * v.MONTANT), 0) "
      "  from VENTILATION v where v.PORTE_MONNAIE = pm.ID and v.SUPPRESSION is distinct from 1 and v.VENTIL_ON = 1) "
      "or coalesce(pm.BOURSES, 0) <> (select coalesce(sum(iif(v.PRELEVEMENT = 1, -1, 1) * v.MONTANT), 0) "
      "  from VENTILATION v where v.PORTE_MONNAIE = pm.ID and v.SUPPRESSION is distinct from 1 and v.VENTIL_ON = 2) "
      "or coalesce(pm.CONSOMME, 0) <> (select coalesce(sum(p.MONTANT), 0) from PASSAGE p where p.PORTE_MONNAIE = pm.ID "
      "  and (coalesce(p.REFUS, 0) = 0 or p.FORCED = 1)) "
      "or coalesce(pm.CONSOMME_REMISEPRINCIPE, 0) <> (select coalesce(sum(p.MONTANT), 0) from PASSAGE p "
      "  where p.PORTE_MONNAIE = pm.ID and (coalesce(p.REFUS, 0) = 0 or p.FORCED = 1) and p.REMISE_POSSIBLE = 1) "
      "or coalesce(pm.REPAS_CONSOMMES, 0) <> (select count(*) from PASSAGE p where p.PORTE_MONNAIE = pm.ID "
      "  and (coalesce(p.REFUS, 0) = 0 or p.FORCED = 1) and p.IDREPAS > 0) "
      "or (pm.SERVICE = 2 and coalesce(pm.AIDES, 0) <> (select coalesce(sum(a.MONTANT), 0) from AIDE_INDIV_PRODUIT a "
      "  where a.PORTE_MONNAIE = pm.ID)) "
      "or coalesce(pm.NON_AFFECTE, 0) <> (select coalesce(sum(d.PAYE), 0) from PM_FRAIS_DETAIL d "
      "  where d.PORTE_MONNAIE = pm.ID and d.FRAIS_LIEN is null) "
      "order by pm.ID");
  QStringList differing;
  {
    Transaction tr(*db, Isolation::ReadOnly);
    Statement s(tr, sums);
    s.open();
    while (s.next()) differing << s.value(0).toString();
    tr.commit();
  }
  QStringList corrected;
  for (int id : PorteMonnaie::CorrigesALaMain) corrected << QString::number(id);
  // Lists compare by position, so CorrigesALaMain has to be in ascending order like the query. A
  // hand-corrected wallet whose totals came to agree with its rows would fail here too.
  EXPECT_EQ(differing, corrected);
  // The new wallets of BLANC Hugo are all of them source-made.
  EXPECT_GT(scalar(QStringLiteral("select count(*) from PORTE_MONNAIE where INDIVIDU = ?"), {FinanceAcces::BlancHugo}).toInt(), 7);
}

// The school of the longest values gives a row to every table the school
// leaves empty (but its machinery's and the few listed with their reason),
// so that the text columns of those tables hold their longest value too,
// not only those of the tables the school fills.
TEST_F(SchoolFixtureTest, TheLongestValuesGiveEveryEmptyTableARowAndFillItsTexts) {
  namespace VL = Ecole::ValeursLongues;
  QStringList vides;
  {
    Transaction tr(*db, Isolation::ReadOnly);
    Statement st(tr, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                                    "and RDB$VIEW_BLR is null and coalesce(RDB$RELATION_TYPE, 0) = 0 order by 1"));
    st.open();
    while (st.next())
      if (!VL::TablesLaissees().contains(st.value(0).toString()) && VL::TableVide(tr, st.value(0).toString()))
        vides << st.value(0).toString();
  }
  // The empty tables have to be listed first: once this has run they hold rows and could no longer
  // be told from those the school fills. The names returned are looked up below in the form
  // TABLE.COLUMN.
  const QStringList remplies = VL::Remplir(*db);
  int tables = 0, textes = 0, textesVides = 0;
  QStringList sansValeur;
  for (const QString& table : vides) {
    if (scalar(QStringLiteral("select count(*) from \"%1\"").arg(table)).toLongLong() == 0) {
      EXPECT_TRUE(VL::TablesVidesLaissees().count(table)) << table.toStdString() << " left empty";
      continue;
    }
    ++tables;
    Transaction tr(*db, Isolation::ReadOnly);
    // Types 14 and 37 are CHAR and VARCHAR; text blobs are not looked at, and neither are computed
    // columns, which cannot be written.
    Statement st(tr, QStringLiteral("select trim(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS rf "
                                    "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = ? "
                                    "and f.RDB$COMPUTED_BLR is null and f.RDB$FIELD_TYPE in (14, 37)"));
    st.setParam(0, table);
    st.open();
    while (st.next()) {
      ++textesVides;
      const QString colonne = st.value(0).toString();
      // A text column that was not filled counts in textesVides alone, so it shows in the printed
      // summary but is not a failure by itself.
      if (!remplies.contains(table + QLatin1Char('.') + colonne)) continue;
      ++textes;
      // Every row of the table, its own row included, holds the longest value.
      const qlonglong autres =
          scalar(QStringLiteral("select count(*) from \"%1\" where \"%2\" is distinct from ?").arg(table, colonne),
                 {VL::Texte(st.value(1).toInt())})
              .toLongLong();
      if (autres != 0) sansValeur << table + QLatin1Char('.') + colonne;
    }
  }
  EXPECT_EQ(sansValeur, QStringList());
  std::cout << vides.size() << " tables empty in the school, " << tables << " given a row; " << textes << " of their "
            << textesVides << " text columns filled" << std::endl;
  // Holds only if the tables still empty are as many as the exceptions: an exception that was
  // given a row, or that the school now fills, breaks it.
  EXPECT_EQ(tables, vides.size() - qsizetype(VL::TablesVidesLaissees().size()));
  // These two totals are fixed numbers and go with the schema: a new table that the school leaves
  // empty, or a new text column filled in one, changes them.
  EXPECT_EQ(tables, 61) << "tables given a row";
  EXPECT_EQ(textes, 82) << "text columns of those tables filled";
}

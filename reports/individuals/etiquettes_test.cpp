// The labels' texts, filters and statements, without widgets.
#include "reports/individuals/etiquettes.h"
#include "platform/base/texte_utf8.h"
#include "platform/data/client_dataset.h"
#include "platform/data/field.h"
#include "platform/testing/lignes_requete.h"
#include "platform/testing/preparer_requetes.h"
#include "platform/testing/school_db.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {
namespace E = Etiquettes;

// One row of the labels' query.
struct Ligne {
  // The first four values must be given for each row; the others default to an empty string, never
  // to null, because remplir dereferences them.
  const char *nom, *prenom, *badge, *division;
  const char *adresse1 = "", *adresse2 = "", *cp = "", *ville = "", *session = "", *passe = "";
};

// Rebuilds the dataset with the query's column names and returns to the first row, since E::Texte
// reads the current one.
void remplir(ClientDataSet& d, const QList<Ligne>& lignes) {
  auto& defs = d.FieldDefs();
  defs.Clear();
  for (const char* n : {"NOM", "PRENOM", "BADGE", "DIVISION", "ADRESSE1", "ADRESSE2", "CODE_POSTAL", "VILLE", "SESSION",
                        "MOT_PASSE"})
    defs.Add(S(n), FieldType::String, 100);
  d.CreateDataSet();
  for (const Ligne& l : lignes) {
    d.Append();
    // The two arrays run in parallel: a name and its value share an index, so a new column must be
    // added at the same place in both, and in the loop's bound of 10. Empty values are skipped,
    // which leaves the field unset as a missing value would be.
    const char* noms[] = {"NOM", "PRENOM", "BADGE", "DIVISION", "ADRESSE1", "ADRESSE2", "CODE_POSTAL", "VILLE",
                          "SESSION", "MOT_PASSE"};
    const char* valeurs[] = {l.nom, l.prenom, l.badge, l.division, l.adresse1, l.adresse2, l.cp, l.ville, l.session, l.passe};
    for (int i = 0; i < 10; ++i)
      if (*valeurs[i]) d.FieldByName(S(noms[i])).SetAsString(S(valeurs[i]));
    d.Post();
  }
  d.First();
}

// Blank labels are kept in the result, so a test can check their number as well as their place.
QStringList textes(ClientDataSet& etiquettes) {
  QStringList out;
  for (etiquettes.First(); !etiquettes.Eof(); etiquettes.Next()) out << etiquettes.FieldByName(S("TextToprint")).AsString();
  return out;
}
}  // namespace

// One row serves all the cases, so any difference between the expected texts comes from the
// options or the kind. The title of a case appears in the failure message.
TEST(Etiquettes, TheTextOfALabelByKindAndOption) {
  ClientDataSet d;
  remplir(d, {{"DUPONT", "Léa", "1234", "2NDE A", "3 rue Haute", "Bât. B", "75005", "PARIS", "lea.d", "x1y2"}});
  struct Cas {
    const char* titre;
    E::TOptions o;
    const char* attendu;
  };
  auto o = [](int type) {
    E::TOptions x;
    x.Type = type;
    return x;
  };
  QList<Cas> cas;
  // Only the kind is set here, so this case also fixes the defaults: badge shown, division shown
  // on the first line, first name beside the name.
  cas.append({"badge, division on the first line", o(EtiquettesBadges), "Badge n°1234          Div: 2NDE A\r\nDUPONT Léa"});
  E::TOptions x = o(EtiquettesBadges);
  // Both choices add a line: the first name leaves the name's line and the division moves to the
  // end, giving four lines instead of two.
  x.PlacementDivision = 1;
  x.PrenomDessous = true;
  cas.append({"third line, first name below", x, "Badge n°1234\r\nDUPONT\r\nLéa\r\nDiv: 2NDE A"});
  x = o(EtiquettesBadges);
  x.SansBadge = true;
  x.AfficherDivision = false;
  x.AvecLigneLibre = true;
  x.LigneLibre = S("Cantine");
  cas.append({"no badge, no division, free line", x, "DUPONT Léa\r\nCantine"});
  x = o(EtiquettesBadges);
  x.AvecLigneLibre = true;  // ticked but empty: no line
  x.AfficherDivision = false;
  cas.append({"empty free line", x, "Badge n°1234\r\nDUPONT Léa"});
  // A guardian's label shows neither badge, first name nor division, although the row has all
  // three and the options keep their defaults.
  cas.append({"guardian", o(EtiquettesResponsables), "DUPONT\r\n3 rue Haute\r\nBât. B\r\n75005 PARIS"});
  cas.append({"login beside the name", o(EtiquettesLogin), "DUPONT Léa - 2NDE A\r\nLogin : lea.d\r\nPasse : x1y2"});
  x = o(EtiquettesLogin);
  // The same index as for badges, but on a login label it puts the division right under the name,
  // ahead of the login, and not last.
  x.PlacementDivision = 1;
  x.AvecURL = true;
  x.URL = S("https://ent.example.fr");
  cas.append({"login below, web address", x,
              "DUPONT Léa\r\nDiv : 2NDE A\r\nLogin : lea.d\r\nPasse : x1y2\r\nhttps://ent.example.fr"});
  x = o(EtiquettesLogin);
  x.AfficherDivision = false;
  cas.append({"login without division", x, "DUPONT Léa\r\nLogin : lea.d\r\nPasse : x1y2"});
  for (const Cas& c : cas) EXPECT_EQ(E::Texte(c.o, d), S(c.attendu)) << c.titre;
}

TEST(Etiquettes, BlankLabelsFirstAndRowsWithoutNameLeftOut) {
  ClientDataSet d, etiquettes;
  // The second row has no name and must vanish even though it has a badge; the third has no badge
  // and keeps a label with the name alone.
  remplir(d, {{"DUPONT", "Léa", "1001", "6A"}, {"", "Sans", "1002", "6A"}, {"MARTIN", "Hugo", "", "5B"}});
  E::TOptions o;
  o.AfficherDivision = false;
  // The result counts real labels only: position 3 adds two blanks, so the dataset holds four
  // records while the call returns 2.
  EXPECT_EQ(E::RemplirEtiquettes(etiquettes, d, o, 3), 2);
  EXPECT_EQ(textes(etiquettes),
            (QStringList{S(" "), S(" "), S("Badge n°1001\r\nDUPONT Léa"), S("MARTIN Hugo")}));
  // The division is stored as a field beside the text even when the text leaves it out, because
  // the report's group band works on that field.
  etiquettes.Last();
  EXPECT_EQ(etiquettes.FieldByName(S("division")).AsString(), S("5B"));

  // Both ends are included, so 100 to 103 makes four labels, from the highest down.
  EXPECT_EQ(E::RemplirBadgesSeuls(etiquettes, 100, 103, 1), 4);
  EXPECT_EQ(textes(etiquettes), (QStringList{S("Badge n°103"), S("Badge n°102"), S("Badge n°101"), S("Badge n°100")}));
  // Bounds in the wrong order give no badge and no error. Position 2 still writes its one blank
  // label, which also shows that the labels of the previous call were cleared.
  EXPECT_EQ(E::RemplirBadgesSeuls(etiquettes, 103, 100, 2), 0);
  EXPECT_EQ(textes(etiquettes), QStringList{S(" ")}) << "only the blank labels";
}

// A range typed wider than a print run (a badge number typed with a digit
// too many) is refused with a message before any label is made, instead of
// filling the memory with millions of labels.
TEST(Etiquettes, BadgeNumbersOnlyStopAtTheirLimit) {
  ClientDataSet etiquettes;
  // The limit itself is still accepted; the first refused range below is just one badge wider.
  EXPECT_EQ(E::RemplirBadgesSeuls(etiquettes, 1, E::kBadgesSeulsMax, 1), E::kBadgesSeulsMax);
  // The last range covers every int, and its width of 4294967296 does not fit in one, so the size
  // has to be computed in a wider type. Its lower bound is written as a subtraction because
  // 2147483648 is not an int literal.
  const struct {
    int de, a;
  } tropLarges[] = {{1, E::kBadgesSeulsMax + 1}, {100, 2000000000}, {-2147483647 - 1, 2147483647}};
  for (const auto& c : tropLarges) {
    try {
      E::RemplirBadgesSeuls(etiquettes, c.de, c.a, 1);
      ADD_FAILURE() << c.de << " to " << c.a << " accepted";
    } catch (const std::exception& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), E::MessageTropDeBadges()) << c.de << " to " << c.a;
    }
  }
  // Checks the end of the int range: stepping past this number would overflow, yet one label must
  // come out and the call must finish.
  EXPECT_EQ(E::RemplirBadgesSeuls(etiquettes, 2147483647, 2147483647, 1), 1) << "the highest number alone";
}

// A guardian's label with every line as long as its column (name, two
// address lines and the town of 100 characters) and the free line: the
// label holds the whole text, town and free line included.
TEST(Etiquettes, TheLongestAddressIsKeptWhole) {
  // The phrase has 53 characters, so two copies make 106 and are cut to 100. Its accented letters
  // take more than one byte each in UTF-8, which separates a limit in characters from one in
  // bytes.
  const QString cent = S("Résidence Les Hauts-de-l'Aÿ-Saint-Étienne-du-Rouvray ").repeated(2).left(100);
  ASSERT_EQ(cent.size(), 100);
  // Ligne stores bare pointers, so this byte array has to live until remplir has copied the text.
  const QByteArray c = cent.toUtf8();
  ClientDataSet d, etiquettes;
  remplir(d, {{c.constData(), "", "", "", c.constData(), c.constData(), "76800", c.constData()}});
  E::TOptions o;
  o.Type = EtiquettesResponsables;
  o.AvecLigneLibre = true;
  o.LigneLibre = S("Remis en main propre à l'élève");
  EXPECT_EQ(E::RemplirEtiquettes(etiquettes, d, o, 1), 1);
  const QString attendu = cent + S("\r\n") + cent + S("\r\n") + cent + S("\r\n76800 ") + cent +
                          S("\r\nRemis en main propre à l'élève");
  // The expected text has 444 characters: four lines' worth of 100, the postcode, the line ends
  // and the free line of 30. The check confirms that the sample really goes beyond 300.
  ASSERT_GT(attendu.size(), 300);
  EXPECT_EQ(textes(etiquettes), QStringList{attendu});
}

// The same filter object is changed step by step, so each expectation includes what the earlier
// steps left in place.
TEST(Etiquettes, PickedIndividualsOverrideEveryFilter) {
  E::TFiltres f;
  EXPECT_EQ(E::Where(f), S(" where  INDIVIDU.badge is not null "));
  f.AvecBadgeSeulement = false;
  // With no filter at all the clause stays valid and gives later conditions something to follow
  // with "and".
  EXPECT_EQ(E::Where(f), S(" where 1 = 1 "));
  f.AvecBadgeSeulement = true;
  // The empty second condition stands for a list with nothing selected and must not leave a stray
  // "and".
  f.Conditions = {S(" and INDIVIDU.REGIME in (1,2)"), QString()};
  f.BadgeDebut = S("100");
  f.BadgeFin = S("200");
  EXPECT_EQ(E::Where(f), S(" where  INDIVIDU.badge is not null  and INDIVIDU.REGIME in (1,2) and  INDIVIDU.badge between 100 and 200"));
  // One bad bound drops the whole range, even though 100 is still a valid start.
  f.BadgeFin = S("2x");
  EXPECT_FALSE(E::Where(f).contains(S("between"))) << "a bound that is not a number is no filter";
  // The badge test and the regime condition are still set but disappear: only the two picked IDs
  // remain.
  f.Individus = {4, 7};
  EXPECT_EQ(E::Where(f), S(" where  INDIVIDU.id in (4,7)"));
  // The scholarship condition is the exception to the override: it is added after the picked IDs,
  // so a picked pupil must still meet it.
  f.Type = EtiquettesResponsablesBourses;
  f.ConditionBoursier = S("(BOURSE_INDIV.PART>0)");
  EXPECT_TRUE(E::Where(f).startsWith(S(" where  INDIVIDU.id in (4,7) and  ((BOURSE_INDIV.PART>0)  or exists(")));
}

class EtiquettesDbTest : public SchoolDbTest {};

// Prepares each kind with each order on a real server, which catches a wrong column or a sort
// position that does not exist. An empty list means that no statement was rejected.
TEST_F(EtiquettesDbTest, EveryKindIsAStatementTheServerAccepts) {
  QStringList requetes;
  for (int type : {EtiquettesBadges, EtiquettesResponsables, EtiquettesResponsablesBourses, EtiquettesLogin}) {
    E::TFiltres f;
    f.Type = type;
    // These conditions come without a leading "and", unlike the one in the test above; E::Where
    // has to accept both forms.
    f.Conditions = {S("INDIVIDU.ETABLISSEMENT in (1)"), S("INDIVIDU.QUOTIENT_FAMILIAL in (1)")};
    f.BadgeDebut = S("1");
    f.BadgeFin = S("9999");
    f.ConditionBoursier = S("(BOURSE_INDIV.PART>0 or BOURSE_INDIV.TAUX>0)");
    for (const auto& [libelle, tri] : E::Tris()) requetes << E::Requete(type, E::Where(f), tri);
  }
  EXPECT_EQ(PreparerRequetes(*db, requetes), QStringList());
}

// A guardian of two selected children gets two labels; logins leave out
// empty ones.
TEST_F(EtiquettesDbTest, OneLabelPerIndividual) {
  E::TFiltres f;
  f.Type = EtiquettesResponsables;
  f.Individus = {1, 2};
  EXPECT_EQ(scalar(S("select count(*) from (") + E::Requete(f.Type, E::Where(f), S("3,4")) + S(")")).toInt(), 2);
  // Empties one login so that the count shows an empty text is left out just like a missing login.
  exec(S("update INDIVIDU set \"SESSION\" = '' where ID = 19"));
  f.Type = EtiquettesLogin;
  // The two picked children must be dropped first, otherwise they would limit the count to
  // themselves.
  f.Individus.clear();
  EXPECT_EQ(scalar(S("select count(*) from (") + E::Requete(f.Type, E::Where(f), S("3,4")) + S(")")).toInt(), 1);
}

// An older database may hold two scholarship records for one pupil: his
// scholarship payee gets one label, not one per record.
TEST_F(EtiquettesDbTest, APupilWithTwoScholarshipRecordsGivesOneLabel) {
  // PART is 2, so the added record meets the scholarship condition on its own and a plain join
  // would return pupil 400 once more.
  exec(S("insert into BOURSE_INDIV (ID, INDIVIDU, PART, TAUX, JOURS) values (401, 400, 2, 0, 90)"));
  E::TFiltres f;
  f.Type = EtiquettesResponsablesBourses;
  // The badge filter is turned off so that the result depends on the scholarship records alone.
  f.AvecBadgeSeulement = false;
  f.ConditionBoursier = S("(BOURSE_INDIV.PART>0 or BOURSE_INDIV.TAUX>0)");
  const QString sql = E::Requete(EtiquettesResponsablesBourses, E::Where(f), QString());
  // Selecting the ID from the wrapped statement returns one line per label, so a duplicate would
  // show as a second "400".
  EXPECT_EQ(LignesRequete(*db, S("select x.ID from (") + sql + S(") x where x.ID = 400")), QStringList{S("400")});
}

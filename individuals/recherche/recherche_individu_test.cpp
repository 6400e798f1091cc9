// The search rules on the central individual list of the school.
#include "individuals/recherche/recherche_individu.h"
#include "app/data/cdm_test_support.h"
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/ui/list_box_items.h"
#include "platform/data/field.h"
#include "platform/testing/test_support.h"
#include "terminals/badge.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

using Genre = GenreRecherche;
using V = RechercheIndividu::Validation;
namespace Ind = Ecole::Individu;
namespace Rech = Ecole::Recherche;

// The printed form of stored badge N on site 345 (the last digit is a key the school does not check).
QString imprime(int badge) { return U("00345") + QString::number(badge).rightJustified(6, QLatin1Char('0')) + U("7"); }

// Fixture for the tests that need the school's data. The tests drive a RechercheIndividu by calls
// alone, with no dialog, and then look at its public fields, at the rows of the central list and
// at the messages caught by `ui`. Every search made in a test works on the same list, so a filter
// or a sort set through one is seen by the next.
class RechercheTest : public CdmTest {
protected:
  void SetUp() override {
    CdmTest::SetUp();
    // The badge parser knows the site of the printed badges.
    exec(U("insert into SITES (ID) values ('345')"));
    // Released once the SITES row is in, and again in TearDown: the parser is global, and one left
    // by another test would not have been made with site 345 in the table.
    tValidBadge::LibererGlobal();
    liste = &creer().ListIndividuCDS;
    if (!liste->Active()) liste->Open();
  }
  void TearDown() override {
    tValidBadge::LibererGlobal();
    CdmTest::TearDown();
  }
  // Goes through Montrer as a shown dialog does, so a second search in the same test starts
  // without the filter the first one set.
  RechercheIndividu recherche(Genre genre) {
    RechercheIndividu r(genre);
    r.SetListe(liste);
    r.Montrer();
    return r;
  }
  int courant() const { return liste->FieldByName(U("ID")).AsInteger(); }
  // Walks the rows the filter lets through and leaves the list at its end: check courant() before
  // calling this, not after. The ids come back ascending, so the sort in force plays no part in
  // the comparison.
  QList<int> visibles() const {
    QList<int> ids;
    for (liste->First(); !liste->Eof(); liste->Next()) ids << courant();
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  DataSet* liste = nullptr;
};

// ---------------------------------------------------------------- filter

struct CasFiltre {
  QStringList conditions;  // division, etablissement, statut, regime
  const char* filtre;
  // Left empty, it stands for the whole school, so a case cannot use it to expect no row at all.
  QList<int> ids;
};

class FiltreTest : public RechercheTest, public ::testing::WithParamInterface<CasFiltre> {};

// Checks the filter's text, its switch and the rows separately, since a correct text with Filtered
// left off would still show everyone.
TEST_P(FiltreTest, ComboConditionsGiveTheFilterAndTheRows) {
  const CasFiltre& c = GetParam();
  RechercheIndividu r = recherche(Genre::Recherche);
  r.AppliquerFiltre(c.conditions);
  EXPECT_EQ(liste->Filter(), QString::fromUtf8(c.filtre));
  EXPECT_EQ(liste->Filtered(), !QString::fromUtf8(c.filtre).isEmpty());
  // No ids: every individual of the school.
  QList<int> attendus = c.ids;
  // LIST gives the ids as one comma-separated text in no promised order, hence the split here and
  // the sort below.
  if (attendus.isEmpty())
    for (const QString& id : scalar(U("select list(ID) from INDIVIDU")).toString().split(QLatin1Char(',')))
      attendus << id.toInt();
  // The cases name individuals by constants in reading order, while visibles() is ascending.
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(visibles(), attendus);
}

// The positions are fixed and {} is an empty condition. With division and regime given, the two
// blanks between them must vanish: "division=3 and regime=4", with no doubled or trailing " and ".
// With four blanks the text is empty and the filter stays off.
INSTANTIATE_TEST_SUITE_P(
    Combos, FiltreTest,
    ::testing::Values(
        CasFiltre{{U("division=1"), {}, {}, {}}, "division=1", {1, 6, 8, 12, 20, Ecole::FinanceAcces::BlancHugo}},
        CasFiltre{{U("division is null"), {}, {}, {}}, "division is null",
                  {Ind::SimonCamille, Ind::LaurentPaul, Rech::VidalTom, Ecole::Acces::VertZoe, Ecole::Acces::BleuYanis,
                   Ecole::Remboursement::Alice, Ecole::Remboursement::Bruno, Ecole::Remboursement::Chloe,
                   Ecole::Remboursement::Denis, Ecole::Remboursement::Emile, Ecole::Remboursement::Fanny,
                   Ecole::Remboursement::Gaston, Ecole::Remboursement::Helene, Ecole::Remboursement::Igor}},
        CasFiltre{{{}, U("etablissement is null"), {}, {}}, "etablissement is null", {Rech::VidalTom}},
        CasFiltre{{U("division=3"), {}, {}, U("regime=4")}, "division=3 and regime=4", {Ind::BernardEmma}},
        CasFiltre{{{}, U("etablissement=2"), U("statut=2"), {}}, "etablissement=2 and statut=2", {Ind::LaurentPaul}},
        CasFiltre{{{}, {}, {}, {}}, "", {}}));

// ---------------------------------------------------------------- name

struct CasNom {
  const char* texte;
  int id;
};

class NomTest : public RechercheTest, public ::testing::WithParamInterface<CasNom> {};

TEST_P(NomTest, PartialCaseInsensitiveLocateOnNameAndFirstName) {
  RechercheIndividu r = recherche(Genre::Recherche);
  // Both badge edits are filled first, so that finding them empty afterwards proves NomChange
  // cleared them.
  r.TexteBadge = U("12");
  r.TexteBadge2 = U("3");
  r.NomChange(QString::fromUtf8(GetParam().texte));
  EXPECT_EQ(r.ChampRecherche, U("NomPrenom"));
  EXPECT_EQ(courant(), GetParam().id);
  EXPECT_TRUE(r.TexteBadge.isEmpty());
  EXPECT_TRUE(r.TexteBadge2.isEmpty());
}

// "dupont n" has to pass over Chloé to reach Nathan, which works only on a column holding name and
// first name together. The other cases cover lower case, an apostrophe and an accented letter.
INSTANTIATE_TEST_SUITE_P(Prefixes, NomTest,
                         ::testing::Values(CasNom{"DUP", Ind::DupontChloe}, CasNom{"dupont n", Ind::DupontNathan},
                                           CasNom{"MARTIN H", Ind::MartinHugo}, CasNom{"d'al", Ind::DAlembertZoe},
                                           CasNom{"lefè", Ind::LefevreEloise}, CasNom{"ROUX ALICE", Ind::RouxAlice}));

// The first "D" sorts ascending: the locate stops on d'Alembert and Bernard heads the list. The
// second sorts descending: Durand is now the first D met and Vidal heads the list.
TEST_F(RechercheTest, FirstLetterTypedTwiceSortsAscendingThenDescending) {
  RechercheIndividu r = recherche(Genre::Recherche);
  r.NomChange(U("D"));
  EXPECT_EQ(courant(), Ind::DAlembertZoe);
  liste->First();
  EXPECT_EQ(courant(), Ind::BernardEmma);
  // Emptying the edit must not count as a toggle. If it did, the next "D" would be the third one
  // and the order would be ascending again.
  r.NomChange(QString());
  r.NomChange(U("D"));
  EXPECT_EQ(courant(), Ind::DurandManon);
  liste->First();
  EXPECT_EQ(courant(), Rech::VidalTom);
}

// Same call as in the picker, but this dialog searches NOM alone, so a first name typed after the
// name is not covered here.
TEST_F(RechercheTest, SecondDialogSearchesTheNameColumn) {
  RechercheIndividu r = recherche(Genre::RechercheIndiv);
  r.NomChange(U("garc"));
  EXPECT_EQ(r.ChampRecherche, U("NOM"));
  EXPECT_EQ(courant(), Ind::GarciaInes);
}

// ---------------------------------------------------------------- badges

struct CasBadge {
  Genre genre;
  int tag;
  QString texte;
  bool trouve;
  // Not compared when `trouve` is false; those cases put 0.
  int id;  // where the list stands when found
};

class BadgeTest : public RechercheTest, public ::testing::WithParamInterface<CasBadge> {};

// The searched column follows from the tag alone, and is set even when the badge is unknown or the
// text is no number.
TEST_P(BadgeTest, NumberReadPerDialogAndLocatedExactly) {
  const CasBadge& c = GetParam();
  RechercheIndividu r = recherche(c.genre);
  r.TexteNom = U("X");
  r.BadgeChange(c.tag, c.texte);
  EXPECT_EQ(r.BadgeTrouve, c.trouve);
  EXPECT_EQ(r.ChampRecherche, c.tag == 2 ? U("BADGE_TEMPO") : U("BADGE"));
  EXPECT_TRUE(r.TexteNom.isEmpty());
  if (c.trouve) {
    EXPECT_EQ(courant(), c.id);
  }
}

// imprime(1005) is "00345" + "001005" + "7", that is 003450010057. The picker takes badge 1005 out
// of it; the second dialog reads 3450010057, above the qint32 maximum of 2147483647. "12a" must
// end as not found, without an exception leaving BadgeChange.
INSTANTIATE_TEST_SUITE_P(
    Lectures, BadgeTest,
    ::testing::Values(CasBadge{Genre::Recherche, 0, imprime(1005), true, Ind::BernardEmma},
                      CasBadge{Genre::Recherche, 0, U("1009"), true, Ind::DurandManon},
                      // Twelve digits are a plain integer here: too big for a badge.
                      CasBadge{Genre::RechercheIndiv, 0, imprime(1005), false, 0},
                      CasBadge{Genre::RechercheIndiv, 0, U("1009"), true, Ind::DurandManon},
                      CasBadge{Genre::Recherche, 2, U("30001"), true, Ind::DupontChloe},
                      CasBadge{Genre::RechercheIndiv, 2, U("30001"), true, Ind::DupontChloe},
                      CasBadge{Genre::Recherche, 0, U("4242"), false, 0},
                      CasBadge{Genre::Recherche, 0, U("12a"), false, 0}));

// The list still has a current row after the failed locate, yet validation must not return it: the
// user asked for another badge. Emptying the edit lifts the refusal, and the current row is then
// accepted.
TEST_F(RechercheTest, UnknownBadgeBlocksValidationUntilTheEditIsEmptied) {
  RechercheIndividu r = recherche(Genre::Recherche);
  r.BadgeChange(0, U("4242"));
  EXPECT_EQ(r.Valider({}), V::BadgeInconnu);
  EXPECT_EQ(ui.lastText(), U("Aucun enregistrement ne correspond à ce badge"));
  EXPECT_EQ(r.IdChoisi, 0);
  r.BadgeChange(0, QString());
  EXPECT_EQ(r.Valider({}), V::Acceptee);
}

TEST_F(RechercheTest, UnknownTemporaryBadgeBlocksLikeTheBadge) {
  RechercheIndividu r = recherche(Genre::Recherche);
  // Puts the list on a valid row first, to show that the unknown badge alone causes the refusal.
  // The badge found later moves the list, so the individual chosen is Dupont and not Roux.
  r.NomChange(U("ROUX"));
  r.BadgeChange(2, U("77777"));
  EXPECT_EQ(r.Valider({}), V::Badge2Inconnu);
  EXPECT_EQ(ui.lastText(), U("Aucun enregistrement ne correspond à ce badge"));
  EXPECT_EQ(r.IdChoisi, 0);
  r.BadgeChange(2, U("30001"));
  EXPECT_EQ(r.Valider({}), V::Acceptee);
  EXPECT_EQ(r.IdChoisi, Ind::DupontChloe);
}

// The letter must discard the five digits already collected. Were they kept, the number would be
// complete at the seventh new digit instead of the twelfth. Once a number is read the buffer is
// empty again, ready for the next badge.
TEST_F(RechercheTest, ReaderDigitsPositionTheListAndALetterResets) {
  RechercheIndividu r = recherche(Genre::Recherche);
  const QString lu = imprime(1018);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(r.ToucheClavier(lu[i]));
  EXPECT_FALSE(r.ToucheClavier(QLatin1Char('a')));
  EXPECT_TRUE(r.SaisieBadgeClavier.isEmpty());
  for (int i = 0; i < 11; ++i) EXPECT_FALSE(r.ToucheClavier(lu[i]));
  EXPECT_TRUE(r.ToucheClavier(lu[11]));
  EXPECT_EQ(courant(), Ind::RouxAlice);
  EXPECT_TRUE(r.SaisieBadgeClavier.isEmpty());
}

// ---------------------------------------------------------------- mail

struct CasMail {
  const char* mail;
  // Must be written in ascending order: it is compared with visibles() as it stands, without the
  // sort FiltreTest does.
  QList<int> ids;
};

class MailTest : public RechercheTest, public ::testing::WithParamInterface<CasMail> {};

TEST_P(MailTest, EitherGuardianLinkIgnoringCase) {
  RechercheIndividu r = recherche(Genre::Recherche);
  // A filter is already on, to show that the mail search replaces it. Individuals 1 and 6 are in
  // division 1, so the first case would lose them if the two conditions were combined.
  r.AppliquerFiltre({U("division=3"), {}, {}, {}});
  const QString mail = QString::fromUtf8(GetParam().mail);
  EXPECT_TRUE(r.RechercherMail(mail));
  EXPECT_EQ(visibles(), GetParam().ids);
  EXPECT_EQ(r.LegendeMail, U("Mail : ") + mail);
  EXPECT_EQ(r.LargeurMail, 200);
  EXPECT_TRUE(ui.shown.isEmpty());
}

// The typed case differs from case to case and must not matter. The apostrophe matters because it
// would close a quoted SQL literal early if it went into the query text as it is.
INSTANTIATE_TEST_SUITE_P(Responsables, MailTest,
                         ::testing::Values(CasMail{"Sophie.Martin@EXAMPLE.fr", {1, 2, 6}},
                                           // The scholarship link only, and an apostrophe.
                                           CasMail{"AGNES.O'Connor@example.fr", {Rech::VidalTom}},
                                           CasMail{"Helene.DAlembert@example.fr", {Ind::DAlembertZoe}}));

TEST_F(RechercheTest, MailFoundNowhereSaysSoAndLeavesTheListUnfiltered) {
  RechercheIndividu r = recherche(Genre::Recherche);
  EXPECT_FALSE(r.RechercherMail(U("personne@example.fr")));
  EXPECT_EQ(ui.lastText(), U("Aucun individu ne correspond au mail : personne@example.fr"));
  EXPECT_FALSE(liste->Filtered());
  EXPECT_EQ(r.LegendeMail, U("mail"));
  // The comparison is exact, so the leading space belongs to the expected text.
  EXPECT_EQ(RechercheIndividu::FiltreMail({4, 9}), U(" id=4 or id=9"));
}

// ---------------------------------------------------------------- validation

TEST_F(RechercheTest, ValidationStoresTheCombosAndUnfiltersWithoutConserverFiltre) {
  RechercheIndividu r = recherche(Genre::Recherche);
  r.ConserverFiltre = false;
  r.AppliquerFiltre({U("division=3"), {}, {}, {}});
  r.NomChange(U("BERN"));
  ChoixFiltres choix;
  choix.division = {U(" TERM C "), 3};
  choix.regime = {U(""), -1};
  EXPECT_EQ(r.Valider(choix), V::Acceptee);
  EXPECT_EQ(r.IdChoisi, Ind::BernardEmma);
  EXPECT_EQ(r.FiltreDivision, U("TERM C"));
  EXPECT_EQ(r.IdDivision, 3);
  EXPECT_EQ(r.IdRegime, 0);
  EXPECT_FALSE(liste->Filtered());
  EXPECT_EQ(courant(), Ind::BernardEmma);
  EXPECT_EQ(r.InfoCourante().badge, 1005);
}

TEST_F(RechercheTest, NoValidationWithoutARowButTheSideListNeedsNone) {
  RechercheIndividu r = recherche(Genre::Recherche);
  // Set so that the check on Filtered() below means something: only an accepted validation removes
  // the filter, a refused one leaves it on.
  r.ConserverFiltre = false;
  // Nobody in division 3 has regime 6, so the list is open but has no current row.
  r.AppliquerFiltre({U("division=3"), {}, {}, U("regime=6")});
  EXPECT_FALSE(r.ValidationPossible(false));
  EXPECT_EQ(r.Valider({}), V::SansLigne);
  EXPECT_EQ(r.IdChoisi, 0);
  EXPECT_TRUE(liste->Filtered());
  EXPECT_EQ(r.InfoCourante().id, 0);
  r.Ajouter();
  EXPECT_TRUE(r.AjoutDemande);

  RechercheIndividu m = recherche(Genre::RechercheIndiv);
  // recherche() has just removed the filter, so it is set again to have no row for the second
  // dialog as well.
  m.AppliquerFiltre({U("division=3"), {}, {}, U("regime=6")});
  EXPECT_TRUE(m.ValidationPossible(true));
  // With two entries in the side list there is nothing to ask and no current row is needed.
  EXPECT_EQ(m.Valider({}, 2), V::Acceptee);
}

TEST_F(RechercheTest, EmptySideListAsksFirst) {
  RechercheIndividu m = recherche(Genre::RechercheIndiv);
  // The answers are used in order, one for each question: Non refuses the first validation, Oui
  // lets the second through. A size of 0 triggers the question, whereas the default -1, a hidden
  // side list, does not.
  ui.answers = {MsgButton::Non, MsgButton::Oui};
  EXPECT_EQ(m.Valider({}, 0), V::Refusee);
  EXPECT_EQ(ui.lastText(), U("Attention, Aucun individu n'est sélectionné\rVoulez vous continuer ?"));
  EXPECT_EQ(m.Valider({}, 0), V::Acceptee);
}

// The second "+" on the same row must leave the count at 1 and show the message. The side list
// holds the id as text.
TEST_F(RechercheTest, SideListTakesAnIndividualOnce) {
  RechercheIndividu m = recherche(Genre::RechercheIndiv);
  ListBoxItems cote;
  m.NomChange(U("PETIT"));
  EXPECT_TRUE(m.AjouterALaListe(cote));
  EXPECT_FALSE(m.AjouterALaListe(cote));
  EXPECT_EQ(ui.lastText(), U("Individu déjà dans la liste"));
  ASSERT_EQ(cote.Count(), 1);
  EXPECT_EQ(cote.ID(0), U("6"));
  EXPECT_EQ(cote.Caption(0), U("PETIT Lucas 2000123"));
}

// An unknown column gives a message and false, not an exception. EffacerTri then leaves no index
// name, and Bernard heads the list as before any sort.
TEST_F(RechercheTest, TitleSortAndItsRefusal) {
  RechercheIndividu r = recherche(Genre::Recherche);
  EXPECT_TRUE(r.TrierColonne(U("DLDIVISION")));
  EXPECT_TRUE(ui.shown.isEmpty());
  EXPECT_FALSE(r.TrierColonne(U("PAS_UNE_COLONNE")));
  EXPECT_EQ(ui.lastText(), U("Il est impossible d'effectuer un tri sur cette colonne"));
  r.EffacerTri();
  EXPECT_TRUE(liste->IndexName().isEmpty());
  liste->First();
  EXPECT_EQ(courant(), Ind::BernardEmma);
}

// ---------------------------------------------------------------- closing

// The sort the dialog leaves on the central list, which is read again after
// every change of an individual's file.
struct CasFermeture {
  // Also becomes the name of the test, so it must be unique and made of characters GoogleTest
  // accepts there.
  const char* nom;
  // Receives the list as well as the search, so that a case can set an index the dialog itself
  // would not make.
  std::function<void(RechercheIndividu&, DataSet&)> trier;
  const char* indexGarde;  // "" when the list goes back to the query's order
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const CasFermeture& cas, std::ostream* os) { *os << cas.nom; }

class FermetureTest : public RechercheTest, public ::testing::WithParamInterface<CasFermeture> {
protected:
  // Unlike visibles(), keeps the ids in the order of the list, which is what these tests compare.
  // It too leaves the list at its end.
  QList<int> ordre() const {
    QList<int> ids;
    for (liste->First(); !liste->Eof(); liste->Next()) ids << courant();
    return ids;
  }
};

TEST_P(FermetureTest, TheListKeepsASortOnAColumnThroughItsNextReading) {
  const CasFermeture& cas = GetParam();
  RechercheIndividu r = recherche(Genre::Recherche);
  // Taken before any sort, as the order to find again when no index is kept.
  const QList<int> requete = ordre();
  // A definition that no sort uses, there to check that Fermer removes it.
  liste->IndexDefs().Add(U("AUTRE"), U("BADGE"));
  cas.trier(r, *liste);
  const QList<int> trie = ordre();
  // ordre() left the list at its end, so a known row is made current before closing, to follow it
  // through the close and the reading.
  ASSERT_TRUE(liste->Locate(U("ID"), Ind::DuboisGabriel));
  // The dialog closes it twice: on its close event and when it is done.
  r.Fermer();
  r.Fermer();
  EXPECT_EQ(liste->IndexDefs().Find(U("AUTRE")), nullptr) << "a definition no sort uses goes";
  EXPECT_EQ(courant(), Ind::DuboisGabriel);
  ASSERT_NO_THROW(ReopenKeepingId(*liste));
  ASSERT_TRUE(liste->Active());
  EXPECT_EQ(courant(), Ind::DuboisGabriel) << "read again on the same individual";
  EXPECT_EQ(liste->IndexName(), QString::fromUtf8(cas.indexGarde));
  // A non-empty `indexGarde` means the sorted order must survive the reading; "" means the query's
  // order must be back.
  EXPECT_EQ(ordre(), *cas.indexGarde ? trie : requete);
}

// Typing "D" once or twice leaves the same index name, so only the comparison of the orders tells
// ascending from descending. PAR_DIVISION is in use when the dialog closes, but it is not the name
// of a column, so it is reset all the same.
INSTANTIATE_TEST_SUITE_P(
    Tris, FermetureTest,
    ::testing::Values(
        CasFermeture{"NameTypedOnce", [](RechercheIndividu& r, DataSet&) { r.NomChange(U("D")); }, "NomPrenom"},
        CasFermeture{"NameTypedTwiceSortsDescending",
                     [](RechercheIndividu& r, DataSet&) {
                       r.NomChange(U("D"));
                       r.NomChange(QString());
                       r.NomChange(U("D"));
                     },
                     "NomPrenom"},
        CasFermeture{"TitleClicked", [](RechercheIndividu& r, DataSet&) { r.TrierColonne(U("DLDIVISION")); },
                     "DLDIVISION"},
        CasFermeture{"IndexNamedAfterNoColumn",
                     [](RechercheIndividu&, DataSet& l) {
                       l.IndexDefs().Add(U("PAR_DIVISION"), U("DLDIVISION;NOM"));
                       l.SetIndexName(U("PAR_DIVISION"));
                     },
                     ""}),
    [](const ::testing::TestParamInfo<CasFermeture>& info) { return std::string(info.param.nom); });

TEST(IndivInfo, ViderClearsEveryField) {
  TIndivInfo info{12, U("LEFÈVRE"), U("Éloïse"), 1012};
  ViderIndivInfo(info);
  EXPECT_EQ(info.id, 0);
  EXPECT_EQ(info.badge, 0);
  EXPECT_TRUE(info.nom.isEmpty());
  EXPECT_TRUE(info.prenom.isEmpty());
}

// A null selection adds no "where". The texts are compared to the character, double spaces
// included, and `true` is what puts badge_tempo in the list's columns.
TEST(RequetesRechercheIndiv, WithoutSelectionEveryListIsWhole) {
  const RequetesRechercheIndiv r = ConstruireRequetesRechercheIndiv(nullptr, true);
  EXPECT_EQ(r.divisions, U("select ID, DESIGNATION from DIVISION order by DESIGNATION"));
  EXPECT_EQ(r.etablissements, U("select ID, DESIGNATION from ETABLISSEMENT order by DESIGNATION"));
  EXPECT_EQ(r.liste, U(" select i.id, nom, prenom, badge, badge_tempo,   statut, regime, division, r.designation as "
                       "dlregime,  d.designation as dldivision, i.etablissement, e.designation as dlEtab  from INDIVIDU i "
                       "left join DIVISION d on i.division = d.id  left join REGIME r on i.regime = r.id  left join "
                       "ETABLISSEMENT e on i.etablissement=e.id  order by nom, prenom"));
}

// Runs the built queries as well as reading their text, since a narrowed query could look right
// and still fail or return the wrong rows. `false` must leave badge_tempo out, for a database that
// has no such column.
TEST_F(RechercheTest, SelectionNarrowsTheSecondDialogsQueries) {
  selectionner(U("2"), true);
  const RequetesRechercheIndiv r = ConstruireRequetesRechercheIndiv(etab.get(), false);
  EXPECT_TRUE(r.divisions.startsWith(U("select ID, DESIGNATION from DIVISION where "))) << r.divisions.toStdString();
  EXPECT_TRUE(r.liste.contains(U("where "))) << r.liste.toStdString();
  EXPECT_FALSE(r.liste.contains(U("badge_tempo")));
  TZylClientDataSet ds;
  BindToGlobalConnection(ds);
  ds.OpenSQL(r.liste);
  QList<int> ids;
  // Field 0 is i.id, the first column of the list query.
  for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.Fields(0).AsInteger();
  // The lycée's individuals and every commensal.
  EXPECT_TRUE(ids.contains(Ind::LaurentPaul));
  EXPECT_FALSE(ids.contains(Ind::MartinHugo));
  // The same dataset is opened on another query, so the count that follows is of divisions, not
  // individuals.
  ds.OpenSQL(r.divisions);
  EXPECT_EQ(ds.RecordCount(), 7);
}

}  // namespace

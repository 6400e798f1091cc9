// "Clavier.ini": the keyboards kept, the key values, the errors that stop the
// loading; the geometry of the drawing; the placing of entries on keys.
#include "terminals/devices/cafeteria_test_support.h"
#include "terminals/devices/clavier_ini.h"

using cafeteria_test::fixture;

namespace {
QString clavierIni(const char* dossier) { return fixture(QString::fromLatin1(dossier) + QStringLiteral("/Clavier.ini")); }
}  // namespace

TEST(ClavierIniTest, KeepsTheListsKeyboardsInFileOrder) {
  // The order is that of the file, not of the numbers: number 2 comes before number 1.
  const QList<TKeyboardDef> claviers = LoadKeyboards(clavierIni("principal"));
  // CLAVIER03 is empty, AUTRE is no keyboard, Vide has NT 0.
  ASSERT_EQ(claviers.size(), 2);
  EXPECT_EQ(claviers[0].Name, U("Caisse tactile"));
  EXPECT_EQ(claviers[0].Numero, 2);
  EXPECT_EQ(claviers[0].NT, 130);
  EXPECT_EQ(claviers[0].NTW, 13);
  EXPECT_EQ(claviers[0].Width, 200);
  EXPECT_EQ(claviers[0].Keys.size(), 130);
  EXPECT_EQ(claviers[1].Name, U("Pavé"));  // "clavier01": the prefix in any case
  EXPECT_EQ(claviers[1].Numero, 1);
  // Keys counts from 0, so Keys[1] is key 2, read from TCH_002.
  const TKeyDef& k = claviers[1].Keys[1];
  EXPECT_EQ(k.Codes, QByteArray::fromHex("ab0c"));
  EXPECT_EQ(k.X, 20);
  EXPECT_EQ(k.W, 20);
  EXPECT_TRUE(claviers[1].Keys[3].Codes.isEmpty());  // TCH_004 empty
  EXPECT_TRUE(claviers[1].Keys[4].Codes.isEmpty());  // TCH_005 missing
  // A missing key still holds its place in the list, with a size of zero.
  EXPECT_EQ(claviers[1].Keys[4].W, 0);
}

TEST(ClavierIniTest, ALongSectionNameIsCutTo25) {
  // The section is found under its full name, so the cut affects only what is kept in Name.
  // Accented letters count as one character each.
  const TKeyboardDef k =
      ReadKeyboardSection(clavierIni("principal"), U("Clavier de la cafétéria du bâtiment B"));
  EXPECT_EQ(k.Name, U("Clavier de la cafétéria d"));
  // ReadKeyboardSection returns a keyboard without keys; dropping it is the work of LoadKeyboards.
  EXPECT_EQ(k.NT, 0);
}

// One key value and what it must give; hex is the expected Codes written as hex digits.
struct CodesCase {
  const char* value;
  const char* hex;
  int x, y, w, h;
};
// GoogleTest finds this by argument-dependent lookup and names the case by its value instead of
// dumping the bytes of the struct.
void PrintTo(const CodesCase& c, std::ostream* os) { *os << '"' << c.value << '"'; }

class KeyValueTest : public ::testing::TestWithParam<CodesCase> {};

TEST_P(KeyValueTest, ReadsCodesPositionAndSize) {
  const TKeyDef k = ReadKeyValue(QString::fromUtf8(GetParam().value));
  EXPECT_EQ(k.Codes, QByteArray::fromHex(GetParam().hex));
  EXPECT_EQ(k.X, GetParam().x);
  EXPECT_EQ(k.Y, GetParam().y);
  EXPECT_EQ(k.W, GetParam().w);
  EXPECT_EQ(k.H, GetParam().h);
}

// In "ABC" the digits A and B pair into 0xab and C remains alone as 0x0c. The last two cases are
// blank: they return before the numbers are read, so the absent fields raise nothing.
INSTANTIATE_TEST_SUITE_P(
    Valeurs, KeyValueTest,
    ::testing::Values(CodesCase{"0a F,1,2,3,4", "0a0f", 1, 2, 3, 4},           // blank skipped, odd digit alone
                      CodesCase{"ABC,0,0,10,10", "ab0c", 0, 0, 10, 10},
                      CodesCase{"010203040506,5,6,7,8", "01020304", 5, 6, 7, 8},  // four bytes kept
                      CodesCase{"1b-5B-41,0,0,1,1", "1b5b41", 0, 0, 1, 1},
                      CodesCase{"", "", 0, 0, 0, 0}, CodesCase{"  ", "", 0, 0, 0, 0}));

// dossier is a fixture folder holding the file to load; message is the whole text expected.
struct ErreurCase {
  const char* dossier;
  const char* message;
};
void PrintTo(const ErreurCase& c, std::ostream* os) { *os << c.dossier; }

class ClavierIniErrorTest : public ::testing::TestWithParam<ErreurCase> {};

// Catching the base class lets one test body cover both ENoKeyboard and the plain errors; only the
// message tells them apart.
TEST_P(ClavierIniErrorTest, StopsTheLoading) {
  try {
    LoadKeyboards(clavierIni(GetParam().dossier));
    // Reached only when the loading raised nothing.
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QString::fromUtf8(GetParam().message));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fichiers, ClavierIniErrorTest,
    ::testing::Values(ErreurCase{"sans_clavier", "Aucun clavier disponible"},
                      ErreurCase{"absent", "Aucun clavier disponible"},  // no such file
                      ErreurCase{"numero_invalide", "'XY' n'est pas une valeur entière correcte"},
                      ErreurCase{"position_invalide", "'a' n'est pas une valeur entière correcte"},
                      // Key names have three digits: a larger count is no
                      // keyboard, and reading it would never end.
                      ErreurCase{"nombre_touches_invalide",
                                 "Clavier \"Geant\" : nombre de touches invalide (NT=2000000000, 999 au plus)"}));

TEST(ClavierIniTest, NoKeyboardIsItsOwnKindOfError) {
  // The type lets a caller tell a file without any keyboard from a damaged one without comparing
  // messages.
  EXPECT_THROW(LoadKeyboards(clavierIni("sans_clavier")), ENoKeyboard);
  SetDossierClaviers(fixture(U("principal")));
  EXPECT_EQ(CheminClavierIni(), fixture(U("principal/Clavier.ini")));
}

// ---------------------------------------------------------------- geometry

class GeometrieTest : public ::testing::Test {
protected:
  // Loaded anew for each test. Index 0 is the "Caisse tactile" keyboard, first in file order.
  TKeyboardDef tactile = LoadKeyboards(clavierIni("principal"))[0];
};

TEST_F(GeometrieTest, ProportionsKeptFitTheNarrowerDirection) {
  // 200 × 100 mm at 96 PPI: 755 × 377 pixels; room 599 × 353; 599/755 is
  // the smaller scale: 599 × 299, centred vertically.
  const TKeyboardGeometry g = TKeyboardGeometry::Compute(tactile, 96, 619, 373, false);
  // 200 × 96 × 10 / 254 = 755.9, truncated to 755; the height gives 377.9, so 377.
  EXPECT_EQ(g.Wp, 755);
  EXPECT_EQ(g.Hp, 377);
  EXPECT_EQ(g.W, 599);
  // The horizontal scale applied to the height: 377 × 599 / 755 = 299.1, truncated.
  EXPECT_EQ(g.H, 299);
  EXPECT_EQ(g.Ox, 10);
  // Half of the height left over plus the margin: (353 - 299) / 2 + 10 = 37.
  EXPECT_EQ(g.Oy, 37);
}

TEST_F(GeometrieTest, TailleMaxStretchesBothWays) {
  const TKeyboardGeometry g = TKeyboardGeometry::Compute(tactile, 96, 619, 373, true);
  EXPECT_EQ(g.W, 599);
  EXPECT_EQ(g.H, 353);
  // The keyboard fills the room in both directions, so nothing is left to centre and the origin is
  // the margin alone.
  EXPECT_EQ(g.Ox, 10);
  EXPECT_EQ(g.Oy, 10);
}

TEST_F(GeometrieTest, KeyRectanglesAndTheHitTestIncludeTheEdges) {
  const TKeyboardGeometry g = TKeyboardGeometry::Compute(tactile, 96, 619, 373, false);
  // Key 1: x 3, y 1, w 14, h 9 mm → 11, 3, 52, 34 pixels → scaled 8, 2, 41, 26.
  const auto r = g.KeyRect(tactile, 1);
  ASSERT_TRUE(r.has_value());
  // Scaled position, then origin, then the 2 pixels by which a key is drawn inside its cell.
  EXPECT_EQ(r->left(), 8 + 10 + 2);
  EXPECT_EQ(r->top(), 2 + 37 + 2);
  EXPECT_EQ(r->right(), 20 + 41 - 4);
  EXPECT_EQ(r->bottom(), 41 + 26 - 4);
  // A quarter of the shorter side: 37 / 4 = 9 and 22 / 4 = 5, so 5.
  EXPECT_EQ(TKeyboardGeometry::Corner(*r), std::min(37 / 4, 22 / 4));
  EXPECT_EQ(g.KeyAt(tactile, QPoint(20, 41)), 1);
  EXPECT_EQ(g.KeyAt(tactile, QPoint(57, 63)), 1);  // bottom-right edge
  // One pixel past the right edge already misses: the inset of each key leaves a gap that belongs
  // to neither neighbour.
  EXPECT_EQ(g.KeyAt(tactile, QPoint(58, 63)), 0);  // between keys 1 and 2
  EXPECT_EQ(g.KeyAt(tactile, QPoint(5, 5)), 0);
  const auto r130 = g.KeyRect(tactile, 130);
  ASSERT_TRUE(r130.has_value());
  // The last key guards against a loop or a bound that stops one short.
  EXPECT_EQ(g.KeyAt(tactile, r130->center()), 130);
  EXPECT_FALSE(g.KeyRect(tactile, 0).has_value());
  EXPECT_FALSE(g.KeyRect(tactile, 131).has_value());
}

// ---------------------------------------------------------------- placement

class PlacementTest : public ::testing::Test {
protected:
  // The settings are in place before each test body runs. TSTARTUP and TVALIDATION carry the
  // numbers 1 and 2 that the tests expect as the keys of the two system entries.
  void SetUp() override { poste.installer(QString(), "[Cafeteria]\r\nQuantiteFamilleArticle=1\r\nFA1=\"Plat\",2\r\nTSTARTUP=1\r\nTVALIDATION=2\r\n"); }
  // The key is given as text, so a test can pass forms such as "007" or an empty one. Family 2 is
  // the one declared as "Plat" in SetUp.
  tTarifs& article(const char* label, const char* key) {
    tTarifs& t = liste.AddTarif(0);
    t.Label = QString::fromUtf8(label);
    t.Key = QString::fromUtf8(key);
    t.FamilyId = 2;
    return t;
  }
  RecordingUserInteraction ui;
  // Members are destroyed in reverse order: the list goes before this object withdraws the
  // settings.
  cafeteria_test::Poste poste;
  tPrsIO liste;
  TKeyboardPlacement placement;
};

TEST_F(PlacementTest, TheLaterEntryOnAKeyShowsAndTheOtherReturnsWhenItMoves) {
  liste.AddSystemKeys();  // 1 "Initialisation" on key 1, 2 "Validation" on key 2
  article("Café", "20");
  article("Thé", "20");
  placement.Load(liste);
  // Entries 3 and 4 share key 20: the search from the end finds 4, the one from the start finds 3.
  EXPECT_EQ(placement.EntryOnKey(20), 4);
  EXPECT_EQ(placement.FirstEntryOnKey(20), 3);
  placement.Select(4);
  EXPECT_EQ(placement.ClickKey(21), TKeyboardPlacement::Click::Moved);
  EXPECT_EQ(placement.EntryOnKey(20), 3);
  EXPECT_EQ(placement.EntryOnKey(21), 4);
  // Key 1 holds a system entry, so the click is refused and the selection of entry 4 must survive
  // it.
  EXPECT_EQ(placement.ClickKey(1), TKeyboardPlacement::Click::SystemKeyRefused);
  EXPECT_EQ(placement.Selected(), 4);
  EXPECT_EQ(placement.ClickKey(20), TKeyboardPlacement::Click::Selected);
  EXPECT_EQ(placement.Selected(), 3);
  placement.Select(0);
  // Key 22 is free, but without a selection there is nothing to move.
  EXPECT_EQ(placement.ClickKey(22), TKeyboardPlacement::Click::Nothing);
  EXPECT_EQ(placement.ClickKey(0), TKeyboardPlacement::Click::Nothing);
}

// The two refusals differ by the order of the tests in ClickKey: entry 1 is stopped because it
// sits on key 1, entry 2 only by its system flag.
TEST_F(PlacementTest, ASelectedSystemKeyNeverMoves) {
  liste.AddSystemKeys();
  placement.Load(liste);
  placement.Select(1);  // "Initialisation", on key 1
  EXPECT_EQ(placement.ClickKey(22), TKeyboardPlacement::Click::InitialisationRefused);
  EXPECT_EQ(placement.KeyOf(1), 1);
  // The till takes the system keys' places from its settings: a move here
  // would show a place that is never kept.
  placement.Select(2);
  EXPECT_EQ(placement.ClickKey(22), TKeyboardPlacement::Click::SystemKeyRefused);
  EXPECT_EQ(placement.KeyOf(2), 2);
  EXPECT_EQ(TKeyboardPlacement::Message(TKeyboardPlacement::Click::InitialisationRefused),
            U("La touche \"Initialisation\" ne doit pas être déplacée"));
}

// Load reads the text as a number and Apply writes it back, so leading zeros and blanks disappear
// and an empty key becomes "0".
TEST_F(PlacementTest, ApplyWritesEveryKeyInPlainDecimal) {
  article("Café", "007");
  article("Thé", "");
  article("Eau", " 12");
  placement.Load(liste);
  placement.Apply(liste);
  EXPECT_EQ(liste.GetTarif(1).Key, U("7"));
  EXPECT_EQ(liste.GetTarif(2).Key, U("0"));
  EXPECT_EQ(liste.GetTarif(3).Key, U("12"));
}

TEST_F(PlacementTest, MoreThan256EntriesAreRefused) {
  for (int i = 0; i < 257; ++i) article("x", "");
  try {
    placement.Load(liste);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), U("Trop d'articles pour le clavier (256 au plus)"));
  }
  // Leaves exactly 256 entries, which shows that the limit itself is accepted.
  liste.RemoveTarif(1);
  EXPECT_NO_THROW(placement.Load(liste));
}

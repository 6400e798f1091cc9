// The rule evaluation on the school's rules, in the week of Monday 10 March
// 2025: an individual's own rules, exclusive rules, the division's and the
// regime's, the groups (with and without ACCESS_ON_GROUPE), readers and the
// time test to the second.
#include "access/acces_exception.h"
#include "access/custom_allow_acces.h"
#include "foundation/data/ecole_connectee_test_support.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/db/transaction.h"
#include "platform/testing/qt_printers.h"
#include <gtest/gtest.h>

namespace {

struct Cas {
  const char* nom;
  int individu;
  int prestation;
  int lecteur;
  DateTime moment;
  bool sansHoraire;
  bool groupes;  // ACCESS_ON_GROUPE
  tCodeRefus code;
};
void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

// 10 (Monday) to 16 (Sunday) March 2025.
DateTime le(int jour, int heure, int minute, int seconde = 0) {
  return DateTime::fromDateTime(2025, 3, jour, heure, minute, seconde);
}
constexpr int Lundi = 10, Mercredi = 12, Vendredi = 14, Samedi = 15, Dimanche = 16;

class AccesOKTest : public EcoleConnecteeTest, public ::testing::WithParamInterface<Cas> {};

TEST_P(AccesOKTest, GrantsOrRefusesWithTheCode) {
  const Cas& c = GetParam();
  if (!c.groupes) exec(QStringLiteral("update PARAMETRES_GENERAUX set ACCESS_ON_GROUPE = 0"));
  TZylClientDataSet q;
  q.SetConnection(&sql);
  try {
    TCustomAllowAcces::AccesOK(c.individu, c.prestation, c.lecteur, c.moment, c.sansHoraire, q);
    EXPECT_EQ(c.code, CR_None) << "granted";
  } catch (const EDateTimeAcces& e) {
    EXPECT_EQ(e.Code(), c.code) << e.message().toStdString();
    EXPECT_EQ(e.message(), TexteCodeRefus(e.Code()) + QStringLiteral(". "));
  }
  // The decision's form: the individual already loaded, the rules read by a
  // prepared statement in its transaction.
  const QVariant division = scalar(QStringLiteral("select DIVISION from INDIVIDU where ID = ?"), {c.individu});
  const QVariant regime = scalar(QStringLiteral("select REGIME from INDIVIDU where ID = ?"), {c.individu});
  const QVariant groupe = scalar(QStringLiteral("select GROUPE from INDIVIDU where ID = ?"), {c.individu});
  const auto n = [](const QVariant& v) { return v.isValid() && !v.isNull() ? v.toInt() : 0; };
  Transaction tr(*db);
  try {
    TCustomAllowAcces::AccesOK(c.individu, n(division), n(regime), n(groupe), !groupe.isValid() || groupe.isNull(),
                               c.prestation, c.lecteur, c.moment, c.sansHoraire, tr);
    EXPECT_EQ(c.code, CR_None) << "granted through the statement";
  } catch (const EDateTimeAcces& e) {
    EXPECT_EQ(e.Code(), c.code) << "through the statement: " << e.message().toStdString();
  }
}

namespace Ind = Ecole::Individu;
namespace P = Ecole::Prestation;
using Ecole::Acces::BleuYanis;
using Ecole::Acces::VertZoe;
constexpr int Dej = P::Dejeuner;
INSTANTIATE_TEST_SUITE_P(
    Ecole, AccesOKTest,
    ::testing::Values(
        // His exclusive Wednesday 12:00-12:30 holds at 12:30 although his group forbids 12:30-14:00.
        Cas{"OwnRuleBeatsForbiddingGroup", Ind::RichardLouis, Dej, 0, le(Mercredi, 12, 30), false, true, CR_None},
        Cas{"ExclusiveWrongDay", Ind::RichardLouis, Dej, 0, le(Lundi, 12, 0), false, true, CR_MauvaisJour},
        Cas{"ExclusiveWrongHour", Ind::RichardLouis, Dej, 0, le(Mercredi, 13, 0), false, true, CR_MauvaiseHeure},
        Cas{"ExclusiveWrongReader", BleuYanis, P::Diner, 1, le(Vendredi, 19, 0), false, true, CR_MauvaisLecteur},
        Cas{"ExclusiveAtItsReader", BleuYanis, P::Diner, 2, le(Vendredi, 19, 0), false, true, CR_None},
        // Her own Saturday 12:00-13:00 fails on the hour; her regime has no Saturday: her code, 4, not 3.
        Cas{"OwnCodeBeforeTheRegimes", Ind::DurandManon, Dej, 0, le(Samedi, 15, 0), false, true, CR_MauvaiseHeure},
        Cas{"RegimeGrantsWhenOwnRuleFails", Ind::DurandManon, Dej, 0, le(Lundi, 12, 0), false, true, CR_None},
        // A regime rule of weekdays 11:30-13:30 at reader 4 only.
        Cas{"OtherReader", VertZoe, Dej, 5, le(Lundi, 12, 0), false, true, CR_MauvaisLecteur},
        Cas{"ItsReader", VertZoe, Dej, 4, le(Lundi, 12, 0), false, true, CR_None},
        Cas{"NoReaderToTest", VertZoe, Dej, 0, le(Lundi, 12, 0), false, true, CR_None},
        Cas{"Saturday", VertZoe, Dej, 4, le(Samedi, 12, 0), false, true, CR_MauvaisJour},
        Cas{"TwoOClock", VertZoe, Dej, 4, le(Lundi, 14, 0), false, true, CR_MauvaiseHeure},
        // 00:00 to 00:00: the whole day.
        Cas{"WholeDayOwnRule", BleuYanis, Dej, 0, le(Dimanche, 3, 0), false, true, CR_None},
        Cas{"WholeDayDivision", Ind::DupontNathan, Dej, 0, le(Lundi, 12, 0), false, true, CR_None},
        // The division matches, the regime has no rule for the lunch.
        Cas{"DivisionButNoRegimeRule", Ind::LefevreEloise, Dej, 0, le(Lundi, 12, 30), false, true,
            CR_PrestationInterdite},
        // Neither division nor regime: nothing, unless his group allows it.
        Cas{"NeitherDivisionNorRegime", BleuYanis, Dej, 0, le(Lundi, 12, 0), false, true, CR_PrestationInterdite},
        Cas{"GroupAllows", BleuYanis, Dej, 0, le(Samedi, 12, 0), false, true, CR_None},
        Cas{"GroupsOff", BleuYanis, Dej, 0, le(Samedi, 12, 0), false, false, CR_PrestationInterdite},
        Cas{"UnknownIndividual", 9999, Dej, 0, le(Lundi, 12, 0), false, true, CR_PrestationInterdite},
        // Days only: the division and the regime hold at 15:00, not on Wednesday (four days).
        Cas{"TimeTested", Ind::MartinLea, Dej, 0, le(Lundi, 15, 0), false, true, CR_MauvaiseHeure},
        Cas{"TimeNotTested", Ind::MartinLea, Dej, 0, le(Lundi, 15, 0), true, true, CR_None},
        Cas{"TimeNotTestedDayStill", Ind::MartinLea, Dej, 0, le(Mercredi, 12, 30), true, true, CR_MauvaisJour},
        // The group rules keep their hours when the others do not.
        Cas{"GroupAllowsInItsHours", Ind::BernardEmma, Dej, 0, le(Samedi, 12, 0), false, true, CR_None},
        Cas{"GroupAllowingKeepsItsHours", Ind::BernardEmma, Dej, 0, le(Samedi, 15, 0), true, true, CR_MauvaisJour},
        Cas{"GroupForbids", VertZoe, Dej, 4, le(Mercredi, 13, 0), false, true, CR_Acces_interdit_groupe},
        Cas{"GroupForbidsNotBefore", VertZoe, Dej, 4, le(Mercredi, 12, 0), false, true, CR_None},
        Cas{"GroupForbiddingKeepsItsHours", VertZoe, Dej, 4, le(Mercredi, 13, 15), true, true,
            CR_Acces_interdit_groupe},
        Cas{"GroupForbiddingOutsideItsHours", VertZoe, Dej, 4, le(Mercredi, 11, 0), true, true, CR_None},
        Cas{"GroupForbidsNothingWhenOff", VertZoe, Dej, 4, le(Mercredi, 13, 0), false, false, CR_None},
        // The end is tested to the second.
        Cas{"AtTheEnd", Ind::MartinHugo, Dej, 0, le(Lundi, 13, 30, 0), false, true, CR_None},
        Cas{"HalfAMinuteAfterTheEnd", Ind::MartinHugo, Dej, 0, le(Lundi, 13, 30, 30), false, true,
            CR_MauvaiseHeure},
        // [08:00, 00:00] is not read as the end of the day by this test; [20:00, 23:58] holds at 23:58.
        Cas{"OpenEndAtNight", Ind::BernardEmma, Dej, 0, le(Lundi, 23, 59), false, true, CR_MauvaiseHeure},
        Cas{"LateEnd", BleuYanis, Dej, 0, le(Samedi, 23, 58), false, true, CR_None}),
    [](const ::testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

}  // namespace

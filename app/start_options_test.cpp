/*
 * Checks StartOptions::Parse on plain lists, without starting the program. A table of cases feeds
 * one parameterised test, which puts a program path before each list and compares five fields. Two
 * separate tests pass complete lists themselves, because they look at what index 0 does or at the
 * export switches, for which the table has no column.
 */
#include "app/start_options.h"
#include <gtest/gtest.h>

namespace {

// Rows are filled by position, so a field inserted among the flags would shift the values of the
// rows already written.
struct SwitchCase {
  const char* nom;
  QStringList arguments;  // after the program's path
  // nullopt expects that neither "debug" nor "nodebug" was seen, which is not the same as false.
  std::optional<bool> debug;
  bool notVrkPrint, old, tele, siecle;
};

class StartOptionsTest : public ::testing::TestWithParam<SwitchCase> {};

}  // namespace

TEST_P(StartOptionsTest, ReadsTheSwitches) {
  const SwitchCase& c = GetParam();
  // With the path at index 0, the case's own first argument lands on index 1: {"tele", "old"} must
  // give Tele but not Old.
  const StartOptions o = StartOptions::Parse(QStringList{"/opt/VarnokeCS/VarnokeCSv2"} + c.arguments);
  EXPECT_EQ(o.Debug, c.debug);
  EXPECT_EQ(o.NotVrkPrint, c.notVrkPrint);
  EXPECT_EQ(o.Old, c.old);
  EXPECT_EQ(o.Tele, c.tele);
  EXPECT_EQ(o.Siecle, c.siecle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartOptionsTest,
    ::testing::Values(
        SwitchCase{"None", {}, std::nullopt, false, false, false, false},
        SwitchCase{"DebugThenNodebug", {"debug", "nodebug"}, false, false, false, false, false},
        SwitchCase{"NodebugThenDebug", {"nodebug", "x", "debug"}, true, false, false, false, false},
        SwitchCase{"DebugIsCaseSensitive", {"DEBUG"}, std::nullopt, false, false, false, false},
        SwitchCase{"NotVrkPrintAnyCase", {"not_VrkPrint"}, std::nullopt, true, false, false, false},
        SwitchCase{"NotVrkPrintOnlyFirst", {"debug", "NOT_VRKPRINT"}, true, false, false, false, false},
        SwitchCase{"Old", {"old"}, std::nullopt, false, true, false, false},
        SwitchCase{"OldConsultWithDebug", {"oldconsult", "debug"}, true, false, true, false, false},
        SwitchCase{"OldIsCaseSensitive", {"OLD"}, std::nullopt, false, false, false, false},
        SwitchCase{"OldOnlyFirst", {"tele", "old"}, std::nullopt, false, false, true, false},
        SwitchCase{"TeleAnyCase", {"TeLe"}, std::nullopt, false, false, true, false},
        SwitchCase{"SiecleAnywhere", {"debug", "siecle"}, true, false, false, false, true},
        SwitchCase{"SiecleIsCaseSensitive", {"Siecle"}, std::nullopt, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(StartOptionsPathTest, SiecleMayBeTheProgramsOwnName) {
  // Read on every argument, the program's path included (a copy of the
  // program named so starts the Sconet import that way).
  EXPECT_TRUE(StartOptions::Parse({"siecle"}).Siecle);
  // Alone in the list, "debug" stands at index 0 and is skipped, so the optional stays empty.
  EXPECT_FALSE(StartOptions::Parse({"debug"}).Debug.has_value());
}

// The OGIL export's automatic mode: "repas" and "eleves" as any argument
// after the program's path, exact, with or without "debug".
TEST(StartOptionsOgilTest, RepasAndElevesAnywhereExact) {
  const StartOptions a = StartOptions::Parse({"/opt/VarnokeCS/VarnokeCSv2", "debug", "repas"});
  EXPECT_TRUE(a.Repas);
  EXPECT_FALSE(a.Eleves);
  // Compared as an optional, so an unset Debug fails here just as false does.
  EXPECT_EQ(a.Debug, true);
  EXPECT_TRUE(a.ExportOgilAutomatique());
  EXPECT_TRUE(StartOptions::Parse({"/opt/VarnokeCSv2", "eleves"}).Eleves);
  EXPECT_FALSE(StartOptions::Parse({"/opt/VarnokeCSv2", "Repas", "ELEVES"}).ExportOgilAutomatique());
  EXPECT_FALSE(StartOptions::Parse({"repas"}).Repas) << "the program's own path is not an argument";
}

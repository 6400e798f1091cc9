// The shape of the individual's file by context: a pure function, tested on
// contexts made by hand (and one read from the school).
#include "individuals/fiche/fiche_plan.h"
#include "finance/monnaie_test_support.h"
#include "platform/base/texte_utf8.h"
#include <gtest/gtest.h>

namespace {
// Converts each literal with S() and keeps the given order, which matters because Pages,
// PagesPorteMonnaie and Responsables are compared as ordered lists.
QStringList L(std::initializer_list<const char*> noms) {
  QStringList l;
  for (const char* n : noms) l << S(n);
  return l;
}

// The school's usual workstation: restaurant, products, cafeteria.
TContexteFiche ecole() {
  // What is not set here keeps the defaults of TContexteFiche: scholarships, aids and suspensions
  // on, both ResponsablePrelev flags off, no special workstation mode. A case therefore states
  // only how it differs from this school.
  TContexteFiche c;
  c.Services = {1, 2, 5};
  c.GroupesActifs = true;
  return c;
}

// Aucun is derived rather than passed, so it cannot contradict the other three: droits(true,
// false, false) gives false, and only droits(false, false, false) gives true.
TDroits droits(bool visualiser, bool ajouter, bool modifier) {
  TDroits d;
  d.Visualiser = visualiser;
  d.Ajouter = ajouter;
  d.Modifier = modifier;
  d.Aucun = !visualiser && !ajouter && !modifier;
  return d;
}
}  // namespace

// One row is a change to the usual school and what the plan must then hold. The tabs are compared
// whole and in order, the control lists by membership, so a row can name just the controls it is
// about.
struct PlanCase {
  const char* name;
  // Edits the context made by ecole() in place; a row that assigns Services replaces the school's
  // list and does not add to it.
  std::function<void(TContexteFiche&)> contexte;
  QStringList pages;
  // Left empty, this list is not compared at all: {} means "not stated" here, not "no wallet
  // page".
  QStringList pagesPorteMonnaie;
  QStringList caches;      // among others
  QStringList visibles;    // not hidden
  QStringList figes;
};

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, PagesAndControls) {
  const PlanCase& c = GetParam();
  TContexteFiche ctx = ecole();
  c.contexte(ctx);
  const TPlanFiche p = PlanFiche(ctx);
  EXPECT_EQ(p.Pages, c.pages);
  if (!c.pagesPorteMonnaie.isEmpty()) {
    EXPECT_EQ(p.PagesPorteMonnaie, c.pagesPorteMonnaie);
  }
  // The name is streamed because the failure text would otherwise not tell which control of the
  // loop was wrong.
  for (const QString& n : c.caches) EXPECT_TRUE(p.Caches.contains(n)) << n.toStdString();
  for (const QString& n : c.visibles) EXPECT_FALSE(p.Caches.contains(n)) << n.toStdString();
  for (const QString& n : c.figes) EXPECT_TRUE(p.Figes.contains(n)) << n.toStdString();
}

// The order the tabs must have when nothing removes one. Rows that lose a tab write out what
// remains, so a tab in the wrong place fails as well as a missing one.
const QStringList Toutes = L({"Situation", "TabSheetAcces", "TabSheetCalendrier", "Suspensions", "Bourses",
                              "TabSheetFrais", "Responsables", "Informations", "Historiques"});

// Rows are best read against each other: services {1, 2, 5} give four wallet pages, while {3, 5}
// leave only PageCafeteria and also drop the tabs TabSheetCalendrier and TabSheetFrais. The row's
// name becomes the end of the test's name, so it must be unique and made of plain letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Contextes, PlanTest,
    ::testing::Values(
        PlanCase{"School", [](TContexteFiche&) {}, Toutes,
                 L({"PageForfait", "PageTicket", "PageCafeteria", "PageProduits"}),
                 L({"ButtonRetard", "EditIndivID", "ButtonCopier", "DBRadioGroupTypeBadge", "PanelRUM2"}),
                 L({"ButtonAides", "ButtonEncaissement", "Ajouter", "ComboGroupe"}), {}},
        PlanCase{"EveryService",
                 [](TContexteFiche& c) {
                   // Services 7 and 9 add PagePhotocopie and PageFoyer after the usual four pages.
                   // The three controls hidden in the "School" row must come back, but the
                   // services, Debug and CopieIndividu change together, so this row does not tell
                   // which of them shows which control.
                   c.Services = {1, 2, 3, 5, 7, 9, 10};
                   c.Debug = true;
                   c.CopieIndividu = true;
                 },
                 Toutes,
                 L({"PageForfait", "PageTicket", "PageCafeteria", "PageProduits", "PagePhotocopie", "PageFoyer"}), {},
                 L({"ButtonRetard", "EditIndivID", "ButtonCopier"}), {}},
        PlanCase{"NoRestaurantNoProducts", [](TContexteFiche& c) { c.Services = {3, 5}; },
                 L({"Situation", "TabSheetAcces", "Suspensions", "Bourses", "Responsables", "Informations",
                    "Historiques"}),
                 L({"PageCafeteria"}), L({"ButtonRemiseOrdre", "ButtonAides", "ButtonReconstatation"}), {}, {}},
        PlanCase{"SuspensionsOff", [](TContexteFiche& c) { c.SuspensionsActives = false; },
                 L({"Situation", "TabSheetAcces", "TabSheetCalendrier", "Bourses", "TabSheetFrais", "Responsables",
                    "Informations", "Historiques"}),
                 {}, {}, {}, {}},
        PlanCase{"ScholarshipsAndAidsOff",
                 [](TContexteFiche& c) {
                   // Both features go off at once: the expected tabs are Toutes less "Bourses",
                   // and the hidden controls of the two are listed together.
                   c.BoursesGerees = false;
                   c.AidesGerees = false;
                 },
                 L({"Situation", "TabSheetAcces", "TabSheetCalendrier", "Suspensions", "TabSheetFrais", "Responsables",
                    "Informations", "Historiques"}),
                 {}, L({"ButtonAides", "EditBoursesForfait", "LabelBoursesTicket"}), {}, {}},
        PlanCase{"ReadOnly", [](TContexteFiche& c) { c.ConsultationSeule = true; }, Toutes, {},
                 L({"ButtonVirement", "ButtonRemiseOrdre", "ButtonEncaissement", "ButtonReconstatation", "Ajouter",
                    "Supprimer", "ButtonRetard", "ButtonCopier"}),
                 L({"ButtonAides", "Modifier"}), {}},
        PlanCase{"VersionSpecial1", [](TContexteFiche& c) { c.VersionSpeciale1 = true; }, Toutes, {},
                 L({"Modifier", "Supprimer"}), L({"Ajouter"}), {}},
        PlanCase{"PrintVersion",
                 [](TContexteFiche& c) {
                   // Like "NoRestaurantNoProducts" this row lacks service 1, but the print version
                   // also loses the tabs "Bourses" and "Responsables". Of services 7 and 6, only
                   // one wallet page results.
                   c.VersionImpression = true;
                   c.Services = {7, 6};
                 },
                 L({"Situation", "TabSheetAcces", "Suspensions", "Informations", "Historiques"}), L({"PagePhotocopie"}),
                 L({"ButtonEncaissement", "ButtonVirement", "Ajouter", "Supprimer", "ButtonAides"}), {}, {}},
        PlanCase{"AccessOnly",
                 [](TContexteFiche& c) {
                   // The tabs are those of "NoRestaurantNoProducts" less "Bourses".
                   // PorteMonnaieTPC itself is hidden, so the wallet pages are left unstated.
                   c.AccesSeul = true;
                   c.Services = {3};
                 },
                 L({"Situation", "TabSheetAcces", "Suspensions", "Responsables", "Informations", "Historiques"}), {},
                 L({"PorteMonnaieTPC", "ButtonEncaissement", "ButtonReconstatation", "ButtonAides", "ButtonVirement",
                    "ButtonRemiseOrdre", "LabelBourses"}),
                 {}, {}},
        PlanCase{"SingleService", [](TContexteFiche& c) { c.FinanceOneService = true; }, Toutes,
                 L({"PageForfait", "PageTicket", "PageCafeteria", "PageProduits", "PageOneService"}),
                 L({"EditPayeForfait", "PanelSoldeTicket", "LabelSoldeFoyer", "EditCreditRepas"}), {}, {}},
        PlanCase{"SingleServiceUnderADebugger",
                 [](TContexteFiche& c) {
                   // The debugger flag lifts only part of the single-service hiding:
                   // EditPayeForfait and PanelSoldeTicket, hidden in the row above, stay visible
                   // here, while EditCreditRepas is hidden in both.
                   c.FinanceOneService = true;
                   c.SousDebogueur = true;
                 },
                 Toutes, {}, L({"EditCreditRepas", "LabelCreditRepas"}), L({"EditPayeForfait", "PanelSoldeTicket"}), {}},
        PlanCase{"SchoolLife", [](TContexteFiche& c) { c.VieScolaire = true; },
                 L({"Situation", "TabSheetAcces", "TabSheetCalendrier", "Suspensions", "Responsables", "Historiques"}),
                 {},
                 L({"ButtonMouvements", "ButtonVirement", "ButtonRemiseOrdre", "ButtonEncaissement", "ButtonAides",
                    "ButtonReconstatation", "Ajouter", "Supprimer"}),
                 L({"PorteMonnaieTPC"}), L({"DBLookupRegime", "DBLStatut", "DBCheckBoxPrelevForfait"})},
        PlanCase{"SchoolLifeEveryColumn",
                 [](TContexteFiche& c) {
                   // Filled by position, in the order TParamVieScolaire declares its fields; a
                   // field added at the end would stay 0 here. Compared with "SchoolLife", the tab
                   // "Informations" comes back and PorteMonnaieTPC turns from visible to hidden.
                   c.VieScolaire = true;
                   c.ParamsVieScolaire = {1, 1, 1, 1, 1, 1, 1};
                 },
                 L({"Situation", "TabSheetAcces", "TabSheetCalendrier", "Suspensions", "Responsables", "Informations",
                    "Historiques"}),
                 {}, L({"ButtonNewAcces", "PorteMonnaieTPC"}), {},
                 L({"Nom", "Prenom", "DivisionLC", "EtablissementLC", "PageForfait", "PageTicket", "Suspensions"})},
        PlanCase{"NoGroupsNoPrelev2", [](TContexteFiche& c) { c.GroupesActifs = false; }, Toutes, {},
                 L({"ComboGroupe", "LabelGroupe", "PanelRUM2"}), {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Sets one column at a time, so that a failure points to its column, which the
// "SchoolLifeEveryColumn" row cannot do.
TEST(PlanFicheTest, SchoolLifeColumnsOneByOne) {
  // Each call starts from a new school-life context. The calls with an empty lambda are the
  // controls: they show that an effect comes from the column and not from the mode.
  const auto plan = [](std::function<void(TParamVieScolaire&)> f) {
    TContexteFiche c = ecole();
    c.VieScolaire = true;
    f(c.ParamsVieScolaire);
    return PlanFiche(c);
  };
  EXPECT_TRUE(plan([](auto& v) { v.NotInfosIndiv = 1; }).Figes.contains(S("Nom")));
  EXPECT_FALSE(plan([](auto&) {}).Figes.contains(S("Nom")));
  EXPECT_TRUE(plan([](auto& v) { v.NotTypePaiement = 1; }).Figes.contains(S("PageTicket")));
  // The control for this one is the "SchoolLife" row, whose tabs lack "Informations" while the
  // column is 0.
  EXPECT_TRUE(plan([](auto& v) { v.ModifInfoIndiv = 1; }).Pages.contains(S("Informations")));
  EXPECT_TRUE(plan([](auto& v) { v.NotAcces = 1; }).AccesLectureSeule);
  EXPECT_FALSE(plan([](auto&) {}).AccesLectureSeule);
  EXPECT_TRUE(plan([](auto& v) { v.NotSuspension = 1; }).SuspensionsLectureSeule);
  // This column grants where others take away: on a school-life workstation the badge is not
  // editable until RenumBadge is 1.
  EXPECT_TRUE(plan([](auto& v) { v.RenumBadge = 1; }).BadgeEditable);
  EXPECT_FALSE(plan([](auto&) {}).BadgeEditable);
  EXPECT_TRUE(plan([](auto& v) { v.NoFinances = 1; }).Caches.contains(S("PorteMonnaieTPC")));
  // Lost through the mode alone, with the columns all at 0.
  EXPECT_FALSE(plan([](auto&) {}).PopupPassages);
}

// Works through several states on one context; lines between two c = ecole() build on one another,
// so their order matters.
TEST(PlanFicheTest, GuardianTabsAndModes) {
  TContexteFiche c = ecole();
  EXPECT_EQ(PlanFiche(c).Responsables, L({"Légal 1", "Légal 2", "Bourse"}));
  c.ResponsablePrelev = c.ResponsablePrelev2 = true;
  EXPECT_EQ(PlanFiche(c).Responsables, L({"Légal 1", "Légal 2", "Bourse", "Prélèvements", "Prélèvements 2"}));
  // Added to the two ResponsablePrelev flags still set above. The "Bourse" tab goes although
  // BoursesGerees is true, and BoursesNonGerees is set in its place.
  c.AccesSeul = true;
  EXPECT_FALSE(PlanFiche(c).Responsables.contains(S("Bourse")));
  EXPECT_TRUE(PlanFiche(c).BoursesNonGerees);
  EXPECT_TRUE(PlanFiche(c).SansSoldes);
  c = ecole();
  c.VersionImpression = true;
  EXPECT_FALSE(PlanFiche(c).WarningsEnabled);
  EXPECT_TRUE(PlanFiche(c).Desactives.contains(S("IdentitePanel")));
  c = ecole();
  c.FinanceOneService = true;
  // PageOneService opens first though it comes last in PagesPorteMonnaie, so the initial page is
  // not simply the head of that list.
  EXPECT_EQ(PlanFiche(c).PagePorteMonnaieInitiale, S("PageOneService"));
  EXPECT_EQ(PlanFiche(ecole()).PagePorteMonnaieInitiale, S("PageForfait"));
}

// ---------------------------------------------------------------- rights

struct DroitsCase {
  const char* name;
  // Index in Droits of the one domain whose rights are lowered; -1 leaves full rights everywhere.
  int domaine;
  TDroits droits;
  // Goes to DroitPassagesManuels, which sits outside the domain array.
  bool fonction6;
  // Unlike the control lists of PlanCase, this one and caches are complete: a control disabled
  // beyond those named fails the row.
  QStringList desactives;
  QStringList caches;
  bool montrerModifier;
  bool popup;
};

class DroitsTest : public ::testing::TestWithParam<DroitsCase> {};

TEST_P(DroitsTest, EachRow) {
  const DroitsCase& c = GetParam();
  TContexteFiche ctx = ecole();
  ctx.LoginsActifs = true;
  // Full rights come first, so that what a row expects is due to its one lowered domain.
  for (auto& d : ctx.Droits) d = droits(true, true, true);
  if (c.domaine >= 0) ctx.Droits[std::size_t(c.domaine)] = c.droits;
  ctx.DroitPassagesManuels = c.fonction6;
  const TPlanDroits p = AppliquerDroits(ctx);
  // Compared as sets: the order of the names in a row is free, but a missing or extra name fails.
  EXPECT_EQ(QSet<QString>(c.desactives.begin(), c.desactives.end()), p.Desactives);
  EXPECT_EQ(QSet<QString>(c.caches.begin(), c.caches.end()), p.Caches);
  EXPECT_EQ(p.MontrerModifier, c.montrerModifier);
  EXPECT_EQ(p.PopupPassages, c.popup);
  // The same lowered rights must disable nothing once logins are off: the switch wins over the
  // domains.
  ctx.LoginsActifs = false;
  EXPECT_TRUE(AppliquerDroits(ctx).Desactives.isEmpty()) << "only when logins are enforced";
}

// The rows show which right counts. Domains 1 and 2 lose Ajouter but keep Modifier, and their
// buttons are hidden, not disabled. Domain 8 with viewing only disables ComboGroupe; with no right
// at all it is hidden too, along with its label. "FicheNotModify" expects MontrerModifier, since
// other domains such as 10 still allow changes.
INSTANTIATE_TEST_SUITE_P(
    Lignes, DroitsTest,
    ::testing::Values(
        DroitsCase{"All", -1, {}, true, {}, {}, false, true},
        DroitsCase{"FicheNotModify", 3, droits(true, true, false), true,
                   L({"Nom", "Prenom", "DBLStatut", "EtablissementLC", "ButtonReconstatation", "ButtonAides",
                      "TabSheetFrais", "FrameResponsable_Legal1", "FrameResponsable_Legal2", "FrameResponsable_Bourse",
                      "FrameResponsable_Prelevements", "FrameResponsable_Prelevements2", "Informations",
                      "FrameSuspension", "FrameCalendrier", "TabSheetAcces", "PanelQuotientForfait",
                      "PanelQuotientTicket", "ButtonEnregistrerbadge", "PageForfait", "PageTicket", "PageCafeteria",
                      "PageProduits", "PagePhotocopie"}),
                   L({"CheckBoxAfficherPass", "ButtonLoginVRK"}), true, true},
        DroitsCase{"Badges", 10, droits(true, true, false), true, L({"BadgeE", "ButtonEnregistrerbadge"}), {}, false,
                   true},
        DroitsCase{"Bourses", 6, droits(true, false, false), true, L({"BoursesFrame"}), {}, false, true},
        DroitsCase{"Encaissement", 1, droits(true, false, true), true, {},
                   L({"ButtonEncaissement", "ButtonVirement", "ButtonMouvements"}), false, true},
        DroitsCase{"RemiseOrdre", 2, droits(true, false, true), true, {}, L({"ButtonRemiseOrdre"}), false, true},
        DroitsCase{"GroupeNone", 8, droits(false, false, false), true, L({"ComboGroupe"}),
                   L({"ComboGroupe", "LabelGroupe"}), false, true},
        DroitsCase{"GroupeRead", 8, droits(true, false, false), true, L({"ComboGroupe"}), {}, false, true},
        DroitsCase{"ManualPassages", -1, {}, false, {}, {}, false, false},
        DroitsCase{"Division", 4, droits(true, true, false), true, L({"DivisionLC"}), {}, false, true},
        DroitsCase{"Regime", 5, droits(true, true, false), true, L({"DBLookupRegime"}), {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// With viewing only in all domains nothing brings "Modifier" back; then one domain at a time gets
// the modify right, and that alone must be enough.
TEST(DroitsFicheTest, ModifierComesBackOnlyWithAnotherModifyRight) {
  TContexteFiche c = ecole();
  c.LoginsActifs = true;
  for (auto& d : c.Droits) d = droits(true, false, false);
  EXPECT_FALSE(AppliquerDroits(c).MontrerModifier);
  for (int domaine : {10, 8, 4, 5}) {
    // A copy for each turn, so that the right given to domain 10 is gone when 8 is tried.
    TContexteFiche x = c;
    x.Droits[std::size_t(domaine)] = droits(true, false, true);
    EXPECT_TRUE(AppliquerDroits(x).MontrerModifier) << domaine;
  }
}

// ---------------------------------------------------------------- read from the school

class ContexteTest : public MonnaieTest {};

// Sets some values and leaves their neighbours alone, so that a mixed-up column shows:
// BoursesGerees must turn false while AidesGerees stays true, and ResponsablePrelev is told apart
// from ResponsablePrelev2.
TEST_F(ContexteTest, ReadFromTheDatabaseAndTheWorkstation) {
  general("sAs", "1");
  TCDMMonnaie& m = creer();
  exec(U("update PARAM_APPLI set GESTION_DECOUVERT = 1, BOURSE_NOT_ACTIF = 1"));
  exec(U("update PARAMETRES_GENERAUX set RESPONSABLE_PRELEV = 1"));
  exec(U("insert into PARAM_VIE_SCOLAIRE (RENUMBADGE, NOT_ACCES) values (1, 1)"));
  TZylClientDataSet q;
  q.SetConnection(&sql);
  // The null login is a valid argument and must leave LoginsActifs false. The services are not
  // read from the database here but handed over from the wallet module.
  TContexteFiche c = LireContexteFiche(q, *ini, m.Services, nullptr);
  EXPECT_TRUE(c.AccesSeul);
  EXPECT_TRUE(c.GestionDecouvert);
  EXPECT_FALSE(c.BoursesGerees);
  EXPECT_TRUE(c.AidesGerees);
  EXPECT_TRUE(c.ResponsablePrelev);
  EXPECT_FALSE(c.ResponsablePrelev2);
  EXPECT_TRUE(c.GroupesActifs);
  EXPECT_EQ(c.Services, (QList<int>{3}));
  EXPECT_FALSE(c.LoginsActifs);
  // Done after the first read, because it alters the table. The second read uses the same dataset,
  // so it also shows that a failed column does not stop the reading.
  exec(U("alter table PARAM_APPLI drop SUSPENSION_NOT_ACTIF"));
  EXPECT_TRUE(LireContexteFiche(q, *ini, m.Services, nullptr).SuspensionsActives) << "a missing column keeps the default";
}

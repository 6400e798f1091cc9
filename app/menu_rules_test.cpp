/*
 * Feeds made-up contexts to the menu rules and checks which menus show, what their captions are
 * and what is decided for the window. Each case of the table starts from one common context,
 * changes a few fields of it, then has the creation rules and the show rules run in that order on
 * a new model. What a case checks therefore comes from the fields it changed or from the common
 * context. The one test outside the table looks at the model before a rule has touched it.
 */
#include "app/menu_rules.h"
#include "platform/testing/test_support.h"
#include <gtest/gtest.h>

namespace {

// The argument is a decimal number, like the 0, 1 and 100 used in the cases below. A leading zero
// would change it: 0100 is octal in C++ and means 64.
TDroits tous() { return TDMLogin::DecoderDroits(1111); }

// The common starting point: logins on, every right and function granted, version-3 look. Fields
// not set here keep the defaults of the struct, so the optional answers, Handkey among them, start
// empty. A change here moves the ground under every case of the table.
ContexteMenus contexteEcole() {
  ContexteMenus c;
  // Service 5 is in and 9 is not. The cases about services replace the whole set instead of adding
  // to it, so each one lists all that is active.
  c.ServicesActifs = {1, 2, 3, 4, 5, 7};
  c.Version3 = true;
  // Only these two pictures exist, and the comparison minds case. "fonds/defaut.jpg" is not among
  // them, yet the first case expects it, so that name is chosen without this function having
  // confirmed it.
  c.FichierExiste = [](const QString& f) { return f == "fonds/vrkv4.jpg" || f == "fonds/VRKv2.jpg"; };
  c.LoginsActifs = true;
  c.Login = "intendant";
  c.Profil = "Intendance";
  // With logins on, the rights and functions decide what stays visible. The struct starts the
  // functions at false, so without these two fills the cases would see menus hidden for reasons of
  // their own.
  c.Droits.fill(tous());
  c.Fonctions.fill(true);
  c.CheminBase = "/srv/data.gdb";
  return c;
}

// Keeps the model next to the choices because the rules write to both: visibility and captions go
// to the model, the rest to the choices.
struct Resultat {
  MenuModel menus;
  ChoixFenetre choix;
  bool visible(const char* nom) const { return menus.Visible(QString::fromLatin1(nom)); }
  // The name must be one the model has, as the caption is read straight through the pointer found.
  QString titre(const char* nom) const { return menus.Find(QString::fromLatin1(nom))->Caption; }
};

// Creation comes first because the show rules take its choices by reference and complete them.
// They run once here, while the window runs them each time it is shown.
Resultat appliquer(const ContexteMenus& c) {
  Resultat r;
  r.choix = AppliquerReglesCreation(c, r.menus);
  AppliquerReglesAffichage(c, r.menus, r.choix);
  return r;
}

struct Cas {
  // Ends up in the test's name through the generator at the bottom, so it must be unique in the
  // table and made of letters, digits or underscores, as GoogleTest requires.
  const char* nom;
  std::function<void(ContexteMenus&)> preparer;
  std::function<void(const Resultat&)> verifier;
};

class MenuRulesTest : public ::testing::TestWithParam<Cas> {};

}  // namespace

TEST(MenuLayoutTest, TheMainMenuHasItsTopMenusAndNesting) {
  MenuModel m;
  QStringList hauts;
  for (int i : m.Roots("MainMenu1")) hauts << m.Items()[i].Name;
  // Comparing whole lists checks the order of the top menus as well as their names, so a menu
  // moved in the layout fails here too.
  EXPECT_EQ(hauts, QStringList({"Fichier1", "Gestion1", "Finances1", "MenuEtats", "MenuFavorisEtat", "MenuFavorisAutres",
                                "MenuUtilitaires1", "MenuTest", "Configuration1", "Fenetres1", "menuWebCam", "menuVisionX",
                                "MenuPorvexAdmin", "MenuTopPreEncaissement", "Edition1", "N7", "menuLireChequeUSB"}));
  const MenuItem* handkey = m.Find("MenuImportPassageHandkey");
  // ASSERT and not EXPECT: the next lines read through the pointer, so the test has to stop if the
  // item is absent.
  ASSERT_NE(handkey, nullptr);
  EXPECT_EQ(handkey->Tag, 4);
  EXPECT_EQ(m.Items()[handkey->Parent].Name, "MenuHandkey");
  EXPECT_EQ(m.Find("MenuImportMail")->Caption, U("Fichier \"Mail des responsables\""));
  // Since the item starts hidden, a rule has to show it. The case that sets Groupes with the right
  // 100 expects it visible, and the one with the right 1 expects it hidden.
  EXPECT_FALSE(m.Find("MenuGestionGroupe")->Visible) << "hidden at design time";
  // The other sets keep the Tags of the main menu's items.
  EXPECT_EQ(m.Roots("MainMenuAcces").size(), 5);
  EXPECT_EQ(m.Find("VRKPrintIndividus1")->Handler, "Choisirunindividu1Click");
}

TEST_P(MenuRulesTest, Decides) {
  // Every run builds its own context and model, so a case can change what it likes without
  // touching the next.
  ContexteMenus c = contexteEcole();
  GetParam().preparer(c);
  GetParam().verifier(appliquer(c));
}

INSTANTIATE_TEST_SUITE_P(
    Contextes, MenuRulesTest,
    ::testing::Values(
        Cas{"AllRightsHideNothing", [](ContexteMenus&) {},
            [](const Resultat& r) {
              for (const char* n : {"Fichier1", "Gestion1", "Finances1", "MenuEtatFinances2", "Compte1", "Division1",
                                    "Sauvegarde1", "MenuUtilitaires1", "Paramtresgnraux1", "MenuEtatBourses1"})
                EXPECT_TRUE(r.visible(n)) << n;
              // True is also the default of the struct, so this tells that no rule cleared it.
              EXPECT_TRUE(r.choix.BoutonEncaissements);
              EXPECT_EQ(r.choix.Panneaux[2], "Login : intendant - Profil Intendance");
              EXPECT_EQ(r.titre("MenuLogged"), "Login : intendant - Profil Intendance");
              EXPECT_EQ(r.choix.FichierImageFond, "fonds/defaut.jpg") << "vrkv4.jpg only with the version-4 look";
            }},
        Cas{"Tele", [](ContexteMenus& c) { c.Tele = true; c.ConsultationAncienneBase = false; },
            [](const Resultat& r) {
              // ConsultationAncienneBase turns the picture off as well (see
              // OldDatabaseConsultation). It stays false here so that Tele alone accounts for the
              // result.
              EXPECT_FALSE(r.choix.ImageFond);
              EXPECT_FALSE(r.choix.SkinVCL);
              EXPECT_FALSE(r.choix.SkinParVersion);
            }},
        Cas{"ReadOnlyHidesAllOfFichier", [](ContexteMenus& c) { c.ConsultationSeule = true; },
            [](const Resultat& r) {
              for (const QString& n : r.menus.ChildNames("Fichier1")) EXPECT_FALSE(r.menus.Visible(n)) << n.toStdString();
              // Only the items below go; the top menu keeps its own flag. Visible() answers for
              // the item itself and not for what its parents or children do.
              EXPECT_TRUE(r.visible("Fichier1"));
              EXPECT_FALSE(r.visible("MenuUtilitaires1"));
              EXPECT_FALSE(r.visible("BadgeJetable2"));
              EXPECT_TRUE(r.visible("BadgeJetable1"));
            }},
        Cas{"ReportsOnlyHidesTheSevenMenus", [](ContexteMenus& c) { c.ConsultationEtats = true; c.BoutonsAccesRapide = true; c.Version3 = false; },
            [](const Resultat& r) {
              for (const char* n : {"Fichier1", "Edition1", "Gestion1", "Finances1", "MenuUtilitaires1", "Configuration1", "MenuTest"})
                EXPECT_FALSE(r.visible(n)) << n;
              EXPECT_TRUE(r.visible("MenuEtats"));
              // The same two settings, BoutonsAccesRapide on and Version3 off, give the bar in
              // ClassicLook. Its absence here is therefore due to the reports-only mode.
              EXPECT_FALSE(r.choix.BarreAccesRapide);
              EXPECT_TRUE(r.choix.PanneauUnique);
              // The list starts with four panels and is compared whole, so this also checks that
              // the login panel is gone although logins are on.
              EXPECT_EQ(r.choix.Panneaux, QStringList{U("Base de données : /srv/data.gdb")});
            }},
        Cas{"InactiveServiceHidesItsReportsAndTheirItems", [](ContexteMenus& c) { c.ServicesActifs = {1, 2, 3, 4, 7}; },
            [](const Resultat& r) {
              EXPECT_FALSE(r.visible("EtatPassagesCafeteria"));
              EXPECT_TRUE(r.visible("EtatPassagesCafeteriaBilanPresences")) << "items under a hidden one are left as they are";
              EXPECT_FALSE(r.visible("EtatRecetteCafeteria"));
              EXPECT_FALSE(r.visible("MenuPassageFoyer"));
              EXPECT_TRUE(r.visible("EtatPassagesReservation"));
              // Neither 5 nor 9 is in the set. The next case has 9 without 5 and expects this item
              // to show.
              EXPECT_FALSE(r.visible("MenuDetailPassageCafet"));
            }},
        Cas{"CommonRoomAloneShowsTheCafeteriaDetail", [](ContexteMenus& c) { c.ServicesActifs = {1, 9}; },
            [](const Resultat& r) {
              EXPECT_TRUE(r.visible("MenuDetailPassageCafet"));
              EXPECT_TRUE(r.visible("MenuPassageFoyer"));
              EXPECT_FALSE(r.visible("EtatPassagesPhotocopieur"));
            }},
        Cas{"ScholarshipsOff", [](ContexteMenus& c) { c.BoursesInactives = true; },
            [](const Resultat& r) {
              for (const char* n : {"MenuEtatBourses1", "EtatInformationsAutresBourses", "AutresBourses1",
                                    "MenuQuotientdebourse1", "Paiementdesbourses1"})
                EXPECT_FALSE(r.visible(n)) << n;
              EXPECT_TRUE(r.visible("Aides1"));
            }},
        Cas{"HandkeyFollowsItsTableAndIsHiddenWhenUnreadable", [](ContexteMenus& c) { c.Handkey.reset(); },
            [](const Resultat& r) { EXPECT_FALSE(r.visible("MenuHandkey")); }},
        Cas{"HandkeyInUse", [](ContexteMenus& c) { c.Handkey = true; },
            [](const Resultat& r) { EXPECT_TRUE(r.visible("MenuHandkey")); }},
        Cas{"PressingCaptions", [](ContexteMenus& c) { c.LibelleCafeteria = "Pressing"; },
            [](const Resultat& r) {
              EXPECT_EQ(r.titre("EtatPassagesCafeteria"), "Pressing");
              EXPECT_EQ(r.titre("EtatRecetteCafeteria"), "Pressing");
            }},
        Cas{"PreReceiptsWaiting", [](ContexteMenus& c) { c.PreEncaissementsActifs = true; c.PreEncaissementsEnAttente = 3; },
            [](const Resultat& r) {
              EXPECT_TRUE(r.visible("MenuTopPreEncaissement"));
              EXPECT_TRUE(r.visible("MenuPreEncaissement"));
              EXPECT_EQ(r.titre("MenuTopPreEncaissement"), U("Pré-encaissements : 3"));
            }},
        Cas{"PrintMonitorThenAccess", [](ContexteMenus& c) { c.VRKPrintVersion = true; c.AccesSeul = true; c.CafeteriaMode = true; },
            [](const Resultat& r) {
              // Both settings ask for a menu set and the access one wins. PrintMonitorAlone,
              // without AccesSeul, gets the print monitor's set and keeps the receipts button.
              EXPECT_EQ(r.choix.JeuMenus, "MainMenuAcces");
              EXPECT_FALSE(r.choix.BoutonEncaissements);
              EXPECT_FALSE(r.choix.BarreAccesRapide);
            }},
        Cas{"PrintMonitorAlone", [](ContexteMenus& c) { c.VRKPrintVersion = true; },
            [](const Resultat& r) {
              EXPECT_EQ(r.choix.JeuMenus, "MainMenuVRKPrintMonitor");
              EXPECT_TRUE(r.choix.BoutonEncaissements);
            }},
        Cas{"UnreadableAnswersKeepTheirFallbacks",
            [](ContexteMenus& c) { c.Debug = true; c.PrestationPresence.reset(); c.BornesTelecollecte.reset(); c.BadgesTempo.reset(); },
            [](const Resultat& r) {
              // The three answers are empty in the common context already; the resets only spell
              // it out. An unread answer has two possible outcomes: this item is hidden, while the
              // next two stay as the design left them.
              EXPECT_FALSE(r.visible("MenuPrestationPresences"));   // [hidden]
              EXPECT_TRUE(r.visible("MenuBorneTelecollecte"));      // [unchanged]: shown at design
              // [unchanged]: every report of "Général" was shown before
              EXPECT_TRUE(r.visible("MenuBadgetempo_tablebadge"));
            }},
        Cas{"NoReceiptsRight",
            [](ContexteMenus& c) { c.Droits[1] = TDMLogin::DecoderDroits(0); },
            [](const Resultat& r) {
              EXPECT_FALSE(r.visible("Finances1"));
              EXPECT_FALSE(r.visible("MenuEtatFinances2"));
              EXPECT_FALSE(r.visible("menuEtatRecettes1"));
              // The right also governs what lies outside the menus: the button and the search
              // picture must go together with the receipts menus, or the commands would stay
              // within reach.
              EXPECT_FALSE(r.choix.BoutonEncaissements);
              EXPECT_FALSE(r.choix.ImageMouvementSearch);
              EXPECT_FALSE(r.visible("Compte1"));
            }},
        Cas{"ViewOnlyOnReceipts",
            [](ContexteMenus& c) { c.Droits[1] = TDMLogin::DecoderDroits(1); },
            [](const Resultat& r) {
              // The right 1 is enough to keep the menu, unlike 0 in the case above, but the items
              // below need more than that.
              EXPECT_TRUE(r.visible("Finances1"));
              EXPECT_FALSE(r.visible("Compte1"));
              EXPECT_FALSE(r.visible("MenuDotation"));
            }},
        Cas{"ModifyRightOnGroupsKeepsGroupes",
            [](ContexteMenus& c) { c.Groupes = true; c.Droits[8] = TDMLogin::DecoderDroits(100); },
            [](const Resultat& r) { EXPECT_TRUE(r.visible("MenuGestionGroupe")); }},
        Cas{"ViewRightOnGroupsHidesGroupes",
            [](ContexteMenus& c) { c.Groupes = true; c.Droits[8] = TDMLogin::DecoderDroits(1); },
            [](const Resultat& r) { EXPECT_FALSE(r.visible("MenuGestionGroupe")); }},
        Cas{"FunctionsHideTheirCommands",
            [](ContexteMenus& c) { c.Fonctions.fill(false); c.AucunDroitSuppression = true; c.NoDeleteInForms = true; },
            [](const Resultat& r) {
              // The rights by domain are still all granted, so what disappears here follows from
              // the functions and the two deletion settings.
              for (const char* n : {"Sauvegarde1", "Restauration1", "Clturetrimestrielle1", "Clotreannuelle1",
                                    "MenuPassagemanuel", "Paramtresgnraux1", "MenuImportation", "MenuUtilitaires1",
                                    "MenuSuppression"})
                EXPECT_FALSE(r.visible(n)) << n;
              EXPECT_FALSE(r.choix.ImagePassagesManuel);
              EXPECT_FALSE(r.choix.BoutonPassages);
            }},
        Cas{"LoginsOffHideNothing",
            [](ContexteMenus& c) { c.LoginsActifs = false; c.Droits.fill(TDMLogin::DecoderDroits(0)); c.Fonctions.fill(false); },
            [](const Resultat& r) {
              // Rights and functions are all refused, which would hide these items with logins on.
              // With logins off they are not consulted, and the login panel stays empty although
              // the context still holds a name.
              EXPECT_TRUE(r.visible("Finances1"));
              EXPECT_TRUE(r.visible("Sauvegarde1"));
              EXPECT_TRUE(r.choix.BoutonEncaissements);
              EXPECT_TRUE(r.choix.BoutonPassages);
              EXPECT_FALSE(r.visible("MenuLogged"));
              EXPECT_TRUE(r.choix.Panneaux[2].isEmpty());
            }},
        Cas{"OldDatabaseConsultation",
            [](ContexteMenus& c) { c.ConsultationAncienneBase = true; },
            [](const Resultat& r) {
              EXPECT_FALSE(r.choix.ImageFond);
              // The colour is optional and an empty one equals no number, so this checks both that
              // a colour was set and that it is this one, red D6, green D2, blue BE.
              EXPECT_EQ(r.choix.Couleur, 0xD6D2BEu);
              EXPECT_EQ(r.choix.Panneaux[1], "CONSULTATION");
              EXPECT_TRUE(r.choix.LabelConsultation);
              EXPECT_EQ(r.choix.Panneaux[0], U("Base de données : /srv/data.gdb"));
            }},
        Cas{"ClassicLook",
            [](ContexteMenus& c) { c.Version3 = false; c.BoutonsAccesRapide = true; c.TypeSkin = 1; },
            [](const Resultat& r) {
              EXPECT_FALSE(r.visible("MenuFavorisAutres"));
              EXPECT_FALSE(r.visible("MenuConfigurerAppli"));
              EXPECT_EQ(r.choix.FichierImageFond, "fonds/VRKv2.jpg");
              EXPECT_TRUE(r.choix.BarreAccesRapide);
              EXPECT_TRUE(r.choix.SkinVCL);
              // TypeSkin is 1 only in this case; the common context leaves it at 0.
              EXPECT_EQ(r.choix.FichierSkin, "VRKv2_VCL.skn");
              EXPECT_FALSE(r.choix.PagesAide);
            }},
        Cas{"VersionFourLook", [](ContexteMenus& c) { c.Version4 = true; },
            [](const Resultat& r) { EXPECT_EQ(r.choix.FichierImageFond, "fonds/vrkv4.jpg"); }}),
    [](const auto& info) { return std::string(info.param.nom); });

/*
 * Decides which menu items are visible and how the main window is dressed, from a context of
 * settings, rights and database features. AppliquerReglesCreation runs first: it writes flags into
 * the menu model and returns the window choices. AppliquerReglesAffichage then takes the same
 * model and choices, fills the status panels and takes away what the login's rights refuse. Both
 * are sequences of plain writes in which the last one wins, so the order of the rules is part of
 * the result.
 */
#include "app/menu_rules.h"

namespace {

// Writes the flag in both directions: a false condition also hides an item that an earlier rule
// had shown.
void montrer(MenuModel& m, std::initializer_list<const char*> noms, bool visible) {
  for (const char* n : noms) m.SetVisible(QString::fromLatin1(n), visible);
}

// Service rule: under "Etats", an item whose Tag names a service not in use
// is hidden; the items under a hidden one are not visited.
void appliquerServices(const ContexteMenus& c, MenuModel& m, const QString& nom) {
  // This walk only hides. With services {9} in use, an item tagged 5 is hidden, while one tagged 0
  // belongs to no service and is simply descended into.
  for (const QString& enfant : m.ChildNames(nom)) {
    const MenuItem* item = m.Find(enfant);
    if (item->Tag != 0 && !c.ServicesActifs.count(item->Tag)) {
      m.SetVisible(enfant, false);
      continue;
    }
    appliquerServices(c, m, enfant);
  }
}

}  // namespace

// Expects a freshly built model. Some rules write only when their condition holds, so flags left
// by an earlier run would survive.
ChoixFenetre AppliquerReglesCreation(const ContexteMenus& c, MenuModel& m) {
  ChoixFenetre f;
  // 2. Menu set.
  if (c.CafeteriaMode) f.JeuMenus = QStringLiteral("MainMenuCafeteria");
  // Tested second, so it wins over the cafeteria set when both are on. The print monitor rule
  // further down can still replace either.
  if (c.VersionSpecial1) f.JeuMenus = QStringLiteral("MainMenuVersionSpecial");
  // 3. Favourites with the version-3 look.
  if (c.Version3) {
    f.BarreFavoris = true;
    f.FavorisImage = true;
  }
  // 4. Photos report.
  montrer(m, {"EtatGeneralPhotos"}, c.PhotosConnectees);
  // 5. Old-database consultation.
  if (c.ConsultationAncienneBase) {
    f.ImageFond = false;
    // 12505814 is 0xBED2D6, with blue BE first and red D6 last; putting red first gives 0xD6D2BE.
    f.Couleur = 0xD6D2BE;  // 12505814 as the old palette wrote it (BGR)
    f.Panneaux[1] = QStringLiteral("CONSULTATION");
    f.PoliceStatutRouge = true;
    f.LabelConsultation = true;
  } else {
    f.ImageFond = !c.Tele;
  }
  // 6. Developer controls.
  f.ControlesDeveloppeur = c.DebogueurActif;
  montrer(m, {"MenuTest"}, c.DebogueurActif);
  montrer(m, {"MenuTestsurAide"}, c.Debug);
  // 8. Background and favourites menus.
  if (c.Version3) {
    // The two branches do not list the same items: MenuFavorisEtat and MenuConfigurerAppli, hidden
    // in the other one, keep their current flags here.
    montrer(m, {"MenuFavorisAutres", "MenuImagedefond1", "MenuEtatGeneralPositionCompte"}, true);
    f.ImagesAccesRapide = true;
    f.ImagePassagesManuel = true;
    // Off only when logins are in use and right 1 is "Aucun"; without logins the rights are not
    // even read.
    f.ImageMouvementSearch = !c.LoginsActifs || !c.Droits[1].Aucun;
    // The workstation's own picture comes first, then the version 4 one, each only if its file
    // exists. The last fallback is taken without checking the disk.
    if (!c.ImageFondPoste.isEmpty() && c.FichierExiste(c.ImageFondPoste)) f.FichierImageFond = c.ImageFondPoste;
    else if (c.Version4 && c.FichierExiste(QStringLiteral("fonds/vrkv4.jpg"))) f.FichierImageFond = QStringLiteral("fonds/vrkv4.jpg");
    else f.FichierImageFond = QStringLiteral("fonds/defaut.jpg");
  } else {
    f.ImagesAccesRapide = false;
    montrer(m, {"MenuFavorisAutres", "MenuFavorisEtat", "MenuConfigurerAppli"}, false);
    if (c.FichierExiste(QStringLiteral("fonds/VRKv2.jpg"))) f.FichierImageFond = QStringLiteral("fonds/VRKv2.jpg");
  }
  f.PagesAide = c.Version3;
  // 9. Reports shown, some hidden again below.
  for (const char* menu : {"MenuEtats", "General", "Informations1", "PassageMenu"})
    for (const QString& n : m.ChildNames(QString::fromLatin1(menu))) m.SetVisible(n, true);
  montrer(m, {"Courriers", "Courrierarchive1", "Sauvegarde1", "Lettrespersonnalises1"}, true);
  // 10. Read-only consultation.
  if (c.ConsultationSeule) {
    // Only the direct children are hidden, not Fichier1 itself. The seven items named below are
    // not shown again by any later rule.
    for (const QString& n : m.ChildNames(QStringLiteral("Fichier1"))) m.SetVisible(n, false);
    montrer(m, {"Paiementdesbourses1", "MenuPrelevementAuto", "MenuUtilitaires1", "MenuRemboursementAuto",
                "MenuDotation", "MenuPassagemanuel", "BadgeJetable2"}, false);
  }
  // 11.
  f.PanelDebug = c.PanelDebug;
  // 13. Skin.
  if (!c.Tele) {
    if (c.TypeSkin == 1) {
      f.SkinVCL = true;
      // The configured skin needs both a name and an existing file; otherwise the standard one is
      // used.
      f.FichierSkin = !c.SkinFilename.isEmpty() && c.SkinFilenameExiste ? c.SkinFilename : QStringLiteral("VRKv2_VCL.skn");
    } else {
      f.SkinParVersion = true;
      // The highest version is tested first: 4 when Version4 is set, even if Version3 is too, and
      // 2 when neither is.
      f.VersionLook = c.Version4 ? 4 : c.Version3 ? 3 : 2;
    }
  }
  // 16. Debug-mode items.
  montrer(m, {"Configuration1", "Choisirunindividu1", "Passages", "EtatPassagesTousLesPassages"}, c.Debug);
  // 17, 18.
  montrer(m, {"MenuPrestationPresences"}, c.PrestationPresence.value_or(false));
  montrer(m, {"MenuEtatGeneralRetards"}, c.Retards.value_or(false));
  // 19.
  montrer(m, {"MenuEtatGeneralAidesProduits", "MenuAideAutoProduits", "MenuRestaurerIndividu"}, true);
  // 20. Customer-specific exchange.
  montrer(m, {"MenuCorbelin"}, c.ImportCorbelin || c.ExportCorbelin);
  montrer(m, {"CorbelinImporter"}, c.ImportCorbelin);
  montrer(m, {"CorbelinExporter"}, c.ExportCorbelin);
  // 21. Services.
  appliquerServices(c, m, QStringLiteral("MenuEtats"));
  // Comes after the service walk so that it has the last word on this item: either service, 5 or
  // 9, is enough to show it.
  montrer(m, {"MenuDetailPassageCafet"}, c.ServicesActifs.count(5) || c.ServicesActifs.count(9));
  // 22. Scholarships off.
  if (c.BoursesInactives)
    montrer(m, {"MenuEtatBourses1", "EtatInformationsAutresBourses", "AutresBourses1", "MenuQuotientdebourse1",
                "Paiementdesbourses1"}, false);
  // 23.
  montrer(m, {"MenuCreateDebugLog", "MenuDebugLogAddChrono", "MenuVoirDebugLog"}, c.Debug);
  // 24.
  montrer(m, {"menuExportSTIDMobileID"}, c.IndividuAColonneMail);
  // 25.
  f.BarreAccesRapide = !c.Version3 && c.BoutonsAccesRapide;
  // 26.
  montrer(m, {"MenuEtatQuotientBourse"}, c.QuotientBourse.value_or(false));
  // 27. Reports-only consultation.
  if (c.ConsultationEtats) {
    // Has to follow the developer and debug rules, which may have just shown MenuTest and
    // Configuration1.
    montrer(m, {"Fichier1", "Edition1", "Gestion1", "Finances1", "MenuUtilitaires1", "Configuration1", "MenuTest"}, false);
    f.BarreAccesRapide = false;
  }
  // 28.
  montrer(m, {"MenuSIECLEJours", "MenuSIECLE"}, c.Sconet);
  // 29.
  montrer(m, {"MenuHandkey"}, c.Handkey.value_or(false));
  // 30. Print monitor, then access only.
  if (c.VRKPrintVersion) {
    // Replaces whatever set was chosen at the top. AccesSeul counts only inside this branch, so on
    // its own it changes nothing.
    f.JeuMenus = QStringLiteral("MainMenuVRKPrintMonitor");
    f.BarreAccesRapide = false;
    if (c.AccesSeul) {
      f.JeuMenus = QStringLiteral("MainMenuAcces");
      f.BoutonEncaissements = false;
    }
  }
  // 31, 32, 33.
  f.LecteurChequeSerie = c.LecteurChequeComConnecte;
  montrer(m, {"menuLireChequeUSB"}, c.LecteurChequeMagtekUSB);
  montrer(m, {"menuVisionX"}, c.VisionX);
  // 34, 35.
  montrer(m, {"menuBadgeOubli", "EtatPassageBadgesoublis"}, c.TableBadgeOubli);
  // Shown for everyone at this stage; the login rules hide it again when function 5 is refused.
  montrer(m, {"MenuPronote"}, true);
  montrer(m, {"PronoteVieScolaire"}, false);
  // 36, 37.
  montrer(m, {"EtatGeneralQuotientFamilial", "menuQuotientFamilialTarif", "EtatFinancesNJourROParQuotientFamilial",
              "EtatPassagesRestaurationBilanPresencesQuotient", "EtatPassagesRestaurationBilanPresencesQuotientRegime"},
          c.QuotientFamilial);
  montrer(m, {"menuQuotientFamilialTarifCollege"}, c.OgilCollege);
  f.EcrireAidesIndiv = true;
  // 38. Cafeteria captions.
  for (const char* n : {"MenuItemCafeteria", "EtatPassagesCafeteria", "EtatRecetteCafeteria"})
    m.SetCaption(QString::fromLatin1(n), c.LibelleCafeteria);
  // 39. Pre-receipts.
  if (c.PreEncaissementsActifs) {
    // When pre-receipts are off, both items keep the flags they had. With 3 waiting, the caption
    // reads "Pré-encaissements : 3"; the number is fixed at the time of this call.
    montrer(m, {"MenuPreEncaissement", "MenuTopPreEncaissement"}, true);
    m.SetCaption(QStringLiteral("MenuTopPreEncaissement"),
                 QStringLiteral("Pré-encaissements : ") + QString::number(c.PreEncaissementsEnAttente));
  }
  // 40.
  montrer(m, {"MenuPassagesDeleted", "MenuPassagesDeletedResto", "MenuEtatReconstatation", "RIBversIBAN1"}, true);
  montrer(m, {"EtatPassagesRestaurationBilanPresencesQuotient"}, c.QuotientFamilial);
  // 41 to 46.
  montrer(m, {"menuWebCam"}, c.WebCam);
  montrer(m, {"EtatRecettesRestaurationOrdreRecettesTicketValider"}, c.OrtValider);
  montrer(m, {"MenuPorvexAdmin"}, c.AccesPortes);
  montrer(m, {"menu_test"}, c.Debug);
  // Shown when deletion is barred from the forms, but a login without any deletion right loses it
  // later.
  montrer(m, {"MenuSuppression"}, c.NoDeleteInForms);
  montrer(m, {"EtatGeneralSuspensions"}, !c.SuspensionInactive);
  montrer(m, {"MenuEnregistrementBadgesProxOld"}, c.EnregistrementBadgesProx);
  // 47 to 51.
  montrer(m, {"menuOGIL", "MenuExportOGIL", "MenuEtatQuotientOGIL", "MenuEtatOrdreRecettesTicketQuotient"}, c.Ogil);
  montrer(m, {"MenuGestionGroupe"}, c.Groupes);
  montrer(m, {"MenuBadge2"}, c.ColonneBadge2 && c.Unitecnic);
  montrer(m, {"ExportUnitecnicDialog9001"}, c.Unitecnic);
  // A missing value means no decision: the item keeps its current flag instead of being hidden.
  if (c.BornesTelecollecte) montrer(m, {"MenuBorneTelecollecte"}, *c.BornesTelecollecte);
  if (c.AidesParPassage) montrer(m, {"EtatGeneralAidesQF"}, *c.AidesParPassage);
  if (c.OgilCollege93) montrer(m, {"EtatGeneralAidesQuotientCollege"}, *c.OgilCollege93);
  montrer(m, {"MenuCarteJeuneMidiPyr"}, c.CarteJeuneOccitanie);
  // With a value present, debug mode is required as well, so outside debug the item is hidden even
  // if the value is true.
  if (c.BadgesTempo) montrer(m, {"MenuBadgetempo_tablebadge"}, c.Debug && *c.BadgesTempo);
  montrer(m, {"menuImportImmatriculation"}, c.ColonneImmatriculation);
  montrer(m, {"MenuEtatPassageBoisson"}, c.BoissonAdd);
  montrer(m, {"menuMorphoWave1"}, c.MorphoWave);
  return f;
}

void AppliquerReglesAffichage(const ContexteMenus& c, MenuModel& m, ChoixFenetre& f) {
  // 1, 2. Status panels.
  const QString base = QStringLiteral("Base de données : ") + c.CheminBase;
  // Reports-only mode swaps the whole list for a single entry, which also drops the "CONSULTATION"
  // text. From here on, no other index may be written while PanneauUnique is set.
  if (c.ConsultationEtats) {
    f.PanneauUnique = true;
    f.Panneaux = QStringList{base};
  } else if (c.Debug || c.ConsultationAncienneBase) {
    f.Panneaux[0] = base;
  }
  if (c.Debug && !c.ConsultationEtats) {
    // Debug takes over panel 1 from "CONSULTATION" and needs entries up to index 3 to exist.
    f.Panneaux[1] = c.DossierEtats;
    f.Panneaux[2] = c.DossierScripts;
    f.Panneaux[3] = QStringLiteral("DEBUG");
  }
  // 3. Login and profile.
  if (c.LoginsActifs) {
    const QString texte = QStringLiteral("Login : ") + c.Login + QStringLiteral(" - Profil ") + c.Profil;
    // In debug mode this replaces the scripts folder just written. The test protects the one-entry
    // list, which has no index 2.
    if (!f.PanneauUnique) f.Panneaux[2] = texte;
    m.SetVisible(QStringLiteral("MenuLogged"), true);
    m.SetCaption(QStringLiteral("MenuLogged"), texte);
    // Below this point rights and functions only take away: none of them shows an item again, so
    // they must come after the rules that show things.
    const auto& d = c.Droits;
    if (d[1].Aucun) {
      montrer(m, {"Finances1", "MenuEtatFinances2", "menuEtatRecettes1"}, false);
      f.BoutonEncaissements = false;
      f.ImageMouvementSearch = false;
    }
    // A profile that may see right 1 but not modify it keeps Finances1 and loses the items listed
    // here.
    if (d[1].Aucun || !d[1].Modifier)
      montrer(m, {"Compte1", "Rglements1", "MenuPrelevementAuto", "MenuRemboursementAuto", "MenuAideAutomatique",
                  "MenuAideAutoProduits", "MenuDotation", "MenuPreEncaissement"}, false);
    if (!d[6].Visualiser) montrer(m, {"MenuEtatBourses1"}, false);
    if (!d[6].Modifier) montrer(m, {"MenuQuotientdebourse1", "AutresBourses1", "Paiementdesbourses1", "Aides1"}, false);
    if (d[2].Aucun) montrer(m, {"RemiseOrdre1", "RemiseOrdreCollective1"}, false);
    if (d[4].Aucun) montrer(m, {"Division1"}, false);
    if (d[5].Aucun) montrer(m, {"Rgimes1"}, false);
    if (!d[8].Modifier) montrer(m, {"MenuGestionGroupe"}, false);
    if (!d[3].Modifier)
      montrer(m, {"MenuHandkey", "menuLogin", "Lettrespersonnalises1", "menuMessageIndividu", "Frais1",
                  "MenuAttribuerProduitCollectif"}, false);
    if (d[7].Aucun) montrer(m, {"BadgeJetable2", "BadgeJetable1", "MenuEtatBadgesjetables1"}, false);
    if (c.AucunDroitSuppression) montrer(m, {"MenuSuppression"}, false);
    // Debug shows the "Configuration" menu; the profiles editor in it stays
    // the right of the profiles that manage logins.
    if (!c.GererLogins) montrer(m, {"MenuGestionProfils"}, false);
    const auto& fn = c.Fonctions;
    if (!fn[0]) montrer(m, {"Sauvegarde1"}, false);
    if (!fn[1]) montrer(m, {"Restauration1"}, false);
    if (!fn[2]) montrer(m, {"Clturetrimestrielle1", "Clotreannuelle1"}, false);
    // Overrides the version 3 look, which had switched ImagePassagesManuel on.
    if (!fn[6]) {
      f.ImagePassagesManuel = false;
      f.BoutonPassages = false;
      montrer(m, {"MenuPassagemanuel", "Passages"}, false);
    }
    // Refusing function 4 hides Configuration1 even in debug mode, which had shown it.
    if (!fn[4])
      montrer(m, {"Configuration1", "Paramtresgnraux1", "Prestations1", "Etablissement1", "MenuEtatConfiguration",
                  "MenuConfigurerAppli"}, false);
    if (!fn[5])
      montrer(m, {"MenuImportation", "MenuPronote", "ImportSecours", "MenuImportPDA", "MenuExportImportPassages",
                  "MenuImportationsAutres"}, false);
    if (!fn[3]) montrer(m, {"MenuUtilitaires1"}, false);
  }
  // 4, 6.
  f.SkinFormParent = !c.PasDeSkinFenetrePrincipale;
  // Outside the login block, so it applies with or without logins.
  f.TimerRelance = c.Relance;
}

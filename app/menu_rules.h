#pragma once
// Which menus and window parts a workstation shows: the creation rules and
// the show rules of the main window as one pure function of what they read
// (settings, switches, flags, services, rights, database answers), gathered
// once by the window. A database answer that could not be read is left
// empty (std::nullopt) and the rule then uses its fallback.
#include "app/menu_layout.h"
#include "app/session/dm_login.h"
#include <array>
#include <functional>
#include <optional>
#include <set>

struct ContexteMenus {
  // Switches and workstation settings.
  bool Tele = false;            // "tele" switch
  bool Debug = false;           // General/debug
  bool DebogueurActif = false;  // the program runs under a debugger
  bool CafeteriaMode = false;   // General/CafeteriaMode
  bool VersionSpecial1 = false; // Options/versionSpecial1
  bool VRKPrintVersion = false; // General/VRKPrintVersion
  bool AccesSeul = false;       // General/sAs
  bool ConsultationSeule = false, ConsultationEtats = false, ConsultationAncienneBase = false;
  bool PanelDebug = false;      // Debug/PanelDebug = "1"
  bool ImportCorbelin = false, ExportCorbelin = false;
  bool BoutonsAccesRapide = false;  // Affichage/BoutonsAccesRapide
  bool LecteurChequeComConnecte = false;
  int LecteurChequeComNum = 0;
  bool LecteurChequeMagtekUSB = false;
  bool EnregistrementBadgesProx = false;
  bool PasDeSkinFenetrePrincipale = false;  // Affichage/NoSkinOnMainForm
  // Files of the program folder (relative paths such as "fonds/defaut.jpg").
  std::function<bool(const QString&)> FichierExiste = [](const QString&) { return false; };
  QString ImageFondPoste;  // the workstation's own background picture; empty: none
  // Looks and skin.
  bool Version3 = false;  // PARAM_APPLI.ROZA3
  bool Version4 = false;  // PARAM_APPLI.VRKV4
  int TypeSkin = 0;
  QString SkinFilename;   // PARAM_APPLI.SKIN_FILENAME
  bool SkinFilenameExiste = false;
  // Database and module answers.
  bool PhotosConnectees = false;
  bool Sconet = false;
  std::optional<bool> PrestationPresence;
  std::optional<bool> Retards;
  std::set<int> ServicesActifs;
  bool BoursesInactives = false;
  bool IndividuAColonneMail = false;
  std::optional<bool> QuotientBourse;
  std::optional<bool> Handkey;
  bool TableBadgeOubli = false;
  bool QuotientFamilial = false;
  bool OgilCollege = false;
  QString LibelleCafeteria = QStringLiteral("Cafétéria");
  bool PreEncaissementsActifs = false;
  int PreEncaissementsEnAttente = 0;
  bool WebCam = false;
  bool OrtValider = false;
  bool VisionX = false;      // "visionX\VXBareBones.exe" in the program folder
  bool AccesPortes = false;  // the door-access administration program is installed
  bool NoDeleteInForms = false;
  bool SuspensionInactive = false;
  bool Ogil = false;
  bool Groupes = false;
  bool ColonneBadge2 = false, Unitecnic = false;
  std::optional<bool> BornesTelecollecte, AidesParPassage, OgilCollege93;
  bool CarteJeuneOccitanie = false;
  std::optional<bool> BadgesTempo;
  bool ColonneImmatriculation = false;
  bool BoissonAdd = false;
  bool MorphoWave = false;
  // Show step.
  bool LoginsActifs = false;  // TDMLogin::LoginActif
  QString Login, Profil;
  std::array<TDroits, 11> Droits{};       // by domain
  std::array<bool, 7> Fonctions{};        // by function
  bool AucunDroitSuppression = false;
  bool GererLogins = false;  // the profile's MAJ_login
  QString CheminBase, DossierEtats, DossierScripts;
  bool Relance = false;  // restarted for a pending task
};

// What the rules decide for the window itself.
struct ChoixFenetre {
  QString JeuMenus = QStringLiteral("MainMenu1");
  bool ImageFond = true;
  QString FichierImageFond;  // relative to the program folder, or the workstation's own
  std::optional<quint32> Couleur;  // 0xRRGGBB; none: the palette's
  bool LabelConsultation = false;
  bool ControlesDeveloppeur = false;
  bool PanelDebug = false;
  bool BarreFavoris = false, FavorisImage = false;
  bool ImagesAccesRapide = false;  // ImageIndividus, ImagePassagesManuel
  bool ImageMouvementSearch = false;
  bool ImagePassagesManuel = false;
  bool BarreAccesRapide = false;
  bool BoutonEncaissements = true;
  bool BoutonPassages = true;  // "P&assages" of the quick-access bar
  bool PagesAide = false;
  bool SkinVCL = false;
  QString FichierSkin;        // with SkinVCL
  bool SkinParVersion = false;
  int VersionLook = 2;        // the skin file's version with SkinParVersion: 4, 3 or 2
  bool LecteurChequeSerie = false;
  bool EcrireAidesIndiv = false;
  bool PanneauUnique = false;
  QStringList Panneaux = QStringList(4);
  bool PoliceStatutRouge = false;
  bool SkinFormParent = false;
  bool TimerRelance = false;
};

// The creation rules, in order, on the design-time model.
ChoixFenetre AppliquerReglesCreation(const ContexteMenus& c, MenuModel& menus);
// The show rules (each time the window is shown).
void AppliquerReglesAffichage(const ContexteMenus& c, MenuModel& menus, ChoixFenetre& choix);

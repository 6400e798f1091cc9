/*
 * Works out which tabs, wallet pages, buttons and fields an individual's record screen offers, as
 * lists and sets of widget names rather than by touching widgets. LireContexteFiche gathers the
 * ini settings, database options and login rights into one context. PlanFiche turns that context
 * into the screen layout, while AppliquerDroits derives a separate plan of restrictions from the
 * rights held in the same context. The context must therefore be filled before either plan is
 * computed.
 */
#include "individuals/fiche/fiche_plan.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/texte_utf8.h"

namespace {
// Each byte is decoded as one Latin-1 character, so only plain ASCII names belong here: an
// accented name in this UTF-8 source would not match its widget. Since the target is a set, naming
// a widget twice is harmless, and the overlapping lists below rely on that.
void ajouter(QSet<QString>& ensemble, std::initializer_list<const char*> noms) {
  for (const char* n : noms) ensemble.insert(QString::fromLatin1(n));
}

// The money buttons of the Situation page.
constexpr std::initializer_list<const char*> BoutonsArgent = {
    "ButtonEncaissement", "ButtonVirement", "ButtonRemiseOrdre", "ButtonMouvements"};
}  // namespace

// Starts from the tabs and pages the settings allow, then lets each mode take some away or hide
// more. The modes are independent tests, not alternatives, so several can apply to one plan and
// their order matters.
TPlanFiche PlanFiche(const TContexteFiche& c) {
  TPlanFiche p;
  // An access-only workstation gets no scholarship tab or guardian even when scholarships are
  // managed.
  const bool boursesVisibles = c.BoursesGerees && !c.AccesSeul;

  // Guardians: "Légal 1" and "Légal 2" always; the others by their settings.
  p.Responsables = {S("Légal 1"), S("Légal 2")};
  if (boursesVisibles) p.Responsables << QStringLiteral("Bourse");
  if (c.ResponsablePrelev) p.Responsables << QStringLiteral("Prélèvements");
  if (c.ResponsablePrelev2) p.Responsables << QStringLiteral("Prélèvements 2");
  else p.Caches.insert(S("PanelRUM2"));
  p.BoursesNonGerees = !boursesVisibles;

  // Tabs of the page control.
  p.Pages << S("Situation") << S("TabSheetAcces");
  // Tabs keep the order in which they are appended, so moving one of these lines reorders the
  // tabs.
  if (c.Service(1)) p.Pages << S("TabSheetCalendrier");
  if (c.SuspensionsActives) p.Pages << S("Suspensions");
  if (boursesVisibles) p.Pages << S("Bourses");
  if (c.Service(2)) p.Pages << S("TabSheetFrais");
  p.Pages << S("Responsables") << S("Informations") << S("Historiques");

  // Wallet pages by the services in use.
  if (c.Service(1)) p.PagesPorteMonnaie << S("PageForfait") << S("PageTicket");
  if (c.Service(5)) p.PagesPorteMonnaie << S("PageCafeteria");
  if (c.Service(2)) p.PagesPorteMonnaie << S("PageProduits");
  if (c.Service(7)) p.PagesPorteMonnaie << S("PagePhotocopie");
  if (c.Service(9)) p.PagesPorteMonnaie << S("PageFoyer");
  p.PagePorteMonnaieInitiale = S("PageForfait");

  if (!c.GestionDecouvert) ajouter(p.Caches, {"LabelDecouvertForfait", "LabelDecouvertTicket", "EditDecouvertForfait",
                                              "EditDecouvertTicket"});
  if (!c.GroupesActifs) ajouter(p.Caches, {"ComboGroupe", "LabelGroupe"});
  if (!c.Service(10)) p.Caches.insert(S("ButtonRetard"));
  if (!c.Service(1)) ajouter(p.Caches, {"ButtonRemiseOrdre", "ButtonAides", "ButtonReconstatation"});
  if (!c.Debug) ajouter(p.Caches, {"EditIndivID", "PanelVerifSuspension"});
  if (!c.BadgeCartePuce) p.Caches.insert(S("DBRadioGroupTypeBadge"));
  if (!c.EnregistrementBadgesProx) p.Caches.insert(S("ButtonEnregistrerbadge"));
  if (!c.DivisionAnneePrecedente) ajouter(p.Caches, {"DBEditDivisionLastYear", "LabelDivisionLastYear"});
  p.Bandeau = c.RegimeDivisionSurBandeau;

  // School life.
  if (c.VieScolaire) {
    const TParamVieScolaire& v = c.ParamsVieScolaire;
    // Removing a tab that was never added does nothing, so there is no need to repeat the
    // conditions used above.
    p.Pages.removeAll(S("Bourses"));
    p.Pages.removeAll(S("TabSheetFrais"));
    // Only the exact value 1 keeps this tab; the fallback of 0 used when the option cannot be read
    // removes it.
    if (v.ModifInfoIndiv != 1) p.Pages.removeAll(S("Informations"));
    ajouter(p.Caches, {"ButtonMouvements", "ButtonVirement", "ButtonRemiseOrdre", "ButtonEncaissement", "ButtonAides",
                       "ButtonReconstatation", "Ajouter", "Supprimer"});
    ajouter(p.Figes, {"DBLookupRegime", "DBLStatut", "DBCheckBoxPrelevForfait", "DBRadioGroupPrelevTicket",
                      "GridPhotocopieur", "CheckBoxPrelevPhotocopieur", "RadioGroupPrepaiementPhotocopieur",
                      "ComboServiceCafet", "RadioGroupPaiementCafet"});
    if (v.NotInfosIndiv != 0) ajouter(p.Figes, {"Nom", "Prenom", "DivisionLC", "EtablissementLC"});
    if (v.NotTypePaiement != 0)
      ajouter(p.Figes, {"PageForfait", "PageTicket", "RadioGroupTypePaiementForfait", "RadioGroupTypePaiementTicket"});
    if (v.NotAcces == 1) {
      p.AccesLectureSeule = true;
      p.Caches.insert(S("ButtonNewAcces"));
    }
    // Any non-zero value freezes the tab, but only 1 also sets the read-only flag: a value of 2
    // gives a frozen tab with SuspensionsLectureSeule false.
    if (v.NotSuspension != 0) p.Figes.insert(S("Suspensions"));
    p.SuspensionsLectureSeule = v.NotSuspension == 1;
    p.BadgeEditable = v.RenumBadge == 1;
    if (v.NoFinances == 1) p.Caches.insert(S("PorteMonnaieTPC"));
    p.PopupPassages = false;
  }

  // Read-only workstation.
  if (c.ConsultationSeule) {
    ajouter(p.Caches, {"ButtonVirement", "ButtonRemiseOrdre", "ButtonEncaissement", "ButtonReconstatation", "Ajouter",
                       "Supprimer", "ButtonRetard"});
    p.PopupPassages = false;
  }
  // Tests the setting itself, not boursesVisibles, so access-only mode alone does not hide these
  // fields.
  if (!c.BoursesGerees)
    ajouter(p.Caches, {"EditBoursesForfait", "LabelBoursesForfait", "EditBoursesTicket", "LabelBoursesTicket",
                       "EditBoursesProduits", "LabelBoursesProduits"});
  if (!c.AidesGerees) p.Caches.insert(S("ButtonAides"));

  // Print version.
  if (c.VersionImpression) {
    // At most the photocopy page survives, and only if service 7 had added it; otherwise the list
    // becomes empty. This has to run before the single-service block, whose page would be filtered
    // out too.
    p.PagesPorteMonnaie.removeIf([](const QString& page) { return page != QLatin1String("PagePhotocopie"); });
    p.Pages.removeAll(S("Bourses"));
    p.Pages.removeAll(S("TabSheetFrais"));
    p.Pages.removeAll(S("Responsables"));
    ajouter(p.Caches, BoutonsArgent);
    ajouter(p.Caches, {"Ajouter", "Supprimer", "ButtonReconstatation", "ButtonAides"});
    ajouter(p.Desactives, {"IdentitePanel", "DBLookupRegime", "DivisionLC", "EtablissementLC", "DBLStatut",
                           "Suspensions", "TabSheetAcces", "EditComptePhotocopieur"});
    p.WarningsEnabled = false;
  }

  // Single-service finance.
  if (c.FinanceOneService) {
    p.UnSeulService = true;
    // Appended to whatever pages remain. With services 1 and 7 in the print version, the list ends
    // as PagePhotocopie, PageOneService.
    p.PagesPorteMonnaie << S("PageOneService");
    p.PagePorteMonnaieInitiale = S("PageOneService");
    // The per-service amounts stay visible when SousDebogueur is set. LireContexteFiche does not
    // assign that field.
    if (!c.SousDebogueur)
      ajouter(p.Caches, {"EditPayeForfait", "LabelPayeForfait", "EditPayeTicket", "LabelPayeTicket", "EditPayeCafet",
                         "LabelPayeCafet", "EditPayePhotocopie", "LabelPayePhotocopie", "EditPayeFoyer",
                         "LabelPayeFoyer", "PanelSoldeForfait", "PanelSoldeTicket", "PanelSoldeCafet",
                         "PanelSoldePhotocopie", "LabelSoldeForfait", "LabelSoldeTicket", "LabelSoldeCafet",
                         "LabelSoldePhotocopie", "LabelSoldeFoyer"});
    ajouter(p.Caches, {"LabelCreditRepas", "EditCreditRepas"});
  }

  // Access only.
  if (c.AccesSeul) {
    p.Caches.insert(S("PorteMonnaieTPC"));
    ajouter(p.Caches, {"ButtonEncaissement", "ButtonReconstatation", "ButtonAides", "ButtonVirement",
                       "ButtonRemiseOrdre", "LabelBourses"});
    p.Pages.removeAll(S("Bourses"));
    p.SansSoldes = true;
  }

  if (c.VersionSpeciale1) ajouter(p.Caches, {"Modifier", "Supprimer"});
  // The copy button only beside a visible "Ajouter".
  if (p.Caches.contains(S("Ajouter")) || !c.CopieIndividu) p.Caches.insert(S("ButtonCopier"));
  return p;
}

// The index into the rights is the domain number used by LireContexteFiche. Without active logins
// the default plan is returned and no right is examined.
TPlanDroits AppliquerDroits(const TContexteFiche& c) {
  TPlanDroits d;
  if (!c.LoginsActifs) return d;
  const auto& droits = c.Droits;
  if (!droits[3].Modifier) {
    ajouter(d.Desactives, {"Nom", "Prenom", "DBLStatut", "EtablissementLC", "ButtonReconstatation", "ButtonAides",
                           "TabSheetFrais", "FrameResponsable_Legal1", "FrameResponsable_Legal2",
                           "FrameResponsable_Bourse", "FrameResponsable_Prelevements",
                           "FrameResponsable_Prelevements2", "Informations", "FrameSuspension", "FrameCalendrier",
                           "TabSheetAcces", "PanelQuotientForfait", "PanelQuotientTicket", "ButtonEnregistrerbadge",
                           "PageForfait", "PageTicket", "PageCafeteria", "PageProduits", "PagePhotocopie"});
    ajouter(d.Caches, {"CheckBoxAfficherPass", "ButtonLoginVRK"});
    // Computed only when domain 3 cannot be modified: one modifiable domain among 10, 8, 4 and 5
    // is enough. With only domain 4 granted, the flag is true and DivisionLC stays out of the
    // disabled set.
    d.MontrerModifier = droits[10].Modifier || droits[8].Modifier || droits[4].Modifier || droits[5].Modifier;
  }
  // ButtonEnregistrerbadge is also in the domain 3 list, so it needs both rights, whereas BadgeE
  // depends on domain 10 alone.
  if (!droits[10].Modifier) ajouter(d.Desactives, {"BadgeE", "ButtonEnregistrerbadge"});
  if (!droits[6].Modifier) d.Desactives.insert(S("BoursesFrame"));
  if (!droits[1].Ajouter) ajouter(d.Caches, {"ButtonEncaissement", "ButtonVirement", "ButtonMouvements"});
  if (!droits[2].Ajouter) d.Caches.insert(S("ButtonRemiseOrdre"));
  // No right at all on domain 8 hides the group selector; lacking only the right to modify leaves
  // it visible but disabled.
  if (droits[8].Aucun) ajouter(d.Caches, {"ComboGroupe", "LabelGroupe"});
  if (!droits[8].Modifier) d.Desactives.insert(S("ComboGroupe"));
  if (!c.DroitPassagesManuels) d.PopupPassages = false;
  if (!droits[4].Modifier) d.Desactives.insert(S("DivisionLC"));
  if (!droits[5].Modifier) d.Desactives.insert(S("DBLookupRegime"));
  return d;
}

namespace {
// Returns the first column of the first row, or the default when there is no row, the value is
// null or a std::exception is thrown. Callers cannot tell a failed query from an unset option, so
// each default must be an acceptable setting.
int lireEntier(TZylClientDataSet& q, const QString& sql, int defaut) {
  try {
    q.OpenSQL(sql);
    const int v = q.IsEmpty() || q.Fields(0).IsNull() ? defaut : q.Fields(0).AsInteger();
    q.Close();
    return v;
  } catch (const std::exception&) {
    // Closes the dataset on the failure path as well, because the same one serves the next option.
    q.Close();
    return defaut;
  }
}
}  // namespace

// Runs its queries one after another on the caller's dataset, whose previous result is lost. The
// login may be null.
TContexteFiche LireContexteFiche(TZylClientDataSet& q, const TVarnokeCSv2Ini& ini, const QList<int>& services,
                                 const TDMLogin* login) {
  TContexteFiche c;
  c.Debug = ini.debug;
  c.VieScolaire = ini.VieScolaire();
  c.VersionImpression = ini.VRKPrintVersion;
  c.AccesSeul = ini.sAs;
  c.ConsultationSeule = ini.ConsultationSeule;
  c.VersionSpeciale1 = ini.versionSpecial1;
  c.BadgeCartePuce = ini.BadgeCartePuce;
  c.EnregistrementBadgesProx = ini.EnregistrementBadgesProx == 1;
  c.Services = services;
  const auto lire = [&](const char* sql, int defaut) { return lireEntier(q, QString::fromLatin1(sql), defaut); };
  c.GestionDecouvert = lire("select GESTION_DECOUVERT from PARAM_APPLI", 0) == 1;
  // The column stores the negative, so the result is inverted: a missing value falls back to 0 and
  // means managed.
  c.BoursesGerees = lire("select BOURSE_NOT_ACTIF from PARAM_APPLI", 0) != 1;
  c.AidesGerees = lire("select AIDES_NOT_ACTIF from PARAM_APPLI", 0) != 1;
  // Stricter than the two tests above: a stored 2 turns suspensions off, while the same value
  // would leave scholarships and aids on.
  c.SuspensionsActives = lire("select SUSPENSION_NOT_ACTIF from PARAM_APPLI", 0) == 0;
  c.CopieIndividu = lire("select COPYINDIVIDU_DISPLAY from PARAM_APPLI", 0) == 1;
  c.ResponsablePrelev = lire("select RESPONSABLE_PRELEV from PARAMETRES_GENERAUX", 0) == 1;
  c.ResponsablePrelev2 = lire("select RESPONSABLE_PRELEV2 from PARAMETRES_GENERAUX", 0) == 1;
  c.FinanceOneService = lire("select FINANCE_ONE_SERVICE from PARAMETRES_GENERAUX", 0) == 1;
  c.RegimeDivisionSurBandeau = lire("select first 1 REGIMEDIVISIONSURBANDEAU from MODULE_OPTIONS", 0) == 1;
  // Here the default is 1, so last year's division is shown unless a 0 is actually stored.
  c.DivisionAnneePrecedente = lire("select first 1 DIVISIONANNEEPRECEDENTE from MODULE_OPTIONS", 1) != 0;
  c.GroupesActifs = lire("select count(*) from GROUPE", 0) > 0;
  // PlanFiche consults these options only in school-life mode, so other workstations skip the
  // seven queries.
  if (c.VieScolaire) {
    TParamVieScolaire& v = c.ParamsVieScolaire;
    v.NotInfosIndiv = lire("select first 1 NOT_INFOS_INDIV from PARAM_VIE_SCOLAIRE", 0);
    v.NotTypePaiement = lire("select first 1 NOT_TYPE_PAIEMENT from PARAM_VIE_SCOLAIRE", 0);
    v.ModifInfoIndiv = lire("select first 1 MODIF_INFO_INDIV from PARAM_VIE_SCOLAIRE", 0);
    v.NotAcces = lire("select first 1 NOT_ACCES from PARAM_VIE_SCOLAIRE", 0);
    v.NotSuspension = lire("select first 1 NOT_SUSPENSION from PARAM_VIE_SCOLAIRE", 0);
    v.RenumBadge = lire("select first 1 RENUMBADGE from PARAM_VIE_SCOLAIRE", 0);
    v.NoFinances = lire("select first 1 NO_FINANCES from PARAM_VIE_SCOLAIRE", 0);
  }
  // With no login, the rights and LoginsActifs keep the values the context was created with.
  if (login) {
    c.LoginsActifs = login->LoginActif();
    // Covers domains 0 to 10 inclusive; AppliquerDroits reads up to index 10, so a higher domain
    // used there needs this bound raised and room in Droits.
    for (int d = 0; d <= 10; ++d) c.Droits[std::size_t(d)] = login->GetDroitsDomaine(quint8(d));
    c.DroitPassagesManuels = login->GetDroitFonction(6);
  }
  return c;
}

// True as soon as one individual has a non-null dossier. A query failing with a std::exception
// gives the same answer as none found.
bool DossiersNumerotes(TZylClientDataSet& requete) {
  try {
    return requete.GetSQLInteger(S("select count(*) from individu where dossier is not null ")) > 0;
  } catch (const std::exception&) {
    return false;
  }
}

#pragma once
// The shape of the individual's file from what the workstation, the
// database and the profile say: which pages and tabs show, which controls
// are hidden, disabled or frozen (tag -10, never enabled by the edit state),
// and what the rights take away. Pure: the form reads the context once
// (LireContexteFiche) and applies the plan; the tests give contexts by hand.
//
//   TContexteFiche c = LireContexteFiche(ds, ini, services, login);
//   TPlanFiche plan = PlanFiche(c);
//   plan.Pages;                       // {"Situation", "TabSheetAcces", ...}
//   plan.Caches.contains("ButtonAides");
//   TPlanDroits droits = AppliquerDroits(c, /*editing*/ false);
#include "app/session/dm_login.h"
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>

class TVarnokeCSv2Ini;
class TZylClientDataSet;

// PARAM_VIE_SCOLAIRE, as the school-life workstation reads it.
struct TParamVieScolaire {
  int NotInfosIndiv = 0;
  int NotTypePaiement = 0;
  int ModifInfoIndiv = 0;
  int NotAcces = 0;
  int NotSuspension = 0;
  int RenumBadge = 0;
  int NoFinances = 0;
};

struct TContexteFiche {
  // ------------------------------------------------------------ workstation
  bool Debug = false;             // General/debug
  bool VieScolaire = false;       // the per-user flag "VieScolaire"
  bool VersionImpression = false; // General/VRKPrintVersion
  bool AccesSeul = false;         // General/sAs
  bool ConsultationSeule = false; // Options/ConsultationSeule
  bool VersionSpeciale1 = false;  // Options/versionSpecial1
  bool BadgeCartePuce = false;    // CartePuce/BadgeCartePuce
  bool EnregistrementBadgesProx = false;
  bool SousDebogueur = false;
  // ------------------------------------------------------------ database
  bool GestionDecouvert = false;      // PARAM_APPLI.GESTION_DECOUVERT = 1
  bool BoursesGerees = true;          // PARAM_APPLI.BOURSE_NOT_ACTIF is not 1
  bool AidesGerees = true;            // PARAM_APPLI.AIDES_NOT_ACTIF is not 1
  bool SuspensionsActives = true;     // PARAM_APPLI.SUSPENSION_NOT_ACTIF missing or 0
  bool CopieIndividu = false;         // PARAM_APPLI.COPYINDIVIDU_DISPLAY = 1
  bool ResponsablePrelev = false;     // PARAMETRES_GENERAUX.RESPONSABLE_PRELEV = 1
  bool ResponsablePrelev2 = false;    // PARAMETRES_GENERAUX.RESPONSABLE_PRELEV2 = 1
  bool FinanceOneService = false;     // PARAMETRES_GENERAUX.FINANCE_ONE_SERVICE = 1
  bool RegimeDivisionSurBandeau = false;  // MODULE_OPTIONS
  bool DivisionAnneePrecedente = true;    // MODULE_OPTIONS (0 hides)
  bool GroupesActifs = false;
  TParamVieScolaire ParamsVieScolaire;
  QList<int> Services;  // the services in use
  // ------------------------------------------------------------ rights
  bool LoginsActifs = false;
  // By domain 0..10 (3 fiche_indiv, 1 encaissement, 2 RO, 4 division,
  // 5 regime, 6 bourses, 8 groupe, 10 badges).
  std::array<TDroits, 11> Droits{};
  bool DroitPassagesManuels = true;  // function right 6

  bool Service(int s) const { return Services.contains(s); }
};

struct TPlanFiche {
  // Tabs of InformationTPC, in their order.
  QStringList Pages;
  // Wallet pages the services allow (the wallets' flags choose among them).
  QStringList PagesPorteMonnaie;
  QString PagePorteMonnaieInitiale;
  // Guardian tabs, in their order.
  QStringList Responsables;
  QSet<QString> Caches;
  // Tag -10: never enabled by the edit state.
  QSet<QString> Figes;
  // Disabled whatever the state (the print version's banner and combos).
  QSet<QString> Desactives;
  bool WarningsEnabled = true;
  bool UnSeulService = false;
  bool PopupPassages = true;
  bool AccesLectureSeule = false;      // the access plan stays read-only
  bool SuspensionsLectureSeule = false;
  bool SansSoldes = false;             // balances, products, wallet settings neither loaded nor saved
  bool BoursesNonGerees = false;       // the panel "Bourses non gérées" fills the scholarship guardian page
  bool Bandeau = false;                // division and regime on the banner
  bool BadgeEditable = true;           // the badge edit follows the edit state
};

TPlanFiche PlanFiche(const TContexteFiche& contexte);

struct TPlanDroits {
  QSet<QString> Desactives;
  QSet<QString> Caches;
  // The "Modifier" the base form hid comes back.
  bool MontrerModifier = false;
  bool PopupPassages = true;
};

// Applied after the base form's rights, only when logins are enforced
// (otherwise an empty plan), and again at each change of the edit state.
TPlanDroits AppliquerDroits(const TContexteFiche& contexte);

// The context of this workstation, database and login (errors reading an
// optional table or column keep the default).
TContexteFiche LireContexteFiche(TZylClientDataSet& requete, const TVarnokeCSv2Ini& ini, const QList<int>& services,
                                 const TDMLogin* login);
// The school numbers its files: some individual has a DOSSIER (false when
// it cannot be read). The file shows the field then.
bool DossiersNumerotes(TZylClientDataSet& requete);

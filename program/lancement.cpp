#include "program/lancement.h"
#include "foundation/ui/help_browser_window.h"
#include "foundation/data/dataset_attachment.h"
#include "platform/base/message_exception.h"
#include "platform/db/colonne_existe.h"
#include "reports/individuals/liste_individus_forms.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "access/calendrier_acces.h"
#include "admin/data_mod_module.h"
#include "admin/fenetres_admin.h"
#include "admin/lancer_vrk.h"
#include "exchange/import_sconet_col_title_form.h"
#include "exchange/export_ogil_form.h"
#include "aids/bourse_dm.h"
#include "aids/quotient_familial_aide.h"
#include "aids/quotient_familial_params.h"
#include "app/client_main.h"
#include "program/commandes_modules.h"
#include "banking/bic_data_module.h"
#include "banking/prelevements_sepa.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "app/data/reglages_menus.h"
#include "program/entrees_exterieures.h"
#include "program/menu_commandes.h"
#include "app/session/dm_login.h"
#include "app/session/etab_selected.h"
#include "app/session/form_pass.h"
#include "app/session/installation_settings.h"
#include "app/session/form_zyl_password.h"
#include "app/session/verification_zyl_password.h"
#include "app/session/login_form.h"
#include "app/session/old_db_connect_list_form.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "app/termination_signals.h"
#include "finance/calcul_soldes.h"
#include "finance/lecteur_cheque_visionx.h"
#include "finance/cdm_monnaie.h"
#include "finance/cheque.h"
#include "foundation/common/constants.h"
#include "foundation/common/messages.h"
#include "foundation/common/workstation.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/help.h"
#include "foundation/data/logger.h"
#include "foundation/data/parameters.h"
#include "foundation/data/pourcentages_hors_limites.h"
#include "foundation/data/regles_arrondi.h"
#include "foundation/data/reglages_lisibles.h"
#include "platform/base/user_interaction.h"
#include "foundation/data/reglage_iban.h"
#include "foundation/data/server_rdm.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/ui/infos_prog.h"
#include "foundation/ui/get_valeur_form.h"
#include "foundation/ui/param_base_form.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "foundation/common/files_folders.h"
#include "foundation/common/run_process.h"
#include <QtWidgets/QFileDialog>
#include "foundation/ui/progress_form.h"
#include <QtWidgets/QApplication>
#include "individuals/fenetres_individus.h"
#include "banking/fenetres_bancaires.h"
#include "finance/fenetres_financieres.h"
#include "terminals/fenetres_terminaux.h"
#include "letters/fenetres_courrier.h"
#include "aids/fenetres_aides.h"
#include "aids/quotient/quotient_familiale_form.h"
#include "access/fenetres_acces.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/photos/webcam_control.h"
#include "letters/lettres_dm.h"
#include "platform/base/errors.h"
#include "platform/base/sql_quote.h"
#include "platform/data/db_connection.h"
#include "platform/data/sql_connection.h"
#include "platform/db/attachment.h"
#include "platform/db/schema_runner.h"
#include "reports/dm.h"
#include "reports/script_sql.h"
#include "terminals/badge.h"
#include "terminals/badges/unicite_badges.h"
#include "terminals/devices/morpho_users.h"
#include "terminals/devices/lecteur_etat_form.h"
#include "terminals/terminal_tables.h"
#include "reports/fenetres_rapports.h"
#include "reports/framework/fenetres_etats.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtWidgets/QMessageBox>
#include <csignal>
#include <unistd.h>

namespace {

template <class T>
ObjetDemarrage garder(T* objet) {
  return std::shared_ptr<void>(objet, [](void* p) { delete static_cast<T*>(p); });
}

bool sansSurveillance() { return !qEnvironmentVariableIsEmpty("VARNOKE_EXIT_AFTER_START"); }

// How this program upgrades a database: the rights to the configured
// accounts, and its own steps beside the scripts (the passwords still in
// clear hashed).
Schema::UpgradeOptions miseAJour(const TVarnokeCSv2Ini& ini) {
  Schema::UpgradeOptions upgrade;
  upgrade.accounts = ini.GetDatabaseAccounts();
  upgrade.steps[VersionMotsDePasseHaches] = [](Attachment& base) { HacherMotsDePasseEnClair(base); };
  return upgrade;
}

// The configured local database is made from the schema, on the first
// start, before the server module connects; an older one is brought up to
// date through the owner's attachment, the module's own attachments closed
// meanwhile.
// A database the settings file names is made again only once the user
// says so: it may have been renamed, or sit on a share not mounted now.
void creerBaseLocaleAbsente(const TVarnokeCSv2Ini& ini, bool nommee,
                            const std::function<bool(const QString&)>& demander) {
  const ConnectionOptions options = ini.GetConnectionOptions();
  if (ConnectionString::NamesServer(options.database) || QFileInfo::exists(options.database)) return;
  if (nommee &&
      !demander(QStringLiteral("La base de données %1, indiquée dans le fichier de paramètres %2, n'existe pas : "
                               "elle a pu être renommée ou déplacée, ou le partage qui la porte n'est pas monté."
                               "\r\rCréer une base vide à cet emplacement ?")
                    .arg(options.database, ini.IniFilePath())))
    throw Error(QStringLiteral("La base de données %1 n'existe pas ; aucune base n'a été créée. Vérifiez le paramètre "
                               "BaseName du fichier %2, ou montez le partage qui porte la base, puis relancez VarnokeCS.")
                    .arg(options.database, ini.IniFilePath()));
  QDir().mkpath(QFileInfo(options.database).absolutePath());
  ConnectionOptions owner;
  owner.database = options.database;
  Schema::createDatabase(owner, miseAJour(ini))->detach();
}

// What the upgrade found to tell is returned, for the application log once
// the main window has opened it.
QStringList mettreSchemaAJour(TServeurRDM& serveur) {
  TVarnokeCSv2Ini& ini = serveur.Ini();
  if (Schema::databaseVersion(serveur.Database()->attachment()) >= Schema::latestVersion()) return {};
  const ConnectionOptions options = ini.GetConnectionOptions();
  ConnectionOptions owner;
  owner.database = options.database;
  if (ConnectionString::NamesServer(options.database)) {
    owner.user = ini.DBAUserName;
    owner.password = ini.DBAPassword;
  }
  serveur.Disconnect();
  std::unique_ptr<Attachment> admin = Attachment::attach(owner);
  const Schema::UpgradeOptions upgrade = miseAJour(ini);
  Schema::upgradeDatabase(*admin, upgrade);
  JournaliserPourcentagesHorsLimites(*admin);
  QStringList notes = DoublonsBadges(*admin);
  admin->detach();
  // The databases beside it follow its rights: "Requête" may be pointed at
  // them on the reading account. One out of reach is told in the log; the
  // select window refuses it until its rights are right.
  const QStringList echecs = Schema::grantAllOn(
      owner, {TDataModPhotos::CheminBasePhotos(ini), ini.GetReportsDatabase(), ini.GetLettersDatabase()},
      upgrade.accounts);
  for (const QString& e : echecs) notes << QStringLiteral("Droits non mis à jour sur ") + e;
  serveur.ConnectDatabase();
  return notes;
}

// An archive consulted is read as it is: never upgraded, since it may be a
// closing other workstations consult (or hold open) and its version is part
// of what it records. One this program cannot read is refused.
bool verifierArchive(TServeurRDM& serveur) {
  const int version = Schema::databaseVersion(serveur.Database()->attachment());
  if (version <= 0 || version > Schema::latestVersion()) {
    AfficheMessage(QStringLiteral("Base d'archive illisible par ce programme (version %1, versions 1 à %2 lues) : "
                                  "consultation impossible")
                       .arg(version)
                       .arg(Schema::latestVersion()));
    return false;
  }
  if (version < Schema::latestVersion())
    AfficheMessage(QStringLiteral("Base d'archive d'une version antérieure : consultation en lecture seulement"));
  return true;
}

// The pending task of a restart, as the menu entry that runs it.
QString menuRelance(TRelanceAction action) {
  switch (action) {
    case relance_cloture_A: return QStringLiteral("Clotreannuelle1");
    case relance_cloture_T: return QStringLiteral("Clturetrimestrielle1");
    case relance_bourses: return QStringLiteral("Paiementdesbourses1");
    case relance_noAction: break;
  }
  return QString();
}

// What the menu rules read, gathered once from the settings and the modules.
ContexteMenus rassemblerContexte(const StartOptions& options, TVarnokeCSv2Ini& ini, bool consultationEtats,
                                 bool ancienneBase, const QString& dossierProgramme) {
  ContexteMenus c;
  c.Tele = options.Tele;
  c.Debug = ini.debug;
  c.DebogueurActif = IsDebogueurActif();
  c.CafeteriaMode = ini.CafeteriaMode;
  c.VersionSpecial1 = ini.versionSpecial1;
  c.VRKPrintVersion = ini.VRKPrintVersion;
  c.AccesSeul = ini.sAs;
  c.ConsultationSeule = ini.ConsultationSeule;
  c.ConsultationEtats = consultationEtats;
  c.ConsultationAncienneBase = ancienneBase;
  c.FichierExiste = [dossierProgramme](const QString& f) { return QFileInfo::exists(QDir(dossierProgramme).filePath(f)); };
  c.CheminBase = ini.GetConnectionString();
  c.ImportCorbelin = ini.ImportCorbelin;
  c.ExportCorbelin = ini.ExportCorbelin;
  c.LecteurChequeComConnecte = ini.LecteurChequeComConnected == 1;
  c.LecteurChequeComNum = ini.LecteurChequeComNum;
  c.LecteurChequeMagtekUSB = ini.LecteurChequeMagtekUSB == 1;
  c.EnregistrementBadgesProx = ini.EnregistrementBadgesProx == 1;
  c.DossierEtats = ini.DebugEtatPath;
  c.DossierScripts = ini.DebugScriptPath;
  c.VisionX = VisionXInstalle(dossierProgramme);
  c.AccesPortes = !ProgrammePortesInstalle(WorkstationPaths::DefaultInstallFolder()).isEmpty();
  // The key is written empty when missing, for the user to find it.
  c.PanelDebug = ini.ReadStringOrDefault(QStringLiteral("Debug"), QStringLiteral("PanelDebug"), QString()) ==
                 QLatin1String("1");
  c.BoutonsAccesRapide = ini.BoutonsAccesRapide;
  c.PasDeSkinFenetrePrincipale = ini.NoSkinOnMainForm;
  c.ImageFondPoste = ini.GetBackgroundImage();
  c.PreEncaissementsActifs = TPreEncaissementDM::IsActif();
  if (c.PreEncaissementsActifs) {
    try {
      c.PreEncaissementsEnAttente = GetPreEncaissementDM()->NbPreEncaissements();
    } catch (const std::exception& e) {
      TraceDebug(MessageException(e));
    }
  }
  c.WebCam = TWebCamControl::WebCamScannerActive();
  LireReglagesMenus(c, cdm(), GetParameters(), dossierProgramme);
  if (Tcdm* m = cdm()) {
    c.TableBadgeOubli = TbadgeOubli::TableExiste(m->SelectCDS);
    c.BornesTelecollecte = TelecollecteActive(&m->SelectCDS);
  }
  const TQuotientfamilialParams& qf = TQuotientfamilialParams::Instance();
  c.Ogil = qf.UseOGIL;
  c.OgilCollege = qf.OgilUseCollege == 1;
  c.AidesParPassage = TQuotientfamilialParams::UseAideParPassage();
  if (TCDMMonnaie* monnaie = CDMMonnaie()) {
    for (int s : monnaie->Services) c.ServicesActifs.insert(s);
    c.QuotientFamilial = monnaie->UseQuotientFamilial();
  }
  if (TParameters* p = GetParameters()) c.Unitecnic = ExportUnitecnicActif(*p);
  c.PhotosConnectees = DataModPhotosConnecte();
  c.MorphoWave = TMorphoUsers::IsActif();
  c.LibelleCafeteria = LibelleCafeteria();
  if (DMLogin && DMLogin->LoginActif()) {
    c.LoginsActifs = true;
    c.Login = DMLogin->LoginCourant();
    if (const Field* f = DMLogin->CDSUser.FindField(QStringLiteral("DESIGNATION"))) c.Profil = f->AsString();
    for (quint8 d = 0; d < c.Droits.size(); ++d) c.Droits[d] = DMLogin->GetDroitsDomaine(d);
    for (quint8 f = 0; f < c.Fonctions.size(); ++f) c.Fonctions[f] = DMLogin->GetDroitFonction(f);
    c.AucunDroitSuppression = DMLogin->AucunDroitSuppression();
    c.GererLogins = DMLogin->PeutGererLogins();
  }
  c.Relance = TLancerVRKv2::GetActionRelance() != relance_noAction;
  return c;
}

// What the start-up steps share: the switches, the workstation settings,
// the server module and the main window as they come.
struct Lancement {
  Lancement(QApplication& application, const QStringList& arguments, const OptionsLancement& options)
      : app(application),
        lancement(options),
        demarrage(StartOptions::Parse(arguments)),
        automatique(demarrage.ExportOgilAutomatique()),
        dossierProgramme(options.DossierProgramme.isEmpty() ? QCoreApplication::applicationDirPath()
                                                            : options.DossierProgramme) {}

  QApplication& app;
  const OptionsLancement& lancement;
  const StartOptions demarrage;
  // "repas" / "eleves": the OGIL export alone, unattended (no chooser, no
  // login, no main window, no dialog); the exit code is the window's.
  const bool automatique;
  int codeAutomatique = 0;
  const QString dossierProgramme;
  TVarnokeCSv2Ini* ini = nullptr;
  TServeurRDM* serveur = nullptr;
  TFClientMain* fenetre = nullptr;
  bool consultationEtats = false;
  // A database the chooser gave (switch "old", or after a failed
  // connection): never created, only the configured one is.
  bool baseChoisie = false;
  // The settings file names the database (not a first start).
  bool baseNommee = false;
  bool consultationArchive = false;
  // What the database's upgrade told, logged once the log is open.
  QStringList notesMiseAJour;
  // Dropped by "Consultation anciennes bases" before the program starts again.
  std::shared_ptr<InstanceUnique> verrouPris;
};

// One copy of the program, and how it talks before its windows exist.
void etapesInstance(HooksDemarrage& h, Lancement& l) {
  h.PlusieursInstances = [&l] {
    // A scheduled run goes on beside an open program.
    if (l.automatique) return true;
    try {
      TVarnokeCSv2Ini lu(nullptr, QString(), true, TVarnokeCSv2Ini::MissingFile::Create);
      return lu.debug || lu.MultiVarnokeCSv2;
    } catch (const std::exception&) {
      return false;
    }
  };
  h.PrendreVerrou = [&l] {
    auto verrou = l.lancement.DossierVerrou.isEmpty() ? std::make_shared<InstanceUnique>()
                                                       : std::make_shared<InstanceUnique>(l.lancement.DossierVerrou);
    if (!verrou->Prendre()) return std::shared_ptr<void>();
    l.verrouPris = verrou;
    return std::static_pointer_cast<void>(verrou);
  };
  h.MessageSysteme = [automatique = l.automatique](const QString& m, const QString& t) {
    if (sansSurveillance() || automatique) qCritical("%s", qPrintable(t + QStringLiteral(" ") + m));
    else QMessageBox::warning(nullptr, t, m);
  };
  h.Progression = [](const QString& texte) {
    if (sansSurveillance()) return;
    if (texte.isEmpty()) TFProgress::CloseProgress();
    else TFProgress::ShowWait(texte);
  };
}

// The workstation settings and the diagnostic log.
void etapesReglages(HooksDemarrage& h, Lancement& l) {
  h.CreerReglages = [&l] {
    // Nothing is opened or made from settings that cannot be read, and the
    // file is left as found.
    const QString rien = QStringLiteral("\r\rAucune base n'a été ouverte ni créée : corrigez ce fichier ou "
                                        "supprimez-le, puis relancez VarnokeCS.");
    std::unique_ptr<TVarnokeCSv2Ini> ini;
    try {
      ini = std::make_unique<TVarnokeCSv2Ini>(nullptr, QString(), false, TVarnokeCSv2Ini::MissingFile::Create);
    } catch (const Error& e) {
      throw Error(e.message() + rien);
    }
    if (const QString raison = ReglagesIllisibles(*ini); !raison.isEmpty()) {
      ini->NoSave = true;
      throw Error(raison + rien);
    }
    l.baseNommee = ReglagesNommentLaBase(*ini);
    l.ini = ini.release();
    SetGlobalIni(l.ini);
    return std::shared_ptr<void>(l.ini, [](void* p) {
      SetGlobalIni(nullptr);
      delete static_cast<TVarnokeCSv2Ini*>(p);
    });
  };
  h.AppliquerDebug = [&l](bool debug) { l.ini->debug = debug; };
  h.CreerJournalDiagnostic = [&l]() -> ObjetDemarrage {
    if (!l.ini->debugLog || DiagnosticLog()) return nullptr;
    auto* log = new TLogger(nullptr);
    log->Write(QStringLiteral("ouverture ROZa3 en cours ..."));
    SetDiagnosticLog(log);
    return std::shared_ptr<void>(log, [](void* p) {
      SetDiagnosticLog(nullptr);
      delete static_cast<TLogger*>(p);
    });
  };
  h.SansVRKPrint = [&l] { l.ini->VRKPrintVersion = false; };
}

// A question at start-up, "non" preselected; a scheduled run answers no.
std::function<bool(const QString&)> demanderOuiNon(const Lancement& l) {
  return [automatique = l.automatique](const QString& q) { return !automatique && DemandeOuiNon(q, false); };
}

// The database: chosen, created, connected, brought up to date.
void etapesBase(HooksDemarrage& h, Lancement& l) {
  h.ChoisirBase = [&l](bool pageLocale) {
    ChoixBaseDemarrage choix;
    if (l.automatique) return choix;  // the configured database or nothing
    TOldDbConnectListForm form(*l.ini);
    if (pageLocale) form.OuvrirPage(3);
    if (form.exec() != ModalResult::mrOk) return choix;
    choix.Ok = true;
    l.baseChoisie = true;
    choix.Connexion = form.ConnectionChoisie();
    choix.EtatsSeulement = form.Visualisation() == 0;
    l.ini->SetDBConnect(choix.Connexion);
    return choix;
  };
  h.ConsultationChoisie = [&l](bool seule, bool etats) {
    // For this run only: never written back.
    l.ini->ConsultationSeule = seule;
    l.consultationArchive = true;
    l.consultationEtats = etats;
    SetConsultationEtatsSeuls(etats);
  };
  h.CreerServeur = [&l] {
    // Debug mode: the server module asks for the connection before its first one.
    if (l.lancement.DialogueConnexionDebug && !l.automatique && !sansSurveillance())
      TFParamBase::RegisterAsConnectionDialog(l.dossierProgramme);
    else
      SetConnectionDialog(nullptr);
    if (!l.baseChoisie) creerBaseLocaleAbsente(*l.ini, l.baseNommee, demanderOuiNon(l));
    l.serveur = new TServeurRDM(nullptr);
    return garder(l.serveur);
  };
  h.ServeurConnecte = [&l] { return l.serveur->Connected(); };
  h.ConnexionAbandonnee = [&l] { return l.serveur->ConnectionCancelled(); };
  h.Reconnecter = [&l] {
    l.serveur->ConnectDatabase();
    return l.serveur->Connected();
  };
  h.DemanderOuiNon = demanderOuiNon(l);
  h.MettreSchemaAJour = [&l] {
    if (l.consultationArchive) return verifierArchive(*l.serveur);
    l.notesMiseAJour = mettreSchemaAJour(*l.serveur);
    return true;
  };
}

// The login, then the modules of the session.
void etapesSession(HooksDemarrage& h, Lancement& l) {
  h.CreerLogin = [] {
    InstallerFenetreLogin();
    DMLogin = new TDMLogin();
    return std::shared_ptr<void>(DMLogin, [](void* p) {
      if (DMLogin == p) DMLogin = nullptr;
      delete static_cast<TDMLogin*>(p);
    });
  };
  h.LoginActif = [automatique = l.automatique] { return !automatique && DMLogin->LoginActif(); };
  h.Identifier = [] { return DMLogin->Identifier(); };
  h.ModulesSession = {
      {QStringLiteral("TEtabSelected"),
       [&l] {
         // Published before the modules whose lists it filters; it clears
         // the global itself when freed.
         auto* etab = new TEtabSelected(nullptr, l.serveur->NewClientDataSet(nullptr), l.ini);
         EtabSelected = etab;
         return garder(etab);
       }},
      // The program's one parameter store, freed with the others.
      {QStringLiteral("TParameters"), [] { return garder(&EnsureParameters()); }},
      {QStringLiteral("ReglesArrondi"), [&l] { ChargerReglesArrondi(EnsureParameters(), *l.ini); return ObjetDemarrage(); }},
      // Bank details as IBAN or as RIB, for the whole run.
      {QStringLiteral("ModeIBAN"), [] { ChargerModeIBAN(EnsureParameters()); return ObjetDemarrage(); }},
      {QStringLiteral("LoadDatabaseSettings"),
       [&l] {
         l.ini->LoadDatabaseSettings();
         return ObjetDemarrage();
       }},
      // The badge validation tables, on the program's connection, once.
      {QStringLiteral("InitGlobal"),
       [] {
         tValidBadge::InitGlobal(GetGlobalConnectionObject(), false);
         return ObjetDemarrage();
       }},
  };
}

// The shared data modules, the reports database, the balances engine and
// the bank codes.
void etapesModules(HooksDemarrage& h, Lancement& l) {
  h.ModulesDonnees = {
      {QStringLiteral("TDataModModule"), [] { return garder(new TDataModModule(nullptr)); }},
      {QStringLiteral("TDataModCalendrierAcces"), [] { return garder(new TDataModCalendrierAcces(nullptr)); }},
      {QStringLiteral("TCDMMonnaie"), [] { return garder(new TCDMMonnaie(nullptr)); }},
      {QStringLiteral("TBourseDM"), [] { return garder(new TBourseDM(nullptr)); }},
      {QStringLiteral("TCDM2"),
       [&l] {
         static TVerificationZylPasswordDialogue verification;
         SetVerificationZylPassword(&verification);
         Tcdm::SetListeSecondModule([] { return CDM2() ? &CDM2()->ListeReferences2 : nullptr; });
         return garder(new TCDM2(nullptr, l.serveur));
       }},
      {QStringLiteral("Tcdm"),
       [] {
         Tcdm::SetDemandeFin([] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });
         return garder(new Tcdm(nullptr));
       }},
      {QStringLiteral("TLettresDM"), [] { return garder(new TLettresDM(nullptr)); }},
      {QStringLiteral("TDM"), [] { return garder(new TDM(nullptr)); }},
      {QStringLiteral("TDateModuleScriptSQL"), [] { return garder(new TDateModuleScriptSQL(nullptr)); }},
      {QStringLiteral("TDataModEtat"), [] { return garder(new TDataModEtat(nullptr)); }},
  };
  h.ConnecterBaseEtats = [] {
    if (DataModEtat()) DataModEtat()->ConnecterBaseEtats(true, true);
  };
  h.CreerCalculSoldes = [&l] {
    if (l.automatique) return ObjetDemarrage();
    auto* soldes = new TCalculSoldes(l.fenetre);
    soldes->SetBourseDM(BourseDM());
    soldes->SetCDMMonnaie(CDMMonnaie());
    SetCalculSoldes(soldes);
    return ObjetDemarrage();  // freed with the main window
  };
  h.CreerBIC = [] { return BIC_DataModule() ? ObjetDemarrage() : garder(new TBIC_DataModule(nullptr)); };
}

// The unattended OGIL export in place of the main window.
ObjetDemarrage ouvrirExportAutomatique(Lancement& l) {
  // Unattended, started by the installation's scheduler: no one logs in
  // (h.LoginActif), and the data layer's guard lets the run write what an
  // override run writes (its files' counters, its transfers' log).
  if (DMLogin) DMLogin->OuvrirSessionDerogatoire();
  EnregistrerFenetresEchanges();
  auto* f = new TFormOGILExport(nullptr);
  f->Repas = l.demarrage.Repas;
  f->Eleves = l.demarrage.Eleves;
  f->Debug = l.demarrage.Debug.value_or(false);
  f->AssurerCreation();
  QObject::connect(f, &QDialog::finished, f, [f, &l] {
    l.codeAutomatique = f->CodeSortie();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  });
  f->show();
  return garder(f);
}

// One registration per subsystem (each declared in its windows library),
// the individuals' first: the later subsystems fill the hooks of the
// individual's file.
void enregistrerFenetres() {
  EnregistrerFenetresIndividus();
  EnregistrerFenetresBancaires();
  EnregistrerFenetresFinancieres();
  EnregistrerFenetresTerminaux();
  EnregistrerFenetresCourrier();
  EnregistrerFenetresAides();
  EnregistrerFenetresEtats();
  // The general list marks the badges enrolled on the biometric terminals.
  TFEtatGeneralIndividus::MorphoActif = [] { return TMorphoUsers::IsActif(); };
  TFEtatGeneralIndividus::RafraichirMorpho = [] { TMorphoUsers::Rafraichir(); };
  EnregistrerFenetresAcces();
  EnregistrerFenetresEchanges();
  TQuotientFamilialAide::SetEcrireAidesIndiv(true);
}

// What the main window asks of the program.
ServicesFenetrePrincipale servicesFenetre(Lancement& l) {
  ServicesFenetrePrincipale s;
  s.EnregistrerVersion = [&l] { TInfosProg::EnregistrerVersion(l.serveur->Database()->attachment()); };
  s.MotPasseDemarrage = [] {
    TParameters& p = EnsureParameters();
    const QString local = p.GetLocalValue(QStringLiteral("general"), QStringLiteral("pass"));
    return local.isEmpty() ? p.GetGlobalValue(QStringLiteral("general"), QStringLiteral("pass")) : local;
  };
  s.DemanderMotPasse = [](const QString& pass) { return DemanderMotPasse(pass); };
  s.Connecte = [&l] { return l.serveur && l.serveur->Connected(); };
  s.VerifierParametres = [] { cdm()->VerifierParametres(); };
  s.CompleterValeursNulles = [] { cdm()->CompleterValeursNulles(); };
  s.Quitter = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
  s.AfficherMessage = [](const QString& m) { AfficheMessage(m); };
  s.Aide = [](int id) { THelp::AfficherAideID(id, true); };
  s.MiseAJourSEPA = [] { MajPremierPrelevementSEPA(); };
  s.RafraichirIndividus = [] { RafraichirListesIndividus(CDM2(), cdm()); };
  s.MenuRelance = menuRelance(TLancerVRKv2::GetActionRelance());
  // Alt+F10: the program's own setting follows (written back at exit).
  s.ChangerDebug = [&l](bool debug) { l.ini->debug = debug; };
  return s;
}

// The menu commands that act themselves.
void installerCommandes(Lancement& l) {
  ServicesCommandes sc;
  sc.TerminerApplication = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
  sc.RelancerProgramme = [&l](const QStringList& arguments) {
    if (l.verrouPris) l.verrouPris.reset();
    QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
  };
  sc.DemanderMotPasseAdministrateur = [] { return DemanderMotPasse(QString()); };
  sc.DemanderMotPasseMemorise = [] { return DemanderMotPasseMemorise(QString()); };
  sc.DroitEncaissements = [] { return !DMLogin || !DMLogin->LoginActif() || !DMLogin->GetDroitsDomaine(1).Aucun; };
  sc.ColonneKorrigo = [] {
    return cdm() && ColonneExiste(BoundAttachment(cdm()->CDSBaseInfos), QStringLiteral("BADGE"), QStringLiteral("KORRIGO"));
  };
  sc.RechercherPaiementWeb = [] {
    const int ticket =
        TGetValeurForm::SaisirEntier(QStringLiteral("paiement par internet"), QStringLiteral("renseigner le numéro du ticket de paiement"));
    AfficherResultatDataset(PaiementsWeb(*GetGlobalConnection(), QString::number(ticket)),
                            QStringLiteral("paiement par internet"), QString());
  };
  CompleterServicesModules(sc, *l.ini, [&l] { l.serveur->Disconnect(); }, [&l] { l.serveur->ConnectDatabase(); });
  sc.LancerProgrammeFamille = [](const QString& programme, bool attendre) {
    const QString chemin = QDir(GetDossierProgramme()).filePath(programme);
    if (!QFileInfo::exists(chemin)) return false;
    RunProcess(QLatin1Char('"') + chemin + QLatin1Char('"'), nullptr, attendre);
    return true;
  };
  sc.SetImageFond = [&l](const QString& image) { l.ini->SetBackgroundImage(image); };
  sc.ChoisirImageFond = [] {
    return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Nouvelle image de fond"),
                                        QDir(GetDossierProgramme()).filePath(QStringLiteral("fonds")),
                                        QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp)"));
  };
  sc.AideNommee = [](const QString& nom) {
    return THelp::AfficherAideDesignation(nom, QString(), true);
  };
  sc.WebCam = [] { TWebCamControl::AfficherWebcam(); };
  sc.RafraichirApresSconet = [] {
    if (cdm() && cdm()->ListIndividuCDS.Active()) cdm()->ListIndividuCDS.Refresh();
  };
  // The wallet-access code is the installation's; without it the command says so.
  if (const QString code = ReglagesInstallationCourants().CodeAccesComptes; !code.isEmpty())
    sc.DemanderCodeAccesComptes = [code](QString& login) { return DemanderLoginMotPasse(code, login); };
  InstallerCommandesMenus(std::move(sc));
}

// What other windows and modules ask of the main window.
void lierFenetre(TFClientMain* fenetre, const ContexteMenus& contexte) {
  TFGestionIndividu::SetRafraichirIndividus([principale = QPointer<TFClientMain>(fenetre)] {
    if (principale) principale->RafraichirIndividus();
  });
  // After the tranches form the collège entry follows the collège setting.
  TQuotientFamilialeForm::ApresFermeture() = [principale = QPointer<TFClientMain>(fenetre)] {
    if (!principale) return;
    ContexteMenus c = principale->Contexte();
    c.OgilCollege = TQuotientfamilialParams::Instance().OgilUseCollege == 1;
    principale->Reappliquer(c);
  };
  // The pending pre-receipts in the menu bar follow the list; the list
  // window opens through the window classes.
  TPreEncaissementDM::MontrerListe = [principale = QPointer<TFClientMain>(fenetre)] {
    if (principale) principale->OpenMdiForm(QStringLiteral("TPreEncaissementForm"), QStringLiteral("Pré-encaissement"));
  };
  if (contexte.PreEncaissementsActifs) {
    TPreEncaissementDM* pe = GetPreEncaissementDM();
    pe->OnChange = [principale = QPointer<TFClientMain>(fenetre), pe] {
      if (!principale) return;
      ContexteMenus c = principale->Contexte();
      c.PreEncaissementsEnAttente = pe->NbPreEncaissements();
      if (c.PreEncaissementsEnAttente != principale->Contexte().PreEncaissementsEnAttente) principale->Reappliquer(c);
    };
  }
  // "Etats des lecteurs" lives as long as the main window that owns it.
  TLecteurEtatFormShow::SetGlobal(new TLecteurEtatFormShow(fenetre));
}

// What reaches the main window from outside: messages, badge readers, the
// serial cheque reader.
void brancherEntrees(Lancement& l) {
  TFClientMain* fenetre = l.fenetre;
  SourcesEntrees sources;
  if (cdm()) {
    sources.ListeIndividus = &cdm()->ListIndividuCDS;
    sources.Select = &cdm()->SelectCDS;
  }
  if (CDM2()) sources.Finances = &CDM2()->FinancesCDS;
  sources.Connexion = GetGlobalConnectionObject();
  sources.ProgrammePortes = ProgrammePortesInstalle(WorkstationPaths::DefaultInstallFolder());
  auto* entrees = new TEntreesExterieures(*fenetre, sources);
  if (!fenetre->Choix().LecteurChequeSerie) return;
  try {
    auto* lecteur = new TLecteurChequeMagtekSerial(
        fenetre,
        [entrees](TLecteurChequeMagtek& lu, const TChequeLu& cheque) {
          try {
            entrees->OpenCashingWithCheque(&lu, cheque);
          } catch (const Error& e) {
            if (entrees->AfficherErreur) entrees->AfficherErreur(e.message());
          } catch (const std::exception& e) {
            if (entrees->AfficherErreur) entrees->AfficherErreur(MessageException(e));
          }
        },
        true, l.ini->LecteurChequeComNum);
    lecteur->setObjectName(QStringLiteral("LecteurChequeSerie"));
  } catch (const Error& e) {
    AfficheMessage(QStringLiteral("Lecteur de chèques : ") + e.message());
  } catch (const std::exception& e) {
    AfficheMessage(QStringLiteral("Lecteur de chèques : ") + MessageException(e));
  }
}

ObjetDemarrage ouvrirFenetrePrincipale(Lancement& l) {
  enregistrerFenetres();
  const ServicesFenetrePrincipale s = servicesFenetre(l);
  installerCommandes(l);
  const ContexteMenus contexte =
      rassemblerContexte(l.demarrage, *l.ini, l.consultationEtats, l.demarrage.Old, l.dossierProgramme);
  l.fenetre = new TFClientMain(contexte, l.dossierProgramme, QFileInfo(l.ini->IniFilePath()).absolutePath(), s);
  lierFenetre(l.fenetre, contexte);
  for (const QString& note : l.notesMiseAJour) LogMessage(note, true);
  brancherEntrees(l);
  l.fenetre->showMaximized();
  // A stop asked the moment the window appears, before the event loop
  // runs (what a logout does to a program still opening): tests send it.
  if (const int signal = qEnvironmentVariableIntValue("VARNOKE_SIGNAL_WHEN_SHOWN"); signal > 0)
    ::kill(::getpid(), signal);
  if (l.lancement.FenetreOuverte) {
    TFClientMain* f = l.fenetre;
    const OptionsLancement& lancement = l.lancement;
    QTimer::singleShot(0, f, [f, &lancement] { lancement.FenetreOuverte(*f); });
  }
  return garder(l.fenetre);
}

// The main window (or the unattended export), the event loop, and what a
// failed start-up says.
void etapesFenetre(HooksDemarrage& h, Lancement& l) {
  h.CreerFenetrePrincipale = [&l]() -> ObjetDemarrage {
    return l.automatique ? ouvrirExportAutomatique(l) : ouvrirFenetrePrincipale(l);
  };
  h.Boucle = [&l] {
    // Only now: the engine, started by the attachment, has put its own
    // handlers in place, and ours must be the last ones.
    TerminationSignals stop([&l](int) {
      if (l.fenetre) {
        l.fenetre->FermetureForcee = true;
        l.fenetre->close();
      }
      QCoreApplication::quit();
    });
    if (sansSurveillance()) QTimer::singleShot(0, &l.app, &QCoreApplication::quit);
    // Tells a test that starts the program when it is ready to be stopped.
    if (const QString ready = qEnvironmentVariable("VARNOKE_READY_FILE"); !ready.isEmpty())
      QTimer::singleShot(0, &l.app, [ready] { QFile(ready).open(QIODevice::WriteOnly); });
    return l.app.exec();
  };
  h.SignalerErreur = [automatique = l.automatique](const QString& message) {
    LogMessage(QStringLiteral("Erreur au démarrage : ") + message, true);
    if (sansSurveillance() || automatique) qCritical("%s", qPrintable(message));
    else UserInteraction::get().showMessage(message, QStringLiteral("VarnokeCS"), MessageKind::Error, 0);
  };
}

}  // namespace

int LancerProgramme(QApplication& app, const QStringList& arguments, const OptionsLancement& options) {
  Lancement l(app, arguments, options);
  // Before the start-up: the database chooser offers the restore window.
  EnregistrerFenetresAdmin();
  EnregistrerFenetresRapports();
  // The help window: every window's "Aide" shows its page there, whether or
  // not a help frame was shown before.
  InstallerNavigateurAide();
  HooksDemarrage h;
  etapesInstance(h, l);
  etapesReglages(h, l);
  etapesBase(h, l);
  etapesSession(h, l);
  etapesModules(h, l);
  etapesFenetre(h, l);
  QGuiApplication::setApplicationDisplayName(QStringLiteral("VarnokeCS client"));
  int code = Demarrer(l.demarrage, h);
  if (l.automatique && code == 0) code = l.codeAutomatique;
  // The photo module belongs to the application object, which outlives the
  // engine: it goes now, while its connection can still be closed.
  if (TDataModPhotos* photos = DataModPhotos()) {
    SetDataModPhotos(nullptr);
    delete photos;
  }
  return code;
}

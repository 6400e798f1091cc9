/*
 * Runs the menu commands that act on the data modules, such as restoring or deleting an
 * individual, locking receipts or changing the connection. CompleterServicesModules stores them as
 * callbacks in a ServicesCommandes, so a command runs when its callback is called, not when it is
 * bound. The functions that need an individual, a server login or a reconnection take it as an
 * argument, which lets a caller do without the dialogs. An absent module or administrator account
 * raises an Error, while an id of 0 or an empty login ends the command quietly. The callbacks keep
 * the address of the settings, so these must outlive them.
 */
#include "program/commandes_modules.h"
#include "app/data/cdm.h"
#include "app/data/cdm2.h"
#include "program/menu_commandes.h"
#include "app/session/droits_actions.h"
#include "app/session/form_zyl_password.h"
#include "admin/save_restore_form.h"
#include "aids/data_module_ogil.h"
#include "foundation/ui/rich_edit_info_form.h"
#include "finance/paye_produits.h"
#include "foundation/ui/get_valeur_form.h"
#include "individuals/fiche/fiche_suppression.h"
#include "individuals/fiche/gestion_individu_form.h"
#include "individuals/recherche/recherche_forms.h"
#include <QtWidgets/QApplication>
#include "foundation/common/messages.h"
#include "foundation/data/dataset_utils.h"
#include "foundation/data/global_connection.h"
#include "foundation/data/interbase_utils.h"
#include "foundation/data/varnoke_ini.h"
#include "foundation/data/workstation_paths.h"
#include "foundation/data/zyl_client_dataset.h"
#include "foundation/ui/memo_info_form.h"
#include "foundation/ui/param_base_form.h"
#include "individuals/photos/data_mod_photos.h"
#include "individuals/suppression/delete_individu.h"
#include "individuals/suppression/soldes_resto.h"
#include "platform/base/errors.h"

int RestaurerIndividuSupprime() {
  // A command of the "Utilitaires": their right, before the choice.
  ExigerDroitFonction(FonctionOutils);
  TDeleteIndividuDataMod dm;
  if (!TDeleteIndividuDataMod::TablesSupPresentes()) return 0;
  // An id of zero or less means nothing was chosen. The errors are looked at after that test, so
  // closing the list shows no message.
  const int id = dm.ChoisirEtRestaurer(true);
  if (id <= 0) return 0;
  if (dm.ErreurSauvegarde()) {
    TFMemoInfo::ShowMemoInfoLines(dm.GetErreurs(),
                                  QStringLiteral("!!! Il y a des erreurs, la restauration est annulée !!!"));
    return 0;
  }
  AfficheMessage(QStringLiteral("La restauration est terminée"));
  // A list that was closed stays closed, and the central module itself may be absent: the restore
  // does not depend on either.
  if (Tcdm* m = cdm(); m && m->ListIndividuCDS.Active()) ReopenKeepingId(m->ListIndividuCDS);
  return id;
}

// The right is tested before `choisir` runs, so a profile without it is refused before the search
// opens.
void SupprimerIndividuTest(const std::function<int()>& choisir) {
  // The file's deletion: its right, its questions, its backup.
  if (!DroitAccorde(DomaineFicheIndiv, ActionDroit::Supprimer))
    throw Error(QStringLiteral("Vous n'avez pas accés à cette fonction"));
  const int id = choisir ? choisir() : 0;
  if (id <= 0) return;
  TDeleteIndividuDataMod dm;
  if (!TDeleteIndividuDataMod::TablesSupPresentes()) return;
  TZylClientDataSet requete;
  BindToGlobalConnection(requete);
  // The name is needed for the confirmation question alone, so it is read through a local dataset
  // and the shared lists keep their rows.
  const QString nom = requete.GetSQLString(QStringLiteral("select NOM from INDIVIDU where ID = ") + QString::number(id));
  if (!ConfirmerSuppressionIndividu(nom)) return;
  // One call both saves and deletes him, which is why no delete step follows.
  dm.SauvegarderIndividu(id, true);
  if (dm.ErreurSauvegarde()) {
    // He stays: his backup would list him among the deleted.
    dm.SupprimerSauvegarde(id);
    TFMemoInfo::ShowMemoInfoLines(dm.GetErreurs(), QStringLiteral("Liste des erreurs de sauvegarde"));
  } else
    AfficheMessage(QStringLiteral("Traitement terminé"));
}

// The limit is exclusive: with 8 January 2025, a receipt of the 7th is marked and one of the 8th
// is left as it was.
void InterdireModificationMouvements(const DateTime& avant) {
  TCDM2* m = CDM2();
  if (!m) throw Error(QStringLiteral("Le module des finances n'est pas ouvert"));
  m->MarquerFinancesAvant(true, avant);
}

void CreerUtilisateurServeur(const TVarnokeCSv2Ini& ini, const QString& login, const QString& motPasse) {
  if (login.isEmpty() || motPasse.isEmpty()) return;
  // The workstation's own administrator account: a built-in one would open
  // every server the program ever met.
  if (ini.DBAUserName.isEmpty() || ini.DBAPassword.isEmpty())
    throw Error(QStringLiteral("Le compte administrateur du serveur n'est pas renseigné sur ce poste"));
  // An account belongs to the server and not to one database, so the connection string is cut down
  // to its server part.
  AddServerAccount(ini.DBAUserName, ini.DBAPassword, login, motPasse,
                   ConnectionString::ServerPart(ini.GetConnectionString()));
  AfficheMessage(QStringLiteral("Nouveau user créé :") + login + QStringLiteral("/") + motPasse);
}

QString ConnexionBase(TVarnokeCSv2Ini& ini, const std::function<void()>& reconnecter, const QString& dossierProgramme) {
  // A cancel raises here, before anything is changed, and keeps the program running.
  const Tbaseconnection b =
      TFParamBase::AskConnection(ini.UserName, ini.Password, ini.DBConnect, QString(), dossierProgramme, false);
  // The settings change before `reconnecter` runs, so a reconnection that reads them finds the new
  // values.
  ini.UserName = b.user;
  ini.Password = b.password;
  ini.SetDBConnect(b.connectionString);
  if (reconnecter) reconnecter();
  return ini.GetConnectionString();
}

void ChangerTaillePhotos() {
  // The connection is attempted first; a null module after it is how a failure shows here.
  DataModPhotosConnecte();
  TDataModPhotos* photos = DataModPhotos();
  if (!photos) throw Error(QStringLiteral("Impossible de se connecter à la base de données des photos"));
  photos->ChangerTailleMax(0);
}

QDialog* CreerRechercheFiche() {
  auto* recherche = new TFRecherche;
  // OuvrirFicheRecherche tests this flag later; without it the validated search would open no
  // file.
  recherche->ModeFiche = true;
  return recherche;
}

// The cast gives null for another kind of dialog, and a search without the flag is a plain one: in
// both cases nothing opens.
void OuvrirFicheRecherche(QDialog& dialogue, const std::function<QWidget*(int mode, int id)>& ouvrir) {
  auto* recherche = qobject_cast<TFRecherche*>(&dialogue);
  if (recherche && recherche->ModeFiche) OuvrirFicheDepuisRecherche(*recherche, ouvrir);
}

void CompleterServicesModules(ServicesCommandes& s, TVarnokeCSv2Ini& ini, std::function<void()> deconnecter,
                              std::function<void()> reconnecter) {
  // The callbacks run after this function has returned and copy this pointer, so `ini` must live
  // as long as they do.
  TVarnokeCSv2Ini* reglages = &ini;
  s.CreerRechercheFiche = CreerRechercheFiche;
  s.OuvrirFicheRecherche = OuvrirFicheRecherche;
  // The module is looked up at each call, so it may be created after the binding; without it the
  // quarter reads 0.
  s.TrimestreCourant = [] { return cdm() ? cdm()->GetTrimestreCourant() : 0; };
  s.RestaurerIndividu = [] { return RestaurerIndividuSupprime(); };
  s.SupprimerIndividuTest = [] {
    SupprimerIndividuTest([] {
      TIndivInfo info;
      RechercherIndividu(false, info);
      return int(info.id);
    });
  };
  s.InterdireModifMouvements = [] {
    InterdireModificationMouvements(TGetValeurForm::SaisirDate(
        QStringLiteral("Confirmation"), QStringLiteral("Interdire la modification des mouvements avant le : ")));
  };
  s.CreerUtilisateur = [reglages] {
    const QString login =
        TGetValeurForm::SaisirTexte(QStringLiteral("Login du nouveau user"), QStringLiteral("Saisir le login"));
    // An empty login ends here, before the password is asked.
    if (login.isEmpty()) return;
    const QString motPasse =
        TGetValeurForm::SaisirTexte(QStringLiteral("Password du nouveau user"), QStringLiteral("Saisir le password"));
    CreerUtilisateurServeur(*reglages, login, motPasse);
  };
  s.VerifierMaintenance = [] { return VerifierZylPassword(); };
  s.TaillePhoto = [] { ChangerTaillePhotos(); };
  s.Telemaintenance = [] {
    Tcdm* m = cdm();
    if (!m) throw Error(QStringLiteral("Le module central n'est pas ouvert"));
    m->LancerTelemaintenance();
  };
  // The program folder is not passed, so it keeps its empty default.
  s.ConnexionBase = [reglages, reconnecter] { return ConnexionBase(*reglages, reconnecter); };
  // Both callbacks are handed over because the database has to be released before the dialog shows
  // and taken back once it closes.
  s.Reindexation = [deconnecter, reconnecter] { TSaveRestoreForm::Reindexer(deconnecter, reconnecter); };
  s.ListeTranchesOgil = [] {
    AfficherResultatDataset(TDataModuleOGIL::Instance().ListeTranches(), QStringLiteral("Table TRANCHE_TARIF"), QString());
  };
  s.ExecuterProcedure = [] { TRecalculPayeProduits::Executer(); };
}

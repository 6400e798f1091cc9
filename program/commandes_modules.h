#pragma once
// The menu commands that work on the program's modules rather than open a
// window of their own. The start-up binds them into the commands' services
// (ServicesCommandes); tests call them on a copy of the school.
//
//   const int id = RestaurerIndividuSupprime();   // 0: nothing restored
//   if (id) entrees.OpenIndividualById(id);
#include "platform/base/date_time.h"
#include <QtCore/QString>
#include <functional>

class QDialog;
class QWidget;
class TVarnokeCSv2Ini;
struct ServicesCommandes;

// Binds into the commands' services those below and the program's modules
// (the current quarter, the maintenance tool, the maintenance check, the
// individual search, the re-indexing, the OGIL brackets' list) and the
// products wallets' repair, which says why it is not offered
// (paye_produits.h).
// `deconnecter` and `reconnecter` act on the server module.
void CompleterServicesModules(ServicesCommandes& s, TVarnokeCSv2Ini& ini, std::function<void()> deconnecter,
                              std::function<void()> reconnecter);

// "Choisir un individu": the search in file mode (the caller owns it), then,
// once validated, the individual's file opened through `ouvrir` on the
// list's row (mode 1 when "Ajouter" closed the search) and given the
// search's filters.
QDialog* CreerRechercheFiche();
void OuvrirFicheRecherche(QDialog& recherche, const std::function<QWidget*(int mode, int id)>& ouvrir);

// "Restaurer un individu supprimé": the deletion module lists the deleted
// individuals; the one chosen is restored with his rows and his backup
// dropped. Returns his id once restored ("La restauration est terminée"
// shown, the individual list read again keeping its row); 0 when the backup
// tables are missing, nothing was chosen, or the restore failed (its lines
// shown under "!!! Il y a des erreurs, la restauration est annulée !!!",
// nothing kept).
int RestaurerIndividuSupprime();

// "DeleteIndividu" of the test menu, behind the file's deletion right
// (raises "Vous n'avez pas accés à cette fonction" without it): `choisir`
// gives the individual (0: none); with the backup tables, once the file's
// questions are answered (the question, then "OUI" typed), he is saved
// into them and deleted, the errors listed under "Liste des erreurs de
// sauvegarde" (then he stays), otherwise "Traitement terminé".
void SupprimerIndividuTest(const std::function<int()>& choisir);

// "Interdire la modification des mouvements": every receipt dated before
// `avant` becomes not modifiable.
void InterdireModificationMouvements(const DateTime& avant);

// "CreateUser": the server account of that login and password, made with
// the workstation's administrator account (its settings, never a built-in
// one) on the server of its connection; "Nouveau user créé :login/password".
// Nothing is made when either is empty; raises when the settings name no
// administrator account.
void CreerUtilisateurServeur(const TVarnokeCSv2Ini& ini, const QString& login, const QString& motPasse);

// "Connexion base": the workstation's user, password and connection asked
// (TFParamBase, no copy path); once entered they become the settings' and
// `reconnecter` connects the server module again. Cancelled: raises
// "Paramètres non renseignés", nothing changed and the program goes on.
// Returns the connection string now used.
QString ConnexionBase(TVarnokeCSv2Ini& ini, const std::function<void()>& reconnecter,
                      const QString& dossierProgramme = QString());

// "Taille photo": the photo module connected, its maximum size asked and
// stored; raises when the photo database cannot be reached.
void ChangerTaillePhotos();

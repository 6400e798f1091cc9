#pragma once
// The commands of the main window's menus, by the handler name each menu
// entry binds: most open one window through the window-class registry (its
// placeholder until that window is built), a few act directly.
//
//   InstallerCommandesMenus(services);   // once, before the window is used
//   fenetre.ExecuterMenu("Rgimes1");     // the regimes editor
//
// A dialog gets its values as Qt properties named as its class declares them
// (Service, ReportType, Reconstatation, Suppression, DateBetweenEnabled,
// TypeDisquette, Liste, Mode, TypeAide, ModeSoldes, Source), its caption as
// window title; it is shown modally and deleted whatever its result.
#include "app/client_main.h"
#include "app/window_classes.h"
#include <QtCore/QVariant>
#include <functional>
#include <vector>

struct DefinitionCommande {
  const char* Handler;
  GenreFenetre Genre;
  const char* Classe;
  const char* Valeurs;      // "Nom=valeur;…" (see menu_commandes_data.cpp)
  bool OffertAuxFavoris;
  bool ErreursIgnorees;     // an error of the window is not shown
  bool ReferenceGlobale;    // the window is its class's reference while it lives
  bool FermerFicheIndividu; // the individual's file closes first
};

const std::vector<DefinitionCommande>& CommandesFenetres();

// The values a window command gives for a click (the dynamic ones resolved).
QList<QPair<QByteArray, QVariant>> ValeursCommande(const DefinitionCommande& d, const Clic& clic);

// What the commands reach outside the windows; the start-up fills it with
// the real modules, tests with their own.
class QDialog;

struct ServicesCommandes {
  std::function<int()> TrimestreCourant;
  std::function<void()> TerminerApplication;
  // Starts the program again with these arguments, not waited for, after
  // the single-instance lock was released.
  std::function<void(const QStringList& arguments)> RelancerProgramme;
  // The administrator prompts: plain and remembered (a few minutes).
  std::function<bool()> DemanderMotPasseAdministrateur;
  std::function<bool()> DemanderMotPasseMemorise;
  // The receipts right of the profile (logins enforced).
  std::function<bool()> DroitEncaissements;
  // The badge table has its korrigo column.
  std::function<bool()> ColonneKorrigo;
  // "Choisir un individu": the search in file mode (owned by the caller) and,
  // once validated, the individual's file opened through `ouvrir` (mode 1
  // when "Ajouter" closed the search) showing the search's filters.
  std::function<QDialog*()> CreerRechercheFiche;
  std::function<void(QDialog& recherche, const std::function<QWidget*(int mode, int id)>& ouvrir)> OuvrirFicheRecherche;
  // Connection dialog: the connection string entered, the server
  // reconnected; raises "Paramètres non renseignés" when cancelled.
  std::function<QString()> ConnexionBase;
  // The lists reopened after a Sconet import (errors ignored).
  std::function<void()> RafraichirApresSconet;
  // The web payment search: the ticket number asked, its rows shown.
  std::function<void()> RechercherPaiementWeb;
  // The wallet-access code (the installation's); the login typed is given
  // back. Null: the code is not configured.
  std::function<bool(QString& login)> DemanderCodeAccesComptes;
  // A program of the family in the program folder; false when missing.
  std::function<bool(const QString& programme, bool attendre)> LancerProgrammeFamille;
  std::function<void()> Telemaintenance;
  // Restores a deleted individual: his id, whose file the command opens;
  // 0 when none was restored.
  std::function<int()> RestaurerIndividu;
  // The commands below act on modules of other parts of the program; a
  // missing one says that the function is not available yet.
  std::function<bool()> VerifierMaintenance;      // "CheckPass"
  std::function<void()> CreerUtilisateur;         // "CreateUser"
  std::function<QString()> ChoisirImageFond;      // a picture of "fonds"; empty: none chosen
  std::function<void(const QString&)> SetImageFond;  // the workstation's background picture
  std::function<void()> ExecuterProcedure;
  std::function<void()> Reindexation;
  std::function<void()> TaillePhoto;
  std::function<void()> WebCam;
  std::function<void()> SupprimerIndividuTest;
  std::function<void()> InterdireModifMouvements;
  std::function<void()> ListeTranchesOgil;
  std::function<bool(const QString& nom)> AideNommee;
  // "Excell_to_csv": the workbook chosen (empty: none); without it a file dialog.
  std::function<QString()> ChoisirClasseur;
};

class Attachment;
class ResultTable;
// The internet payments of a ticket number (name, date, amount).
ResultTable PaiementsWeb(Attachment& base, const QString& ticket);

// Registers every command in the main window's table.
void InstallerCommandesMenus(ServicesCommandes services = {});

// "Etats › Requête" refused: the profile has no tools function and the
// administrator code was not given.
QString MessageRequeteRefusee();

// The window a command of the global-reference list holds while it lives.
QWidget* ReferenceGlobale(const QString& classe);

// Opens a window class as a command does: an editor through the main
// window's opener; a dialog created, given its values, shown modally and
// deleted. Returns the dialog's result (0 for an editor).
int OuvrirFenetreCommande(TFClientMain& fenetre, const QString& classe, GenreFenetre genre, const QString& libelle,
                          const QList<QPair<QByteArray, QVariant>>& valeurs = {}, bool referenceGlobale = false,
                          bool erreursIgnorees = false);

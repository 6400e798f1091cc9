#pragma once
// The MorphoWave terminals' user database (MariaDB, reached through an ODBC
// data source of the workstation): the connection, and the writing of the
// individuals with a badge as terminal users whose Wiegand number is the
// badge number.
//
//   if (IsMorphoActif())
//     switch (EnvoyerIndividuMorpho(id, badge, prenom, nom)) { ... }
//
// Settings: section "Morpho" of the workstation's VarnokeCSv2.ini, keys
// DataSource (default "morpho_maria_32"), User and Password (empty: what the
// data source itself holds). No credential is written in the program.
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <memory>

class DataSet;
class ProgressionEnCours;

// The ODBC connection string of a data source: "DSN=…;UID=…;PWD=…", the user
// and password left out when empty. A value holding a separator or a brace
// is written between braces, so that a password cannot add attributes.
class TConnectionString {
public:
  QString DataSource = QStringLiteral("morpho_maria_32");
  QString User;
  QString Password;
  QString ConnectionString() const;
};

// One ODBC connection and the statements run on it, every value bound.
class TZylMySQLConnectionDM {
public:
  TZylMySQLConnectionDM();
  ~TZylMySQLConnectionDM();
  TZylMySQLConnectionDM(const TZylMySQLConnectionDM&) = delete;
  TZylMySQLConnectionDM& operator=(const TZylMySQLConnectionDM&) = delete;

  // Disconnects, then connects to the data source; raises with the driver's
  // text when it fails. The driver is never allowed to prompt.
  void Connecter(const QString& dataSource, const QString& user, const QString& password);
  bool Connecte() const;
  void Deconnecter();
  void Executer(const QString& sql, const QVariantList& valeurs = {});
  // The first column of the first row; 0 (empty) when there is no row.
  int LireEntier(const QString& sql, const QVariantList& valeurs = {});
  QString LireTexte(const QString& sql, const QVariantList& valeurs = {});
  // A new query, executed and on no row yet; the caller owns it.
  std::unique_ptr<QSqlQuery> OuvrirRequete(const QString& sql, const QVariantList& valeurs = {});
  // Runs `corps` as one transaction: committed when it returns, rolled back
  // when it raises.
  void EnTransaction(const std::function<void()>& corps);

private:
  QSqlQuery executer(const QString& sql, const QVariantList& valeurs);
  QString nom_;
  int transactions_ = 0;
};

// The terminals' database as the program uses it: one instance, created on
// first use, reset with the program state.
class TMorphoMySQL {
public:
  static const QString Groupe;  // "Group 1"

  static TMorphoMySQL& Instance();
  // In use: PARAMETRES_GENERAUX.MORPHO = 1.
  bool Actif() const { return actif_; }
  // In use but the connection failed (said once, at creation).
  bool LienEnEchec() const { return echec_; }
  const QString& Erreur() const { return erreur_; }
  TZylMySQLConnectionDM* Connexion() { return utilisable() ? connexion_.get() : nullptr; }

  // 0 already right, 1 added, 2 badge changed, 4 no link (or not in use).
  int EnvoyerIndividu(int id, qint64 badge, const QString& prenom, const QString& nom);
  void SupprimerUtilisateur(int id);
  void Vider();
  // The terminal users of the group, re-run at each call; nullptr without link.
  QSqlQuery* ListeUtilisateurs();

private:
  TMorphoMySQL();
  bool utilisable() const { return actif_ && !echec_; }
  void supprimer(int id);

  bool actif_ = false;
  bool echec_ = false;
  QString erreur_;
  std::unique_ptr<TZylMySQLConnectionDM> connexion_;
  std::unique_ptr<QSqlQuery> liste_;
};

bool IsMorphoActif();
int EnvoyerIndividuMorpho(int id, qint64 badge, const QString& prenom, const QString& nom);
void SupprimerUtilisateurMorpho(int id);
void ViderMorpho();
QSqlQuery* ListeUtilisateursMorpho();

// What a synchronisation did: the counts, and one line per individual the
// terminals' database refused.
struct TResultatSynchroMorpho {
  int Ajoutes = 0;
  int MisAJour = 0;
  int Inchanges = 0;
  QStringList Erreurs;
  bool Annulee = false;
  QString Message() const;
};

// Sends every row of `individus` (ID, BADGE, PRENOM, NOM) to the terminals;
// a refused row becomes a line of the result and the run goes on. With a
// progress window, its cancel stops after the current row.
TResultatSynchroMorpho SynchroniserIndividusMorpho(DataSet& individus, ProgressionEnCours* progression = nullptr);

// Removes the terminal users whose id is no individual or whose individual
// has no badge (0 or empty); returns how many.
int SupprimerMorphoSansBadgeVarnoke();

class TZylClientDataSet;
// The individuals with a badge of a selection (its condition, with or
// without its leading "and"), by badge, each with the Wiegand number of the
// terminal user of the same id (BADGE_MORPHO, empty when none): ID, BADGE,
// BADGE_MORPHO, NOM, PRENOM in an in-memory dataset.
void ChargerIndividusMorpho(TZylClientDataSet& cible, const QString& condition);

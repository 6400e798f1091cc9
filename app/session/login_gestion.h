#pragma once
// The rules of the profile and login editor: the users (USERS), the
// profiles and their rights (PROFIL) and the login settings of
// PARAMETRES_GENERAUX. The rights of the domains are shown by the window's
// frames, reached through ICadresDroits: they are loaded after every move
// of the profiles and written back into the profile before every post and
// before leaving a row, even unchanged. Optional columns are only probed:
// a database without one hides its control (the schema scripts add them).
// USERS.PASS is never shown: a typed password is stored as its hash when
// its login is posted.
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QList>
#include <QtCore/QString>

class ICadresDroits {
public:
  virtual ~ICadresDroits() = default;
  virtual void AfficherDroits(const QString& colonne, int valeur) = 0;
  virtual int LireDroits(const QString& colonne) const = 0;
};

class TLoginGestion {
public:
  struct Domaine {
    QString Colonne;
    QString Libelle;
    bool Optionnelle = false;  // may be missing from an older database
  };
  // "Tout" first, then the ten domains, in the window's order.
  static const QList<Domaine>& Domaines();
  // The function boxes (1 ticked, 0 unticked): column and caption.
  static const QList<Domaine>& Fonctions();
  static QString RequeteImpression();
  static QString QuestionSuppression(const QString& designation);
  // "Suppression impossible : …" while a row still names the profile (a
  // login, the not-logged mode); empty when none does.
  static QString UtilisationProfil(int id, const QString& designation);

  // The editor hands out every right: only a profile that manages logins
  // (MAJ_login) opens it, whatever the debug mode. A run no login rules
  // (logins off, the support's override) has every right, this one too.
  static bool DroitGestion();
  // Raises "Vous n'avez pas accés à cette fonction" without DroitGestion.
  TLoginGestion();

  TZylClientDataSet CDSProfils;
  TZylClientDataSet CDSLogins;
  TZylClientDataSet CDSParamGen;
  TZylClientDataSet CDS;  // the printed list
  ICadresDroits* Cadres = nullptr;

  // Opens logins, profiles and settings, probing the optional columns.
  void Ouvrir();
  bool ColonneProfil(const QString& colonne) const;
  bool NonLoggeVisible = true;       // USE_LOGIN and LOGIN_UNLOGGED_ALLOWED could be completed
  bool AvecLoginDisplayCombo = false;
  bool AvecLoginAccesPortes = false;

  void ChargerCadres();
  void EnregistrerCadres();
  // The current profile with its frames, posted whoever started its edit.
  void PosterProfil();
  // "Tout" holds the four rights: every other right is granted.
  bool ToutAccorde() const;

  void NouveauProfil();
  // The question, then the row deleted; false when refused.
  bool SupprimerProfil();
  void NouveauLogin();
  void SupprimerLogin();
  // The profile of the current login becomes the current profile.
  void SuivreLogin();
  // The text typed in "Passe" for the current login (empty: unchanged).
  void SaisirPasse(const QString& texte);
  const QString& PasseSaisi() const { return passe_; }
  DataSet& OuvrirImpression();
  // The profiles by designation (id, designation), read without moving the grid.
  QList<std::pair<int, QString>> ListeProfils();

  void Valider();
  // Posts what is pending; errors are gathered and raised at the end.
  void Fermer();

private:
  bool cadresModifies() const;
  void appliquer(TZylClientDataSet& ds);
  void installer(TZylClientDataSet& ds);
  QString passe_;
  bool chargement_ = false;
};

#pragma once
// TLoginVRK: the families' web-portal logins and passwords of individuals
// (INDIVIDU.session and INDIVIDU.mot_passe). One shared instance, made on
// first use and kept to the end of the run; every routine works on it and
// on the program's connection.
//   QString login, passe;
//   TLoginVRK::GenererLoginIndividu(id, login, passe);  // nothing stored
//   TLoginVRK::CreerLoginAuto(fiche);                   // when the file is validated
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <functional>

class DataSet;

class TLoginVRK : public QObject {
public:
  // INDIVIDU.session holds 30 characters.
  static constexpr int LongueurLogin = 30;
  // Called with the row count before the loop, then with each row number
  // (1, 2, ...); answering false stops the loop.
  using Progression = std::function<bool(int)>;

  static TLoginVRK& Instance();

  // PARAM_APPLI.login_auto = 1, read when the instance was made.
  bool LoginAuto() const { return loginAuto_; }

  // A login no other individual holds (compared without regard to case),
  // upper-cased, at most 30 characters.
  static QString GenererLogin(int id, const QString& nom, const QString& prenom);
  // 6 characters: capitals without O, digits 1 to 9.
  static QString NouveauMotPasse();
  // n characters as drawn (mixed case).
  static QString CodeAleatoire(int n);
  // A new login and password for the individual (both empty when it does
  // not exist); the caller stores them.
  static void GenererLoginIndividu(int id, QString& login, QString& motPasse);
  static bool LoginAutoRegime(int regime);
  // On the current row of a dataset with id, nom, prenom, regime, session
  // and mot_passe: fills what is empty; with `controler`, only for a regime
  // that takes automatic logins. Posts only when it started the editing.
  static void CompleterLoginIndividu(DataSet& dataSet, bool controler);
  static void CreerLoginAuto(DataSet& dataSet);
  // Every individual (or those without a login) gets a login and a
  // password; the logins of the run count as taken, and the run is written
  // in one transaction.
  static void CreerLoginsTous(bool sansLoginSeul, const Progression& progression = {});
  static void SupprimerTousLogins();

  // The base of a login: the name's letters and digits (26 at most) and the
  // first two letters or digits of the first name, lower-cased.
  static QString RacineLogin(const QString& nom, const QString& prenom);
  // What two logins are compared by: the portal takes "Dupont", "DUPONT"
  // and " dupont " for one login (letter case and surrounding spaces aside).
  static QString CleLogin(const QString& login);
  // The same comparison in SQL, on INDIVIDU's column: the expression of the
  // database's unique index on it (UNQ_INDIVIDU_SESSION_CASSE), compared
  // with a CleLogin.
  static const QString CleLoginSql;
  // True when another individual than `id` holds `login` (any case, spaces
  // around it aside).
  static bool LoginPris(int id, const QString& login);
  // GenererLogin, the texts of `pris` (upper case) counting as taken too.
  static QString GenererLoginHors(int id, const QString& nom, const QString& prenom, const QSet<QString>& pris);
  // `base` followed by `suffixe`, the base cut from its end so that the
  // whole holds in `longueur` characters.
  static QString AvecSuffixe(const QString& base, const QString& suffixe, int longueur = LongueurLogin);

private:
  explicit TLoginVRK(QObject* owner = nullptr);
  bool loginAuto_ = false;
};

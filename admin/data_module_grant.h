#pragma once
// TDataModuleGRANT: the grants between the two database accounts of the
// workstation (the application's user, General/UserName with its database
// password, and the administrator, General/DBAUserName with
// General/DBAPassword), so that what either account creates stays usable
// by both.
//
//   const QStringList lignes = TDataModuleGRANT::AccorderDroits(connexion);
//
// Each account grants the other all rights on every table and view (with
// the grant option) and the execution of every stored procedure; each grant
// runs in its own transaction.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class Attachment;
class TVarnokeCSv2Ini;

class TDataModuleGRANT {
public:
  struct Compte {
    QString user;
    QString password;
  };

  // Runs the grants on the database of `connexion` (a path, or host:path)
  // with the accounts of the workstation's settings (GlobalIni) and returns
  // the result lines. A refused grant is a line, never an error; a failed
  // connection raises.
  static QStringList AccorderDroits(const QString& connexion);
  static QStringList AccorderDroits(const QString& connexion, const Compte& application, const Compte& administrateur);

  // The statements that give `compte` the rights on the objects, in order:
  // the tables, the procedures, then the views.
  static QStringList Instructions(const QStringList& tables, const QStringList& procedures, const QStringList& vues,
                                  const QString& compte);

private:
  TDataModuleGRANT(const QString& connexion) : connexion_(connexion) {}
  void connecter(const Compte& compte);
  void chargerListes();
  void accorderA(const QString& compte);

  QString connexion_;
  std::unique_ptr<Attachment> base_;
  QStringList tables_, procedures_, vues_, lignes_;
};

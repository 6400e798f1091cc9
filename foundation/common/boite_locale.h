#pragma once
// A per-user local socket that takes one message per connection (the
// message is complete when the sender disconnects). The transport of the
// mail box and of the messages between the client's windows. The sockets
// live in the user's private runtime folder (DossierExecutionUtilisateur),
// where no other account can put a name first.
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>

class QLocalServer;

class TBoiteLocale : public QObject {
public:
  explicit TBoiteLocale(QObject* owner = nullptr);
  ~TBoiteLocale() override;

  // "<prefixe>-<uid>-<nom>": the name lower-cased, every character other
  // than a-z, 0-9, '_', '-' and '.' escaped as %hh of its UTF-8 bytes.
  static QString NomServeur(const QString& prefixe, const QString& nom);
  // Where the socket of a name lives; empty when the user has no private
  // folder.
  static QString Chemin(const QString& nomServeur);
  // The path of the name's socket when it is a socket of this user, the only
  // one a sender may reach; empty otherwise.
  static QString CheminSur(const QString& nomServeur);
  // True when a program of this user answers there (the empty probe is
  // dropped by it).
  static bool Repond(const QString& nomServeur);

  // Listens unless a running program answers under the name; a socket left
  // there by a program that died is removed first. False when it cannot,
  // with the reason in Erreur().
  bool Ecouter(const QString& nomServeur);
  const QString& Erreur() const { return erreur_; }
  // Messages still arriving die with the box.
  void Arreter();
  bool Active() const { return server_ != nullptr; }

  std::function<void(const QByteArray&)> Recu;

private:
  void nouvelleConnexion();

  QLocalServer* server_ = nullptr;
  QString erreur_;
};

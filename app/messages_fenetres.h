#pragma once
// Messages between the family's programs on one workstation, addressed to a
// window title as the programs have always done ("VarnokeCS" for this
// client, "Gestion des accès" for the door-access program, "VarnokeCSv2
// Scanning" for the reader-acquisition program). Each title a program stands
// for is a per-user local socket; a sender connects, writes one message and
// disconnects. A message is a registered name, two integers and a short text
// (at most 255 characters, what a global atom held). The sockets live in the
// user's private runtime folder and a sender reaches only a socket of the
// user's own. The wire format is in the README ("Messages between programs").
//
//   TFenetreMessages fenetre(QStringLiteral("VarnokeCS"));
//   fenetre.Enregistrer(QStringLiteral("WM_CHEQUE_SCANNING"));
//   fenetre.OnMessage = [](const TFenetreMessages::Message& m) { ... };
//   fenetre.Ecouter();
//   TFenetreMessages::Poster(QStringLiteral("Gestion des accès"), QStringLiteral("WM_SHOW_WINDOW_NUM"), 0, 0);
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <optional>

class TBoiteLocale;

class TFenetreMessages : public QObject {
  Q_OBJECT
public:
  struct Message {
    QString Nom;
    qint64 Param1 = 0;
    qint64 Param2 = 0;
    QString Texte;
    bool operator==(const Message&) const = default;
  };
  static constexpr int LongueurTexteMax = 255;

  explicit TFenetreMessages(const QString& titre, QObject* owner = nullptr);
  ~TFenetreMessages() override;

  const QString& Titre() const { return titre_; }
  // Starts answering under the title; false when a running program already
  // answers there or the socket cannot be made (a socket left by a dead one
  // is removed first), with the reason in Erreur().
  bool Ecouter();
  const QString& Erreur() const;
  void Arreter();
  bool Active() const;

  // The names this window handles; a message of another name is dropped.
  void Enregistrer(const QString& nom);
  bool EstEnregistre(const QString& nom) const { return noms_.contains(nom); }

  // Every message received under a registered name.
  std::function<void(const Message&)> OnMessage;

  // True when a program answers under the title.
  static bool FenetreExiste(const QString& titre);
  // Sends the message to the program answering under the title; false when
  // none does. The text is cut to 255 characters.
  static bool Poster(const QString& titre, const QString& nom, qint64 param1, qint64 param2,
                     const QString& texte = QString());

  // The titles and names the client uses.
  static const QString TitreClient;            // "VarnokeCS"
  static const QString TitrePortes;            // "Gestion des accès"
  static const QString TitresAcquisition[2];   // "VarnokeCSv2  Scanning", then "VarnokeCS Scanning"
  // The names the client registers: the cheque scanner's, the two ticket
  // printings, and "WM_SHOW_WINDOW_NUM" only with the door-access program.
  static QStringList NomsClient(bool programmePortes);

  // The local socket name of a title for the current user (its file in the
  // user's private folder: TBoiteLocale::Chemin).
  static QString NomServeur(const QString& titre);
  static QByteArray Encoder(const Message& message);
  // Nothing for bytes that are not a message (an empty probe among them).
  static std::optional<Message> Decoder(const QByteArray& octets);
  // What a received message does; public so that tests can feed bytes.
  void Recevoir(const QByteArray& octets);
  // The messages read so far, those of a name not registered included (not
  // the empty probes): what a test waits on to see one dropped.
  int MessagesLus() const { return lus_; }

private:
  QString titre_;
  QSet<QString> noms_;
  TBoiteLocale* boite_;
  int lus_ = 0;
};

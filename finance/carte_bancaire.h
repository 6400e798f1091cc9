#pragma once
// The card-payment terminal on a serial line of the workstation: its
// settings (per user, in the program's registry key), one payment as a
// transaction, and the link that runs a payment's exchange with the terminal.
//
// The exchange, at 1200 baud 7E1:
//   program ENQ            terminal ACK     (500 ms)
//   program request frame  terminal ACK     (1000 ms)
//   program EOT            ... the customer at the terminal, no time-out ...
//   terminal ENQ           program ACK (50 ms later)
//   terminal answer frame  program ACK, or NAK when the frame is faulty
//   terminal EOT           (500 ms)
//
// The link is a state machine fed with what the port delivers and with the
// passing of time (its own clock, so that a test moves time by hand).
#include "platform/base/date_time.h"
#include "platform/base/money.h"
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

class ISerialPort;
class QTimer;

class TCarteBancaireConfig {
public:
  int Com = 1;
  bool Reponse = false;    // ask the terminal for its answer data
  bool Activated = false;  // the terminal is in use on this workstation

  // "CarteBancaireCom", "CarteBancaireREP", "CarteBancaireActivated" of the
  // program's key; on any error, port 1 and the answer flag off.
  void Load();
  void Save() const;

  // The shared settings, created and loaded on first use.
  static TCarteBancaireConfig& Instance();
};

// The activated flag, read once for the program's run.
bool IsCarteBancaireActivated();

struct TCBTransaction {
  static constexpr quint8 NonTerminee = 0, Acceptee = 2, Refusee = 3, Erreur = 4;
  Money Montant;
  bool Reponse = false;
  quint8 Statut = NonTerminee;
  QString DonneesReponse;  // 16 characters of the answer, with the answer flag
  DateTime FinTransaction;

  // 2, 3 and 4 also date the end.
  void SetStatut(quint8 statut);
};

enum class TProcedureState {
  Send_None = 0,
  Send_ENQ = 1,
  Send_Montant = 2,
  Send_EOT = 3,  // never entered: the EOT is sent on the way to 4
  receive_result_wait = 4,
  receive_result = 5,
  procedure_ended_OK_wait_EOT = 6,
  procedure_ended_OK = 7,
  procedure_ended_erreur = 8
};
QString NomEtat(TProcedureState etat);

namespace CarteBancaireOctets {
constexpr char STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, NAK = 0x15;
}

class TCarteBancaire : public QObject {
public:
  static constexpr int Pos = 1;
  static constexpr int DelaiENQ = 500, DelaiMontant = 1000, DelaiReponse = 500, DelaiAvantACK = 50;
  // An answer is some thirty bytes: a longer text without end of frame is noise.
  static constexpr int LongueurMaxReponse = 256;

  // Opens `chemin` when a payment starts (CheminPortSerie of the settings'
  // port in the program); `ouvrirPort` lets a test give its own port.
  // Without timer, time passes only through Avancer().
  using OuvreurPort = std::function<std::unique_ptr<ISerialPort>()>;
  TCarteBancaire(QObject* owner, bool sansMinuterie, const TCarteBancaireConfig& config, OuvreurPort ouvrirPort = {});
  ~TCarteBancaire() override;

  // Milliseconds of the link's clock (a steady clock by default).
  std::function<qint64()> Horloge;

  // The 29 bytes of a request for that amount.
  static QByteArray BuildRequest(Money montant, bool reponse);
  // Exclusive-or of the bytes, masked with 7F.
  static char ComputeLrc(const QByteArray& octets);
  // The amounts a terminal can take: 0,01 to 999 999,99.
  static bool MontantPayable(Money montant);

  // Refuses an amount the terminal cannot take, and a port that cannot be
  // opened, before anything is sent (Error); then sends ENQ.
  void StartCardPayment(std::unique_ptr<TCBTransaction> transaction);

  // What the port delivered (the program reads it on the port's notice).
  void Recevoir(const QByteArray& octets);
  // The time-outs and the wait before ACK that are due by the clock.
  void Avancer();

  TProcedureState Etat() const { return etat_; }
  TCBTransaction* Transaction() const { return transaction_.get(); }
  // The instant (link's clock) of the next thing due; none when nothing is.
  std::optional<qint64> ProchaineEcheance() const;

  std::function<void(TCarteBancaire&, const QString&)> OnErreur;
  std::function<void(TCarteBancaire&, TCBTransaction&)> OnFin;

  // Fills the answer's fields into the transaction; raises on a faulty
  // frame ("Format réponse incorrect : ", "LRC réponse incorrect").
  void ParseAnswer(const QByteArray& recu);
  void SetProcedureState(TProcedureState etat);

private:
  void Envoyer(const QByteArray& texte, int delaiMs);
  void arreterMinuterie();
  void armer();
  void traiterOctet(char c);
  void finReponse();
  // Logs, sends NAK and raises the message.
  [[noreturn]] void refuserReponse(const QString& message);
  void erreur(const QString& message);
  void surErreurPort(const QString& texte);

  TCarteBancaireConfig config_;
  OuvreurPort ouvrirPort_;
  std::unique_ptr<ISerialPort> port_;
  std::unique_ptr<TCBTransaction> transaction_;
  TProcedureState etat_ = TProcedureState::Send_None;
  QByteArray tampon_;
  QByteArray requete_;
  std::optional<qint64> echeance_;     // the running time-out
  std::optional<qint64> echeanceACK_;  // the ACK due after the terminal's ENQ
  QTimer* minuterie_ = nullptr;
};

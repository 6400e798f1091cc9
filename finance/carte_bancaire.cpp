/*
 * Drives one card payment at a time over a serial line to a payment terminal, and keeps the shared
 * settings that choose the port and switch the feature on. StartCardPayment opens the exchange.
 * Bytes from the port then go through Recevoir and elapsed deadlines through Avancer, and both
 * move the same state: ENQ, amount frame, EOT, the terminal's own ENQ, a delayed ACK, the answer
 * frame, ACK, final EOT. Once a transaction is taken over, failures go through erreur and both
 * endings meet in SetProcedureState, which calls OnFin.
 */
#include "finance/carte_bancaire.h"
#include "foundation/common/amount_routines.h"
#include "foundation/common/user_settings.h"
#include "foundation/data/logger.h"
#include "foundation/data/port_serie.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"
#include "platform/serial/serial_port.h"
#include <QtCore/QTimer>
#include <chrono>

using namespace CarteBancaireOctets;

namespace {

// Held in a function-local static, so it is built on first use whatever the order in which static
// objects are initialised.
std::unique_ptr<TCarteBancaireConfig>& configPartagee() {
  static std::unique_ptr<TCarteBancaireConfig> config;
  return config;
}
std::optional<bool>& activeLu() {
  static std::optional<bool> lu;
  return lu;
}
// Both caches are dropped together: the activation flag is derived from the configuration and must
// not outlive it.
const bool reinitialisation = RegisterProgramStateReset([] {
  configPartagee().reset();
  activeLu().reset();
});

// Milliseconds from a monotonic clock: changing the system time neither shortens nor stretches a
// deadline. Only differences between two readings mean anything.
qint64 horlogeStable() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// ------------------------------------------------------------------ settings

void TCarteBancaireConfig::Load() {
  const QString com = LireRegistreProgramme(true, QStringLiteral("CarteBancaireCom"), QStringLiteral("1"));
  const QString reponse = LireRegistreProgramme(true, QStringLiteral("CarteBancaireREP"), QStringLiteral("0"));
  const QString active = LireRegistreProgramme(true, QStringLiteral("CarteBancaireActivated"), QStringLiteral("0"));
  bool ok = false;
  // Surrounding spaces are tolerated, so " 3 " gives port 3, while "COM3" fails the conversion and
  // leaves card payment switched off.
  const int port = com.trimmed().toInt(&ok);
  if (!ok) {
    // An unreadable setting never engages a terminal on a guessed line.
    Com = 1;
    Reponse = false;
    Activated = false;
    return;
  }
  Com = port;
  Reponse = reponse == QLatin1String("1");
  Activated = active == QLatin1String("1");
}

// Flags are written as exactly "1" or "0", because Load takes any text other than "1" as false.
void TCarteBancaireConfig::Save() const {
  EcrireRegistreProgramme(true, QStringLiteral("CarteBancaireCom"), QString::number(Com));
  EcrireRegistreProgramme(true, QStringLiteral("CarteBancaireREP"), Reponse ? QStringLiteral("1") : QStringLiteral("0"));
  EcrireRegistreProgramme(true, QStringLiteral("CarteBancaireActivated"),
                          Activated ? QStringLiteral("1") : QStringLiteral("0"));
}

// Loads on first use and then shares one object. A program state reset destroys it, so callers
// should not keep the reference across a reset.
TCarteBancaireConfig& TCarteBancaireConfig::Instance() {
  auto& config = configPartagee();
  if (!config) {
    config = std::make_unique<TCarteBancaireConfig>();
    config->Load();
  }
  return *config;
}

// The first result is remembered until the program state is reset, even when it is the false given
// by a failed read. A later change to the configuration's Activated does not show here before
// then.
bool IsCarteBancaireActivated() {
  auto& lu = activeLu();
  if (!lu) {
    try {
      lu = TCarteBancaireConfig::Instance().Activated;
    } catch (const std::exception&) {
      lu = false;
    }
  }
  return *lu;
}

void TCBTransaction::SetStatut(quint8 statut) {
  Statut = statut;
  // Only these three statuses are final and stamp the end time; any other value leaves
  // FinTransaction as it was.
  if (statut == Acceptee || statut == Refusee || statut == Erreur) FinTransaction = DateTime::now();
}

// These names end up in the error messages, where they tell at which step the exchange stopped.
QString NomEtat(TProcedureState etat) {
  switch (etat) {
    case TProcedureState::Send_None: return QStringLiteral("Send_None");
    case TProcedureState::Send_ENQ: return QStringLiteral("Send_ENQ");
    case TProcedureState::Send_Montant: return QStringLiteral("Send_Montant");
    case TProcedureState::Send_EOT: return QStringLiteral("Send_EOT");
    case TProcedureState::receive_result_wait: return QStringLiteral("receive_result_wait");
    case TProcedureState::receive_result: return QStringLiteral("receive_result");
    case TProcedureState::procedure_ended_OK_wait_EOT: return QStringLiteral("procedure_ended_OK_wait_EOT");
    case TProcedureState::procedure_ended_OK: return QStringLiteral("procedure_ended_OK");
    case TProcedureState::procedure_ended_erreur: return QStringLiteral("procedure_ended_erreur");
  }
  return QString();
}

// ------------------------------------------------------------------ the link

TCarteBancaire::TCarteBancaire(QObject* owner, bool sansMinuterie, const TCarteBancaireConfig& config,
                               OuvreurPort ouvrirPort)
    : QObject(owner), Horloge(horlogeStable), config_(config), ouvrirPort_(std::move(ouvrirPort)) {
  // Without the timer nothing advances by itself: the owner has to call Avancer, and
  // ProchaineEcheance tells when the next call is due.
  if (!sansMinuterie) {
    minuterie_ = new QTimer(this);
    minuterie_->setSingleShot(true);
    connect(minuterie_, &QTimer::timeout, this, [this] { Avancer(); });
  }
}

// The callbacks capture this, so they are detached before closing; an event raised during the
// close then cannot reach an object being destroyed.
TCarteBancaire::~TCarteBancaire() {
  if (port_) {
    port_->OnDonneesDisponibles = nullptr;
    port_->OnErreur = nullptr;
    port_->Fermer();
  }
}

// XOR of all the bytes, cut to 7 bits because the line carries 7 data bits. For the characters '0'
// and '1', 0x30 ^ 0x31 gives 0x01.
char TCarteBancaire::ComputeLrc(const QByteArray& octets) {
  char lrc = 0;
  for (const char c : octets) lrc = static_cast<char>(lrc ^ c);
  return static_cast<char>(lrc & 0x7F);
}

// The check is made on the amount rounded to the cent, as BuildRequest rounds it. The upper bound
// is 99999999 cents, the most that the frame's eight digits can hold.
bool TCarteBancaire::MontantPayable(Money montant) {
  const Money auCentime = montant.round(2, RoundingMode::HalfUp);
  return auCentime >= Money::fromString(u"0.01") && auCentime <= Money::fromString(u"999999.99");
}

// Fields have fixed widths, so each number is padded with zeros: 12.34 becomes 1234 cents, then
// "00001234". The checksum covers everything after STX, ETX included, which is why the body is
// built apart from STX.
QByteArray TCarteBancaire::BuildRequest(Money montant, bool reponse) {
  const qint64 centimes = montant.round(2, RoundingMode::HalfUp).raw() / (Money::Scale / 100);
  QByteArray corps;
  corps += QByteArray::number(Pos).rightJustified(2, '0');
  corps += QByteArray::number(centimes).rightJustified(8, '0').right(8);
  corps += reponse ? '1' : '0';
  corps += "10";
  corps += "978";
  corps += "0000000000";
  corps += ETX;
  QByteArray trame;
  trame += STX;
  trame += corps;
  trame += ComputeLrc(corps);
  return trame;
}

// Takes ownership of the transaction. A bad amount or a port that won't open is thrown to the
// caller before any exchange starts; from the first ENQ on, failures are reported through OnErreur
// and OnFin instead.
void TCarteBancaire::StartCardPayment(std::unique_ptr<TCBTransaction> transaction) {
  if (!MontantPayable(transaction->Montant))
    throw Error(QStringLiteral("Montant impossible à payer par carte (de 0,01 à 999 999,99 €) : ") +
                MontantToStr(transaction->Montant) + QStringLiteral(" €"));
  if (!port_) {
    port_ = ouvrirPort_ ? ouvrirPort_() : CreerPortSerie(CheminPortSerie(config_.Com));
    port_->OnDonneesDisponibles = [this] {
      if (port_) Recevoir(port_->LireTout());
    };
    port_->OnErreur = [this](const QString& texte) { surErreurPort(texte); };
  }
  // The port stays open from one payment to the next. After a failed opening the port object is
  // kept, and the next payment tries to open it again.
  if (!port_->EstOuvert()) {
    ReglagesLigneSerie ligne;
    ligne.Bauds = 1200;
    ligne.BitsDonnees = 7;
    ligne.ParitePort = ReglagesLigneSerie::Parite::Paire;
    ligne.BitsStop = 1;
    if (!port_->Ouvrir(ligne)) throw Error(port_->TexteErreur());
  }
  transaction_ = std::move(transaction);
  // Leftovers of an earlier exchange are cleared, so that old bytes or a pending ACK can't leak
  // into this one.
  tampon_.clear();
  echeanceACK_.reset();
  requete_ = BuildRequest(transaction_->Montant, transaction_->Reponse);
  etat_ = TProcedureState::Send_ENQ;
  try {
    Envoyer(QByteArray(1, ENQ), DelaiENQ);
  } catch (const Error& e) {
    erreur(e.message());
  }
}

// Each send cancels the previous deadline and sets its own; a delay of 0 means waiting without
// limit. A failed write throws, so callers change state only after the send where the next step
// depends on it.
void TCarteBancaire::Envoyer(const QByteArray& texte, int delaiMs) {
  arreterMinuterie();
  if (!port_ || !port_->Ecrire(texte)) throw Error(port_ ? port_->TexteErreur() : QStringLiteral("Port fermé"));
  if (delaiMs > 0) echeance_ = Horloge() + delaiMs;
  armer();
}

void TCarteBancaire::arreterMinuterie() {
  echeance_.reset();
  if (minuterie_) minuterie_->stop();
}

// Two deadlines can be pending: the time-out for the terminal and the moment to send the delayed
// ACK. The earlier one wins, and no value means nothing is awaited.
std::optional<qint64> TCarteBancaire::ProchaineEcheance() const {
  if (echeance_ && echeanceACK_) return std::min(*echeance_, *echeanceACK_);
  return echeance_ ? echeance_ : echeanceACK_;
}

void TCarteBancaire::armer() {
  if (!minuterie_) return;
  const auto prochaine = ProchaineEcheance();
  if (!prochaine) {
    minuterie_->stop();
    return;
  }
  // A deadline already past gives a negative wait, for instance 5000 - 5200 = -200, which is
  // raised to 0 so that the timer fires at once.
  minuterie_->start(static_cast<int>(std::max<qint64>(0, *prochaine - Horloge())));
}

static bool estFinie(TProcedureState e) {
  return e == TProcedureState::Send_None || e == TProcedureState::procedure_ended_OK ||
         e == TProcedureState::procedure_ended_erreur;
}

// Bytes that arrive while no exchange is running are dropped. Errors thrown by any step below are
// caught here and end the payment, so none escapes into the port's callback.
void TCarteBancaire::Recevoir(const QByteArray& octets) {
  if (estFinie(etat_) || octets.isEmpty()) return;
  try {
    bool recuDansReponse = false;
    // One byte at a time: a line's control bytes may come together in one
    // read (ACK and the terminal's ENQ), each belongs to its own state.
    for (const char c : octets) {
      if (estFinie(etat_)) break;
      if (etat_ == TProcedureState::receive_result) {
        tampon_ += c;
        recuDansReponse = true;
        const qsizetype etx = tampon_.indexOf(ETX);
        // The LRC follows the ETX: the frame is whole once it came too.
        if (etx >= 0 && tampon_.size() > etx + 1) {
          recuDansReponse = false;
          finReponse();
        } else if (tampon_.size() > LongueurMaxReponse) {
          // Noise arriving faster than the time-out would be waited on for
          // ever: longer than any answer, it is refused as a faulty frame.
          tampon_.clear();
          refuserReponse(QStringLiteral("Format réponse incorrect : aucune fin de trame après %1 octets")
                             .arg(LongueurMaxReponse));
        }
      } else {
        traiterOctet(c);
      }
    }
    // The time-out restarts once per read while the frame is incomplete, so it measures silence on
    // the line, not the length of the whole answer.
    if (recuDansReponse && etat_ == TProcedureState::receive_result) {
      arreterMinuterie();
      echeance_ = Horloge() + DelaiReponse;
      armer();
    }
  } catch (const Error& e) {
    erreur(e.message());
  }
}

void TCarteBancaire::traiterOctet(char c) {
  switch (etat_) {
    case TProcedureState::Send_ENQ:
    case TProcedureState::Send_Montant:
      // A NAK ends the payment at once, with no second try. Bytes other than ACK and NAK are
      // ignored and leave the deadline running.
      if (c == NAK) {
        arreterMinuterie();
        throw Error(QStringLiteral("NAK : ") + NomEtat(etat_));
      }
      if (c != ACK) return;
      if (etat_ == TProcedureState::Send_ENQ) {
        Envoyer(requete_, DelaiMontant);
        etat_ = TProcedureState::Send_Montant;
      } else {
        // The customer is at the terminal now: no time-out.
        Envoyer(QByteArray(1, EOT), 0);
        etat_ = TProcedureState::receive_result_wait;
      }
      return;
    case TProcedureState::receive_result_wait:
      if (c != ENQ) return;
      arreterMinuterie();
      // The ACK is not sent here but by Avancer when this delay is over. The state stays unchanged
      // until then, and another ENQ in the meantime restarts the delay.
      echeanceACK_ = Horloge() + DelaiAvantACK;
      armer();
      return;
    case TProcedureState::procedure_ended_OK_wait_EOT:
      if (c != EOT) return;
      arreterMinuterie();
      SetProcedureState(TProcedureState::procedure_ended_OK);
      return;
    default:
      return;
  }
}

void TCarteBancaire::finReponse() {
  arreterMinuterie();
  const QByteArray recu = tampon_;
  tampon_.clear();
  try {
    ParseAnswer(recu);
  } catch (const Error& e) {
    // refuserReponse always throws, so the ACK below is reached only when the answer has been
    // parsed without error.
    refuserReponse(e.message());
  }
  Envoyer(QByteArray(1, ACK), DelaiReponse);
  etat_ = TProcedureState::procedure_ended_OK_wait_EOT;
}

void TCarteBancaire::refuserReponse(const QString& message) {
  // A faulty answer is refused to the terminal, never acknowledged: the
  // payment is not taken as made on a frame the line may have altered.
  LogMessage(QStringLiteral("Terminal de paiement : ") + message, true, 0);
  try {
    Envoyer(QByteArray(1, NAK), 0);
  } catch (const Error&) {
  }
  throw Error(message);
}

// Noise before STX is skipped. The shortest answer is STX, "01", "0", ETX and LRC: six bytes, with
// the status at index 3. Recevoir hands the buffer over on the first byte after ETX, so the last
// byte is the LRC.
void TCarteBancaire::ParseAnswer(const QByteArray& recu) {
  const qsizetype debut = recu.indexOf(STX);
  if (debut < 0) throw Error(QStringLiteral("Format réponse incorrect : ") + QString::fromLatin1(recu));
  const QByteArray reponse = recu.mid(debut);
  // STX, terminal, status, ETX and LRC at the least.
  if (reponse.size() < 6) throw Error(QStringLiteral("Format réponse incorrect : ") + QString::fromLatin1(recu));
  bool ok = false;
  const QByteArray terminal = reponse.mid(1, 2);
  terminal.toInt(&ok);
  if (!ok) throw Error(QLatin1Char('\'') + QString::fromLatin1(terminal) + QStringLiteral("' n'est pas une valeur entière correcte"));
  if (ComputeLrc(reponse.mid(1, reponse.size() - 2)) != reponse.back())
    throw Error(QStringLiteral("LRC réponse incorrect"));
  // Set only after the checksum matches, so a damaged frame never yields an accepted or refused
  // status. Any status character other than '0' counts as refused.
  transaction_->SetStatut(reponse.at(3) == '0' ? TCBTransaction::Acceptee : TCBTransaction::Refusee);
  if (transaction_->Reponse) transaction_->DonneesReponse = QString::fromLatin1(reponse.mid(13, 16));
}

void TCarteBancaire::Avancer() {
  const qint64 maintenant = Horloge();
  try {
    if (echeanceACK_ && maintenant >= *echeanceACK_) {
      // Cleared before sending, because Envoyer rearms the timer and would otherwise pick up this
      // elapsed deadline again.
      echeanceACK_.reset();
      if (etat_ == TProcedureState::receive_result_wait) {
        Envoyer(QByteArray(1, ACK), DelaiReponse);
        etat_ = TProcedureState::receive_result;
      }
    }
    // Compared with the time read on entry, so a deadline just set by the ACK above, being later,
    // is not taken as expired.
    if (echeance_ && maintenant >= *echeance_) {
      arreterMinuterie();
      if (etat_ == TProcedureState::procedure_ended_OK_wait_EOT) {
        // The answer was whole and checked: the terminal has taken (or
        // refused) the payment whatever became of its last EOT.
        LogMessage(QStringLiteral("Terminal de paiement : EOT final non reçu, transaction ") +
                       (transaction_->Statut == TCBTransaction::Acceptee ? QStringLiteral("acceptée")
                                                                         : QStringLiteral("refusée")) +
                       QStringLiteral(" conservée"),
                   true, 0);
        SetProcedureState(TProcedureState::procedure_ended_OK);
      } else if (!estFinie(etat_)) {
        erreur(QStringLiteral("Erreur de communication avec le terminal pendant l'opération : ") + NomEtat(etat_));
      }
    }
  } catch (const Error& e) {
    erreur(e.message());
  }
  // The timer is single-shot and may have fired for just one of the two deadlines, so it is
  // rearmed for whatever remains.
  armer();
}

void TCarteBancaire::erreur(const QString& message) {
  arreterMinuterie();
  echeanceACK_.reset();
  // OnErreur is called first, while the state still shows the step that failed; OnFin follows from
  // SetProcedureState with the status set to Erreur.
  if (OnErreur) OnErreur(*this, message);
  SetProcedureState(TProcedureState::procedure_ended_erreur);
}

// A port error outside an exchange is ignored, so a payment already finished keeps its result.
void TCarteBancaire::surErreurPort(const QString& texte) {
  if (estFinie(etat_)) return;
  erreur(texte);
}

// procedure_ended_OK means that the exchange was completed, not that the payment was accepted:
// OnFin's handler must read the transaction's Statut.
void TCarteBancaire::SetProcedureState(TProcedureState etat) {
  etat_ = etat;
  if (etat == TProcedureState::procedure_ended_OK || etat == TProcedureState::procedure_ended_erreur) {
    arreterMinuterie();
    echeanceACK_.reset();
    if (!transaction_) return;
    if (etat == TProcedureState::procedure_ended_erreur) transaction_->SetStatut(TCBTransaction::Erreur);
    // Recevoir and Avancer still use members after this returns, so the handler must not destroy
    // this object directly. The transaction is lent by reference and remains owned here.
    if (OnFin) OnFin(*this, *transaction_);
  }
}

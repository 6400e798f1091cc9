#pragma once
// A mail box other programs of the same user on this workstation post short
// messages to. It stands on a local socket named after the user and the box:
// a sender connects, writes one message and disconnects. Everything happens
// on the thread that owns the component, so no reader thread polls and
// `CheckInterval` and `ThreadPriority` are kept for the callers but change
// nothing.
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <functional>

class TBoiteLocale;

class TALMailSlot : public QObject {
  Q_OBJECT
public:
  using TNewMessageEvent = std::function<void(QObject* sender, const QString& Computer,
                                              const QString& UserName, const QString& Text)>;

  explicit TALMailSlot(QObject* owner = nullptr);
  ~TALMailSlot() override;

  QString MailBox() const { return mailBox_; }
  // A name of 9 characters or more is refused with a warning and the old
  // name stays; an active component moves to the new box.
  void SetMailBox(const QString& nom);

  bool Active() const;
  // A box that cannot be opened (another program holds it) leaves the
  // component inactive without a word.
  void SetActive(bool actif);

  int CheckInterval() const { return checkInterval_; }
  void SetCheckInterval(int ms) { checkInterval_ = ms; }
  QThread::Priority ThreadPriority() const { return threadPriority_; }
  void SetThreadPriority(QThread::Priority p) { threadPriority_ = p; }

  TNewMessageEvent OnNewMessage;

  // The local socket name of a box for the current user; senders connect to it.
  static QString NomServeur(const QString& mailBox);

  // Splits a received message and raises OnNewMessage when it is one.
  // Public for the tests of the message format.
  void TraiterMessage(const QByteArray& message);

private:
  void activer();
  void desactiver();

  QString mailBox_ = QStringLiteral("MailBox");
  int checkInterval_ = 1000;
  QThread::Priority threadPriority_ = QThread::NormalPriority;
  TBoiteLocale* boite_;
};

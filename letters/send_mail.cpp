#include "letters/send_mail.h"
#include "platform/base/errors.h"
#include "platform/base/program_state.h"

namespace {

struct Etat {
  QList<TSendMail::Message> journal;
  TSendMail::Issue issue = TSendMail::Issue::NonDisponible;
  QString texteEchec;
};

Etat& etat() {
  static Etat e;
  return e;
}

const bool reinitialisation = RegisterProgramStateReset([] { etat() = Etat(); });

}  // namespace

TSendMail::TSendMail(QObject* owner) : QObject(owner) { (void)reinitialisation; }

void TSendMail::Envoyer() {
  etat().journal.append(Message{Expediteur, Destinataires, Sujet, Corps, PiecesJointes});
  switch (etat().issue) {
    case Issue::Reussite: return;
    case Issue::Echec: throw Error(etat().texteEchec);
    case Issue::NonDisponible: throw Error(TexteNonDisponible());
  }
}

const QList<TSendMail::Message>& TSendMail::Journal() { return etat().journal; }

QString TSendMail::TexteNonDisponible() {
  return QStringLiteral("L'envoi des mails n'est pas encore disponible sur ce poste");
}

void TSendMail::SimulerIssue(Issue issue, const QString& texteEchec) {
  etat().issue = issue;
  etat().texteEchec = texteEchec;
}

#include "foundation/common/mailslot.h"
#include "foundation/common/boite_locale.h"

#include "foundation/common/files_folders.h"
#include "platform/base/user_interaction.h"
#include "platform/base/win1252.h"

#include <QtCore/QStringList>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <memory>
#include <utility>
#include <unistd.h>

TALMailSlot::TALMailSlot(QObject* owner) : QObject(owner), boite_(new TBoiteLocale(this)) {
  boite_->Recu = [this](const QByteArray& message) { TraiterMessage(message); };
}

TALMailSlot::~TALMailSlot() = default;

bool TALMailSlot::Active() const { return boite_->Active(); }

// Box names are case-insensitive, as the family's programs expect; the user
// id keeps each user's box apart on a shared machine.
QString TALMailSlot::NomServeur(const QString& mailBox) {
  return TBoiteLocale::NomServeur(QStringLiteral("varnoke-mailslot"), mailBox);
}

void TALMailSlot::SetMailBox(const QString& nom) {
  if (nom == mailBox_) return;
  if (nom.size() > 8) {
    UserInteraction::get().systemMessage(QStringLiteral("MailBox name cannot be greater than 8 characters long."),
                                         QStringLiteral("Warning"), MessageKind::Warning);
    return;
  }
  mailBox_ = nom;
  if (Active()) {
    desactiver();
    activer();
  }
}

void TALMailSlot::SetActive(bool actif) {
  if (actif == Active()) return;
  if (actif)
    activer();
  else
    desactiver();
}

// A box that answers belongs to a running program: it stays its own, and
// this component inactive.
void TALMailSlot::activer() { boite_->Ecouter(NomServeur(mailBox_)); }

void TALMailSlot::desactiver() { boite_->Arreter(); }

void TALMailSlot::TraiterMessage(const QByteArray& message) {
  // Senders often post the terminating NUL of their buffer: the text ends there.
  const qsizetype nul = message.indexOf('\0');
  QStringList lignes;
  for (const QByteArray& ligne : DecoupeLignes(nul < 0 ? message : message.left(nul)))
    lignes.append(Win1252::decode(ligne));
  if (lignes.isEmpty() || lignes.first() != QLatin1String("Message") || !OnNewMessage) return;
  // A message cut short gives empty parts rather than nothing.
  const QString userName = lignes.value(1);
  const QString computer = lignes.value(2);
  QString texte;
  for (qsizetype i = 3; i < lignes.size(); ++i) texte += lignes[i] + QStringLiteral("\r\n");
  // The handler may deactivate or even destroy the component.
  const TNewMessageEvent evenement = OnNewMessage;
  evenement(this, computer, userName, texte);
}

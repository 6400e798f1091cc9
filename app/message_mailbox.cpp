#include "app/message_mailbox.h"
#include "foundation/common/mailslot.h"

void TraiterMessageMailBox(TALMailSlot& boite, const QString& corps, const ActionsMailBox& actions) {
  // Off while a message is handled, so that a second one waits; back as it
  // was, so that an inactive box is never switched on by a direct call.
  const bool active = boite.Active();
  boite.SetActive(false);
  if (actions.RestaurerApplication) actions.RestaurerApplication();
  if (corps.startsWith(QLatin1String("MB_OK-"))) {
    if (actions.MessageOk) actions.MessageOk(corps.mid(6).left(1024));
  } else if (corps.startsWith(QLatin1String("CHEQUE-"))) {
    // Cheques come by the window message "WM_CHEQUE_SCANNING".
  } else if (corps.startsWith(QLatin1String("BADGE-"))) {
    if (actions.FichesIndividuelles) actions.FichesIndividuelles();
  }
  boite.SetActive(active);
}

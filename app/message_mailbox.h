#pragma once
// The main window's handler of the mail box "MailBox". The box itself stays
// inactive in this client (the family's programs reach it by window
// messages); the handler is kept ready for the day it is served.
#include <QtCore/QString>
#include <functional>

class TALMailSlot;

struct ActionsMailBox {
  std::function<void()> RestaurerApplication;          // back from the task bar
  std::function<void(const QString&)> MessageOk;        // message window, OK button
  std::function<void()> FichesIndividuelles;            // the menu command
};

// Body "MB_OK-text": the text (from the 7th character, at most 1,024) in the
// message window; "CHEQUE-": nothing more; "BADGE-": the individuals' file.
// The box is off while the handler runs and back as it was afterwards.
void TraiterMessageMailBox(TALMailSlot& boite, const QString& corps, const ActionsMailBox& actions);

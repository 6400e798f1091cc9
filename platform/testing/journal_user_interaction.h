#pragma once
// A recording fake that also writes what the user was told and asked into
// one journal, in order ("message: …", "question: …"), so that a test can
// compare a whole dialogue at once. The prompts of the layers above (a
// yes/no question, the maintenance pass, a typed "OUI") are added by the
// test's own fake, which writes its lines in the same journal and takes
// its answers from queues with Suivante.
//
//   class Reponses : public JournalUserInteraction, public IConfirmationParOUI {
//   public:
//     std::deque<bool> ouis;
//     bool confirmerParOUI(const QString&) override { journal << "OUI"; return Suivante(ouis, "OUI"); }
//   };
#include "platform/testing/recording_user_interaction.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <deque>

class JournalUserInteraction : public RecordingUserInteraction {
public:
  QStringList journal;
  // A message shown for a while is written with its delay (" (650 ms)").
  bool NoterDelais = true;

  void showMessage(const QString& text, const QString& caption, MessageKind kind, int timeoutMs) override {
    journal << QStringLiteral("message: ") + text +
                   (NoterDelais && timeoutMs > 0 ? QStringLiteral(" (%1 ms)").arg(timeoutMs) : QString());
    RecordingUserInteraction::showMessage(text, caption, kind, timeoutMs);
  }
  int ask(const QString& text, const QString& caption, int buttons, int defaultButton) override {
    journal << QStringLiteral("question: ") + text;
    return RecordingUserInteraction::ask(text, caption, buttons, defaultButton);
  }

protected:
  // The next answer of a queue; a prompt with none queued fails the test
  // instead of picking a default.
  static bool Suivante(std::deque<bool>& file, const char* quoi) {
    if (file.empty()) {
      ADD_FAILURE() << quoi << " asked with no answer queued";
      return false;
    }
    const bool reponse = file.front();
    file.pop_front();
    return reponse;
  }
};

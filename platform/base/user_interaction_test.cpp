/*
 * Checks how core code reaches the user through one process-wide registration: asking with nobody
 * registered throws, a fake made in a block is gone after it, and a progress closes itself when
 * its run throws. The first test needs that registration empty when it starts.
 */
#include "platform/base/errors.h"
#include "platform/base/user_interaction.h"
#include "platform/testing/recording_user_interaction.h"
#include <gtest/gtest.h>

TEST(UserInteraction, AskingWithNothingRegisteredIsAnError) {
  ASSERT_FALSE(UserInteraction::isRegistered());
  EXPECT_THROW(UserInteraction::get().ask(QStringLiteral("Supprimer ?"), QString(), MsgButton::Oui | MsgButton::Non, MsgButton::Non), Error);
}

TEST(UserInteraction, ScopedRegistrationPutsThePreviousBack) {
  {
    RecordingUserInteraction fake;
    fake.answers.push_back(MsgButton::Oui);
    // The 3 is Oui | Non and the 2 is Non; the queued Oui comes back rather than that default.
    EXPECT_EQ(UserInteraction::get().ask(QStringLiteral("Supprimer ?"), QString(), 3, 2), MsgButton::Oui);
    EXPECT_EQ(fake.lastText(), QStringLiteral("Supprimer ?"));
    // The only queued answer is spent, so the fake throws instead of inventing one.
    EXPECT_THROW(UserInteraction::get().ask(QStringLiteral("Encore ?"), QString(), 3, 2), Error);
  }
  EXPECT_FALSE(UserInteraction::isRegistered());
}

TEST(UserInteraction, AProgressEndsWhenItsRunThrowsAndShowsNothingWithNoOneRegistered) {
  {
    ProgressionScope sansPersonne(QStringLiteral("Paiements"), QStringLiteral("Veuillez patienter..."), 3);
    sansPersonne.Avancer();
  }
  RecordingUserInteraction fake;
  try {
    ProgressionScope p(QStringLiteral("Paiements"), QStringLiteral("Contrôle"), 3);
    p.Avancer();
    p.Position(3);
    throw Error(QStringLiteral("Traitement abandonné"));
  } catch (const Error&) {
  }
  // Unwinding destroys p before the handler runs, hence the final "end".
  EXPECT_EQ(fake.progressLog, (QStringList{QStringLiteral("begin:Paiements:Contrôle:0-3"), QStringLiteral("step:1:Contrôle"),
                                           QStringLiteral("step:3:Contrôle"), QStringLiteral("end")}));
  EXPECT_EQ(fake.progressDepth, 0);
}

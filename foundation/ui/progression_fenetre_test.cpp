/*
 * Runs several ranges through a window's own gauge and checks what reaches the wrapped interface.
 * ScopedUserInteraction makes the object under test the current interface, so ProgressionScope and
 * AfficheMessage reach it as they would in a real window. The wrapped recorder must end up with
 * one message and an empty progress log.
 */
#include "foundation/ui/progression_fenetre.h"
#include "foundation/common/messages.h"
#include "platform/testing/recording_user_interaction.h"
#include <QtGui/QCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <gtest/gtest.h>

// A run of many lines shown on a window's own gauge: the gauge follows the
// run in percent whatever its length, the label its texts, and the rest goes
// to the program's interface.
TEST(ProgressionFenetreTest, TheGaugeFollowsARunOfAnyLengthInPercent) {
  QWidget fenetre;
  // Declared after their parent, so they are destroyed first and the parent does not try to delete
  // them.
  QProgressBar gauge(&fenetre);
  QLabel label(&fenetre);
  fenetre.show();
  RecordingUserInteraction suite;
  {
    ProgressionFenetre progression(suite, gauge, label);
    ScopedUserInteraction portee(&progression);
    struct Cas {
      int nombre, position, pourcent;
    };
    // 39999 of 40000 must stay at 99, and the empty run 0 of 0 reads 100. Leaving the loop body
    // ends the run.
    for (const Cas& c : {Cas{500, 250, 50}, Cas{500, 500, 100}, Cas{3, 1, 33}, Cas{40000, 39999, 99}, Cas{0, 0, 100}}) {
      ProgressionScope p(QStringLiteral("Prélèvements"), QStringLiteral("Enregistrement des prélèvements "), c.nombre);
      EXPECT_TRUE(gauge.isVisible());
      EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
                Qt::WaitCursor);
      p.Position(c.position);
      EXPECT_EQ(gauge.value(), c.pourcent) << c.position << " / " << c.nombre;
      EXPECT_TRUE(label.text().startsWith(QStringLiteral("Enregistrement des prélèvements"))) << label.text().toStdString();
    }
    EXPECT_FALSE(gauge.isVisible());
    EXPECT_TRUE(label.text().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    AfficheMessage(QStringLiteral("Aucun prélèvement à enregistrer"));
  }
  EXPECT_EQ(suite.texts(), QStringList{QStringLiteral("Aucun prélèvement à enregistrer")});
  EXPECT_TRUE(suite.progressLog.isEmpty()) << suite.progressLog.join(QLatin1Char('|')).toStdString();
}

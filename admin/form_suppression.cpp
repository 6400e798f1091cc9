#include "admin/form_suppression.h"
#include "app/window_classes.h"
#include "foundation/common/constants.h"
#include <QtWidgets/QWidget>

namespace {

// Deletions go through the tool while it is open.
class SuppressionOuverte : public QObject {
public:
  explicit SuppressionOuverte(QObject* fenetre) : QObject(fenetre) { SuppressionEnCours = true; }
  ~SuppressionOuverte() override { SuppressionEnCours = false; }
};

}  // namespace

void EnregistrerFormSuppression() {
  FabriqueFenetre f;
  f.Genre = GenreFenetre::Dialogue;
  f.Creer = [](int, int) -> QWidget* {
    QWidget* w = CreerFenetreAttente(QStringLiteral("TFormSuppression"), QStringLiteral("Suppressions"), GenreFenetre::Dialogue);
    new SuppressionOuverte(w);
    return w;
  };
  EnregistrerClasseFenetre(QStringLiteral("TFormSuppression"), std::move(f));
}

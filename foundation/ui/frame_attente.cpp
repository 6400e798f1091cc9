/*
 * Builds a bordered panel with a grey message, and writes down the calls made on it as text in one
 * list.
 */
#include "foundation/ui/frame_attente.h"
#include "platform/base/errors.h"
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

TFrameAttente::TFrameAttente(const QString& classe, const QString& titre, QWidget* parent)
    : QFrame(parent), classe_(classe), titre_(titre), label_(new QLabel(TexteNonDisponible(titre), this)) {
  // Drops the leading letter of the class name: "TFrameCalendrier" gives "FrameCalendrier".
  setObjectName(classe.mid(1));
  setFrameShape(QFrame::StyledPanel);
  label_->setObjectName(QStringLiteral("LabelNonDisponible"));
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  label_->setStyleSheet(QStringLiteral("color: gray"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
}

QString TFrameAttente::TexteNonDisponible(const QString& titre) {
  return titre + QStringLiteral(" : fonction non disponible (sous-système en cours de réalisation)");
}

// "Charger" with 3 and 7 is kept as "Charger(3,7)"; without arguments the parentheses stay, as
// "Charger()".
void TFrameAttente::Noter(const QString& appel, const QList<int>& arguments) {
  QStringList args;
  for (int a : arguments) args << QString::number(a);
  Appels << appel + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
}

void TFrameAttente::Enregistrer(int individu) {
  // Noted before the flag is tested, so a save that raises still appears in the list.
  Noter("Enregistrer", individu);
  if (LeverEnregistrement) throw Error(titre_ + QStringLiteral(" : fonction non disponible"));
}

void TFrameAttente::SetEdition(bool edition) {
  Edition = edition;
  Noter("SetEdition", edition ? 1 : 0);
}

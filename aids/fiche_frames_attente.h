#pragma once
// Stand-ins of the scholarship and family-quotient frames in the
// individual's file, until the scholarships, aids and family-quotient
// subsystem brings them.
#include "aids/fiche_actions_attente.h"
#include "foundation/ui/frame_attente.h"
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

class TBoursesFrame : public TFrameAttente {
  Q_OBJECT

public:
  explicit TBoursesFrame(QWidget* parent)
      : TFrameAttente(QStringLiteral("TBoursesFrame"), QStringLiteral("Bourses"), parent),
        Grid(new QTableWidget(2, 4, this)) {
    Grid->setObjectName(QStringLiteral("BoursesGrid"));
    static_cast<QVBoxLayout*>(layout())->addWidget(Grid);
  }
  QTableWidget* Grid;
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
  void NouvelIndividu(int id) { Noter("NouvelIndividu", id); }
  // Its checks pass.
  void Verifier() { Noter("Verifier"); }
  void Annuler() { Noter("Annuler"); }
  // "Compte boursier".
  void ID_SITUATIONBOURSEClick() { Noter("ID_SITUATIONBOURSEClick"); }
};

class TQFMoisIndividuFrame : public TFrameAttente {
  Q_OBJECT

public:
  explicit TQFMoisIndividuFrame(QWidget* parent)
      : TFrameAttente(QStringLiteral("TQFMoisIndividuFrame"), QStringLiteral("QF mois"), parent) {}
  void ChargerIndividu(int id) { Noter("ChargerIndividu", id); }
};


// The remittance orders of an individual recomputed from his family
// quotient: recorded only.
inline void MajRemisesOrdreIndividu(int individu) {
  AttenteAides::Appels() << QStringLiteral("MajRemisesOrdreIndividu(%1)").arg(individu);
}

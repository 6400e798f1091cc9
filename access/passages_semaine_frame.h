#pragma once
// The regime's weekly number of midday and evening passages (0 to 14),
// shown when the midday-evening counter is on.
//   FrameNPassages->Charger(idRegime);   ...   FrameNPassages->Enregistrer(idRegime);
#include <QtWidgets/QFrame>

class QLabel;
class QSpinBox;

class TFrameNPassagesSemMidiSoir : public QFrame {
  Q_OBJECT
public:
  explicit TFrameNPassagesSemMidiSoir(QWidget* parent = nullptr);
  ~TFrameNPassagesSemMidiSoir() override;

  QLabel* Label1;
  QSpinBox* EditNPassagesSemMidiSoir;

  // The regime's count (NULL reads 0); regime 0, a regime being added,
  // starts at 0 rather than keeping the previous regime's count.
  void Charger(int regime);
  // Regime 0: nothing.
  void Enregistrer(int regime);
};

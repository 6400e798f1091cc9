#pragma once
// The weekly passage calendar of the individual's file: per day and meal
// the passages of one week, with the week's totals, and on demand the meals
// he was entitled to and missed ("Présence prévue", restaurant only).
#include <QtWidgets/QFrame>

class QCheckBox;
class QLabel;
class QPainter;
class QPushButton;
class TPassSemaine;
class TZylPassageGrid;

class TFrameCalendrierPassages : public QFrame {
  Q_OBJECT
public:
  explicit TFrameCalendrierPassages(QWidget* parent = nullptr);
  ~TFrameCalendrierPassages() override;

  TZylPassageGrid* Grid;
  QPushButton* Precedent;
  QPushButton* Suivant;
  QLabel* PanelDisplaySem;
  QCheckBox* CBPresencePrevue;
  TPassSemaine* PassSemaine;

  // Service 0 or 6: every service.
  void SetIndividu(int individu, int service);
  void SuivantClick();
  void PrecedentClick();
  void CBPresencePrevueClick();
  void GridDrawCell(QPainter& painter, int colonne, int ligne, const QRect& rect) const;

private:
  void rafraichir();
  void deplacer(int jours);
};

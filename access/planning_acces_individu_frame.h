#pragma once
// The access plan of the individual's file: the weekly plan of one
// individual with his régime, division and group. His effective access
// counts his group's rules; when his group has rules, the list of every
// rule that applies to him takes the place of the bars unless "Cumul seul"
// is ticked, and opens its rules in the slot dialog.
#include "access/planning_acces_frame.h"

class TFrameAcces;

class TFPlanningAccesIndividu : public TFPlanningAcces {
  Q_OBJECT

public:
  explicit TFPlanningAccesIndividu(QWidget* parent = nullptr);

  TFrameAcces* FrameAcces1;
  bool GroupHasRules() const { return model_.GroupHasRules; }

  // Ids as decimal texts, empty for none.
  void SetOwnerFilter(const QString& individu, const QString& regime, const QString& division, const QString& groupe,
                      const QStringList* prestations = nullptr, int flag = 0);
  void ButtonNewAccesClick();
  void FrameAcces1MenuDisplayAccesClick();
  void ButtonShowAccesClick();
  void ButtonAideClick();
  void prestcbChange();

protected:
  void apresVisibilite() override;
};

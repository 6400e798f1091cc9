#pragma once
// The selection of the renumbering dialogs: the radio group "Statut" and
// the frames of establishments, divisions, regimes and groups, whose SQL
// conditions are joined with " AND ".
#include <QtWidgets/QWidget>

class QRadioButton;
class TFrameSelect;

class TSelectionBadgesFrame : public QWidget {
  Q_OBJECT
public:
  // `alias`: how the statement names INDIVIDU ("i" for "from INDIVIDU i",
  // empty for "from INDIVIDU").
  explicit TSelectionBadgesFrame(const QString& alias, QWidget* parent = nullptr);
  // 0 "Tous", 1 "Elève", 2 "Commensal".
  int Statut() const;
  QString Condition() const;

  QRadioButton* RadioEleve = nullptr;
  QRadioButton* RadioCommensal = nullptr;
  QRadioButton* RadioTous = nullptr;
  TFrameSelect* FrameEtablissements = nullptr;
  TFrameSelect* FrameDivisions = nullptr;
  TFrameSelect* FrameRegimes = nullptr;
  TFrameSelect* FrameGroupes = nullptr;
};

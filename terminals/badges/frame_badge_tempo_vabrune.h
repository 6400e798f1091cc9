#pragma once
// The temporary access badge on the individual's file, where the
// installation switches it on (BadgeTempoActif): the number, the "Actif"
// box (kept hidden) and "..." that records the card of the number.
//
//   auto* f = new TFrameBadgeTempoVabrune(this, {IdentitePanel, BadgeE, &Individu(), [this] { return id(); }});
#include <QtWidgets/QFrame>
#include <functional>

class DataSet;
class QToolButton;
class TZylClientDataSet;
class TZylDBCheckBox;
class TZylDBEdit;

// What the frame needs of the individual's file.
struct TFicheBadgeTempoVabrune {
  QWidget* PanelIdentite = nullptr;
  // The control the frame is placed under (22 pixels lower).
  QWidget* Reference = nullptr;
  DataSet* Individu = nullptr;
  // The id of the individual the file shows.
  std::function<int()> IdIndividuCourant;
};

class TFrameBadgeTempoVabrune : public QFrame {
  Q_OBJECT

public:
  // Bound and placed on the file's identity panel when BadgeTempoActif,
  // otherwise the edit and the box are hidden.
  TFrameBadgeTempoVabrune(QObject* owner, const TFicheBadgeTempoVabrune& fiche);

  // The installation's switch (BadgeTempoActif).
  static bool VarianteActive(TZylClientDataSet& requete);
  // "...": the dialog for the individual shown; a number given is written
  // into the edit, and so into the record being edited.
  void ButtonListeBadgeClick();

  QObject* Fiche() const { return fiche_; }
  TZylDBEdit* EditBadgeTempo = nullptr;
  TZylDBCheckBox* checkbox = nullptr;
  QToolButton* ButtonListeBadge = nullptr;
  // The dialog opened by "..." (individual id → number); replaced by tests.
  std::function<int(int)> EnregistrerBadgeTempo;

private:
  QObject* fiche_ = nullptr;
  DataSet* individu_ = nullptr;
  std::function<int()> idIndividuCourant_;
};

#pragma once
// TFRestauration: the restore window (caption "Restauration").
//
// Stand-in for the settings-and-maintenance subsystem's restore window: it
// keeps that window's interface (IRestauration) so that the database chooser
// is complete, and tells the user the restore is not available yet; closing
// it gives Cancel, so a caller never connects to a database that was not
// restored. Callers create it through CreerRestauration(); tests replace the
// factory with SetRestaurationFactory.
#include "admin/restauration.h"
#include "foundation/ui/form_modale.h"
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

class TFRestauration : public TFormModale, public IRestauration {
  Q_OBJECT
public:
  explicit TFRestauration(QWidget* parent = nullptr);
  ~TFRestauration() override;

  int ShowModal() override;

  QLabel* LabelMessage;
  QLabel* LabelDestination;
  QPushButton* BoutonFermer;

protected:
  void showEvent(QShowEvent* event) override;
};

using RestaurationFactory = std::function<std::unique_ptr<IRestauration>()>;

// A new restore window, made by the installed factory (TFRestauration by default).
std::unique_ptr<IRestauration> CreerRestauration();
// Installs `factory` (an empty one restores the default); returns the previous one.
RestaurationFactory SetRestaurationFactory(RestaurationFactory factory);

#pragma once
// TFrameLimiteConso: the yearly ticket-consumption limit of the individual's
// file: the regime's limit, the division's and the individual's own
// variations, what he ate, what is left. The variation is an edit on the
// individual's record, saved with it.
#include "finance/limite_conso.h"
#include "foundation/data/zyl_client_dataset.h"
#include <QtWidgets/QFrame>
#include <memory>

class DataSet;
class QLabel;
class TDBEdit;

class TFrameLimiteConso : public QFrame {
  Q_OBJECT

public:
  // `individus`: the record the variation is typed into (nullptr: the
  // second central module's IndividuCDS).
  explicit TFrameLimiteConso(QWidget* parent = nullptr, DataSet* individus = nullptr);
  ~TFrameLimiteConso() override;

  QLabel *regime, *division, *consomme, *reste, *limiteConso;
  TDBEdit* individu;
  TZylClientDataSet sds;

  // A new limit of the current year for the individual, shown.
  void Charger(int id);
  const TLimiteConso* Limite() const { return limite_.get(); }

private:
  void montrer();
  void variationTapee(const QString& texte);
  std::unique_ptr<TLimiteConso> limite_;
};

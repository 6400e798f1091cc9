#pragma once
// Learning a bank branch's BIC from a guardian's record: the BIC and bank
// identifier as loaded are kept, and on saving a BIC the user typed or
// corrected is added to the BIC table (beside any row of that branch).
#include <QtCore/QString>

class TBIC_DataModule;

class TBICRespChange {
public:
  // `module`: the BIC table; nullptr uses the program's (nothing is
  // recorded while there is none).
  explicit TBICRespChange(TBIC_DataModule* module = nullptr) : module_(module) {}

  void Memoriser(const QString& bic, const QString& rib);
  // Records (new BIC, new identifier) when the BIC changed and either there
  // was no BIC before, or the identifier is the one loaded and the BIC
  // loaded was a valid one (a correction, not a move to another bank); in
  // both cases the identifier must be set and the new BIC valid. True when
  // the table took a row.
  bool EnregistrerBIC(const QString& nouveauBIC, const QString& nouveauRIB);

  const QString& BIC() const { return bic_; }
  const QString& RIB() const { return rib_; }

private:
  TBIC_DataModule* module_;
  QString bic_;
  QString rib_;
};

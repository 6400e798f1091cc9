#pragma once
// Stand-in for the scholarship data module, until the scholarships
// subsystem brings the real one: what the start-up and the central data
// module need of it. At creation it makes sure the family-quotient settings
// exist; the scholarship total is 0 and a change of division does nothing;
// the boarding-premium count is the real one.
#include "platform/base/money.h"
#include <QtCore/QObject>
#include <memory>

class TZylClientDataSet;

class TBourseDM : public QObject {
public:
  // `connection`: an SqlConnection or IBDatabase; nullptr uses the program's connection.
  explicit TBourseDM(QObject* owner = nullptr, QObject* connection = nullptr);
  ~TBourseDM() override;

  // Some regime carries the boarding premium (REGIME.PRIMEINTERNAT = 1).
  bool PrimeInternatExiste = false;

  // The individual's scholarship total (0 until the subsystem comes).
  Money TotalBourses() const;
  // Takes the division's cycle (nothing until the subsystem comes).
  void ChangerDivision(int division);
  // Counts the regimes with the boarding premium again.
  void RecompterPrimeInternat();

private:
  std::unique_ptr<TZylClientDataSet> executeCds_;
};

// The program's module (set by its constructor, cleared by its destructor).
TBourseDM* BourseDM();

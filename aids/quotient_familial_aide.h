#pragma once
// Stand-in for the family-quotient aid computation until the aids
// subsystem brings it: the main window allows it to write individual aids;
// the stand-in only keeps the answer.
class TQuotientFamilialAide {
public:
  static void SetEcrireAidesIndiv(bool ecrire) { ecrireAidesIndiv() = ecrire; }
  static bool EcrireAidesIndiv() { return ecrireAidesIndiv(); }

private:
  static bool& ecrireAidesIndiv() {
    static bool e = false;
    return e;
  }
};

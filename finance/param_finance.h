#pragma once
// Settings the balances engine and the batch wallets read once: the
// scholarship settings of PARAM_BOURSES and those of the batch wallet
// calculation. A flag is true when its column holds 1; a column an older
// database lacks leaves its flag false.
class QObject;

class TParamBourses {
public:
  bool FraisPaye = false;                 // FRAISPAYE
  bool RemisePrincipePaye = false;        // REMISEPRINCIPEPAYE
  bool UseQuotientBourse = false;         // USE_QUOTIENT_BOURSE
  bool QuotientBeforeVentil = false;      // QUOTIENT_BEFORE_VENTIL
  bool ForcerDeductionQuotient = false;   // FORCERDEDUCTIONQUOTIENT
  bool AidesDeduitApresBourses = false;   // AIDES_DEDUIT_APRES_BOURSES
};

class TParamCalculPM {
public:
  // PARAMETRES_GENERAUX.FINANCE_ONE_SERVICE = 1.
  bool FinanceOneService = false;
  // Some product (FRAIS) exists.
  bool AvecFrais = false;
};

// On a dataset of `connection` (nullptr: the program's).
void ChargerParamBourses(TParamBourses& params, QObject* connection);
// An error on FINANCE_ONE_SERVICE leaves it false.
void ChargerParamCalculPM(TParamCalculPM& params, QObject* connection);

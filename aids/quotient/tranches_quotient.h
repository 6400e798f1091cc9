#pragma once
// The rows the family-quotient tranches form edits, without any window: the
// tranches of a year (ordinary ones below 100, collège ones from 100), the
// base row (0, or 100 for the collège), PARAM_APPLI's aid designation, the
// OGIL options, and the collège's list of base daily amounts.
//
//   TTranchesQuotientFamilial t(false);
//   t.Ouvrir();                          // the current year, default names applied
//   ... edit t.Tranches, t.PrixBase ...
//   t.Valider();                         // one transaction
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/money.h"
#include <QtCore/QString>

class TTranchesQuotientFamilial {
public:
  explicit TTranchesQuotientFamilial(bool college);

  const bool College;
  int Annee = 0;
  TZylClientDataSet Tranches;
  TZylClientDataSet PrixBase;
  TZylClientDataSet ParamAppli;  // "select * from PARAM_APPLI"
  // The columns QUOTIENT_FAMILIAL has.
  bool ColonneDesignation = false, ColonneTranche = false, ColonneValeurQF = false;
  bool ColonneAideDesignation = false;  // PARAM_APPLI.QF_AIDE_DESIGNATION

  // The year's rows (0: the current year); a tranche without designation
  // takes its default name, stored at once.
  void Ouvrir(int annee = 0);
  // " ID >= 100 " or " ID < 100 ".
  QString Filtre() const;
  int IdBase() const { return College ? 100 : 0; }
  // Posts and applies the tranches, the base row and PARAM_APPLI in one
  // transaction; raises with the server's text.
  void Valider();

  // The boarders' cap and the collège option: each written only when it
  // differs from the settings object, which is then loaded again.
  static void EnregistrerOptions(bool interneLimited, bool useCollege);

  // The base daily amounts offered: id, "designation montant €", montant.
  static QString RequeteTarifsBase93();
  // The row to preselect: the one of the current base amount, else 1.
  int IdTarifBase93(Money montant);
  Money MontantBase() const;
  // The chosen amount as the base row's daily amount, applied at once;
  // false (nothing written) when it is the amount in place.
  bool ChangerMontantBase(Money montant);
};

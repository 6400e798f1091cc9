#pragma once
// What the single-wallet finance frame shows of the all-services wallet:
// the texts of its nine panels, which ones are seen and the balance's
// colour. The frame only copies these to its widgets.
//
//   const TAffichageOneService a = AffichageOneService(calcul.GetPorteMonnaieOneService());
#include <QtCore/QString>

class TPorteMonnaieOneServiceFinance;

struct TAffichageOneService {
  QString Solde, SoldeAnterieur, Paye, Bourses, Aides, Consomme, Montant, RemiseOrdre;
  bool SoldeRouge = false;
  QString LabelRO;
  bool ROVisible = false;
  QString LabelMontant;
  bool MontantVisible = false;
  QString LabelPostpaiementForfait;
};

// nullptr: an individual without the wallet: every amount 0,00, the
// balance in black, the remittance order and flat-rate panels hidden with
// their labels emptied.
TAffichageOneService AffichageOneService(const TPorteMonnaieOneServiceFinance* wallet);

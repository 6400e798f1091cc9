/*
 * Calculates an individual's balances and turns them into texts for display. FinanceOneService
 * chooses between a single text for all services and one text per service, and
 * CalculerSoldeAffichage fills only the chosen form. SoldeAffichageVide fills both with zeros and
 * calculates nothing.
 */
#include "finance/solde_affichage.h"
#include "finance/calcul_soldes.h"
#include "finance/cdm_monnaie.h"
#include "finance/porte_monnaie.h"
#include "foundation/common/amount_routines.h"

TSoldeAffichage CalculerSoldeAffichage(TCalculSoldes& calcul, int individu) {
  // Must come first, as the wallets read below are those of this calculation; false keeps the fees
  // included.
  calcul.CalculSoldeIndividu(individu, false);
  TCDMMonnaie* m = calcul.CDMMonnaie();
  TSoldeAffichage a;
  a.OneService = m && m->FinanceOneService;
  if (a.OneService) {
    const TPorteMonnaieOneServiceFinance* o = calcul.GetPorteMonnaieOneService();
    // A missing wallet shows as a zero balance, here and for the flat rate and tickets below.
    a.TexteOneService = QStringLiteral("Solde tous services : ") + MontantToStr(o ? o->GetSolde(false) : Money());
    const TPorteMonnaieFrais* frais = calcul.GetPorteMonnaieFrais();
    if (frais && frais->EstUtilise())
      a.TexteOneService += QStringLiteral("              Solde produits : ") + MontantToStr(frais->GetSolde());
    return a;
  }
  const TPorteMonnaieForfait* forfait = calcul.GetPorteMonnaieForfait();
  const TPorteMonnaieTicket* ticket = calcul.GetPorteMonnaieTicket();
  a.Forfait = MontantToStr(forfait ? forfait->GetSolde() : Money());
  a.Ticket = MontantToStr(ticket ? ticket->GetSolde() : Money());
  a.Cafet = MontantToStr(calcul.GetSoldeService(5));
  a.Boissons = MontantToStr(calcul.GetSoldeService(8));
  a.Photocop = MontantToStr(calcul.GetSoldeService(7));
  a.Frais = MontantToStr(calcul.GetSoldeService(2));
  return a;
}

TSoldeAffichage SoldeAffichageVide(TCalculSoldes& calcul) {
  TCDMMonnaie* m = calcul.CDMMonnaie();
  TSoldeAffichage a;
  a.OneService = m && m->FinanceOneService;
  const QString zero = MontantToStr(Money());
  a.TexteOneService = QStringLiteral("Solde tous services : ") + zero;
  a.Forfait = a.Ticket = a.Cafet = a.Boissons = a.Photocop = a.Frais = zero;
  return a;
}

#pragma once
// The annual closing: the closing engine at the end of a school year. It
// closes the individuals' restaurant wallets of the current quarter (and of
// the quarters left in the year when run earlier), moves the year-long
// wallets, tariffs and parameters to the next year, purges what the options
// ask for and leaves the database on quarter 1 of the next school year.
// Refusal, transaction and rollback as in TCloture (cloture.h).
#include "banking/cloture.h"

class TClotureAnnuelle : public TCloture {
public:
  using TCloture::TCloture;

  // The dialog's options.
  DateTime DatePassages;        // passages up to that day deleted (empty: kept)
  DateTime DateMouvements;      // financial movements up to that day deleted
  DateTime DateProduitsSoldes;  // settled products assigned before it deleted
  bool TempoEleves = false;
  bool TempoCommensaux = false;
  bool SupprimerRegimesEleves = false;
  bool SupprimerAccesIndividu = false;   // ACCES TYPE_ACCES 2
  bool SupprimerAccesExclusifs = false;  // ACCES TYPE_ACCES 3
  bool RazBourses = false;
  int SupprimerEleves = 0;  // 0 none, 1 all, 2 all but scholarship holders
  bool SupprimerCommensaux = false;
  bool CopierCalendriers = false;

  // Always quarter 1 of the next year next.
  void SetTrimestre(int trimestre) override;
  void Execute() override;

  // The products wallet at year end: open balances of division and regime
  // products become the individual's own, settled lines leave their aids
  // and, before the settled-products date, the wallet.
  void TraiterProduits(int individu);
  // Students and/or commensals into the establishment's "TEMPO_<year>".
  void TransfererDivisionsTempo();

private:
  void executer();
  // The individuals the deletion options name, kept when a wallet of theirs
  // holds money (listed), the others saved first and then deleted.
  void supprimerIndividus();
  void purgerMouvements();
  void purgerPassages();
  void majParametresGeneraux();
  QList<int> soldesNonNuls_;
};

#pragma once
// TCopyIndividuDatamod: a new individual made from an existing one, with a
// new id, the next badge, copies of his guardians, his scholarship settings,
// his personal access rules and suspensions, and fresh restaurant wallets
// of the current quarter. His passages, receipts, wallets, aids and photos
// are not copied, nor what identifies him alone (badges, mandates, login).
#include <QtCore/QStringList>

class TCopyIndividuDatamod {
public:
  // Returns the new individual's id. One transaction: an error rolls the
  // copy back and is raised; only a failing wallet is shown ("Erreur à la
  // création des porte monnaies : ") and skipped.
  static int CopierIndividu(int source);

  // INDIVIDU columns the copy does not take from the source.
  static const QStringList ColonnesPropres;
  // The guardian links, in the order they are copied.
  static const QStringList LiensResponsables;
};

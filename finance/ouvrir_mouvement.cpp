/*
 * Maps a movement's kind number to the window class that opens it or deletes it, using one switch
 * per action. Opening hands back the window, or nullptr for an unhandled kind; deleting reports
 * success as a boolean.
 */
#include "finance/ouvrir_mouvement.h"
#include "app/window_classes.h"
#include "foundation/common/messages.h"

QWidget* OuvrirMouvementParType(int typeEnreg, int id) {
  switch (typeEnreg) {
    case 1: return OuvrirFenetreSurEnregistrement(QStringLiteral("TFEncaissement"), QStringLiteral("Encaissements"), 0, id);
    case 2: return OuvrirFenetreSurEnregistrement(QStringLiteral("TFRemiseOrdre"), QStringLiteral("Remise d'ordre"), 0, id);
    // A refund is the receipts window's: the main window's opener brings
    // an open one forward.
    case 3: return OuvrirEncaissementFenetrePrincipale(3, 0, id);
    case 4: return OuvrirFenetreSurEnregistrement(QStringLiteral("TFVirement"), QStringLiteral("Virements"), 0, id);
    default: return nullptr;
  }
}

bool SupprimerMouvementParType(int typeEnreg, int id) {
  switch (typeEnreg) {
    case 1:
    case 3: return SupprimerParFenetre(QStringLiteral("TFEncaissement"), id);
    // Deletion goes through a different window class than opening, which uses TFRemiseOrdre for
    // the same kind, so the two switches cannot share one table of names.
    case 2: return SupprimerParFenetre(QStringLiteral("TRemiseOrdreShow"), id);
    case 4: return SupprimerParFenetre(QStringLiteral("TFVirement"), id);
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: AfficheMessage(QStringLiteral("Impossible de supprimer ce type de mouvement")); return false;
    default: return false;
  }
}

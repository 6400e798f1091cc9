#pragma once
// Storing a movement and its lines, and the labels its lines keep: the
// finance rules that need the central data modules (the history copies of
// TCDM2, the service labels of Tcdm).
//
//   ValiderMouvement(cdm2.FinancesCDS, cdm2.VentilationCDS, dejaEnregistre);
//
// Either everything is written (the movement, the withdrawal of its
// withdrawn lines, its lines and, for a change, its two history versions)
// or nothing is, and the two datasets are left as they were given.
#include "platform/base/errors.h"
#include "platform/data/update_delta.h"
#include <QtCore/QList>
#include <QtCore/QString>

class TZylClientDataSet;

// A row of the movement or of its lines the database refused: the server's
// text, with the refused row for whoever wants to show it (the update-error
// dialog of a debugging workstation).
class ERefusEcriture : public Error {
public:
  explicit ERefusEcriture(const UpdateError& refus) : Error(refus.message), Refus(refus) {}
  UpdateError Refus;
};

// The movement dataset stands on the movement; `lignes` holds its loaded
// lines; `dejaEnregistre` says the movement was stored before (a change).
// Takes the amount and every line to the cent by the installation's rule
// (ArrondiMontant: what is checked is what is stored), checks the lines
// against the amount (VerifierVentilation), prepares the
// row (PreparerMouvement, with the receipt-number rule when numeroRecu),
// then in one transaction on the datasets' connection — the caller's when
// one is running, which is then neither committed nor rolled back here —
// copies a changed stored movement into the history, applies the movement,
// the lines, deletes the withdrawn lines (SUPPRESSION not 0), copies the
// new version, and commits. Any error rolls back and raises the server's
// text (a refused row as ERefusEcriture); the datasets keep their rows, current row and changes.
void ValiderMouvement(TZylClientDataSet& mouvement, TZylClientDataSet& lignes, bool dejaEnregistre,
                      bool numeroRecu = false);
// The same for a movement whose lines are held by several datasets (a
// transfer keeps its debits apart from its credits): each direction adds up
// over all of them, a change of any of them frames the history copies, and
// they are applied in the order given.
void ValiderMouvement(TZylClientDataSet& mouvement, const QList<TZylClientDataSet*>& lignes, bool dejaEnregistre,
                      bool numeroRecu = false);

// Deletes the movement the dataset stands on (its ID is `id`); its lines go
// with it by the database's cascade, which moves their wallets back. When the
// database refuses, the row comes back, current again, and the refusal's text
// (else "Suppression impossible") is shown; returns whether it is gone.
bool SupprimerMouvement(TZylClientDataSet& mouvement, int id);

// The SERVICE_VENTILE of a line, parts joined with " - ": on a restaurant
// wallet the service label, "Forfait" or "Ticket" and the quarter ("T2
// 24/25"), only the service and the quarter in single-service mode; on the
// products wallet the service label and the product (or "<Non ventilé>"
// for the unassigned line); the service label alone otherwise.
QString LibelleServiceVentile(int service, int sousService, int trimestre, int annee,
                              const QString& produit = QString());

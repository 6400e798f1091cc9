#pragma once
// A cheque read instead of typed: its magnetic line gives the cheque number
// and two 12-digit zones. FINANCES.REFERENCE keeps the number and
// FINANCES.ID_CHEQUE the identity (zone 2, "-", zone 3), so that a cheque
// whose zones were seen before proposes the individual of its latest receipt,
// and the same cheque is never cashed twice.
#include <QtCore/QString>

class DataSet;
class TZylClientDataSet;

struct TChequeLu {
  QString Numero;  // 7 digits when valid
  QString Zone2;   // 12 digits when valid
  QString Zone3;   // 12 digits when valid
  bool operator==(const TChequeLu&) const = default;
};

class TCheque {
public:
  // "number-zone2-zone3": the first three pieces, of 12 characters at most;
  // fewer than three, or a longer one (cut, it would be another cheque),
  // raises "Chèque invalide : " and the text (and the zone refused).
  static TChequeLu LireChaine(const QString& texte);
  // Zone 2, "-", zone 3.
  static QString GetIdCheque(const TChequeLu& cheque);
  // Raises "Chèque invalide " unless the number is an integer of 7
  // characters and the zones 64-bit integers of 12.
  static void Verifier(const TChequeLu& cheque);
  // The individual of the most recent receipt with the same identity (0 when
  // none); raises "Ce chèque a déjà été encaissé" when a receipt carries both
  // the identity and the number. Runs on the given dataset.
  static int VerifierCheque(TZylClientDataSet& dataSet, const TChequeLu& cheque);
  // REFERENCE and ID_CHEQUE of the current FINANCES record (put in edit when it is not).
  static void RemplirFinance(DataSet& finances, const TChequeLu& cheque);
};

#pragma once
// The pre-receipts: money announced or taken at a kiosk or a till, written
// into PRE_ENCAISSEMENT by the terminals, until the school turns each into a
// real receipt. One module per process (GetPreEncaissementDM):
//
//   TPreEncaissementDM& pe = *GetPreEncaissementDM();
//   pe.OnChange = [&] { indicateur(pe.NbPreEncaissements()); };
//   pe.OuvrirPreEncaissements();            // the pending ones in CDS
//   pe.ValiderPreEncaissement();            // the current one becomes a receipt
//
// While pending, a pre-receipt lets its individual pass with too little
// money, as many times as his regime's threshold (REGIME.N_PRE_ENCAISSEMENT)
// allows: PreEncaissementPossible, asked by the access decision only on
// workstations where IsActif holds.
#include "foundation/data/zyl_client_dataset.h"
#include "platform/base/date_time.h"
#include <QtCore/QObject>
#include <functional>

class TPreEncaissementDM : public QObject {
public:
  explicit TPreEncaissementDM(QObject* owner = nullptr);
  ~TPreEncaissementDM() override;

  // The list (PRE_ENCAISSEMENT with its individual's name, badge and
  // threshold, pending rows only), scratch queries, the validation's rows.
  TZylClientDataSet CDS, CDSSelect, CDSEncaissement;
  // The list shows what was validated after this date too: ten days before
  // the module was created.
  DateTime DateDebut;
  // Called after the list is read again (the main window's indicator);
  // what it raises is ignored.
  std::function<void()> OnChange;
  // Between the statements of a validation (tests put another workstation there).
  std::function<void()> EntreInstructions;
  // Shows the list window; set by the program, which knows the windows.
  static std::function<void()> MontrerListe;

  // The table answers and this workstation has pre-receipts switched on;
  // read once for the process.
  static bool IsActif();
  // This workstation's setting (PARAMETERS "PreEncaissement"/"Activer").
  static bool GetPreEncaissementActiver();
  static void SetPreEncaissementActiver(bool actif);
  // The regimes' thresholds the threshold window edits (id, designation,
  // N_PRE_ENCAISSEMENT).
  static QString RequeteSeuils();

  void OuvrirPreEncaissements();
  // The pending pre-receipts of the list, read first when closed.
  int NbPreEncaissements();
  // May a pending pre-receipt of the individual on that service (for the
  // restaurant: of that sub-service, or of none) cover one more passage?
  // With compter, the passage is counted on the oldest one that still can,
  // in the caller's transaction when one is open.
  bool PreEncaissementPossible(int individu, int sousService, int service, bool compter);
  // The current row of the list becomes a receipt (FINANCES type 1 and one
  // line on the wallet it aims at), all in one transaction. Raises
  // "Impossible de valider le pré-encaissement : " and the reason.
  void ValiderPreEncaissement();
  // Marks the current row validated by the receipt `finance`, in the
  // caller's transaction when one is open; refused when it already was.
  void MarquerValide(int finance);
  // Deletes the current row; a refusal is shown briefly. OnChange follows.
  void SupprimerPreEncaissement();
  // The list window, the list read again when it was open.
  void AfficherPreEncaissements();

private:
  void declarerChamps();
  void calculer(DataSet& ds);
  void marquer(int preEncaissement, int finance);
  void apresValidation();
  bool referenceChequeLue_ = false;
};

// The process's module, created on first call (owned by the application).
TPreEncaissementDM* GetPreEncaissementDM();
// Frees the module and forgets IsActif's answer (each test case starts so).
void LibererPreEncaissementDM();

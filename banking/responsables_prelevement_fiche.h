#pragma once
// The two direct-debit payers of the individual's file as one pair: the
// guardian rows of RESPONSABLE_PRELEV and RESPONSABLE_PRELEV2 (the second
// central module's ResponsablePrelevCDS and ResponsablePrelev2CDS), which the
// automatic debits and the second mandate read. The start-up registers one
// object (InstallerResponsablesPrelevement); the guardians list drives it
// after its frames, and it does something only when the installation has two
// debit payers (PARAMETRES_GENERAUX.RESPONSABLE_PRELEV2 = 1).
//
// The frames of the "Prélèvements" and "Prélèvements 2" pages, when the list
// has them, load, check and write their own rows (the list drives them
// first); the object adds what the pair needs and does the rest for a row
// no frame shows:
//   - load: the row opened by the individual's link; the BIC and RIB kept
//     (IBAN mode) to learn a corrected BIC at the save;
//   - edit-or-create: a linked row edited, a missing one (any with the force
//     flag) made with a new "Responsable" id; every row new in this pass, by
//     a frame or not, gets NoPrintCourrier 1 (the debit payers get no
//     letters) and its share: 100 for the first payer, the complement of the
//     first payer's for the second. A row already in edit is never made again;
//   - check: the stored bank identifier and BIC of a row being edited; the
//     two payers' shares, when either row is being saved, make 100 (neither
//     set: all to the first), or the check names both with their shares;
//   - save: the pending rows as a frame saves one (ID 0 never written), in one
//     transaction (joined when the caller has one); a row the database
//     refuses undoes both and raises. A row a frame wrote is not written
//     again (inside a transaction an applied row stays in the change log
//     until the commit);
//   - cancel: both rows' edits and pending changes dropped;
//   - enable: the bank groups of both frames, by the school-life lock.
#include "banking/responsables_prelevement.h"
#include "individuals/responsables/bic_resp_change.h"
#include "individuals/responsables/roles_responsables.h"
#include <optional>

class TFrameResponsable;
class TZylClientDataSet;

class TResponsablesPrelevementFiche : public TResponsablesPrelevement {
public:
  // The settings default to the central module's, read at each operation.
  explicit TResponsablesPrelevementFiche(std::optional<ReglagesResponsables> reglages = std::nullopt);

  void Charger() override;
  void EditerOuCreer(bool forcerNouveau) override;
  void Enregistrer() override;
  void Annuler() override;
  // Raises TSaisieException on the bank edit of the row (or its name when the
  // row has no frame).
  void Verifier() override;
  // The bank groups of both payers' frames: disabled while browsing, or in
  // school-life mode when NOT_RESPONSABLE_FINANCE locks them (Tag -10).
  void ActiverSaisie(bool modeVieScolaire, bool modeConsultation) override;
  void ActiverFinances() override;

  // Payer 1 (RESPONSABLE_PRELEV) or 2 (RESPONSABLE_PRELEV2).
  TBICRespChange& BICChange(int payeur) { return payeurs_[payeur == 2 ? 1 : 0].BIC; }
  TZylClientDataSet* Dataset(int payeur) const;
  // Whether the installation has two debit payers (nothing is done otherwise).
  bool Actif() const;

private:
  struct Payeur {
    const char* Colonne;
    int Type;
    TBICRespChange BIC;
  };
  ReglagesResponsables reglages() const;
  TFrameResponsable* frame(const Payeur& p) const;
  QString ribASauver(const Payeur& p) const;
  void verifierParts();

  std::optional<ReglagesResponsables> reglages_;
  Payeur payeurs_[2] = {{"RESPONSABLE_PRELEV", 3, TBICRespChange()}, {"RESPONSABLE_PRELEV2", 4, TBICRespChange()}};
};

// Creates the program's object once and registers it for the guardians list.
void InstallerResponsablesPrelevement();

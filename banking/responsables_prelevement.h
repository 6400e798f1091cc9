#pragma once
// The second-debtor routines: the two direct-debit guardian rows
// (RESPONSABLE_PRELEV and RESPONSABLE_PRELEV2) with their bank edits, which
// the guardians list of the individual's file drives after its own frames.
//
// The interface the list calls and its registry. The program's object is
// TResponsablesPrelevementFiche (banking/responsables_prelevement_fiche.h),
// registered at start-up; without one (tests of the frames alone)
// ResponsablesPrelevement() answers nullptr.
class TResponsablesPrelevement {
public:
  virtual ~TResponsablesPrelevement() = default;
  virtual void Charger() = 0;
  virtual void EditerOuCreer(bool forcerNouveau) = 0;
  virtual void Enregistrer() = 0;
  virtual void Annuler() = 0;
  virtual void Verifier() = 0;
  virtual void ActiverSaisie(bool modeVieScolaire, bool modeConsultation) = 0;
  virtual void ActiverFinances() = 0;
};

// The object set up for the individual's file; nullptr when none.
TResponsablesPrelevement* ResponsablesPrelevement();
// Registers (nullptr removes) the object; it is not owned.
void EnregistrerResponsablesPrelevement(TResponsablesPrelevement* objet);

#pragma once
// TParamGenerauxDM: the stores of the general parameters window and its
// edit cycle, without the window. The single-row settings are the central
// data module's datasets (PARAMETRES_GENERAUX, PARAM_BOURSES,
// PARAM_VIE_SCOLAIRE, PARAM_APPLI, PARAMS, REPAS, PARAM_RESA); the module
// owns the cafeteria article families, the two payment-mode lists, the
// letters, the header-establishment list and the echelon scale.
//
//   TParamGenerauxDM dm;
//   dm.Ouvrir();                          // opening steps 1-2
//   TSaisieParamGeneraux s = dm.LireSaisie();   // the values no control is bound to
//   dm.Modifier();                        // every store in edit (rows created)
//   ... the bound controls write their fields, the window changes `s` ...
//   dm.Enregistrer(s, cadres);            // the ordered save, one transaction
//
// The save writes every database step in one transaction: a refused row
// (the central module's update-error handler has shown it) or any other
// error rolls all of them back and raises; the caller then runs Annuler.
// The steps whose errors are ignored (PARAM_VIE_SCOLAIRE, PARAM_APPLI, the
// frames, the header establishment) are ignored inside it too. The INI file,
// the re-reads and the re-opened datasets of the other modules follow the
// commit.
#include "foundation/data/dataset_list.h"
#include "foundation/data/zyl_client_dataset.h"
#include <QtCore/QDate>
#include <QtCore/QString>
#include <array>
#include <functional>
#include <optional>

class DataSet;
class Tcdm;

// What the window holds outside the bound fields: the quarter pickers, the
// unbound boxes and combos, the workstation's INI choices.
struct TSaisieParamGeneraux {
  std::array<QDate, 3> Debut, Fin;
  bool CafetLiee = false;               // "Compte restauration ticket" chosen
  bool CafetForfaitMidiLiee = false;
  // PARAM_BOURSES boxes written only when their column exists.
  bool UseQuotientBourse = false, UseReduction = false, QuotientBeforeVentil = false,
       ForcerDeductionQuotient = false;
  // PARAM_APPLI.LETTRE_FICHE_INDIVIDU when its group shows (0 or less: none).
  bool LettreFicheVisible = false;
  int LettreFiche = 0;
  bool GestionDecouvert = false;
  bool FqeValider = false;
  // PARAMETERS: this computer's encaissement/ProposerDernierMontant and
  // Etats/EtabEnTete, the global options/display_groupe.
  bool ProposerDernierMontant = false;
  int EtabEnTete = 0;
  bool DisplayGroupe = false;
  // INI: Options/SearchIndivOnPassBadge, Affichage/NoSkinOnMainForm,
  // DisplayIsBousier, DisplayIsBousierMontant.
  bool SearchIndivOnPassBadge = true, NoSkinOnMainForm = false, DisplayIsBousier = true,
       DisplayIsBousierMontant = false;
};

// The save operations of the frames the window embeds; each may be empty.
struct TCadresParamGeneraux {
  std::function<void()> Echelons;       // the echelons frame (its error shown, the save goes on)
  std::function<void()> Badges;         // badge parameters (errors ignored)
  std::function<void()> LecteurDefaut;  // default reader (errors ignored)
  std::function<void()> EnTete;         // reload of the header establishment (errors ignored)
};

// Raised by Enregistrer when the database refused a row: the update-error
// handler has already shown the server's message.
class ERefusEnregistrement : public std::runtime_error {
public:
  ERefusEnregistrement() : std::runtime_error("refus") {}
};

class TParamGenerauxDM {
public:
  TParamGenerauxDM();
  ~TParamGenerauxDM();

  // The central module's stores.
  DataSet& ParamGeneraux() const;
  DataSet& ParamBourses() const;
  DataSet& VieScolaire() const;
  DataSet& ParamAppli() const;
  DataSet& Params() const;
  DataSet& Repas() const;
  DataSet& ParamResa() const;
  DataSet& Etablissements() const;

  // The module's own lists.
  TZylClientDataSet FamilleArticleCDS;  // "select * from FAMILLE_ARTICLE"
  TZylClientDataSet ModesChequeCDS;     // modes with TYPE_REGT = 0
  TZylClientDataSet ModesEspecesCDS;    // modes with TYPE_REGT = 1
  TZylClientDataSet LettresCDS;         // "select id,designation from LETTRES order by designation"
  TZylClientDataSet EtabEnTeteCDS;      // the header-establishment choices
  TZylClientDataSet EchelonsCDS;        // BOURSE_ECHELON, filtered on id <> 0

  // Opening steps 1 and 2: the lists opened, PARAM_VIE_SCOLAIRE,
  // PARAM_APPLI and PARAMS re-opened (errors ignored), PARAMETRES_GENERAUX
  // and PARAM_BOURSES opened.
  void Ouvrir();
  // Opening step 5: PARAM_RESA opened when service 4 is in use and the
  // table has an ID column; true when it is open.
  bool OuvrirParamResa();
  // The services in use (wallet module) and the echelon scale (scholarship module).
  bool ServiceUtilise(int service) const;
  bool EchelonDisponible() const;
  // The field exists as a stored column of the open dataset.
  static bool ColonneStockee(const DataSet& ds, const QString& colonne);

  // The values of the unbound controls, as stored.
  TSaisieParamGeneraux LireSaisie();
  // "     Modifier" step 4: every store in edit, the missing rows inserted
  // (PARAMETRES_GENERAUX and PARAM_BOURSES with id 1, PARAM_VIE_SCOLAIRE
  // with RENUMBADGE 0, PARAM_APPLI; the last two errors ignored).
  void Modifier();
  // "     Valider". Raises TSaisieException("EditAnnee"/"EditTrimestre")
  // for a missing year or quarter, or one outside 1950-2100 / 1-3 (nothing
  // written, still in edit),
  // ERefusEnregistrement for a refused row and the error of any other
  // failure (everything rolled back in both cases: the caller cancels).
  // Returns what was not written while the rest was (the school-life and
  // application rows, the badges' and the default reader's frames, the
  // header establishment: "Non enregistré :" and a line each, with the
  // server's text) and the text of an INI write failure; empty when all was
  // written. A failing database (DbError::endsARun) ends the save.
  QString Enregistrer(const TSaisieParamGeneraux& saisie, const TCadresParamGeneraux& cadres);
  // "     Annuler": every store's pending changes dropped (errors ignored).
  void Annuler();

  // The start passwords: the global or this computer's general/pass.
  QString MotPasseDemarrage(bool tousLesPostes);
  void SetMotPasseDemarrage(bool tousLesPostes, const QString& motPasse);

  // The echelon scale read again; true when the "Internat" column shows
  // (echelon 1 missing, or its boarding amount above 0).
  bool LierEchelons();
  void EnregistrerEchelons();

  // The datasets re-opened after a save (the central module's
  // PARAMETRES_GENERAUX); the wallet and scholarship modules then read
  // their settings again through their own operations.
  TDatasetList ListeReouverture;

private:
  Tcdm& cdm_() const;
  void ouvrirListe(TZylClientDataSet& ds, const QString& sql);
};

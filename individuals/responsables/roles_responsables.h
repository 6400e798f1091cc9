#pragma once
// The five guardian roles of an individual (INDIVIDU columns holding a
// RESPONSABLE id) and the texts that depend on them: the copy dialog's
// candidates and the direct-debit rate dialog.
#include <QtCore/QList>
#include <QtCore/QString>

class DataSet;

// 0 responsable (and any other name), 1 responsable2, 2 responsable_bourse,
// 3 responsable_prelev, 4 responsable_prelev2; the name in any case.
int TypeResponsable(const QString& colonneIndividu);

// The role dataset's name in the second central module (ResponsableCDS,
// Responsable2CDS, ResponsableBourseCDS, ResponsablePrelevCDS,
// ResponsablePrelev2CDS) → the kind; -1 for any other name.
int TypeDepuisNomDataset(const QString& nomDataset);

// A group of the frame (contact or bank) as ActiverSaisie leaves it:
// disabled while browsing, or in school-life mode when the school-life
// setting (NOT_RESPONSABLE_COORD or NOT_RESPONSABLE_FINANCE) is not 0; a
// group that setting locks gets the Tag -10, which the generic enabling of
// a window leaves alone, any other the Tag 0.
struct EtatGroupeResponsable {
  bool Actif = true;
  int Tag = 0;
};
EtatGroupeResponsable EtatGroupe(bool modeVieScolaire, bool modeConsultation, int verrouVieScolaire);

// The settings that decide which roles exist and what their frames show.
struct ReglagesResponsables {
  bool BoursesActives = false;     // PARAM_APPLI.bourse_not_actif absent or 0
  bool Prelevement = false;        // PARAMETRES_GENERAUX.RESPONSABLE_PRELEV = 1
  bool DeuxPrelevements = false;   // PARAMETRES_GENERAUX.RESPONSABLE_PRELEV2 = 1
  bool AfficherRIB = false;        // PARAM_APPLI.DISPLAY_RIB = 1: the RIB line under an IBAN
  int VerrouCoordonnees = 0;       // PARAM_VIE_SCOLAIRE.NOT_RESPONSABLE_COORD
  int VerrouFinances = 0;          // PARAM_VIE_SCOLAIRE.NOT_RESPONSABLE_FINANCE
};
// The settings of the central module; all off without one.
ReglagesResponsables ReglagesResponsablesCentraux();
// The rate of the direct debit is shown for the two direct-debit guardians
// when there are two.
bool TauxAffiche(int type, const ReglagesResponsables& reglages);

// "Copier les données civiles du responsable "NOM" vers : "
QString MessageCopieResponsable(bool civiles, const QString& nomSource);

// One target offered by the copy dialog.
struct CandidatCopie {
  QString Libelle;  // "Responsable LEGAL 1 : "
  QString Colonne;  // the target's INDIVIDU column, lower-case
  // The caption names the target by its TIRE_BENEFICIAIRE (the two
  // direct-debit guardians when there are two), else by its RESPONSABLE.
  bool ParTireBeneficiaire = false;
  // Libelle + the name, "aucun" when empty.
  QString Legende(const QString& responsable, const QString& tireBeneficiaire) const;
};

// The targets in the dialog's order for a source role (column name in any case).
QList<CandidatCopie> CandidatsCopie(const QString& colonneSource, const ReglagesResponsables& reglages);

// The rate dialog of the direct-debit guardian of kind 3 or 4.
QString LegendeTaux(int type);
QString LibelleTaux(int type);
bool TauxValide(int taux);
QString MessageTauxInvalide();
// The rate typed for one direct-debit guardian: `taux` into its row's
// prelevement_taux_pourcent and the rest to 100 into the other's, each row
// put in edit and posted only when it was not being edited already. A rate
// outside 0..100 shows MessageTauxInvalide and changes nothing: false.
bool AppliquerTauxPrelevement(DataSet& ceResponsable, DataSet& autreResponsable, int taux);

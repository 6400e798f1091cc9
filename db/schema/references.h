#pragma once
// The columns that name a row of another table. The database declares no
// foreign keys on these tables: the client checks, before it deletes a
// row, that nothing points at it any more (ReferencesUtilisees,
// admin/references.h). Optional columns and tables may be missing from an
// older database; the checker skips what the database lacks.
//
// `Condition`, when set, narrows the rows that count (a column shared by
// several kinds of owner, a code that names the row only above a bound).
namespace Schema {

struct Reference {
  const char* Table;      // the table whose rows point
  const char* Colonne;    // the column that holds the id
  const char* Cible;      // the table pointed at (its ID)
  const char* Condition;  // extra SQL condition on the pointing rows, or nullptr
};

inline constexpr Reference References[] = {
    // Bank organisations.
    {"BADGE_JETABLE", "ORGANISME", "ORGANISME_BANCAIRE", nullptr},
    {"FINANCES", "ORGANISME", "ORGANISME_BANCAIRE", nullptr},
    {"RESPONSABLE", "ORGANISME", "ORGANISME_BANCAIRE", nullptr},
    // Towns (domiciliations and clearing towns).
    {"BADGE_JETABLE", "COMPENSATION", "VILLE", nullptr},
    {"FINANCES", "COMPENSATION", "VILLE", nullptr},
    {"RESPONSABLE", "COMPENSATION", "VILLE", nullptr},
    {"RESPONSABLE", "DOMICILIATION", "VILLE", nullptr},
    // Payment modes.
    {"BADGE_JETABLE", "MODE", "MODE_REGLEMENT", nullptr},
    {"FINANCES", "MODE", "MODE_REGLEMENT", nullptr},
    {"RESPONSABLE", "MODE", "MODE_REGLEMENT", nullptr},
    {"PARAMETRES_GENERAUX", "CAFET_MODE_CHEQUE", "MODE_REGLEMENT", nullptr},
    {"PARAMETRES_GENERAUX", "CAFET_MODE_ESPECES", "MODE_REGLEMENT", nullptr},
    // Establishments.
    {"BORNE_ETABLISSEMENT_INTERDIT", "ETABLISSEMENT", "ETABLISSEMENT", nullptr},
    {"CARTE_JEUNE_OCC_FTP", "ETAB_DEFAUT", "ETABLISSEMENT", nullptr},
    {"COMPTE", "ETABLISSEMENT", "ETABLISSEMENT", nullptr},
    {"DIVISION", "ETABLISSEMENT", "ETABLISSEMENT", nullptr},
    {"INDIVIDU", "ETABLISSEMENT", "ETABLISSEMENT", nullptr},
    {"NUM_FQE_AN", "ETABLISSEMENT", "ETABLISSEMENT", nullptr},
    {"OGIL_TRANSFERT_FTP", "ETABID", "ETABLISSEMENT", nullptr},
    {"PARAMETRES_GENERAUX", "MAIN_ETABLISSEMENT", "ETABLISSEMENT", nullptr},
    {"FICHIER_PAIEMENT", "ETABLISSEMENT", "ETABLISSEMENT", nullptr},
    // Statuses, divisions, groups.
    {"COMPTE", "STATUT", "STATUT", nullptr},
    {"INDIVIDU", "STATUT", "STATUT", nullptr},
    {"INDIVIDU", "DIVISION", "DIVISION", nullptr},
    {"INDIVIDU", "GROUPE", "GROUPE", nullptr},
    {"INDIVIDU_GROUPE", "GROUPE", "GROUPE", nullptr},
    // Owner kinds and access types.
    {"ACCES", "REGROUPEMENT", "REGROUPEMENT", nullptr},
    {"ACCES", "TYPE_ACCES", "TYPE_ACCES", nullptr},
    // Fee products.
    {"COMPTE", "FRAIS", "FRAIS", nullptr},
    {"FRAIS_LIEN", "FRAIS", "FRAIS", nullptr},
    // Other scholarships and reductions. The scholarship lines name an other
    // scholarship by its id in their code column (among fixed kinds and
    // reminder codes, which the other-scholarships editor never deletes): a
    // code equal to the id counts, erring on the side of keeping the row.
    {"BOURSE_INDIV", "REDUCTION_BOURSES_DEF", "BOURSES_DEF", nullptr},
    {"INDIVIDU", "REDUCTION_BOURSES_DEF", "BOURSES_DEF", nullptr},
    {"BOURSES", "BOURSE", "BOURSES_DEF", nullptr},
    // Readers.
    {"HANDKEY_USERS_ARCHIVE", "LECTEUR", "LECTEUR", nullptr},
    {"LECTEUR_ETAT", "LECTEUR", "LECTEUR", nullptr},
    {"PASSAGE", "LECTEUR", "LECTEUR", nullptr},
    {"PRESTATION_LECTEUR", "LECTEUR", "LECTEUR", nullptr},
    {"TOUCHPANEL_ACTION", "LECTEUR", "LECTEUR", nullptr},
    {"TOUCHPANEL_ACTION_DONE", "LECTEUR", "LECTEUR", nullptr},
    {"ACCES_LECTEURS", "LECTEUR", "LECTEUR", nullptr},
    {"RESA_JOURS", "LECTEUR", "LECTEUR", nullptr},
    // Zones and services.
    {"LECTEUR", "ZONE", "ZONE", nullptr},
    {"LECTEUR", "SERVICE", "SERVICE", nullptr},
    {"LECTEUR", "SERVICE_HORS_RESA", "SERVICE", nullptr},
    {"PASSAGE", "SERVICE", "SERVICE", nullptr},
    {"PRESTATION", "SERVICE", "SERVICE", nullptr},
    // Aids: the aids granted to individuals and to their products.
    {"AIDE_INDIV", "AIDE", "AIDES", nullptr},
    {"AIDE_INDIV_PRODUIT", "AIDE", "AIDES", nullptr},
    // An aid given on a disposable badge sale.
    {"BADGE_JETABLE", "AIDE", "AIDES", nullptr},
    // Accounting accounts: the lines of the movements, a disposable badge sale.
    {"VENTILATION", "COMPTE", "COMPTE", nullptr},
    {"BADGE_JETABLE", "COMPTE", "COMPTE", nullptr},
    // Regimes: the individuals (and the regime they take next quarter),
    // their accounts and tariffs, the movements and passages that recorded
    // one, the regime changes of a quarter, the terminals' and the
    // automatic logins' settings.
    {"INDIVIDU", "REGIME", "REGIME", nullptr},
    {"INDIVIDU", "REGIME_NEXT_TRIMESTRE", "REGIME", nullptr},
    {"COMPTE", "REGIME", "REGIME", nullptr},
    {"TARIF", "REGIME", "REGIME", nullptr},
    {"FINANCES", "REGIME", "REGIME", nullptr},
    {"PASSAGE", "REGIME", "REGIME", nullptr},
    {"RECONSTATATION", "REGIME1", "REGIME", nullptr},
    {"RECONSTATATION", "REGIME2", "REGIME", nullptr},
    {"RECONSTATATION", "REGIME3", "REGIME", nullptr},
    {"QUOTIENT_FAMILIAL_INDIVIDU", "REGIME", "REGIME", nullptr},
    {"BORNE_REGIME_INTERDIT", "REGIME", "REGIME", nullptr},
    {"LOGIN_AUTO", "REGIME", "REGIME", nullptr},
    // Prestations (their passages keep their number: ReferencesGardees).
    {"ABSENCES", "PRESTATION", "PRESTATION", nullptr},
    {"ACCES", "PRESTATION", "PRESTATION", nullptr},
    {"AIDES", "PRESTATION_QUOTIENT_F", "PRESTATION", nullptr},
    {"AIDE_INDIV", "PRESTATION_QUOTIENT_F", "PRESTATION", nullptr},
    {"CONTROLE_PARITE", "PRESTATION", "PRESTATION", nullptr},
    {"LECTEUR", "PRESTATION", "PRESTATION", nullptr},
    {"PHOTOCOPIEUR_INDIV", "PRESTATION", "PRESTATION", nullptr},
    {"PRESTATION_LECTEUR", "PRESTATION", "PRESTATION", nullptr},
    {"PRONOTE_PARAMS", "PRESTATION_MIDI", "PRESTATION", nullptr},
    {"PRONOTE_PARAMS", "PRESTATION_SOIR", "PRESTATION", nullptr},
    {"RESA_JOURS", "PRESTATION", "PRESTATION", nullptr},
    {"TARIF", "PRESTATION", "PRESTATION", nullptr},
    {"TARIFS_CAFETERIA", "PRESTATION", "PRESTATION", nullptr},
    // Tariffs.
    {"ACCES", "TARIF", "TARIF", nullptr},
    {"TARIF_QUOTIENT_MOIS", "TARIF", "TARIF", nullptr},
    // Profiles.
    {"USERS", "PROFIL", "PROFIL", nullptr},
    {"PARAMETRES_GENERAUX", "LOGIN_UNLOGGED_PROFIL", "PROFIL", nullptr},
    // Cafeteria article families.
    {"CFDETAIL", "FAMILLEARTICLE", "FAMILLE_ARTICLE", nullptr},
    {"TARIFS_CAFETERIA", "CLASS", "FAMILLE_ARTICLE", nullptr},
    // Letter templates and badge models named by the settings.
    {"PARAM_APPLI", "LETTRE_FICHE_INDIVIDU", "LETTRES", nullptr},
    {"PARAM_BADGES", "MODELE_BADGE", "MODELEBADGE", nullptr},
    // Meals.
    {"BADGE_JETABLE_GESTION", "REPAS", "REPAS", nullptr},
    {"LECTEUR", "REPAS", "REPAS", nullptr},
    {"PASSAGE", "IDREPAS", "REPAS", nullptr},
    // Guardians.
    {"INDIVIDU", "RESPONSABLE", "RESPONSABLE", nullptr},
    {"INDIVIDU", "RESPONSABLE2", "RESPONSABLE", nullptr},
    {"INDIVIDU", "RESPONSABLE_BOURSE", "RESPONSABLE", nullptr},
    {"INDIVIDU", "RESPONSABLE_PRELEV", "RESPONSABLE", nullptr},
    {"INDIVIDU", "RESPONSABLE_PRELEV2", "RESPONSABLE", nullptr},
};

// The columns that keep the number of a row once it is deleted, on
// purpose: the deletion says so before it is confirmed, and they are
// neither counted against it nor taken for a lost reference.
struct ReferenceGardee {
  const char* Table;
  const char* Colonne;
  const char* Cible;
  const char* Raison;
};

inline constexpr ReferenceGardee ReferencesGardees[] = {
    // "les passages enregistrés pour cette prestation ne seront plus
    // référencés": the deletion of a prestation keeps its passages, which
    // the statistics still count under its number.
    {"PASSAGE", "PRESTATION", "PRESTATION", "les passages gardent le numéro de leur prestation"},
};

}  // namespace Schema

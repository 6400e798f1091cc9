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
};

}  // namespace Schema

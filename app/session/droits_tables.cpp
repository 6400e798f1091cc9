#include "app/session/droits_tables.h"
#include "app/session/dm_login.h"
#include "app/session/login_gestion.h"
#include "platform/base/errors.h"
#include "platform/data/field.h"
#include <optional>

namespace {

constexpr DroitTable D(quint8 domaine) { return {DroitTable::Genre::Domaine, domaine}; }
constexpr DroitTable F(quint8 fonction) { return {DroitTable::Genre::Fonction, fonction}; }

const DroitTable Enc = D(DomaineEncaissements);
const DroitTable RO = D(DomaineRemisesOrdre);
const DroitTable Fiche = D(DomaineFicheIndiv);
const DroitTable Div = D(DomaineDivisions);
const DroitTable Reg = D(DomaineRegimes);
const DroitTable Bou = D(DomaineBourses);
const DroitTable Jet = D(DomaineBadgesJetables);
const DroitTable Grp = D(DomaineGroupes);
const DroitTable Portes = D(9);  // "ACCESPORTES"
const DroitTable Bad = D(DomaineBadges);
const DroitTable Sauv = F(FonctionSauvegarde);
const DroitTable Rest = F(FonctionRestauration);
const DroitTable Clo = F(FonctionCloture);
const DroitTable Out = F(FonctionOutils);
const DroitTable Par = F(FonctionParametres);
const DroitTable Imp = F(FonctionImport);
const DroitTable Man = F(FonctionPassagesManuels);
const DroitTable Log{DroitTable::Genre::GestionLogins, 0};

}  // namespace

// Each table with the rights of every action that writes it (its owner's
// domain or function first); the tools (F3 "Utilitaires") repair, delete
// and reset, the closings (F2) carry the year over, the imports (F5) bring
// individuals and their data in, the restore of a backup (F1) and of a
// deleted individual (F3) write back what was saved.
const std::vector<TableDroits>& CarteDroitsTables() {
  static const std::vector<TableDroits> carte = {
      // Money: movements, their lines and wallets (receipts, refunds,
      // transfers, direct debits, endowments, remittance orders,
      // scholarship payments, disposable badges' sales, the file's
      // products and deletion, the closings, the family quotient's
      // monthly run, the tools).
      {"FINANCES", {Enc, RO, Fiche, Reg, Bou, Jet, Clo, Out, Imp}},
      {"VENTILATION", {Enc, RO, Fiche, Reg, Bou, Jet, Clo, Out, Imp}},
      {"H_FINANCE", {Enc, RO, Fiche, Reg, Bou, Jet, Clo, Out, Imp}},
      {"H_VENTILATION", {Enc, RO, Fiche, Reg, Bou, Jet, Clo, Out, Imp}},
      {"PORTE_MONNAIE", {Enc, RO, Fiche, Reg, Bou, Jet, Clo, Out, Imp, Man}},
      {"PM_FRAIS_DETAIL", {Enc, Fiche, Bou, Clo, Out, Imp}},
      {"FRAIS_LIEN", {Enc, Fiche, Div, Reg, Clo, Out, Imp}},
      {"FRAIS", {Fiche, Enc, Clo, Out}},
      {"MODIF_PORTEMONNAIE", {Enc, Out}},
      {"PRE_ENCAISSEMENT", {Enc, Out}},
      {"PAIEMENT_CB_ATTENTE", {Enc, Jet}},
      {"COMPTE", {Enc, Clo, Out, Par}},
      {"TRIMESTRE_COMPTE", {Enc, Clo, Out, Par}},
      {"TYPE_FINANCE", {Enc, Clo, Out, Par}},
      {"TYPE_REGT", {Enc, Out, Par}},
      {"SOUS_SERVICE", {Enc, Out, Par}},
      {"MODE_REGLEMENT", {Enc, Out, Par, Imp}},
      {"VILLE", {Enc, Fiche, Imp}},
      {"ORGANISME_BANCAIRE", {Enc, Fiche, Imp}},
      {"BIC_CODE_BANQUE", {Enc, Fiche, Bou, Out, Par, Imp}},
      {"CODE_BANQUE", {Enc, Fiche, Bou, Out, Par, Imp}},
      {"NUM_FQE_AN", {Enc, Clo}},
      {"FICHIER_PAIEMENT", {Enc, Bou}},
      {"PRELEVEMENT_GENERE", {Enc}},
      {"ORT", {Enc, Clo}},
      {"ORT_INDIVIDU", {Enc, Clo}},
      {"DROITS_CONSTATES", {Enc, Clo}},
      // Of an older database: emptied by the quarterly closing.
      {"R_DROITS_CONSTATES", {Enc, Clo}},
      {"R_DROITS_CONSTATES_NEW", {Enc, Clo}},
      {"RECONSTATATION", {Fiche, Clo, Out}},
      {"FINANCE", {Enc, Clo, Out}},
      {"BORNE_TELECOLLECTE", {Enc, Out, Par}},
      {"BORNE_TICKET", {Enc, Out, Par}},
      {"BORNE_TRANSACTION", {Enc, Out, Par}},
      // The individuals: the file and what it writes at once, the fields
      // other rights allow (badge, group, division, regime), the mandates,
      // the imports, the closings, the tools.
      {"INDIVIDU", {Fiche, Enc, Div, Reg, Bou, Grp, Bad, Clo, Out, Par, Imp}},
      {"RESPONSABLE", {Fiche, Enc, Bou, Out, Imp}},
      {"H_INDIVIDU", {Fiche, Out}},
      {"HM_INDIVIDU", {Fiche, Out}},
      {"SUP_INDIVIDU", {Fiche, Out}},
      {"SUP_RESPONSABLE", {Fiche, Out}},
      {"SUP_FINANCES", {Fiche, Out}},
      {"SUP_VENTILATION", {Fiche, Out}},
      {"SUP_PORTE_MONNAIE", {Fiche, Out}},
      {"SUP_PM_FRAIS_DETAIL", {Fiche, Out}},
      {"SUP_FRAIS_LIEN", {Fiche, Out}},
      {"SUP_PASSAGE", {Fiche, Out}},
      {"SUP_PASSAGE_PHOTOCOPIE", {Fiche, Out}},
      {"SUP_PHOTOCOPIEUR_INDIV", {Fiche, Out}},
      {"SUP_CFDETAIL", {Fiche, Out}},
      {"SUP_ACCES", {Fiche, Out}},
      {"SUP_AIDE_INDIV", {Fiche, Out}},
      {"SUP_AIDE_INDIV_PRODUIT", {Fiche, Out}},
      {"SUP_BOURSES", {Fiche, Out}},
      {"SUP_BOURSE_INDIV", {Fiche, Out}},
      {"SUP_RECONSTATATION", {Fiche, Out}},
      {"SUP_SUSPENSION", {Fiche, Out}},
      {"SUP_SUSPENSION_INACTIF", {Fiche, Out}},
      {"SUP_CALENDRIER_ACCES", {Fiche, Out}},
      {"SUP_RETARD", {Fiche, Out}},
      {"SUP_TICKET_RETARD", {Fiche, Out}},
      {"SUP_OGIL_INDIVIDU", {Fiche, Out}},
      {"SUSPENSION", {Fiche, Div, Reg, Clo, Out, Imp}},
      {"SUSPENSION_INACTIF", {Fiche, Div, Reg, Clo, Out, Imp}},
      {"INDIVIDU_GROUPE", {Fiche, Grp, Out, Imp}},
      {"LETTRES", {Fiche}},
      {"VRKWEB", {Fiche, Out}},
      {"VRKWEB_LOAD_INDIVIDU", {Fiche, Out}},
      {"LOGIN_AUTO", {Fiche, Par}},
      {"PHOTO", {Fiche, Out, Imp}},
      // The accesses: the rules of a prestation (configuration), of a
      // division, regime, group or individual, the doors, the calendars.
      {"ACCES", {Fiche, Reg, Grp, Portes, Clo, Out, Par, Imp}},
      {"ACCES_LECTEURS", {Fiche, Reg, Grp, Portes, Out, Par}},
      {"HEURE_ACCES", {Fiche, Reg, Grp, Portes, Out, Par}},
      {"CALENDRIER_ACCES", {Fiche, Reg, Grp, Portes, Out, Par}},
      // Of an older database: its accesses' history, purged by the tools.
      {"H_ACCES", {Fiche, Reg, Grp, Portes, Clo, Out, Par}},
      // Their reservations counted as the passages are recorded.
      {"PRESTATION", {Par, Out, Man, Fiche, Enc, Clo, Imp}},
      {"PRESTATION_LECTEUR", {Par, Out}},
      {"SERVICE", {Par, Out}},
      {"REPAS", {Par, Out}},
      {"CONGE", {Par, Out}},
      {"TARIF", {Reg, Clo, Out, Par}},
      {"TARIF_QUOTIENT_MOIS", {Reg, Out, Par}},
      {"REGIME", {Reg, Out, Par, Imp}},
      {"DIVISION", {Div, Clo, Out, Imp}},
      {"GROUPE", {Grp, Out, Imp}},
      {"ETABLISSEMENT", {Par, Enc, Bou, Out, Imp}},
      {"STATUT", {Par, Out, Imp}},
      {"REGROUPEMENT", {Par, Out}},
      {"TYPE_ACCES", {Par, Out}},
      {"ZONE", {Par, Out}},
      {"TRIMESTRE", {Par, Clo, Out}},
      {"CONTROLE_PARITE", {Man, Fiche, Enc, Clo, Out, Imp}},
      {"RETARD", {Par, Out, Fiche}},  // the restore of a deleted individual
      // The passages: manual ones, their imports, the catch-up of the
      // Handkey entry, the deletions of the tools, the closings; the tables
      // a passage's recording writes beside it take the same rights.
      {"PASSAGE", {Man, Fiche, Enc, Clo, Out, Imp}},
      // The access decisions the absence reports compute and keep (the
      // individuals' files' right, or the Pronote exchange's), emptied by
      // the closings and the tools, a prestation's taken with it.
      {"ABSENCES", {Fiche, Imp, Clo, Out, Par}},
      {"PASSAGE_DELETED", {Man, Fiche, Enc, Clo, Out, Imp}},
      {"PASSAGE_PHOTOCOPIE", {Man, Fiche, Enc, Clo, Out, Imp}},
      {"PHOTOCOPIEUR_INDIV", {Man, Fiche, Enc, Out, Par, Imp}},
      {"CFDETAIL", {Man, Fiche, Enc, Clo, Out, Imp}},
      {"TVA_PASSAGE", {Man, Fiche, Enc, Clo, Out, Imp}},
      {"TYPE_PASSAGE", {Man, Fiche, Enc, Clo, Out, Imp}},
      {"TICKET_RETARD", {Man, Fiche, Enc, Clo, Out, Imp, Par}},
      {"RETARD_TICKET", {Man, Fiche, Enc, Clo, Out, Imp, Par}},
      // The badges and the terminals.
      {"BADGE", {Bad, Fiche, Out, Imp}},
      {"BADGE2", {Bad, Fiche, Out, Imp}},
      {"BADGE_INTERDIT", {Bad, Out, Par}},
      {"BADGES_TECH", {Bad, Par, Out}},
      {"FONCTION_BADGES_TECH", {Bad, Par, Out}},
      {"PARAM_BADGES", {Bad, Par, Out}},
      {"SITES", {Bad, Par, Out}},
      {"MODELEBADGE", {Bad, Par, Out}},
      {"KORRIGO_ENROL", {Bad, Fiche, Out}},
      {"BADGE_OUBLI_INDIVIDU", {Bad, Fiche, Man, Enc, Out, Imp, Par}},
      {"BADGE_OUBLI_PASSAGE", {Bad, Fiche, Man, Enc, Out, Imp, Par}},
      {"BADGE_JETABLE", {Jet, Out}},
      {"BADGE_JETABLE_GESTION", {Jet, Man, Fiche, Enc, Out, Imp}},
      {"HANDKEY_USERS", {Fiche, Out, Par}},
      {"HANDKEY_USERS_ARCHIVE", {Fiche, Out, Par}},
      {"HANDKEYUSER_SCORE", {Fiche, Out, Par}},
      {"HAND_ACCES", {Fiche, Out, Par}},
      {"LECTEUR_HANDKEY", {Fiche, Out, Par}},
      {"LECTEUR", {Par, Out}},
      {"LECTEUR_ETAT", {Par, Out}},
      {"LECTEUR_ETAT_TYPE", {Par, Out}},
      {"LECTEUR_TOUCHPANEL", {Par, Out}},
      // The scanning control program's (not of the schema): the readers' states window.
      {"SCANNING_CONTROL", {Par, Out}},
      {"TOUCHPANEL_ACTION", {Par, Out}},
      {"TOUCHPANEL_ACTION_DONE", {Par, Out}},
      {"TOUCHPANEL_ACTION_TYPE", {Par, Out}},
      {"TOUCHPANEL_PARAMS", {Par, Out}},
      {"BORNE_ETABLISSEMENT_INTERDIT", {Par, Out}},
      {"BORNE_REGIME_INTERDIT", {Par, Out}},
      {"BORNE_FONCTION", {Par, Out}},
      {"TARIFS_CAFETERIA", {Par, Out}},
      {"FAMILLE_ARTICLE", {Par, Out}},
      {"TAUX_TVA", {Par, Out}},
      // Scholarships, aids and the family quotient.
      {"BOURSES", {Bou, Enc, Fiche, Clo, Out, Imp}},
      {"BOURSES_DEF", {Bou, Out, Par}},
      {"BOURSE_INDIV", {Bou, Fiche, Clo, Out, Imp}},
      {"BOURSE_ECHELON", {Bou, Par, Out, Imp}},
      {"AUTRE_BOURSE", {Bou, Fiche, Out}},
      {"PARAM_BOURSES", {Bou, Par, Out}},
      {"AIDES", {Bou, Enc, Reg, Par, Out}},
      {"AIDE_INDIV", {Bou, Enc, Fiche, Reg, Clo, Out, Imp}},
      {"AIDE_INDIV_PRODUIT", {Bou, Enc, Fiche, Clo, Out}},
      {"TARIFBASE_COLLEGE93", {Reg, Bou, Par, Out}},
      {"QUOTIENT_FAMILIAL", {Reg, Bou, Par, Out, Imp}},
      {"QUOTIENT_FAMILIAL_PARAMS", {Reg, Bou, Par, Out}},
      {"QUOTIENT_FAMILIAL_INDIVIDU", {Fiche, Reg, Bou, Out, Imp}},
      {"QFM_MONTANT_DU", {Reg, Bou, Enc, Out}},
      {"OGIL_INDIVIDU", {Fiche, Out, Imp}},
      {"OGIL_REGIME_ELEVE", {Reg, Out, Par, Imp}},
      {"OGIL_STATUT", {Reg, Out, Par, Imp}},
      {"OGIL_TRANCHE_TARIF", {Reg, Out, Par, Imp}},
      {"OGIL_TYPE_JUST_QF", {Fiche, Out, Par, Imp}},
      // The imports' and exports' own tables.
      {"OGIL_FTP_CONFIG", {Imp, Par}},
      {"OGIL_TRANSFERT_FTP", {Imp}},
      {"OGIL_REC_REPASRES", {Imp}},
      {"SCONET_FILE", {Imp}},
      {"IMPORT_COLONNE", {Imp}},
      {"CORRESPONDANCE_COLUMN", {Imp}},
      {"REGIME_SCONET", {Imp, Reg}},
      {"REGIME_APLON", {Imp, Reg}},
      {"PRONOTE_ELEVE", {Imp}},
      {"PRONOTE_PARAMS", {Imp}},
      {"CARTE_JEUNE_OCCITANIE_IMPORT", {Imp}},
      {"CARTE_JEUNE_OCCITANIE_STATUT", {Imp}},
      {"CARTE_JEUNE_OCC_FTP", {Imp}},
      {"CARTE_JEUNE_RHONESALPES_IMPORT", {Imp}},
      {"CARTE_STATUT_IMPORT", {Imp}},
      {"RESPONSABLEWEB", {Fiche, Imp, Out}},
      {"RESPONSABLE_ELEVE", {Fiche, Imp, Out}},
      // The settings of the school: the general parameters, whose columns
      // several windows keep (the payment files' last numbers, the login
      // settings, the family quotient's, the OGIL exports', the mandates'
      // type of contract), and the application's.
      {"PARAMETRES_GENERAUX", {Par, Enc, Fiche, Reg, Bou, Bad, Clo, Out, Imp, Log}},
      {"PARAM_APPLI", {Par, Enc, Fiche, Bad, Out, Imp}},
      {"PARAM_VIE_SCOLAIRE", {Par, Bad, Out}},
      {"PARAM_RESA", {Par, Out}},
      {"RESA_JOURS", {Par, Out}},
      {"MODULE_OPTIONS", {Par, Out}},
      {"PARAM_MAIL", {Par, Out}},
      {"LOG_LEVEL", {Par, Out}},
      {"BASE_SAVED", {Sauv, Rest, Clo, Par, Reg, Out}},
      {"BASE_SAVED_TYPE", {Sauv, Rest, Clo, Par, Reg, Out}},
      {"INFOSBASE", {Sauv, Rest, Out}},
      // Who may log in, and with which rights.
      {"PROFIL", {Log}},
      {"USERS", {Log}},
  };
  return carte;
}

const std::vector<TableHorsEnregistrements>& TablesHorsEnregistrementsGarde() {
  static const std::vector<TableHorsEnregistrements> tables = {
      {"LOGGER", "the program's log, written by whoever acts"},
      {"LOCK", "the edit locks a window takes while it shows a record"},
      {"PARAMETERS", "the user's and the workstation's settings (columns, sizes, last choices, defaults)"},
      {"PARAMS", "the settings of the program's tables (data and photo databases)"},
      {"VRKV2INI", "the workstation's settings"},
      {"INFOS_PROGRAMMES", "the programs' versions, written at start-up"},
      {"HELP", "the help pages, added when a window first asks for its page"},
      {"DECISION_GENERATION", "the access decisions' cache generation, moved with whatever they read"},
      {"PASSAGE_VERROU", "the lock an access decision takes on its individual while it decides"},
      {"TEMP_CREANCES", "the balances the debts' file computes before writing it"},
      {"ARCHIVE_ETATS", "the printed reports' archive (reports database)"},
      {"ETATS", "the report templates and their print counters (reports database)"},
      {"ARCHIVE_COURRIER", "the letters sent, archived as they leave (letters database)"},
  };
  return tables;
}

const std::vector<MotifHors>& MotifsHorsEnregistrements() {
  static const std::vector<MotifHors> motifs = {
      {MotifHorsEnregistrement::Schema, {"*"},
       "the schema scripts and their upgrade steps: the databases' structure and their first rows"},
      {MotifHorsEnregistrement::PorteMonnaieVide, {"PORTE_MONNAIE", "PHOTOCOPIEUR_INDIV"},
       "the year's empty wallet (and photocopier counter) made when one is looked up and missing: it holds no "
       "money and changes no balance"},
      {MotifHorsEnregistrement::MotDePasseConnexion, {"USERS"},
       "a clear-text password replaced by its hash at the login, before any profile is loaded"},
      {MotifHorsEnregistrement::ReglagesParDefaut,
       {"PARAM_APPLI", "PARAMETRES_GENERAUX", "PARAM_VIE_SCOLAIRE", "REGIME", "QUOTIENT_FAMILIAL", "AIDES",
        "VENTILATION"},
       "a settings row the program needs, a null repaired to its default or an empty label filled, written on "
       "reading when missing (Tcdm::CompleterValeursNulles at start-up, the aids' editor, the family quotient's "
       "tranches, the ventilations report's labels)"},
      {MotifHorsEnregistrement::AffichageTempo, {"PARAM_APPLI"},
       "whether the reports' division lists show the TEMPO divisions, a display choice any profile may make"},
      {MotifHorsEnregistrement::TravailPoste, {"R_DROITS_CONSTATES_NEW", "DROITS_CONSTATES"},
       "the rows a report computes for this workstation and removes (or rolls back) once shown"},
  };
  return motifs;
}

const QHash<QString, QStringList>& ProceduresEcrivant() {
  static const QHash<QString, QStringList> procedures = [] {
    QHash<QString, QStringList> p;
    p.insert(QStringLiteral("H_COPY_FINANCE"), {QStringLiteral("H_FINANCE"), QStringLiteral("H_VENTILATION")});
    p.insert(QStringLiteral("H_COPY_FINANCE_LOGIN"), {QStringLiteral("H_FINANCE"), QStringLiteral("H_VENTILATION")});
    p.insert(QStringLiteral("INSERT_PASSAGE_DELETED"), {QStringLiteral("PASSAGE_DELETED")});
    p.insert(QStringLiteral("INSERT_RESPWEB"), {QStringLiteral("RESPONSABLEWEB")});
    p.insert(QStringLiteral("UPDATE_TRANCHE_INDIVIDU"), {QStringLiteral("INDIVIDU")});
    // The others read only.
    for (const char* lecture :
         {"ADDVAL", "AIDES_INDIV_MAJ", "CALCULMONTANTFRAIS", "EXTRACT_ARS", "GETMONTANTFORFAIT", "GET_MT_FORFAIT_QT",
          "GET_MT_RECONST_QUOTIENT", "GET_TARIF_FORFAIT", "GET_TARIF_FORFAIT_RP", "GET_TRANCHE_OGILINDIVIDU",
          "MONTANT_BOURSES_ONE_INDIV", "MONTANT_JOUR_QUOTIENT", "MONTANT_PERIODE_FORFAIT", "MTFRAISINDIV", "NVL",
          "OGIL_GET_LAST_TRANCHE_ID", "ORT_EMI_RECU_ENC_CONSO_PHOTOCOP", "OR_EMIS_RECU_ENCAISSE_CONSOMME",
          "OR_EMIS_RECU_ENC_CONSO_BOURS", "RDC_GET_INFO_CURRENT_REGIME", "R_ABSENCE_LONGUE", "R_ABSENCE_REPAS",
          "R_ACCES_SUSPENSION", "R_ACCES_TABLEAU", "R_ACCES_TABLEAU_INDIV", "R_ACCES_TABLEAU_PRESTATION",
          "R_BILAN_QUOTIDIENNE_DATE", "R_PASSAGE_CAFETERIA", "R_PHOTOCOPIEUR_INDIV", "TARIFS_FORFAIT_REGIME",
          "TIMEACCES_JOURS_SERVICE"})
      p.insert(QString::fromLatin1(lecture), {});
    return p;
  }();
  return procedures;
}

bool EcritQuelqueChose(const EcrituresSql& ecritures) {
  for (const CibleEcriture& c : ecritures.cibles) {
    if (c.genre != CibleEcriture::Genre::Procedure) return true;
    const auto p = ProceduresEcrivant().constFind(c.nom);
    if (p == ProceduresEcrivant().cend() || !p->isEmpty()) return true;
  }
  return false;
}

const QHash<QString, QStringList>& GenerateursTables() {
  static const QHash<QString, QStringList> generateurs = {
      // Receipt numbers: of the movements and of the disposable badges' sales.
      {QStringLiteral("NUMRECU"), {QStringLiteral("FINANCES"), QStringLiteral("BADGE_JETABLE")}},
      // The absences' numbers sent to Pronote.
      {QStringLiteral("PRONOTE_ID"), {QStringLiteral("PRONOTE_PARAMS")}},
  };
  return generateurs;
}

QString NomDroit(const DroitTable& droit) {
  switch (droit.genre) {
    case DroitTable::Genre::Domaine: {
      const QString colonne = TDMLogin::ColonneDomaine(droit.numero);
      for (const TLoginGestion::Domaine& d : TLoginGestion::Domaines())
        if (d.Colonne == colonne) return d.Libelle;
      return colonne;
    }
    case DroitTable::Genre::Fonction: {
      const QString colonne = TDMLogin::ColonneFonction(droit.numero);
      for (const TLoginGestion::Domaine& f : TLoginGestion::Fonctions())
        if (f.Colonne == colonne) return f.Libelle;
      return colonne;
    }
    case DroitTable::Genre::GestionLogins:
      return QStringLiteral("Gestion des logins");
  }
  return QString();
}

// ---------------------------------------------------------------- the guard

namespace {

struct Index {
  QHash<QString, const TableDroits*> tables;
  QSet<QString> hors;
  QHash<int, QSet<QString>> motifs;
  QSet<int> motifsTout;
};

const Index& index() {
  static const Index i = [] {
    Index x;
    for (const TableDroits& t : CarteDroitsTables()) x.tables.insert(QString::fromLatin1(t.table), &t);
    for (const TableHorsEnregistrements& t : TablesHorsEnregistrementsGarde()) x.hors.insert(QString::fromLatin1(t.table));
    for (const MotifHors& m : MotifsHorsEnregistrements())
      for (const char* t : m.tables) {
        if (QLatin1String(t) == QLatin1String("*")) x.motifsTout.insert(int(m.motif));
        else x.motifs[int(m.motif)].insert(QString::fromLatin1(t));
      }
    return x;
  }();
  return i;
}

QString verbe(CibleEcriture::Genre genre) {
  switch (genre) {
    case CibleEcriture::Genre::Ajout: return QStringLiteral("d'ajouter dans la table %1");
    case CibleEcriture::Genre::Modification: return QStringLiteral("de modifier la table %1");
    case CibleEcriture::Genre::Suppression: return QStringLiteral("de supprimer dans la table %1");
    case CibleEcriture::Genre::Procedure: return QStringLiteral("d'exécuter la procédure %2, qui écrit dans la table %1");
    case CibleEcriture::Genre::Generateur: return QStringLiteral("d'avancer le compteur %2 de la table %1");
    case CibleEcriture::Genre::Instruction:
      return QStringLiteral("d'exécuter une instruction construite pendant l'exécution (%2)");
    case CibleEcriture::Genre::Schema: return QStringLiteral("de modifier la structure de la base (%2)");
  }
  return QString();
}

}  // namespace

GardeDroitsSession& GardeDroitsSession::Instance() {
  static GardeDroitsSession garde;
  return garde;
}

// The right of a domain that judges the target: the action open in that
// domain on this thread, or else the write's own kind (none for a procedure
// or a generator: any of the three).
std::optional<GenreAction> GardeDroitsSession::ActionJugee(quint8 domaine, CibleEcriture::Genre genre) {
  if (const std::optional<GenreAction> a = ActionEnregistrement::Active(domaine)) return a;
  switch (genre) {
    case CibleEcriture::Genre::Ajout: return GenreAction::Ajout;
    case CibleEcriture::Genre::Modification: return GenreAction::Modification;
    case CibleEcriture::Genre::Suppression: return GenreAction::Suppression;
    default: return std::nullopt;
  }
}

QString GardeDroitsSession::MessageRefus(const CibleEcriture& cible, const QString& table,
                                         const std::vector<DroitTable>& droits) {
  QString message = QStringLiteral("Votre profil ne permet pas ") +
                    verbe(cible.genre).replace(QStringLiteral("%1"), table).replace(QStringLiteral("%2"), cible.nom);
  if (droits.empty()) return message + QStringLiteral(" : elle n'est pas répertoriée dans les droits.");
  QStringList noms;
  for (const DroitTable& d : droits) {
    QString nom = NomDroit(d);
    if (d.genre == DroitTable::Genre::Domaine)
      if (const std::optional<GenreAction> a = ActionJugee(d.numero, cible.genre))
        nom += *a == GenreAction::Ajout          ? QStringLiteral(" (ajout)")
               : *a == GenreAction::Modification ? QStringLiteral(" (modification)")
                                                 : QStringLiteral(" (suppression)");
    noms << nom;
  }
  return message + QStringLiteral(" (droits : ") + noms.join(QStringLiteral(", ")) + QStringLiteral(").");
}

// The profile's rights, read once per login (DMLogin's series).
const GardeDroitsSession::Droits& GardeDroitsSession::droitsSession() {
  TDMLogin* login = DMLogin;
  if (!login) {
    droits_ = Droits{};
    return droits_;
  }
  if (droits_.module == login && droits_.serie == login->SerieProfil()) return droits_;
  Droits d;
  d.module = login;
  d.serie = login->SerieProfil();
  d.actif = login->LoginActif();
  if (d.actif) {
    for (quint8 n = 0; n <= 10; ++n) {
      const TDroits droits = login->GetDroitsDomaine(n);
      d.domaines[n] = {droits.Ajouter, droits.Modifier, droits.Supprimer};
    }
    for (quint8 n = 0; n <= 6; ++n) d.fonctions[n] = login->GetDroitFonction(n);
    d.logins = login->PeutGererLogins();
    // "Tout" with its four rights: the administrator's profile.
    const Field* tout = login->CDSUser.Active() ? login->CDSUser.FindField(QStringLiteral("TOUT")) : nullptr;
    d.administrateur = tout && TDMLogin::DecoderDroits(tout->AsInteger()).Tout;
  }
  droits_ = d;
  return droits_;
}

bool GardeDroitsSession::detient(const Droits& d, const DroitTable& droit, CibleEcriture::Genre genre) const {
  switch (droit.genre) {
    case DroitTable::Genre::Domaine: {
      if (droit.numero > 10) return false;
      const std::array<bool, 3>& r = d.domaines[droit.numero];
      if (const std::optional<GenreAction> a = ActionJugee(droit.numero, genre)) return r[std::size_t(*a)];
      return r[0] || r[1] || r[2];
    }
    case DroitTable::Genre::Fonction: return droit.numero <= 6 && d.fonctions[droit.numero];
    case DroitTable::Genre::GestionLogins: return d.logins;
  }
  return false;
}

std::optional<DecisionGarde::Issue> GardeDroitsSession::permis(const Droits& d, const QString& table,
                                                               CibleEcriture::Genre genre) const {
  const Index& x = index();
  if (x.hors.contains(table)) return DecisionGarde::Issue::HorsEnregistrement;
  for (int m = 0; m < int(MotifHorsEnregistrement::Nombre_); ++m) {
    if (!EcritureHorsEnregistrement::Active(MotifHorsEnregistrement(m))) continue;
    if (x.motifsTout.contains(m) || x.motifs.value(m).contains(table)) return DecisionGarde::Issue::Motif;
  }
  if (const TableDroits* droits = x.tables.value(table))
    for (const DroitTable& r : droits->droits)
      if (detient(d, r, genre)) return DecisionGarde::Issue::Droit;
  if (d.administrateur) return DecisionGarde::Issue::Administrateur;
  return std::nullopt;
}

// The target passes when one of its tables may be written (a generator
// shared by several tables), or when every table it writes may be (a
// procedure): `toutes` says which.
void GardeDroitsSession::verifierCible(const Droits& d, const CibleEcriture& cible, const QStringList& tables,
                                       bool toutes) {
  const Index& x = index();
  QString refusee;
  for (const QString& table : tables) {
    const std::optional<DecisionGarde::Issue> issue = permis(d, table, cible.genre);
    if (Observateur) Observateur(DecisionGarde{cible, table, issue.value_or(DecisionGarde::Issue::Refus)});
    if (issue && !toutes) return;
    if (!issue && refusee.isEmpty()) refusee = table;
  }
  if (refusee.isEmpty() && (toutes || tables.isEmpty())) return;
  if (refusee.isEmpty()) refusee = tables.value(0);
  const TableDroits* droits = x.tables.value(refusee);
  throw Error(MessageRefus(cible, refusee, droits ? droits->droits : std::vector<DroitTable>{}));
}

// A schema change or a statement built while a block runs names no table
// to be judged by: it passes in the schema's steps, with the tools'
// function (whose actions make the program's own: a trigger or an index
// switched, the grants), or for the administrator.
void GardeDroitsSession::verifierOutils(const Droits& d, const CibleEcriture& cible) {
  std::optional<DecisionGarde::Issue> issue;
  if (EcritureHorsEnregistrement::Active(MotifHorsEnregistrement::Schema)) issue = DecisionGarde::Issue::Motif;
  else if (detient(d, Out, cible.genre)) issue = DecisionGarde::Issue::Droit;
  else if (d.administrateur) issue = DecisionGarde::Issue::Administrateur;
  if (Observateur) Observateur(DecisionGarde{cible, cible.nom, issue.value_or(DecisionGarde::Issue::Refus)});
  if (!issue) throw Error(MessageRefus(cible, cible.nom, {Out}));
}

void GardeDroitsSession::Verifier(const Attachment&, const EcrituresSql& ecritures) {
  const Droits& d = droitsSession();
  if (!d.actif) return;
  for (const CibleEcriture& c : ecritures.cibles) {
    switch (c.genre) {
      case CibleEcriture::Genre::Procedure: {
        // A procedure the map does not know is taken as one that writes.
        const auto p = ProceduresEcrivant().constFind(c.nom);
        verifierCible(d, c, p == ProceduresEcrivant().cend() ? QStringList{c.nom} : *p, true);
        break;
      }
      case CibleEcriture::Genre::Generateur: {
        const auto g = GenerateursTables().constFind(c.nom);
        verifierCible(d, c, g == GenerateursTables().cend() ? QStringList{c.nom} : *g, false);
        break;
      }
      case CibleEcriture::Genre::Instruction:
      case CibleEcriture::Genre::Schema:
        verifierOutils(d, c);
        break;
      default:
        verifierCible(d, c, {c.nom}, true);
    }
  }
}

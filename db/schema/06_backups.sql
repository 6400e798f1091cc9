-- Backups of deleted individuals: each SUP_ table has every column of its
-- source table, with the same names and types, so that a backup and its
-- restore copy rows by name. No key, no reference and no trigger: a backup
-- keeps whatever the individual had.

-- Its last three columns: the school year and quarter current at the
-- deletion, and the moment of it.
create table SUP_INDIVIDU (
  ID                      integer,
  NOM                     varchar(50),
  PRENOM                  varchar(100),
  BADGE                   integer,
  MODELEBADGE             smallint,
  BADGE_TEMPO             integer,
  BADGE_SAVE              integer,
  BADGE_TEMPO_ACTIF       smallint,
  BADGE2                  integer,
  BADGE_OUBLI_N_MAX       smallint,
  BADGE_OUBLI_PASS        varchar(10),
  DIVISION                integer,
  REGIME                  integer,
  REGIME_NEXT_TRIMESTRE   integer,
  STATUT                  integer,
  ETABLISSEMENT           integer,
  GROUPE                  integer,
  RESPONSABLE             integer,
  RESPONSABLE2            integer,
  RESPONSABLE_BOURSE      integer,
  RESPONSABLE_PRELEV      integer,
  RESPONSABLE_PRELEV2     integer,
  MATRICULE               varchar(20),
  NUM_INTERNE             integer,
  RECONSTATATION          varchar(30),
  DATE_CREATE             timestamp,
  DATE_NAISSANCE          date,
  LIEU_NAISSANCE          varchar(50),
  NATIONALITE             varchar(50),
  SEXE                    smallint,
  COMMENTAIRES            varchar(2000),
  MESSAGES                varchar(255),
  "SESSION"               varchar(30),
  MOT_PASSE               varchar(6),
  VRKWEB_INACTIF          smallint,
  LAST_VRKWEB_CONNECT     timestamp,
  DOSSIER                 integer,
  MAIL                    varchar(50),
  DIVISION_LAST_YEAR      varchar(40),
  RUM                     varchar(35),
  DATE_RUM                date,
  RUM2                    varchar(35),
  DATE_RUM2               date,
  SEPA_LAST_PRELEV        date,
  NO_COURRIER             smallint,
  QUOTIENT_FAMILIAL       integer,
  QUOTIENT_FAMILIAL_DATE  date,
  REDUCTION_BOURSES_DEF   integer,
  OGIL_ANNEE              integer,
  LIMITE_CONSO            numeric(15,2),
  PHOTO_FILENAME          varchar(255),
  ANNEE                   integer,
  TRIMESTRE               smallint,
  DATE_DELETED            timestamp
);

create unique index UNQ_SUP_INDIVIDU_ID on SUP_INDIVIDU (ID);

create table SUP_RESPONSABLE (
  ID                         integer,
  RESPONSABLE                varchar(100),
  ADRESSE1                   varchar(100),
  ADRESSE2                   varchar(100),
  CODE_POSTAL                varchar(10),
  VILLE                      varchar(100),
  TELEPHONE                  varchar(20),
  TELECOPIE                  varchar(20),
  TIRE_BENEFICIAIRE          varchar(100),
  MODE                       integer,
  RIB                        varchar(34),
  COMPENSATION               integer,
  ID_CHEQUE                  varchar(30),
  DOMICILIATION              integer,
  ORGANISME                  integer,
  MAIL                       varchar(200),
  BIC                        varchar(11),
  NOPRINTCOURRIER            smallint,
  PRELEVEMENT_TAUX_POURCENT  integer,
  RIB_OLD                    varchar(34),
  IBAN_OLD                   varchar(34)
);

-- A receipt spread over two wallets is kept once, under NEW_ID.
create table SUP_FINANCES (
  ID                      integer,
  INDIVIDU                integer,
  MONTANT                 numeric(15,2),
  COMPENSATION            integer,
  TIRE                    varchar(30),
  REFERENCE               varchar(34),
  RUM                     varchar(35),
  DATE_ENCAISSEMENT       timestamp,
  MODE                    integer,
  ORGANISME               integer,
  RECU                    integer,
  NOM_PRENOM              varchar(60),
  TYPE_ENREG              smallint,
  NB_JOURS                integer,
  RIB                     varchar(34),
  REGIME                  integer,
  MONTANT_THEO            numeric(15,2),
  JOURS_THEO              integer,
  TRIMESTRE               smallint,
  ANNEE                   integer,
  SUPPRESSION             smallint,
  DATE_DELETE             timestamp,
  ID_CHEQUE               varchar(30),
  BIC                     varchar(11),
  MONTANT_PRELEV_REJETER  numeric(15,2),
  NUM_FQE                 integer,
  NON_MODIFIABLE          smallint,
  USER_LOGIN              varchar(50),
  SEPA_ISNOTFIRST         smallint,
  ID_BORNE                integer,
  BADGE                   integer,
  NEW_ID                  integer
);

create generator SUP_FINANCES;
create unique index UNQ_SUP_FINANCES_NEW_ID on SUP_FINANCES (NEW_ID);

create table SUP_VENTILATION (
  ID               integer,
  ENCAISSEMENT     integer,
  PORTE_MONNAIE    integer,
  MONTANT          numeric(15,2),
  COMPTE           integer,
  PRELEVEMENT      smallint,
  SUPPRESSION      smallint,
  PM_FRAIS_DETAIL  integer,
  NUM_FQE          integer,
  VENTIL_ON        smallint,
  DATE_DELETE      timestamp,
  SERVICE_VENTILE  varchar(150)
);

create table SUP_PORTE_MONNAIE (
  ID                          integer,
  INDIVIDU                    integer,
  SERVICE                     smallint,
  SOUS_SERVICE                smallint,
  TRIMESTRE                   smallint,
  ANNEE                       integer,
  SOLDE_ANTERIEUR             numeric(15,2),
  PAYE                        numeric(15,2),
  REMISE_ORDRE                numeric(15,2),
  AIDES                       numeric(15,2),
  BOURSES                     numeric(15,2),
  CONSOMME                    numeric(15,2),
  CONSOMME_REMISEPRINCIPE     numeric(15,2),
  REPAS_CONSOMMES             integer,
  PHOTOCOPIE_FICHE            integer,
  PHOTOCOPIE_GRATUIT_RESTANT  integer,
  PHOTOCOPIE_PAYANT_RESTANT   integer,
  NON_AFFECTE                 numeric(15,2),
  RESPECT_REGIME              smallint,
  PREPAIEMENT                 smallint,
  MONTANT_CLOTURE             numeric(15,2),
  PRELEVEMENT                 smallint,
  PRELEV_MT_FIXE              smallint,
  DECOUVERT                   numeric(15,2),
  ISCLOTURER                  smallint,
  NO_REPORT_SOLDE_CLOTURE     smallint,
  NO_DROITCONSTATE            smallint,
  SOLDECLOTURER               numeric(15,2),
  BOURSES_CALCUL              numeric(15,2),
  AIDES_CALCUL                numeric(15,2)
);

create table SUP_PM_FRAIS_DETAIL (
  ID             integer,
  PORTE_MONNAIE  integer,
  FRAIS_LIEN     integer,
  PAYE           numeric(15,2),
  ACTIF          smallint,
  AIDES          numeric(15,2)
);

create table SUP_FRAIS_LIEN (
  ID            integer,
  REGROUPEMENT  smallint,
  VALEUR        integer,
  FRAIS         integer,
  DATE_FRAIS    date,
  MONTANT       numeric(15,2),
  MONTANT_REEL  numeric(15,2)
);

create table SUP_ACCES (
  ID            integer,
  TYPE_ACCES    integer,
  PRESTATION    integer,
  REGROUPEMENT  smallint,
  VALEUR        integer,
  LUNDI         smallint,
  MARDI         smallint,
  MERCREDI      smallint,
  JEUDI         smallint,
  VENDREDI      smallint,
  SAMEDI        smallint,
  DIMANCHE      smallint,
  FERIE         smallint,
  DEBUT         timestamp,
  FIN           timestamp,
  TARIF         integer
);

create table SUP_AIDE_INDIV (
  ID                     integer,
  AIDE                   integer,
  INDIVIDU               integer,
  MONTANT                numeric(15,2),
  TRIMESTRE              smallint,
  ANNEE                  integer,
  TICKET_REPAS           smallint,
  MONTANT_TICKET_REPAS   numeric(15,2),
  DATE_ATTRIBUTION       timestamp,
  PORTE_MONNAIE          integer,
  PRESTATION_QUOTIENT_F  integer,
  QF_SOUS_SERVICE        smallint
);

create table SUP_AIDE_INDIV_PRODUIT (
  ID                integer,
  AIDE              integer,
  INDIVIDU          integer,
  MONTANT           numeric(15,2),
  PM_FRAIS_DETAIL   integer,
  DATE_ATTRIBUTION  timestamp,
  PORTE_MONNAIE     integer
);

create table SUP_BOURSES (
  ID               integer,
  INDIVIDU         integer,
  BOURSE           integer,
  AUTRE_BOURSE     smallint,
  ACTIF            smallint,
  PAYE             smallint,
  MONTANT          numeric(15,2),
  TRAITER          smallint,
  DATE_TRAITEMENT  timestamp
);

create table SUP_BOURSE_INDIV (
  ID                     integer,
  INDIVIDU               integer,
  PART                   smallint,
  TAUX                   smallint,
  ECHELON                smallint,
  REMISE_PRINCIPE        smallint,
  BOURSE_MERITE          smallint,
  JOURS                  integer,
  JOURS_INTERNAT         integer,
  REDOUBLANT             smallint,
  DEDUCTION              numeric(15,2),
  MONTANT                numeric(15,2),
  PAYE_EXCEDANT          smallint,
  DEDUCTION_TYPE         smallint,
  DEDUCTION_MONTANT      numeric(15,2),
  REDUCTION_BOURSES_DEF  integer,
  RAPPEL_T1              smallint,
  RAPPEL_DONE            smallint,
  QUOTIENT1              numeric(5,2),
  QUOTIENT2              numeric(5,2),
  QUOTIENT3              numeric(5,2),
  QUOTIENT4              numeric(5,2)
);

create table SUP_CFDETAIL (
  ID                  integer,
  IDPASSAGE           integer,
  INDIVIDU            integer,
  DESIGNATIONARTICLE  varchar(50),
  FAMILLEARTICLE      integer,
  QUANTITE            integer,
  PRIXUNITAIRE        numeric(15,2)
);

-- PASSAGE and RESERVATION are written null: the rows they name may be gone.
create table SUP_PASSAGE (
  ID                   integer,
  JOUR                 date,
  HEURE                timestamp,
  BADGE                integer,
  SERVICE              smallint,
  PRESTATION           integer,
  MONTANT              numeric(15,2),
  MESSAGES             varchar(255),
  INDIVIDU             integer,
  REFUS                smallint,
  IDREPAS              integer,
  TYPEBADGE            smallint,
  TYPE_PASSAGE         smallint,
  FORCED               smallint,
  DATE_REPAS_RESA      date,
  PASSAGE              integer,
  LECTEUR              integer,
  PORTE_MONNAIE        integer,
  FCT_BADGE            smallint,
  REGIME               integer,
  RESERVATION          integer,
  BADGE_OUBLI          smallint,
  BOISSONADD           smallint,
  REMISE_POSSIBLE      smallint,
  BADGE12              varchar(12),
  NOMBRE               integer,
  NON_MODIFIABLE       smallint,
  QUOTIENT_FAMILIAL    integer,
  AIDE                 numeric(15,2),
  DATE_DE_RESERVATION  timestamp
);

create table SUP_PASSAGE_PHOTOCOPIE (
  ID                  integer,
  PASSAGE             integer,
  PHOTOCOPIEUR_INDIV  integer,
  NOMBREGRATUIT       integer,
  NOMBREPAYANT        integer,
  MONTANT             numeric(15,2)
);

create table SUP_PHOTOCOPIEUR_INDIV (
  ID            integer,
  INDIVIDU      integer,
  PRESTATION    integer,
  GRATUITES     integer,
  GRATUITCONSO  integer,
  PAYANTCONSO   integer,
  MONTANTCONSO  numeric(15,2)
);

-- Only the regimes and their days are kept; the amounts are computed again.
create table SUP_RECONSTATATION (
  ID         integer,
  INDIVIDU   integer,
  ANNEE      integer,
  TRIMESTRE  smallint,
  REGIME1    integer,
  JOUR1      integer,
  REGIME2    integer,
  JOUR2      integer,
  REGIME3    integer,
  JOUR3      integer
);

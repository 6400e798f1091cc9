-- Foundation: named locks, parameters, workstation settings, logs, help,
-- program versions, and the single-row settings tables the foundation reads.
-- New databases are dialect 3, UTF8. Tables inserted without a column list
-- (LOCK, PARAMETERS, PARAMS) keep their columns in this order.

-- Named locks between workstations: insert into LOCK values(name, table, value, computer, 'NOW').
-- A second row for the same locked table and value is refused, whatever its
-- lock name: two windows locking the same record exclude each other.
create table LOCK (
  LOCK_NAME      varchar(100) not null,
  LOCK_TABLE     varchar(50) not null,
  LOCK_VALUE     varchar(50) not null,
  COMPUTER_NAME  varchar(50),
  DATE_LOCK      timestamp,
  constraint PK_LOCK primary key (LOCK_TABLE, LOCK_VALUE)
);

-- Parameters per section, name and computer ("<GLOBAL>", "<MODEL>" or a computer name).
create table PARAMETERS (
  "SECTION"      varchar(100) not null,
  NAME           varchar(100) not null,
  COMPUTER       varchar(100) not null,
  DESIGNATION    varchar(200),
  "TYPE"         varchar(20),
  CONTENT        varchar(1000)
);
create index IDX_PARAMETERS on PARAMETERS ("SECTION", NAME, COMPUTER);

-- Small settings by section and designation.
create table PARAMS (
  "SECTION"      varchar(50),
  DESIGNATION    varchar(100),
  VALEUR         varchar(255)
);
create index IDX_PARAMS on PARAMS ("SECTION", DESIGNATION);

-- Database part of the workstation settings; the 'DEFAUT' row is the fallback.
create table VRKV2INI (
  COMPUTER_NAME  varchar(50) not null primary key,
  LOGLEVEL       integer,
  LOGINDATABASE  smallint
);

create table LOG_LEVEL (
  ID             integer not null primary key,
  DESIGNATION    varchar(50)
);

-- Written by the family's programs; read and purged by the client's log viewer.
create table LOGGER (
  ID             integer not null primary key,
  DATE_HEURE     timestamp,
  MSG            blob sub_type text,
  LECTEUR        integer,
  LOG_LEVEL      integer,
  PROGRAMME      varchar(100),
  COMPUTER_NAME  varchar(50)
);
create generator LOGGER;
create descending index IDX_LOGGER_DATE on LOGGER (DATE_HEURE);

create table INFOSBASE (
  VERSION        integer,
  DATEMAJ        timestamp,
  CORROMPUE      smallint,
  IB5            smallint
);
insert into INFOSBASE (VERSION, DATEMAJ, CORROMPUE, IB5) values (0, current_timestamp, 0, 1);

create table HELP (
  ID             integer not null primary key,
  FILENAME       varchar(255),
  TITRE          varchar(100),
  ANCRE          varchar(100),
  DESIGNATION    varchar(100),
  "SECTION"      varchar(50),
  HELP_SECTION   varchar(100),
  FILEEXT        varchar(10),
  INFOS_ZYL      smallint,
  INFOS_DEVEL    varchar(255)
);

-- One row per program and computer.
create table INFOS_PROGRAMMES (
  PROG_NAME          varchar(30) not null,
  COMPUTER           varchar(50) not null,
  VERSION            integer,
  DATE_MAJ           timestamp,
  CONTROLE_INACTIVE  smallint,
  constraint PK_INFOS_PROGRAMMES primary key (PROG_NAME, COMPUTER)
);

create table PARAM_APPLI (
  ID                           INTEGER NOT NULL PRIMARY KEY,
  BOISSONADD                   SMALLINT,
  IBAN_CODEPAYS                VARCHAR(2),
  BOURSE_NOT_ACTIF             SMALLINT,
  AIDES_NOT_ACTIF              SMALLINT,
  SUSPENSION_NOT_ACTIF         SMALLINT,
  LOGIN_AUTO                   SMALLINT,
  SIECLE_2018                  SMALLINT,
  MODULE2017                   SMALLINT,
  DUZUDARIDUR93                SMALLINT,
  FQE_VALIDER                  SMALLINT,
  USE_RESA_JOURS               SMALLINT,
  LETTRE_FICHE_INDIVIDU        INTEGER,
  GESTION_DECOUVERT            SMALLINT,
  BORDEREAU_MODES              VARCHAR(255),
  NUM_BORDEREAU_CHEQUE         INTEGER,
  ORT_DETAILAIDESCONSO         SMALLINT,
  LIMITE_CONSO                 SMALLINT,
  QF_AIDE_DESIGNATION          VARCHAR(100),
  ON_ANCIENNE_CREANCE          SMALLINT,
  WARNING_NO_COMPTE            SMALLINT,
  DISPLAY_RIB                  SMALLINT,
  DISPLAY_LOGIN_MODIF_FINANCES SMALLINT,
  DISPLAY_SOLDE_TSUIVANT       SMALLINT,
  DELETE_BADGE_JETABLE         SMALLINT,
  BADGE_TEMPO_ACTIF            SMALLINT,
  RESTO_USE_MAX_PASS           SMALLINT,
  BADGE_TEMPO_AND_BADGE1       SMALLINT,
  BADGE_TEMPO_VABRUNE          SMALLINT,
  RESA_CHECK_FINANCE           SMALLINT,
  COPYINDIVIDU_DISPLAY         SMALLINT,
  TYPE_SKIN                    INTEGER,
  SKIN_FILENAME                VARCHAR(255),
  ETAT_NO_DISPLAY_TEMPO        SMALLINT,
  SAVEBADGE_IN_TABLEBADGE2     SMALLINT,
  NOEDIT_FINANCES_AFTERCLOTURE SMALLINT,
  NOEDIT_PASSAGES_AFTERCLOTURE SMALLINT,
  ROZA3                        SMALLINT,
  VRKV4                        SMALLINT,
  NO_DELETE_IN_FORMS           SMALLINT
);

create table PARAMETRES_GENERAUX (
  ID                           INTEGER NOT NULL PRIMARY KEY,
  ANNEECOURANTE                INTEGER,
  TRIMESTRECOURANT             SMALLINT,
  DEBUTT1                      DATE,
  DEBUTT2                      DATE,
  DEBUTT3                      DATE,
  FINT1                        DATE,
  FINT2                        DATE,
  FINT3                        DATE,
  MOIS_COURANT                 SMALLINT,
  NJOURST1                     INTEGER,
  NJOURST2                     INTEGER,
  NJOURST3                     INTEGER,
  CLOTURET1                    TIMESTAMP,
  CLOTURET2                    TIMESTAMP,
  CLOTURET3                    TIMESTAMP,
  ETAT_MAXNBRENCAISS           INTEGER,
  MAIN_ETABLISSEMENT           INTEGER,
  NOT_REPORT_SOLDE_ANNEE       SMALLINT,
  MANDAT_SEPA_TYPE_CONTRAT     VARCHAR(200),
  MANDAT_SEPA_MSG_MAIL         BLOB SUB_TYPE TEXT,
  IDENTIFIANT_CLIENT           VARCHAR(4),
  CODE_GUICHET                 VARCHAR(5),
  NOM_REMETTANT                VARCHAR(24),
  NUMERO_NATIONAL_EMETTEUR     VARCHAR(6),
  NUM_FQE                      INTEGER,
  CAFET_LIEE                   SMALLINT,
  COMPTEUR_MIDI_SOIR           SMALLINT,
  CAFET_MODE_CHEQUE            INTEGER,
  CAFET_MODE_ESPECES           INTEGER,
  CAFET_FORFAIT_MIDI_LIEE      SMALLINT,
  DECOUVERT_CAFETERIA          NUMERIC(15,2),
  CAFET_UNEADMISSIONPARREPAS   SMALLINT,
  ACCESEXCLUSIF_WITHHERITED    SMALLINT,
  MORPHO                       SMALLINT,
  RESPONSABLE_PRELEV           SMALLINT,
  RESPONSABLE_PRELEV2          SMALLINT,
  BLOQUER_DEBITEUR_FORFAIT     SMALLINT,
  NUM_FQE_USE_AN               SMALLINT,
  NUM_FQE_ETAB                 SMALLINT,
  ORT_VALIDER                  SMALLINT,
  POSTPAIEMENT_IF_PRELEV       SMALLINT,
  QUOTIENT_FAMILIAL_DATE       SMALLINT,
  OGIL_USE_COLLEGE             SMALLINT,
  OGIL_INTERNELIMITED          SMALLINT,
  OGIL_NEWCALCULRESA           SMALLINT,
  USE_FERIE_ON_ACCES           SMALLINT,
  FINANCE_ONE_SERVICE          SMALLINT,
  ACCESS_ON_GROUPE             SMALLINT,
  FRAISINACTIFS_USE            SMALLINT,
  ISC                          SMALLINT,
  OGIL_2019                    SMALLINT,
  INTERNETARIFLASTYEAR         SMALLINT,
  BADGE_OUBLI_MOIS             SMALLINT,
  BADGE_OUBLI_NOLIMIT_TICKET   SMALLINT,
  NOT_USE_HANDKEY              SMALLINT,
  USE_QUOTIENT_FAMILIAL        SMALLINT,
  USE_QUOTIENT_FAMILIAL_OGIL   SMALLINT,
  OGIL_NUM_ORDRE_ELEVES        INTEGER,
  OGIL_NUM_ORDRE_REPAS         INTEGER,
  OGIL_NUM_ORDRE_REPAS_CONV    INTEGER,
  OGIL_NUM_ORDRE_REPAS_RES     INTEGER,
  OGIL_NUM_ORDRE_PASSBORNE     INTEGER,
  USE_QUOTIENT_FAMILIAL_MOIS   SMALLINT,
  SEPA_FIRST_PROCEDURE_DONE    SMALLINT,
  LAST_FILE_PRELEV_SEPA        DATE,
  USE_LOGIN                    SMALLINT,
  LOGIN_UNLOGGED_ALLOWED       INTEGER,
  LOGIN_UNLOGGED_PROFIL        INTEGER,
  LOGIN_DISPLAY_COMBO          INTEGER,
  LOGIN_ACCESPORTES            INTEGER
);

insert into PARAM_APPLI (ID) values (1);
insert into PARAMETRES_GENERAUX (ID, ANNEECOURANTE, TRIMESTRECOURANT, MAIN_ETABLISSEMENT, CAFET_LIEE, USE_LOGIN)
  values (1, 0, 1, 0, 0, 0);

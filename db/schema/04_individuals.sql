-- Individuals and their guardians, users and profiles, the portal settings
-- and the history copy of each individual.

create table RESPONSABLE (
  -- The copy of a guardian relies on the order of the first 15 columns.
  ID                         integer not null primary key,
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
create generator RESPONSABLE;

create table INDIVIDU (
  ID                      integer not null primary key,
  NOM                     varchar(50) not null,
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
  -- A duplicate portal login or key-ring badge is refused by the database
  -- (the error text names the unique key).
  constraint UNQ_INDIVIDU_SESSION unique ("SESSION"),
  constraint UNQ_INDIVIDU_BADGE2 unique (BADGE2)
);
create generator INDIVIDU;
create index IDX_INDIVIDU_BADGE on INDIVIDU (BADGE);
create index IDX_INDIVIDU_NOM on INDIVIDU (NOM, PRENOM);

-- Rights columns hold decimal digits (1 view, 10 add, 100 modify, 1000
-- delete); function columns 1/0.
create table PROFIL (
  ID                integer not null primary key,
  DESIGNATION       varchar(50),
  MAJ_LOGIN         integer,
  TOUT              integer,
  ENCAISSEMENT      integer,
  RO                integer,
  FICHE_INDIV       integer,
  DIVISION          integer,
  REGIME            integer,
  BOURSES           integer,
  BADGES_JETABLES   integer,
  GROUPE            integer,
  ACCESPORTES       integer,
  BADGES            integer,
  USERS             integer,
  PASSAGES          integer,
  SAUVEGARDE        integer,
  RESTAURATION      integer,
  CLOTURE           integer,
  OUTILS            integer,
  PARAM_GENERAUX    integer,
  IMPORT            integer,
  PASSAGESMANUELS   integer
);
create generator PROFIL;

-- PASS holds an argon2id hash (a clear-text password on older rows).
create table USERS (
  LOGIN   varchar(50) not null,
  PASS    varchar(128),
  PROFIL  integer,
  constraint UNQ_USERS_LOGIN unique (LOGIN)
);

-- One row: the establishment's registration at the portal.
create table VRKWEB (
  IDWEB         integer,
  MAIL_CONTACT  varchar(200),
  URL           varchar(255)
);

-- Inserted without a column list: exactly these 2 columns, in this order.
create table VRKWEB_LOAD_INDIVIDU (
  INDIVIDU     integer,
  DATE_CHANGE  timestamp
);

create table LOGIN_AUTO (
  REGIME    integer,
  NOT_AUTO  smallint
);

-- One row per individual, kept in step by the database; the row stays when
-- the individual is deleted (DATE_DELETE), so the finance history keeps its
-- names.
create table H_INDIVIDU (
  ID                  integer not null primary key,
  BADGE               integer,
  NOM                 varchar(50),
  PRENOM              varchar(100),
  ETABLISSEMENT       varchar(50),
  DIVISION            varchar(50),
  REGIME              varchar(50),
  STATUT              varchar(50),
  DATE_DELETE         timestamp,
  SOLDE_RESTAURATION  numeric(15,2),
  SOLDE_CAFETERIA     numeric(15,2),
  SOLDE_PHOTOCOPIE    numeric(15,2),
  SOLDE_FOYER         numeric(15,2),
  SOLDE_BOISSON       numeric(15,2),
  SOLDE_FRAIS         numeric(15,2),
  INDIVIDU            integer,
  constraint UNQ_H_INDIVIDU_INDIVIDU unique (INDIVIDU)
);
create generator H_INDIVIDU;

-- Columns the profile editor and the settings used to add when missing:
-- databases made before them get them here, with the values the editor gave.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from rdb$relation_fields
                 where rdb$relation_name = 'PROFIL' and rdb$field_name = 'PASSAGESMANUELS')) then
    execute statement 'alter table PROFIL add PASSAGESMANUELS integer';
  if (not exists(select 1 from rdb$relation_fields
                 where rdb$relation_name = 'PROFIL' and rdb$field_name = 'GROUPE')) then
    execute statement 'alter table PROFIL add GROUPE integer';
  if (not exists(select 1 from rdb$relation_fields
                 where rdb$relation_name = 'PROFIL' and rdb$field_name = 'ACCESPORTES')) then
    execute statement 'alter table PROFIL add ACCESPORTES integer';
  if (not exists(select 1 from rdb$relation_fields
                 where rdb$relation_name = 'PROFIL' and rdb$field_name = 'BADGES')) then
    execute statement 'alter table PROFIL add BADGES integer';
  if (not exists(select 1 from rdb$relation_fields
                 where rdb$relation_name = 'PARAMETRES_GENERAUX' and rdb$field_name = 'LOGIN_ACCESPORTES')) then
    execute statement 'alter table PARAMETRES_GENERAUX add LOGIN_ACCESPORTES integer';
  -- A clear-text column of old is too short for a hash.
  if (exists(select 1 from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source
             where rf.rdb$relation_name = 'USERS' and rf.rdb$field_name = 'PASS'
               and coalesce(f.rdb$character_length, 0) < 128)) then
    execute statement 'alter table USERS alter PASS type varchar(128)';
end^
set term ; ^
update PROFIL set PASSAGESMANUELS = 1 where PASSAGESMANUELS is null;
update PROFIL set GROUPE = 0 where GROUPE is null;
update PROFIL set ACCESPORTES = 0 where ACCESPORTES is null;
update PROFIL set BADGES = 1 where BADGES is null;
update PARAMETRES_GENERAUX set LOGIN_ACCESPORTES = 0 where LOGIN_ACCESPORTES is null;

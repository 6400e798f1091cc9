-- Touch panels, payment kiosks and the readers' states. The panels, the
-- kiosks and the acquisition program write most of these rows; the client
-- reads them, queues commands and keeps the kiosk prohibitions.

-- Settings common to every touch panel: one row, created here so that the
-- settings window always has a row to edit.
create table TOUCHPANEL_PARAMS (
  DISPLAY_MESSAGES              smallint,
  DISPLAY_PHOTOS                smallint,
  LIST_INDIVIDU_ADD_NO_BADGE    smallint,
  LIST_INDIVIDU_ADD_COMMENSAUX  smallint,
  LIST_INDIVIDU_ADD_TEMPO       smallint,
  ALARM_CREDITREPAS             integer,
  LIST_INDIVIDU_WHERE           blob sub_type text
);
insert into TOUCHPANEL_PARAMS (DISPLAY_MESSAGES, DISPLAY_PHOTOS, LIST_INDIVIDU_ADD_NO_BADGE,
  LIST_INDIVIDU_ADD_COMMENSAUX, LIST_INDIVIDU_ADD_TEMPO, ALARM_CREDITREPAS, LIST_INDIVIDU_WHERE)
  values (1, 1, 0, 1, 0, 0, null);

-- The properties of each panel (ID = its LECTEUR id), written by the panel
-- when it connects and taken back by it when DO_MAJ_CONFIG is 1.
create table LECTEUR_TOUCHPANEL (
  ID                          integer not null primary key,
  SERVERACCESTYPE             integer,
  COMNUMBERSERIALBADGEREADER  integer,
  SERIALREADERTYPE            integer,
  SERIALREADERENDCHAR         integer,
  COMMANDRELAYTYPE            integer,
  COMNUMBERRELAY              integer,
  OPENRELAYDELAY_MS           integer,
  DISPLAYMSGACCESDELAY_MS     integer,
  FORCERREFUSDELAY_MS         integer,
  KEYBOARDREADERENDCHAR       integer,
  DO_MAJ_CONFIG               integer,
  VERSION                     varchar(10),
  TIMEOUT_CHECKACCES_MS       integer,
  COMNUMBERCOMPTEUR           integer,
  MAXBADGELENGHT              integer,
  BADGECONFIG                 varchar(15),
  SHOWDIVISION                integer,
  SHOWMESSAGE                 integer,
  SHOWMESSAGE_DELAY_MS        integer,
  SHOW_VALIDER_FERMER         integer,
  NO_LOAD_INDIVIDU_ONSTART    integer,
  LOAD_INDIVIDU_ONSERVICE     integer,
  MODELE                      varchar(50)
);

-- The panels' command queue. TOUCHPANEL_ACTION is inserted without a
-- column list: its four columns keep this order and these quoted names.
create table TOUCHPANEL_ACTION_TYPE (
  ID           integer not null primary key,
  DESIGNATION  varchar(40)
);
insert into TOUCHPANEL_ACTION_TYPE (ID, DESIGNATION) values (5, 'Forcer ouverture');
insert into TOUCHPANEL_ACTION_TYPE (ID, DESIGNATION) values (6, 'Forcer fermeture');
insert into TOUCHPANEL_ACTION_TYPE (ID, DESIGNATION) values (7, 'Contrôler l''accès');

create table TOUCHPANEL_ACTION (
  ID               integer not null primary key,
  "ACTION"         integer,
  "dateheure_ask"  timestamp,
  LECTEUR          integer
);
create generator TOUCHPANEL_ACTION;

-- What the panels did: one row per command done, by the panel that did it.
create table TOUCHPANEL_ACTION_DONE (
  ID           integer,
  "dateheure"  timestamp,
  LECTEUR      integer
);

-- The payment kiosks' records.
create table BORNE_TELECOLLECTE (
  ID               integer not null primary key,
  ID_BORNE         integer,
  DATEHEURE        timestamp,
  MONTANT          numeric(15,2),
  MSG              blob sub_type text,
  SANS_CONTACT     smallint,
  REMISE_NUM       integer,
  FICHIER_NUM      integer,
  DATEHEURE_SAVED  timestamp
);
create generator BORNE_TELECOLLECTE;

-- SANS_CONTACT comes with the telecollections' column in newer kiosks:
-- the ticket list shows it beside the amount.
create table BORNE_TICKET (
  ID_BORNE      integer,
  DATEHEURE     timestamp,
  MONTANT       numeric(15,2),
  NOMPRENOM     varchar(100),
  MSG           blob sub_type text,
  SANS_CONTACT  smallint
);

create table BORNE_TRANSACTION (
  ID_BORNE       integer,
  DATEHEURE      timestamp,
  MONTANT        numeric(15,2),
  NOMPRENOM      varchar(100),
  MSG            blob sub_type text,
  REPONSE        integer,
  ENREG1_SOLVA0  smallint
);

-- The kiosk functions that can be forbidden; the kiosks' installation
-- supplies the rows.
create table BORNE_FONCTION (
  ID           integer not null primary key,
  DESIGNATION  varchar(50)
);

-- A function forbidden to a regime or an establishment at one kiosk
-- (ID_BORNE), or at every kiosk (null).
create table BORNE_REGIME_INTERDIT (
  ID        integer not null primary key,
  ID_BORNE  integer,
  REGIME    integer,
  FONCTION  integer
);
create generator BORNE_REGIME_INTERDIT;

create table BORNE_ETABLISSEMENT_INTERDIT (
  ID             integer not null primary key,
  ID_BORNE       integer,
  ETABLISSEMENT  integer,
  FONCTION       integer
);
create generator BORNE_ETABLISSEMENT_INTERDIT;

-- The readers' states, written by the acquisition program.
create table LECTEUR_ETAT_TYPE (
  ID           integer not null primary key,
  DESIGNATION  varchar(50)
);

create table LECTEUR_ETAT (
  LECTEUR            integer,
  LECTEUR_ETAT_TYPE  integer,
  ACTIF              smallint
);

-- Establishments, divisions, regimes, prestations, readers, tariffs, access
-- rules, payment references, scholarship and aid references, and the settings
-- rows of the individuals' and finance windows. Ids come from the generator
-- named like the table. No foreign key here: the client checks references,
-- and restores must be able to write rows in any order.

create table ETABLISSEMENT (
  ID                    integer not null primary key,
  DESIGNATION           varchar(50),
  CODE                  varchar(1),
  NUMERO                varchar(30),
  TYPE_ETABLISSEMENT    smallint,
  AGENT_COMPTABLE       varchar(50),
  CHEF_ETABLISSEMENT    varchar(50),
  ADRESSE1              varchar(100),
  ADRESSE2              varchar(100),
  CODE_POSTAL           varchar(10),
  VILLE                 varchar(100),
  TELEPHONE             varchar(20),
  TELECOPIE             varchar(20),
  ICS                   varchar(35),
  ORGANISME_BANCAIRE    varchar(100),
  DOMICILIATION         varchar(100),
  CLE_RIB               varchar(34),
  BIC                   varchar(11),
  ORGANISME_BANCAIRE2   varchar(100),
  CLE_RIB2              varchar(34),
  BIC2                  varchar(11),
  DOMICILIATION2        varchar(100),
  COMPENSATION          varchar(100),
  IDENT_PARTENAIRE      varchar(8),
  OGIL_LYCEE0_COLLEGE1  smallint
);
create generator ETABLISSEMENT;

create table DIVISION (
  ID             integer not null primary key,
  DESIGNATION    varchar(40),
  ETABLISSEMENT  integer,
  CYCLE          smallint,
  GEP            varchar(20),
  OGIL_STATUT    varchar(10),
  PRIMEENTREE    smallint,
  PRIMEEQUIP     smallint,
  PRIMEQUALIF    smallint,
  LIMITE_CONSO   numeric(15,2)
);
create generator DIVISION;

create table REGIME (
  ID                            integer not null primary key,
  DESIGNATION                   varchar(50) not null,
  BADGE_OUBLI_N_MAX             smallint,
  GEP                           varchar(10),
  REGIME_SCONET                 varchar(20),
  REGIME_APLON                  varchar(20),
  REGIME_OGIL                   varchar(20),
  NPASSAGERESTO                 integer,
  NPASSAGESCAFETERIA            integer,
  NPASSAGESACCES                integer,
  NPASSAGESPHOTOCOPIE           integer,
  NPASSAGESBOISSONS             integer,
  DROITCONSTATE                 smallint,
  PRIMEINTERNAT                 smallint,
  RESA_MULTIPLE                 smallint,
  LIMITE_CONSO                  numeric(15,2),
  QUOTIENT_FAMILIAL_DISPLAYED   smallint,
  ANTI_PASS_BACK                smallint,
  TAUX_TVA                      numeric(5,2),
  ALARM_CREDITREPAS             integer,
  FORFAIT                       smallint,
  TICKET                        smallint,
  N_PASSAGES_SEMAINE_MIDI_SOIR  integer,
  N_PRE_ENCAISSEMENT            integer
);
create generator REGIME;

create table STATUT (
  ID           integer not null primary key,
  DESIGNATION  varchar(50)
);
create generator STATUT;

create table GROUPE (
  ID           integer not null primary key,
  DESIGNATION  varchar(50)
);
create generator GROUPE;

-- Members of an access group besides INDIVIDU.GROUPE; read with select *.
create table INDIVIDU_GROUPE (
  INDIVIDU  integer not null,
  GROUPE    integer not null,
  constraint PK_INDIVIDU_GROUPE primary key (INDIVIDU, GROUPE)
);

create table PRESTATION (
  ID                 integer not null primary key,
  DESIGNATION        varchar(50),
  SERVICE            smallint,
  NB_PLACE           integer,
  NB_RESERVATION     integer,
  CONTROLE_PARITE    smallint,
  ARCHIVAGE_PASSAGE  smallint,
  REMISE_PRINCIPE    smallint default 0,
  NO_CONTROL         smallint
);
create generator PRESTATION;

create table LECTEUR (
  ID                          integer not null primary key,
  DESIGNATION                 varchar(50),
  SERVICE                     smallint,
  TYPE_LECTEUR                smallint,
  IP                          varchar(50),
  ENTREE                      smallint,
  CONNEXIONINFO               varchar(255),
  NO_RECORD_PASSAGE           smallint default 0,
  ANTI_PASS_BACK_SEC          integer,
  REPAS                       integer,
  SERVICE_HORS_RESA           smallint,
  PRESTATION                  integer,
  SAVE_PRESENCE               smallint,
  BOISSONADD                  smallint,
  DISPLAY_PHOTO               smallint,
  DISPLAY_SOLDE               smallint,
  DISPLAY_SOLDE_STUDENT       smallint,
  DISPLAY_SOLDE_POSTPAIEMENT  smallint,
  DISPLAYSOLDE_NREPASSEUL     smallint
);
create generator LECTEUR;

create table PRESTATION_LECTEUR (
  ID          integer not null primary key,
  PRESTATION  integer,
  LECTEUR     integer
);
create generator PRESTATION_LECTEUR;

-- Times of day are timestamps on 30/12/1899.
create table REPAS (
  ID                integer not null primary key,
  DESIGNATION       varchar(25),
  HEURE_DEBUT       timestamp,
  HEURE_FIN         timestamp,
  HDEB_RESA         timestamp,
  HFIN_RESA         timestamp,
  BADGE_JETABLE     smallint,
  RESA_POSSIBLE     smallint,
  RESA_DELAI_JOURS  integer
);

-- The same (REGIME, PRESTATION) may appear twice: no unique key.
create table TARIF (
  ID                      integer not null primary key,
  PRESTATION              integer,
  REGIME                  integer,
  TARIF1                  numeric(15,2),
  TARIF2                  numeric(15,2),
  TARIF3                  numeric(15,2),
  JOUR1                   integer,
  JOUR2                   integer,
  JOUR3                   integer,
  PRELEVEMENT1            numeric(15,2),
  PRELEVEMENT2            numeric(15,2),
  PRELEVEMENT3            numeric(15,2),
  FORFAIT_TICKET          smallint,
  PREPAIEMENT             smallint,
  NB_JOUR_SEM             smallint,
  DEBIT_RESA              smallint,
  DAYS_RESA_BLOQUANT      varchar(7),
  USE_QUOTIENT_FAMILIAL   smallint,
  ANNEE                   integer,
  PHOTOCOPIES_GRATUIT     integer,
  BOISSONADD              smallint,
  POSTPAIEMENT_IF_PRELEV  smallint
);
create generator TARIF;

-- Access rules; REGROUPEMENT names the owner kind (1 prestation opening hours,
-- 2 division, 3 regime, 4 group, 5 individual) and VALEUR the owner.
create table ACCES (
  ID            integer not null primary key,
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
create generator ACCES;
create index IDX_ACCES_PRESTATION on ACCES (PRESTATION);
create index IDX_ACCES_OWNER on ACCES (REGROUPEMENT, VALEUR);

-- Rows stay when their rule is deleted.
create table ACCES_LECTEURS (
  ID       integer not null primary key,
  ACCES    integer,
  LECTEUR  integer
);
create generator ACCES_LECTEURS;
create index IDX_ACCES_LECTEURS_ACCES on ACCES_LECTEURS (ACCES);

create table HEURE_ACCES (
  ID           integer not null primary key,
  ACCES        integer,
  HEURE_DEBUT  timestamp,
  HEURE_FIN    timestamp
);
create generator HEURE_ACCES;

create table REGROUPEMENT (
  ID           smallint not null primary key,
  DESIGNATION  varchar(50)
);
create generator REGROUPEMENT;

create table TYPE_ACCES (
  ID           integer not null primary key,
  DESIGNATION  varchar(50)
);

create table TRIMESTRE (
  ID           smallint not null primary key,
  DESIGNATION  varchar(30)
);

create table SOUS_SERVICE (
  ID           smallint not null primary key,
  DESIGNATION  varchar(50)
);

create table TYPE_REGT (
  ID           smallint not null primary key,
  DESIGNATION  varchar(30)
);

-- RECU and RECU_BADGE: 0 print, 1 ask, 2 never.
create table MODE_REGLEMENT (
  ID           integer not null primary key,
  DESIGNATION  varchar(50),
  RECU         smallint default 2,
  RECU_BADGE   smallint default 2,
  TYPE_REGT    smallint default 3
);
create generator MODE_REGLEMENT;

-- 30 characters: "Virement produit non affecté" has 28.
create table TYPE_FINANCE (
  ID           smallint not null primary key,
  DESIGNATION  varchar(30)
);

-- Inserted without a column list: two columns.
create table TYPE_PASSAGE (
  ID           smallint not null primary key,
  DESIGNATION  varchar(50)
);

create table MODELEBADGE (
  ID           integer not null primary key,
  DESIGNATION  varchar(50)
);

create table VILLE (
  ID           integer not null primary key,
  DESIGNATION  varchar(70)
);
create generator VILLE;

create table ORGANISME_BANCAIRE (
  ID           integer not null primary key,
  DESIGNATION  varchar(100),
  CODE_BANQUE  varchar(5)
);
create generator ORGANISME_BANCAIRE;

-- Several rows per bank and branch, duplicate BICs allowed: no key at all.
create table BIC_CODE_BANQUE (
  CODE_BANQUE          integer not null,
  CODE_GUICHET         integer not null,
  BIC                  varchar(11) not null,
  DESIGNATION_GUICHET  varchar(150)
);
create index IDX_BIC_CODE_BANQUE on BIC_CODE_BANQUE (CODE_BANQUE, CODE_GUICHET);

create table COMPTE (
  ID                integer not null primary key,
  NUMERO            varchar(10),
  DESIGNATION       varchar(100),
  SERVICE           smallint,
  SOUS_SERVICE      smallint,
  STATUT            integer,
  FRAIS             integer,
  TRIMESTRE_COMPTE  smallint,
  ETABLISSEMENT     integer,
  REGIME            integer
);
create generator COMPTE;

create table FRAIS (
  ID                integer not null primary key,
  DESIGNATION       varchar(50),
  MONTANT           numeric(15,2),
  DEDUCTION_BOURSE  smallint,
  DATE_FRAIS        date
);
create generator FRAIS;

create table AIDES (
  ID                       integer not null primary key,
  DESIGNATION              varchar(100),
  REPORTAUTOMATIQUE        smallint,
  POURCENT                 numeric(9,2),
  TICKET_REPAS             smallint default 0,
  MONTANT_TICKET_REPAS     numeric(15,2),
  MONTANT_MAX              numeric(15,2),
  PRESTATION_QUOTIENT_F    integer,
  SOUS_SERVICE_QUOTIENT_F  smallint
);
create generator AIDES;

create table AUTRE_BOURSE (
  ID           integer not null primary key,
  DESIGNATION  varchar(100)
);

create table BOURSES_DEF (
  ID             integer not null primary key,
  DESIGNATION    varchar(100),
  MONTANT        numeric(15,2),
  PAYE           smallint,
  REAFFECT_AUTO  smallint,
  TRIMESTRIELLE  smallint default 0,
  CLASSE         integer,
  AUTRE_BOURSE   smallint,
  REDUCTION      numeric(5,2)
);
create generator BOURSES_DEF;

-- Tranches repeat every school year: the key is (ID, ANNEE).
create table QUOTIENT_FAMILIAL (
  ID              integer not null,
  DESIGNATION     varchar(30),
  MONTANT         numeric(15,2),
  ANNEE           integer not null,
  TRANCHE         varchar(30),
  MONTANT_TICKET  numeric(15,2),
  VALEUR_QF       numeric(15,2),
  constraint PK_QUOTIENT_FAMILIAL primary key (ID, ANNEE)
);

create table QUOTIENT_FAMILIAL_PARAMS (
  MT_MAX_INTERNE_TRANCHEJ  numeric(15,2),
  OGIL_INTERNELIMITED      smallint,
  INTERNETARIFLASTYEAR     smallint
);

create table PARAM_BOURSES (
  ID                          integer not null primary key,
  TAUX1                       numeric(15,2),
  TAUX2                       numeric(15,2),
  TAUX3                       numeric(15,2),
  PARTCYCLE1                  numeric(15,2),
  PARTCYCLE2                  numeric(15,2),
  PRIMEQUALIF                 numeric(15,2),
  PRIMEEQUIP                  numeric(15,2),
  PRIMEENTREE2                numeric(15,2),
  PRIMEENTREE1                numeric(15,2),
  PRIMEENTREET                numeric(15,2),
  BOURSEMERITE                numeric(15,2),
  PRIMEINTERNAT               numeric(15,2),
  PART1PAYE                   smallint,
  PART2PAYE                   smallint,
  ECHELONPAYE                 smallint,
  PRIMEQUALIFPAYE             smallint,
  PRIMEEQUIPPAYE              smallint,
  PRIMEENTREE2PAYE            smallint,
  PRIMEENTREE1PAYE            smallint,
  PRIMEENTREETERMPAYE         smallint,
  BOURSEMERITEPAYE            smallint,
  PRIMEINTERNATPAYE           smallint,
  REMISEPRINCIPEPAYE          smallint,
  FRAISPAYE                   smallint,
  ECHELON                     smallint,
  USE_QUOTIENT_BOURSE         smallint,
  USE_REDUCTION               smallint,
  QUOTIENT_BEFORE_VENTIL      smallint,
  FORCERDEDUCTIONQUOTIENT     smallint,
  USE_AIDES_POURCENT          smallint,
  USE_AIDE_TICKET_REPAS       smallint,
  AIDES_DEDUIT_APRES_BOURSES  smallint,
  EXONERATION_ID              integer,
  EXONERATION_FULL_ID         integer,
  AIDE_BADGE_JETABLE_ACTIF    smallint
);

create table PARAM_RESA (
  ID             integer not null primary key,
  N_JOURS_APRES  integer default 21,
  N_JOURS_AVANT  integer default 0
);

create table PARAM_VIE_SCOLAIRE (
  RENUMBADGE               smallint default 0,
  NOT_ACCES                smallint,
  NOT_PASSAGE_REGUL        smallint,
  NOT_TYPE_PAIEMENT        smallint,
  NOT_RESPONSABLE_COORD    smallint,
  NOT_RESPONSABLE_FINANCE  smallint,
  NOT_COURRIER             smallint,
  NOT_SAVE                 smallint,
  NOT_SUSPENSION           smallint,
  NOT_MODIF_DIVISION       smallint,
  NOT_INFOS_INDIV          smallint,
  MODIF_INFO_INDIV         smallint,
  NO_FINANCES              smallint
);

-- One row, one column per option.
create table MODULE_OPTIONS (
  REMBOURSEMENTMOTIF           smallint,
  ETATAJOUTERDATE              smallint,
  ETATRECONSTATETOTAUXREGIME   smallint,
  ETATSOLDETICKETDATE          smallint,
  BOURSESRAPPELAUTOT1          smallint,
  PRIMEINTERNATRECONSTATATION  smallint,
  DEDUCTIONTOTALEBOURSE        smallint,
  REGIMEDIVISIONSURBANDEAU     smallint,
  REGIMESRECONSTATEAFFICHER    smallint,
  HISTOMOUVEMENTINFOCOMP       smallint,
  DIVISIONANNEEPRECEDENTE      smallint
);

create table LETTRES (
  ID           integer not null primary key,
  DESIGNATION  varchar(30),
  CRITERES     varchar(1024),
  LETTRE       blob sub_type text,
  WORDFILE     blob sub_type binary,
  ISWORDFILE   smallint
);
create generator LETTRES;

-- Inserted without a column list: exactly these 7 columns, in this order.
create table BASE_SAVED (
  ID               integer not null primary key,
  AN               integer,
  TRIMESTRE        smallint,
  BASE_SAVED_TYPE  integer,
  FILENAME         varchar(255),
  "COMMENT"        varchar(255),
  DATE_SAVE        timestamp
);
create generator BASE_SAVED;

-- Inserted without a column list: two columns.
create table BASE_SAVED_TYPE (
  ID           integer not null primary key,
  DESIGNATION  varchar(50)
);

create table NUM_FQE_AN (
  NUM_FQE           integer,
  ANNEE             integer,
  NUM_AN            integer,
  DATE_FQE          timestamp,
  ETABLISSEMENT     integer,
  ID_TABLE_ARCHIVE  integer
);
create index IDX_NUM_FQE_AN on NUM_FQE_AN (NUM_FQE);

-- Wallets, money movements and their lines, products, aids and scholarships
-- of individuals, suspensions, passages and badges, and the finance history.
-- An individual's rows follow its deletion (cascades below); no other
-- reference is enforced, so that restores write rows in any order.

-- Wallets. Inserts name only some columns: amounts start at 0, a wallet is
-- prepaid and open.
create table PORTE_MONNAIE (
  ID                          integer not null primary key,
  INDIVIDU                    integer,
  SERVICE                     smallint,
  SOUS_SERVICE                smallint,
  TRIMESTRE                   smallint,
  ANNEE                       integer,
  SOLDE_ANTERIEUR             numeric(15,2) default 0,
  PAYE                        numeric(15,2) default 0,
  REMISE_ORDRE                numeric(15,2) default 0,
  AIDES                       numeric(15,2) default 0,
  BOURSES                     numeric(15,2) default 0,
  CONSOMME                    numeric(15,2) default 0,
  CONSOMME_REMISEPRINCIPE     numeric(15,2) default 0,
  REPAS_CONSOMMES             integer default 0,
  PHOTOCOPIE_FICHE            integer,
  PHOTOCOPIE_GRATUIT_RESTANT  integer,
  PHOTOCOPIE_PAYANT_RESTANT   integer,
  NON_AFFECTE                 numeric(15,2) default 0,
  RESPECT_REGIME              smallint,
  PREPAIEMENT                 smallint default 1,
  MONTANT_CLOTURE             numeric(15,2) default 0,
  PRELEVEMENT                 smallint,
  PRELEV_MT_FIXE              smallint,
  DECOUVERT                   numeric(15,2) default 0,
  ISCLOTURER                  smallint default 0,
  NO_REPORT_SOLDE_CLOTURE     smallint,
  NO_DROITCONSTATE            smallint,
  SOLDECLOTURER               numeric(15,2) default 0,
  constraint FK_PORTE_MONNAIE_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);
create generator PORTE_MONNAIE;
-- A wallet's identity: (individual, year, quarter) without service;
-- (individual, service, sub-service, quarter, year) for the restaurant and
-- reservations; (individual, service, year) for the yearly wallets. Two
-- workstations creating the same missing wallet at once: the second insert
-- is refused.
create unique index UNQ_PORTE_MONNAIE_IDENTITE on PORTE_MONNAIE computed by (
  coalesce(INDIVIDU, 0) || '/' || coalesce(SERVICE, 0) || '/'
  || (case when SERVICE in (1, 4) then coalesce(SOUS_SERVICE, 0) else 0 end) || '/'
  || (case when SERVICE is null or SERVICE in (0, 1, 4) then coalesce(TRIMESTRE, 0) else 0 end) || '/'
  || coalesce(ANNEE, 0));

create table FINANCES (
  ID                      integer not null primary key,
  INDIVIDU                integer,
  MONTANT                 numeric(15,2),
  COMPENSATION            integer,
  TIRE                    varchar(30),
  -- 34: also the payer's IBAN on direct debits and product payments.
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
  constraint FK_FINANCES_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete set null
);
create generator FINANCES;
-- Receipt numbers (FINANCES.RECU, BADGE_JETABLE.RECU).
create generator NUMRECU;
create index IDX_FINANCES_DATE on FINANCES (DATE_ENCAISSEMENT);

-- Internet payments, read by their ticket number.
create table FINANCE (
  NOMPRENOM  varchar(100),
  "DATE"     timestamp,
  MONTANT    numeric(15,2),
  REF_WEB    varchar(30)
);

create table FRAIS_LIEN (
  ID            integer not null primary key,
  REGROUPEMENT  smallint,
  VALEUR        integer,
  FRAIS         integer,
  DATE_FRAIS    date,
  MONTANT       numeric(15,2),
  MONTANT_REEL  numeric(15,2)
);
create generator FRAIS_LIEN;
create index IDX_FRAIS_LIEN_OWNER on FRAIS_LIEN (REGROUPEMENT, VALEUR);

-- The line stays when its FRAIS_LIEN row is deleted.
create table PM_FRAIS_DETAIL (
  ID             integer not null primary key,
  PORTE_MONNAIE  integer,
  FRAIS_LIEN     integer,
  PAYE           numeric(15,2),
  ACTIF          smallint,
  AIDES          numeric(15,2),
  constraint FK_PM_FRAIS_DETAIL_PM foreign key (PORTE_MONNAIE) references PORTE_MONNAIE (ID) on delete cascade
);
create generator PM_FRAIS_DETAIL;

create table VENTILATION (
  ID               integer not null primary key,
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
  SERVICE_VENTILE  varchar(150),
  constraint FK_VENTILATION_FINANCES foreign key (ENCAISSEMENT) references FINANCES (ID) on delete cascade,
  constraint FK_VENTILATION_PM foreign key (PORTE_MONNAIE) references PORTE_MONNAIE (ID) on delete cascade
);
create generator VENTILATION;

create table AIDE_INDIV (
  ID                     integer not null primary key,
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
  QF_SOUS_SERVICE        smallint,
  constraint FK_AIDE_INDIV_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);
create generator AIDE_INDIV;

create table AIDE_INDIV_PRODUIT (
  ID                integer not null primary key,
  AIDE              integer,
  INDIVIDU          integer,
  MONTANT           numeric(15,2),
  PM_FRAIS_DETAIL   integer,
  DATE_ATTRIBUTION  timestamp,
  PORTE_MONNAIE     integer,
  constraint FK_AIDE_INDIV_PRODUIT_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade,
  constraint FK_AIDE_INDIV_PRODUIT_PMFD foreign key (PM_FRAIS_DETAIL) references PM_FRAIS_DETAIL (ID) on delete cascade
);
create generator AIDE_INDIV_PRODUIT;

create table BOURSES (
  ID               integer not null primary key,
  INDIVIDU         integer,
  BOURSE           integer,
  AUTRE_BOURSE     smallint default 0,
  ACTIF            smallint default 1,
  PAYE             smallint default 0,
  MONTANT          numeric(15,2) default 0,
  TRAITER          smallint default 0,
  DATE_TRAITEMENT  timestamp,
  constraint FK_BOURSES_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);
create generator BOURSES;

create table BOURSE_INDIV (
  ID                     integer not null primary key,
  INDIVIDU               integer,
  PART                   smallint,
  TAUX                   smallint,
  ECHELON                smallint,
  REMISE_PRINCIPE        smallint,
  BOURSE_MERITE          smallint,
  JOURS                  integer default 90,
  JOURS_INTERNAT         integer,
  REDOUBLANT             smallint,
  DEDUCTION              numeric(15,2) default 0,
  MONTANT                numeric(15,2) default 0,
  PAYE_EXCEDANT          smallint default 1,
  DEDUCTION_TYPE         smallint default 0,
  DEDUCTION_MONTANT      numeric(15,2),
  REDUCTION_BOURSES_DEF  integer,
  RAPPEL_T1              smallint,
  RAPPEL_DONE            smallint,
  QUOTIENT1              numeric(5,2),
  QUOTIENT2              numeric(5,2),
  QUOTIENT3              numeric(5,2),
  QUOTIENT4              numeric(5,2),
  constraint FK_BOURSE_INDIV_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);
create generator BOURSE_INDIV;

create table RECONSTATATION (
  ID                   integer not null primary key,
  INDIVIDU             integer,
  ANNEE                integer,
  TRIMESTRE            smallint,
  REGIME1              integer,
  REGIME2              integer,
  REGIME3              integer,
  JOUR1                integer,
  JOUR2                integer,
  JOUR3                integer,
  MONTANT1             numeric(15,2),
  MONTANT2             numeric(15,2),
  MONTANT3             numeric(15,2),
  MONTANT_TOTAL        numeric(15,2),
  MONTANT_RP_POSSIBLE  numeric(15,2),
  constraint FK_RECONSTATATION_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);
create generator RECONSTATATION;

-- Times of day are timestamps on 30/12/1899; an end before the start wraps
-- over midnight.
create table SUSPENSION (
  ID            integer not null primary key,
  REGROUPEMENT  smallint,
  VALEUR        integer,
  SERVICE       smallint,
  DEBUT         date,
  FIN           date,
  HEURE_DEBUT   timestamp,
  HEURE_FIN     timestamp,
  CAUSE         varchar(200)
);
create generator SUSPENSION;
create index IDX_SUSPENSION_OWNER on SUSPENSION (REGROUPEMENT, VALEUR);

create table SUSPENSION_INACTIF (
  ID          integer not null primary key,
  INDIVIDU    integer,
  SUSPENSION  integer,
  constraint FK_SUSPENSION_INACTIF_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);
create generator SUSPENSION_INACTIF;

create table PASSAGE (
  ID                   integer not null primary key,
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
  DATE_DE_RESERVATION  timestamp,
  constraint FK_PASSAGE_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade,
  constraint FK_PASSAGE_PM foreign key (PORTE_MONNAIE) references PORTE_MONNAIE (ID) on delete set null
);
create generator PASSAGE;
create index IDX_PASSAGE_JOUR on PASSAGE (JOUR);

-- Every PASSAGE column and the moment of deletion. No key and no reference:
-- a passage may be recorded again after a restore, and the backup of an
-- individual writes here whatever is left of him.
create table PASSAGE_DELETED (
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
  DATE_DE_RESERVATION  timestamp,
  JOUR_HEURE_DELETE    timestamp
);
create index IDX_PASSAGE_DELETED_ID on PASSAGE_DELETED (ID);

create table PHOTOCOPIEUR_INDIV (
  ID            integer not null primary key,
  INDIVIDU      integer,
  PRESTATION    integer,
  GRATUITES     integer,
  GRATUITCONSO  integer,
  PAYANTCONSO   integer,
  MONTANTCONSO  numeric(15,2),
  constraint FK_PHOTOCOPIEUR_INDIV_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade,
  constraint UNIQUE_PRESTATION_INDIV unique (PRESTATION, INDIVIDU)
);
create generator PHOTOCOPIEUR_INDIV;

-- Inserted without a column list: exactly these 6 columns, in this order.
create table PASSAGE_PHOTOCOPIE (
  ID                  integer not null primary key,
  PASSAGE             integer,
  PHOTOCOPIEUR_INDIV  integer,
  NOMBREGRATUIT       integer,
  NOMBREPAYANT        integer,
  MONTANT             numeric(15,2),
  constraint FK_PASSAGE_PHOTOCOPIE_PASSAGE foreign key (PASSAGE) references PASSAGE (ID) on delete cascade
);
create generator PASSAGE_PHOTOCOPIE;

-- Inserted without a column list: exactly these 7 columns, in this order.
create table CFDETAIL (
  ID                  integer not null primary key,
  IDPASSAGE           integer,
  INDIVIDU            integer,
  DESIGNATIONARTICLE  varchar(50),
  FAMILLEARTICLE      integer,
  QUANTITE            integer,
  PRIXUNITAIRE        numeric(15,2),
  constraint FK_CFDETAIL_PASSAGE foreign key (IDPASSAGE) references PASSAGE (ID) on delete cascade,
  constraint FK_CFDETAIL_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);
create generator CFDETAIL;

-- One row per version of a movement; the designations are kept as text so
-- that the history outlives the rows it names.
create table H_FINANCE (
  ID                 integer not null,
  ID_MODIF           integer not null,
  TYPE_MODIF         smallint,
  DATE_MODIF         timestamp,
  H_INDIVIDU         integer,
  TYPE_FINANCE       varchar(30),
  MODE               varchar(100),
  ORGANISME          varchar(100),
  COMPENSATION       varchar(100),
  MONTANT            numeric(15,2),
  DATE_ENCAISSEMENT  timestamp,
  NUM_FQE            integer,
  USER_LOGIN         varchar(50),
  constraint PK_H_FINANCE primary key (ID, ID_MODIF)
);
create index IDX_H_FINANCE_DATE on H_FINANCE (DATE_MODIF);

create table H_VENTILATION (
  H_FINANCE        integer,
  H_FINANCE_MODIF  integer,
  H_INDIVIDU       integer,
  COMPTE           integer,
  SERVICE          varchar(100),
  SERVICE_VENTILE  varchar(150),
  MONTANT          numeric(15,2)
);
create index IDX_H_VENTILATION on H_VENTILATION (H_FINANCE, H_FINANCE_MODIF);

-- Cards. A Korrigo card and a school card may stand for the same badge
-- number: no key.
create table BADGE (
  BADGE                 integer,
  BADGE_NUM             varchar(30),
  IS_BADGE2             smallint,
  TYPE_BADGE            integer,
  FONCTION_BADGES_TECH  integer,
  DATE_CREATE           timestamp,
  STIDMODILEID          integer,
  INDIVIDU              integer,
  INACTIF               smallint
);
create index IDX_BADGE_BADGE on BADGE (BADGE);
create index IDX_BADGE_BADGE_NUM on BADGE (BADGE_NUM);

create table BADGE_JETABLE (
  ID                integer not null primary key,
  DEBUT             integer,
  FIN               integer,
  DATE_ENC          timestamp,
  MONTANT           numeric(15,2),
  MONTANT_DU        numeric(15,2),
  MONTANT_ENCAISSE  numeric(15,2),
  AIDE_MONTANT      numeric(15,2),
  AIDE              integer,
  MODE              integer,
  ORGANISME         integer,
  COMPENSATION      integer,
  COMPTE            integer,
  RECU              integer,
  REFERENCE         varchar(32),
  TIRE              varchar(40)
);
create generator BADGE_JETABLE;

create table OGIL_INDIVIDU (
  ID                    integer not null primary key,
  INDIVIDU              integer,
  ANNEE                 integer,
  TRIMESTRE             smallint,
  QUOTIENT_FAMILIAL_ID  integer,
  QF_VALEUR             numeric(15,2),
  TYPE_JUST_QF          varchar(15),
  NOM_USER              varchar(100),
  PRENOM_USER           varchar(100),
  DATE_DEBUT_TICKET     date,
  DATE_CREATE           timestamp,
  DATE_MAJ              timestamp,
  constraint FK_OGIL_INDIVIDU_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);
create generator OGIL_INDIVIDU;

alter table VRKWEB_LOAD_INDIVIDU add constraint FK_VRKWEB_LOAD_INDIVIDU foreign key (INDIVIDU)
  references INDIVIDU (ID) on delete cascade;

-- The tables of the finance core and of the access rights that earlier
-- scripts did not have, the columns and defaults they add to existing
-- tables, the passage and rule indexes the access decision and the reports
-- search by, and the references whose rows follow their owner.

-- Pre-receipts written by the terminals; FINANCES null = still pending, the
-- oldest pending row is consumed first. No reference to INDIVIDU: a terminal
-- writes what it has, the pre-receipt window sorts it out.
create table PRE_ENCAISSEMENT (
  ID                integer not null primary key,
  INDIVIDU          integer,
  DATE_PRE          timestamp,
  MONTANT           numeric(15,2),
  SERVICE           smallint,
  SOUS_SERVICE      smallint,
  DATE_TRAITEMENT   timestamp,
  NPASSAGE          integer,
  FINANCES          integer,
  REFERENCE_CHEQUE  varchar(30)
);
create generator PRE_ENCAISSEMENT;
create index IDX_PRE_ENCAISSEMENT_INDIVIDU on PRE_ENCAISSEMENT (INDIVIDU, FINANCES);

-- The history of hand corrections of wallets (old and new value of each pair).
create table MODIF_PORTEMONNAIE (
  ID              integer not null primary key,
  PORTE_MONNAIE   integer,
  DATE_MODIF      timestamp,
  LOGIN           varchar(50),
  OLDSA           numeric(15,2),
  NEWSA           numeric(15,2),
  OLDPAYE         numeric(15,2),
  NEWPAYE         numeric(15,2),
  OLDCONSOMME     numeric(15,2),
  NEWCONSOMME     numeric(15,2),
  OLDREPASCONSO   integer,
  NEWREPASCONSO   integer,
  OLDRO           numeric(15,2),
  NEWRO           numeric(15,2),
  OLDBOURSES      numeric(15,2),
  NEWBOURSES      numeric(15,2),
  OLDAIDES        numeric(15,2),
  NEWAIDES        numeric(15,2),
  constraint FK_MODIF_PORTEMONNAIE_PM foreign key (PORTE_MONNAIE) references PORTE_MONNAIE (ID) on delete cascade
);
create generator MODIF_PORTEMONNAIE;
create index IDX_MODIF_PORTEMONNAIE_DATE on MODIF_PORTEMONNAIE (DATE_MODIF);

-- Position of an account line's quarter against the current one; the codes
-- are fixed, the designations are data.
create table TRIMESTRE_COMPTE (
  ID           smallint not null primary key,
  DESIGNATION  varchar(50)
);
insert into TRIMESTRE_COMPTE (ID, DESIGNATION) values (0, 'Trimestre courant');
insert into TRIMESTRE_COMPTE (ID, DESIGNATION) values (1, 'Trimestre antérieur');
insert into TRIMESTRE_COMPTE (ID, DESIGNATION) values (2, 'Trimestre suivant');
insert into TRIMESTRE_COMPTE (ID, DESIGNATION) values (3, 'Exercice antérieur');

-- Reservation slots of the week: positions are date-times from 31/12/1899
-- (Monday) to 06/01/1900 (Sunday); DEBUT after FIN wraps over the week end.
-- No key: a duplicate is reported by the editor.
create table RESA_JOURS (
  JOUR_RESERVER  smallint,
  PRESTATION     integer,
  LECTEUR        integer,
  DEBUT          timestamp,
  FIN            timestamp
);
create index IDX_RESA_JOURS_PRESTATION on RESA_JOURS (PRESTATION);

-- Real days of each month of a family-quotient tariff.
create table TARIF_QUOTIENT_MOIS (
  TARIF       integer,
  MOIS        smallint,
  NJOUR_VRAI  integer,
  constraint UNQ_TARIF_QUOTIENT_MOIS unique (TARIF, MOIS),
  constraint FK_TARIF_QUOTIENT_MOIS_TARIF foreign key (TARIF) references TARIF (ID) on delete cascade
);

-- Days with (0) or without (1) access of an individual; null = not defined.
create table CALENDRIER_ACCES (
  INDIVIDU  integer,
  JOUR      timestamp,
  NOACCES   smallint,
  constraint UNQ_CALENDRIER_ACCES unique (INDIVIDU, JOUR),
  constraint FK_CALENDRIER_ACCES_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);

-- Late arrivals entered by hand; no key: an individual may be late twice in
-- the same minute as far as the form is concerned.
create table RETARD (
  INDIVIDU        integer not null,
  TRIMESTRE       smallint not null,
  ANNEE           integer not null,
  JOUR            date not null,
  HEURE           time not null,
  RETARD_MINUTES  integer,
  MOTIF           varchar(250),
  constraint FK_RETARD_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);
create index IDX_RETARD_JOUR on RETARD (JOUR);

-- Late-arrival tickets printed at a reader (current_date, current_time).
create table TICKET_RETARD (
  INDIVIDU  integer not null,
  JOUR      date not null,
  HEURE     time not null,
  constraint FK_TICKET_RETARD_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);
create index IDX_TICKET_RETARD_JOUR on TICKET_RETARD (JOUR);

-- Who is inside a prestation under parity control (entry adds, exit removes).
create table CONTROLE_PARITE (
  ID          integer not null primary key,
  PRESTATION  integer,
  INDIVIDU    integer,
  constraint FK_CONTROLE_PARITE_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);
create generator CONTROLE_PARITE;
create index IDX_CONTROLE_PARITE_PRESTATION on CONTROLE_PARITE (PRESTATION, INDIVIDU);

-- Holidays: FIN null for a single day.
create table CONGE (
  DEBUT         date,
  FIN           date,
  TOUS_LES_ANS  smallint,
  DESIGNATION   varchar(50)
);

-- Disposable badges in circulation, one row per badge number.
create table BADGE_JETABLE_GESTION (
  BADGE             integer not null primary key,
  ACTIF             smallint,
  NOPIC             integer,
  DATE_UTILISATION  timestamp,
  SERVICES          smallint,
  REPAS             integer
);

-- Reference lists filled by the imports; a new database has them empty.
create table TAUX_TVA (
  TAUX  numeric(5,2)
);
create table REGIME_SCONET (
  IDENT        varchar(20),
  DESIGNATION  varchar(30)
);
create table OGIL_REGIME_ELEVE (
  CODE       varchar(20) not null primary key,
  ELEVES_QF  smallint,
  LIBELLE    varchar(100)
);

-- Card payments the terminal accepted, kept until a receipt stores them
-- (FINANCES set): a payment taken from a card is never lost when the
-- receipt fails to be written.
create table PAIEMENT_CB_ATTENTE (
  ID          integer not null primary key,
  DATE_HEURE  timestamp,
  MONTANT     numeric(15,2),
  INDIVIDU    integer,
  USER_LOGIN  varchar(50),
  POSTE       varchar(100),
  REPONSE     varchar(255),
  FINANCES    integer
);
create generator PAIEMENT_CB_ATTENTE;

-- The amount of a line a bank sent back unpaid (direct debits).
alter table VENTILATION add MONTANT_PRELEV_REJETER numeric(15,2) default 0;
alter table SUP_VENTILATION add MONTANT_PRELEV_REJETER numeric(15,2) default 0;

-- What inserts omit starts at 0.
alter table PHOTOCOPIEUR_INDIV alter column GRATUITES set default 0;
alter table PHOTOCOPIEUR_INDIV alter column GRATUITCONSO set default 0;
alter table PHOTOCOPIEUR_INDIV alter column PAYANTCONSO set default 0;
alter table PHOTOCOPIEUR_INDIV alter column MONTANTCONSO set default 0;
alter table VENTILATION alter column PRELEVEMENT set default 0;
alter table VENTILATION alter column VENTIL_ON set default 0;
alter table VENTILATION alter column SUPPRESSION set default 0;
alter table PASSAGE alter column FORCED set default 0;
alter table PM_FRAIS_DETAIL alter column PAYE set default 0;
alter table PM_FRAIS_DETAIL alter column AIDES set default 0;

-- How the access decision, the reservations and the reports find passages
-- and rules.
create index IDX_PASSAGE_INDIVIDU_JOUR on PASSAGE (INDIVIDU, JOUR);
create index IDX_PASSAGE_PRESTATION_RESA on PASSAGE (PRESTATION, DATE_REPAS_RESA);
create index IDX_PASSAGE_LECTEUR_JOUR on PASSAGE (LECTEUR, JOUR);
create index IDX_PASSAGE_RESERVATION on PASSAGE (RESERVATION);
create index IDX_ACCES_PRESTATION_OWNER on ACCES (PRESTATION, REGROUPEMENT, VALEUR);

-- A product line whose product attachment is deleted stays, unassigned: its
-- payments are kept. Lines already left pointing at deleted attachments are
-- unassigned first, as the reference now does.
update PM_FRAIS_DETAIL d set FRAIS_LIEN = null
 where d.FRAIS_LIEN is not null and not exists(select 1 from FRAIS_LIEN f where f.ID = d.FRAIS_LIEN);
alter table PM_FRAIS_DETAIL add constraint FK_PM_FRAIS_DETAIL_FRAIS_LIEN foreign key (FRAIS_LIEN)
  references FRAIS_LIEN (ID) on delete set null;

-- Further backups of deleted individuals, as those of 06_backups.sql: each
-- SUP_ table has every column of its source table, no key, no reference,
-- no trigger. Their personal suspensions (SUSPENSION rows of grouping 5),
-- the grouping suspensions switched off for them, their day-by-day access
-- calendar, their late arrivals and late tickets, and their family
-- quotient justifications go with the backup and come back with a restore.

create table SUP_SUSPENSION (
  ID            integer,
  REGROUPEMENT  smallint,
  VALEUR        integer,
  SERVICE       smallint,
  DEBUT         date,
  FIN           date,
  HEURE_DEBUT   timestamp,
  HEURE_FIN     timestamp,
  CAUSE         varchar(200)
);
create index IDX_SUP_SUSPENSION_OWNER on SUP_SUSPENSION (REGROUPEMENT, VALEUR);

create table SUP_SUSPENSION_INACTIF (
  ID          integer,
  INDIVIDU    integer,
  SUSPENSION  integer
);
create index IDX_SUP_SUSPENSION_INACTIF on SUP_SUSPENSION_INACTIF (INDIVIDU);

create table SUP_CALENDRIER_ACCES (
  INDIVIDU  integer,
  JOUR      timestamp,
  NOACCES   smallint
);
create index IDX_SUP_CALENDRIER_ACCES on SUP_CALENDRIER_ACCES (INDIVIDU);

create table SUP_RETARD (
  INDIVIDU        integer,
  TRIMESTRE       smallint,
  ANNEE           integer,
  JOUR            date,
  HEURE           time,
  RETARD_MINUTES  integer,
  MOTIF           varchar(250)
);
create index IDX_SUP_RETARD on SUP_RETARD (INDIVIDU);

create table SUP_TICKET_RETARD (
  INDIVIDU  integer,
  JOUR      date,
  HEURE     time
);
create index IDX_SUP_TICKET_RETARD on SUP_TICKET_RETARD (INDIVIDU);

create table SUP_OGIL_INDIVIDU (
  ID                    integer,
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
  DATE_MAJ              timestamp
);
create index IDX_SUP_OGIL_INDIVIDU on SUP_OGIL_INDIVIDU (INDIVIDU);

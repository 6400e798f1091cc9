-- Further backups of deleted individuals, as those of 06_backups.sql: each
-- SUP_ table has every column of its source table, no key, no reference,
-- no trigger. Their personal suspensions (SUSPENSION rows of grouping 5),
-- the grouping suspensions switched off for them, their day-by-day access
-- calendar, their late arrivals and late tickets, and their family
-- quotient justifications go with the backup and come back with a restore.

-- A database upgraded again (or one an older program upgraded) may have
-- them already: each table and index is made only when missing.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'SUP_SUSPENSION')) then
    execute statement 'create table SUP_SUSPENSION (
  ID            integer,
  REGROUPEMENT  smallint,
  VALEUR        integer,
  SERVICE       smallint,
  DEBUT         date,
  FIN           date,
  HEURE_DEBUT   timestamp,
  HEURE_FIN     timestamp,
  CAUSE         varchar(200)
)';
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'SUP_SUSPENSION_INACTIF')) then
    execute statement 'create table SUP_SUSPENSION_INACTIF (
  ID          integer,
  INDIVIDU    integer,
  SUSPENSION  integer
)';
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'SUP_CALENDRIER_ACCES')) then
    execute statement 'create table SUP_CALENDRIER_ACCES (
  INDIVIDU  integer,
  JOUR      timestamp,
  NOACCES   smallint
)';
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'SUP_RETARD')) then
    execute statement 'create table SUP_RETARD (
  INDIVIDU        integer,
  TRIMESTRE       smallint,
  ANNEE           integer,
  JOUR            date,
  HEURE           time,
  RETARD_MINUTES  integer,
  MOTIF           varchar(250)
)';
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'SUP_TICKET_RETARD')) then
    execute statement 'create table SUP_TICKET_RETARD (
  INDIVIDU  integer,
  JOUR      date,
  HEURE     time
)';
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'SUP_OGIL_INDIVIDU')) then
    execute statement 'create table SUP_OGIL_INDIVIDU (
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
)';
end^
set term ; ^

set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IDX_SUP_SUSPENSION_OWNER')) then
    execute statement 'create index IDX_SUP_SUSPENSION_OWNER on SUP_SUSPENSION (REGROUPEMENT, VALEUR)';
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IDX_SUP_SUSPENSION_INACTIF')) then
    execute statement 'create index IDX_SUP_SUSPENSION_INACTIF on SUP_SUSPENSION_INACTIF (INDIVIDU)';
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IDX_SUP_CALENDRIER_ACCES')) then
    execute statement 'create index IDX_SUP_CALENDRIER_ACCES on SUP_CALENDRIER_ACCES (INDIVIDU)';
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IDX_SUP_RETARD')) then
    execute statement 'create index IDX_SUP_RETARD on SUP_RETARD (INDIVIDU)';
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IDX_SUP_TICKET_RETARD')) then
    execute statement 'create index IDX_SUP_TICKET_RETARD on SUP_TICKET_RETARD (INDIVIDU)';
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IDX_SUP_OGIL_INDIVIDU')) then
    execute statement 'create index IDX_SUP_OGIL_INDIVIDU on SUP_OGIL_INDIVIDU (INDIVIDU)';
end^
set term ; ^

-- The hand-geometry readers: which readers are HandKey readers and their
-- bus settings, the enrolled hand templates, their archive, the
-- recognition scores the control program records and its outcomes.
--
-- Older databases may already hold some of these tables (the control
-- program used to create them): each one is created only when missing.
-- The presence of HANDKEY_USERS is what turns hand readers on; a school
-- that had none keeps them off (NOT_USE_HANDKEY = 1) until it chooses to
-- use them.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from rdb$relations where rdb$relation_name = 'HANDKEY_USERS')) then
  begin
    update PARAMETRES_GENERAUX set NOT_USE_HANDKEY = 1;
    execute statement 'create table HANDKEY_USERS (
      ID               integer not null primary key,
      INDIVIDU         integer,
      AUTHORITYLEVEL   smallint default 0,
      REJECTTHRESHOLD  smallint,
      T0 smallint, T1 smallint, T2 smallint, T3 smallint, T4 smallint,
      T5 smallint, T6 smallint, T7 smallint, T8 smallint)';
  end
  if (not exists(select 1 from rdb$relations where rdb$relation_name = 'LECTEUR_HANDKEY')) then
    execute statement 'create table LECTEUR_HANDKEY (
      ID                 integer not null primary key,
      BUSID              smallint,
      COMBADGE           smallint,
      ACTIF              smallint default 1,
      COMNUM             smallint,
      NO_CONTROL_CREDIT  smallint default 0,
      NO_CONTROL_ACCES   smallint default 0,
      NO_CONTROL         smallint default 0)';
  if (not exists(select 1 from rdb$relations where rdb$relation_name = 'HANDKEY_USERS_ARCHIVE')) then
    execute statement 'create table HANDKEY_USERS_ARCHIVE (
      ID               integer,
      INDIVIDU         integer,
      AUTHORITYLEVEL   smallint,
      REJECTTHRESHOLD  smallint,
      T0 smallint, T1 smallint, T2 smallint, T3 smallint, T4 smallint,
      T5 smallint, T6 smallint, T7 smallint, T8 smallint,
      DATE_TIME        timestamp,
      LECTEUR          integer)';
  if (not exists(select 1 from rdb$relations where rdb$relation_name = 'HAND_ACCES')) then
    execute statement 'create table HAND_ACCES (
      ID           integer not null primary key,
      DESIGNATION  varchar(50))';
  if (not exists(select 1 from rdb$relations where rdb$relation_name = 'HANDKEYUSER_SCORE')) then
    execute statement 'create table HANDKEYUSER_SCORE (
      ID             integer not null primary key,
      HANDKEY_USERS  integer,
      JOURHEURE      timestamp,
      SCORE          integer,
      HAND_ACCES     integer)';
end^
set term ; ^

update or insert into HAND_ACCES (ID, DESIGNATION) values (0, 'Main accepté') matching (ID);
update or insert into HAND_ACCES (ID, DESIGNATION) values (1, 'Main refusée') matching (ID);
update or insert into HAND_ACCES (ID, DESIGNATION) values (2, 'Main refusée + bloquage') matching (ID);

-- A bulk deletion of templates may clear the badge numbers of their
-- individuals: the client asks for it by setting the context variable
-- HANDKEY_BADGE_NULL of its own transaction. Every other deletion - other
-- workstations, the control program - leaves the badges alone, and
-- nothing is ever switched on for the whole database.
set term ^ ;
create or alter trigger SET_BADGE_NULL for HANDKEY_USERS active after delete position 0 as
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  if (coalesce(rdb$get_context('USER_TRANSACTION', 'HANDKEY_BADGE_NULL'), '') = '1') then
    update INDIVIDU set BADGE = null where BADGE = old.ID;
end^
set term ; ^

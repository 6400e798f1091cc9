-- The receivables for the school accounting: the rows of each run and the
-- validated reference set. A run belongs to the workstation that made it
-- (POSTE): two workstations computing at once never delete or validate each
-- other's rows. Ids come from the generator, so runs never collide on them.
-- Older databases may already hold the table without the optional columns
-- (the split of the deducted scholarships, the aid details, the net total):
-- the program detects them, so they are added here only to a new table.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'DROITS_CONSTATES')) then
    execute statement 'create table DROITS_CONSTATES (
      ID                   integer not null,
      INDIVIDU             integer,
      NOM                  varchar(50),
      NOMPRENOM            varchar(100),
      DIVISION             varchar(20),
      DIVISIONTRI          varchar(20),
      REGIMETRI            varchar(20),
      DIVISION_TRI         varchar(20),
      REGIME_TRI           varchar(20),
      REGIME               varchar(20),
      REGIMEID             integer,
      ETABLISSEMENT        varchar(1),
      BADGE                integer,
      LIGNE                smallint,
      JOURS                integer,
      MONTANT              numeric(15,2),
      MONTANT_SS_TOTAL     numeric(15,2),
      MONTANT_TOTAL        numeric(15,2),
      NATIONAL_CYCLE       integer,
      PART                 integer,
      BOURSENAT_TYPE       varchar(1),
      JOURS_B              integer,
      MONTANT_B            numeric(15,2),
      PRINCIPE             numeric(15,2),
      TYPE_PD              varchar(1),
      PRIME_D              numeric(15,2),
      PRIME_D_SS_TOTAL     numeric(15,2),
      TYPE_PP              varchar(1),
      PRIME_P              numeric(15,2),
      PRIME_P_SS_TOTAL     numeric(15,2),
      AIDE                 numeric(15,2),
      PAYE                 numeric(15,2),
      BOURSEDEDUIT         numeric(15,2),
      BOURSEDEDUITCOURANT  numeric(15,2),
      BOURSEDEDUITAUTRES   numeric(15,2),
      VERSER_M             numeric(15,2),
      VERSER_T             varchar(1),
      DU                   numeric(15,2),
      RO                   varchar(100),
      RO_MT                numeric(15,2),
      QUOTIENT_FAMILIAL    varchar(30),
      AIDE_DES             varchar(150),
      AIDE_MT              numeric(15,2),
      VALIDER              smallint,
      COMMUN               smallint,
      POSTE                varchar(50),
      constraint PK_DROITS_CONSTATES primary key (ID))';
  if (not exists(select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'DROITS_CONSTATES'
                 and RDB$FIELD_NAME = 'POSTE')) then
    execute statement 'alter table DROITS_CONSTATES add POSTE varchar(50)';
  if (not exists(select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'DROITS_CONSTATES')) then
    execute statement 'create generator DROITS_CONSTATES';
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IDX_DROITS_CONSTATES_VALIDER')) then
    execute statement 'create index IDX_DROITS_CONSTATES_VALIDER on DROITS_CONSTATES (VALIDER, INDIVIDU, LIGNE)';
end^
set term ; ^
-- The generator starts past the rows an older program numbered itself.
set term ^ ;
execute block as
  declare variable m integer;
begin
  select coalesce(max(ID), 0) from DROITS_CONSTATES into :m;
  if (gen_id(DROITS_CONSTATES, 0) < m) then
    execute statement 'set generator DROITS_CONSTATES to ' || m;
end^
set term ; ^

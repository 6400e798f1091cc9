-- The OGIL export's tables: the history of the files sent (with its
-- generator), the work table of the reserved-and-taken meal count and the
-- tranche list of the OGIL tariffs. They used to be made by the program
-- when missing; a database made by an older program keeps its history.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'OGIL_TRANSFERT_FTP')) then
    execute statement 'create table OGIL_TRANSFERT_FTP (
      ID          integer not null,
      DATE_HEURE  timestamp not null,
      REPAS       smallint,
      N_REPAS     integer,
      FILENAME    varchar(200),
      ETABID      integer,
      ERREUR      varchar(1000),
      constraint PK_OGIL_TRANSFERT_FTP primary key (ID))';
  if (not exists(select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'OGIL_TRANSFERT_FTP')) then
    execute statement 'create generator OGIL_TRANSFERT_FTP';

  -- Each attachment counts into its own rows, gone at the end of its
  -- transaction: two workstations counting at once no longer empty each
  -- other's. The older program's ordinary table only ever held a count.
  if (exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'OGIL_REC_REPASRES'
             and coalesce(RDB$RELATION_TYPE, 0) not in (4, 5))) then
    execute statement 'drop table OGIL_REC_REPASRES';
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'OGIL_REC_REPASRES')) then
    execute statement 'create global temporary table OGIL_REC_REPASRES (
      CODE_UAI               varchar(20) not null,
      REGIME                 varchar(20) not null,
      DATE_JOUR              date not null,
      TRANCHE_QF             varchar(20) not null,
      NB_REPAS_RES           integer,
      NB_REPAS_PRIS          integer,
      NB_REPAS_PRIS_NON_RES  integer) on commit delete rows';

  -- The tariff tranches as OGIL names them: the code, its label and its
  -- meal price.
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'OGIL_TRANCHE_TARIF')) then
    execute statement 'create table OGIL_TRANCHE_TARIF (
      CODE     varchar(20) not null primary key,
      LIBELLE  varchar(100),
      MONTANT  numeric(15,2))';
end^
set term ; ^

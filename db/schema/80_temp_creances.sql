-- The claims file's work table: the individuals and balances of one run.
-- Each attachment sees only its own rows, gone when its transaction ends,
-- so two workstations writing the file at once never mix their claims and
-- nothing is created or dropped while others are connected. An ordinary
-- table an older program left behind is replaced.
set term ^ ;
execute block as
begin
  if (exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'TEMP_CREANCES'
             and coalesce(RDB$RELATION_TYPE, 0) not in (4, 5))) then
    execute statement 'drop table TEMP_CREANCES';
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'TEMP_CREANCES')) then
    execute statement 'create global temporary table TEMP_CREANCES (
      INDIVIDU  integer,
      SOLDE     numeric(10,2)) on commit delete rows';
end^
set term ; ^

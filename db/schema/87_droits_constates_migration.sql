-- A receivables table of the older program (R_DROITS_CONSTATES) is copied
-- once into R_DROITS_CONSTATES_NEW, column by column where both tables have
-- the column, then dropped. The workstations never alter nor drop it.
set term ^ ;
execute block as
  declare variable C varchar(63);
  declare variable L varchar(8000) = '';
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'R_DROITS_CONSTATES')) then exit;
  for select trim(a.RDB$FIELD_NAME) from RDB$RELATION_FIELDS a
        join RDB$RELATION_FIELDS b on b.RDB$FIELD_NAME = a.RDB$FIELD_NAME
                                  and b.RDB$RELATION_NAME = 'R_DROITS_CONSTATES_NEW'
       where a.RDB$RELATION_NAME = 'R_DROITS_CONSTATES'
       order by a.RDB$FIELD_POSITION
        into :C do
    L = L || iif(L = '', '', ', ') || C;
  if (L <> '') then
    execute statement 'insert into R_DROITS_CONSTATES_NEW (' || L || ') select ' || L || ' from R_DROITS_CONSTATES';
end^
-- Dropped once the copy is committed (its own statement).
execute block as
begin
  if (exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'R_DROITS_CONSTATES')) then
    execute statement 'drop table R_DROITS_CONSTATES';
end^
set term ; ^

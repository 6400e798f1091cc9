-- A portal login is one login whatever its letter case and the spaces around
-- it: "Dupont" beside "DUPONT" would be two logins the portal takes for one.
-- The database refuses the second, whichever workstation saves it (the
-- error names a unique index, as for an identical login). A database that
-- already holds two such logins keeps them and goes without the index: there
-- the program's own check (the same comparison, before each save) refuses
-- a new one, as it does everywhere.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'UNQ_INDIVIDU_SESSION_CASSE')
      and not exists(select upper(trim("SESSION")) from INDIVIDU
                      where coalesce(trim("SESSION"), '') <> ''
                      group by upper(trim("SESSION")) having count(*) > 1)) then
    execute statement 'create unique index UNQ_INDIVIDU_SESSION_CASSE on INDIVIDU
                       computed by (nullif(upper(trim("SESSION")), ''''))';
end^
set term ; ^

-- The rights no longer go to PUBLIC. Every account holds what PUBLIC holds,
-- and the selects a user types ("Etats › Requête", the individuals' text
-- export) run on the reading account VARNOKE_LECTURE, which must hold
-- SELECT and nothing else: no USAGE on a generator, no right to write, no
-- EXECUTE on a routine that writes. What PUBLIC held on the database's own
-- tables, views, generators, procedures and functions is taken back here;
-- the upgrade then gives every right to the program's own account and
-- SELECT to the reading account (Schema::grantAll, docs/database.md).

set term ^ ;
execute block as
  declare variable grantor varchar(63);
  declare variable privilege char(6);
  declare variable objet varchar(63);
  declare variable genre smallint;
  declare variable champ varchar(63);
  declare variable mot varchar(20);
  declare variable quoi varchar(200);
begin
  for select trim(p.RDB$GRANTOR), trim(p.RDB$PRIVILEGE), trim(p.RDB$RELATION_NAME), p.RDB$OBJECT_TYPE,
             trim(p.RDB$FIELD_NAME)
        from RDB$USER_PRIVILEGES p
       where p.RDB$USER = 'PUBLIC' and p.RDB$USER_TYPE = 8
         and (   (p.RDB$OBJECT_TYPE = 0 and exists(select 1 from RDB$RELATIONS r
                    where r.RDB$RELATION_NAME = p.RDB$RELATION_NAME and coalesce(r.RDB$SYSTEM_FLAG, 0) = 0))
              or (p.RDB$OBJECT_TYPE = 14 and exists(select 1 from RDB$GENERATORS g
                    where g.RDB$GENERATOR_NAME = p.RDB$RELATION_NAME and coalesce(g.RDB$SYSTEM_FLAG, 0) = 0))
              or (p.RDB$OBJECT_TYPE = 5 and exists(select 1 from RDB$PROCEDURES s
                    where s.RDB$PROCEDURE_NAME = p.RDB$RELATION_NAME and coalesce(s.RDB$SYSTEM_FLAG, 0) = 0))
              or (p.RDB$OBJECT_TYPE = 15 and exists(select 1 from RDB$FUNCTIONS f
                    where f.RDB$FUNCTION_NAME = p.RDB$RELATION_NAME and coalesce(f.RDB$SYSTEM_FLAG, 0) = 0)))
        into :grantor, :privilege, :objet, :genre, :champ
  do
  begin
    mot = decode(privilege, 'S', 'select', 'I', 'insert', 'U', 'update', 'D', 'delete', 'R', 'references',
                 'X', 'execute', 'G', 'usage');
    quoi = '"' || replace(objet, '"', '""') || '"';
    if (genre = 5) then quoi = 'procedure ' || quoi;
    else if (genre = 14) then quoi = 'generator ' || quoi;
    else if (genre = 15) then quoi = 'function ' || quoi;
    else if (champ is not null) then quoi = '("' || replace(champ, '"', '""') || '") on ' || quoi;
    if (genre <> 0 or champ is null) then quoi = 'on ' || quoi;
    if (mot is not null) then
      execute statement 'revoke ' || mot || ' ' || quoi || ' from public granted by "'
                        || replace(grantor, '"', '""') || '"';
  end
end^
set term ; ^

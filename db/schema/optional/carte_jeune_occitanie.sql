-- The Occitanie youth-card import, for a school of that region only: the
-- status table's presence shows the menu entry "Carte Jeune Occitanie".
-- Applied by an administrator (isql-fb -i), as often as wished.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'CARTE_JEUNE_OCCITANIE_STATUT')) then
    execute statement 'create table CARTE_JEUNE_OCCITANIE_STATUT (
      ID           integer not null primary key,
      DESIGNATION  varchar(50))';
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'CARTE_JEUNE_OCCITANIE_IMPORT')) then
    execute statement 'create table CARTE_JEUNE_OCCITANIE_IMPORT (
      ID           integer not null primary key,
      STATUT       integer,
      NOM          varchar(50),
      PRENOM       varchar(50),
      CARTE        integer,
      DOSSIER      integer,
      CODE_ETAB    varchar(20),
      DATE_IMPORT  timestamp,
      INDIVIDU_ID  integer,
      DATE_ATTRIB  timestamp)';
  if (not exists(select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'CARTE_JEUNE_OCCITANIE_IMPORT')) then
    execute statement 'create generator CARTE_JEUNE_OCCITANIE_IMPORT';
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IDX_CJ_OCCITANIE_DATE')) then
    execute statement 'create index IDX_CJ_OCCITANIE_DATE on CARTE_JEUNE_OCCITANIE_IMPORT (DATE_IMPORT)';
end^
set term ; ^
commit;
update or insert into CARTE_JEUNE_OCCITANIE_STATUT (ID, DESIGNATION) values (1, 'Badge modifié') matching (ID);
update or insert into CARTE_JEUNE_OCCITANIE_STATUT (ID, DESIGNATION) values (2, 'Badge identique') matching (ID);
update or insert into CARTE_JEUNE_OCCITANIE_STATUT (ID, DESIGNATION) values (3, 'Non trouvé, non créé') matching (ID);
update or insert into CARTE_JEUNE_OCCITANIE_STATUT (ID, DESIGNATION) values (4, 'Créé') matching (ID);
update or insert into CARTE_JEUNE_OCCITANIE_STATUT (ID, DESIGNATION) values (5, 'Doublon') matching (ID);
update or insert into CARTE_JEUNE_OCCITANIE_STATUT (ID, DESIGNATION) values (6, 'Erreur') matching (ID);
-- The accounts of INDIVIDU get the same on these tables: the program's own
-- account (which may write INDIVIDU) every right and the generator, whose
-- history ids it takes; the reading account (which may only read it)
-- SELECT. Nothing goes to PUBLIC, which every account is part of.
set term ^ ;
execute block as
  declare variable compte varchar(63);
  declare variable ecrit integer;
begin
  for select trim(p.RDB$USER), max(iif(p.RDB$PRIVILEGE = 'I', 1, 0))
        from RDB$USER_PRIVILEGES p
       where p.RDB$RELATION_NAME = 'INDIVIDU' and p.RDB$OBJECT_TYPE = 0 and p.RDB$USER_TYPE = 8
         and p.RDB$USER <> 'PUBLIC' and p.RDB$PRIVILEGE in ('S', 'I') and p.RDB$FIELD_NAME is null
       group by 1
        into :compte, :ecrit
  do
  begin
    if (ecrit = 1) then
    begin
      execute statement 'grant all on CARTE_JEUNE_OCCITANIE_STATUT to user "' || replace(compte, '"', '""') || '"';
      execute statement 'grant all on CARTE_JEUNE_OCCITANIE_IMPORT to user "' || replace(compte, '"', '""') || '"';
      execute statement 'grant usage on generator CARTE_JEUNE_OCCITANIE_IMPORT to user "'
                        || replace(compte, '"', '""') || '"';
    end
    else
    begin
      execute statement 'grant select on CARTE_JEUNE_OCCITANIE_STATUT to user "' || replace(compte, '"', '""') || '"';
      execute statement 'grant select on CARTE_JEUNE_OCCITANIE_IMPORT to user "' || replace(compte, '"', '""') || '"';
    end
  end
end^
set term ; ^
commit;

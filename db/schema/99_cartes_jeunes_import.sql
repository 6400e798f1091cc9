-- The Auvergne-Rhône-Alpes youth-card import: its history (one row per file
-- row handled) and the statuses of that history. A database an older
-- program upgraded may have them already.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'CARTE_STATUT_IMPORT')) then
    execute statement 'create table CARTE_STATUT_IMPORT (
      ID           integer not null primary key,
      DESIGNATION  varchar(50))';
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'CARTE_JEUNE_RHONESALPES_IMPORT')) then
    execute statement 'create table CARTE_JEUNE_RHONESALPES_IMPORT (
      ID           integer not null primary key,
      STATUT       integer,
      NOM          varchar(50),
      PRENOM       varchar(50),
      CARTE        integer,
      CARTE_UID    varchar(20),
      DOSSIER      integer,
      CODE_ETAB    varchar(20),
      DATE_IMPORT  timestamp,
      INDIVIDU_ID  integer,
      DATE_ATTRIB  timestamp)';
  if (not exists(select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = 'CARTE_JEUNE_RHONESALPES_IMPORT')) then
    execute statement 'create generator CARTE_JEUNE_RHONESALPES_IMPORT';
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IDX_CJ_RHONESALPES_DATE')) then
    execute statement 'create index IDX_CJ_RHONESALPES_DATE on CARTE_JEUNE_RHONESALPES_IMPORT (DATE_IMPORT)';
end^
set term ; ^
update or insert into CARTE_STATUT_IMPORT (ID, DESIGNATION) values (1, 'Badge modifié') matching (ID);
update or insert into CARTE_STATUT_IMPORT (ID, DESIGNATION) values (2, 'Badge identique') matching (ID);
update or insert into CARTE_STATUT_IMPORT (ID, DESIGNATION) values (3, 'Non trouvé, non créé') matching (ID);
update or insert into CARTE_STATUT_IMPORT (ID, DESIGNATION) values (4, 'Créé') matching (ID);
update or insert into CARTE_STATUT_IMPORT (ID, DESIGNATION) values (5, 'Doublon') matching (ID);
update or insert into CARTE_STATUT_IMPORT (ID, DESIGNATION) values (6, 'Erreur') matching (ID);
update or insert into CARTE_STATUT_IMPORT (ID, DESIGNATION) values (7, 'Carte en opposition') matching (ID);

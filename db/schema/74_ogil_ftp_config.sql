-- The servers the OGIL exchange files are sent to (one row per server,
-- FTP or SFTP) and the settings row of the Occitanie youth-card import with
-- the server its files are fetched from. Passwords are kept in clear: the
-- family's other programs read them. A database made by an older program
-- keeps its rows: the columns it lacks are added here, never at run time,
-- and the password columns are widened to 100 characters.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'OGIL_FTP_CONFIG')) then
    execute statement 'create table OGIL_FTP_CONFIG (
      UAIETAB             varchar(10),
      HOST                varchar(50),
      "USER"              varchar(50),
      PASS                varchar(100),
      PORT                integer,
      REMOTEDIRREPAS      varchar(150),
      REMOTEDIRELEVES     varchar(200),
      SFTP                integer,
      NOTACTIF            smallint default 0,
      ZYL                 smallint default 0,
      REMOTEDIRREPASCONV  varchar(250),
      REMOTEDIRREPASRES   varchar(250),
      REMOTEDIRPASSBORNE  varchar(250))';
  else
  begin
    if (not exists(select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'OGIL_FTP_CONFIG' and RDB$FIELD_NAME = 'NOTACTIF')) then
      execute statement 'alter table OGIL_FTP_CONFIG add NOTACTIF smallint default 0';
    if (not exists(select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'OGIL_FTP_CONFIG' and RDB$FIELD_NAME = 'ZYL')) then
      execute statement 'alter table OGIL_FTP_CONFIG add ZYL smallint default 0';
    if (not exists(select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'OGIL_FTP_CONFIG' and RDB$FIELD_NAME = 'REMOTEDIRREPASCONV')) then
      execute statement 'alter table OGIL_FTP_CONFIG add REMOTEDIRREPASCONV varchar(250)';
    if (not exists(select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'OGIL_FTP_CONFIG' and RDB$FIELD_NAME = 'REMOTEDIRREPASRES')) then
      execute statement 'alter table OGIL_FTP_CONFIG add REMOTEDIRREPASRES varchar(250)';
    if (not exists(select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'OGIL_FTP_CONFIG' and RDB$FIELD_NAME = 'REMOTEDIRPASSBORNE')) then
      execute statement 'alter table OGIL_FTP_CONFIG add REMOTEDIRPASSBORNE varchar(250)';
    if (exists(select 1 from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
               where rf.RDB$RELATION_NAME = 'OGIL_FTP_CONFIG' and rf.RDB$FIELD_NAME = 'PASS'
                 and coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) < 100)) then
      execute statement 'alter table OGIL_FTP_CONFIG alter column PASS type varchar(100)';
  end

  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'CARTE_JEUNE_OCC_FTP')) then
    execute statement 'create table CARTE_JEUNE_OCC_FTP (
      ID                         integer not null primary key,
      HOST                       varchar(100),
      "USER"                     varchar(50),
      PASS                       varchar(100),
      PORT                       integer,
      HEURE_IMPORT               varchar(10),
      CREATE_INDIVIDU_NOT_EXITS  char(1),
      MAJ_INDIV_STATUT           char(1),
      DEBUG_MODE                 char(1),
      ETAB_DEFAUT                integer)';
  else if (exists(select 1 from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
                  where rf.RDB$RELATION_NAME = 'CARTE_JEUNE_OCC_FTP' and rf.RDB$FIELD_NAME = 'PASS'
                    and coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) < 100)) then
    execute statement 'alter table CARTE_JEUNE_OCC_FTP alter column PASS type varchar(100)';
end^
set term ; ^

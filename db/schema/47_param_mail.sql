-- The e-mail settings, one row per computer (COMPUTER_NAME, its short name
-- upper-cased). "host", "from", "user" and "pass" keep their lower-case
-- quoted names. A database that already has the table (made by an older
-- program) keeps its rows; its user name and password columns are widened
-- to 150 and 255 characters, which longer accounts need.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'PARAM_MAIL')) then
    execute statement 'create table PARAM_MAIL (
      COMPUTER_NAME       varchar(150) not null primary key,
      SUBJECT             varchar(255),
      MSG                 blob sub_type text,
      "host"              varchar(255),
      "from"              varchar(100),
      "user"              varchar(150),
      "pass"              varchar(255),
      SENDRECEIVEOK       integer,
      SENDASPIECEJOINTE   integer,
      AUTHENTICATIONTYPE  integer,
      PORT                integer,
      SSLTYPE             integer,
      ADRESSTO            blob sub_type text,
      PDF                 integer)';
  else
  begin
    if (exists(select 1 from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
               where rf.RDB$RELATION_NAME = 'PARAM_MAIL' and rf.RDB$FIELD_NAME = 'user'
                 and coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) < 150)) then
      execute statement 'alter table PARAM_MAIL alter column "user" type varchar(150)';
    if (exists(select 1 from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
               where rf.RDB$RELATION_NAME = 'PARAM_MAIL' and rf.RDB$FIELD_NAME = 'pass'
                 and coalesce(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) < 255)) then
      execute statement 'alter table PARAM_MAIL alter column "pass" type varchar(255)';
  end
end^
set term ; ^

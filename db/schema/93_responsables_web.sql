-- The parents' portal accounts: one account per guardian (RESPONSABLEWEB,
-- its ID is the guardian's), the pupils each account covers
-- (RESPONSABLE_ELEVE), and INSERT_RESPWEB, which registers at once every
-- guardian who has a mail and a pupil. The individuals' portal passwords are
-- widened to the 10 characters the login import brings (a database that
-- already holds wider columns keeps them).
set term ^ ;
execute block as
begin
  if (exists(select 1 from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
             where rf.RDB$RELATION_NAME = 'INDIVIDU' and rf.RDB$FIELD_NAME = 'MOT_PASSE'
               and coalesce(f.RDB$CHARACTER_LENGTH, 0) < 10)) then
    execute statement 'alter table INDIVIDU alter MOT_PASSE type varchar(10)';
  if (exists(select 1 from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
             where rf.RDB$RELATION_NAME = 'SUP_INDIVIDU' and rf.RDB$FIELD_NAME = 'MOT_PASSE'
               and coalesce(f.RDB$CHARACTER_LENGTH, 0) < 10)) then
    execute statement 'alter table SUP_INDIVIDU alter MOT_PASSE type varchar(10)';
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'RESPONSABLEWEB')) then
    execute statement 'create table RESPONSABLEWEB (
      ID         integer not null primary key,
      LOGIN      varchar(100),
      MAIL       varchar(150),
      ACTIF      smallint,
      PASS_WORD  varchar(10),
      constraint FK_RESPONSABLEWEB_RESPONSABLE foreign key (ID) references RESPONSABLE (ID) on delete cascade)';
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'RESPONSABLE_ELEVE')) then
    execute statement 'create table RESPONSABLE_ELEVE (
      IDRESPONSABLE  integer not null,
      IDELEVE        integer not null,
      DEFAULT_ELEVE  smallint,
      constraint PK_RESPONSABLE_ELEVE primary key (IDRESPONSABLE, IDELEVE),
      constraint FK_RESPONSABLE_ELEVE_RESP foreign key (IDRESPONSABLE) references RESPONSABLEWEB (ID) on delete cascade,
      constraint FK_RESPONSABLE_ELEVE_INDIVIDU foreign key (IDELEVE) references INDIVIDU (ID) on delete cascade)';
end^

-- Every guardian who is the legal guardian of a pupil (status 1) and has a
-- mail, and who has no account yet, gets one: a login made of the first ten
-- letters of the name in lower case and the guardian's number (so two
-- guardians of one name never share it), a password of six characters drawn
-- from the portal's alphabet (no o, O nor 0), the mail, active.
create or alter procedure INSERT_RESPWEB
as
  declare variable id integer;
  declare variable nom varchar(100);
  declare variable mail varchar(200);
  declare variable lettres varchar(100);
  declare variable c char(1);
  declare variable k integer;
  declare variable login varchar(100);
  declare variable pass varchar(10);
  declare variable alphabet varchar(59) = 'abcdefghijklmnpqrstuvwxyzABCDEFGHIJKLMNPQRSTUVWXYZ123456789';
begin
  for select distinct r.ID, r.RESPONSABLE, r.MAIL
        from RESPONSABLE r join INDIVIDU i on i.RESPONSABLE = r.ID
       where i.STATUT = 1 and trim(coalesce(r.MAIL, '')) <> ''
         and not exists(select 1 from RESPONSABLEWEB w where w.ID = r.ID)
        into :id, :nom, :mail
  do begin
    lettres = '';
    k = 1;
    while (k <= char_length(coalesce(nom, '')) and char_length(lettres) < 10) do begin
      c = substring(nom from k for 1);
      if ((c between 'A' and 'Z') or (c between 'a' and 'z')) then lettres = lettres || c;
      k = k + 1;
    end
    login = lower(lettres) || id;
    if (exists(select 1 from RESPONSABLEWEB w where lower(w.LOGIN) = :login)) then login = login || '_' || id;
    pass = '';
    k = 0;
    while (k < 6) do begin
      pass = pass || substring(alphabet from 1 + cast(floor(rand() * 59) as integer) for 1);
      k = k + 1;
    end
    insert into RESPONSABLEWEB (ID, LOGIN, MAIL, ACTIF, PASS_WORD)
    values (:id, :login, substring(:mail from 1 for 150), 1, lower(:pass));
  end
end^
set term ; ^

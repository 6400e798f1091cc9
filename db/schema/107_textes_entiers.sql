-- Texts the database used to cut short of what their sources hold, or
-- refused: the account's allocation (its service, sub-service, fee,
-- establishment and regime joined by " - ") was cut at 100 characters; a
-- portal account made for a guardian kept only the first 150 characters of
-- the guardian's mail (200); the "droits constatés" rows could not hold an
-- individual's name and first name (151), his division's designation (40)
-- nor his regime's (50), nor the receivables' rows per workstation his
-- first name (100) nor his division (40). The allocation now holds every designation, and
-- the columns are as wide as their sources (a database whose column is
-- wider already keeps it).

create or alter view COMPTES_INFOS (ID, DESIGNATION, NUMERO, AFFECTATION) as
select c.ID, c.DESIGNATION, c.NUMERO,
       nullif(substring(coalesce(' - ' || s.DESIGNATION, '') || coalesce(' - ' || ss.DESIGNATION, '')
                        || coalesce(' - ' || f.DESIGNATION, '') || coalesce(' - ' || e.DESIGNATION, '')
                        || coalesce(' - ' || r.DESIGNATION, '') from 4), '')
  from COMPTE c
  left join SERVICE s on s.ID = c.SERVICE
  left join SOUS_SERVICE ss on ss.ID = c.SOUS_SERVICE
  left join FRAIS f on f.ID = c.FRAIS
  left join ETABLISSEMENT e on e.ID = c.ETABLISSEMENT
  left join REGIME r on r.ID = c.REGIME;

set term ^ ;
execute block as
begin
  if (exists(select 1 from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
             where rf.RDB$RELATION_NAME = 'RESPONSABLEWEB' and rf.RDB$FIELD_NAME = 'MAIL'
               and coalesce(f.RDB$CHARACTER_LENGTH, 0) < 200)) then
    execute statement 'alter table RESPONSABLEWEB alter MAIL type varchar(200)';
end^

execute block as
  declare variable colonne varchar(31);
  declare variable largeur integer;
begin
  for select c.COLONNE, c.LARGEUR from (
        select 'NOM' as COLONNE, 151 as LARGEUR from RDB$DATABASE
        union all select 'NOMPRENOM', 151 from RDB$DATABASE
        union all select 'DIVISION', 40 from RDB$DATABASE
        union all select 'DIVISIONTRI', 40 from RDB$DATABASE
        union all select 'DIVISION_TRI', 40 from RDB$DATABASE
        union all select 'REGIME', 50 from RDB$DATABASE
        union all select 'REGIMETRI', 50 from RDB$DATABASE
        union all select 'REGIME_TRI', 50 from RDB$DATABASE) c
      where exists(select 1 from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
                   where rf.RDB$RELATION_NAME = 'DROITS_CONSTATES' and trim(rf.RDB$FIELD_NAME) = c.COLONNE
                     and coalesce(f.RDB$CHARACTER_LENGTH, 0) < c.LARGEUR)
      into :colonne, :largeur
  do
    execute statement 'alter table DROITS_CONSTATES alter ' || trim(colonne) || ' type varchar(' || largeur || ')';
  if (exists(select 1 from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
             where rf.RDB$RELATION_NAME = 'R_DROITS_CONSTATES_NEW' and rf.RDB$FIELD_NAME = 'PRENOM'
               and coalesce(f.RDB$CHARACTER_LENGTH, 0) < 100)) then
    execute statement 'alter table R_DROITS_CONSTATES_NEW alter PRENOM type varchar(100)';
  if (exists(select 1 from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE
             where rf.RDB$RELATION_NAME = 'R_DROITS_CONSTATES_NEW' and rf.RDB$FIELD_NAME = 'DIVISION'
               and coalesce(f.RDB$CHARACTER_LENGTH, 0) < 40)) then
    execute statement 'alter table R_DROITS_CONSTATES_NEW alter DIVISION type varchar(40)';
end^

-- Every guardian who is the legal guardian of a pupil (status 1) and has a
-- mail, and who has no account yet, gets one: a login made of the first ten
-- letters of the name in lower case and the guardian's number (so two
-- guardians of one name never share it), a password of six characters drawn
-- from the portal's alphabet (no o, O nor 0), the whole mail, active.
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
    values (:id, :login, :mail, 1, lower(:pass));
  end
end^
set term ; ^

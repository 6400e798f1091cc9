-- The guardians' portal login is one login whatever its letter case and the
-- spaces around it, as the program compares it (lower(trim(LOGIN))): the
-- accounts made in one run for every guardian take a login held by another
-- account with spaces around it as taken, and widen theirs the same way as
-- for one held as it is. The rest of the procedure is as script 107 left it.
set term ^ ;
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
    if (exists(select 1 from RESPONSABLEWEB w where lower(trim(w.LOGIN)) = :login)) then login = login || '_' || id;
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

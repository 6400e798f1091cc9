-- A badge number is given to one individual, whichever path writes it: the
-- database applies the individual's file's rules to every new number.
-- - A barcode badge (MODELEBADGE 0 or null) is held by one individual only;
--   a badge of another model may repeat a number (the file asks first).
-- - A temporary badge (greater than 0) is held by one individual only.
-- - Unless PARAM_APPLI.BADGE_TEMPO_AND_BADGE1 is 1 (the temporary badge
--   works together with the badge), a temporary badge never equals another
--   individual's badge, nor a badge another individual's temporary badge.
-- Only a number written (or a barcode model given) is checked: the
-- duplicates a database already holds stay as they are, every other column
-- of their rows can still be saved, and the program lists them in its log
-- after the upgrade. The card table (BADGE) keeps no key: a Korrigo card and
-- a school card stand for the same badge number.
create or alter exception E_BADGE_EN_DOUBLE 'Numéro de badge déjà attribué';

set term ^ ;
create or alter trigger INDIVIDU_BADGES_UNIQUES for INDIVIDU active before insert or update position 20
as
  declare variable AUTRE varchar(200);
  declare variable ENSEMBLE smallint;
begin
  if (not triggers_actifs()) then exit;
  if (new.BADGE is null and coalesce(new.BADGE_TEMPO, 0) <= 0) then exit;
  select first 1 coalesce(BADGE_TEMPO_AND_BADGE1, 0) from PARAM_APPLI into :ENSEMBLE;
  ENSEMBLE = coalesce(ENSEMBLE, 0);

  if (new.BADGE is not null and (inserting or new.BADGE is distinct from old.BADGE
      or coalesce(new.MODELEBADGE, 0) <> coalesce(old.MODELEBADGE, 0))) then
  begin
    AUTRE = null;
    if (coalesce(new.MODELEBADGE, 0) = 0) then
      select first 1 trim(coalesce(NOM, '')) || ' ' || trim(coalesce(PRENOM, '')) from INDIVIDU
       where BADGE = new.BADGE and coalesce(MODELEBADGE, 0) = 0 and ID is distinct from new.ID
        into :AUTRE;
    if (AUTRE is not null) then
      exception E_BADGE_EN_DOUBLE 'Badge déjà existant : ' || new.BADGE || ' (' || AUTRE || ')';
    if (ENSEMBLE <> 1 and (inserting or new.BADGE is distinct from old.BADGE)) then
      select first 1 trim(coalesce(NOM, '')) || ' ' || trim(coalesce(PRENOM, '')) from INDIVIDU
       where BADGE_TEMPO = new.BADGE and ID is distinct from new.ID
        into :AUTRE;
    if (AUTRE is not null) then
      exception E_BADGE_EN_DOUBLE 'Badge identique au badge temporaire d''un autre individu : ' || new.BADGE
                                  || ' (' || AUTRE || ')';
  end

  if (new.BADGE_TEMPO > 0 and (inserting or new.BADGE_TEMPO is distinct from old.BADGE_TEMPO)) then
  begin
    AUTRE = null;
    select first 1 trim(coalesce(NOM, '')) || ' ' || trim(coalesce(PRENOM, '')) from INDIVIDU
     where BADGE_TEMPO = new.BADGE_TEMPO and ID is distinct from new.ID
      into :AUTRE;
    if (AUTRE is not null) then
      exception E_BADGE_EN_DOUBLE 'Badge temporaire déjà existant : ' || new.BADGE_TEMPO || ' (' || AUTRE || ')';
    if (ENSEMBLE <> 1) then
      select first 1 trim(coalesce(NOM, '')) || ' ' || trim(coalesce(PRENOM, '')) from INDIVIDU
       where BADGE = new.BADGE_TEMPO and ID is distinct from new.ID
        into :AUTRE;
    if (AUTRE is not null) then
      exception E_BADGE_EN_DOUBLE 'Badge temporaire est identique à un badge existant : ' || new.BADGE_TEMPO
                                  || ' (' || AUTRE || ')';
  end
end^
set term ; ^

-- Two workstations giving one temporary number at the same moment each see
-- it free: a unique index refuses the second. A database that already holds
-- a temporary badge twice goes without it (an index cannot be made over
-- duplicates, and the upgrade must pass); the trigger above still refuses
-- every new duplicate there.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'UNQ_INDIVIDU_BADGE_TEMPO')
      and not exists(select BADGE_TEMPO from INDIVIDU where BADGE_TEMPO > 0
                      group by BADGE_TEMPO having count(*) > 1)) then
    execute statement 'create unique index UNQ_INDIVIDU_BADGE_TEMPO on INDIVIDU
                       computed by (iif(BADGE_TEMPO > 0, BADGE_TEMPO, null))';
end^
set term ; ^

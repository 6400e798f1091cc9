-- The generation of what the access decision keeps between two passages:
-- readers, rules with their hours and readers, tariffs, prestations and
-- their readers, meals, regimes, services, divisions and the settings. A
-- workstation's decision reads DECISION_GENERATION once per passage and reads
-- again what it keeps when the number moved.
--
-- A change of one of those tables marks its transaction; the transaction's
-- commit moves the number forward in that same transaction, so that another
-- workstation sees the new number exactly when it sees the change (a number
-- moved before the commit would let it read the old rows under the new
-- number). The row is held only while the commit runs: a second commit at
-- that moment waits, meets the first one's update and tries again; a
-- snapshot transaction, which cannot see it, moves the number in a
-- transaction of its own.
-- A database upgraded again (or one an older program upgraded) may have
-- the table and the triggers already: each is made only when missing.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'DECISION_GENERATION')) then
    execute statement 'create table DECISION_GENERATION (
      ID          integer not null primary key,
      GENERATION  bigint not null)';
end^
set term ; ^
update or insert into DECISION_GENERATION (ID, GENERATION)
  values (1, coalesce((select GENERATION from DECISION_GENERATION where ID = 1), 1)) matching (ID);

set term ^ ;
create or alter trigger DECISION_GENERATION_COMMIT active on transaction commit position 0 as
declare essai integer = 0;
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  if (rdb$get_context('USER_TRANSACTION', 'DECISION_MODIFIEE') is null) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', null);
  while (essai < 5) do
  begin
    essai = essai + 1;
    begin
      update DECISION_GENERATION set GENERATION = GENERATION + 1 where ID = 1;
      exit;
      when any do
      begin
      end
    end
  end
  in autonomous transaction do
    update DECISION_GENERATION set GENERATION = GENERATION + 1 where ID = 1;
end^

create or alter trigger ACCES_DECISION for ACCES active after insert or update or delete position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

create or alter trigger HEURE_ACCES_DECISION for HEURE_ACCES active after insert or update or delete position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

create or alter trigger ACCES_LECTEURS_DECISION for ACCES_LECTEURS active after insert or update or delete position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

create or alter trigger TARIF_DECISION for TARIF active after insert or update or delete position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

create or alter trigger LECTEUR_DECISION for LECTEUR active after insert or update or delete position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

create or alter trigger PRESTATION_LECTEUR_DECISION for PRESTATION_LECTEUR active after insert or update or delete position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

create or alter trigger REGIME_DECISION for REGIME active after insert or update or delete position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

create or alter trigger SERVICE_DECISION for SERVICE active after insert or update or delete position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

create or alter trigger REPAS_DECISION for REPAS active after insert or update or delete position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

create or alter trigger DIVISION_DECISION for DIVISION active after insert or update or delete position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

create or alter trigger PARAMETRES_GENERAUX_DECISION for PARAMETRES_GENERAUX active after insert or update or delete
  position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

create or alter trigger PARAM_APPLI_DECISION for PARAM_APPLI active after insert or update or delete position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

create or alter trigger PARAMS_DECISION for PARAMS active after insert or update or delete position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

-- A prestation's places booked move with the passages: only its other
-- columns are kept by the decision.
create or alter trigger PRESTATION_DECISION_AJOUT for PRESTATION active after insert or delete position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  x = rdb$set_context('USER_TRANSACTION', 'DECISION_MODIFIEE', '1');
end^

-- A prestation's update counts unless only its booking count moved (the
-- passages move it). NO_CONTROL is named only where the database has it (an
-- older database may not).
execute block as
  declare sql varchar(2000);
begin
  sql = 'create or alter trigger PRESTATION_DECISION for PRESTATION active after update position 90 as
declare x integer;
begin
  if (not triggers_actifs()) then exit;
  if (new.ID is distinct from old.ID or new.DESIGNATION is distinct from old.DESIGNATION
      or new.SERVICE is distinct from old.SERVICE or new.NB_PLACE is distinct from old.NB_PLACE
      or new.CONTROLE_PARITE is distinct from old.CONTROLE_PARITE
      or new.ARCHIVAGE_PASSAGE is distinct from old.ARCHIVAGE_PASSAGE
      or new.REMISE_PRINCIPE is distinct from old.REMISE_PRINCIPE';
  if (exists(select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'PRESTATION'
                and RDB$FIELD_NAME = 'NO_CONTROL')) then
    sql = sql || ' or new.NO_CONTROL is distinct from old.NO_CONTROL';
  sql = sql || ') then
    x = rdb$set_context(''USER_TRANSACTION'', ''DECISION_MODIFIEE'', ''1'');
end';
  execute statement sql;
end^
set term ; ^


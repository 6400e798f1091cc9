-- A products wallet's NON_AFFECTE is what its lines without a product hold,
-- whichever way a line comes or goes: a line inserted with payments already
-- on it (a line carried over, an aid's line) and an unassigned line deleted
-- move it as an update does. Each moves it by its own share, never by a
-- recount, as every total of the wallets.

set term ^ ;

create or alter trigger PM_FRAIS_DETAIL_NON_AFFECTE for PM_FRAIS_DETAIL active after insert or update or delete
position 10 as
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  if (updating) then
    if (old.PORTE_MONNAIE is not distinct from new.PORTE_MONNAIE and old.FRAIS_LIEN is not distinct from new.FRAIS_LIEN
        and coalesce(old.PAYE, 0) = coalesce(new.PAYE, 0)) then exit;
  if (not inserting and old.FRAIS_LIEN is null and coalesce(old.PAYE, 0) <> 0) then
    update PORTE_MONNAIE set NON_AFFECTE = coalesce(NON_AFFECTE, 0) - old.PAYE where ID = old.PORTE_MONNAIE;
  if (not deleting and new.FRAIS_LIEN is null and coalesce(new.PAYE, 0) <> 0) then
    update PORTE_MONNAIE set NON_AFFECTE = coalesce(NON_AFFECTE, 0) + new.PAYE where ID = new.PORTE_MONNAIE;
end^

set term ; ^

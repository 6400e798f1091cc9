-- The backup of a wallet writes the flat-rate balance at deletion into
-- SUP_PORTE_MONNAIE.MONTANT_CLOTURE (what the lists of deleted individuals
-- show); the wallet's own MONTANT_CLOTURE, the amount due of its quarter,
-- is kept beside it so that a restore gives it back. Backups made before
-- this column hold it only in MONTANT_CLOTURE.
set term ^ ;
execute block as
begin
  if (exists(select 1 from rdb$relations where rdb$relation_name = 'SUP_PORTE_MONNAIE')
      and not exists(select 1 from rdb$relation_fields
                     where rdb$relation_name = 'SUP_PORTE_MONNAIE' and rdb$field_name = 'MONTANT_CLOTURE_PM')) then
    execute statement 'alter table SUP_PORTE_MONNAIE add MONTANT_CLOTURE_PM numeric(15,2)';
end^
set term ; ^

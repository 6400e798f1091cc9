-- One line per product of a products wallet. Two workstations creating the
-- same missing line at once (each reads, finds nothing, inserts) each made
-- one: the product was then listed twice and its payments and aids split
-- between the two lines. The lines of one wallet and one product are first
-- merged into the one of the smallest id, then a unique index keeps it so.
--
-- The merge runs as one block, so one transaction: stopped by a failure, it
-- leaves every line as it was. Payments (VENTILATION) and aids
-- (AIDE_INDIV_PRODUIT) move to the kept line through the triggers, which
-- move the line's PAYE and AIDES with them and leave the wallet's totals as
-- they are (same wallet out and in); what a merged line still holds beyond
-- them (amounts carried over or corrected by hand) is then added to the kept
-- line, so every wallet and every product keeps its figures. A product
-- switched off on one of the lines stays switched off. The unassigned lines
-- (FRAIS_LIEN null) are several by nature (one per deleted product
-- attachment) and stay as they are; the index leaves them out.
--
-- The backups of deleted individuals (SUP_ tables, no triggers) are merged
-- the same way, by hand, so that a restore writes one line per product.
--
-- Run again (an upgrade repeated), the merge finds nothing and the index is
-- made only when missing.
set term ^ ;
execute block as
  declare variable PM integer;
  declare variable FL integer;
  declare variable GARDE integer;
  declare variable AUTRE integer;
  declare variable P numeric(15,2);
  declare variable A numeric(15,2);
  declare variable INACTIF integer;
begin
  for select PORTE_MONNAIE, FRAIS_LIEN, min(ID) from PM_FRAIS_DETAIL
       where PORTE_MONNAIE is not null and FRAIS_LIEN is not null
       group by PORTE_MONNAIE, FRAIS_LIEN having count(*) > 1
      into :PM, :FL, :GARDE do
  begin
    for select ID from PM_FRAIS_DETAIL where PORTE_MONNAIE = :PM and FRAIS_LIEN = :FL and ID <> :GARDE order by ID
        into :AUTRE do
    begin
      update VENTILATION set PM_FRAIS_DETAIL = :GARDE where PM_FRAIS_DETAIL = :AUTRE;
      update AIDE_INDIV_PRODUIT set PM_FRAIS_DETAIL = :GARDE where PM_FRAIS_DETAIL = :AUTRE;
      select coalesce(PAYE, 0), coalesce(AIDES, 0), iif(ACTIF = 0, 1, 0) from PM_FRAIS_DETAIL where ID = :AUTRE
        into :P, :A, :INACTIF;
      update PM_FRAIS_DETAIL set PAYE = coalesce(PAYE, 0) + :P, AIDES = coalesce(AIDES, 0) + :A,
                                 ACTIF = iif(:INACTIF = 1, 0, ACTIF)
       where ID = :GARDE;
      delete from PM_FRAIS_DETAIL where ID = :AUTRE;
    end
  end

  for select PORTE_MONNAIE, FRAIS_LIEN, min(ID) from SUP_PM_FRAIS_DETAIL
       where PORTE_MONNAIE is not null and FRAIS_LIEN is not null and ID is not null
       group by PORTE_MONNAIE, FRAIS_LIEN having count(distinct ID) > 1
      into :PM, :FL, :GARDE do
  begin
    for select distinct ID from SUP_PM_FRAIS_DETAIL where PORTE_MONNAIE = :PM and FRAIS_LIEN = :FL and ID <> :GARDE
        into :AUTRE do
    begin
      update SUP_VENTILATION set PM_FRAIS_DETAIL = :GARDE where PM_FRAIS_DETAIL = :AUTRE and PORTE_MONNAIE = :PM;
      update SUP_AIDE_INDIV_PRODUIT set PM_FRAIS_DETAIL = :GARDE where PM_FRAIS_DETAIL = :AUTRE;
      select coalesce(sum(PAYE), 0), coalesce(sum(AIDES), 0), max(iif(ACTIF = 0, 1, 0)) from SUP_PM_FRAIS_DETAIL
       where ID = :AUTRE and PORTE_MONNAIE = :PM
        into :P, :A, :INACTIF;
      update SUP_PM_FRAIS_DETAIL set PAYE = coalesce(PAYE, 0) + :P, AIDES = coalesce(AIDES, 0) + :A,
                                     ACTIF = iif(:INACTIF = 1, 0, ACTIF)
       where ID = :GARDE and PORTE_MONNAIE = :PM;
      delete from SUP_PM_FRAIS_DETAIL where ID = :AUTRE and PORTE_MONNAIE = :PM;
    end
  end
end^
set term ; ^

-- The key is null on an unassigned line: any number of them per wallet.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'UNQ_PM_FRAIS_DETAIL_LIGNE')) then
    execute statement 'create unique index UNQ_PM_FRAIS_DETAIL_LIGNE on PM_FRAIS_DETAIL computed by (
  case when FRAIS_LIEN is null then null else PORTE_MONNAIE || ''/'' || FRAIS_LIEN end)';
end^
set term ; ^

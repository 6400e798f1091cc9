-- The totals the database keeps. The terminals write passages straight into
-- the database, so the wallets cannot rely on a workstation to add them up:
-- every row that moves a wallet moves it here, by its own share (the old
-- share out, the new one in), never by a recount, so that a total corrected
-- by hand keeps its correction. SOLDE_ANTERIEUR, MONTANT_CLOTURE and the
-- restaurant aids stay with the closing and the aids that write them.
--
-- Two transactions moving one wallet: the second waits for the first and
-- then fails with an update conflict; the writers retry. The restore and the
-- purges write past these triggers (SANS_TRIGGERS).

set term ^ ;

-- A line of a movement: s x MONTANT into its wallet's REMISE_ORDRE
-- (VENTIL_ON 1), BOURSES (2) or PAYE (any other), and into its product
-- line's PAYE; s = -1 on a debit line (PRELEVEMENT 1), else +1. A line
-- marked deleted (SUPPRESSION 1) moves nothing.
create trigger VENTILATION_TOTAUX for VENTILATION active after insert or update or delete position 10 as
  declare variable A numeric(15,2);
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  if (updating) then
    if (old.PORTE_MONNAIE is not distinct from new.PORTE_MONNAIE
        and old.PM_FRAIS_DETAIL is not distinct from new.PM_FRAIS_DETAIL
        and coalesce(old.MONTANT, 0) = coalesce(new.MONTANT, 0)
        and iif(old.PRELEVEMENT = 1, 1, 0) = iif(new.PRELEVEMENT = 1, 1, 0)
        and iif(old.SUPPRESSION = 1, 1, 0) = iif(new.SUPPRESSION = 1, 1, 0)
        and decode(old.VENTIL_ON, 1, 1, 2, 2, 0) = decode(new.VENTIL_ON, 1, 1, 2, 2, 0)) then exit;
  if (not inserting and old.SUPPRESSION is distinct from 1) then
  begin
    A = iif(old.PRELEVEMENT = 1, -1, 1) * coalesce(old.MONTANT, 0);
    if (old.VENTIL_ON = 1) then
      update PORTE_MONNAIE set REMISE_ORDRE = coalesce(REMISE_ORDRE, 0) - :A where ID = old.PORTE_MONNAIE;
    else if (old.VENTIL_ON = 2) then
      update PORTE_MONNAIE set BOURSES = coalesce(BOURSES, 0) - :A where ID = old.PORTE_MONNAIE;
    else
      update PORTE_MONNAIE set PAYE = coalesce(PAYE, 0) - :A where ID = old.PORTE_MONNAIE;
    if (old.PM_FRAIS_DETAIL is not null) then
      update PM_FRAIS_DETAIL set PAYE = coalesce(PAYE, 0) - :A where ID = old.PM_FRAIS_DETAIL;
  end
  if (not deleting and new.SUPPRESSION is distinct from 1) then
  begin
    A = iif(new.PRELEVEMENT = 1, -1, 1) * coalesce(new.MONTANT, 0);
    if (new.VENTIL_ON = 1) then
      update PORTE_MONNAIE set REMISE_ORDRE = coalesce(REMISE_ORDRE, 0) + :A where ID = new.PORTE_MONNAIE;
    else if (new.VENTIL_ON = 2) then
      update PORTE_MONNAIE set BOURSES = coalesce(BOURSES, 0) + :A where ID = new.PORTE_MONNAIE;
    else
      update PORTE_MONNAIE set PAYE = coalesce(PAYE, 0) + :A where ID = new.PORTE_MONNAIE;
    if (new.PM_FRAIS_DETAIL is not null) then
      update PM_FRAIS_DETAIL set PAYE = coalesce(PAYE, 0) + :A where ID = new.PM_FRAIS_DETAIL;
  end
end^

-- A products wallet's NON_AFFECTE is what its lines without a product hold:
-- a line that loses its product (deleted attachment) brings its payments
-- there, a payment on the unassigned line moves it.
create trigger PM_FRAIS_DETAIL_NON_AFFECTE for PM_FRAIS_DETAIL active after update position 10 as
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  if (old.PORTE_MONNAIE is not distinct from new.PORTE_MONNAIE and old.FRAIS_LIEN is not distinct from new.FRAIS_LIEN
      and coalesce(old.PAYE, 0) = coalesce(new.PAYE, 0)) then exit;
  if (old.FRAIS_LIEN is null) then
    update PORTE_MONNAIE set NON_AFFECTE = coalesce(NON_AFFECTE, 0) - coalesce(old.PAYE, 0) where ID = old.PORTE_MONNAIE;
  if (new.FRAIS_LIEN is null) then
    update PORTE_MONNAIE set NON_AFFECTE = coalesce(NON_AFFECTE, 0) + coalesce(new.PAYE, 0) where ID = new.PORTE_MONNAIE;
end^

-- A passage on a wallet, accepted (REFUS 0 or null) or forced: its amount is
-- consumed (and consumed under the remise de principe when it bears it), a
-- meal (IDREPAS > 0) counted.
create trigger PASSAGE_TOTAUX for PASSAGE active after insert or update or delete position 10 as
  declare variable C numeric(15,2);
  declare variable CRP numeric(15,2);
  declare variable R integer;
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  if (not inserting and old.PORTE_MONNAIE is not null and (coalesce(old.REFUS, 0) = 0 or old.FORCED = 1)) then
  begin
    C = coalesce(old.MONTANT, 0);
    CRP = iif(old.REMISE_POSSIBLE = 1, C, 0);
    R = iif(old.IDREPAS > 0, 1, 0);
    if (C <> 0 or R <> 0) then
      update PORTE_MONNAIE set CONSOMME = coalesce(CONSOMME, 0) - :C,
                               CONSOMME_REMISEPRINCIPE = coalesce(CONSOMME_REMISEPRINCIPE, 0) - :CRP,
                               REPAS_CONSOMMES = coalesce(REPAS_CONSOMMES, 0) - :R
       where ID = old.PORTE_MONNAIE;
  end
  if (not deleting and new.PORTE_MONNAIE is not null and (coalesce(new.REFUS, 0) = 0 or new.FORCED = 1)) then
  begin
    C = coalesce(new.MONTANT, 0);
    CRP = iif(new.REMISE_POSSIBLE = 1, C, 0);
    R = iif(new.IDREPAS > 0, 1, 0);
    if (C <> 0 or R <> 0) then
      update PORTE_MONNAIE set CONSOMME = coalesce(CONSOMME, 0) + :C,
                               CONSOMME_REMISEPRINCIPE = coalesce(CONSOMME_REMISEPRINCIPE, 0) + :CRP,
                               REPAS_CONSOMMES = coalesce(REPAS_CONSOMMES, 0) + :R
       where ID = new.PORTE_MONNAIE;
  end
end^

-- An aid on a product: the AIDES of its line and of its wallet.
create trigger AIDE_INDIV_PRODUIT_TOTAUX for AIDE_INDIV_PRODUIT active after insert or update or delete position 10 as
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  if (updating) then
    if (old.PORTE_MONNAIE is not distinct from new.PORTE_MONNAIE
        and old.PM_FRAIS_DETAIL is not distinct from new.PM_FRAIS_DETAIL
        and coalesce(old.MONTANT, 0) = coalesce(new.MONTANT, 0)) then exit;
  if (not inserting) then
  begin
    update PM_FRAIS_DETAIL set AIDES = coalesce(AIDES, 0) - coalesce(old.MONTANT, 0) where ID = old.PM_FRAIS_DETAIL;
    update PORTE_MONNAIE set AIDES = coalesce(AIDES, 0) - coalesce(old.MONTANT, 0) where ID = old.PORTE_MONNAIE;
  end
  if (not deleting) then
  begin
    update PM_FRAIS_DETAIL set AIDES = coalesce(AIDES, 0) + coalesce(new.MONTANT, 0) where ID = new.PM_FRAIS_DETAIL;
    update PORTE_MONNAIE set AIDES = coalesce(AIDES, 0) + coalesce(new.MONTANT, 0) where ID = new.PORTE_MONNAIE;
  end
end^

-- Copies of a passage at the photocopier: its counter's free and paid copies
-- and amount.
create trigger PASSAGE_PHOTOCOPIE_TOTAUX for PASSAGE_PHOTOCOPIE active after insert or update or delete position 10 as
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  if (not inserting) then
    update PHOTOCOPIEUR_INDIV set GRATUITCONSO = coalesce(GRATUITCONSO, 0) - coalesce(old.NOMBREGRATUIT, 0),
                                  PAYANTCONSO = coalesce(PAYANTCONSO, 0) - coalesce(old.NOMBREPAYANT, 0),
                                  MONTANTCONSO = coalesce(MONTANTCONSO, 0) - coalesce(old.MONTANT, 0)
     where ID = old.PHOTOCOPIEUR_INDIV;
  if (not deleting) then
    update PHOTOCOPIEUR_INDIV set GRATUITCONSO = coalesce(GRATUITCONSO, 0) + coalesce(new.NOMBREGRATUIT, 0),
                                  PAYANTCONSO = coalesce(PAYANTCONSO, 0) + coalesce(new.NOMBREPAYANT, 0),
                                  MONTANTCONSO = coalesce(MONTANTCONSO, 0) + coalesce(new.MONTANT, 0)
     where ID = new.PHOTOCOPIEUR_INDIV;
end^

-- The balance of the yearly wallets (cafeteria, photocopier, drinks, common
-- room) and the closed balance of a closed restaurant, reservation, products
-- or family wallet. An open restaurant or products wallet keeps the one its
-- closing will write.
create trigger PORTE_MONNAIE_SOLDECLOTURER for PORTE_MONNAIE active before insert or update position 10 as
  declare variable BASE numeric(15,2);
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  BASE = coalesce(new.SOLDE_ANTERIEUR, 0) + coalesce(new.PAYE, 0) + coalesce(new.REMISE_ORDRE, 0)
         + coalesce(new.BOURSES, 0) - coalesce(new.CONSOMME, 0);
  if (new.SERVICE in (5, 7, 8, 9)) then
    new.SOLDECLOTURER = BASE;
  else if (new.ISCLOTURER = 1 and (new.SERVICE is null or new.SERVICE in (1, 4))) then
    new.SOLDECLOTURER = BASE + coalesce(new.AIDES, 0) - coalesce(new.MONTANT_CLOTURE, 0);
  else if (new.ISCLOTURER = 1 and new.SERVICE = 2) then
    new.SOLDECLOTURER = coalesce(new.SOLDE_ANTERIEUR, 0) + coalesce(new.PAYE, 0) + coalesce(new.BOURSES, 0)
                        + coalesce(new.AIDES, 0) - coalesce(new.MONTANT_CLOTURE, 0);
end^

-- The flat rate of each regime period of the quarter, its total and its part
-- bearing the remise de principe.
create trigger RECONSTATATION_MONTANTS for RECONSTATATION active before insert or update position 10 as
  declare variable M1 numeric(15,2);
  declare variable M2 numeric(15,2);
  declare variable M3 numeric(15,2);
  declare variable RP1 numeric(15,2);
  declare variable RP2 numeric(15,2);
  declare variable RP3 numeric(15,2);
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  select MT, MTRP from MONTANT_PERIODE_FORFAIT(new.REGIME1, new.JOUR1, new.TRIMESTRE, new.ANNEE) into :M1, :RP1;
  select MT, MTRP from MONTANT_PERIODE_FORFAIT(new.REGIME2, new.JOUR2, new.TRIMESTRE, new.ANNEE) into :M2, :RP2;
  select MT, MTRP from MONTANT_PERIODE_FORFAIT(new.REGIME3, new.JOUR3, new.TRIMESTRE, new.ANNEE) into :M3, :RP3;
  new.MONTANT1 = M1;
  new.MONTANT2 = M2;
  new.MONTANT3 = M3;
  new.MONTANT_TOTAL = M1 + M2 + M3;
  new.MONTANT_RP_POSSIBLE = RP1 + RP2 + RP3;
end^

-- A product attached to an individual: the amount due follows the amount
-- entered (the individual's frame writes only MONTANT).
create trigger FRAIS_LIEN_MONTANT_REEL for FRAIS_LIEN active before insert or update position 10 as
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  if (new.REGROUPEMENT = 5 and (new.MONTANT_REEL is null
                                or (updating and new.MONTANT is distinct from old.MONTANT))) then
    new.MONTANT_REEL = new.MONTANT;
end^

-- A deleted prestation takes its tariffs, its rules of every owner with
-- their hours and readers, its reservation slots and its parity list; its
-- passages keep its number.
create trigger PRESTATION_SUPPRESSION for PRESTATION active after delete position 10 as
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  delete from TARIF where PRESTATION = old.ID;
  delete from HEURE_ACCES where ACCES in (select ID from ACCES where PRESTATION = old.ID);
  delete from ACCES_LECTEURS where ACCES in (select ID from ACCES where PRESTATION = old.ID);
  delete from ACCES where PRESTATION = old.ID;
  delete from RESA_JOURS where PRESTATION = old.ID;
  delete from CONTROLE_PARITE where PRESTATION = old.ID;
end^

set term ; ^

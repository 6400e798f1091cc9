-- Passages: a booked meal eaten counts one meal, and one individual's
-- passages are decided and recorded one at a time.
--
-- A booked meal counts once. The reservation row already counts its meal on
-- its wallet; the row of the meal eaten that consumes it (RESERVATION set)
-- moves the money it carries but no second meal. A row consuming a
-- reservation that counts no meal (refused, without wallet or meal kind)
-- still counts its own.

set term ^ ;

create or alter function PASSAGE_REPAS_COMPTE (IDREPAS integer, RESERVATION integer) returns integer as
begin
  if (coalesce(IDREPAS, 0) <= 0) then return 0;
  if (RESERVATION is not null and exists(select 1 from PASSAGE r where r.ID = :RESERVATION
                                            and r.PORTE_MONNAIE is not null and r.IDREPAS > 0
                                            and (coalesce(r.REFUS, 0) = 0 or r.FORCED = 1))) then return 0;
  return 1;
end^

create or alter trigger PASSAGE_TOTAUX for PASSAGE active after insert or update or delete position 10 as
  declare variable C numeric(15,2);
  declare variable CRP numeric(15,2);
  declare variable R integer;
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  if (not inserting and old.PORTE_MONNAIE is not null and (coalesce(old.REFUS, 0) = 0 or old.FORCED = 1)) then
  begin
    C = coalesce(old.MONTANT, 0);
    CRP = iif(old.REMISE_POSSIBLE = 1, C, 0);
    R = PASSAGE_REPAS_COMPTE(old.IDREPAS, old.RESERVATION);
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
    R = PASSAGE_REPAS_COMPTE(new.IDREPAS, new.RESERVATION);
    if (C <> 0 or R <> 0) then
      update PORTE_MONNAIE set CONSOMME = coalesce(CONSOMME, 0) + :C,
                               CONSOMME_REMISEPRINCIPE = coalesce(CONSOMME_REMISEPRINCIPE, 0) + :CRP,
                               REPAS_CONSOMMES = coalesce(REPAS_CONSOMMES, 0) + :R
       where ID = new.PORTE_MONNAIE;
  end
end^

-- The meals already counted twice leave their wallets' counts; a count
-- corrected by hand keeps its correction. Written past the triggers: only
-- the count changes.
execute block as
  declare variable X integer;
begin
  X = rdb$set_context('USER_TRANSACTION', 'SANS_TRIGGERS', '1');
  merge into PORTE_MONNAIE pm
  using (select p.PORTE_MONNAIE as ID, count(*) as N from PASSAGE p
          where p.PORTE_MONNAIE is not null and p.IDREPAS > 0 and (coalesce(p.REFUS, 0) = 0 or p.FORCED = 1)
            and PASSAGE_REPAS_COMPTE(p.IDREPAS, p.RESERVATION) = 0
          group by p.PORTE_MONNAIE) d
     on pm.ID = d.ID
   when matched then update set REPAS_CONSOMMES = coalesce(pm.REPAS_CONSOMMES, 0) - d.N;
  X = rdb$set_context('USER_TRANSACTION', 'SANS_TRIGGERS', null);
end^

set term ; ^

-- The passages of one individual are decided and recorded one at a time:
-- the decision and its recording take the individual's row here in their
-- transaction (written, so held until it ends) before they read his
-- limits, and a second workstation waits for the first to commit, then
-- sees its passage. A row is made at the individual's first passage and
-- never read otherwise.
create table PASSAGE_VERROU (
  INDIVIDU integer not null primary key,
  MOMENT timestamp
);

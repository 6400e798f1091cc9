-- The closings: the scholarship lines as the closing lists them, and the
-- carry of a closed balance that changes after its quarter was closed.

-- One row per scholarship line of an individual, named by its kind (a
-- reminder line 1100 + code or 1200 + code by the kind of its code).
create view MONTANT_BOURSES_INDIV (INDIVIDU, DESIGNATION_BOURSE, MONTANT, MONTANTBRUT, TYPE_BOURSE, PAYE, ACTIF,
                                   TRAITER) as
select b.INDIVIDU, bd.DESIGNATION, b.MONTANT, b.MONTANT, b.BOURSE, b.PAYE, b.ACTIF, coalesce(b.TRAITER, 0)
  from BOURSES b
  left join BOURSES_DEF bd on bd.ID = iif(b.BOURSE between 1101 and 1299, mod(b.BOURSE, 100), b.BOURSE);

set term ^ ;

-- A closed restaurant wallet whose closed balance moves afterwards (a receipt
-- on a past quarter, a scholarship or debit settling an old debt, a transfer
-- out of it, a correction) moves the balance carried into the next quarter by
-- the same amount, where the closing carried it: always for the ticket
-- wallet, for the flat rate only when its balance was carried and the regime
-- is under droits constatés. The next quarter's row, when closed too, moves
-- the one after it in turn, and so on to the open wallet. Writes past the
-- triggers (the purges, a restore) move nothing.
create trigger PORTE_MONNAIE_REPORT_CLOTURE for PORTE_MONNAIE active after update position 20 as
  declare variable D numeric(15,2);
  declare variable T smallint;
  declare variable A integer;
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  if (old.ISCLOTURER is distinct from 1 or new.ISCLOTURER is distinct from 1) then exit;
  if (new.SERVICE is distinct from 1 or new.SOUS_SERVICE not in (1, 2)) then exit;
  if (new.SOUS_SERVICE = 1 and (coalesce(new.NO_REPORT_SOLDE_CLOTURE, 0) <> 0
                                or coalesce(new.NO_DROITCONSTATE, 0) <> 0)) then exit;
  D = coalesce(new.SOLDECLOTURER, 0) - coalesce(old.SOLDECLOTURER, 0);
  if (D = 0) then exit;
  T = iif(new.TRIMESTRE >= 3, 1, new.TRIMESTRE + 1);
  A = iif(new.TRIMESTRE >= 3, new.ANNEE + 1, new.ANNEE);
  update PORTE_MONNAIE set SOLDE_ANTERIEUR = coalesce(SOLDE_ANTERIEUR, 0) + :D
   where INDIVIDU = new.INDIVIDU and SERVICE = 1 and SOUS_SERVICE = new.SOUS_SERVICE and TRIMESTRE = :T
     and ANNEE = :A;
end^

set term ; ^

-- The scholarship lines' base amount and designations as the lists print
-- them.
--
-- BOURSES.MONTANT_BASE: the amount a prorated line was computed from (the
-- scholarship's or bonus's amount for a full 90 days), written with the line
-- by the scholarship computation; empty on the lines it does not compute
-- (other scholarships, lines stored before the column). Its backup twin
-- SUP_BOURSES gets it too.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'BOURSES' and RDB$FIELD_NAME = 'MONTANT_BASE')) then
    execute statement 'alter table BOURSES add MONTANT_BASE numeric(15,2)';
  if (not exists(select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'SUP_BOURSES' and RDB$FIELD_NAME = 'MONTANT_BASE')) then
    execute statement 'alter table SUP_BOURSES add MONTANT_BASE numeric(15,2)';
end^
set term ; ^

-- One row per scholarship line of an individual, named by its kind (a
-- reminder line 1100 + code or 1200 + code by the kind of its code), an
-- entry bonus and its reminders by the class of the individual's division
-- ("Prime entrée seconde", "Prime entrée première", "Prime entrée
-- terminale"), the kind's name when the division gives none. MONTANTBRUT is
-- the base amount of a prorated line, else the line's amount.
create or alter view MONTANT_BOURSES_INDIV (INDIVIDU, DESIGNATION_BOURSE, MONTANT, MONTANTBRUT, TYPE_BOURSE, PAYE, ACTIF,
                                            TRAITER) as
select b.INDIVIDU,
       case when b.BOURSE in (5, 1105, 1205) and d.PRIMEENTREE = 1 then 'Prime entrée seconde'
            when b.BOURSE in (5, 1105, 1205) and d.PRIMEENTREE = 2 then 'Prime entrée première'
            when b.BOURSE in (5, 1105, 1205) and d.PRIMEENTREE = 3 then 'Prime entrée terminale'
            else bd.DESIGNATION end,
       b.MONTANT, coalesce(b.MONTANT_BASE, b.MONTANT), b.BOURSE, b.PAYE, b.ACTIF, coalesce(b.TRAITER, 0)
  from BOURSES b
  left join BOURSES_DEF bd on bd.ID = iif(b.BOURSE between 1101 and 1299, mod(b.BOURSE, 100), b.BOURSE)
  left join INDIVIDU i on i.ID = b.INDIVIDU
  left join DIVISION d on d.ID = i.DIVISION;

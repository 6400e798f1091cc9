-- Scholarships by echelon, and the check of a closed quarter's aids.
--
-- BOURSE_ECHELON: the national scholarship amount of each echelon, with the
-- merit and boarding amounts at that echelon. When the table can be read,
-- the echelon mode may be switched on (PARAM_BOURSES.ECHELON = 1).
--
-- AIDES_INDIV_MAJ(trimestre, annee): the individuals whose restaurant
-- wallets of that quarter hold aids (PORTE_MONNAIE.AIDES) other than the sum
-- of their AIDE_INDIV rows of the quarter. It writes nothing: the tools
-- window lists them and repairs them.

create table BOURSE_ECHELON (
  ID        integer not null primary key,
  MONTANT   numeric(15,2),
  MERITE    numeric(15,2),
  INTERNAT  numeric(15,2)
);

set term ^ ;

create or alter procedure AIDES_INDIV_MAJ (TRIMESTRE integer, ANNEE integer)
returns (INDIV integer) as
begin
  for select pm.INDIVIDU
        from PORTE_MONNAIE pm
       where pm.SERVICE = 1 and pm.TRIMESTRE = :TRIMESTRE and pm.ANNEE = :ANNEE
       group by pm.INDIVIDU
      having sum(coalesce(pm.AIDES, 0)) <> coalesce((select sum(coalesce(ai.MONTANT, 0)) from AIDE_INDIV ai
                                                     where ai.INDIVIDU = pm.INDIVIDU and ai.TRIMESTRE = :TRIMESTRE
                                                       and ai.ANNEE = :ANNEE), 0)
        into :INDIV do
    suspend;
end^

set term ; ^

-- The list "Années/trimestres" of the receipt reports: the text of a
-- quarter's wallet ("2024/2025 - T2") is one character longer than the type
-- the server gives the concatenation, which failed with "string right
-- truncation" as soon as a quarter's row was read. The text gets a type of
-- its own.
create or alter view R_PM_ANNEE_TRIMESTRE (ANNEE, TRIMESTRE, ANNEE_TRIMESTRE) as
select distinct pm.ANNEE, pm.TRIMESTRE,
       cast(cast(pm.ANNEE as varchar(4)) || '/' || cast(pm.ANNEE + 1 as varchar(4)) ||
            iif(coalesce(pm.TRIMESTRE, 0) = 0, '', ' - T' || cast(pm.TRIMESTRE as varchar(1))) as varchar(20))
  from PORTE_MONNAIE pm
 where pm.ANNEE is not null;

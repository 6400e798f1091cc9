-- The accounts as the accounts information report prints them: the
-- account's allocation is the designations of its service, sub-service,
-- fee, establishment and regime joined by " - ", null when it has none.

create view COMPTES_INFOS (ID, DESIGNATION, NUMERO, AFFECTATION) as
select c.ID, c.DESIGNATION, c.NUMERO,
       nullif(substring(coalesce(' - ' || s.DESIGNATION, '') || coalesce(' - ' || ss.DESIGNATION, '')
                        || coalesce(' - ' || f.DESIGNATION, '') || coalesce(' - ' || e.DESIGNATION, '')
                        || coalesce(' - ' || r.DESIGNATION, '') from 4 for 100), '')
  from COMPTE c
  left join SERVICE s on s.ID = c.SERVICE
  left join SOUS_SERVICE ss on ss.ID = c.SOUS_SERVICE
  left join FRAIS f on f.ID = c.FRAIS
  left join ETABLISSEMENT e on e.ID = c.ETABLISSEMENT
  left join REGIME r on r.ID = c.REGIME;

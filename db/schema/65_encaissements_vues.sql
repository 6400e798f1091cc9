-- The receipt reports' views. PM_SERVICE_RESTO_VENTILE: the label of each
-- restaurant wallet (service 1) as a ventilation line lists it, e.g.
-- "Restauration - Forfait - T2 23/24"; the labels of the lines that have
-- none are filled from it (TDateModuleScriptSQL). A workstation never
-- creates it: DDL fails while other workstations are attached.
create view PM_SERVICE_RESTO_VENTILE (INDIVIDU, PMID, SERVICE_VENTILE) as
select pm.INDIVIDU, pm.ID,
       s.DESIGNATION || ' - ' || ss.DESIGNATION || ' - T' || cast(pm.TRIMESTRE as varchar(1)) || ' ' ||
       substring(cast(pm.ANNEE as varchar(4)) from 3 for 2) || '/' ||
       substring(cast(pm.ANNEE + 1 as varchar(4)) from 3 for 2)
  from PORTE_MONNAIE pm
  left join SERVICE s on s.ID = pm.SERVICE
  left join SOUS_SERVICE ss on ss.ID = pm.SOUS_SERVICE
 where pm.SERVICE = 1;

-- One row per distinct wallet year and quarter; ANNEE_TRIMESTRE is the text
-- id of the list "Années/trimestres": "2024/2025 - T2", or "2024/2025" for a
-- yearly wallet (no quarter).
create view R_PM_ANNEE_TRIMESTRE (ANNEE, TRIMESTRE, ANNEE_TRIMESTRE) as
select distinct pm.ANNEE, pm.TRIMESTRE,
       cast(pm.ANNEE as varchar(4)) || '/' || cast(pm.ANNEE + 1 as varchar(4)) ||
       iif(coalesce(pm.TRIMESTRE, 0) = 0, '', ' - T' || cast(pm.TRIMESTRE as varchar(1)))
  from PORTE_MONNAIE pm
 where pm.ANNEE is not null;

-- One row per service and sub-service the wallets use: ID "service-sub-service"
-- (or "service" without sub-service), DESIGNATION "service - sub-service".
create view R_SERVICE_SOUS_SERVICE (ID, SERVICE, SOUS_SERVICE, DESIGNATION) as
select distinct
       cast(pm.SERVICE as varchar(6)) || iif(pm.SOUS_SERVICE is null, '', '-' || cast(pm.SOUS_SERVICE as varchar(6))),
       pm.SERVICE, pm.SOUS_SERVICE,
       s.DESIGNATION || iif(pm.SOUS_SERVICE is null, '', ' - ' || coalesce(ss.DESIGNATION, ''))
  from PORTE_MONNAIE pm
  join SERVICE s on s.ID = pm.SERVICE
  left join SOUS_SERVICE ss on ss.ID = pm.SOUS_SERVICE;

-- A line taken off a receipt stays in VENTILATION, marked SUPPRESSION 1,
-- and moves no money (VENTILATION_TOTAUX): the validated revenue orders'
-- totals of an individual leave it out, as the other revenue orders do
-- (script 113). The procedure is otherwise the one of script 78.

set term ^ ;

create or alter procedure OR_EMIS_RECU_ENC_CONSO_BOURS (INDIVIDU_ID integer, SERVICE_ID integer, DATE_DEBUT date)
returns (EMIS numeric(15,2), RECU numeric(15,2), ENCAISSE numeric(15,2), NBPASSAGE integer,
         CONSOMME numeric(15,2), VIREMENT_BOURSES numeric(15,2)) as
  declare variable TYPE_ENREG smallint;
  declare variable PRELEVEMENT smallint;
  declare variable MONTANT numeric(15,2);
begin
  EMIS = 0;
  RECU = 0;
  ENCAISSE = 0;
  VIREMENT_BOURSES = 0;
  for select f.TYPE_ENREG, v.PRELEVEMENT, coalesce(v.MONTANT, 0)
        from VENTILATION v
        join PORTE_MONNAIE pm on v.PORTE_MONNAIE = pm.ID
        join FINANCES f on f.ID = v.ENCAISSEMENT
       where pm.INDIVIDU = :INDIVIDU_ID and pm.SERVICE = :SERVICE_ID
         and (pm.SOUS_SERVICE = 2 or pm.SOUS_SERVICE is null)
         and f.DATE_ENCAISSEMENT >= :DATE_DEBUT
         and coalesce(v.SUPPRESSION, 0) = 0
        into :TYPE_ENREG, :PRELEVEMENT, :MONTANT do
  begin
    if (TYPE_ENREG = 1) then ENCAISSE = ENCAISSE + MONTANT;
    if (PRELEVEMENT = 1) then EMIS = EMIS + MONTANT;
    else if (TYPE_ENREG = 8) then VIREMENT_BOURSES = VIREMENT_BOURSES + MONTANT;
    else if (TYPE_ENREG is distinct from 1) then RECU = RECU + MONTANT;
  end
  select count(*), coalesce(sum(coalesce(p.MONTANT, 0)), 0)
    from PASSAGE p
    join PORTE_MONNAIE pm on pm.ID = p.PORTE_MONNAIE
   where p.INDIVIDU = :INDIVIDU_ID
     and (coalesce(p.REFUS, 0) = 0 or p.FORCED = 1)
     and p.MONTANT <> 0
     and pm.SERVICE = :SERVICE_ID and (pm.SOUS_SERVICE = 2 or pm.SOUS_SERVICE is null)
     and ((p.SERVICE = 1 and p.JOUR >= :DATE_DEBUT) or (p.SERVICE = 4 and p.DATE_REPAS_RESA >= :DATE_DEBUT))
    into :NBPASSAGE, :CONSOMME;
  suspend;
end^

set term ; ^

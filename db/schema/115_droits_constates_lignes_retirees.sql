-- The receivables' current regime: a remittance order's days count once,
-- however many lines it was ventilated on, and a line taken off it (marked
-- SUPPRESSION 1, it moves no money) counts neither in its days nor in its
-- amount, as in the revenue orders (scripts 113 and 114). The procedure is
-- otherwise the one of script 86.

set term ^ ;

create or alter procedure RDC_GET_INFO_CURRENT_REGIME (INDIVIDU_ID integer)
returns (REGIME varchar(50), JOURS_BRUT integer, MONTANT_BRUT numeric(15,2), JOURS_REMISE_ORDRE integer,
         MONTANT_REMISE_ORDRE numeric(15,2)) as
  declare variable REGIME_ID integer;
  declare variable T integer;
  declare variable A integer;
begin
  JOURS_BRUT = 0;
  MONTANT_BRUT = 0;
  JOURS_REMISE_ORDRE = 0;
  MONTANT_REMISE_ORDRE = 0;
  select first 1 TRIMESTRECOURANT, ANNEECOURANTE from PARAMETRES_GENERAUX into :T, :A;
  select r.ID, r.DESIGNATION from INDIVIDU i join REGIME r on r.ID = i.REGIME and r.FORFAIT = 1
   where i.ID = :INDIVIDU_ID into :REGIME_ID, :REGIME;
  if (REGIME_ID is not null) then
  begin
    select coalesce(max(f.JOURS), 0) from TARIFS_FORFAIT_REGIME(:REGIME_ID, :T, :A) f into :JOURS_BRUT;
    select coalesce(MT, 0) from GET_TARIF_FORFAIT(:REGIME_ID, :INDIVIDU_ID, :T, :A) into :MONTANT_BRUT;
    select coalesce(sum(f.NB_JOURS), 0)
      from FINANCES f
     where f.TYPE_ENREG = 2 and f.REGIME = :REGIME_ID
       and exists(select 1 from VENTILATION v join PORTE_MONNAIE pm on pm.ID = v.PORTE_MONNAIE
                   where v.ENCAISSEMENT = f.ID and v.VENTIL_ON = 1 and coalesce(v.SUPPRESSION, 0) = 0
                     and pm.INDIVIDU = :INDIVIDU_ID and pm.SERVICE = 1 and pm.SOUS_SERVICE = 1
                     and pm.TRIMESTRE = :T and pm.ANNEE = :A)
      into :JOURS_REMISE_ORDRE;
    select coalesce(sum(v.MONTANT), 0)
      from PORTE_MONNAIE pm
      join VENTILATION v on v.PORTE_MONNAIE = pm.ID and v.VENTIL_ON = 1 and coalesce(v.SUPPRESSION, 0) = 0
      join FINANCES f on f.ID = v.ENCAISSEMENT and f.TYPE_ENREG = 2 and f.REGIME = :REGIME_ID
     where pm.INDIVIDU = :INDIVIDU_ID and pm.SERVICE = 1 and pm.SOUS_SERVICE = 1 and pm.TRIMESTRE = :T
       and pm.ANNEE = :A
      into :MONTANT_REMISE_ORDRE;
  end
  suspend;
end^

set term ; ^

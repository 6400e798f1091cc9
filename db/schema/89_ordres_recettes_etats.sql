-- The revenue-order and finance situation reports: an individual's totals on
-- one service's wallets from a day onward (the photocopier's with its free
-- and paid copies), the annex products reaching each individual, the
-- photocopier counters with their figures, and the sum of two values where
-- an empty one counts 0.

set term ^ ;

-- An individual's movements on the service's wallets (for the restaurant,
-- service 1, its ticket wallets: sub-service 2 or none) from the day
-- DATE_DEBUT onward: ENCAISSE the lines of ordinary receipts (type 1, debits
-- included), EMIS the direct-debit lines, RECU the lines of every other kind
-- of receipt (scholarship transfers included); and the passages paid from
-- those wallets, not refused or forced, with an amount: for the restaurant
-- its passages by their day and its reservations by the day of their meal,
-- for the other services their passages by their day.
create or alter procedure OR_EMIS_RECU_ENCAISSE_CONSOMME (INDIVIDU_ID integer, SERVICE_ID integer, DATE_DEBUT date)
returns (EMIS numeric(15,2), RECU numeric(15,2), ENCAISSE numeric(15,2), NBPASSAGE integer,
         CONSOMME numeric(15,2)) as
  declare variable TYPE_ENREG smallint;
  declare variable PRELEVEMENT smallint;
  declare variable MONTANT numeric(15,2);
begin
  EMIS = 0;
  RECU = 0;
  ENCAISSE = 0;
  for select f.TYPE_ENREG, v.PRELEVEMENT, coalesce(v.MONTANT, 0)
        from VENTILATION v
        join PORTE_MONNAIE pm on v.PORTE_MONNAIE = pm.ID
        join FINANCES f on f.ID = v.ENCAISSEMENT
       where pm.INDIVIDU = :INDIVIDU_ID and pm.SERVICE = :SERVICE_ID
         and (:SERVICE_ID <> 1 or pm.SOUS_SERVICE = 2 or pm.SOUS_SERVICE is null)
         and f.DATE_ENCAISSEMENT >= :DATE_DEBUT
        into :TYPE_ENREG, :PRELEVEMENT, :MONTANT do
  begin
    if (TYPE_ENREG = 1) then ENCAISSE = ENCAISSE + MONTANT;
    if (PRELEVEMENT = 1) then EMIS = EMIS + MONTANT;
    else if (TYPE_ENREG is distinct from 1) then RECU = RECU + MONTANT;
  end
  select count(*), coalesce(sum(p.MONTANT), 0)
    from PASSAGE p
    join PORTE_MONNAIE pm on pm.ID = p.PORTE_MONNAIE
   where p.INDIVIDU = :INDIVIDU_ID
     and (coalesce(p.REFUS, 0) = 0 or p.FORCED = 1)
     and p.MONTANT <> 0
     and pm.SERVICE = :SERVICE_ID
     and ((:SERVICE_ID = 1 and (pm.SOUS_SERVICE = 2 or pm.SOUS_SERVICE is null)
           and ((p.SERVICE = 1 and p.JOUR >= :DATE_DEBUT) or (p.SERVICE = 4 and p.DATE_REPAS_RESA >= :DATE_DEBUT)))
       or (:SERVICE_ID <> 1 and p.JOUR >= :DATE_DEBUT))
    into :NBPASSAGE, :CONSOMME;
  suspend;
end^

-- The same on the photocopier's wallets (service 7), with the paid and free
-- copies of those passages.
create or alter procedure ORT_EMI_RECU_ENC_CONSO_PHOTOCOP (INDIVIDU_ID integer, DATE_DEBUT date)
returns (EMIS numeric(15,2), RECU numeric(15,2), ENCAISSE numeric(15,2), NBPASSAGE integer,
         CONSOMME numeric(15,2), NPAYANTCONSO integer, NGRATUITCONSO integer) as
begin
  select EMIS, RECU, ENCAISSE, NBPASSAGE, CONSOMME
    from OR_EMIS_RECU_ENCAISSE_CONSOMME(:INDIVIDU_ID, 7, :DATE_DEBUT)
    into :EMIS, :RECU, :ENCAISSE, :NBPASSAGE, :CONSOMME;
  select coalesce(sum(pp.NOMBREPAYANT), 0), coalesce(sum(pp.NOMBREGRATUIT), 0)
    from PASSAGE p
    join PORTE_MONNAIE pm on pm.ID = p.PORTE_MONNAIE
    join PASSAGE_PHOTOCOPIE pp on pp.PASSAGE = p.ID
   where p.INDIVIDU = :INDIVIDU_ID
     and (coalesce(p.REFUS, 0) = 0 or p.FORCED = 1)
     and pm.SERVICE = 7
     and p.JOUR >= :DATE_DEBUT
    into :NPAYANTCONSO, :NGRATUITCONSO;
  suspend;
end^

-- A + B, an empty value counting 0.
create or alter procedure ADDVAL (A numeric(15,2), B numeric(15,2))
returns (R numeric(15,2)) as
begin
  R = coalesce(A, 0) + coalesce(B, 0);
  suspend;
end^

set term ; ^

-- One row per annex product reaching an individual through his own
-- assignment (5), his division (2) or his regime (3): a product assigned
-- both ways gives two rows. MONTANT is the real amount, else the planned one.
create or alter view R_FRAIS_ORDRE_RECETTES (INDIVIDU, BADGE, NOM, PRENOM, ETABLISSEMENT, DIVISION, REGIME, STATUT, FRAIS,
    DESC_ETABLISSEMENT, DESC_DIVISION, DESC_REGIME, DESC_STATUT, DESC_FRAIS, DATE_FRAIS, MONTANT, ORIGINE) as
  select i.ID, i.BADGE, i.NOM, i.PRENOM, i.ETABLISSEMENT, i.DIVISION, i.REGIME, i.STATUT, fl.FRAIS,
         e.CODE, d.DESIGNATION, r.DESIGNATION, s.DESIGNATION, f.DESIGNATION, fl.DATE_FRAIS,
         coalesce(fl.MONTANT_REEL, fl.MONTANT),
         cast(case fl.REGROUPEMENT when 5 then 'Individu' when 2 then 'Division' else 'Régime' end as varchar(10))
    from INDIVIDU i
    join FRAIS_LIEN fl on (fl.REGROUPEMENT = 5 and fl.VALEUR = i.ID)
                       or (fl.REGROUPEMENT = 2 and fl.VALEUR = i.DIVISION)
                       or (fl.REGROUPEMENT = 3 and fl.VALEUR = i.REGIME)
    join FRAIS f on f.ID = fl.FRAIS
    left join ETABLISSEMENT e on e.ID = i.ETABLISSEMENT
    left join DIVISION d on d.ID = i.DIVISION
    left join REGIME r on r.ID = i.REGIME
    left join STATUT s on s.ID = i.STATUT;

-- One row per photocopier counter with the figures of its tariff (the
-- prestation's tariff of the individual's regime this year), as
-- R_PHOTOCOPIEUR_INDIV gives them for one tariff.
create or alter view R2_PHOTOCOPIEUR_INDIV (ID, INDIVIDU, PRESTATION, TARIF, MONTANTCONSO, TARIFUNITAIRE, GRATUITTARIF,
    GRATUITTOTAL, GRATUITCONSO, GRATUITRESTANT, PAYANTCONSO) as
  select c.ID, c.INDIVIDU, c.PRESTATION, t.ID, coalesce(c.MONTANTCONSO, 0), coalesce(t.TARIF1, 0),
         coalesce(t.PHOTOCOPIES_GRATUIT, t.JOUR1, 0),
         coalesce(t.PHOTOCOPIES_GRATUIT, t.JOUR1, 0) + coalesce(c.GRATUITES, 0),
         coalesce(c.GRATUITCONSO, 0),
         maxvalue(0, coalesce(t.PHOTOCOPIES_GRATUIT, t.JOUR1, 0) + coalesce(c.GRATUITES, 0) - coalesce(c.GRATUITCONSO, 0)),
         coalesce(c.PAYANTCONSO, 0)
    from PHOTOCOPIEUR_INDIV c
    join INDIVIDU i on i.ID = c.INDIVIDU
    left join TARIF t on t.PRESTATION = c.PRESTATION and t.REGIME = i.REGIME
                     and t.ANNEE = (select ANNEECOURANTE from PARAMETRES_GENERAUX);

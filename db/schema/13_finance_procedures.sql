-- The rounding of amounts and the selectable procedures and view the finance
-- core reads: flat rates of a regime or of an individual's quarter, products
-- due, scholarship lines, photocopier counters and the history of wallet
-- corrections. Amounts a procedure computes go through ARRONDI_MONTANT, so
-- that every workstation and every trigger gets the same cents.

set term ^ ;

-- To the cent: the nearest one (halves to the even cent) when the setting
-- general/ArrondiVrai of the whole installation is "1", else the cent below
-- unless x lies at most a thousandth of a cent under the next one, as the
-- client rounds.
create function ARRONDI_MONTANT (X numeric(18,8)) returns numeric(15,2) as
  declare variable C numeric(18,8);
  declare variable F bigint;
begin
  if (X is null) then return null;
  C = X * 100;
  -- FLOOR of a negative scaled number comes out truncated: whole cents are
  -- taken toward zero and stepped down by hand.
  if (exists(select 1 from PARAMETERS p
              where upper(p."SECTION") = 'GENERAL' and upper(p.NAME) = 'ARRONDIVRAI'
                and p.COMPUTER = '<GLOBAL>' and trim(p.CONTENT) = '1')) then
  begin
    F = trunc(C);
    if (C < F) then F = F - 1;
    if (C - F > 0.5 or (C - F = 0.5 and mod(F, 2) <> 0)) then F = F + 1;
  end
  else
  begin
    C = C + 0.001;
    F = trunc(C);
    if (C < F) then F = F - 1;
  end
  return cast(F as numeric(18,2)) / 100;
end^

-- The flat-rate tariffs of a regime for a quarter: its FORFAIT_TICKET 1 rows
-- on restaurant prestations of the year (or of every year), with the price
-- and the days of that quarter, whether the prestation bears the remise de
-- principe, and whether the row is a family-quotient one (its price column
-- then holds days).
create procedure TARIFS_FORFAIT_REGIME (REGIME_ID integer, TRIMESTRE integer, ANNEE integer)
returns (TARIF numeric(15,2), JOURS integer, RP smallint, QF smallint) as
begin
  for select decode(:TRIMESTRE, 1, t.TARIF1, 2, t.TARIF2, 3, t.TARIF3),
             decode(:TRIMESTRE, 1, t.JOUR1, 2, t.JOUR2, 3, t.JOUR3),
             iif(p.REMISE_PRINCIPE = 1, 1, 0), iif(t.USE_QUOTIENT_FAMILIAL = 1, 1, 0)
        from TARIF t join PRESTATION p on p.ID = t.PRESTATION
       where t.REGIME = :REGIME_ID and t.FORFAIT_TICKET = 1 and p.SERVICE = 1
         and (t.ANNEE = :ANNEE or t.ANNEE is null)
       order by t.ID
        into :TARIF, :JOURS, :RP, :QF do
  begin
    TARIF = coalesce(TARIF, 0);
    JOURS = coalesce(JOURS, 0);
    suspend;
  end
end^

-- The individual is not used: the flat rate is the regime's.
create procedure GET_TARIF_FORFAIT (REGIME_ID integer, INDIVIDU_ID integer, TRIMESTRE integer, ANNEE integer)
returns (MT numeric(15,2)) as
begin
  select ARRONDI_MONTANT(coalesce(sum(f.TARIF), 0)) from TARIFS_FORFAIT_REGIME(:REGIME_ID, :TRIMESTRE, :ANNEE) f
   where f.QF = 0 into :MT;
  suspend;
end^

create procedure GET_TARIF_FORFAIT_RP (REGIME_ID integer, INDIVIDU_ID integer, TRIMESTRE integer, ANNEE integer)
returns (MT numeric(15,2)) as
begin
  select ARRONDI_MONTANT(coalesce(sum(f.TARIF), 0)) from TARIFS_FORFAIT_REGIME(:REGIME_ID, :TRIMESTRE, :ANNEE) f
   where f.QF = 0 and f.RP = 1 into :MT;
  suspend;
end^

-- The flat rate due by an individual for a quarter: what his reconstatation
-- of the period computed (when it computed anything), else his regime's.
create procedure GETMONTANTFORFAIT (INDIVIDU_ID integer, TRIMESTRE integer, ANNEE integer)
returns (MONTANT numeric(15,2), MONTANT_RP numeric(15,2)) as
  declare variable REGIME_ID integer;
begin
  select first 1 r.MONTANT_TOTAL, coalesce(r.MONTANT_RP_POSSIBLE, 0) from RECONSTATATION r
   where r.INDIVIDU = :INDIVIDU_ID and r.TRIMESTRE = :TRIMESTRE and r.ANNEE = :ANNEE and r.MONTANT_TOTAL <> 0
   order by r.ID
    into :MONTANT, :MONTANT_RP;
  if (MONTANT is null) then
  begin
    select REGIME from INDIVIDU where ID = :INDIVIDU_ID into :REGIME_ID;
    select MT from GET_TARIF_FORFAIT(:REGIME_ID, :INDIVIDU_ID, :TRIMESTRE, :ANNEE) into :MONTANT;
    select MT from GET_TARIF_FORFAIT_RP(:REGIME_ID, :INDIVIDU_ID, :TRIMESTRE, :ANNEE) into :MONTANT_RP;
  end
  suspend;
end^

-- The amount of a day of the individual's family-quotient bracket of the
-- year; 0 without a bracket.
create procedure MONTANT_JOUR_QUOTIENT (INDIVIDU_ID integer, ANNEE integer) returns (MONTANT numeric(15,2)) as
begin
  select qf.MONTANT from INDIVIDU i join QUOTIENT_FAMILIAL qf on qf.ID = i.QUOTIENT_FAMILIAL and qf.ANNEE = :ANNEE
   where i.ID = :INDIVIDU_ID into :MONTANT;
  MONTANT = coalesce(MONTANT, 0);
  suspend;
end^

-- As GETMONTANTFORFAIT, a family-quotient row of the regime adding its days
-- (the whole part of its price column) at the amount of his bracket.
create procedure GET_MT_FORFAIT_QT (INDIVIDU_ID integer, TRIMESTRE integer, ANNEE integer)
returns (MONTANT numeric(15,2), MONTANTRP numeric(15,2)) as
  declare variable REGIME_ID integer;
  declare variable JOUR_QF numeric(15,2);
  declare variable T numeric(18,8);
  declare variable TRP numeric(18,8);
begin
  select first 1 r.MONTANT_TOTAL, coalesce(r.MONTANT_RP_POSSIBLE, 0) from RECONSTATATION r
   where r.INDIVIDU = :INDIVIDU_ID and r.TRIMESTRE = :TRIMESTRE and r.ANNEE = :ANNEE and r.MONTANT_TOTAL <> 0
   order by r.ID
    into :MONTANT, :MONTANTRP;
  if (MONTANT is null) then
  begin
    select REGIME from INDIVIDU where ID = :INDIVIDU_ID into :REGIME_ID;
    select q.MONTANT from MONTANT_JOUR_QUOTIENT(:INDIVIDU_ID, :ANNEE) q into :JOUR_QF;
    select coalesce(sum(iif(f.QF = 1, trunc(f.TARIF) * :JOUR_QF, f.TARIF)), 0),
           coalesce(sum(iif(f.RP = 1, iif(f.QF = 1, trunc(f.TARIF) * :JOUR_QF, f.TARIF), 0)), 0)
      from TARIFS_FORFAIT_REGIME(:REGIME_ID, :TRIMESTRE, :ANNEE) f
      into :T, :TRP;
    MONTANT = ARRONDI_MONTANT(T);
    MONTANTRP = ARRONDI_MONTANT(TRP);
  end
  suspend;
end^

-- The flat rate of one regime period of a reconstatation: JOURS days of the
-- regime in quarter TRIMESTRE, each tariff prorated on its own days of the
-- quarter (a tariff without days adds nothing); RP the part on prestations
-- bearing the remise de principe. The triggers and the procedures share it.
create procedure MONTANT_PERIODE_FORFAIT (REGIME_ID integer, JOURS integer, TRIMESTRE integer, ANNEE integer)
returns (MT numeric(15,2), MTRP numeric(15,2)) as
  declare variable TARIF numeric(15,2);
  declare variable JOURS_T integer;
  declare variable RP smallint;
  declare variable PART numeric(15,2);
begin
  MT = 0;
  MTRP = 0;
  if (REGIME_ID is not null and coalesce(JOURS, 0) <> 0) then
    for select f.TARIF, f.JOURS, f.RP from TARIFS_FORFAIT_REGIME(:REGIME_ID, :TRIMESTRE, :ANNEE) f
         where f.QF = 0 into :TARIF, :JOURS_T, :RP do
    begin
      if (JOURS_T <> 0) then
      begin
        PART = ARRONDI_MONTANT(cast(TARIF as numeric(18,8)) * JOURS / JOURS_T);
        MT = MT + PART;
        if (RP = 1) then MTRP = MTRP + PART;
      end
    end
  suspend;
end^

-- The three periods of the individual's reconstatation of the quarter, a
-- period on a family-quotient regime counted as its days at the amount of his
-- bracket; no reconstatation: zeros.
create procedure GET_MT_RECONST_QUOTIENT (INDIVIDU_ID integer, TRIMESTRE integer, ANNEE integer)
returns (MT1 numeric(15,2), MT2 numeric(15,2), MT3 numeric(15,2), MT numeric(15,2), MTRP numeric(15,2)) as
  declare variable JOUR_QF numeric(15,2);
  declare variable N integer;
  declare variable REGIME_ID integer;
  declare variable JOURS integer;
  declare variable MONTANT numeric(15,2);
  declare variable PART numeric(15,2);
  declare variable PART_RP numeric(15,2);
  declare variable QF_RP smallint;
  declare variable R1 integer;
  declare variable R2 integer;
  declare variable R3 integer;
  declare variable J1 integer;
  declare variable J2 integer;
  declare variable J3 integer;
  declare variable M1 numeric(15,2);
  declare variable M2 numeric(15,2);
  declare variable M3 numeric(15,2);
  declare variable FOUND smallint = 0;
begin
  MT1 = 0; MT2 = 0; MT3 = 0; MTRP = 0;
  select first 1 1, REGIME1, REGIME2, REGIME3, JOUR1, JOUR2, JOUR3, MONTANT1, MONTANT2, MONTANT3
    from RECONSTATATION
   where INDIVIDU = :INDIVIDU_ID and TRIMESTRE = :TRIMESTRE and ANNEE = :ANNEE
   order by ID
    into :FOUND, :R1, :R2, :R3, :J1, :J2, :J3, :M1, :M2, :M3;
  if (FOUND = 1) then
  begin
    select q.MONTANT from MONTANT_JOUR_QUOTIENT(:INDIVIDU_ID, :ANNEE) q into :JOUR_QF;
    N = 1;
    while (N <= 3) do
    begin
      REGIME_ID = decode(N, 1, R1, 2, R2, R3);
      JOURS = coalesce(decode(N, 1, J1, 2, J2, J3), 0);
      MONTANT = coalesce(decode(N, 1, M1, 2, M2, M3), 0);
      QF_RP = null;
      select max(f.RP) from TARIFS_FORFAIT_REGIME(:REGIME_ID, :TRIMESTRE, :ANNEE) f where f.QF = 1 into :QF_RP;
      if (QF_RP is not null) then
      begin
        PART = ARRONDI_MONTANT(JOURS * JOUR_QF);
        PART_RP = iif(QF_RP = 1, PART, 0);
      end
      else
      begin
        PART = MONTANT;
        select m.MTRP from MONTANT_PERIODE_FORFAIT(:REGIME_ID, :JOURS, :TRIMESTRE, :ANNEE) m into :PART_RP;
      end
      if (N = 1) then MT1 = PART;
      else if (N = 2) then MT2 = PART;
      else MT3 = PART;
      MTRP = MTRP + PART_RP;
      N = N + 1;
    end
  end
  MT = MT1 + MT2 + MT3;
  suspend;
end^

-- The products due by an individual for a regime and a division: his own
-- attachments, his division's and his regime's, less those deactivated on
-- his products wallet of the current year.
create procedure MTFRAISINDIV (INDIVIDU_ID integer, REGIME_ID integer, DIVISION_ID integer)
returns (MT numeric(15,2)) as
  declare variable ANNEE integer;
  declare variable PM_ID integer;
begin
  select first 1 ANNEECOURANTE from PARAMETRES_GENERAUX into :ANNEE;
  select first 1 ID from PORTE_MONNAIE
   where INDIVIDU = :INDIVIDU_ID and SERVICE = 2 and ANNEE = :ANNEE order by ID into :PM_ID;
  select coalesce(sum(coalesce(f.MONTANT_REEL, f.MONTANT, 0)), 0) from FRAIS_LIEN f
   where ((f.REGROUPEMENT = 5 and f.VALEUR = :INDIVIDU_ID) or (f.REGROUPEMENT = 2 and f.VALEUR = :DIVISION_ID)
          or (f.REGROUPEMENT = 3 and f.VALEUR = :REGIME_ID))
     and not exists(select 1 from PM_FRAIS_DETAIL d
                     where d.PORTE_MONNAIE = :PM_ID and d.FRAIS_LIEN = f.ID and d.ACTIF = 0)
    into :MT;
  MT = ARRONDI_MONTANT(MT);
  suspend;
end^

create procedure CALCULMONTANTFRAIS (INDIVIDU_ID integer) returns (MT numeric(15,2)) as
  declare variable REGIME_ID integer;
  declare variable DIVISION_ID integer;
begin
  select REGIME, DIVISION from INDIVIDU where ID = :INDIVIDU_ID into :REGIME_ID, :DIVISION_ID;
  select MT from MTFRAISINDIV(:INDIVIDU_ID, :REGIME_ID, :DIVISION_ID) into :MT;
  suspend;
end^

-- His scholarship lines (the quarter does not select them: a line carries
-- its own reminder code).
create procedure MONTANT_BOURSES_ONE_INDIV (INDIVIDU_ID integer, TRIMESTRE integer)
returns (PAYE smallint, MONTANT numeric(15,2), TYPE_BOURSE integer, ACTIF smallint, TRAITER smallint) as
begin
  for select coalesce(PAYE, 0), coalesce(MONTANT, 0), BOURSE, coalesce(ACTIF, 0), coalesce(TRAITER, 0)
        from BOURSES where INDIVIDU = :INDIVIDU_ID order by ID
        into :PAYE, :MONTANT, :TYPE_BOURSE, :ACTIF, :TRAITER do
    suspend;
end^

-- The individual's photocopier counter of the tariff's prestation with the
-- tariff's unit price, free copies and prepayment rule; no counter: no row.
create procedure R_PHOTOCOPIEUR_INDIV (INDIVIDU_ID integer, TARIF_ID integer)
returns (ID integer, INDIVIDU integer, TARIF integer, GRATUITES integer, CONSOMMES integer,
         MONTANTCONSO numeric(15,2), TARIFUNITAIRE numeric(15,2), GRATUITTARIF integer, GRATUITTOTAL integer,
         GRATUITCONSO integer, GRATUITRESTANT integer, PAYANTCONSO integer, PREPAIEMENT smallint) as
begin
  for select c.ID, c.INDIVIDU, t.ID, coalesce(c.GRATUITES, 0), coalesce(c.MONTANTCONSO, 0),
             coalesce(t.TARIF1, 0), coalesce(t.PHOTOCOPIES_GRATUIT, t.JOUR1, 0), coalesce(c.GRATUITCONSO, 0),
             coalesce(c.PAYANTCONSO, 0), t.PREPAIEMENT
        from TARIF t join PHOTOCOPIEUR_INDIV c on c.PRESTATION = t.PRESTATION and c.INDIVIDU = :INDIVIDU_ID
       where t.ID = :TARIF_ID
        into :ID, :INDIVIDU, :TARIF, :GRATUITES, :MONTANTCONSO, :TARIFUNITAIRE, :GRATUITTARIF, :GRATUITCONSO,
             :PAYANTCONSO, :PREPAIEMENT do
  begin
    CONSOMMES = GRATUITCONSO + PAYANTCONSO;
    GRATUITTOTAL = GRATUITTARIF + GRATUITES;
    GRATUITRESTANT = maxvalue(0, GRATUITTOTAL - GRATUITCONSO);
    suspend;
  end
end^

set term ; ^

-- One row per wallet correction, for the corrections report.
create view R_MODIF_PORTEMONNAIE (BADGE, NOM, PRENOM, SERVICE, SOUS_SERVICE, DATE_MODIF, LOGIN, OLDSA, NEWSA,
    OLDPAYE, NEWPAYE, OLDCONSOMME, NEWCONSOMME, OLDRO, NEWRO, OLDREPASCONSO, NEWREPASCONSO, OLDBOURSES,
    NEWBOURSES, OLDAIDES, NEWAIDES) as
  select i.BADGE, i.NOM, i.PRENOM, s.DESIGNATION, ss.DESIGNATION, m.DATE_MODIF, m.LOGIN, m.OLDSA, m.NEWSA,
         m.OLDPAYE, m.NEWPAYE, m.OLDCONSOMME, m.NEWCONSOMME, m.OLDRO, m.NEWRO, m.OLDREPASCONSO, m.NEWREPASCONSO,
         m.OLDBOURSES, m.NEWBOURSES, m.OLDAIDES, m.NEWAIDES
    from MODIF_PORTEMONNAIE m
    join PORTE_MONNAIE pm on pm.ID = m.PORTE_MONNAIE
    join INDIVIDU i on i.ID = pm.INDIVIDU
    left join SERVICE s on s.ID = pm.SERVICE
    left join SOUS_SERVICE ss on ss.ID = pm.SOUS_SERVICE;

-- R_ACCES_TABLEAU_INDIV reads an end of 00:00 as midnight, the end of the
-- day, everywhere: a slot ending at 00:00 that a division's rule narrows
-- (08:00-00:00 within a whole day) is the slot from 08:00 to the end of the
-- day, no longer dropped for a start that is not before its end.
set term ^ ;
create or alter procedure R_ACCES_TABLEAU_INDIV (SERVICE_ID integer, JOUR integer, INDIVIDU_ID integer)
returns (INDIVIDU integer, PRESTATION integer, DEBUT timestamp, FIN timestamp, LECTEUR integer) as
  declare function EARLIER_END (A time, B time) returns time as
  begin
    if (A = time '00:00:00') then return B;
    if (B = time '00:00:00') then return A;
    return iif(A < B, A, B);
  end

  declare function VALID (S time, E time) returns boolean as
  begin
    return S < E or E = time '00:00:00';
  end

  declare function READERS_MATCH (A integer, B integer) returns boolean as
  begin
    return A = 0 or B = 0 or A = B;
  end

  -- The rules of one owner for a prestation on that weekday, one row per reader.
  declare procedure RULES (PRESTATION_ID integer, JOUR integer, REGROUPEMENT smallint, VALEUR integer,
                           TYPE_ACCES integer)
  returns (S time, E time, L integer) as
  begin
    for select coalesce(cast(a.DEBUT as time), time '00:00:00'), coalesce(cast(a.FIN as time), time '00:00:00'),
               coalesce(al.LECTEUR, 0)
          from ACCES a left join ACCES_LECTEURS al on al.ACCES = a.ID
         where a.PRESTATION = :PRESTATION_ID and a.REGROUPEMENT = :REGROUPEMENT and a.VALEUR = :VALEUR
           and (:TYPE_ACCES is null or a.TYPE_ACCES = :TYPE_ACCES)
           and decode(:JOUR, 1, a.LUNDI, 2, a.MARDI, 3, a.MERCREDI, 4, a.JEUDI, 5, a.VENDREDI, 6, a.SAMEDI,
                      7, a.DIMANCHE) = 1
         order by a.DEBUT, a.ID
          into :S, :E, :L do
      suspend;
  end

  -- Whether an owner has any rule for the prestation, whatever the day.
  declare function HAS_RULES (PRESTATION_ID integer, REGROUPEMENT smallint, VALEUR integer, TYPE_ACCES integer)
  returns boolean as
  begin
    return exists(select 1 from ACCES a
                   where a.PRESTATION = :PRESTATION_ID and a.REGROUPEMENT = :REGROUPEMENT and a.VALEUR = :VALEUR
                     and (:TYPE_ACCES is null or a.TYPE_ACCES = :TYPE_ACCES));
  end

  -- An inherited interval narrowed by the division's rules (when it has any).
  -- (A sub-routine cannot call another: the rules are read and the interval
  -- rules written out here.)
  declare procedure WITH_DIVISION (PRESTATION_ID integer, JOUR integer, DIVISION_ID integer, HAS_DIVISION boolean,
                                   RS time, RE time, RL integer)
  returns (S time, E time, L integer) as
    declare variable DS time;
    declare variable DE time;
    declare variable DL integer;
  begin
    if (not HAS_DIVISION) then
    begin
      S = RS; E = RE; L = RL;
      suspend;
      exit;
    end
    for select coalesce(cast(a.DEBUT as time), time '00:00:00'), coalesce(cast(a.FIN as time), time '00:00:00'),
               coalesce(al.LECTEUR, 0)
          from ACCES a left join ACCES_LECTEURS al on al.ACCES = a.ID
         where a.PRESTATION = :PRESTATION_ID and a.REGROUPEMENT = 2 and a.VALEUR = :DIVISION_ID
           and decode(:JOUR, 1, a.LUNDI, 2, a.MARDI, 3, a.MERCREDI, 4, a.JEUDI, 5, a.VENDREDI, 6, a.SAMEDI,
                      7, a.DIMANCHE) = 1
         order by a.DEBUT, a.ID
          into :DS, :DE, :DL do
    begin
      if (RL = 0 or DL = 0 or RL = DL) then
      begin
        S = iif(RS > DS, RS, DS);
        E = iif(RE = time '00:00:00', DE, iif(DE = time '00:00:00', RE, iif(RE < DE, RE, DE)));
        L = iif(DL <> 0, DL, RL);
        if (S < E or E = time '00:00:00') then suspend;
      end
    end
  end

  declare variable REGIME_ID integer;
  declare variable DIVISION_ID integer;
  declare variable WITH_HERITED smallint;
  declare variable HAS_EXCLUSIVE boolean;
  declare variable HAS_DIVISION boolean;
  declare variable GS time;
  declare variable GE time;
  declare variable GL integer;
  declare variable XS time;
  declare variable XE time;
  declare variable XL integer;
  declare variable RS time;
  declare variable RE time;
  declare variable RL integer;
  declare variable S time;
  declare variable E time;
  declare variable ORIGINE date = date '1899-12-30';
begin
  select REGIME, DIVISION from INDIVIDU where ID = :INDIVIDU_ID into :REGIME_ID, :DIVISION_ID;
  if (row_count = 0) then exit;
  select first 1 ACCESEXCLUSIF_WITHHERITED from PARAMETRES_GENERAUX into :WITH_HERITED;
  WITH_HERITED = coalesce(WITH_HERITED, 0);
  INDIVIDU = INDIVIDU_ID;
  for select ID from PRESTATION where SERVICE = :SERVICE_ID order by ID into :PRESTATION do
  begin
    HAS_EXCLUSIVE = HAS_RULES(PRESTATION, 5, INDIVIDU_ID, 3);
    if (HAS_EXCLUSIVE and WITH_HERITED <> 1) then
    begin
      -- An exclusive rule replaces everything inherited.
      for select S, E, L from RULES(:PRESTATION, :JOUR, 5, :INDIVIDU_ID, 3) into :S, :E, :LECTEUR do
      begin
        DEBUT = ORIGINE + S; FIN = ORIGINE + E;
        suspend;
      end
    end
    else if (HAS_RULES(PRESTATION, 3, REGIME_ID, null)) then
    begin
      -- Without a regime rule nothing is inherited, whatever the division allows.
      HAS_DIVISION = HAS_RULES(PRESTATION, 2, DIVISION_ID, null);
      for select S, E, L from RULES(:PRESTATION, :JOUR, 3, :REGIME_ID, null) into :GS, :GE, :GL do
      begin
        if (HAS_EXCLUSIVE) then
        begin
          for select S, E, L from RULES(:PRESTATION, :JOUR, 5, :INDIVIDU_ID, 3) into :XS, :XE, :XL do
          begin
            if (READERS_MATCH(GL, XL)) then
            begin
              RS = iif(GS > XS, GS, XS);
              RE = EARLIER_END(XE, GE);
              RL = iif(XL <> 0, XL, GL);
              if (VALID(RS, RE)) then
                for select S, E, L from WITH_DIVISION(:PRESTATION, :JOUR, :DIVISION_ID, :HAS_DIVISION, :RS, :RE, :RL)
                    into :S, :E, :LECTEUR do
                begin
                  DEBUT = ORIGINE + S; FIN = ORIGINE + E;
                  suspend;
                end
            end
          end
        end
        else
          for select S, E, L from WITH_DIVISION(:PRESTATION, :JOUR, :DIVISION_ID, :HAS_DIVISION, :GS, :GE, :GL)
              into :S, :E, :LECTEUR do
          begin
            DEBUT = ORIGINE + S; FIN = ORIGINE + E;
            suspend;
          end
      end
    end
    -- The individual's own allowed rules come on top, exclusive or not.
    for select S, E, L from RULES(:PRESTATION, :JOUR, 5, :INDIVIDU_ID, 2) into :S, :E, :LECTEUR do
    begin
      DEBUT = ORIGINE + S; FIN = ORIGINE + E;
      suspend;
    end
  end
end^

set term ; ^

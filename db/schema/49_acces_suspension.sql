-- The theoretical access slots of every individual on one day, less those a
-- suspension of that date takes away: the missing-meals list joins them to
-- the meals' hours.
--
-- R_ACCES_SUSPENSION(service, weekday 1 Monday .. 7 Sunday, date) gives one
-- row per individual and slot of R_ACCES_TABLEAU_INDIV. A suspension covers
-- the individual when it is his own (owner 5), his division's (2) or his
-- regime's (3), of the service or of all services (6, or left empty), its
-- first and last days around the date (an empty one is open), and not
-- switched off for him (SUSPENSION_INACTIF). Without hours it takes the whole
-- day; with hours, every slot they overlap (an end left empty or before the
-- start runs to the end of the day, as the access decision reads it).
-- An end of the day (00:00) is given as 23:59:59.9999 so that "FIN after the
-- meal's start" holds.

set term ^ ;

create or alter procedure R_ACCES_SUSPENSION (SERVICE_ID integer, JOUR integer, DATE_JOUR date)
returns (INDIVIDU integer, DEBUT timestamp, FIN timestamp) as
  declare variable ID integer;
  declare variable DIVISION_ID integer;
  declare variable REGIME_ID integer;
  declare variable FIN_JOUR timestamp = timestamp '1899-12-30 23:59:59.9999';
begin
  for select ID, coalesce(DIVISION, 0), coalesce(REGIME, 0) from INDIVIDU order by ID
      into :ID, :DIVISION_ID, :REGIME_ID do
  begin
    INDIVIDU = ID;
    for select DEBUT, FIN from R_ACCES_TABLEAU_INDIV(:SERVICE_ID, :JOUR, :ID) into :DEBUT, :FIN do
    begin
      if (cast(FIN as time) = time '00:00:00') then FIN = FIN_JOUR;
      if (not exists(
            select 1 from SUSPENSION s
             where ((s.REGROUPEMENT = 5 and s.VALEUR = :ID) or (s.REGROUPEMENT = 2 and s.VALEUR = :DIVISION_ID)
                    or (s.REGROUPEMENT = 3 and s.VALEUR = :REGIME_ID))
               and coalesce(s.SERVICE, 6) in (:SERVICE_ID, 6)
               and (s.DEBUT is null or s.DEBUT <= :DATE_JOUR) and (s.FIN is null or s.FIN >= :DATE_JOUR)
               and not exists(select 1 from SUSPENSION_INACTIF si where si.SUSPENSION = s.ID and si.INDIVIDU = :ID)
               and (s.HEURE_DEBUT is null
                    or (cast(s.HEURE_DEBUT as time) < cast(:FIN as time)
                        and (s.HEURE_FIN is null or cast(s.HEURE_FIN as time) <= cast(s.HEURE_DEBUT as time)
                             or cast(s.HEURE_FIN as time) > cast(:DEBUT as time)))))) then
        suspend;
    end
  end
end^

set term ; ^

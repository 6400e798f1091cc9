-- The absences at meals.
--
-- ABSENCES keeps the access decisions the absence reports asked of the
-- decision engine, one row per day, prestation and individual: ETAT 1 the
-- individual was allowed and did not come (absent), 0 he was not expected.
-- The Pronote export sends the rows of ETAT 1 whose PRONOTE_ETAT is null or
-- 0 and marks them (PRONOTE_ID from the generator PRONOTE_ID, PRONOTE_ETAT 1).
-- PRONOTE_ELEVE links a Pronote pupil (ID) to his individual (ID_VRK); the
-- imports fill it. Both are created only when missing: older databases have
-- them already.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from rdb$relations where rdb$relation_name = 'ABSENCES')) then
    execute statement 'create table ABSENCES (
      INDIVIDU      integer not null,
      JOUR          timestamp not null,
      PRESTATION    integer not null,
      ETAT          smallint,
      PRONOTE_ID    integer,
      PRONOTE_ETAT  smallint,
      constraint UQ_ABSENCES unique (JOUR, PRESTATION, INDIVIDU),
      constraint FK_ABSENCES_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade,
      constraint FK_ABSENCES_PRESTATION foreign key (PRESTATION) references PRESTATION (ID) on delete cascade)';
  if (not exists(select 1 from rdb$relations where rdb$relation_name = 'PRONOTE_ELEVE')) then
    execute statement 'create table PRONOTE_ELEVE (
      ID      integer not null primary key,
      ID_VRK  integer,
      constraint UQ_PRONOTE_ELEVE_ID_VRK unique (ID_VRK),
      constraint FK_PRONOTE_ELEVE_INDIVIDU foreign key (ID_VRK) references INDIVIDU (ID) on delete cascade)';
  if (not exists(select 1 from rdb$generators where rdb$generator_name = 'PRONOTE_ID')) then
    execute statement 'create generator PRONOTE_ID';
end^

-- Every individual's theoretical access slots on a weekday (1 Monday .. 7
-- Sunday), no suspension applied: the rows of R_ACCES_TABLEAU_INDIV. An end
-- of the day (00:00) is given as 23:59:59.9999, as R_ACCES_SUSPENSION does.
create or alter procedure R_ACCES_TABLEAU (SERVICE_ID integer, JOUR integer)
returns (INDIVIDU integer, DEBUT timestamp, FIN timestamp) as
  declare variable ID integer;
  declare variable FIN_JOUR timestamp = timestamp '1899-12-30 23:59:59.9999';
begin
  for select ID from INDIVIDU order by ID into :ID do
  begin
    INDIVIDU = ID;
    for select DEBUT, FIN from R_ACCES_TABLEAU_INDIV(:SERVICE_ID, :JOUR, :ID) into :DEBUT, :FIN do
    begin
      if (cast(FIN as time) = time '00:00:00') then FIN = FIN_JOUR;
      suspend;
    end
  end
end^

-- The meal absences of a period: for each day and each meal 1 to 4, every
-- individual whose slot of that day (R_ACCES_SUSPENSION) overlaps the meal's
-- hours and who has no accepted or forced passage of the service that day
-- for that meal. JOUR_DEBUT is the weekday of the first day.
create or alter procedure R_ABSENCE_REPAS (SERVICE_ID integer, DEBUT date, FIN date, JOUR_DEBUT integer)
returns (INDIVIDU integer, JOUR date, REPAS integer) as
  declare variable W integer;
begin
  if (DEBUT is null or FIN is null) then exit;
  JOUR = DEBUT;
  while (JOUR <= FIN) do
  begin
    W = mod(JOUR_DEBUT - 1 + (JOUR - DEBUT), 7) + 1;
    for select distinct a.INDIVIDU, r.ID
          from R_ACCES_SUSPENSION(:SERVICE_ID, :W, :JOUR) a
          join REPAS r on r.ID between 1 and 4 and a.DEBUT < r.HEURE_FIN and a.FIN > r.HEURE_DEBUT
         where not exists(select 1 from PASSAGE p
                           where p.INDIVIDU = a.INDIVIDU and p.JOUR = :JOUR and p.SERVICE = :SERVICE_ID
                             and p.IDREPAS = r.ID and (p.REFUS = 0 or p.FORCED = 1))
         order by 1, 2
          into :INDIVIDU, :REPAS do
      suspend;
    JOUR = JOUR + 1;
  end
end^

-- The runs of consecutive absences at one meal: the absences of
-- R_ABSENCE_REPAS for that meal, per individual in day order; a day on which
-- he was not expected neither counts nor breaks a run, an accepted or forced
-- passage at that meal ends it. One row per run, with its first and last
-- days and its number of absences.
create or alter procedure R_ABSENCE_LONGUE (SERVICE_ID integer, DEBUT date, FIN date, JOUR_DEBUT integer,
                                            REPAS_ID integer)
returns (INDIVIDU integer, DEBUT_ABSENCE date, FIN_ABSENCE date, NBABSENCE integer) as
  declare variable I integer;
  declare variable D date;
begin
  INDIVIDU = null;
  NBABSENCE = 0;
  for select INDIVIDU, JOUR from R_ABSENCE_REPAS(:SERVICE_ID, :DEBUT, :FIN, :JOUR_DEBUT)
       where REPAS = :REPAS_ID order by INDIVIDU, JOUR
        into :I, :D do
  begin
    if (INDIVIDU is not null and (I <> INDIVIDU or exists(
          select 1 from PASSAGE p
           where p.INDIVIDU = :INDIVIDU and p.SERVICE = :SERVICE_ID and p.IDREPAS = :REPAS_ID
             and (p.REFUS = 0 or p.FORCED = 1) and p.JOUR > :FIN_ABSENCE and p.JOUR < :D))) then
    begin
      suspend;
      NBABSENCE = 0;
    end
    if (NBABSENCE = 0) then DEBUT_ABSENCE = D;
    INDIVIDU = I;
    FIN_ABSENCE = D;
    NBABSENCE = NBABSENCE + 1;
  end
  if (NBABSENCE > 0) then suspend;
end^

set term ; ^

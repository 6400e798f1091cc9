-- The Pronote link's settings and the college aid extraction.
--
-- PRONOTE_PARAMS holds one row (ID 1): the last day exported, the last pupil
-- file imported, the absences file (empty: the install folder's
-- client/pronote/AES_MVT.dbf) and the noon and evening prestations of the
-- export. Created only when missing: older databases have it already.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from rdb$relations where rdb$relation_name = 'PRONOTE_PARAMS')) then
    execute statement 'create table PRONOTE_PARAMS (
      ID                      integer not null primary key,
      DATE_HEURE_LAST_EXPORT  timestamp,
      FILENAME_TOIMPORT       varchar(300),
      FILENAME_TOEXPORT       varchar(300),
      PRESTATION_MIDI         integer,
      PRESTATION_SOIR         integer)';
end^

-- The aid per meal of each individual who took meals in the period: his
-- tranche's aid per ticket meal (QUOTIENT_FAMILIAL_DISPLAY_AIDE.AIDE_TICKET,
-- the current year's tranches) and the number of his accepted or forced
-- restaurant passages (service 1) at lunch or dinner (meals 2 and 4) from
-- DEBUT to FIN, both days included. Only the rows where both are above 0.
-- ELENOET is the individual's badge.
create or alter procedure EXTRACT_ARS (DEBUT date, FIN date)
returns (INDIV_ID integer, NOM varchar(100), PRENOM varchar(100), ELENOET varchar(20),
         ARS_AMOUNT numeric(15,2), REGIME_NAME varchar(100), NB_PASSAGE integer) as
begin
  for select i.ID, i.NOM, i.PRENOM, cast(i.BADGE as varchar(20)), a.AIDE_TICKET, r.DESIGNATION, count(p.ID)
        from INDIVIDU i
        join QUOTIENT_FAMILIAL_DISPLAY_AIDE a on a.ID = i.QUOTIENT_FAMILIAL
        join PASSAGE p on p.INDIVIDU = i.ID
        left join REGIME r on r.ID = i.REGIME
       where p.SERVICE = 1 and (p.REFUS = 0 or p.FORCED = 1) and p.IDREPAS in (2, 4)
         and p.JOUR >= :DEBUT and p.JOUR < dateadd(1 day to :FIN)
         and a.AIDE_TICKET > 0
       group by i.ID, i.NOM, i.PRENOM, i.BADGE, a.AIDE_TICKET, r.DESIGNATION
       order by i.NOM, i.PRENOM, i.ID
        into :INDIV_ID, :NOM, :PRENOM, :ELENOET, :ARS_AMOUNT, :REGIME_NAME, :NB_PASSAGE do
    suspend;
end^
set term ; ^

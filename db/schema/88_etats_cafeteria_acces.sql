-- What the cafeteria, common-room and access reports read.
--
-- RETARD_TICKET: the late arrivals with their minutes and their reason, one
-- row per late ticket; created only when missing (older databases have it).
set term ^ ;
execute block as
begin
  if (not exists(select 1 from rdb$relations where rdb$relation_name = 'RETARD_TICKET')) then
    execute statement 'create table RETARD_TICKET (
      INDIVIDU        integer,
      JOURHEURE       timestamp,
      RETARD_MINUTES  integer,
      MOTIF           varchar(100),
      constraint FK_RETARD_TICKET_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade)';
end^

-- The articles sold by a service (5 the cafeteria, 9 the common room): one
-- row per article line of an accepted or forced passage, with the passage's
-- individual, meal, day and hour; the family's designation ('Forfait' for
-- the admission fee, family 99); the article; the quantity; the quantity
-- times the unit price.
create or alter procedure R_PASSAGE_CAFETERIA (SERVICE_ID integer)
returns (INDIVIDU integer, REPAS integer, FAMILLE varchar(50), ARTICLE varchar(50), NOMBRE integer,
         MONTANT numeric(15,2), JOUR date, HEURE timestamp) as
begin
  for select p.INDIVIDU, p.IDREPAS,
             iif(d.FAMILLEARTICLE = 99, 'Forfait', f.DESIGNATION),
             d.DESIGNATIONARTICLE, d.QUANTITE, coalesce(d.QUANTITE, 0) * coalesce(d.PRIXUNITAIRE, 0),
             p.JOUR, p.HEURE
        from PASSAGE p
        join CFDETAIL d on d.IDPASSAGE = p.ID
        left join FAMILLE_ARTICLE f on f.ID = d.FAMILLEARTICLE
       where p.SERVICE = :SERVICE_ID and (p.REFUS = 0 or p.REFUS is null or p.FORCED = 1)
       order by p.JOUR, p.HEURE, p.ID, d.ID
        into :INDIVIDU, :REPAS, :FAMILLE, :ARTICLE, :NOMBRE, :MONTANT, :JOUR, :HEURE do
    suspend;
end^

-- The accepted or forced passages of a service from DEBUT to FIN, per
-- individual, day and prestation in time order, alternately an entry
-- (ENTER 1) and an exit (ENTER 0): the first passage of the day for the
-- prestation is an entry, the second an exit, the third an entry… An exit's
-- TEMPS is the minutes since the entry before it, an entry's 0 (an entry
-- left without exit counts 0). The reader's own entry/exit setting plays no
-- part.
create or alter procedure TIMEACCES_JOURS_SERVICE (DEBUT date, FIN date, SERVICE_ID integer)
returns (INDIVIDU integer, HEURE timestamp, JOUR date, TEMPS integer, ENTER smallint, PRESTATION integer,
         LECTEUR integer) as
  declare variable I_PREC integer;
  declare variable J_PREC date;
  declare variable P_PREC integer;
  declare variable H_ENTREE timestamp;
begin
  for select p.INDIVIDU, p.HEURE, p.JOUR, p.PRESTATION, p.LECTEUR
        from PASSAGE p
       where p.SERVICE = :SERVICE_ID and p.JOUR between :DEBUT and :FIN
         and (p.REFUS = 0 or p.REFUS is null or p.FORCED = 1) and p.INDIVIDU is not null
       order by p.INDIVIDU, p.JOUR, p.PRESTATION, p.HEURE, p.ID
        into :INDIVIDU, :HEURE, :JOUR, :PRESTATION, :LECTEUR do
  begin
    if (I_PREC is distinct from INDIVIDU or J_PREC is distinct from JOUR or P_PREC is distinct from PRESTATION) then
      ENTER = 1;
    else
      ENTER = iif(ENTER = 1, 0, 1);
    if (ENTER = 1) then
    begin
      TEMPS = 0;
      H_ENTREE = HEURE;
    end
    else
      TEMPS = datediff(minute from H_ENTREE to HEURE);
    I_PREC = INDIVIDU;
    J_PREC = JOUR;
    P_PREC = PRESTATION;
    suspend;
  end
end^

-- The individuals' slots of one prestation on a weekday (1 Monday .. 7
-- Sunday): the rows of R_ACCES_TABLEAU_INDIV of the prestation's service
-- that name that prestation.
create or alter procedure R_ACCES_TABLEAU_PRESTATION (PRESTATION_ID integer, JOUR integer)
returns (INDIVIDU integer, DEBUT timestamp, FIN timestamp) as
  declare variable SERVICE_ID integer;
  declare variable ID integer;
begin
  select SERVICE from PRESTATION where ID = :PRESTATION_ID into :SERVICE_ID;
  if (SERVICE_ID is null) then exit;
  for select ID from INDIVIDU order by ID into :ID do
    for select INDIVIDU, DEBUT, FIN from R_ACCES_TABLEAU_INDIV(:SERVICE_ID, :JOUR, :ID)
         where PRESTATION = :PRESTATION_ID
          into :INDIVIDU, :DEBUT, :FIN do
      suspend;
end^
set term ; ^

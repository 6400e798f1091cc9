-- The OGIL link's reference lists, the family-quotient tranche of an
-- individual as his registrations give it, and the current year's tranches
-- as the lists and letters show them.

-- Justification types: the frames hang their rules on the position of a
-- type in the list, which ORDRE fixes (then CODE). The rows are the
-- installation's own.
create table OGIL_TYPE_JUST_QF (
  CODE     varchar(15) not null primary key,
  LIBELLE  varchar(100),
  ORDRE    smallint
);

create table OGIL_STATUT (
  STATUT   varchar(10) not null primary key,
  LIBELLE  varchar(100)
);

set term ^ ;

-- The flat-rate tranche: his registration of the current year and quarter
-- (the highest id), else his own. The ticket tranche: among those
-- registrations, the one whose ticket start date is the latest not after
-- today, else the highest id; without registration, the flat-rate tranche
-- and no date.
create procedure GET_TRANCHE_OGILINDIVIDU (INDIVIDU_ID integer)
  returns (QFID_FORFAIT integer, QFID_TICKET integer, DATE_DEBUT_TICKET date) as
  declare variable AN integer;
  declare variable TRIMCOUR integer;
  declare variable TROUVE integer;
begin
  select first 1 ANNEECOURANTE, TRIMESTRECOURANT from PARAMETRES_GENERAUX into :AN, :TRIMCOUR;
  QFID_FORFAIT = null;
  TROUVE = 0;
  for select first 1 QUOTIENT_FAMILIAL_ID from OGIL_INDIVIDU
      where INDIVIDU = :INDIVIDU_ID and ANNEE = :AN and TRIMESTRE = :TRIMCOUR
      order by ID desc
      into :QFID_FORFAIT do
    TROUVE = 1;
  if (TROUVE = 0) then
    select QUOTIENT_FAMILIAL from INDIVIDU where ID = :INDIVIDU_ID into :QFID_FORFAIT;

  QFID_TICKET = null;
  DATE_DEBUT_TICKET = null;
  TROUVE = 0;
  for select first 1 QUOTIENT_FAMILIAL_ID, DATE_DEBUT_TICKET from OGIL_INDIVIDU
      where INDIVIDU = :INDIVIDU_ID and ANNEE = :AN and TRIMESTRE = :TRIMCOUR
        and DATE_DEBUT_TICKET is not null and DATE_DEBUT_TICKET <= current_date
      order by DATE_DEBUT_TICKET desc, ID desc
      into :QFID_TICKET, :DATE_DEBUT_TICKET do
    TROUVE = 1;
  if (TROUVE = 0) then
    for select first 1 QUOTIENT_FAMILIAL_ID, DATE_DEBUT_TICKET from OGIL_INDIVIDU
        where INDIVIDU = :INDIVIDU_ID and ANNEE = :AN and TRIMESTRE = :TRIMCOUR
        order by ID desc
        into :QFID_TICKET, :DATE_DEBUT_TICKET do
      TROUVE = 1;
  if (TROUVE = 0) then
  begin
    QFID_TICKET = QFID_FORFAIT;
    DATE_DEBUT_TICKET = null;
  end
  suspend;
end^

-- The tranche his registrations give; an individual registered this year
-- takes it as his own.
create procedure UPDATE_TRANCHE_INDIVIDU (INDIVIDU_ID integer) returns (QFID integer) as
  declare variable AN integer;
begin
  select first 1 ANNEECOURANTE from PARAMETRES_GENERAUX into :AN;
  select QFID_FORFAIT from GET_TRANCHE_OGILINDIVIDU(:INDIVIDU_ID) into :QFID;
  if (exists(select 1 from OGIL_INDIVIDU where INDIVIDU = :INDIVIDU_ID and ANNEE = :AN)) then
    update INDIVIDU set QUOTIENT_FAMILIAL = :QFID
      where ID = :INDIVIDU_ID and QUOTIENT_FAMILIAL is distinct from :QFID;
  suspend;
end^

-- His registration of that year with the latest quarter, then ticket start
-- date, then id; 0 when he has none.
create procedure OGIL_GET_LAST_TRANCHE_ID (INDIVIDU_ID integer, AN integer) returns (OGIL_ID integer) as
begin
  OGIL_ID = 0;
  for select first 1 ID from OGIL_INDIVIDU
      where INDIVIDU = :INDIVIDU_ID and ANNEE = :AN
      order by TRIMESTRE desc nulls last, DATE_DEBUT_TICKET desc nulls last, ID desc
      into :OGIL_ID do
    OGIL_ID = coalesce(OGIL_ID, 0);
  suspend;
end^

set term ; ^

-- The current year's tranches as the lists show them.
create view QUOTIENT_FAMILIAL_DISPLAY (ID, TRANCHE, DESIGNATION, DISPLAY_NOMONTANT, DISPLAY) as
  select qf.ID, qf.TRANCHE, qf.DESIGNATION, qf.DESIGNATION,
         coalesce(qf.DESIGNATION, '') || ' (forfait ' || coalesce(qf.MONTANT, 0) || ' / ticket '
           || coalesce(qf.MONTANT_TICKET, 0) || ')'
  from QUOTIENT_FAMILIAL qf
  where qf.ANNEE = (select first 1 ANNEECOURANTE from PARAMETRES_GENERAUX);

-- The current year's tranches with the aid each gives against its base row
-- (0 for ordinary pupils, 100 for collège pupils), never below 0.
create view QUOTIENT_FAMILIAL_DISPLAY_AIDE (ID, DESIGNATION, MONTANT, MONTANT_TICKET, AIDE_FORFAIT, AIDE_TICKET) as
  select qf.ID, qf.DESIGNATION, qf.MONTANT, qf.MONTANT_TICKET,
         cast(maxvalue(0, coalesce(b.MONTANT, 0) - coalesce(qf.MONTANT, 0)) as numeric(15,2)),
         cast(maxvalue(0, coalesce(b.MONTANT_TICKET, 0) - coalesce(qf.MONTANT_TICKET, 0)) as numeric(15,2))
  from QUOTIENT_FAMILIAL qf
  left join QUOTIENT_FAMILIAL b on b.ANNEE = qf.ANNEE and b.ID = iif(qf.ID >= 100, 100, 0)
  where qf.ANNEE = (select first 1 ANNEECOURANTE from PARAMETRES_GENERAUX);

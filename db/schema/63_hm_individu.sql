-- The history of changes to individuals: one row per change of a badge
-- number, written by the database when an individual is updated (past the
-- trigger bypass, like every user trigger). The badge transfers report
-- reads it through R_MODIFICATION_INDIVIDU, with the individual's names and
-- designations as they are now.

create table HM_INDIVIDU (
  ID          integer not null primary key,
  INDIVIDU    integer,
  DATE_MODIF  timestamp,
  FIELD       varchar(31),
  OLD_VALUE   varchar(100),
  NEW_VALUE   varchar(100)
);
create generator HM_INDIVIDU;
create index IDX_HM_INDIVIDU_DATE on HM_INDIVIDU (DATE_MODIF);

set term ^ ;

create trigger INDIVIDU_HM_BADGE for INDIVIDU after update position 10 as
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  if (old.BADGE is distinct from new.BADGE) then
    insert into HM_INDIVIDU (ID, INDIVIDU, DATE_MODIF, FIELD, OLD_VALUE, NEW_VALUE)
      values (gen_id(HM_INDIVIDU, 1), new.ID, current_timestamp, 'BADGE', old.BADGE, new.BADGE);
end^

set term ; ^

create view R_MODIFICATION_INDIVIDU (BADGE, NOM, PRENOM, ETABLISSEMENT, DIVISION, REGIME, STATUT, DATE_MODIF, FIELD,
  OLD_VALUE, NEW_VALUE) as
select i.BADGE, i.NOM, i.PRENOM, e.CODE, d.DESIGNATION, r.DESIGNATION, s.DESIGNATION, h.DATE_MODIF, h.FIELD,
       h.OLD_VALUE, h.NEW_VALUE
  from HM_INDIVIDU h
  join INDIVIDU i on i.ID = h.INDIVIDU
  left join ETABLISSEMENT e on e.ID = i.ETABLISSEMENT
  left join DIVISION d on d.ID = i.DIVISION
  left join REGIME r on r.ID = i.REGIME
  left join STATUT s on s.ID = i.STATUT;

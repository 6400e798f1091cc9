-- The bank codes (the 5-digit bank code of a RIB and the bank's name), read
-- by the bank-code lookup of the bank organisations editor and by the
-- SIECLE guardian import. An installation loads its content (README).
create table CODE_BANQUE (
  ID           integer not null primary key,
  DESIGNATION  varchar(100)
);
create index IDX_CODE_BANQUE_DESIGNATION on CODE_BANQUE (DESIGNATION);

-- The zones of the door-access readers: a reader of the access service
-- belongs to one zone (LECTEUR.ZONE).
create table ZONE (
  ID           integer not null primary key,
  DESIGNATION  varchar(50)
);
create generator ZONE;
alter table LECTEUR add ZONE integer;

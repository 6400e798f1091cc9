-- The badge validation tables: the site numbers badge texts may carry, the
-- technical badges and their functions, and the banned badge ranges.

-- Site numbers as written in the first five characters of badge texts; the
-- badge parser reads the first 16 rows, as text.
create table SITES (
  ID  varchar(5)
);

-- The functions a technical badge can have (PASSAGE.FCT_BADGE); 2 lets the
-- holder through.
create table FONCTION_BADGES_TECH (
  ID           integer not null primary key,
  DESIGNATION  varchar(50)
);

-- Technical badges: index NUM of the technical band of badge numbers gives
-- the function FONCTION; ACTIF 0 refuses the badge ("Badge inactif").
create table BADGES_TECH (
  NUM       integer,
  FONCTION  integer,
  ACTIF     smallint
);

-- Banned badge number ranges (DEBUT to FIN, both included). A database
-- without this table (or without DEBUT) has no banned ranges.
create table BADGE_INTERDIT (
  DEBUT  integer,
  FIN    integer
);

-- A new database starts with the built-in mapping of the technical band, so
-- that its technical badges behave the same with or without these rows.
insert into BADGES_TECH (NUM, FONCTION, ACTIF) values (0, 2, 1);
insert into BADGES_TECH (NUM, FONCTION, ACTIF) values (1, 7, 1);
insert into BADGES_TECH (NUM, FONCTION, ACTIF) values (2, 3, 1);
insert into BADGES_TECH (NUM, FONCTION, ACTIF) values (3, 4, 1);
insert into BADGES_TECH (NUM, FONCTION, ACTIF) values (4, 5, 1);
insert into BADGES_TECH (NUM, FONCTION, ACTIF) values (5, 6, 1);
insert into BADGES_TECH (NUM, FONCTION, ACTIF) values (6, 9, 1);
insert into BADGES_TECH (NUM, FONCTION, ACTIF) values (7, 10, 1);

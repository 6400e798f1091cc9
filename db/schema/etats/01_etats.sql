-- Etats.gdb: the archive of printed reports, beside the main database (no
-- reference across databases). ETATS holds one key per report designation,
-- whatever its case: its archive switch and the number of its last copy.
create table ETATS (
  DESIGNATION  varchar(60),
  IS_ARCHIVE   smallint,
  LASTNUM      integer
);
create unique index ETATS_DESIGNATION_UNIQUE on ETATS computed by (upper(DESIGNATION));

-- One row per archived copy: the prepared pages in the program's prepared
-- format, numbered within their designation.
create table ARCHIVE_ETATS (
  ID           integer not null primary key,
  DESIGNATION  varchar(60),
  JOUR         timestamp,
  NUM          integer,
  ETAT         blob sub_type binary
);
create index ARCHIVE_ETATS_JOUR on ARCHIVE_ETATS (JOUR);
create index ARCHIVE_ETATS_DESIGNATION on ARCHIVE_ETATS (DESIGNATION);

create generator ARCHIVE_ETATS;

-- courriers.gdb: the archive of the letters printed, written as PDF or
-- mailed, beside the main database (no reference across databases). One row
-- per letter: the individual's name at archiving time, the model's
-- designation, the merged letter (LETTRE: its RTF; WORDFILE: a Word
-- document when ISWORDFILE = 1, a PDF file when 2) and the address it was
-- mailed to, or "Erreur envoi à " + the address when the send failed.
create table ARCHIVE_COURRIER (
  ID          integer not null primary key,
  INDIVIDU    integer,
  NOM         varchar(50),
  PRENOM      varchar(50),
  JOUR        timestamp,
  NOM_LETTRE  varchar(50),
  LETTRE      blob sub_type text,
  MAIL        varchar(200),
  WORDFILE    blob sub_type binary,
  ISWORDFILE  smallint
);
create index ARCHIVE_COURRIER_INDIVIDU on ARCHIVE_COURRIER (INDIVIDU);
create index ARCHIVE_COURRIER_JOUR on ARCHIVE_COURRIER (JOUR);

create generator ARCHIVE_COURRIER;

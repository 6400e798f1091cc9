-- The accepted column titles of the youth-card files: one row per title a
-- field ("nom", "prenom", "badge", "dossier") of a file type ("CJ2017",
-- the Occitanie file from 2017) accepts. Read by the youth-card readers,
-- kept by hand; a new database has it empty (the readers' own titles then
-- apply).
create table CORRESPONDANCE_COLUMN (
  FIELD_NAME      varchar(60),
  ID_TYPE_FILE    varchar(30),
  COLUMN_LIBELLE  varchar(200)
);

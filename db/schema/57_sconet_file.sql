-- The column titles of the SIECLE pupil export: one row per title a field of
-- the pupil import accepts (several rows may name one field). The import
-- reads the rows, sets IS_THE_COL to 1 for the titles found in the last file
-- read, and the column-title editor lets the user add or correct titles.
-- A new database has the table empty: the field names themselves are then
-- the titles looked for.
create table SCONET_FILE (
  FIELDNAME   varchar(60),
  COL_TITLE   varchar(60),
  IS_THE_COL  smallint
);

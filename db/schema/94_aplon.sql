-- The Aplon import: the regime codes met in its files (REGIME.REGIME_APLON
-- names one of them) and the column titles of the imports' files. A
-- database an older program upgraded may have them already.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'REGIME_APLON')) then
    execute statement 'create table REGIME_APLON (
      IDENT        varchar(20) not null primary key,
      DESIGNATION  varchar(30),
      INFILE       smallint)';
  if (not exists(select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'IMPORT_COLONNE')) then
    execute statement 'create table IMPORT_COLONNE (
      IMPORT_NOM   varchar(20),
      FIELDNAME    varchar(60),
      COL_TITLE    varchar(60),
      IS_THE_COL   smallint)';
end^
set term ; ^

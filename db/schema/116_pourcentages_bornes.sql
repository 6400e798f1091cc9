-- Every percentage the program stores lies from 0 to 100: a reduction, an
-- aid or a quotient above 100 % deducted more than the bill and paid the
-- family the rest. The rates of PARAM_BOURSES (amounts) and BOURSE_INDIV.TAUX
-- (a class) are no percentages and stay free.
--
-- Firebird checks a constraint added to a table on the rows written after,
-- never on those it holds: a row already outside stays as it is, and each
-- later write of it is refused until its percentage is brought back within
-- the bounds. The program lists such rows in its log after the upgrade and
-- its editors show them for correction. A column an older database lacks
-- is left without its check; a check already there is kept.
set term ^ ;
execute block as
  declare variable nom varchar(31);
  declare variable tab varchar(31);
  declare variable col varchar(31);
begin
  for select NOM, TAB, COL from (
        select 'CHK_BOURSES_DEF_REDUCTION' as NOM, 'BOURSES_DEF' as TAB, 'REDUCTION' as COL from RDB$DATABASE
        union all select 'CHK_AIDES_POURCENT', 'AIDES', 'POURCENT' from RDB$DATABASE
        union all select 'CHK_BOURSE_INDIV_QUOTIENT1', 'BOURSE_INDIV', 'QUOTIENT1' from RDB$DATABASE
        union all select 'CHK_BOURSE_INDIV_QUOTIENT2', 'BOURSE_INDIV', 'QUOTIENT2' from RDB$DATABASE
        union all select 'CHK_BOURSE_INDIV_QUOTIENT3', 'BOURSE_INDIV', 'QUOTIENT3' from RDB$DATABASE
        union all select 'CHK_BOURSE_INDIV_QUOTIENT4', 'BOURSE_INDIV', 'QUOTIENT4' from RDB$DATABASE
        union all select 'CHK_REGIME_TAUX_TVA', 'REGIME', 'TAUX_TVA' from RDB$DATABASE
        union all select 'CHK_TAUX_TVA_TAUX', 'TAUX_TVA', 'TAUX' from RDB$DATABASE
        union all select 'CHK_TARIFS_CAFETERIA_TAUX', 'TARIFS_CAFETERIA', 'TAUX' from RDB$DATABASE
        union all select 'CHK_RESPONSABLE_PRELEV_TAUX', 'RESPONSABLE', 'PRELEVEMENT_TAUX_POURCENT' from RDB$DATABASE)
      into :nom, :tab, :col do
  begin
    if (exists(select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :tab and RDB$FIELD_NAME = :col)
        and not exists(select 1 from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = :nom)) then
      execute statement 'alter table ' || tab || ' add constraint ' || nom || ' check (' || col || ' is null or ' ||
                        col || ' between 0 and 100)';
  end
end^
set term ; ^

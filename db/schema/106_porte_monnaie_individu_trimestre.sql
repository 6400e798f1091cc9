-- The decision reads the individual's wallets of one quarter (ticket, flat
-- rate and the scholarships paid on no service) at every passage: through
-- the INDIVIDU index the server walked every wallet he ever had (three or
-- more a quarter, year after year). This index takes it to the quarter's
-- few. Made only when missing: a database upgraded again keeps the one it
-- has.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IDX_PORTE_MONNAIE_INDIV_TRIM')) then
    execute statement 'create index IDX_PORTE_MONNAIE_INDIV_TRIM on PORTE_MONNAIE (INDIVIDU, ANNEE, TRIMESTRE)';
end^
set term ; ^

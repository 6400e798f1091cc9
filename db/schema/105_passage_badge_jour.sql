-- The catch-up import looks for a passage already recorded by badge,
-- prestation and moment (a pocket terminal's file imported twice): by badge
-- the server walked every passage of the day range. The index takes it to
-- the badge's few rows of those days. Made only when missing: a database
-- upgraded again keeps the one it has.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IDX_PASSAGE_BADGE_JOUR')) then
    execute statement 'create index IDX_PASSAGE_BADGE_JOUR on PASSAGE (BADGE, JOUR)';
end^
set term ; ^

-- The access decision finds an individual by his badge or by his temporary
-- badge in one statement: with the temporary badge indexed as the badge is,
-- that condition no longer reads every individual at each passage.
create index IDX_INDIVIDU_BADGE_TEMPO on INDIVIDU (BADGE_TEMPO);

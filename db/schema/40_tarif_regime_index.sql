-- The balances engine prices an individual from the tariffs of his regime at
-- every passage: without an index on the regime, each of those reads went
-- through every tariff of the school and joined each to its prestation.
create index IDX_TARIF_REGIME on TARIF (REGIME);

-- The VAT of a passage recorded by hand at a rate of TAUX_TVA: the rate and
-- the amount before tax, the passage's MONTANT holding the amount with tax.
-- Inserted without a column list: these three columns, in this order. The
-- row goes with its passage.

create table TVA_PASSAGE (
  PASSAGE     integer not null,
  TAUX_TVA    numeric(5,2),
  MONTANT_HT  numeric(15,2),
  constraint FK_TVA_PASSAGE_PASSAGE foreign key (PASSAGE) references PASSAGE (ID) on delete cascade
);
create index TVA_PASSAGE_PASSAGE on TVA_PASSAGE (PASSAGE);

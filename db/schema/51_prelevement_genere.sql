-- The direct debits that are not worked out from a balance (the ticket's
-- meals eaten over a period, the regime's fixed amount of a quarter): one row
-- per wallet debited, with the period or quarter it covers. A later run skips
-- a wallet already debited for an overlapping period or the same quarter;
-- deleting the debit receipt frees the wallet again.
-- MODE_CALCUL: 1 meals eaten ("Consommés", DEBUT and FIN), 2 flat rate at the
-- regime's amount, 3 ticket at the regime's amount (ANNEE and TRIMESTRE).
create table PRELEVEMENT_GENERE (
  ID             integer not null primary key,
  PORTE_MONNAIE  integer not null,
  FINANCES       integer not null,
  MODE_CALCUL    smallint not null,
  ANNEE          integer,
  TRIMESTRE      smallint,
  DEBUT          date,
  FIN            date,
  DATE_CREATION  timestamp default current_timestamp,
  constraint FK_PRELEVEMENT_GENERE_PM foreign key (PORTE_MONNAIE) references PORTE_MONNAIE (ID) on delete cascade,
  constraint FK_PRELEVEMENT_GENERE_FIN foreign key (FINANCES) references FINANCES (ID) on delete cascade
);
create generator PRELEVEMENT_GENERE;
create index IDX_PRELEVEMENT_GENERE_PM on PRELEVEMENT_GENERE (PORTE_MONNAIE);

-- The monthly family-quotient mode: what each flat-rate wallet stood at
-- when its month was settled (amount due, paid, scholarships, aids,
-- remises d'ordre, meals), the receipt the procedure made, and the
-- month's result carried onto the previous balance (DELTA_SA). One row
-- per wallet and month of a school year: a second run of the same month,
-- from any workstation, finds the key and leaves the wallet alone.
create table QFM_MONTANT_DU (
  PORTE_MONNAIE   integer not null,
  MOIS            smallint not null,
  ANNEE_SCOLAIRE  integer not null,
  MONTANT         numeric(15,2) default 0,
  PAYE            numeric(15,2) default 0,
  BOURSES         numeric(15,2) default 0,
  AIDES           numeric(15,2) default 0,
  RO              numeric(15,2) default 0,
  N_REPAS         integer default 0,
  DATE_SOLDER     timestamp,
  FINANCES        integer,
  DELTA_SA        computed by (coalesce(AIDES, 0) - coalesce(MONTANT, 0) + coalesce(BOURSES, 0)
                               + coalesce(PAYE, 0) + coalesce(RO, 0)),
  constraint UQ_QFM_MONTANT_DU unique (PORTE_MONNAIE, MOIS, ANNEE_SCOLAIRE),
  constraint FK_QFM_MONTANT_DU_PM foreign key (PORTE_MONNAIE) references PORTE_MONNAIE (ID) on delete cascade,
  constraint FK_QFM_MONTANT_DU_FINANCES foreign key (FINANCES) references FINANCES (ID) on delete set null
);

-- The collège's base daily amounts offered by the tranches form when
-- PARAM_APPLI.DUZUDARIDUR93 is on.
create table TARIFBASE_COLLEGE93 (
  ID               integer not null primary key,
  DESIGNATION      varchar(100),
  MONTANTFORFAIT   numeric(15,2)
);

-- The tranche and regime of an individual in the dated family-quotient mode
-- (PARAMETRES_GENERAUX.QUOTIENT_FAMILIAL_DATE = 1), one row per school year
-- of his OGIL registration; the computation reads the row of the highest
-- OGIL_ANNEE. The rows go with their individual.
create table QUOTIENT_FAMILIAL_INDIVIDU (
  INDIVIDU    integer not null,
  QUOTIENT    smallint,
  REGIME      integer,
  OGIL_ANNEE  integer,
  constraint FK_QF_INDIVIDU_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade,
  constraint FK_QF_INDIVIDU_REGIME foreign key (REGIME) references REGIME (ID)
);
create index QUOTIENT_FAMILIAL_INDIVIDU_IND on QUOTIENT_FAMILIAL_INDIVIDU (INDIVIDU);

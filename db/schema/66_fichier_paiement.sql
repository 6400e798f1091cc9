-- The register of the payment files written for the bank (SEPA files, and
-- the fixed-record files when they come): one row per file, with its day,
-- kind (TYPE_DISQUETTE 0 scholarship transfers, 1 refund transfers, 2
-- direct debits), format, sequence of a direct-debit file, number in the
-- day, message identifier (unique: the bank refuses a repeated one), path,
-- count and total of its lines and the establishment whose account it
-- names. FINANCES.FICHIER_PAIEMENT names the file a receipt went into, so
-- that a later run can tell what was already sent.
create table FICHIER_PAIEMENT (
  ID              integer not null,
  DATE_FICHIER    timestamp not null,
  TYPE_DISQUETTE  smallint not null,
  FORMAT          varchar(4) not null,
  "SEQUENCE"      varchar(4),
  NUMERO          integer not null,
  MSGID           varchar(35) not null,
  CHEMIN          varchar(500),
  NB              integer not null,
  TOTAL           numeric(15,2) not null,
  ETABLISSEMENT   integer,
  constraint PK_FICHIER_PAIEMENT primary key (ID),
  constraint UQ_FICHIER_PAIEMENT_MSGID unique (MSGID),
  constraint CK_FICHIER_PAIEMENT_FORMAT check (FORMAT in ('SEPA', 'BDF', '160')),
  constraint CK_FICHIER_PAIEMENT_SEQUENCE check ("SEQUENCE" is null or "SEQUENCE" in ('FRST', 'RCUR'))
);
create generator FICHIER_PAIEMENT;
create index IX_FICHIER_PAIEMENT_DATE on FICHIER_PAIEMENT (DATE_FICHIER);

alter table FINANCES add FICHIER_PAIEMENT integer;
alter table FINANCES add constraint FK_FINANCES_FICHIER_PAIEMENT foreign key (FICHIER_PAIEMENT)
  references FICHIER_PAIEMENT (ID) on delete set null;
-- The withdrawn receipts keep every column of FINANCES.
alter table SUP_FINANCES add FICHIER_PAIEMENT integer;

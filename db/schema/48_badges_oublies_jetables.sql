-- Forgotten badges: the passages counted per individual and period (a
-- quarter, or a month 1 to 12 in month mode) of the school year, inserted
-- without a column list in this column order, and the printed tickets.
create table BADGE_OUBLI_INDIVIDU (
  INDIVIDU   integer not null,
  TRIMESTRE  smallint not null,
  ANNEE      integer not null,
  NPASSAGE   integer,
  constraint PK_BADGE_OUBLI_INDIVIDU primary key (INDIVIDU, TRIMESTRE, ANNEE),
  constraint FK_BADGE_OUBLI_IND_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);

create table BADGE_OUBLI_PASSAGE (
  NUM                integer not null primary key,
  INDIVIDU           integer,
  BADGE              varchar(12),
  JOURHEURE_CREATE   timestamp,
  N_TICKET_PRINTED   integer,
  JOURHEURE_PASSAGE  timestamp,
  constraint FK_BADGE_OUBLI_PASS_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);
create generator BADGE_OUBLI_PASSAGE;
create index IDX_BADGE_OUBLI_PASSAGE_INDIV on BADGE_OUBLI_PASSAGE (INDIVIDU);

-- A card payment taken for a sale of disposable badges: set in the sale's
-- own transaction; null while the sale is not stored, so that the payment
-- stays announced until a sale or a receipt records it.
alter table PAIEMENT_CB_ATTENTE add BADGE_JETABLE integer;
alter table PAIEMENT_CB_ATTENTE add constraint FK_PAIEMENT_CB_ATTENTE_BJ
  foreign key (BADGE_JETABLE) references BADGE_JETABLE (ID) on delete set null;

-- The second card table: bindings kept with their individual while the
-- installation saves its cards there (PARAM_APPLI.SAVEBADGE_IN_TABLEBADGE2 =
-- 1), copied into BADGE in one run when the cards are put into service.
create table BADGE2 (
  BADGE      integer,
  BADGE_NUM  varchar(30),
  INDIVIDU   integer
);
create index IDX_BADGE2_BADGE on BADGE2 (BADGE);
create index IDX_BADGE2_BADGE_NUM on BADGE2 (BADGE_NUM);

-- The journal of the transport and school smart cards enrolled: the card,
-- the individual's other (school) card when he had one, his badge number.
create generator KORRIGO_ENROL;
create table KORRIGO_ENROL (
  ID             integer not null primary key,
  INDIVIDU       integer,
  CARTE_KORRIGO  varchar(30),
  CARTE_LYCEE    varchar(30),
  BADGEVRK       integer
);
create index IDX_KORRIGO_ENROL_INDIVIDU on KORRIGO_ENROL (INDIVIDU);

-- Tables the workstation settings read at start-up besides those of the
-- foundation script: the service numbers and the badge settings.

-- Service numbers; service 5 is a pressing on the sites whose designation says so.
create table SERVICE (
  ID             smallint not null primary key,
  DESIGNATION    varchar(30),
  ACTIF          smallint
);
create generator SERVICE;

-- One row: the badge number checks and the default badge model.
create table PARAM_BADGES (
  MODULO                         smallint,
  DEB1                           integer,
  FIN1                           integer,
  DEB2                           integer,
  FIN2                           integer,
  DEB3                           integer,
  FIN3                           integer,
  MODELE_BADGE                   integer,
  NOCHECKBADGEVALIDONTOUCHPANEL  integer,
  AUTORISER_SITE_0               integer,
  CODEBARRECRYPTED_ONLY          integer,
  PROXCRYPTED_ONLY               integer,
  CONTROLER_MODULO               integer
);

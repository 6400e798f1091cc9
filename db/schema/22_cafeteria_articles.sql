-- The cafeteria till's articles: their families and, for every cafeteria
-- prestation, its articles with their price, VAT rate and keyboard key.

-- Families of articles; edited among the general settings. A new school
-- gets the ten families a workstation writes in its settings by default,
-- so that its till has families from the start.
create table FAMILLE_ARTICLE (
  ID           integer not null primary key,
  DESIGNATION  varchar(50),
  COULEUR      integer,
  BUTTONCOLOR  integer
);

insert into FAMILLE_ARTICLE (ID, DESIGNATION) values (1, 'Entrée');
insert into FAMILLE_ARTICLE (ID, DESIGNATION) values (2, 'Plat');
insert into FAMILLE_ARTICLE (ID, DESIGNATION) values (3, 'Viande');
insert into FAMILLE_ARTICLE (ID, DESIGNATION) values (4, 'Légume');
insert into FAMILLE_ARTICLE (ID, DESIGNATION) values (5, 'Fromage');
insert into FAMILLE_ARTICLE (ID, DESIGNATION) values (6, 'Dessert');
insert into FAMILLE_ARTICLE (ID, DESIGNATION) values (7, 'Boisson fraîche');
insert into FAMILLE_ARTICLE (ID, DESIGNATION) values (8, 'Boisson chaude');
insert into FAMILLE_ARTICLE (ID, DESIGNATION) values (9, 'Pain');
insert into FAMILLE_ARTICLE (ID, DESIGNATION) values (10, 'Divers');

-- The articles of a prestation (service 5 or 9). The till reads the first
-- five columns by position: they keep this order. CLASS is the family
-- (above 0 for an article), KEYB the key of the till keyboard (0: not
-- placed), TAUX the VAT rate (null: none). No foreign key: the families
-- are edited elsewhere and the till keeps selling what it has.
create table TARIFS_CAFETERIA (
  ID          integer not null primary key,
  CLASS       integer,
  KEYB        integer,
  PRICE       numeric(15,2),
  LABEL       varchar(50),
  PRESTATION  integer,
  TAUX        double precision
);

create generator TARIFS_CAFETERIA;

create index IDX_TARIFS_CAFETERIA_PRESTATION on TARIFS_CAFETERIA (PRESTATION);

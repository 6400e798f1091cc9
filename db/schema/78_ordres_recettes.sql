-- The validated meal-ticket revenue orders: one numbered order (ORT, its
-- number max(ID)+1, a discarded number given again) with one line per
-- individual (ORT_INDIVIDU, gone with its order), and the totals of an
-- individual's ticket wallets from a day onward that the orders compute.

create table ORT (
  ID               integer not null,
  ID_PARENT        integer,
  ID_FIRST_PARENT  integer,
  DATE_PRINT       timestamp,
  DEBUT            date,
  FIN              date,
  BOURSES_AIDES    smallint,
  ANNEE            integer,
  TRIMESTRE        smallint,
  REGIME           varchar(2000),
  STATUT           varchar(2000),
  DIVISION         varchar(2000),
  ETABLISSEMENT    varchar(2000),
  ARCHIVE_ETATS    integer,
  CONSO_ONLY       smallint,
  constraint PK_ORT primary key (ID),
  constraint FK_ORT_PARENT foreign key (ID_PARENT) references ORT (ID) on delete set null
);

create table ORT_INDIVIDU (
  ORT                          integer not null,
  TYPE_RECORD                  smallint,
  ORT_PARENT                   integer,
  INDIVIDU                     integer not null,
  SOLDEDEBUT                   numeric(15,2),
  SOLDEFIN                     numeric(15,2),
  SOLDEDEBUT_DELTA             numeric(15,2),
  NREPAS                       integer,
  CONSO                        numeric(15,2),
  ENCAISSE                     numeric(15,2),
  EMIS                         numeric(15,2),
  RECU                         numeric(15,2),
  BOURSES_DEDUIT               numeric(15,2),
  BOURSES_DEJA_DEDUIT          numeric(15,2),
  BOURSES_DEDUIT_RESTE         numeric(15,2),
  BOURSES_DEDUIT_TRIMESTRE     numeric(15,2),
  AIDES_DEDUIT                 numeric(15,2),
  AIDES_DEJA_DEDUIT            numeric(15,2),
  AIDES_DEDUIT_OGIL            numeric(15,2),
  AIDES_DEDUIT_NOOGIL          numeric(15,2),
  AIDES_DEDUIT_RESANOCONSO     numeric(15,2),
  AIDES_DEJADEDUIT_OGIL        numeric(15,2),
  AIDES_DEJADEDUIT_NOOGIL      numeric(15,2),
  AIDES_DEJADEDUIT_RESANOCONSO numeric(15,2),
  CONSORESA                    numeric(15,2),
  CONSORESTO                   numeric(15,2),
  constraint PK_ORT_INDIVIDU primary key (ORT, INDIVIDU),
  constraint FK_ORT_INDIVIDU_ORT foreign key (ORT) references ORT (ID) on delete cascade,
  constraint FK_ORT_INDIVIDU_INDIVIDU foreign key (INDIVIDU) references INDIVIDU (ID) on delete cascade
);
create index IDX_ORT_INDIVIDU_INDIVIDU on ORT_INDIVIDU (INDIVIDU);


set term ^ ;

-- An individual's movements on the service's ticket wallets (sub-service 2
-- or none) from the day DATE_DEBUT onward: the split of the receipts (EMIS
-- the direct debits; else VIREMENT_BOURSES the scholarship transfers, type
-- 8; else RECU every other kind but an ordinary receipt; ENCAISSE the
-- ordinary receipts, type 1, debits included) and the meals paid from them,
-- not refused, with an amount: restaurant passages by their day and
-- reservations by the day of their meal. The cafeteria's passages are not
-- counted: the order adds them when the cafeteria is linked.
create procedure OR_EMIS_RECU_ENC_CONSO_BOURS (INDIVIDU_ID integer, SERVICE_ID integer, DATE_DEBUT date)
returns (EMIS numeric(15,2), RECU numeric(15,2), ENCAISSE numeric(15,2), NBPASSAGE integer,
         CONSOMME numeric(15,2), VIREMENT_BOURSES numeric(15,2)) as
  declare variable TYPE_ENREG smallint;
  declare variable PRELEVEMENT smallint;
  declare variable MONTANT numeric(15,2);
begin
  EMIS = 0;
  RECU = 0;
  ENCAISSE = 0;
  VIREMENT_BOURSES = 0;
  for select f.TYPE_ENREG, v.PRELEVEMENT, coalesce(v.MONTANT, 0)
        from VENTILATION v
        join PORTE_MONNAIE pm on v.PORTE_MONNAIE = pm.ID
        join FINANCES f on f.ID = v.ENCAISSEMENT
       where pm.INDIVIDU = :INDIVIDU_ID and pm.SERVICE = :SERVICE_ID
         and (pm.SOUS_SERVICE = 2 or pm.SOUS_SERVICE is null)
         and f.DATE_ENCAISSEMENT >= :DATE_DEBUT
        into :TYPE_ENREG, :PRELEVEMENT, :MONTANT do
  begin
    if (TYPE_ENREG = 1) then ENCAISSE = ENCAISSE + MONTANT;
    if (PRELEVEMENT = 1) then EMIS = EMIS + MONTANT;
    else if (TYPE_ENREG = 8) then VIREMENT_BOURSES = VIREMENT_BOURSES + MONTANT;
    else if (TYPE_ENREG is distinct from 1) then RECU = RECU + MONTANT;
  end
  select count(*), coalesce(sum(coalesce(p.MONTANT, 0)), 0)
    from PASSAGE p
    join PORTE_MONNAIE pm on pm.ID = p.PORTE_MONNAIE
   where p.INDIVIDU = :INDIVIDU_ID
     and (coalesce(p.REFUS, 0) = 0 or p.FORCED = 1)
     and p.MONTANT <> 0
     and pm.SERVICE = :SERVICE_ID and (pm.SOUS_SERVICE = 2 or pm.SOUS_SERVICE is null)
     and ((p.SERVICE = 1 and p.JOUR >= :DATE_DEBUT) or (p.SERVICE = 4 and p.DATE_REPAS_RESA >= :DATE_DEBUT))
    into :NBPASSAGE, :CONSOMME;
  suspend;
end^

set term ; ^

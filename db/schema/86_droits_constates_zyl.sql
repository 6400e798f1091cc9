-- The receivables statement per workstation ("Droits constatés Zyl"): one
-- row per individual and COMPUTER (a workstation's run in progress, or
-- "<Saved>" for the validated set). Rows with an empty INDIVIDU are
-- tolerated, so there is no key on it.
create table R_DROITS_CONSTATES_NEW (
  INDIVIDU                      integer,
  COMPUTER                      varchar(50),
  NOM                           varchar(50),
  PRENOM                        varchar(50),
  BADGE                         integer,
  DIVISION                      varchar(30),
  REGIME_COURANT                varchar(50),
  REGIME_SELECT                 varchar(20),
  REGIME1                       varchar(50),
  REGIME2                       varchar(50),
  REGIME3                       varchar(50),
  RG1_JOURS_BRUT                integer,
  RG2_JOURS_BRUT                integer,
  RG3_JOURS_BRUT                integer,
  RG1_MONTANT_BRUT              numeric(15,2),
  RG2_MONTANT_BRUT              numeric(15,2),
  RG3_MONTANT_BRUT              numeric(15,2),
  RG1_JOURS_REMISE_ORDRE        integer,
  RG2_JOURS_REMISE_ORDRE        integer,
  RG3_JOURS_REMISE_ORDRE        integer,
  RG1_REMISE_ORDRE              numeric(15,2),
  RG2_REMISE_ORDRE              numeric(15,2),
  RG3_REMISE_ORDRE              numeric(15,2),
  REMISE_ORDRE_SANS_REGIME      numeric(15,2),
  BN_PART                       integer,
  BN_JOURS                      integer,
  BN_MONTANT                    numeric(15,2),
  BN_TAUX                       integer,
  BN_CYCLE                      smallint,
  ECHELON                       integer,
  PRINCIPE_TAUX                 numeric(5,2),
  PRINCIPE_MONTANT              numeric(15,2),
  QUALIFICATION_MONTANT         numeric(15,2),
  EQUIPEMENT_MONTANT            numeric(15,2),
  MERITE_MONTANT                numeric(15,2),
  INTERNAT_MONTANT              numeric(15,2),
  QUALIFICATION_DEDUCTIBLE      smallint,
  EQUIPEMENT_DEDUCTIBLE         smallint,
  MERITE_DEDUCTIBLE             smallint,
  INTERNAT_DEDUCTIBLE           smallint,
  ENTREE_CLASSE                 varchar(5),
  ENTREE_MONTANT                numeric(15,2),
  ENTREE_DEDUCTIBLE             smallint,
  AUTRES_BOURSES_NON_DEDUCTIBLE numeric(15,2),
  AUTRES_BOURSES_DEDUCTIBLE     numeric(15,2),
  AIDES                         numeric(15,2),
  REDOUBLANT                    smallint,
  DEDUIT_FORFAIT                numeric(15,2),
  DEDUIT_TICKET                 numeric(15,2),
  DEDUIT_FRAIS                  numeric(15,2),
  SOLDE_FORFAIT_ANTERIEUR       numeric(15,2),
  SOLDE_FORFAIT                 numeric(15,2),
  DEJA_PAYE                     numeric(15,2),
  A_VERSER                      numeric(15,2),
  DU_FAMILLE                    numeric(15,2)
);
create index IX_RDCN_COMPUTER on R_DROITS_CONSTATES_NEW (COMPUTER);
create index IX_RDCN_INDIVIDU on R_DROITS_CONSTATES_NEW (INDIVIDU);

set term ^ ;

-- The flat rate of an individual's current regime for the current quarter:
-- the regime's designation (nothing when it is not a flat-rate regime), the
-- days of its flat tariffs (the longest), the amount GET_TARIF_FORFAIT
-- gives, and his remittance orders of the quarter on his flat-rate wallet
-- recorded with that regime.
create procedure RDC_GET_INFO_CURRENT_REGIME (INDIVIDU_ID integer)
returns (REGIME varchar(50), JOURS_BRUT integer, MONTANT_BRUT numeric(15,2), JOURS_REMISE_ORDRE integer,
         MONTANT_REMISE_ORDRE numeric(15,2)) as
  declare variable REGIME_ID integer;
  declare variable T integer;
  declare variable A integer;
begin
  JOURS_BRUT = 0;
  MONTANT_BRUT = 0;
  JOURS_REMISE_ORDRE = 0;
  MONTANT_REMISE_ORDRE = 0;
  select first 1 TRIMESTRECOURANT, ANNEECOURANTE from PARAMETRES_GENERAUX into :T, :A;
  select r.ID, r.DESIGNATION from INDIVIDU i join REGIME r on r.ID = i.REGIME and r.FORFAIT = 1
   where i.ID = :INDIVIDU_ID into :REGIME_ID, :REGIME;
  if (REGIME_ID is not null) then
  begin
    select coalesce(max(f.JOURS), 0) from TARIFS_FORFAIT_REGIME(:REGIME_ID, :T, :A) f into :JOURS_BRUT;
    select coalesce(MT, 0) from GET_TARIF_FORFAIT(:REGIME_ID, :INDIVIDU_ID, :T, :A) into :MONTANT_BRUT;
    select coalesce(sum(f.NB_JOURS), 0), coalesce(sum(v.MONTANT), 0)
      from PORTE_MONNAIE pm
      join VENTILATION v on v.PORTE_MONNAIE = pm.ID and v.VENTIL_ON = 1
      join FINANCES f on f.ID = v.ENCAISSEMENT and f.TYPE_ENREG = 2 and f.REGIME = :REGIME_ID
     where pm.INDIVIDU = :INDIVIDU_ID and pm.SERVICE = 1 and pm.SOUS_SERVICE = 1 and pm.TRIMESTRE = :T
       and pm.ANNEE = :A
      into :JOURS_REMISE_ORDRE, :MONTANT_REMISE_ORDRE;
  end
  suspend;
end^

set term ; ^

-- The collège's base daily amount of the flat rate: the first base amount
-- of TARIFBASE_COLLEGE93, else tranche 0's amount of the current year.
create view V_TARIFBASE_QF0_FORFAIT (TARIF) as
select coalesce((select first 1 b.MONTANTFORFAIT from TARIFBASE_COLLEGE93 b
                  where b.MONTANTFORFAIT is not null order by b.ID),
                (select qf.MONTANT from QUOTIENT_FAMILIAL qf
                  where qf.ID = 0 and qf.ANNEE = (select first 1 ANNEECOURANTE from PARAMETRES_GENERAUX)))
  from RDB$DATABASE;

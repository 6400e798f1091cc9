-- The procedures and triggers the client relies on: the trigger bypass, the
-- finance and individual history, the record of deleted passages, the
-- individual's effective access of a weekday and the opening of new wallets.
--
-- Every user trigger, here and in later scripts, starts with
--   if (not TRIGGERS_ACTIFS()) then exit;
-- A business operation that must write past them (the restore of a deleted
-- individual) sets SANS_TRIGGERS to '1' in its own transaction; no trigger is
-- ever switched off for the whole database.

set term ^ ;

create function TRIGGERS_ACTIFS returns boolean as
begin
  return coalesce(rdb$get_context('USER_TRANSACTION', 'SANS_TRIGGERS'), '') <> '1';
end^

-- "(select R from NVL(i.prenom))" in the passage lists.
create procedure NVL (S varchar(2000)) returns (R varchar(2000)) as
begin
  R = coalesce(S, '');
  suspend;
end^

-- Copies a movement and its lines into the history as a new version (phase 0
-- before a change, 1 after it, 2 deletion); the login given, or the row's.
-- ID is the version written; an unknown movement gives no row.
create procedure H_COPY_FINANCE_LOGIN (FINANCE_ID integer, PHASE smallint, LOGIN varchar(50))
returns (ID integer) as
declare variable H_INDIVIDU_ID integer;
begin
  if (not exists(select 1 from FINANCES where ID = :FINANCE_ID)) then exit;
  select coalesce(max(ID_MODIF), 0) + 1 from H_FINANCE where ID = :FINANCE_ID into :ID;
  select h.ID from FINANCES f join H_INDIVIDU h on h.INDIVIDU = f.INDIVIDU
   where f.ID = :FINANCE_ID into :H_INDIVIDU_ID;
  insert into H_FINANCE (ID, ID_MODIF, TYPE_MODIF, DATE_MODIF, H_INDIVIDU, TYPE_FINANCE, MODE, ORGANISME,
                         COMPENSATION, MONTANT, DATE_ENCAISSEMENT, NUM_FQE, USER_LOGIN)
    select f.ID, :ID, :PHASE, current_timestamp, :H_INDIVIDU_ID, tf.DESIGNATION, m.DESIGNATION, o.DESIGNATION,
           v.DESIGNATION, f.MONTANT, f.DATE_ENCAISSEMENT, f.NUM_FQE, coalesce(:LOGIN, f.USER_LOGIN)
      from FINANCES f
      left join TYPE_FINANCE tf on tf.ID = f.TYPE_ENREG
      left join MODE_REGLEMENT m on m.ID = f.MODE
      left join ORGANISME_BANCAIRE o on o.ID = f.ORGANISME
      left join VILLE v on v.ID = f.COMPENSATION
     where f.ID = :FINANCE_ID;
  insert into H_VENTILATION (H_FINANCE, H_FINANCE_MODIF, H_INDIVIDU, COMPTE, SERVICE, SERVICE_VENTILE, MONTANT)
    select :FINANCE_ID, :ID, :H_INDIVIDU_ID, vt.COMPTE, s.DESIGNATION, vt.SERVICE_VENTILE, vt.MONTANT
      from VENTILATION vt
      left join PORTE_MONNAIE pm on pm.ID = vt.PORTE_MONNAIE
      left join SERVICE s on s.ID = pm.SERVICE
     where vt.ENCAISSEMENT = :FINANCE_ID
     order by vt.ID;
  suspend;
end^

create procedure H_COPY_FINANCE (FINANCE_ID integer, PHASE smallint) returns (ID integer) as
begin
  for select ID from H_COPY_FINANCE_LOGIN(:FINANCE_ID, :PHASE, null) into :ID do
    suspend;
end^

-- Records a passage about to be deleted; an unknown passage records nothing.
create procedure INSERT_PASSAGE_DELETED (PASSAGE_ID integer) as
begin
  insert into PASSAGE_DELETED (ID, JOUR, HEURE, BADGE, SERVICE, PRESTATION, MONTANT, MESSAGES, INDIVIDU, REFUS,
      IDREPAS, TYPEBADGE, TYPE_PASSAGE, FORCED, DATE_REPAS_RESA, PASSAGE, LECTEUR, PORTE_MONNAIE, FCT_BADGE,
      REGIME, RESERVATION, BADGE_OUBLI, BOISSONADD, REMISE_POSSIBLE, BADGE12, NOMBRE, NON_MODIFIABLE,
      QUOTIENT_FAMILIAL, AIDE, DATE_DE_RESERVATION, JOUR_HEURE_DELETE)
    select p.ID, p.JOUR, p.HEURE, p.BADGE, p.SERVICE, p.PRESTATION, p.MONTANT, p.MESSAGES, p.INDIVIDU, p.REFUS,
           p.IDREPAS, p.TYPEBADGE, p.TYPE_PASSAGE, p.FORCED, p.DATE_REPAS_RESA, p.PASSAGE, p.LECTEUR,
           p.PORTE_MONNAIE, p.FCT_BADGE, p.REGIME, p.RESERVATION, p.BADGE_OUBLI, p.BOISSONADD, p.REMISE_POSSIBLE,
           p.BADGE12, p.NOMBRE, p.NON_MODIFIABLE, p.QUOTIENT_FAMILIAL, p.AIDE, p.DATE_DE_RESERVATION,
           current_timestamp
      from PASSAGE p
     where p.ID = :PASSAGE_ID;
end^

-- The individual's effective access on one weekday (1 Monday .. 7 Sunday) for
-- each prestation of a service, one row per interval, as the weekly plan
-- computes it (no group rules). Times of day are timestamps on 30/12/1899;
-- an end of 00:00 is the end of the day.
create procedure R_ACCES_TABLEAU_INDIV (SERVICE_ID integer, JOUR integer, INDIVIDU_ID integer)
returns (INDIVIDU integer, PRESTATION integer, DEBUT timestamp, FIN timestamp, LECTEUR integer) as
  declare function EARLIER_END (A time, B time) returns time as
  begin
    if (A = time '00:00:00') then return B;
    if (B = time '00:00:00') then return A;
    return iif(A < B, A, B);
  end

  declare function VALID (S time, E time) returns boolean as
  begin
    return S < E or (S = time '00:00:00' and E = time '00:00:00');
  end

  declare function READERS_MATCH (A integer, B integer) returns boolean as
  begin
    return A = 0 or B = 0 or A = B;
  end

  -- The rules of one owner for a prestation on that weekday, one row per reader.
  declare procedure RULES (PRESTATION_ID integer, JOUR integer, REGROUPEMENT smallint, VALEUR integer,
                           TYPE_ACCES integer)
  returns (S time, E time, L integer) as
  begin
    for select coalesce(cast(a.DEBUT as time), time '00:00:00'), coalesce(cast(a.FIN as time), time '00:00:00'),
               coalesce(al.LECTEUR, 0)
          from ACCES a left join ACCES_LECTEURS al on al.ACCES = a.ID
         where a.PRESTATION = :PRESTATION_ID and a.REGROUPEMENT = :REGROUPEMENT and a.VALEUR = :VALEUR
           and (:TYPE_ACCES is null or a.TYPE_ACCES = :TYPE_ACCES)
           and decode(:JOUR, 1, a.LUNDI, 2, a.MARDI, 3, a.MERCREDI, 4, a.JEUDI, 5, a.VENDREDI, 6, a.SAMEDI,
                      7, a.DIMANCHE) = 1
         order by a.DEBUT, a.ID
          into :S, :E, :L do
      suspend;
  end

  -- Whether an owner has any rule for the prestation, whatever the day.
  declare function HAS_RULES (PRESTATION_ID integer, REGROUPEMENT smallint, VALEUR integer, TYPE_ACCES integer)
  returns boolean as
  begin
    return exists(select 1 from ACCES a
                   where a.PRESTATION = :PRESTATION_ID and a.REGROUPEMENT = :REGROUPEMENT and a.VALEUR = :VALEUR
                     and (:TYPE_ACCES is null or a.TYPE_ACCES = :TYPE_ACCES));
  end

  -- An inherited interval narrowed by the division's rules (when it has any).
  -- (A sub-routine cannot call another: the rules are read and the interval
  -- rules written out here.)
  declare procedure WITH_DIVISION (PRESTATION_ID integer, JOUR integer, DIVISION_ID integer, HAS_DIVISION boolean,
                                   RS time, RE time, RL integer)
  returns (S time, E time, L integer) as
    declare variable DS time;
    declare variable DE time;
    declare variable DL integer;
  begin
    if (not HAS_DIVISION) then
    begin
      S = RS; E = RE; L = RL;
      suspend;
      exit;
    end
    for select coalesce(cast(a.DEBUT as time), time '00:00:00'), coalesce(cast(a.FIN as time), time '00:00:00'),
               coalesce(al.LECTEUR, 0)
          from ACCES a left join ACCES_LECTEURS al on al.ACCES = a.ID
         where a.PRESTATION = :PRESTATION_ID and a.REGROUPEMENT = 2 and a.VALEUR = :DIVISION_ID
           and decode(:JOUR, 1, a.LUNDI, 2, a.MARDI, 3, a.MERCREDI, 4, a.JEUDI, 5, a.VENDREDI, 6, a.SAMEDI,
                      7, a.DIMANCHE) = 1
         order by a.DEBUT, a.ID
          into :DS, :DE, :DL do
    begin
      if (RL = 0 or DL = 0 or RL = DL) then
      begin
        S = iif(RS > DS, RS, DS);
        E = iif(RE = time '00:00:00', DE, iif(DE = time '00:00:00', RE, iif(RE < DE, RE, DE)));
        L = iif(DL <> 0, DL, RL);
        if (S < E or (S = time '00:00:00' and E = time '00:00:00')) then suspend;
      end
    end
  end

  declare variable REGIME_ID integer;
  declare variable DIVISION_ID integer;
  declare variable WITH_HERITED smallint;
  declare variable HAS_EXCLUSIVE boolean;
  declare variable HAS_DIVISION boolean;
  declare variable GS time;
  declare variable GE time;
  declare variable GL integer;
  declare variable XS time;
  declare variable XE time;
  declare variable XL integer;
  declare variable RS time;
  declare variable RE time;
  declare variable RL integer;
  declare variable S time;
  declare variable E time;
  declare variable ORIGINE date = date '1899-12-30';
begin
  select REGIME, DIVISION from INDIVIDU where ID = :INDIVIDU_ID into :REGIME_ID, :DIVISION_ID;
  if (row_count = 0) then exit;
  select first 1 ACCESEXCLUSIF_WITHHERITED from PARAMETRES_GENERAUX into :WITH_HERITED;
  WITH_HERITED = coalesce(WITH_HERITED, 0);
  INDIVIDU = INDIVIDU_ID;
  for select ID from PRESTATION where SERVICE = :SERVICE_ID order by ID into :PRESTATION do
  begin
    HAS_EXCLUSIVE = HAS_RULES(PRESTATION, 5, INDIVIDU_ID, 3);
    if (HAS_EXCLUSIVE and WITH_HERITED <> 1) then
    begin
      -- An exclusive rule replaces everything inherited.
      for select S, E, L from RULES(:PRESTATION, :JOUR, 5, :INDIVIDU_ID, 3) into :S, :E, :LECTEUR do
      begin
        DEBUT = ORIGINE + S; FIN = ORIGINE + E;
        suspend;
      end
    end
    else if (HAS_RULES(PRESTATION, 3, REGIME_ID, null)) then
    begin
      -- Without a regime rule nothing is inherited, whatever the division allows.
      HAS_DIVISION = HAS_RULES(PRESTATION, 2, DIVISION_ID, null);
      for select S, E, L from RULES(:PRESTATION, :JOUR, 3, :REGIME_ID, null) into :GS, :GE, :GL do
      begin
        if (HAS_EXCLUSIVE) then
        begin
          for select S, E, L from RULES(:PRESTATION, :JOUR, 5, :INDIVIDU_ID, 3) into :XS, :XE, :XL do
          begin
            if (READERS_MATCH(GL, XL)) then
            begin
              RS = iif(GS > XS, GS, XS);
              RE = EARLIER_END(XE, GE);
              RL = iif(XL <> 0, XL, GL);
              if (VALID(RS, RE)) then
                for select S, E, L from WITH_DIVISION(:PRESTATION, :JOUR, :DIVISION_ID, :HAS_DIVISION, :RS, :RE, :RL)
                    into :S, :E, :LECTEUR do
                begin
                  DEBUT = ORIGINE + S; FIN = ORIGINE + E;
                  suspend;
                end
            end
          end
        end
        else
          for select S, E, L from WITH_DIVISION(:PRESTATION, :JOUR, :DIVISION_ID, :HAS_DIVISION, :GS, :GE, :GL)
              into :S, :E, :LECTEUR do
          begin
            DEBUT = ORIGINE + S; FIN = ORIGINE + E;
            suspend;
          end
      end
    end
    -- The individual's own allowed rules come on top, exclusive or not.
    for select S, E, L from RULES(:PRESTATION, :JOUR, 5, :INDIVIDU_ID, 2) into :S, :E, :LECTEUR do
    begin
      DEBUT = ORIGINE + S; FIN = ORIGINE + E;
      suspend;
    end
  end
end^

-- Deleted passages are recorded by the database, in the deleting statement,
-- whoever deletes. Passages that go with their individual are not: the
-- individual's backup keeps them.
create trigger DELETE_PASSAGE_SAVE for PASSAGE active before delete position 1 as
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  if (old.INDIVIDU is null or exists(select 1 from INDIVIDU where ID = old.INDIVIDU)) then
    execute procedure INSERT_PASSAGE_DELETED(old.ID);
end^

-- Wallets are born open and closed by an update; a restore bypasses this to
-- keep the saved state.
create trigger SET_IS_CLOTURER for PORTE_MONNAIE active before insert position 0 as
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  new.ISCLOTURER = 0;
end^

create trigger FINANCES_H_DELETE for FINANCES active before delete position 0 as
  declare variable VERSION integer;
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  select ID from H_COPY_FINANCE_LOGIN(old.ID, 2, old.USER_LOGIN) into :VERSION;
end^

-- The individual's copy with its designations as text.
create trigger INDIVIDU_H_INDIVIDU for INDIVIDU active after insert or update position 0 as
  declare variable ETABLISSEMENT varchar(50);
  declare variable DIVISION varchar(50);
  declare variable REGIME varchar(50);
  declare variable STATUT varchar(50);
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  if (updating and old.BADGE is not distinct from new.BADGE and old.NOM is not distinct from new.NOM
      and old.PRENOM is not distinct from new.PRENOM
      and old.ETABLISSEMENT is not distinct from new.ETABLISSEMENT
      and old.DIVISION is not distinct from new.DIVISION and old.REGIME is not distinct from new.REGIME
      and old.STATUT is not distinct from new.STATUT and old.ID = new.ID) then exit;
  select DESIGNATION from ETABLISSEMENT where ID = new.ETABLISSEMENT into :ETABLISSEMENT;
  select DESIGNATION from DIVISION where ID = new.DIVISION into :DIVISION;
  select DESIGNATION from REGIME where ID = new.REGIME into :REGIME;
  select DESIGNATION from STATUT where ID = new.STATUT into :STATUT;
  update H_INDIVIDU set INDIVIDU = new.ID, BADGE = new.BADGE, NOM = new.NOM, PRENOM = new.PRENOM,
         ETABLISSEMENT = :ETABLISSEMENT, DIVISION = :DIVISION, REGIME = :REGIME, STATUT = :STATUT,
         DATE_DELETE = null
   where INDIVIDU = iif(updating, old.ID, new.ID);
  if (row_count = 0) then
    insert into H_INDIVIDU (ID, INDIVIDU, BADGE, NOM, PRENOM, ETABLISSEMENT, DIVISION, REGIME, STATUT)
    values (gen_id(H_INDIVIDU, 1), new.ID, new.BADGE, new.NOM, new.PRENOM, :ETABLISSEMENT, :DIVISION, :REGIME,
            :STATUT);
end^

-- The copy stays, stamped with the deletion; the rules, products and
-- suspensions the individual owned go with him (his other rows follow by
-- their cascading references).
create trigger INDIVIDU_DELETE for INDIVIDU active after delete position 0 as
begin
  if (not TRIGGERS_ACTIFS()) then exit;
  update H_INDIVIDU set DATE_DELETE = current_timestamp where INDIVIDU = old.ID;
  delete from ACCES where REGROUPEMENT = 5 and VALEUR = old.ID;
  delete from FRAIS_LIEN where REGROUPEMENT = 5 and VALEUR = old.ID;
  delete from SUSPENSION where REGROUPEMENT = 5 and VALEUR = old.ID;
end^

set term ; ^

-- The reference rows and single settings rows the program needs from its
-- first start. A row already there is never overwritten: each insert only
-- fills what is missing. The school year of the general settings depends on
-- the day and is filled by the program (Schema::fillDefaultRows).

-- Meal kinds; times of day on 30/12/1899.
insert into REPAS (ID, DESIGNATION, HEURE_DEBUT, HEURE_FIN, BADGE_JETABLE, RESA_POSSIBLE)
  select 1, 'Matin', '1899-12-30 07:00:00', '1899-12-30 09:00:00', 0, 0 from rdb$database
   where not exists (select 1 from REPAS where ID = 1);
insert into REPAS (ID, DESIGNATION, HEURE_DEBUT, HEURE_FIN, BADGE_JETABLE, RESA_POSSIBLE)
  select 2, 'Midi', '1899-12-30 11:30:00', '1899-12-30 14:00:00', 0, 0 from rdb$database
   where not exists (select 1 from REPAS where ID = 2);
insert into REPAS (ID, DESIGNATION, HEURE_DEBUT, HEURE_FIN, BADGE_JETABLE, RESA_POSSIBLE)
  select 3, 'Après-midi', '1899-12-30 15:30:00', '1899-12-30 17:30:00', 0, 0 from rdb$database
   where not exists (select 1 from REPAS where ID = 3);
insert into REPAS (ID, DESIGNATION, HEURE_DEBUT, HEURE_FIN, BADGE_JETABLE, RESA_POSSIBLE)
  select 4, 'Soir', '1899-12-30 18:30:00', '1899-12-30 20:30:00', 0, 0 from rdb$database
   where not exists (select 1 from REPAS where ID = 4);

-- Services; the restaurant and the products are in use from the start.
insert into SERVICE (ID, DESIGNATION, ACTIF) select 1, 'Restauration', 1 from rdb$database where not exists (select 1 from SERVICE where ID = 1);
insert into SERVICE (ID, DESIGNATION, ACTIF) select 2, 'Produits', 1 from rdb$database where not exists (select 1 from SERVICE where ID = 2);
insert into SERVICE (ID, DESIGNATION, ACTIF) select 3, 'Accès', 0 from rdb$database where not exists (select 1 from SERVICE where ID = 3);
insert into SERVICE (ID, DESIGNATION, ACTIF) select 4, 'Réservation', 0 from rdb$database where not exists (select 1 from SERVICE where ID = 4);
insert into SERVICE (ID, DESIGNATION, ACTIF) select 5, 'Cafétéria', 0 from rdb$database where not exists (select 1 from SERVICE where ID = 5);
insert into SERVICE (ID, DESIGNATION, ACTIF) select 6, 'Tous services', 0 from rdb$database where not exists (select 1 from SERVICE where ID = 6);
insert into SERVICE (ID, DESIGNATION, ACTIF) select 7, 'Photocopieur', 0 from rdb$database where not exists (select 1 from SERVICE where ID = 7);
insert into SERVICE (ID, DESIGNATION, ACTIF) select 8, 'Boissons', 0 from rdb$database where not exists (select 1 from SERVICE where ID = 8);
insert into SERVICE (ID, DESIGNATION, ACTIF) select 9, 'Foyer', 0 from rdb$database where not exists (select 1 from SERVICE where ID = 9);
insert into SERVICE (ID, DESIGNATION, ACTIF) select 10, 'Retard', 0 from rdb$database where not exists (select 1 from SERVICE where ID = 10);

-- Matched with grid text: exactly these words.
insert into SOUS_SERVICE (ID, DESIGNATION) select 1, 'Forfait' from rdb$database where not exists (select 1 from SOUS_SERVICE where ID = 1);
insert into SOUS_SERVICE (ID, DESIGNATION) select 2, 'Ticket' from rdb$database where not exists (select 1 from SOUS_SERVICE where ID = 2);

insert into STATUT (ID, DESIGNATION) select 1, 'Elèves' from rdb$database where not exists (select 1 from STATUT where ID = 1);
insert into STATUT (ID, DESIGNATION) select 2, 'Commensaux' from rdb$database where not exists (select 1 from STATUT where ID = 2);

insert into REGROUPEMENT (ID, DESIGNATION) select 1, 'Prestation' from rdb$database where not exists (select 1 from REGROUPEMENT where ID = 1);
insert into REGROUPEMENT (ID, DESIGNATION) select 2, 'Division' from rdb$database where not exists (select 1 from REGROUPEMENT where ID = 2);
insert into REGROUPEMENT (ID, DESIGNATION) select 3, 'Régime' from rdb$database where not exists (select 1 from REGROUPEMENT where ID = 3);
insert into REGROUPEMENT (ID, DESIGNATION) select 4, 'Groupe' from rdb$database where not exists (select 1 from REGROUPEMENT where ID = 4);
insert into REGROUPEMENT (ID, DESIGNATION) select 5, 'Individu' from rdb$database where not exists (select 1 from REGROUPEMENT where ID = 5);

insert into TYPE_ACCES (ID, DESIGNATION) select 1, 'Accès' from rdb$database where not exists (select 1 from TYPE_ACCES where ID = 1);
insert into TYPE_ACCES (ID, DESIGNATION) select 2, 'Accès autorisé' from rdb$database where not exists (select 1 from TYPE_ACCES where ID = 2);
insert into TYPE_ACCES (ID, DESIGNATION) select 3, 'Accès exclusif ou interdit' from rdb$database where not exists (select 1 from TYPE_ACCES where ID = 3);

-- Lists offer 1 to 3; 0 and 4 name the years on either side.
insert into TRIMESTRE (ID, DESIGNATION) select 0, 'Année précédente' from rdb$database where not exists (select 1 from TRIMESTRE where ID = 0);
insert into TRIMESTRE (ID, DESIGNATION) select 1, 'Trimestre 1' from rdb$database where not exists (select 1 from TRIMESTRE where ID = 1);
insert into TRIMESTRE (ID, DESIGNATION) select 2, 'Trimestre 2' from rdb$database where not exists (select 1 from TRIMESTRE where ID = 2);
insert into TRIMESTRE (ID, DESIGNATION) select 3, 'Trimestre 3' from rdb$database where not exists (select 1 from TRIMESTRE where ID = 3);
insert into TRIMESTRE (ID, DESIGNATION) select 4, 'Année suivante' from rdb$database where not exists (select 1 from TRIMESTRE where ID = 4);

insert into TYPE_REGT (ID, DESIGNATION) select 0, 'Virement' from rdb$database where not exists (select 1 from TYPE_REGT where ID = 0);
insert into TYPE_REGT (ID, DESIGNATION) select 1, 'Espèces' from rdb$database where not exists (select 1 from TYPE_REGT where ID = 1);
insert into TYPE_REGT (ID, DESIGNATION) select 2, 'Mandat' from rdb$database where not exists (select 1 from TYPE_REGT where ID = 2);
insert into TYPE_REGT (ID, DESIGNATION) select 3, 'Autre' from rdb$database where not exists (select 1 from TYPE_REGT where ID = 3);

-- The names messages and reports show for FINANCES.TYPE_ENREG.
insert into TYPE_FINANCE (ID, DESIGNATION) select 0, 'Type Inconnu' from rdb$database where not exists (select 1 from TYPE_FINANCE where ID = 0);
insert into TYPE_FINANCE (ID, DESIGNATION) select 1, 'Règlement' from rdb$database where not exists (select 1 from TYPE_FINANCE where ID = 1);
insert into TYPE_FINANCE (ID, DESIGNATION) select 2, 'Remise d''ordre' from rdb$database where not exists (select 1 from TYPE_FINANCE where ID = 2);
insert into TYPE_FINANCE (ID, DESIGNATION) select 3, 'Remboursement' from rdb$database where not exists (select 1 from TYPE_FINANCE where ID = 3);
insert into TYPE_FINANCE (ID, DESIGNATION) select 4, 'Virement' from rdb$database where not exists (select 1 from TYPE_FINANCE where ID = 4);
insert into TYPE_FINANCE (ID, DESIGNATION) select 5, 'Paiement bourse' from rdb$database where not exists (select 1 from TYPE_FINANCE where ID = 5);
insert into TYPE_FINANCE (ID, DESIGNATION) select 6, 'Type paiement inconnu' from rdb$database where not exists (select 1 from TYPE_FINANCE where ID = 6);
insert into TYPE_FINANCE (ID, DESIGNATION) select 7, 'Paiement aides' from rdb$database where not exists (select 1 from TYPE_FINANCE where ID = 7);
insert into TYPE_FINANCE (ID, DESIGNATION) select 8, 'Virement bourse' from rdb$database where not exists (select 1 from TYPE_FINANCE where ID = 8);
insert into TYPE_FINANCE (ID, DESIGNATION) select 9, 'Virement produit non affecté' from rdb$database where not exists (select 1 from TYPE_FINANCE where ID = 9);

insert into TYPE_PASSAGE (ID, DESIGNATION) select 0, 'Normal' from rdb$database where not exists (select 1 from TYPE_PASSAGE where ID = 0);
insert into TYPE_PASSAGE (ID, DESIGNATION) select 1, 'Manuel' from rdb$database where not exists (select 1 from TYPE_PASSAGE where ID = 1);
insert into TYPE_PASSAGE (ID, DESIGNATION) select 2, 'Secours' from rdb$database where not exists (select 1 from TYPE_PASSAGE where ID = 2);
insert into TYPE_PASSAGE (ID, DESIGNATION) select 3, 'PDA' from rdb$database where not exists (select 1 from TYPE_PASSAGE where ID = 3);
insert into TYPE_PASSAGE (ID, DESIGNATION) select 4, 'Handkey' from rdb$database where not exists (select 1 from TYPE_PASSAGE where ID = 4);
insert into TYPE_PASSAGE (ID, DESIGNATION) select 5, 'importAutre' from rdb$database where not exists (select 1 from TYPE_PASSAGE where ID = 5);
insert into TYPE_PASSAGE (ID, DESIGNATION) select 6, 'ExportFromVRKv2' from rdb$database where not exists (select 1 from TYPE_PASSAGE where ID = 6);

insert into MODELEBADGE (ID, DESIGNATION) select 5, 'Modèle par défaut' from rdb$database where not exists (select 1 from MODELEBADGE where ID = 5);

insert into BASE_SAVED_TYPE (ID, DESIGNATION) select 1, 'Cloture trimestrielle' from rdb$database where not exists (select 1 from BASE_SAVED_TYPE where ID = 1);
insert into BASE_SAVED_TYPE (ID, DESIGNATION) select 2, 'Cloture mensuel' from rdb$database where not exists (select 1 from BASE_SAVED_TYPE where ID = 2);

-- The default reader: shared display options and the regularised passages.
insert into LECTEUR (ID, DESIGNATION, ENTREE, NO_RECORD_PASSAGE) select 0, 'lecteur défaut', 1, 0 from rdb$database
 where not exists (select 1 from LECTEUR where ID = 0);

-- Single settings rows.
insert into PARAM_BOURSES (ID) select 1 from rdb$database where not exists (select 1 from PARAM_BOURSES);
insert into PARAM_RESA (ID, N_JOURS_APRES, N_JOURS_AVANT) select 1, 21, 0 from rdb$database where not exists (select 1 from PARAM_RESA);
insert into PARAM_VIE_SCOLAIRE (RENUMBADGE, NOT_ACCES, NOT_PASSAGE_REGUL, NOT_TYPE_PAIEMENT, NOT_RESPONSABLE_COORD,
    NOT_RESPONSABLE_FINANCE, NOT_COURRIER, NOT_SAVE, NOT_SUSPENSION, NOT_MODIF_DIVISION, NOT_INFOS_INDIV,
    MODIF_INFO_INDIV, NO_FINANCES)
  select 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 from rdb$database where not exists (select 1 from PARAM_VIE_SCOLAIRE);
insert into MODULE_OPTIONS (REMBOURSEMENTMOTIF, ETATAJOUTERDATE, ETATRECONSTATETOTAUXREGIME, ETATSOLDETICKETDATE,
    BOURSESRAPPELAUTOT1, PRIMEINTERNATRECONSTATATION, DEDUCTIONTOTALEBOURSE, REGIMEDIVISIONSURBANDEAU,
    REGIMESRECONSTATEAFFICHER, HISTOMOUVEMENTINFOCOMP, DIVISIONANNEEPRECEDENTE)
  select 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 from rdb$database where not exists (select 1 from MODULE_OPTIONS);
insert into VRKWEB (IDWEB) select 0 from rdb$database where not exists (select 1 from VRKWEB);
insert into PARAM_BADGES (MODELE_BADGE) select 5 from rdb$database where not exists (select 1 from PARAM_BADGES);
update PARAM_BADGES set MODELE_BADGE = 5 where MODELE_BADGE is null;

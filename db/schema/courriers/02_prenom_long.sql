-- The individual's first name is kept whole: INDIVIDU.PRENOM holds 100
-- characters (an older letters database, made with 50, is widened on
-- connection by Schema::upgradeLettersDatabase).
alter table ARCHIVE_COURRIER alter PRENOM type varchar(100);

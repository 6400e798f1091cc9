-- The fixed-record bank files (240 and 160 characters a record) go into the
-- register of payment files too: they have no message identifier, so the
-- column takes nulls (the unique constraint still holds for the SEPA files).
alter table FICHIER_PAIEMENT alter column MSGID drop not null;

-- The rows of the daily receipts sheet: one per line of a receipt
-- (FINANCES.TYPE_ENREG 1) over a wallet, with the individual's
-- establishment, the wallet's service, the payment mode and the account.
-- A withdrawn receipt or line (SUPPRESSION 1) is no money received and is
-- left out. The selectable procedure gives the same rows for the days from
-- DEBUT to FIN included. The validation reads the highest stamped numbers
-- (max of FINANCES.NUM_FQE and VENTILATION.NUM_FQE): descending indexes.
-- PARAMETRES_GENERAUX.NUM_FQE stays where an older database has it.

create view R_BILAN_QUOTIDIENNE (ETABLISSEMENT, ID_SERVICE, MODE, SERVICE, COMPTE, NO_COMPTE, MONTANT, INDIVIDU,
  VENTILATION, DATE_ENCAISSEMENT) as
select i.ETABLISSEMENT, pm.SERVICE, m.DESIGNATION, coalesce(v.SERVICE_VENTILE, s.DESIGNATION), c.DESIGNATION,
       v.COMPTE, v.MONTANT, f.INDIVIDU, v.ID, f.DATE_ENCAISSEMENT
  from VENTILATION v
  join FINANCES f on f.ID = v.ENCAISSEMENT
  left join INDIVIDU i on i.ID = f.INDIVIDU
  left join PORTE_MONNAIE pm on pm.ID = v.PORTE_MONNAIE
  left join SERVICE s on s.ID = pm.SERVICE
  left join MODE_REGLEMENT m on m.ID = f.MODE
  left join COMPTE c on c.ID = v.COMPTE
 where f.TYPE_ENREG = 1
   and coalesce(f.SUPPRESSION, 0) = 0
   and coalesce(v.SUPPRESSION, 0) = 0;

set term ^ ;

create procedure R_BILAN_QUOTIDIENNE_DATE (DEBUT date, FIN date)
returns (ETABLISSEMENT integer, ID_SERVICE smallint, MODE varchar(50), SERVICE varchar(150), COMPTE varchar(100),
         NO_COMPTE integer, MONTANT numeric(15,2), INDIVIDU integer, VENTILATION integer,
         DATE_ENCAISSEMENT timestamp) as
begin
  for select i.ETABLISSEMENT, pm.SERVICE, m.DESIGNATION, coalesce(v.SERVICE_VENTILE, s.DESIGNATION), c.DESIGNATION,
             v.COMPTE, v.MONTANT, f.INDIVIDU, v.ID, f.DATE_ENCAISSEMENT
        from FINANCES f
        join VENTILATION v on v.ENCAISSEMENT = f.ID
        left join INDIVIDU i on i.ID = f.INDIVIDU
        left join PORTE_MONNAIE pm on pm.ID = v.PORTE_MONNAIE
        left join SERVICE s on s.ID = pm.SERVICE
        left join MODE_REGLEMENT m on m.ID = f.MODE
        left join COMPTE c on c.ID = v.COMPTE
       where f.DATE_ENCAISSEMENT >= :DEBUT and f.DATE_ENCAISSEMENT < dateadd(1 day to :FIN)
         and f.TYPE_ENREG = 1
         and coalesce(f.SUPPRESSION, 0) = 0
         and coalesce(v.SUPPRESSION, 0) = 0
        into :ETABLISSEMENT, :ID_SERVICE, :MODE, :SERVICE, :COMPTE, :NO_COMPTE, :MONTANT, :INDIVIDU, :VENTILATION,
             :DATE_ENCAISSEMENT
  do
    suspend;
end^

set term ; ^

create descending index IDX_FINANCES_NUM_FQE_DESC on FINANCES (NUM_FQE);
create descending index IDX_VENTILATION_NUM_FQE_DESC on VENTILATION (NUM_FQE);

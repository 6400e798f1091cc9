-- The optional columns of the profiles and of the login settings, for a
-- database that reached this version without them (the profile editor
-- used to add them when it opened; it now only looks for them). Each one
-- is added only when missing; the rows it finds get the value the editor
-- gave them.
set term ^ ;
execute block as
begin
  if (not exists(select 1 from rdb$relation_fields
                 where rdb$relation_name = 'PROFIL' and rdb$field_name = 'PASSAGESMANUELS')) then
    execute statement 'alter table PROFIL add PASSAGESMANUELS integer';
  if (not exists(select 1 from rdb$relation_fields
                 where rdb$relation_name = 'PROFIL' and rdb$field_name = 'GROUPE')) then
    execute statement 'alter table PROFIL add GROUPE integer';
  if (not exists(select 1 from rdb$relation_fields
                 where rdb$relation_name = 'PROFIL' and rdb$field_name = 'ACCESPORTES')) then
    execute statement 'alter table PROFIL add ACCESPORTES integer';
  if (not exists(select 1 from rdb$relation_fields
                 where rdb$relation_name = 'PROFIL' and rdb$field_name = 'BADGES')) then
    execute statement 'alter table PROFIL add BADGES integer';
  if (not exists(select 1 from rdb$relation_fields
                 where rdb$relation_name = 'PARAMETRES_GENERAUX' and rdb$field_name = 'LOGIN_ACCESPORTES')) then
    execute statement 'alter table PARAMETRES_GENERAUX add LOGIN_ACCESPORTES integer';
end^
set term ; ^
update PROFIL set PASSAGESMANUELS = 1 where PASSAGESMANUELS is null;
update PROFIL set GROUPE = 0 where GROUPE is null;
update PROFIL set ACCESPORTES = 0 where ACCESPORTES is null;
update PROFIL set BADGES = 1 where BADGES is null;
update PARAMETRES_GENERAUX set LOGIN_ACCESPORTES = 0 where LOGIN_ACCESPORTES is null;

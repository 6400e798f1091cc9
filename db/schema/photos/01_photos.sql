-- photos.gdb: the individuals' pictures, beside the main database (no
-- reference across databases), and its one settings row.
create table PHOTO (
  INDIVIDU    integer not null primary key,
  PHOTO       blob sub_type binary,
  DATE_HEURE  timestamp
);

create table PARAMS (
  MAX_WIDTH_PIXEL  integer,
  STRECHPHOTO      integer
);
insert into PARAMS (MAX_WIDTH_PIXEL, STRECHPHOTO) values (200, 0);

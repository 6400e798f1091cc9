# The Android tablet reached through adb (core).
target_sources(terminals_core PRIVATE adb_synchro.cpp)

varnoke_test(terminals_adb_tests core
  SOURCES adb_synchro_test.cpp
  LIBS terminals_core)

# The export of stored photos and the purge of photos without individual:
# they read the photo database of the individuals, so they make a library of
# their own above both.
varnoke_core_library(terminals_photos_core SOURCES gestion_photo.cpp LIBS individuals_core terminals_core)

varnoke_test(terminals_photos_tests core
  SOURCES gestion_photo_test.cpp
  LIBS terminals_photos_core)

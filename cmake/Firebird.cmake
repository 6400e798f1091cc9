# Firebird 3 client library (fbclient) and its OO API headers.
find_path(FIREBIRD_INCLUDE_DIR firebird/Interface.h)
find_library(FIREBIRD_CLIENT_LIBRARY NAMES fbclient)
if(NOT FIREBIRD_INCLUDE_DIR OR NOT FIREBIRD_CLIENT_LIBRARY)
  message(FATAL_ERROR "Firebird 3 client not found: run scripts/install-deps.sh")
endif()
if(NOT TARGET Firebird::fbclient)
  add_library(Firebird::fbclient UNKNOWN IMPORTED)
  set_target_properties(Firebird::fbclient PROPERTIES
    IMPORTED_LOCATION ${FIREBIRD_CLIENT_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${FIREBIRD_INCLUDE_DIR})
endif()

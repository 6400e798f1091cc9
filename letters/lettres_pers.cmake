# The personalised letters editor: its rules (letters_core: the two forms of
# the tokens, the token tree and its quarter nodes, the formulas' trial) and
# its windows (letters_ui: the editor and its Word page).
target_sources(letters_core PRIVATE lettres_pers.cpp)

varnoke_test(letters_pers_tests gui
  SOURCES lettres_pers_test.cpp
  LIBS letters_core)

# The models of the editor's tests (platform/testing/school_lettres_pers.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_lettres_pers.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_lettres_pers.sql COPYONLY)


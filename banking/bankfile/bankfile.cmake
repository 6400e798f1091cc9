# Fixed-record bank payment files (240 and 160 characters a record): the
# layouts and the run in banking_core, checked position by position and
# against golden files (bankfile/testdata).
target_sources(banking_core PRIVATE bankfile/fichier_bancaire.cpp bankfile/disquette_banque.cpp)
varnoke_test(banking_bankfile_tests core
  SOURCES bankfile/fichier_bancaire_test.cpp bankfile/disquette_banque_test.cpp
  LIBS banking_core)
target_compile_definitions(banking_bankfile_tests PRIVATE
  VARNOKE_BANKFILE_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/bankfile/testdata")

# The checks of what a user types and deletes, over every window of the
# registry (balayage_fenetres_test_support.h drives the windows): a row other rows name
# is kept or deleted with them; a record being typed survives every key and
# click that would move, reload or refresh it.
varnoke_test(app_suppressions_references_tests ui
  SOURCES suppressions_references_test.cpp balayage_fenetres_test_support.cpp fenetres_registre_test_support.cpp
  LIBS app_lancement Qt6::PrintSupport Qt6::Test)
set(saisie_cas "")
foreach(i RANGE 3)
  list(APPEND saisie_cas "Tranches/SaisieEnCoursTest.ARecordBeingTypedSurvivesEveryMoveAndRefresh/${i}")
endforeach()
varnoke_test(app_saisie_en_cours_tests ui
  SOURCES saisie_en_cours_test.cpp balayage_fenetres_test_support.cpp fenetres_registre_test_support.cpp
  LIBS app_lancement Qt6::PrintSupport Qt6::Test
  ISOLATED ${saisie_cas})
# Every number read from a text in the program's sources: the amount reader,
# or listed with why it is no amount typed to the cent.
varnoke_test(app_lectures_montants_tests core
  SOURCES lectures_montants_test.cpp)
target_compile_definitions(app_lectures_montants_tests PRIVATE VARNOKE_SOURCES="${PROJECT_SOURCE_DIR}")

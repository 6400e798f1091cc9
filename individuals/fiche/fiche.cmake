# The rules of the individual's file (core): its shape by context and
# rights, the checks, the new record, badges, wallet settings, the record
# lock and the validation in one transaction.
target_sources(individuals_core PRIVATE fiche_plan.cpp fiche_individu.cpp fiche_soldes.cpp fiche_suppression.cpp)
target_link_libraries(individuals_core PUBLIC finance_core terminals_core)

varnoke_test(individuals_fiche_tests core
  SOURCES fiche_plan_test.cpp fiche_individu_test.cpp fiche_soldes_test.cpp
  LIBS individuals_core)

# The deletion of an individual and of his passages from the file.
varnoke_test(individuals_fiche_suppression_tests core
  SOURCES ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp fiche_suppression_test.cpp
  LIBS individuals_core)

# The window (ui); the frames of the other subsystems it hosts are theirs.
target_sources(individuals_ui PRIVATE gestion_individu_form.cpp gestion_individu_soldes.cpp gestion_individu_suppression.cpp)
# Its banner and its pages, each building and binding its own controls.
target_sources(individuals_ui PRIVATE gestion_individu_pages.h gestion_individu_controles.h gestion_individu_entete.cpp
  gestion_individu_page_situation.cpp gestion_individu_portes_monnaie.cpp gestion_individu_pages_cadres.cpp
  gestion_individu_page_responsables.cpp gestion_individu_page_informations.cpp gestion_individu_page_historiques.cpp)
# The headers that gather those frames for the file, one per subsystem.
target_sources(individuals_ui PRIVATE ${PROJECT_SOURCE_DIR}/aids/fiche_frames.h
  ${PROJECT_SOURCE_DIR}/terminals/fiche_frames.h
  ${PROJECT_SOURCE_DIR}/finance/fiche_frames.h)
target_link_libraries(individuals_ui PUBLIC app_data_ui access_ui)
# The cafeteria passage detail the window opens on a passage.
target_link_libraries(individuals_ui PUBLIC terminals_fiche_ui)

varnoke_test(individuals_fiche_ui_tests ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/../../app/data/cdm_test_support.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/../../foundation/ui/modal_script.cpp gestion_individu_form_test.cpp
          gestion_individu_soldes_test.cpp gestion_individu_photo_test.cpp gestion_individu_chargement_test.cpp
  LIBS individuals_ui app_ui app_entrees_ui Qt6::Test)
target_compile_definitions(individuals_fiche_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

# The file's save and the biometric terminals' database, against the
# private MariaDB server of the terminals' tests.
varnoke_test(individuals_fiche_morpho_ui_tests ui
  SOURCES ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp gestion_individu_morpho_test.cpp
  LIBS individuals_ui app_ui Qt6::Network Qt6::Test)

# The deletion and the passage actions of the window.
varnoke_test(individuals_fiche_suppression_ui_tests ui
  SOURCES ${PROJECT_SOURCE_DIR}/app/data/cdm_test_support.cpp ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
          gestion_individu_suppression_test.cpp
  LIBS individuals_ui Qt6::Test)

# The temporary access badge frame the window hosts where the installation uses it.
target_link_libraries(individuals_ui PUBLIC terminals_badge_tempo_ui terminals_fiche_ui)

# The finance frames the window hosts.
target_link_libraries(individuals_ui PUBLIC finance_ui)

# The suspensions page of the file.
target_sources(individuals_fiche_ui_tests PRIVATE gestion_individu_suspensions_test.cpp)

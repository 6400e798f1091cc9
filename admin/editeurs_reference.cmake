# The reference-table editors (towns, bank organisations, groups, owner
# kinds, access types, fee products, other scholarships, payment modes,
# zones, the bank-code lookup) and the establishments, divisions and
# readers editors: the reference checker in admin_core, their rules in
# admin_services, their windows in admin_ui.
target_sources(admin_core PRIVATE references.cpp)
# admin_services: the settings' rules that read the central modules; the
# first of the settings windows to come makes it, the others add to it.
if(NOT TARGET admin_services)
  varnoke_core_library(admin_services SOURCES LIBS admin_core app_data_core individuals_core)
endif()
target_link_libraries(admin_services PUBLIC individuals_core access_core)
target_sources(admin_services PRIVATE editeurs_regles.cpp)

varnoke_test(admin_editeurs_regles_tests core
  SOURCES references_test.cpp editeurs_regles_test.cpp
  LIBS admin_services)

# The windows: a library of their own over the access plan, the fee grid,
# the suspensions and the bank identifiers' controls; admin_ui registers
# them (EnregistrerFenetresAdmin).
varnoke_ui_library(admin_editeurs_ui
  SOURCES editeur_reference.cpp editeurs_reference.cpp code_banque_form.cpp gestion_lecteur.cpp gestion_etablissements.cpp gestion_division.cpp
  LIBS admin_services access_ui finance_ui banking_core individuals_core app_data_ui app_data_core foundation_ui)
target_link_libraries(admin_ui PUBLIC admin_editeurs_ui)

varnoke_test(admin_editeurs_ui_tests ui
  SOURCES editeurs_reference_test.cpp gestion_lecteur_test.cpp gestion_etablissements_test.cpp gestion_division_test.cpp ${PROJECT_SOURCE_DIR}/app/data/cdm2_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS admin_editeurs_ui access_prestations_ui app_data_core admin_core reports_core aids_core individuals_core Qt6::Test)
target_compile_definitions(admin_editeurs_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

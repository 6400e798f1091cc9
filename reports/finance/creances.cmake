# The claims file for the school accounting (FME.dbf, FMEDK.dbf): its rules
# (reports_services) and the blank templates every build of the program
# writes beside it (program/FichiersCreances, program/program.cmake) with
# the same dBase writer; the claims
# mode of the "Soldes" form is in etat_general_soldes_form.cpp.
target_sources(reports_services PRIVATE finance/fichier_creances.cpp finance/fichiers_creances_vierges.cpp)
target_link_libraries(reports_services PUBLIC foundation_formats_core)

add_executable(fichiers_creances_vierges finance/fichiers_creances_vierges_main.cpp finance/fichiers_creances_vierges.cpp)
target_link_libraries(fichiers_creances_vierges PRIVATE foundation_formats_core)
varnoke_warnings(fichiers_creances_vierges)
set(VARNOKE_FICHIERS_CREANCES ${VARNOKE_BINARY_DIR}/program/FichiersCreances)
add_custom_command(
  OUTPUT ${VARNOKE_FICHIERS_CREANCES}/FME.vierge.dbf ${VARNOKE_FICHIERS_CREANCES}/FMEDK.vierge.dbf
  COMMAND fichiers_creances_vierges ${VARNOKE_FICHIERS_CREANCES}
  DEPENDS fichiers_creances_vierges
  COMMENT "Writing the blank claims templates beside the program")
add_custom_target(reports_fichiers_creances_vierges ALL
  DEPENDS ${VARNOKE_FICHIERS_CREANCES}/FME.vierge.dbf ${VARNOKE_FICHIERS_CREANCES}/FMEDK.vierge.dbf)
install(FILES ${VARNOKE_FICHIERS_CREANCES}/FME.vierge.dbf ${VARNOKE_FICHIERS_CREANCES}/FMEDK.vierge.dbf
        DESTINATION client/FichiersCreances)

# The claims tests' school (platform/testing/school_creances.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_creances.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_creances.sql COPYONLY)

varnoke_test(reports_fichier_creances_tests core
  SOURCES finance/fichier_creances_test.cpp
  LIBS reports_services)
add_dependencies(reports_fichier_creances_tests reports_fichiers_creances_vierges)
target_compile_definitions(reports_fichier_creances_tests PRIVATE
  VARNOKE_FICHIERS_CREANCES="${VARNOKE_FICHIERS_CREANCES}")
# The claims mode's flow runs in the form's test program.
add_dependencies(reports_soldes_generaux_ui_tests reports_fichiers_creances_vierges)
target_compile_definitions(reports_soldes_generaux_ui_tests PRIVATE
  VARNOKE_FICHIERS_CREANCES="${VARNOKE_FICHIERS_CREANCES}")
target_sources(reports_soldes_generaux_ui_tests PRIVATE finance/etat_fichier_creances_form_test.cpp)

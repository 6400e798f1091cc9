# The enrolment of transport and school smart cards: rules (core) and the
# form "Enregistrement badge Korrigo" (ui).
target_sources(terminals_core PRIVATE korrigo_cartes.cpp)

varnoke_test(terminals_korrigo_tests core
  SOURCES korrigo_cartes_test.cpp
  LIBS terminals_core)

target_sources(terminals_ui PRIVATE korrigo_form.cpp)

varnoke_test(terminals_korrigo_ui_tests ui
  SOURCES korrigo_form_test.cpp ${VARNOKE_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${VARNOKE_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS terminals_ui Qt6::Test)
target_compile_definitions(terminals_korrigo_ui_tests PRIVATE
  VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

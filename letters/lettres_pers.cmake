# The personalised letters editor: its rules (letters_core: the two forms of
# the tokens, the token tree and its quarter nodes, the formulas' trial) and
# its windows (letters_ui: the editor and its Word page).
target_sources(letters_core PRIVATE lettres_pers.cpp)
# A model still named by the settings is not deleted (admin/references.h).
target_link_libraries(letters_core PRIVATE admin_core)

varnoke_test(letters_pers_tests gui
  SOURCES lettres_pers_test.cpp
  LIBS letters_core)

# The models of the editor's tests (platform/testing/school_lettres_pers.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_lettres_pers.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_lettres_pers.sql COPYONLY)

target_sources(letters_ui PRIVATE lettres_pers_form.cpp word_lettres_frame.cpp)
target_link_libraries(letters_ui PUBLIC app_data_ui)
varnoke_test(letters_pers_ui_tests ui
  SOURCES lettres_pers_form_test.cpp ${VARNOKE_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS letters_ui app_core Qt6::PdfWidgets Qt6::Test PkgConfig::LIBZIP)
target_compile_definitions(letters_pers_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

# The building blocks of the letters: the token vocabulary, the formula
# evaluator, rich text (RTF read into and written from a text document), the
# letter models store and the preview's choices (letters_core); the preview
# dialog and the rich edit routines (letters_ui).
find_package(Qt6 REQUIRED COMPONENTS Gui PdfWidgets)
target_sources(letters_core PRIVATE jetons_lettre.cpp evaluer_expression.cpp rtf_lettre.cpp lettres_dm.cpp choix_apercu.cpp)
target_link_libraries(letters_core PRIVATE Qt6::Gui platform_report)

varnoke_test(letters_blocs_tests core
  SOURCES jetons_lettre_test.cpp evaluer_expression_test.cpp lettres_dm_test.cpp choix_apercu_test.cpp
  LIBS letters_core)

varnoke_test(letters_rtf_tests gui
  SOURCES rtf_lettre_test.cpp
  LIBS letters_core platform_report)

# The letter models of the store's tests (platform/testing/school_lettres.h).
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_lettres.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_lettres.sql COPYONLY)

target_sources(letters_ui PRIVATE form_preview.cpp rtf_edit.cpp)
target_link_libraries(letters_ui PRIVATE Qt6::PdfWidgets)

varnoke_test(letters_apercu_tests ui
  SOURCES ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp form_preview_test.cpp
  LIBS letters_ui Qt6::PdfWidgets Qt6::Test)
target_compile_definitions(letters_apercu_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

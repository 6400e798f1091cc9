# The Word letters: the DOCX packages (libzip for the container, pugixml for
# its XML parts) and the document converter (LibreOffice run headless) in
# letters_core; the Word letter builder in letters_services; the token
# picker and the PDF prints in letters_ui.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LIBZIP)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
endif()
find_package(pugixml REQUIRED)
target_sources(letters_core PRIVATE paquet_docx.cpp convertisseur_documents.cpp)
target_link_libraries(letters_core PUBLIC pugixml::pugixml PRIVATE PkgConfig::LIBZIP foundation_formats_core)

target_sources(letters_services PRIVATE lettre_builder_word.cpp)

# The family and the model of the Word letter tests.
configure_file(${VARNOKE_SOURCE_DIR}/platform/testing/fixtures/ecole_word.sql
  ${VARNOKE_BINARY_DIR}/testdata/ecole_word.sql COPYONLY)

varnoke_test(letters_word_tests gui
  SOURCES lettre_builder_word_test.cpp ${VARNOKE_SOURCE_DIR}/app/data/cdm_test_support.cpp
  LIBS letters_services app_core PkgConfig::LIBZIP)
target_compile_definitions(letters_word_tests PRIVATE VARNOKE_LETTRES_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")

target_sources(letters_ui PRIVATE choix_jetons.cpp)
varnoke_test(letters_word_ui_tests ui
  SOURCES lettres_word_ui_test.cpp ${VARNOKE_SOURCE_DIR}/app/data/cdm_test_support.cpp
          ${PROJECT_SOURCE_DIR}/foundation/ui/modal_script.cpp
  LIBS letters_ui app_core Qt6::PdfWidgets Qt6::Test PkgConfig::LIBZIP)
target_compile_definitions(letters_word_ui_tests PRIVATE VARNOKE_SKINS_DIR="${PROJECT_SOURCE_DIR}/foundation/ui/skins")

# foundation/common: the file formats only some subsystems read (workbooks
# read as CSV; the zip packages and dBase tables of the GEP import join it in
# formats_dbf_zip.cmake),
# in a library of their own so that only their users link libzip and FreeXL.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
pkg_check_modules(FREEXL REQUIRED IMPORTED_TARGET GLOBAL freexl)
varnoke_core_library(foundation_formats_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/classeur.cpp
    ${CMAKE_CURRENT_LIST_DIR}/classeur_xlsx.cpp
    ${CMAKE_CURRENT_LIST_DIR}/classeur_xls.cpp
  LIBS foundation_core)
target_link_libraries(foundation_formats_core PRIVATE PkgConfig::LIBZIP PkgConfig::FREEXL)

# The tests write their ".xlsx" workbooks with libxlsxwriter (a real
# writer's shared strings, number formats and dates) and libzip (inline
# strings, rich runs, errors); the ".xls" ones are committed in testdata/
# with the script that made them.
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET GLOBAL xlsxwriter)
varnoke_test(foundation_formats_tests core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/classeur_test.cpp
  LIBS foundation_formats_core PkgConfig::LIBZIP PkgConfig::XLSXWRITER)
target_compile_definitions(foundation_formats_tests PRIVATE
  VARNOKE_CLASSEURS_TESTDATA="${CMAKE_CURRENT_LIST_DIR}/testdata")

# The file formats read in process (foundation_formats_core): dBase tables
# and zip archives. A library of its own so that only its users link
# libzip.
find_package(PkgConfig REQUIRED)
if(NOT TARGET PkgConfig::LIBZIP)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
endif()
if(NOT TARGET foundation_formats_core)
  varnoke_core_library(foundation_formats_core SOURCES LIBS foundation_core)
endif()
target_sources(foundation_formats_core PRIVATE table_dbf.cpp zip_extraction.cpp zip_limites.cpp)
target_link_libraries(foundation_formats_core PUBLIC PkgConfig::LIBZIP)
varnoke_test(foundation_formats_dbf_zip_tests core
  SOURCES table_dbf_test.cpp zip_extraction_test.cpp
  LIBS foundation_formats_core)
# The golden file of the table written in place.
target_compile_definitions(foundation_formats_dbf_zip_tests PRIVATE
  VARNOKE_DBF_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata")

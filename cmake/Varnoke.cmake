# Helpers shared by every folder's CMakeLists.

# Precompiled headers: Qt Core for every target, Widgets for ui targets.
function(varnoke_pch target kind)
  if(kind STREQUAL "ui")
    target_precompile_headers(${target} PRIVATE
      <QtCore/QString> <QtCore/QVariant> <QtCore/QList> <QtCore/QHash>
      <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QPushButton>
      <vector> <memory> <functional> <optional>)
  else()
    target_precompile_headers(${target} PRIVATE
      <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QList> <QtCore/QHash>
      <QtCore/QDateTime> <vector> <memory> <functional> <optional>)
  endif()
endfunction()

function(varnoke_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Werror=float-conversion)
endfunction()

# varnoke_core_library(name SOURCES ... LIBS ...): a rules library (no Widgets).
function(varnoke_core_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_include_directories(${name} PUBLIC ${VARNOKE_SOURCE_DIR})
  varnoke_pch(${name} core)
  varnoke_warnings(${name})
endfunction()

function(varnoke_ui_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_LIBS} Qt6::Widgets Qt6::PrintSupport)
  target_include_directories(${name} PUBLIC ${VARNOKE_SOURCE_DIR})
  varnoke_pch(${name} ui)
  varnoke_warnings(${name})
endfunction()

# varnoke_test(name core|gui|ui SOURCES ... LIBS ... [SHARDS n] [ISOLATED pattern...]):
# one GoogleTest program. Core tests run under QCoreApplication, gui tests
# (fonts, text measurement, painting on images; no Widgets) under
# QGuiApplication, ui tests under QApplication (all offscreen). The test main sets the offscreen platform
# and the build's folders (VARNOKE_BINARY_DIR, VARNOKE_TEMPLATE_DB) when the
# environment does not, and gives each case the program's start-up state.
#
# CTest runs the program's cases in one process (the engine starts once), as
# SHARDS entries "<name>/<i>" (1 by default) that split the cases between
# them; a failure shows the program's output (--output-on-failure). A case
# that needs a process of its own is named in ISOLATED (gtest filter
# patterns, "Suite.Case" or "Suite.*"): each pattern is an entry
# "<name>.<pattern>" and the shards leave it out. scripts/check-repeat.sh
# checks that the cases share a process safely.
function(varnoke_test name kind)
  cmake_parse_arguments(A "OWN_PCH" "SHARDS" "SOURCES;LIBS;ISOLATED" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  # Every test program of a kind reuses one precompiled header (built by
  # the host program of platform/testing): one per program would cost a
  # compilation and some 150 MB each. OWN_PCH: a program built with other
  # flags (a sanitizer) makes its own.
  if(kind STREQUAL "ui")
    target_link_libraries(${name} PRIVATE ${A_LIBS} platform_testing_ui)
  elseif(kind STREQUAL "gui")
    target_link_libraries(${name} PRIVATE ${A_LIBS} platform_testing_gui)
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} platform_testing)
  endif()
  if(A_OWN_PCH)
    varnoke_pch(${name} ${kind})
  else()
    target_precompile_headers(${name} REUSE_FROM varnoke_pch_host_${kind})
  endif()
  varnoke_warnings(${name})
  add_dependencies(${name} varnoke_template_db)
  varnoke_register_test(${name} SHARDS "${A_SHARDS}" ISOLATED ${A_ISOLATED})
endfunction()

# The CTest entries of a test program (see varnoke_test).
function(varnoke_register_test name)
  cmake_parse_arguments(A "" "SHARDS" "ISOLATED" ${ARGN})
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  set(excluded "")
  foreach(pattern IN LISTS A_ISOLATED)
    add_test(NAME "${name}.${pattern}" COMMAND ${name} "--gtest_filter=${pattern}"
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties("${name}.${pattern}" PROPERTIES TIMEOUT 300 LABELS "${name}")
    string(APPEND excluded ":${pattern}")
  endforeach()
  set(filter "")
  if(excluded)
    string(SUBSTRING "${excluded}" 1 -1 excluded)
    set(filter "--gtest_filter=-${excluded}")
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(i RANGE ${last})
    add_test(NAME "${name}/${i}" COMMAND ${name} ${filter} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # The whole program's cases run in one entry: a longer time-out than a
    # single case's (it overrides ctest --timeout).
    set_tests_properties("${name}/${i}" PROPERTIES TIMEOUT 900 LABELS "${name}"
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

# varnoke_include_check(name FOLDER dir FORBIDDEN regex): a test that fails
# when a file of dir includes a header whose path matches regex.
function(varnoke_include_check name)
  cmake_parse_arguments(A "" "FOLDER;FORBIDDEN" "" ${ARGN})
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${A_FOLDER} "-DFORBIDDEN=${A_FORBIDDEN}"
            -P ${VARNOKE_SOURCE_DIR}/cmake/include_check.cmake)
endfunction()

# varnoke_compile_check(name SOURCE file LIBS lib... CASES case...): one CTest
# per case, each compiling SOURCE (syntax only, no build step) with
# -DCHECK_<case>, with the include folders and definitions of LIBS. The case
# named "ACCEPTED" must compile (it proves the check's own set-up); every
# other case must be refused by the compiler with a "deleted" diagnostic.
function(varnoke_compile_check name)
  cmake_parse_arguments(A "" "SOURCE" "LIBS;CASES" ${ARGN})
  set(rsp ${CMAKE_CURRENT_BINARY_DIR}/${name}.rsp)
  set(includes "")
  set(defines "")
  foreach(lib IN LISTS A_LIBS)
    string(APPEND includes "$<$<BOOL:$<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>>:-I$<JOIN:$<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>,\n-I>\n>")
    string(APPEND defines "$<$<BOOL:$<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>>:-D$<JOIN:$<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>,\n-D>\n>")
  endforeach()
  file(GENERATE OUTPUT ${rsp} CONTENT "-std=c++20\n-fsyntax-only\n-fPIC\n-I${VARNOKE_SOURCE_DIR}\n${includes}${defines}")
  get_filename_component(source ${A_SOURCE} ABSOLUTE)
  foreach(case IN LISTS A_CASES)
    if(case STREQUAL "ACCEPTED")
      set(expect accepted)
    else()
      set(expect refused)
    endif()
    add_test(NAME ${name}.${case}
      COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DRSP=${rsp} -DSOURCE=${source}
              -DCASE=CHECK_${case} -DEXPECT=${expect} -P ${VARNOKE_SOURCE_DIR}/cmake/compile_check.cmake)
    set_tests_properties(${name}.${case} PROPERTIES TIMEOUT 120)
  endforeach()
endfunction()

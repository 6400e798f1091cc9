# Helpers shared by every folder's CMakeLists.

# Precompiled headers. One costs some ten seconds of compilation and 120 to
# 150 MB of disk, and every compile that uses it maps it whole: the build
# keeps one per kind of target, compiled by a host target of platform/ with
# that kind's flags, and every target of the kind reuses it (REUSE_FROM).
# A header only the compiler's own flags tell apart (position-independent
# code of a library or of a program, optimisation) gets a host of its own:
#   core, ui   the libraries, without or with Qt Widgets;
#   exe        the programs built like the libraries (benches, tools);
#   test_core, test_gui, test_ui
#              the test programs' own files, with GoogleTest, built without
#              optimisation (varnoke_test_options).
# Only heavy headers that never change with the project go in them; the
# project's own stay out: in the tests' header they made the test files
# slower, each file instantiating their templates again (docs/build.md).
function(varnoke_pch_headers target kind)
  set(headers <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QList> <QtCore/QHash>
      <QtCore/QDateTime> <QtCore/QSet> <QtCore/QFile> <QtCore/QDir> <QtCore/QFileInfo> <QtCore/QTemporaryDir>
      <QtCore/QObject> <QtCore/QPointer> <QtCore/QCoreApplication> <QtCore/QTimer> <QtCore/QLocale>
      <QtCore/QRegularExpression> <QtCore/QElapsedTimer> <QtCore/QAbstractItemModel>
      <vector> <memory> <functional> <optional>)
  if(kind MATCHES "ui$" OR kind STREQUAL "test_gui")
    list(APPEND headers <QtGui/QKeyEvent> <QtGui/QImage> <QtGui/QPainter>)
  endif()
  if(kind MATCHES "ui$")
    list(APPEND headers <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QPushButton>
         <QtWidgets/QApplication> <QtWidgets/QLineEdit> <QtWidgets/QCheckBox> <QtWidgets/QRadioButton>
         <QtWidgets/QComboBox> <QtWidgets/QSpinBox> <QtWidgets/QDateEdit> <QtWidgets/QPlainTextEdit>
         <QtWidgets/QTextEdit> <QtWidgets/QVBoxLayout> <QtWidgets/QHBoxLayout> <QtWidgets/QGridLayout>
         <QtWidgets/QFormLayout> <QtWidgets/QGroupBox> <QtWidgets/QFrame> <QtWidgets/QTabWidget>
         <QtWidgets/QStackedWidget> <QtWidgets/QHeaderView> <QtWidgets/QTableWidget> <QtWidgets/QListWidget>
         <QtWidgets/QMenu> <QtWidgets/QToolButton> <QtWidgets/QProgressBar>)
  endif()
  if(kind MATCHES "^test_")
    list(APPEND headers <gtest/gtest.h>)
  endif()
  if(kind STREQUAL "test_ui")
    list(APPEND headers <QtTest/QTest>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # Clang: no timestamps in the header, so that one checkout always makes
  # the same bytes (cmake/ccache_launcher.sh says why).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# varnoke_pch(target kind): the target reuses the precompiled header of its
# kind (see varnoke_pch_headers).
function(varnoke_pch target kind)
  target_precompile_headers(${target} REUSE_FROM varnoke_pch_host_${kind})
endfunction()

# The test programs' own files are compiled without optimisation: they are
# most of the build's compilation, and their cases spend their time in the
# libraries (optimised as the program is) and the database, not in their
# own code. The libraries they test keep the program's flags.
function(varnoke_test_options target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# A test program runs moc only when one of its files (or the header beside
# it) declares a Qt object: the others skip the step and its compilation.
function(varnoke_automoc_if_needed target)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE source)
    string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
    foreach(file IN ITEMS ${source} ${header})
      if(EXISTS ${file})
        file(STRINGS ${file} found REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(found)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# Clang, unlike GCC, counts a member left out of a designated initializer as
# missing: the code leaves out the members whose default it wants.
function(varnoke_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Werror=float-conversion
    $<$<CXX_COMPILER_ID:Clang>:-Wno-missing-field-initializers>)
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
  # The shared support files among the sources are linked from their
  # library (VARNOKE_SHARED_TEST_SOURCES), not compiled again.
  set(sources "")
  set(support "")
  foreach(source IN LISTS A_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE absolute)
    cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${VARNOKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
    list(FIND VARNOKE_SHARED_TEST_SOURCES "${relative}" at)
    if(at EQUAL -1 OR A_OWN_PCH)
      list(APPEND sources ${source})
    else()
      math(EXPR at "${at} + 1")
      list(GET VARNOKE_SHARED_TEST_SOURCES ${at} library)
      if(NOT library STREQUAL "-")
        list(APPEND support ${library})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES support)
  add_executable(${name} ${sources})
  # Every test program of a kind reuses one precompiled header (built by
  # the host program of platform/): one per program would cost a
  # compilation and some 150 MB each. OWN_PCH: a program built with other
  # flags (a sanitizer) makes its own.
  if(kind STREQUAL "ui")
    target_link_libraries(${name} PRIVATE ${support} ${A_LIBS} platform_testing_ui)
    # Above the platform, every case starts under the program's skin, as the
    # program runs (foundation/ui/skin_test_support.cpp).
    if(NOT CMAKE_CURRENT_SOURCE_DIR MATCHES "^${VARNOKE_SOURCE_DIR}/platform(/|$)")
      target_sources(${name} PRIVATE $<TARGET_OBJECTS:foundation_skin_tests>)
    endif()
  elseif(kind STREQUAL "gui")
    target_link_libraries(${name} PRIVATE ${support} ${A_LIBS} platform_testing_gui)
  else()
    target_link_libraries(${name} PRIVATE ${support} ${A_LIBS} platform_testing)
  endif()
  varnoke_test_options(${name})
  if(A_OWN_PCH)
    varnoke_pch_headers(${name} test_${kind})
  else()
    varnoke_pch(${name} test_${kind})
  endif()
  varnoke_warnings(${name})
  varnoke_automoc_if_needed(${name})
  add_dependencies(${name} varnoke_template_db)
  varnoke_mark_test_program(${name})
  varnoke_register_test(${name} SHARDS "${A_SHARDS}" ISOLATED ${A_ISOLATED})
endfunction()

# Support files that many test programs list among their SOURCES (the
# modal-window script, the central module's fixtures, the private Firebird
# server, the windows' registry and sweep): each is compiled once
# into the library named beside it, which varnoke_test links in its place.
# "-": the file is in every platform_testing library already. A program
# with its own precompiled header (other flags) still compiles them.
set(VARNOKE_SHARED_TEST_SOURCES
  foundation/ui/modal_script.cpp foundation_modal_script
  app/data/cdm_test_support.cpp app_data_test_support
  app/data/cdm2_test_support.cpp app_data_test_support
  foundation/data/test_firebird_server.cpp foundation_test_firebird_server
  program/balayage_fenetres_test_support.cpp app_fenetres_test_support
  program/fenetres_registre_test_support.cpp app_fenetres_test_support
  platform/testing/recording_user_interaction.cpp -)

# varnoke_test_support_library(name SOURCES files... LIBS libs...): one of
# those libraries, compiled as the test programs' own files are. It links
# no platform_testing library: the program links the one of its kind.
function(varnoke_test_support_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${VARNOKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS} GTest::gtest)
  varnoke_test_options(${name})
  varnoke_warnings(${name})
  varnoke_automoc_if_needed(${name})
  varnoke_mark_test_support(${name})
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
    set_tests_properties("${name}.${pattern}" PROPERTIES TIMEOUT 900 LABELS "${name}")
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

# varnoke_include_check(name FOLDER dir... | FILES listfile  FORBIDDEN regex
#                       [ALLOWED regex] [EXCEPT_TESTS] RULE text): a test that
# fails when a file of the dirs (or listed in listfile) includes a header
# whose path matches FORBIDDEN, unless "<file relative to its dir>:<header>"
# matches ALLOWED. EXCEPT_TESTS: the tests' own files are not read (a test
# program may include what it tests). RULE: the layer or tier the check
# holds, in the words of docs/layout.md, said first when it fails.
function(varnoke_include_check name)
  cmake_parse_arguments(A "EXCEPT_TESTS" "FORBIDDEN;ALLOWED;FILES;RULE" "FOLDER" ${ARGN})
  string(JOIN "|" folders ${A_FOLDER})
  set(options "")
  if(A_EXCEPT_TESTS)
    list(APPEND options -DEXCEPT_TESTS=1)
  endif()
  if(A_ALLOWED)
    list(APPEND options "-DALLOWED=${A_ALLOWED}")
  endif()
  if(A_RULE)
    list(APPEND options "-DRULE=${A_RULE}")
  endif()
  if(A_FILES)
    list(APPEND options "-DFILES=${A_FILES}" "-DROOT=${VARNOKE_SOURCE_DIR}")
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} "-DFOLDER=${folders}" "-DFORBIDDEN=${A_FORBIDDEN}" ${options}
            -P ${VARNOKE_SOURCE_DIR}/cmake/include_check.cmake)
endfunction()

# The folders above app/, built on the central modules: the individuals and
# the later subsystems. program/, the composition, sits above them all.
set(VARNOKE_SUBSYSTEMS individuals finance access terminals aids banking reports letters exchange admin)
set(VARNOKE_FOLDERS platform foundation app ${VARNOKE_SUBSYSTEMS} program)

# varnoke_all_targets(out): every target of the tree, folder by folder.
function(varnoke_all_targets out)
  set(all "")
  set(dirs ${VARNOKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
  endwhile()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()

# varnoke_core_include_checks(): two tests over the rules tiers (the
# libraries named *_core and *_services, and platform_base, _db and _data;
# the tiers are in docs/layout.md), each source read with
# the header beside it. core_files_include_no_window fails when one
# includes a window header (a ui/ folder's, a *_form, *_frame, *_dialog) or
# Qt Widgets; a header of a ui/ folder that is itself a file of a rules
# library is a rules file, not a window. subsystem_cores_include_no_app
# fails when the core of a later subsystem (<subsystem>_core, not an engine
# over several cores with a target of its own) includes app/, individuals/
# or program/: the central modules are built on those cores. Called once
# every folder has declared its libraries.
function(varnoke_core_include_checks)
  set(files "")
  set(subsystem_files "")
  list(JOIN VARNOKE_SUBSYSTEMS "|" subsystems)
  string(REPLACE "individuals|" "" subsystems "${subsystems}")
  varnoke_all_targets(targets)
  foreach(target IN LISTS targets)
    if(NOT target MATCHES "_(core|services)$|^platform_(base|db|data)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(target_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_dir} NORMALIZE OUTPUT_VARIABLE source)
      if(NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      set(found ${source})
      string(REGEX REPLACE "\\.cpp$" ".h" header ${source})
      if(EXISTS ${header})
        list(APPEND found ${header})
      endif()
      list(APPEND files ${found})
      if(target MATCHES "^(${subsystems})_core$")
        list(APPEND subsystem_files ${found})
      endif()
    endforeach()
  endforeach()
  foreach(list files subsystem_files)
    list(REMOVE_DUPLICATES ${list})
    list(SORT ${list})
    list(JOIN ${list} "\n" content)
    file(WRITE ${VARNOKE_BINARY_DIR}/include_check_${list}.txt "${content}\n")
  endforeach()
  varnoke_include_check(core_files_include_no_window FILES ${VARNOKE_BINARY_DIR}/include_check_files.txt
    RULE "A rules tier (_core, _<area>_core, _services, _<area>_services, platform_base/_db/_data) includes no window header nor Qt Widgets"
    FORBIDDEN "^QtWidgets|(^|/)ui/|_(form|frame|dialog)\\.h$")
  # The reports' data module reads the establishment selection of the
  # session (app_core, below it): the one core that still reaches app/ for
  # data. The rules of an action that writes check the profile's right
  # there (app/session/droits_actions.h, app_core too), before any write.
  varnoke_include_check(subsystem_cores_include_no_app FILES ${VARNOKE_BINARY_DIR}/include_check_subsystem_files.txt
    RULE "A later subsystem's _core tier includes nothing of app/, individuals/ or program/ (the central modules are built on it)"
    FORBIDDEN "^(app|individuals|program)/"
    ALLOWED "^reports/dm\\.cpp:app/session/etab_selected\\.h$|:app/session/droits_actions\\.h$")
endfunction()

# varnoke_ui_sql_check(): ui_files_hold_no_new_sql, a test over the window
# tiers (the libraries named *_ui), each source read with the header beside
# it: it fails when one holds the text of an SQL statement
# (cmake/sql_check.cmake), but the files listed in cmake/ui_sql_allowed.txt,
# which held statements before the rule. Its two self-tests run the check
# over cmake/sql_check_samples/: the statements written every way are
# refused, the texts that only look like one are not. Called once every
# folder has declared its libraries.
function(varnoke_ui_sql_check)
  set(files "")
  varnoke_all_targets(targets)
  foreach(target IN LISTS targets)
    if(NOT target MATCHES "_ui$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(target_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_dir} NORMALIZE OUTPUT_VARIABLE source)
      if(NOT source MATCHES "\\.cpp$" OR NOT source MATCHES "^${VARNOKE_SOURCE_DIR}/")
        continue()
      endif()
      list(APPEND files ${source})
      string(REGEX REPLACE "\\.cpp$" ".h" header ${source})
      if(EXISTS ${header})
        list(APPEND files ${header})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(SORT files)
  list(JOIN files "\n" content)
  file(WRITE ${VARNOKE_BINARY_DIR}/sql_check_ui_files.txt "${content}\n")
  add_test(NAME ui_files_hold_no_new_sql
    COMMAND ${CMAKE_COMMAND} -DFILES=${VARNOKE_BINARY_DIR}/sql_check_ui_files.txt -DROOT=${VARNOKE_SOURCE_DIR}
            -DALLOWED_LIST=${VARNOKE_SOURCE_DIR}/cmake/ui_sql_allowed.txt
            -P ${VARNOKE_SOURCE_DIR}/cmake/sql_check.cmake)
  set(samples ${VARNOKE_SOURCE_DIR}/cmake/sql_check_samples)
  foreach(sample statements lookalikes)
    file(WRITE ${VARNOKE_BINARY_DIR}/sql_check_${sample}.txt "${samples}/${sample}_form.cpp\n")
    add_test(NAME ui_sql_check_self_test_${sample}
      COMMAND ${CMAKE_COMMAND} -DFILES=${VARNOKE_BINARY_DIR}/sql_check_${sample}.txt -DROOT=${VARNOKE_SOURCE_DIR}
              -P ${VARNOKE_SOURCE_DIR}/cmake/sql_check.cmake)
  endforeach()
  # Every statement of the sample is refused (each ends with its number),
  # in order, and nothing else of it.
  set(refused "")
  foreach(i RANGE 1 10)
    string(APPEND refused "\n *cmake/sql_check_samples/statements_form.cpp: [^\n]*// refused ${i}")
  endforeach()
  set_tests_properties(ui_sql_check_self_test_statements PROPERTIES
    PASS_REGULAR_EXPRESSION "break it:\n*${refused}\n*$")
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

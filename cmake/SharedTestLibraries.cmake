# The test programs link the project's libraries as shared libraries; the
# program, the benches and the tools keep the static ones.
#
# A statically linked test program carries a copy of everything it tests:
# some 300 programs of 2 to 25 MB. Linked against shared libraries, each
# holds only its own files. Nothing is compiled twice: every library of the
# project (a static library that is not a test-support one) gets a shared
# twin "<name>_shared" made from the same object files ($<TARGET_OBJECTS>,
# all compiled as position-independent code), linked against the twins of
# what the library links. A test-support library (the test mains, the
# fixtures' support files) stays static in each program, as a twin
# "<name>_on_shared" of the same objects whose links are the shared twins.
# Each test program's links are then switched to the twins, so that a
# program never holds a static copy and a shared one of one library (two
# copies of its state).
#
# The twins carry their originals' usage requirements (include folders,
# definitions, options) in the same order: a test file compiles with the
# same command as before, so it reuses its precompiled header and the
# compiler cache alike.
#
# The twins are made in the top folder: a package a library links (an
# imported target) must be found there too (the top CMakeLists.txt), or the
# configuration stops with "links to: <target> but the target was not found".
#
# VARNOKE_SHARED_TEST_LIBS=OFF links the test programs statically, as the
# program is.
option(VARNOKE_SHARED_TEST_LIBS "Link the test programs against shared twins of the project's libraries" ON)

# varnoke_mark_test_program(target): a program that varnoke_shared_test_libraries
# links against the shared twins.
function(varnoke_mark_test_program target)
  set_property(TARGET ${target} PROPERTY VARNOKE_TEST_PROGRAM TRUE)
endfunction()

# varnoke_mark_test_support(target): a static library linked only into test
# programs (and benches), which stays static.
function(varnoke_mark_test_support target)
  set_property(TARGET ${target} PROPERTY VARNOKE_TEST_SUPPORT TRUE)
endfunction()

# The twin names of the items of a link list: a library of the project, bare
# or as $<LINK_ONLY:name>, becomes its twin; anything else (Qt, Firebird,
# GoogleTest, options, other generator expressions) stays.
function(_varnoke_twin_items out)
  get_property(twins GLOBAL PROPERTY VARNOKE_TWINS)
  set(result "")
  foreach(item IN LISTS ARGN)
    set(name "${item}")
    set(only FALSE)
    if(item MATCHES "^\\$<LINK_ONLY:([A-Za-z0-9_]+)>$")
      set(name "${CMAKE_MATCH_1}")
      set(only TRUE)
    endif()
    list(FIND twins "${name}" at)
    if(NOT name MATCHES "^[A-Za-z0-9_]+$" OR at EQUAL -1)
      list(APPEND result "${item}")
      continue()
    endif()
    math(EXPR at "${at} + 1")
    list(GET twins ${at} twin)
    if(only)
      list(APPEND result "$<LINK_ONLY:${twin}>")
    else()
      list(APPEND result "${twin}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The usage requirements a twin takes from its original, as they are.
set(_VARNOKE_TWIN_PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
  INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_FEATURES
  INTERFACE_LINK_OPTIONS INTERFACE_LINK_DIRECTORIES INTERFACE_LINK_DEPENDS
  INTERFACE_POSITION_INDEPENDENT_CODE)

# varnoke_shared_test_libraries(): called once every target is declared.
function(varnoke_shared_test_libraries)
  if(NOT VARNOKE_SHARED_TEST_LIBS)
    return()
  endif()
  set(libraries "")
  set(support "")
  set(programs "")
  varnoke_all_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(is_support ${target} VARNOKE_TEST_SUPPORT)
    get_target_property(is_test ${target} VARNOKE_TEST_PROGRAM)
    if(is_test)
      list(APPEND programs ${target})
    elseif(type STREQUAL "STATIC_LIBRARY" AND is_support)
      list(APPEND support ${target})
    elseif(type STREQUAL "STATIC_LIBRARY" AND NOT target MATCHES "^varnoke_pch_host_")
      list(APPEND libraries ${target})
    endif()
  endforeach()
  set(twins "")
  foreach(target IN LISTS libraries)
    list(APPEND twins ${target} ${target}_shared)
  endforeach()
  foreach(target IN LISTS support)
    list(APPEND twins ${target} ${target}_on_shared)
  endforeach()
  set_property(GLOBAL PROPERTY VARNOKE_TWINS "${twins}")

  foreach(target IN LISTS libraries support)
    if(target IN_LIST libraries)
      set(twin ${target}_shared)
      add_library(${twin} SHARED $<TARGET_OBJECTS:${target}>)
      set_target_properties(${twin} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${VARNOKE_BINARY_DIR}/lib)
    else()
      set(twin ${target}_on_shared)
      add_library(${twin} STATIC $<TARGET_OBJECTS:${target}>)
      set_target_properties(${twin} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${VARNOKE_BINARY_DIR}/lib)
    endif()
    set_target_properties(${twin} PROPERTIES LINKER_LANGUAGE CXX AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    add_dependencies(${twin} ${target})
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links)
      # Objects another target adds to the original's link (Qt's compiled
      # resources) reach the programs through its interface, once.
      list(FILTER links EXCLUDE REGEX "^\\$<TARGET_OBJECTS:")
      _varnoke_twin_items(links ${links})
      set_property(TARGET ${twin} PROPERTY LINK_LIBRARIES "${links}")
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
      _varnoke_twin_items(interface ${interface})
      set_property(TARGET ${twin} PROPERTY INTERFACE_LINK_LIBRARIES "${interface}")
    endif()
    foreach(property IN LISTS _VARNOKE_TWIN_PROPERTIES)
      get_target_property(value ${target} ${property})
      if(NOT value STREQUAL "value-NOTFOUND")
        set_property(TARGET ${twin} PROPERTY ${property} "${value}")
      endif()
    endforeach()
  endforeach()

  foreach(target IN LISTS programs)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links)
      _varnoke_twin_items(links ${links})
      set_property(TARGET ${target} PROPERTY LINK_LIBRARIES "${links}")
    endif()
  endforeach()
endfunction()

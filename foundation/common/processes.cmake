# Outside programs and the mail box: included by this folder's CMakeLists.
target_sources(foundation_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/process_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mailslot.cpp ${CMAKE_CURRENT_LIST_DIR}/boite_locale.cpp)
target_link_libraries(foundation_core PRIVATE Qt6::Network)

varnoke_test(foundation_processes_tests core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/process_control_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/process_utils_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mailslot_test.cpp
  LIBS foundation_core Qt6::Network)

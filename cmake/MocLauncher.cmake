# moc without the compiler's own include folders.
#
# A target's automatic moc step gives moc the target's include folders and
# the compiler's own (the C++ and C libraries': CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES).
# moc reads every header a header includes that it can find: with the
# compiler's folders, the whole standard library under each Qt header:
# 1.2 to 1.7 s a header measured, 0.4 to 0.6 s without them, and the same
# generated files, byte for byte (docs/build.md). The targets run moc
# through a launcher that leaves those folders out and passes the rest on.
#
# varnoke_moc_without_compiler_headers(): called once every target is
# declared; sets AUTOMOC_EXECUTABLE on each of them.
function(varnoke_moc_without_compiler_headers)
  if(NOT TARGET Qt6::moc OR CMAKE_HOST_WIN32)
    return()
  endif()
  get_target_property(VARNOKE_MOC Qt6::moc LOCATION)
  set(dropped "")
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    # A folder's name as a literal case pattern.
    list(APPEND dropped "\"-I${dir}\"")
  endforeach()
  if(NOT dropped OR NOT VARNOKE_MOC)
    return()
  endif()
  list(JOIN dropped " | " VARNOKE_MOC_DROPPED)
  set(launcher ${VARNOKE_BINARY_DIR}/moc_launcher.sh)
  configure_file(${VARNOKE_SOURCE_DIR}/cmake/moc_launcher.sh.in ${launcher} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  varnoke_all_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
      set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE ${launcher})
    endif()
  endforeach()
endfunction()

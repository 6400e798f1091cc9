# Fails when a window file holds the text of an SQL statement: a string
# literal (plain, raw or in QStringLiteral) that starts, after blanks or an
# opening parenthesis, with select, insert, update, delete, execute or merge
# and a blank or an escape (any case). The statements belong to the rules and services
# tiers; a window calls them (docs/layout.md, docs/architecture.md).
#   cmake -DFILES=<file listing one source a line> -DROOT=<source folder>
#         [-DALLOWED_LIST=<file of paths relative to ROOT, one a line, # comments>]
#         -P sql_check.cmake
# A file of ALLOWED_LIST held statements before the rule: it is not refused,
# but a listed file that holds none any more must leave the list (the list
# only shrinks).
cmake_minimum_required(VERSION 3.25)
set(keywords select insert update delete execute merge)
set(alternatives "")
foreach(keyword IN LISTS keywords)
  set(pattern "")
  string(LENGTH "${keyword}" length)
  math(EXPR last "${length} - 1")
  foreach(i RANGE ${last})
    string(SUBSTRING "${keyword}" ${i} 1 letter)
    string(TOUPPER "${letter}" upper)
    string(APPEND pattern "[${letter}${upper}]")
  endforeach()
  list(APPEND alternatives "${pattern}")
endforeach()
list(JOIN alternatives "|" alternatives)
set(statement "\"\\(?[ \t]*(${alternatives})([ \t]|\\\\|$)")

file(STRINGS "${FILES}" sources)
set(allowed "")
if(ALLOWED_LIST)
  file(STRINGS "${ALLOWED_LIST}" allowed REGEX "^[^#]")
endif()
set(found "")
set(holding "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH name "${ROOT}" "${source}")
  file(STRINGS "${source}" lines REGEX "${statement}")
  if(NOT lines)
    continue()
  endif()
  list(APPEND holding "${name}")
  if(name IN_LIST allowed)
    continue()
  endif()
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
set(stale "")
foreach(name IN LISTS allowed)
  if(NOT name IN_LIST holding)
    string(APPEND stale "\n  ${name}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "A window tier (_ui, _<area>_ui) holds no SQL statement: move it into the "
    "subsystem's services (a routine or a model the window calls); these lines break it:${found}")
endif()
if(stale)
  message(FATAL_ERROR "These files hold no SQL statement any more: take them off ${ALLOWED_LIST}:${stale}")
endif()

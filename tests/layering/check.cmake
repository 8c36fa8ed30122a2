# Fails when a subsystem folder includes a header of a subsystem above it
# or beside it. The order, bottom to top:
#   platform <- board <- eval, book <- search <- frontend
# and the developer tool (tools/) beside the front end.
#   cmake -DSOURCE_DIR=<tree> -P check.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -P check.cmake")
endif()

set(allowed_platform platform)
set(allowed_board platform board)
set(allowed_eval platform board eval)
set(allowed_book platform board book)
set(allowed_search platform board eval book search)
set(allowed_frontend platform board eval book search frontend)
set(allowed_tools platform board eval book search tools)
set(known platform board eval book search frontend tools)

set(violations 0)
foreach(folder ${known})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
      # A header named by a path outside the subsystem folders (a system
      # header, the generated ones) is no edge between subsystems; one that
      # climbs out with ".." or names none of them is refused.
      string(REGEX MATCH "^[^/]*" target "${header}")
      if(header MATCHES "\\.\\." OR NOT header MATCHES "/")
        set(target "?")
      endif()
      list(FIND allowed_${folder} "${target}" position)
      if(position EQUAL -1)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
        message("${shown}: includes ${header}, not allowed in ${folder}/")
        math(EXPR violations "${violations} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the order of the subsystems")
endif()
message("subsystem includes in order")

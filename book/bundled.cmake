# The bundled opening book. The engine's own "createbook" turns the game text
# in book/data into book.bin and bookc.bin in the build directory, as part of
# the default build; cmake/install.cmake installs them.
#
# The same file is the build step's script (cmake -P) when it is run with
# ENGINE, SOURCE, WORK and OUT set.

if(CMAKE_SCRIPT_MODE_FILE)
  # A scratch directory without ORVEKHOME and without an old bookc.bin: the
  # engine then uses its generated keys, so the book comes out the same
  # byte for byte on every build.
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  execute_process(COMMAND gunzip -c "${SOURCE}"
                  OUTPUT_FILE "${WORK}/games.txt" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${SOURCE}")
  endif()
  file(WRITE "${WORK}/commands.txt" "createbook games.txt\nquit\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=ORVEKHOME "${ENGINE}" -h 1
                  WORKING_DIRECTORY "${WORK}"
                  INPUT_FILE "${WORK}/commands.txt"
                  OUTPUT_FILE "${WORK}/engine.out"
                  ERROR_FILE "${WORK}/engine.err"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/book.bin" OR NOT EXISTS "${WORK}/bookc.bin")
    message(FATAL_ERROR "createbook failed (status ${status}), see ${WORK}/engine.err")
  endif()
  file(SIZE "${WORK}/book.bin" bookSize)
  file(SIZE "${WORK}/bookc.bin" keySize)
  if(bookSize EQUAL 0 OR NOT keySize EQUAL 6144)
    message(FATAL_ERROR "createbook wrote a book of ${bookSize} bytes and keys of ${keySize} bytes")
  endif()
  file(STRINGS "${WORK}/engine.err" refused REGEX "Illegal move")
  if(refused)
    list(LENGTH refused refusedCount)
    message(WARNING "createbook refused ${refusedCount} moves of the bundled games, see ${WORK}/engine.err")
  endif()
  foreach(name book.bin bookc.bin)
    configure_file("${WORK}/${name}" "${OUT}/${name}" COPYONLY)
    file(TOUCH "${OUT}/${name}")
  endforeach()
  return()
endif()

set(ORVEK_BOOK_GAMES "${CMAKE_CURRENT_LIST_DIR}/data/games.txt.gz")
set(ORVEK_BOOK_FILES "${CMAKE_BINARY_DIR}/book.bin" "${CMAKE_BINARY_DIR}/bookc.bin")
add_custom_command(
  OUTPUT ${ORVEK_BOOK_FILES}
  COMMAND "${CMAKE_COMMAND}" "-DENGINE=$<TARGET_FILE:orvek64>" "-DSOURCE=${ORVEK_BOOK_GAMES}"
          "-DWORK=${CMAKE_BINARY_DIR}/book-build" "-DOUT=${CMAKE_BINARY_DIR}"
          -P "${CMAKE_CURRENT_LIST_FILE}"
  DEPENDS orvek64 "${ORVEK_BOOK_GAMES}" "${CMAKE_CURRENT_LIST_FILE}"
  COMMENT "Building the bundled opening book"
  VERBATIM)
add_custom_target(orvek_book ALL DEPENDS ${ORVEK_BOOK_FILES})

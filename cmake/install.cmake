# Installing, in two layouts from the same programs:
#
# - `cmake --install build [--prefix P]`: the programs of both word sizes in
#   P/bin, the book in P/share/orvek, the manual pages in P/share/man/man6.
# - the Debian package (`cpack -G DEB`, component "debian", never part of a
#   plain install): the 64-bit programs in /usr/games, with `orvek` as the
#   engine's everyday name, the book in /usr/share/games/orvek, the manual
#   pages, the copyright file and the changelog, and the plugin file by which
#   Debian's xboard registers the engine by itself.
#
# The engine finds its installed book relative to its own location (see
# book/bookdir.cpp), so each layout keeps working wherever its prefix is
# moved; both layouts' paths are compiled in.

include(GNUInstallDirs)

# Installing and packaging take what is built (build first, as build.sh
# does); cpack then never starts a build of its own, e.g. in the middle of
# the test run that checks the package.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(ORVEK_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/orvek")
set(ORVEK_DEB_BINDIR games)
set(ORVEK_DEB_DATADIR share/games/orvek)
set(ORVEK_DEB_MANDIR share/man)
set(ORVEK_DEB_DOCDIR share/doc/orvek)

# The data directory as the program sees it: relative to its own directory
# when both are relative to the prefix, else absolute.
function(orvek_data_path out bindir datadir)
  if(IS_ABSOLUTE "${datadir}")
    set(path "${datadir}")
  elseif(IS_ABSOLUTE "${bindir}")
    set(path "${CMAKE_INSTALL_PREFIX}/${datadir}")
  else()
    file(RELATIVE_PATH path "/${bindir}" "/${datadir}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

orvek_data_path(treeData "${CMAKE_INSTALL_BINDIR}" "${ORVEK_INSTALL_DATADIR}")
orvek_data_path(debData "${ORVEK_DEB_BINDIR}" "${ORVEK_DEB_DATADIR}")
set(ORVEK_DATA_DIRS "${treeData}")
if(NOT debData STREQUAL treeData)
  string(APPEND ORVEK_DATA_DIRS ":${debData}")
endif()
set_source_files_properties(${CMAKE_SOURCE_DIR}/book/bookdir.cpp PROPERTIES
  COMPILE_DEFINITIONS "ORVEK_DATA_DIRS=\"${ORVEK_DATA_DIRS}\"")

# Build-tree files for the installation: gzipped manual pages and the links
# that give the engine its other names.
set(ORVEK_STAGE "${CMAKE_BINARY_DIR}/install-files")
set(ORVEK_MAN_PAGES orvek64 orvek-tool)
set(ORVEK_STAGED_FILES)
foreach(page ${ORVEK_MAN_PAGES})
  set(source "${CMAKE_SOURCE_DIR}/doc/man/${page}.6")
  set(gzipped "${ORVEK_STAGE}/${page}.6.gz")
  add_custom_command(OUTPUT "${gzipped}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${ORVEK_STAGE}"
    COMMAND gzip -9nc "${source}" > "${gzipped}"
    DEPENDS "${source}" VERBATIM)
  list(APPEND ORVEK_STAGED_FILES "${gzipped}")
endforeach()
set(changelog "${ORVEK_STAGE}/changelog.gz")
add_custom_command(OUTPUT "${changelog}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${ORVEK_STAGE}"
  COMMAND gzip -9nc "${CMAKE_SOURCE_DIR}/doc/debian/changelog" > "${changelog}"
  DEPENDS "${CMAKE_SOURCE_DIR}/doc/debian/changelog" VERBATIM)
list(APPEND ORVEK_STAGED_FILES "${changelog}")
add_custom_target(orvek_install_files ALL DEPENDS ${ORVEK_STAGED_FILES})

file(MAKE_DIRECTORY "${ORVEK_STAGE}/links")
foreach(link orvek:orvek64 orvek.6.gz:orvek64.6.gz orvek32.6.gz:orvek64.6.gz
             orvek-tool32.6.gz:orvek-tool.6.gz)
  string(REPLACE ":" ";" parts "${link}")
  list(GET parts 0 name)
  list(GET parts 1 target)
  file(CREATE_LINK "${target}" "${ORVEK_STAGE}/links/${name}" SYMBOLIC)
endforeach()

# cmake --install
install(TARGETS orvek64 orvek-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${ORVEK_STAGE}/links/orvek" DESTINATION ${CMAKE_INSTALL_BINDIR})
if(ORVEK_BUILD_32)
  install(TARGETS orvek32 orvek-tool32 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${ORVEK_BOOK_FILES} DESTINATION ${ORVEK_INSTALL_DATADIR})
install(FILES "${ORVEK_STAGE}/orvek64.6.gz" "${ORVEK_STAGE}/orvek-tool.6.gz"
              "${ORVEK_STAGE}/links/orvek.6.gz"
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(ORVEK_BUILD_32)
  install(FILES "${ORVEK_STAGE}/links/orvek32.6.gz" "${ORVEK_STAGE}/links/orvek-tool32.6.gz"
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# The Debian package
install(TARGETS orvek64 orvek-tool RUNTIME DESTINATION ${ORVEK_DEB_BINDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES "${ORVEK_STAGE}/links/orvek" DESTINATION ${ORVEK_DEB_BINDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${ORVEK_BOOK_FILES} DESTINATION ${ORVEK_DEB_DATADIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES "${ORVEK_STAGE}/orvek64.6.gz" "${ORVEK_STAGE}/orvek-tool.6.gz"
              "${ORVEK_STAGE}/links/orvek.6.gz"
        DESTINATION ${ORVEK_DEB_MANDIR}/man6 COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES "${CMAKE_SOURCE_DIR}/doc/debian/copyright" "${changelog}"
        DESTINATION ${ORVEK_DEB_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES "${CMAKE_SOURCE_DIR}/doc/debian/orvek.eng"
        DESTINATION share/games/plugins/xboard COMPONENT debian EXCLUDE_FROM_ALL)

set(ORVEK_PACKAGE_MAINTAINER "Orvek developers <orvek@example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvek)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${ORVEK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for xboard, UCI interfaces and the console")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Orvek plays chess against a person at a terminal (with French prompts), or
under any graphical interface or match runner that speaks the xboard/WinBoard
protocol or the Universal Chess Interface (UCI). Under UCI it offers MultiPV
analysis, mate search, pondering, Chess960, win/draw/loss odds, Polyglot
opening books and several search threads. It searches with rotated
bitboards, a principal variation search, a transposition table and a
quiescence search (a second, stronger search can be chosen), plays at full
strength or at levels from 800 to 1850 Elo, plays its first moves from an
opening book built from master games, and writes a debug log of every game.

The package holds the engine (orvek), its developer tool (orvek-tool: move
counts, evaluation, benchmarks, EPD suites, book building and game review)
and the opening book.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Only the "debian" component goes into the package.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
include(CPack)

# The browser build (emcmake cmake ...): the engine from the same sources as
# orvek64, built to WebAssembly as build/web/engine/orvek.js and orvek.wasm,
# to run in a Web Worker of the page in web/. Only the input's byte source
# and the thread limit (one: no second thread to give a search) differ
# (platform/web/). The bundled book comes from a native build
# directory, ORVEK_BOOK_DIR, where createbook made it.
set(ORVEK_BOOK_DIR "" CACHE PATH "Native build directory holding book.bin and bookc.bin")
set(ORVEK_WEB_OUT "${CMAKE_BINARY_DIR}/engine" CACHE PATH "Where orvek.js and orvek.wasm go")
foreach(name book.bin bookc.bin)
  if(NOT EXISTS "${ORVEK_BOOK_DIR}/${name}")
    message(FATAL_ERROR "ORVEK_BOOK_DIR must name a native build directory holding ${name}")
  endif()
endforeach()

list(REMOVE_ITEM ORVEK_SOURCES_platform ${CMAKE_SOURCE_DIR}/platform/inputsource.cpp
     ${CMAKE_SOURCE_DIR}/platform/threadlimit.cpp)
list(APPEND ORVEK_SOURCES_platform ${CMAKE_SOURCE_DIR}/platform/web/inputsource.cpp
     ${CMAKE_SOURCE_DIR}/platform/web/threadlimit.cpp)

orvek_core(64)
orvek_program(orvek orvekfrontend64 frontend/main.cpp)
set(ORVEK_WEB_PRE "${CMAKE_SOURCE_DIR}/web/engine/pre.js")
set_target_properties(orvek PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${ORVEK_WEB_OUT}"
                      LINK_DEPENDS "${ORVEK_WEB_PRE};${ORVEK_BOOK_DIR}/book.bin;${ORVEK_BOOK_DIR}/bookc.bin")
# Asyncify lets the engine wait for the page's lines, and hand the thread
# back during a search so that "stop" arrives, without threads: no
# SharedArrayBuffer, so no cross-origin isolation headers, and any static
# server will do. The book sits in the working directory of the in-memory
# file system, where the engine looks first.
target_link_options(orvek PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=1048576
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=worker,node
  --pre-js "${ORVEK_WEB_PRE}"
  "SHELL:--embed-file ${ORVEK_BOOK_DIR}/book.bin@/book.bin"
  "SHELL:--embed-file ${ORVEK_BOOK_DIR}/bookc.bin@/bookc.bin")

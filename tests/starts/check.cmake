# Fails when a test starts a process anywhere but in the runner, or starts a
# program "direct" (past the 32-bit launcher) anywhere but in the launcher's
# own probe. A start past the launcher passes where the kernel runs 32-bit
# code and fails where it does not; the runner refuses such commands at run
# time, and this check keeps every start where the runner sees it.
#   cmake -DSOURCE_DIR=<tests tree> -P check.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tests tree> -P check.cmake")
endif()

set(starts_allowed_in support/runner.cpp)
set(direct_allowed_in support/launcher.cpp)
set(start_call "(^|[^A-Za-z0-9_])(fork|vfork|execl|execle|execlp|execv|execve|execvp|execvpe|posix_spawnp?|popen|system)[ \t]*\\(")
set(direct_start "\\.direct[ \t]*=[^=]")

set(violations 0)
file(GLOB_RECURSE files ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
foreach(file ${files})
  file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
  # The fixture that proves this check, in the real tree.
  if(shown MATCHES "^starts/")
    continue()
  endif()
  file(READ ${file} content)
  string(REGEX MATCHALL "${start_call}" calls "${content}")
  if(calls AND NOT shown STREQUAL "${starts_allowed_in}")
    string(REGEX REPLACE "[^A-Za-z_;]" "" calls "${calls}")
    list(REMOVE_DUPLICATES calls)
    message("${shown}: starts a process (${calls}); start programs with the runner (support/runner.h)")
    math(EXPR violations "${violations} + 1")
  endif()
  string(REGEX MATCH "${direct_start}" direct "${content}")
  if(direct AND NOT shown STREQUAL "${direct_allowed_in}")
    message("${shown}: starts a program direct, past the 32-bit launcher")
    math(EXPR violations "${violations} + 1")
  endif()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} process start(s) outside the runner or past the launcher")
endif()
message("every process starts in the runner, through the launcher")

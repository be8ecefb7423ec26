# Writes OUTPUT, the header naming the source revision the program is built from: the git commit
# (with "-dirty" for uncommitted changes), REVISION when a packager gives one, else "unknown".
# Run at every build; the header only changes (and the program only relinks) when the revision does.
# cmake -DSOURCE_DIR=<dir> -DOUTPUT=<file> [-DREVISION=<text>] -P SourceRevision.cmake
if(NOT REVISION)
  execute_process(COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                  OUTPUT_VARIABLE REVISION OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR REVISION STREQUAL "")
    set(REVISION "unknown")
  endif()
endif()
set(text "#pragma once\n// Generated at build time by cmake/SourceRevision.cmake.\n\nnamespace zx {\n\ninline constexpr const char* kSourceRevision = \"${REVISION}\";\n\n}  // namespace zx\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()

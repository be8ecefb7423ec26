# The warnings we hold our own code to. They are errors with ZX_WERROR=ON, which the project's
# scripts and CI switch on; a plain build (a packager's or a user's) leaves it off, so a new
# compiler's warning inside a library header (GCC 12 at -O3 inside Boost.MultiArray, say)
# cannot stop the build.
option(ZX_WERROR "Treat compiler warnings as errors" OFF)
add_library(zx_warnings INTERFACE)
target_compile_options(zx_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wimplicit-fallthrough
  $<$<BOOL:${ZX_WERROR}>:-Werror>
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>)

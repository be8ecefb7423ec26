# Warnings are errors in everything we compile ourselves.
add_library(zx_warnings INTERFACE)
target_compile_options(zx_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wimplicit-fallthrough
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>)

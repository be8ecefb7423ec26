# Fails when a lower layer includes an upper one: the device layer, the grid and the settings
# store know nothing of the simulator or the program above them, and the simulator (which
# implements the device seams) knows nothing of the program.
# Run as: cmake -DSOURCE_DIR=<src> -P IncludeLayering.cmake
set(upper "app|acquisition|records|settings|tools")
set(forbidden_device "sim|${upper}")
set(forbidden_grid "sim|${upper}")
set(forbidden_params "sim|${upper}")
set(forbidden_sim "${upper}")

set(violations "")
foreach(layer device grid params sim)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"(${forbidden_${layer}})/")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
      string(APPEND violations "  ${name}: ${line}\n")
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "A lower layer includes an upper one:\n${violations}")
endif()

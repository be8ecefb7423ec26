# cmake -DBUILD_DIR=<build> -DPREFIX=<install prefix> -DRULES=<udev rules folder> -DCHECK=<check-install.sh>
#       -P InstallIntoTemporaryRoot.cmake
# Installs the build with DESTDIR into a fresh folder below the build and checks what arrived.
set(root "${BUILD_DIR}/install-check-root")
file(REMOVE_RECURSE "${root}")
set(ENV{DESTDIR} "${root}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
execute_process(COMMAND "${CHECK}" --prefix "${root}${PREFIX}" "${root}${RULES}" RESULT_VARIABLE result)
file(REMOVE_RECURSE "${root}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed station is incomplete")
endif()

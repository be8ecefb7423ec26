# What `cmake --install` puts under the install prefix (the package installs into /usr):
#   bin/zentrix2
#   share/applications/zentrix2.desktop
#   share/icons/hicolor/<N>x<N>/apps/zentrix2.png, share/icons/hicolor/scalable/apps/zentrix2.svg
#   lib/udev/rules.d/70-zentrix2.rules            (ZX_UDEV_RULES_DIR)
#   share/zentrix2/udev/71-zentrix2-scanner.rules.example
#   share/zentrix2/tutorials/                     (the help menu's default tutorial folder)
set(ZX_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
    "Where the udev rules go; relative paths are under the install prefix")

if(TARGET zentrix2)
  install(TARGETS zentrix2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/resources/zentrix2.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

file(GLOB zx_icon_sizes RELATIVE ${PROJECT_SOURCE_DIR}/resources/icons ${PROJECT_SOURCE_DIR}/resources/icons/zentrix2-*.png)
foreach(png IN LISTS zx_icon_sizes)
  string(REGEX REPLACE "^zentrix2-([0-9]+)\\.png$" "\\1" size "${png}")
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/${png}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zentrix2.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/zentrix2.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${PROJECT_SOURCE_DIR}/resources/udev/70-zentrix2.rules DESTINATION ${ZX_UDEV_RULES_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/udev/71-zentrix2-scanner.rules.example
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zentrix2/udev)
install(DIRECTORY DESTINATION ${CMAKE_INSTALL_DATADIR}/zentrix2/tutorials)

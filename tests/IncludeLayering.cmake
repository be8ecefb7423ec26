# Fails when a lower layer includes an upper one: the device layer, the grid and the settings
# store know nothing of the simulator or the program above them, and the simulator (which
# implements the device seams) knows nothing of the program. Inside the program (app/) the
# folders follow the same rule: the grid view knows no flow and no window, the devices know no
# window, headless runs include no widget, and nothing below start-up includes it.
# Run as: cmake -DSOURCE_DIR=<src> -P IncludeLayering.cmake
set(upper "app|acquisition|records|settings|tools")
set(forbidden_device "sim|${upper}")
set(forbidden_grid "sim|${upper}")
set(forbidden_params "sim|${upper}")
set(forbidden_sim "${upper}")

# The program's own folders.
set(flows "adjacent|areas|commands|marks|nodelimits|placement|samples|scannersettings|screenlimits|tuning|yield")
set(forbidden_app_top "app/[A-Za-z]+")
set(forbidden_app_gridview "app/(window|devices|headless|service|startup|${flows})")
set(forbidden_app_devices "app/(window|gridview|headless|service|startup|${flows})")
set(forbidden_app_headless "app/(window|gridview|service|startup|${flows})")
set(forbidden_app_service "app/(window|headless|startup|${flows})")
set(forbidden_app_database "app/(window|gridview|headless|service|startup|${flows})")
set(forbidden_app_window "app/(headless|service|startup)")
foreach(flow IN ITEMS adjacent areas commands marks nodelimits placement samples scannersettings
                      screenlimits tuning yield)
  set(forbidden_app_${flow} "${forbidden_app_window}")
endforeach()
# A headless run must never need a display: no widget header at all.
set(widget_headers "QtWidgets/[A-Za-z]+|QApplication|QWidget|QDialog|QDialogButtonBox|QMainWindow|QMessageBox|QMenu|QMenuBar|QAction|QLabel|QPushButton|QLineEdit|QCheckBox|QRadioButton|QGroupBox|QStatusBar|QFileDialog|QProgressDialog|Q[A-Za-z]*Layout")

set(violations "")
function(check_sources sources pattern)
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
      string(APPEND violations "  ${name}: ${line}\n")
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

foreach(layer device grid params sim)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  check_sources("${sources}" "^[ \t]*#[ \t]*include[ \t]+\"(${forbidden_${layer}})/")
endforeach()

file(GLOB sources "${SOURCE_DIR}/app/*.h" "${SOURCE_DIR}/app/*.cpp")
check_sources("${sources}" "^[ \t]*#[ \t]*include[ \t]+\"${forbidden_app_top}/")
foreach(folder gridview devices headless service database window adjacent areas commands marks nodelimits
               placement samples scannersettings screenlimits tuning yield)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/app/${folder}/*.h" "${SOURCE_DIR}/app/${folder}/*.cpp")
  check_sources("${sources}" "^[ \t]*#[ \t]*include[ \t]+\"(${forbidden_app_${folder}})/")
endforeach()
file(GLOB_RECURSE sources "${SOURCE_DIR}/app/headless/*.h" "${SOURCE_DIR}/app/headless/*.cpp"
     "${SOURCE_DIR}/app/database/*.h" "${SOURCE_DIR}/app/database/*.cpp")
check_sources("${sources}" "^[ \t]*#[ \t]*include[ \t]+<(${widget_headers})>")

if(violations)
  message(FATAL_ERROR "A lower layer includes an upper one:\n${violations}")
endif()

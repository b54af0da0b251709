# The backend's tests open real windows: ctest runs them under an Xvfb server
# of their own (tests/e2e/xvfb-run.sh), given as the test's launcher. The drop
# test drives the pointer with XTest, as a user's drag would.
pkg_check_modules(WISP_XTST REQUIRED IMPORTED_TARGET xtst x11)
wisp_test(gtk_test LABELS gtk e2e
  SOURCES backend_test.cpp records_test.cpp file_drop_test.cpp
  LIBS wisp_gtk wisp_testing PkgConfig::WISP_GTK PkgConfig::WISP_XTST)
set_target_properties(gtk_test PROPERTIES
  CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/e2e/xvfb-run.sh)

# The core on this backend, end to end.
wisp_test(gtk_core_test LABELS gtk e2e
  SOURCES core_scheme_test.cpp
  LIBS wisp_core wisp_gtk wisp_testing PkgConfig::WISP_GTK)
set_target_properties(gtk_core_test PROPERTIES
  CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/e2e/xvfb-run.sh)

# Native menus: menu bars, shortcuts, updates, popups and context menus, driven
# with real X input (XTest).
wisp_test(gtk_menu_test LABELS menu gtk e2e
  SOURCES menu_test.cpp
  LIBS wisp_gtk wisp_testing PkgConfig::WISP_GTK PkgConfig::WISP_XTST)
set_target_properties(gtk_menu_test PROPERTIES
  CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/e2e/xvfb-run.sh)

# The core's menu model on this backend, clicked with real X input.
wisp_test(gtk_core_menu_test LABELS menu gtk e2e
  SOURCES core_menu_test.cpp
  LIBS wisp_core wisp_gtk wisp_testing PkgConfig::WISP_GTK PkgConfig::WISP_XTST)
set_target_properties(gtk_core_menu_test PROPERTIES
  CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/e2e/xvfb-run.sh)

# The locale on this backend: its own process, as one application per process
# runs on it.
wisp_test(gtk_core_locale_test LABELS gtk e2e i18n
  SOURCES core_locale_test.cpp
  LIBS wisp_core wisp_gtk wisp_testing PkgConfig::WISP_GTK)
set_target_properties(gtk_core_locale_test PROPERTIES
  CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/e2e/xvfb-run.sh)

# Channels between a real page and a bound method.
wisp_test(gtk_core_channel_test LABELS channel gtk e2e
  SOURCES core_channel_test.cpp
  LIBS wisp_core wisp_gtk wisp_testing PkgConfig::WISP_GTK)
set_target_properties(gtk_core_channel_test PROPERTIES
  CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/e2e/xvfb-run.sh)

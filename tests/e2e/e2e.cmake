# End-to-end runs of the installer program under Xvfb, driven through
# WebKitWebDriver (Debian's webkit2gtk-driver) by installer_e2e.py. Screenshots
# of every state go to <build>/e2e-artifacts.
find_program(WISP_WEBDRIVER WebKitWebDriver)
find_package(Python3 COMPONENTS Interpreter)
find_program(WISP_E2E_PWSH pwsh HINTS $ENV{HOME}/.dotnet/tools)
if(NOT WISP_WEBDRIVER OR NOT Python3_FOUND OR NOT WISP_E2E_PWSH)
  message(STATUS "wisp: installer end-to-end tests need WebKitWebDriver, python3 and pwsh; skipped")
  return()
endif()
set(wisp_e2e_dir ${PROJECT_SOURCE_DIR}/tests/e2e)
add_test(NAME installer_e2e
  COMMAND ${wisp_e2e_dir}/xvfb-run.sh ${Python3_EXECUTABLE} ${wisp_e2e_dir}/installer_e2e.py
          --installer $<TARGET_FILE:pello_installer>
          --builder $<TARGET_FILE:pello-payload-builder>
          --driver ${WISP_WEBDRIVER}
          --artifacts ${CMAKE_BINARY_DIR}/e2e-artifacts)
get_filename_component(wisp_e2e_pwsh_dir ${WISP_E2E_PWSH} DIRECTORY)
set_tests_properties(installer_e2e PROPERTIES LABELS "e2e;installer" TIMEOUT 900
  ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${wisp_e2e_pwsh_dir}")

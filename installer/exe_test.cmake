# Tests of Pello-Installer.exe itself (windows build): what it imports, and
# what the player sees when the WebView2 Runtime is missing (under Wine, which
# has none, with an X display for the message box).

add_test(NAME pello_installer_imports_test
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-imports.sh $<TARGET_FILE_DIR:pello_installer>)
set_tests_properties(pello_installer_imports_test PROPERTIES LABELS "windows;installer" TIMEOUT 60)
wisp_test_group(windows pello_installer)

add_executable(installer_exe_test exe_test.cpp)
wisp_include_root(installer_exe_test)
target_link_libraries(installer_exe_test PRIVATE wisp_webview2 wisp_test_scratch wisp_base wisp_gtest_main user32)
add_dependencies(installer_exe_test pello_installer)
# Under an Xvfb server of its own, like every Wine test that opens windows.
set_target_properties(installer_exe_test PROPERTIES
  CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine-xvfb-run.sh)
add_test(NAME installer_exe_test COMMAND installer_exe_test)
set_tests_properties(installer_exe_test PROPERTIES LABELS "windows;wine;installer" TIMEOUT 240)
foreach(label windows wine installer)
  wisp_test_group(${label} installer_exe_test)
endforeach()

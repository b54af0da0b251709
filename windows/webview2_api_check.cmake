# webview2_api_check: our WebView2 declarations (webview2_api*.h) against the
# published SDK. webview2_api_layout, built here with the product's compiler and
# flags, prints what our declarations compile to (method-table slots, IIDs,
# enumerator values, struct layouts); the test restores the SDK package into the
# build folder, prints the same from its WebView2.h and compares
# (webview2_api_check.py says how).
#
# NEEDS THE NETWORK on its first run (the package restore); a failed restore
# fails the test, it is never skipped. Later runs reuse the restored package.

file(GLOB webview2_api_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/webview2_api*.h)
set(webview2_api_layout_source ${CMAKE_CURRENT_BINARY_DIR}/webview2_api_layout.cpp)
add_custom_command(
  OUTPUT ${webview2_api_layout_source}
  COMMAND ${WISP_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/webview2_api_check.py layout-source
          ${webview2_api_layout_source} ${webview2_api_headers}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/webview2_api_check.py ${webview2_api_headers}
  COMMENT "Listing the names declared in windows/webview2_api*.h")
add_executable(webview2_api_layout ${webview2_api_layout_source})
wisp_include_root(webview2_api_layout)

add_test(NAME webview2_api_check
         COMMAND ${WISP_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/webview2_api_check.py check
                 --layout-exe $<TARGET_FILE:webview2_api_layout> --cc ${CMAKE_C_COMPILER} --cxx ${CMAKE_CXX_COMPILER}
                 --work ${CMAKE_BINARY_DIR}/webview2_sdk --run ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(webview2_api_check PROPERTIES LABELS "windows;wine;network" TIMEOUT 900)
foreach(label windows wine network)
  wisp_test_group(${label} webview2_api_layout)
endforeach()

# Windows, pages, trust and app-scheme serving: part of wisp_core.

target_sources(wisp_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/colour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trust.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frontend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheme_http.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_server_content.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheme_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheme_serve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scheme_download.cpp)
target_link_libraries(wisp_core PUBLIC wisp_schemehost wisp_bridge)

wisp_embed_tree(TARGET wisp_pages_test_tree FUNCTION PagesTestTree ROOT ${CMAKE_CURRENT_LIST_DIR}/testdata/web)
wisp_test(core_windows_test LABELS core
  SOURCES colour_test.cpp placement_test.cpp scheme_serve_test.cpp trust_test.cpp
  LIBS wisp_core wisp_testing wisp_pages_test_tree wisp_test_exit_handlers)
if(WISP_DEVELOPMENT)
  target_compile_definitions(core_windows_test PRIVATE WISP_DEVELOPMENT_BUILD=1)
endif()

if(WISP_BENCH AND NOT WISP_WINDOWS)
  add_executable(scheme_bench ${CMAKE_CURRENT_LIST_DIR}/bench/scheme_bench.cpp)
  target_link_libraries(scheme_bench PRIVATE wisp_core benchmark::benchmark)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/windows.cmake OPTIONAL)

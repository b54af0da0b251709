# The static-file handler's content types and byte ranges: part of wisp_core,
# tested in core_windows_test (defined in pages.cmake, included before this file).
target_sources(wisp_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/content_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_server_ranges.cpp)
if(WISP_WINDOWS)
  target_sources(wisp_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/content_types_windows.cpp)
  target_link_libraries(wisp_core PUBLIC advapi32)
endif()

target_sources(core_windows_test PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/content_types_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_server_test.cpp)

# The installer program: main.cpp, the embedded front end ("web": the page and
# its two fonts) and the embedded patch archive. On Linux it is pello-installer
# on the GTK backend; on Windows Pello-Installer.exe on the Windows backend, a
# GUI program with its manifest, icon and version resource (resources/).
#
# Fonts: WISP_FONT_KUAILE and WISP_FONT_HUNINN name the real font files
# (ZCOOLKuaiLe-Regular.ttf, jf-openhuninn-2.1.ttf), embedded under those names.
# Left empty, the build embeds honest stand-ins under their own names, from the
# Debian packages fonts-smiley-sans and fonts-lxgw-wenkai; the page's style
# sheet falls back to them.

set(WISP_FONT_KUAILE "" CACHE FILEPATH "ZCOOLKuaiLe-Regular.ttf to embed; empty takes the stand-in")
set(WISP_FONT_HUNINN "" CACHE FILEPATH "jf-openhuninn-2.1.ttf to embed; empty takes the stand-in")

set(wisp_web_src ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(wisp_web_stage ${CMAKE_CURRENT_BINARY_DIR}/frontend)

set(wisp_web_pairs
  ${wisp_web_src}/index.html index.html
  ${wisp_web_src}/app.js app.js
  ${wisp_web_src}/style.css style.css)
if(WISP_FONT_KUAILE)
  list(APPEND wisp_web_pairs ${WISP_FONT_KUAILE} ZCOOLKuaiLe-Regular.ttf)
else()
  find_file(WISP_STANDIN_KUAILE SmileySans-Oblique.ttf PATHS /usr/share/fonts/truetype/smiley-sans NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT WISP_STANDIN_KUAILE)
    message(FATAL_ERROR "wisp: no KuaiLe font: set WISP_FONT_KUAILE or install fonts-smiley-sans")
  endif()
  list(APPEND wisp_web_pairs ${WISP_STANDIN_KUAILE} SmileySans-Oblique.ttf)
endif()
if(WISP_FONT_HUNINN)
  list(APPEND wisp_web_pairs ${WISP_FONT_HUNINN} jf-openhuninn-2.1.ttf)
else()
  find_file(WISP_STANDIN_HUNINN LXGWWenKai-Regular.ttf PATHS /usr/share/fonts/truetype/lxgw-wenkai NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT WISP_STANDIN_HUNINN)
    message(FATAL_ERROR "wisp: no Huninn font: set WISP_FONT_HUNINN or install fonts-lxgw-wenkai")
  endif()
  list(APPEND wisp_web_pairs ${WISP_STANDIN_HUNINN} LXGWWenKai-Regular.ttf)
endif()

# Stage the tree as web/<name> so that the program takes the "web" sub-tree.
set(wisp_web_files "")
set(wisp_web_copies "")
list(LENGTH wisp_web_pairs wisp_n)
math(EXPR wisp_last "${wisp_n} - 1")
foreach(i RANGE 0 ${wisp_last} 2)
  math(EXPR j "${i} + 1")
  list(GET wisp_web_pairs ${i} from)
  list(GET wisp_web_pairs ${j} name)
  set(to ${wisp_web_stage}/web/${name})
  add_custom_command(OUTPUT ${to} COMMAND ${CMAKE_COMMAND} -E copy ${from} ${to} DEPENDS ${from} VERBATIM)
  list(APPEND wisp_web_files ${to})
endforeach()
add_custom_target(wisp_installer_web_stage DEPENDS ${wisp_web_files})
wisp_embed_tree(TARGET wisp_installer_frontend FUNCTION InstallerFrontend ROOT ${wisp_web_stage}
                FILES ${wisp_web_files} DEPENDS wisp_installer_web_stage)

if(WISP_WINDOWS)
  set(wisp_installer_name Pello-Installer)
  set(wisp_installer_backend wisp_windows)
else()
  set(wisp_installer_name pello-installer)
  set(wisp_installer_backend wisp_gtk)
endif()

add_executable(pello_installer main.cpp)
wisp_include_root(pello_installer)
set_target_properties(pello_installer PROPERTIES OUTPUT_NAME ${wisp_installer_name})
wisp_unicode_entry(pello_installer)
# The backend library is made by a folder listed after this one; CMake resolves
# the name when it generates.
target_link_libraries(pello_installer PRIVATE wisp_installer wisp_installer_frontend wisp_installer_payload
                      wisp_core ${wisp_installer_backend})
if(WISP_WINDOWS)
  target_link_libraries(pello_installer PRIVATE wisp_webview2)
  include(${CMAKE_CURRENT_SOURCE_DIR}/resources/resources.cmake)
  include(${CMAKE_CURRENT_SOURCE_DIR}/exe_test.cmake)
endif()

if(NOT WISP_WINDOWS)
  include(${PROJECT_SOURCE_DIR}/tests/e2e/e2e.cmake)

  # The page-side declarations of the installer's binding, as a development
  # tool makes them (the program run with WISP_GENERATE), and the page's
  # script type-checked against them (npm fetches the pinned compiler).
  find_program(WISP_NPM npm)
  if(WISP_NPM)
    add_test(NAME installer_page_types
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/installer-types-check.sh $<TARGET_FILE:pello_installer>
              ${CMAKE_CURRENT_BINARY_DIR}/page-types)
    set_tests_properties(installer_page_types PROPERTIES LABELS "tsgen;network" TIMEOUT 300)
  endif()
endif()

# Pello-Installer.exe as a Windows program: a GUI program entered at wmain,
# with its manifest, icon and version resource, importing only kernel32 and
# the C runtime. Included by installer/program.cmake for the windows build.

enable_language(RC)

set(WISP_INSTALLER_VERSION "1.0.0" CACHE STRING "The installer's version, written into its version resource")
set(WISP_INSTALLER_IDENTIFIER "org.pello-l10n.installer" CACHE STRING "The installer's application identifier")

set(wisp_res ${CMAKE_CURRENT_LIST_DIR})
set(wisp_manifest ${wisp_res}/Pello-Installer.manifest)
set(wisp_icon ${CMAKE_CURRENT_BINARY_DIR}/Pello-Installer.ico)
set(wisp_product_name "Pello Rezozaze 简繁汉化")
set(wisp_identifier ${WISP_INSTALLER_IDENTIFIER})
set(wisp_version ${WISP_INSTALLER_VERSION})
# The binary version fields take four numbers separated by commas.
string(REPLACE "." ";" wisp_version_parts "${WISP_INSTALLER_VERSION}")
list(LENGTH wisp_version_parts wisp_version_count)
while(wisp_version_count LESS 4)
  list(APPEND wisp_version_parts 0)
  math(EXPR wisp_version_count "${wisp_version_count} + 1")
endwhile()
list(JOIN wisp_version_parts "," wisp_version_commas)

add_custom_command(OUTPUT ${wisp_icon}
  COMMAND ${WISP_PYTHON} ${wisp_res}/make_icon.py ${wisp_icon}
  DEPENDS ${wisp_res}/make_icon.py
  COMMENT "Drawing the installer's icon"
  VERBATIM)
configure_file(${wisp_res}/Pello-Installer.rc.in ${CMAKE_CURRENT_BINARY_DIR}/Pello-Installer.rc @ONLY)
set(wisp_rc ${CMAKE_CURRENT_BINARY_DIR}/Pello-Installer.rc)
set_source_files_properties(${wisp_rc} PROPERTIES OBJECT_DEPENDS "${wisp_icon};${wisp_manifest}")
target_sources(pello_installer PRIVATE ${wisp_rc})

# The GUI subsystem: no console window opens beside the installer's own.
target_link_options(pello_installer PRIVATE -mwindows)

# Imports: kernel32 and the C runtime only; every other system DLL is loaded
# by its full path at run time (base/system_dlls.h). The compiler driver links
# advapi32, shell32, user32 (and with -mwindows gdi32 and comdlg32) by
# default, so a stray direct call would quietly import one of them; without
# the defaults such a call fails to link and names the function.
target_link_options(pello_installer PRIVATE -nodefaultlibs)
# The runtime libraries in their place, last on the line (after every library
# of ours). The variable holds for the programs of this folder; the others
# keep the defaults too, so for them it only repeats libraries.
set(CMAKE_CXX_STANDARD_LIBRARIES
    "-lstdc++ -Wl,--start-group -lmingw32 -lgcc -lgcc_eh -lmoldname -lmingwex -lmsvcrt -lpthread -lkernel32 -Wl,--end-group")

# The shipped program carries no symbols or debug information, and the linker
# drops the sections nothing refers to.
target_link_options(pello_installer PRIVATE -s -Wl,--gc-sections)

# The size benchmark: `cmake --build build/windows --target pello_installer_size`
# prints the program's size without the files it embeds (the patch archive and
# the page), and its biggest contributors from the linker's map.
set(wisp_installer_map ${CMAKE_CURRENT_BINARY_DIR}/Pello-Installer.map)
target_link_options(pello_installer PRIVATE -Wl,-Map=${wisp_installer_map})
add_custom_target(pello_installer_size
  COMMAND ${WISP_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/exe-size.py $<TARGET_FILE:pello_installer> ${wisp_installer_map}
          ${WISP_PAYLOAD_ARCHIVE} ${wisp_web_files}
  DEPENDS pello_installer
  VERBATIM)

# Shared build settings and helpers for every folder.

if(WIN32)
  set(WISP_WINDOWS ON)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  # A statically linked exe imports only system DLLs.
  add_link_options(-static)
  # Optimised for size: the installer is downloaded by every player and its
  # code is never the bottleneck (the install script and the web engine are);
  # -Os makes our objects about a third smaller than -O2. Placed after the
  # build type's -O2, so it wins.
  add_compile_options(-Os)
else()
  set(WISP_WINDOWS OFF)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Warnings fail the build of our own targets (CMAKE_COMPILE_WARNING_AS_ERROR,
# set below once the third-party targets exist, so googletest built from source
# keeps its warnings as warnings).

if(WISP_SANITIZE)
  # float-cast-overflow is not part of g++'s "undefined" group: a double out of
  # an integer's range (a page can send 1e300 anywhere a number goes) converts
  # silently without it.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(WISP_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Third-party headers that live in /usr/include reach the cross build through a
# private folder of links, never through /usr/include itself (glibc headers there).
set(WISP_THIRD_PARTY_INCLUDE ${CMAKE_BINARY_DIR}/third_party_include)
file(MAKE_DIRECTORY ${WISP_THIRD_PARTY_INCLUDE})
if(NOT EXISTS ${WISP_THIRD_PARTY_INCLUDE}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${WISP_THIRD_PARTY_INCLUDE}/nlohmann SYMBOLIC)
endif()
add_library(wisp_third_party INTERFACE)
target_include_directories(wisp_third_party SYSTEM INTERFACE ${WISP_THIRD_PARTY_INCLUDE})

# zlib: the system library on Linux; Debian's static mingw build on Windows
# (FindZLIB would pick the import library and the exe would need zlib1.dll).
if(WISP_WINDOWS)
  find_path(WISP_ZLIB_INCLUDE zlib.h PATHS /usr/x86_64-w64-mingw32/include NO_DEFAULT_PATH REQUIRED)
  find_file(WISP_ZLIB_STATIC libz.a PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH REQUIRED)
  add_library(wisp_zlib STATIC IMPORTED)
  set_target_properties(wisp_zlib PROPERTIES IMPORTED_LOCATION ${WISP_ZLIB_STATIC}
                                             INTERFACE_INCLUDE_DIRECTORIES ${WISP_ZLIB_INCLUDE})
else()
  find_package(ZLIB REQUIRED)
  add_library(wisp_zlib INTERFACE)
  target_link_libraries(wisp_zlib INTERFACE ZLIB::ZLIB)
endif()

# GoogleTest: the packaged library natively, built from Debian's sources for mingw.
if(WISP_WINDOWS)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_library(wisp_gtest INTERFACE)
  target_link_libraries(wisp_gtest INTERFACE gmock gtest)
  add_library(wisp_gtest_main INTERFACE)
  target_link_libraries(wisp_gtest_main INTERFACE gmock gtest gtest_main)
else()
  find_package(GTest REQUIRED)
  add_library(wisp_gtest INTERFACE)
  target_link_libraries(wisp_gtest INTERFACE GTest::gtest GTest::gmock)
  add_library(wisp_gtest_main INTERFACE)
  target_link_libraries(wisp_gtest_main INTERFACE GTest::gtest GTest::gmock GTest::gtest_main)
  if(WISP_BENCH)
    find_package(benchmark REQUIRED)
  endif()
endif()

# Every target made from here on is ours: -Werror (or its equivalent) on each.
set(CMAKE_COMPILE_WARNING_AS_ERROR ON)

# Headers are named "folder/file.h" from the project root. Each target states
# that root itself (PRIVATE), so none gets include paths only because it links
# a library; which folder may include which is checked by
# scripts/check_includes.py against the folders' include_rules files.
function(wisp_include_root target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# wisp_test_group(LABEL target...)
# The build target `<LABEL>_tests` builds every program the tests of that ctest
# label run, so a run selects its tests with `ctest -L <LABEL>` and builds only
# those (`cmake --build ... --target <LABEL>_tests`).
function(wisp_test_group label)
  if(NOT TARGET ${label}_tests)
    add_custom_target(${label}_tests)
  endif()
  add_dependencies(${label}_tests ${ARGN})
endfunction()

# wisp_fuzz_target(NAME LABEL l SOURCES ... [LIBS ...] [MAX_LEN n] [TIMEOUT s]
#                  [DICT file] [SEEDS dir...] [FIXTURES fixture...] [ARGS flag...])
# A libFuzzer program (clang only: the fuzz preset) and a short run of it as a
# test labelled `l;fuzz`. The code under test is listed in SOURCES so that it is
# compiled with coverage and the address and undefined-behaviour sanitizers;
# the rest comes from LIBS as it is. New inputs go to a corpus folder in the
# build; the seed folders stay as they are. TIMEOUT (default 30 s) fails any
# single input that takes far longer than it should: an input a page or a file
# can use to hold a thread is a finding too.
function(wisp_fuzz_target name)
  cmake_parse_arguments(F "" "LABEL;MAX_LEN;TIMEOUT;DICT" "SOURCES;LIBS;SEEDS;FIXTURES;ARGS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  wisp_include_root(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(NOT F_TIMEOUT)
    set(F_TIMEOUT 30)
  endif()
  set(args -max_total_time=20 -timeout=${F_TIMEOUT} ${F_ARGS})
  if(F_MAX_LEN)
    list(APPEND args -max_len=${F_MAX_LEN})
  endif()
  if(F_DICT)
    list(APPEND args -dict=${F_DICT})
  endif()
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name} COMMAND ${name} ${args} ${corpus} ${F_SEEDS})
  set_tests_properties(${name} PROPERTIES LABELS "${F_LABEL};fuzz" TIMEOUT 120)
  if(F_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${F_FIXTURES}")
  endif()
  wisp_test_group(fuzz ${name})
endfunction()

# wisp_test(NAME [LABELS l1 l2...] [TIMEOUT s] SOURCES ... LIBS ...)
# One gtest executable per folder. Labels that select runs:
#   unit     given by default: a portable test that needs no real window, engine
#            or PowerShell (every test not labelled e2e or pwsh); the sanitizer
#            run and the Windows build run these
#   threads  worth running under ThreadSanitizer (say so in LABELS)
#   e2e, gtk, pwsh, installer, ... as given
# Under the windows preset ctest runs it through Wine (CMAKE_CROSSCOMPILING_EMULATOR)
# and the test is labelled "wine" too. Each label gets its `<label>_tests` target.
function(wisp_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  wisp_include_root(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} wisp_gtest_main)
  set(labels ${T_LABELS})
  if(NOT "e2e" IN_LIST labels AND NOT "pwsh" IN_LIST labels)
    list(APPEND labels unit)
  endif()
  if(WISP_WINDOWS)
    list(APPEND labels wine)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT})
  foreach(label IN LISTS labels)
    wisp_test_group(${label} ${name})
  endforeach()
endfunction()

# A program whose entry point is wmain (UTF-16 arguments, never the ANSI code
# page) on Windows. Test executables keep gtest's main.
function(wisp_unicode_entry target)
  if(WISP_WINDOWS)
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()

# Shared build settings and helpers for every folder of the tree.

# Rebuilds after a rebase or in a second work tree reuse what was compiled before, when ccache is there.
find_program(ZEVO_CCACHE ccache)
if(ZEVO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_C_COMPILER_LAUNCHER ${ZEVO_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZEVO_CCACHE})
endif()

add_compile_options(-Wall -Wextra -Wshadow -Werror=format-security
                    # Reproducible floating point: the DSP results are pinned down by tests.
                    -ffp-contract=off -fno-fast-math)

if(ZEVO_WERROR)
  add_compile_options(-Werror)
endif()

if(ZEVO_SANITIZE AND ZEVO_TSAN)
  message(FATAL_ERROR "ZEVO_SANITIZE and ZEVO_TSAN cannot be combined")
endif()

if(ZEVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ZEVO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

find_package(Threads REQUIRED)

# GCC's unique symbols (for the statics of inline functions and templates) would keep the plug-in file
# loaded after the host unloads it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-gnu-unique>)
endif()

# The plug-in file and the stand-in host program that loads it, side by side.
set(ZEVO_PLUGIN_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# zevo_library(<target> [DEPS <targets>...])
# One static library from every source below the calling folder. It is also known by its namespaced
# alias (zevo_foundation is zevo::foundation, vantrel_limiter vantrel::limiter): link by the alias, so
# a misspelt name fails at configure time instead of passing as a linker flag.
function(zevo_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  zevo_add_library(${target} SOURCES ${sources} ${headers} DEPS ${ARG_DEPS})
endfunction()

# zevo_add_library(<target> SOURCES <files>... [DEPS <targets>...])
# The same from the files named, for a folder that holds more than one library.
function(zevo_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  string(FIND ${target} "_" at)
  string(SUBSTRING ${target} 0 ${at} space)
  math(EXPR at "${at} + 1")
  string(SUBSTRING ${target} ${at} -1 name)
  set(alias ${space}::${name})
  set(compiled ${ARG_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
  if(compiled)
    add_library(${target} STATIC ${ARG_SOURCES})
    # Clang checks the locks of the library's code against the fields they guard
    # (foundation/ThreadSafety.h); tests that drive a lock by hand are left out of it.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(${target} PRIVATE -Wthread-safety)
    endif()
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
    set_property(GLOBAL APPEND PROPERTY ZEVO_LIBRARIES ${alias})
  else()
    # Headers only.
    add_library(${target} INTERFACE ${ARG_SOURCES})
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  add_library(${alias} ALIAS ${target})
  set_property(GLOBAL APPEND PROPERTY ZEVO_TARGETS ${target})
endfunction()

# zevo_plugin_file(<target> OUTPUT <name> LINK <library> EXPORTS <version script> SOURCES <sources>...)
# A plug-in file as a host loads it with dlopen: the shared object <name>.so in the plug-in output folder,
# hidden by default, exporting only what the version script names (the script hides what the linked
# libraries would show), with the library linked whole so that every static object of it is in the file.
function(zevo_plugin_file target)
  cmake_parse_arguments(ARG "" "OUTPUT;LINK;EXPORTS" "SOURCES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES} ${ARG_EXPORTS})
  set_property(GLOBAL APPEND PROPERTY ZEVO_TARGETS ${target})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${ARG_LINK}>")
  target_link_options(${target} PRIVATE "-Wl,--version-script=${ARG_EXPORTS}" -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES
                        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                        OUTPUT_NAME ${ARG_OUTPUT} PREFIX "" SUFFIX ".so"
                        LIBRARY_OUTPUT_DIRECTORY ${ZEVO_PLUGIN_OUTPUT_DIRECTORY}
                        LINK_DEPENDS ${ARG_EXPORTS})
endfunction()

# zevo_test(<folder> [DEPS <targets>...] [THREADED <sources>...] [SHARED <sources>...])
# The test program <folder>_tests from every source in the calling folder, its cases registered with
# CTest. The THREADED sources, tests that start threads or run code that other threads share, make the
# program <folder>_threaded_tests instead: its cases carry the label "threaded", and scripts/test runs
# every case of that label again under ThreadSanitizer (the target threaded_tests builds them all).
# The SHARED sources (fixtures of the folder) go into both programs.
function(zevo_test folder)
  cmake_parse_arguments(ARG "" "" "DEPS;THREADED;SHARED" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(threaded "")
  foreach(source ${ARG_THREADED})
    get_filename_component(path ${source} ABSOLUTE)
    if(NOT path IN_LIST sources)
      message(FATAL_ERROR "zevo_test: ${source} is not a test source of ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    list(REMOVE_ITEM sources ${path})
    list(APPEND threaded ${path})
  endforeach()
  foreach(source ${ARG_SHARED})
    get_filename_component(path ${source} ABSOLUTE)
    if(NOT path IN_LIST sources)
      message(FATAL_ERROR "zevo_test: ${source} is not a source of ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    if(threaded)
      list(APPEND threaded ${path})
    endif()
  endforeach()
  zevo_test_program(${folder}_tests SOURCES ${sources} DEPS ${ARG_DEPS})
  if(threaded)
    zevo_test_program(${folder}_threaded_tests SOURCES ${threaded} DEPS ${ARG_DEPS} LABELS threaded)
    if(NOT TARGET threaded_tests)
      add_custom_target(threaded_tests)
    endif()
    add_dependencies(threaded_tests ${folder}_threaded_tests)
  endif()
endfunction()

function(zevo_test_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY ZEVO_TARGETS ${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
                        Threads::Threads)
  set(properties ENVIRONMENT "ZEVO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  if(ARG_LABELS)
    list(APPEND properties LABELS ${ARG_LABELS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# zevo_write_target_graph(<file>)
# Writes every target of the tree with its folder, sources and direct links to the tree's other targets,
# for scripts/check-layers. Called once, after every folder is added.
function(zevo_write_target_graph file)
  get_property(targets GLOBAL PROPERTY ZEVO_TARGETS)
  set(text "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    string(APPEND text "target ${target} ${type} ${dir}\n")
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    foreach(link ${links})
      # A library linked whole is still the library.
      if(link MATCHES "^\\$<LINK_LIBRARY:[^,]+,(.+)>$")
        set(link ${CMAKE_MATCH_1})
      endif()
      if(TARGET ${link})
        get_target_property(real ${link} ALIASED_TARGET)
        if(real)
          set(link ${real})
        endif()
        if(link IN_LIST targets)
          string(APPEND text "link ${target} ${link}\n")
        endif()
      endif()
    endforeach()
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
      string(APPEND text "source ${target} ${path}\n")
    endforeach()
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

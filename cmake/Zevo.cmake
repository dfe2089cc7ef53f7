# Shared build settings and helpers for every folder of the tree.

add_compile_options(-Wall -Wextra -Wshadow -Werror=format-security
                    # Reproducible floating point: the DSP results are pinned down by tests.
                    -ffp-contract=off -fno-fast-math)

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

# zevo_library(<target> [DEPS <targets>...])
# One static library from every source below the calling folder.
function(zevo_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY ZEVO_LIBRARIES ${target})
endfunction()

# zevo_test(<name> [DEPS <targets>...])
# One test program from every source in the calling folder, its cases registered with CTest.
function(zevo_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
                        Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ZEVO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

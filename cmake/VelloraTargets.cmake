# Every source folder is one library made of the .cpp files it holds, so adding a
# file never means editing a build script. Folders without sources yet become
# interface libraries that only carry their include path and dependencies.
function(vellora_add_library target)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
endfunction()

# One GoogleTest executable per test folder, made of the .cpp files it holds.
# Tests find fixtures and built programs through two compile-time paths.
function(vellora_add_tests target)
  cmake_parse_arguments(A "" "LOCKED_FILTER;RESOURCE_LOCK" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    VELLORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELLORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(A_LOCKED_FILTER)
    # Tests matching the filter share something machine-wide (a process name, say)
    # and must not run beside others that hold the same lock.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${A_LOCKED_FILTER}"
      PROPERTIES LABELS "${A_LABELS}")
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${A_LOCKED_FILTER}"
      PROPERTIES LABELS "${A_LABELS}" RESOURCE_LOCK "${A_RESOURCE_LOCK}")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# SPDX-License-Identifier: GPL-3.0-or-later
# Every source folder is one library made of the .cpp files it holds, so adding a
# file never means editing a build script.
#
# Each library has an include set of its own: a folder in the build tree holding
# links to the folder's top-level headers under their "layer/folder/Name.h" paths.
# A library sees the headers of what it links and nothing else, so a layer that
# includes a header of one it does not use fails to build. Headers in the
# SUBFOLDERS given (implementation details) are visible to the library itself and
# to tests that link <target>_internals. EXCLUDE names sources kept out (a main).

# Links every header of Folder into Into, under the same names.
function(_vellora_link_headers Folder Into)
  file(GLOB headers CONFIGURE_DEPENDS ${Folder}/*.h)
  file(MAKE_DIRECTORY ${Into})
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${Into}/${name} SYMBOLIC)
  endforeach()
endfunction()

function(vellora_add_library target)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS;SUBFOLDERS;EXCLUDE" ${ARGN})
  file(RELATIVE_PATH layer_path ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(public_root ${PROJECT_BINARY_DIR}/include/public/${target})
  set(private_root ${PROJECT_BINARY_DIR}/include/private/${target})
  file(REMOVE_RECURSE ${public_root} ${private_root})
  _vellora_link_headers(${CMAKE_CURRENT_SOURCE_DIR} ${public_root}/${layer_path})

  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${A_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  foreach(sub ${A_SUBFOLDERS})
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND srcs ${more})
    _vellora_link_headers(${CMAKE_CURRENT_SOURCE_DIR}/${sub} ${private_root}/${layer_path}/${sub})
  endforeach()

  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${public_root})
    if(A_SUBFOLDERS)
      target_include_directories(${target} PRIVATE ${private_root})
    endif()
    target_link_libraries(${target} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${public_root})
    target_link_libraries(${target} INTERFACE ${A_DEPS})
  endif()
  if(A_SUBFOLDERS)
    add_library(${target}_internals INTERFACE)
    target_include_directories(${target}_internals INTERFACE ${private_root})
    target_link_libraries(${target}_internals INTERFACE ${target} ${A_PRIVATE_DEPS})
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
  target_link_libraries(${target} PRIVATE ${A_DEPS} vellora_test_support GTest::gmock GTest::gtest_main)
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

# A program that loads our modules (platform/system/OwnModules.h) on first use: it
# exports its symbols and carries the whole of the platform code the modules call,
# whether or not it calls that code itself, and the stand-ins that load the picture
# readers of the module. Libraries only the modules need are dropped from it.
function(vellora_module_host target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_options(${target} PRIVATE "LINKER:--as-needed" "LINKER:--whole-archive"
    $<TARGET_FILE:vellora_picture_formats_loader> $<TARGET_FILE:vellora_platform_system>
    $<TARGET_FILE:vellora_platform_image> $<TARGET_FILE:vellora_text_recognition_loader> "LINKER:--no-whole-archive")
  add_dependencies(${target} vellora_picture_formats_loader vellora_text_recognition_loader vellora-office
    vellora-pictures vellora-ocr)
endfunction()

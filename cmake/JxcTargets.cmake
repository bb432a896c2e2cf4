# jxc_library(name folder deps...): a static library of every .cpp in folder.
set(JXC_ALL_LIBS "")
function(jxc_library name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  if(NOT srcs)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}_stub.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
  # Keep link order: later libraries depend on earlier ones.
  set(JXC_ALL_LIBS ${name} ${JXC_ALL_LIBS} PARENT_SCOPE)
endfunction()

# jxc_test(name folder deps...): one GoogleTest executable per test folder.
function(jxc_test name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE jxc_testsupport ${ARGN} GTest::gtest GTest::gmock)
  # The source tree, for tests that read the sources themselves.
  target_compile_definitions(${name} PRIVATE JXC_SOURCE_TREE="${CMAKE_SOURCE_DIR}")
  # The program folder of this build: its report templates and shipped files.
  target_compile_definitions(${name} PRIVATE JXC_PROGRAM_FOLDER="${JXC_BIN_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;JXC_SOURCE_DIR=${CMAKE_SOURCE_DIR};JXC_BIN_DIR=${JXC_BIN_DIR}"
    TIMEOUT 900)
endfunction()

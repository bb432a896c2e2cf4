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
  # Long suites run as several CTest tests, each a share of the cases, so
  # `ctest -j` spreads them over the cores; one share is one process.
  set(shards 1)
  if(DEFINED JXC_TEST_SHARDS_${name})
    set(shards ${JXC_TEST_SHARDS_${name}})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    set(test_name ${name})
    if(shards GREATER 1)
      set(test_name ${name}_${i})
    endif()
    add_test(NAME ${test_name} COMMAND ${name})
    set_tests_properties(${test_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;JXC_SOURCE_DIR=${CMAKE_SOURCE_DIR};JXC_BIN_DIR=${JXC_BIN_DIR};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}"
      TIMEOUT 900)
  endforeach()
endfunction()

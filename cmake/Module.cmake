# lf_module(NAME [DEPS lf_x ...] [LIBS ...]) makes the static library lf_NAME from every .cpp of the
# calling folder; headers are included as "folder/File.h" from src/.
function(lf_module name)
  cmake_parse_arguments(M "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(lf_${name} STATIC ${sources})
  target_include_directories(lf_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(lf_${name} PUBLIC ${M_DEPS} ${M_LIBS})
endfunction()

# lf_test(NAME [DEPS ...]) makes the GoogleTest executable test_NAME from every .cpp of the calling
# folder and registers its cases with CTest under the prefix "NAME.".
function(lf_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE LF_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output"
    LF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(test_${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name})
endfunction()

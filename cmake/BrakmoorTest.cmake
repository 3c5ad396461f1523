# brakmoor_add_test(NAME SOURCES src... [LIBS lib...] [TIMEOUT seconds])
# One GoogleTest executable registered with CTest. Tests run headless
# (offscreen Qt platform) in Hong Kong local time.
find_package(GTest REQUIRED)
include(GoogleTest)

function(brakmoor_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=Asia/Hong_Kong;BRAKMOOR_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()

# The outsourced jobs' rules and store work.
brakmoor_add_test(outsource_rules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OutSourceRulesTest.cpp
  LIBS brakmoor_outsource_rules
  TIMEOUT 120)
target_include_directories(outsource_rules_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)
find_package(Qt6 REQUIRED COMPONENTS Test)
brakmoor_add_test(outsource_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OutSourceWindowTest.cpp
  LIBS brakmoor_outsource Qt6::Test
  TIMEOUT 180)
target_include_directories(outsource_window_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

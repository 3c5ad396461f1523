# The subcontract settlement.
brakmoor_add_test(source_settlement_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SourceSettlementTest.cpp
  LIBS brakmoor_source_settlement
  TIMEOUT 120)
target_include_directories(source_settlement_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata
  ${PROJECT_SOURCE_DIR}/tests/attendance)
find_package(Qt6 REQUIRED COMPONENTS Test)
brakmoor_add_test(source_salary_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SourceSalaryWindowTest.cpp
  LIBS brakmoor_source_salary Qt6::Test
  TIMEOUT 180)
target_include_directories(source_salary_window_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata
  ${PROJECT_SOURCE_DIR}/tests/attendance)

# Not a test: the screenshots of scripts/screenshot-detail.sh.
add_executable(detail_screenshot ${CMAKE_CURRENT_LIST_DIR}/DetailScreenshot.cpp)
target_link_libraries(detail_screenshot PRIVATE brakmoor_salary brakmoor_source_salary)

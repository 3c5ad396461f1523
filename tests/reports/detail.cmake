# The detail lists behind the summary reports, and their window.
brakmoor_add_test(report_detail_lists_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/detailListsTest.cpp
  LIBS brakmoor_report_detail_rules
  TIMEOUT 120)
target_include_directories(report_detail_lists_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

find_package(Qt6 REQUIRED COMPONENTS Test)
brakmoor_add_test(report_detail_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/detailWindowTest.cpp
  LIBS brakmoor_report_detail Qt6::Test
  TIMEOUT 180)
target_include_directories(report_detail_window_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

# Not a test: the screenshots of scripts/screenshot-report-detail.sh.
add_executable(report_detail_screenshot ${CMAKE_CURRENT_LIST_DIR}/detailScreenshot.cpp)
target_include_directories(report_detail_screenshot PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)
target_link_libraries(report_detail_screenshot PRIVATE brakmoor_report_detail GTest::gtest)

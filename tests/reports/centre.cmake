# The report centre: its computations on a fixture with known figures, and
# its window driven headless (sorting, drill-down, saving, printing).
brakmoor_add_test(report_rules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReportRulesTest.cpp
  LIBS brakmoor_report_rules
  TIMEOUT 120)
target_include_directories(report_rules_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

find_package(Qt6 REQUIRED COMPONENTS Test)
find_package(PkgConfig REQUIRED)
pkg_check_modules(REPORT_ARCHIVE REQUIRED IMPORTED_TARGET libarchive)
brakmoor_add_test(report_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReportWindowTest.cpp
  LIBS brakmoor_reports Qt6::Test PkgConfig::REPORT_ARCHIVE
  TIMEOUT 240)
target_include_directories(report_window_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

# Not a test: renders the report centre to PNG (scripts/screenshot-reports.sh).
add_executable(report_screenshot ${CMAKE_CURRENT_LIST_DIR}/reportScreenshot.cpp)
target_link_libraries(report_screenshot PRIVATE brakmoor_reports GTest::gtest GTest::gtest_main)
target_include_directories(report_screenshot PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

# The main window's command "報表 F10" opens the report centre.
brakmoor_add_test(report_command_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReportCommandTest.cpp
  LIBS brakmoor_windows Qt6::Test
  TIMEOUT 120)
target_include_directories(report_command_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

# The employment-rule window, opened from the report centre.
brakmoor_add_test(law_report_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lawReportWindowTest.cpp
  LIBS brakmoor_reports Qt6::Test
  TIMEOUT 120)
target_include_directories(law_report_window_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

# Not a test: the pictures of scripts/screenshot-law.sh.
add_executable(law_screenshot ${CMAKE_CURRENT_LIST_DIR}/lawScreenshot.cpp)
target_link_libraries(law_screenshot PRIVATE brakmoor_reports GTest::gtest GTest::gtest_main)
target_include_directories(law_screenshot PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

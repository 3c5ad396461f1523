# Tests of the staff reports: the computations over a small database, the
# report centre's entry (runStaffReport), and the worker register's three
# windows driven headless.
find_package(Qt6 REQUIRED COMPONENTS Test)
brakmoor_add_test(staff_rules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/staffRulesTest.cpp ${CMAKE_CURRENT_LIST_DIR}/staffReportsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/employmentLawTest.cpp ${CMAKE_CURRENT_LIST_DIR}/staffStoreTest.cpp
  LIBS brakmoor_staff_reports Qt6::Test
  TIMEOUT 120)
target_include_directories(staff_rules_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

brakmoor_add_test(staff_windows_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/staffWindowsTest.cpp
  LIBS brakmoor_staff_windows Qt6::Test
  TIMEOUT 180)
target_include_directories(staff_windows_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

# Not a test: the pictures of scripts/screenshot-staff.sh.
add_executable(staff_screenshot ${CMAKE_CURRENT_LIST_DIR}/staffScreenshot.cpp)
target_link_libraries(staff_screenshot PRIVATE brakmoor_staff_windows GTest::gtest)
target_include_directories(staff_screenshot PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

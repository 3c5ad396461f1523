# The salary windows driven headless.
find_package(Qt6 REQUIRED COMPONENTS Test)
brakmoor_add_test(salary_windows_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SalaryWindowsTest.cpp
  LIBS brakmoor_salary Qt6::Test
  TIMEOUT 180)
target_include_directories(salary_windows_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

# The main window's command "上班出糧 F4" opens the salary window.
brakmoor_add_test(salary_command_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SalaryCommandTest.cpp
  LIBS brakmoor_windows Qt6::Test
  TIMEOUT 120)
target_include_directories(salary_command_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

# The attendance windows driven headless.
find_package(Qt6 REQUIRED COMPONENTS Test)
brakmoor_add_test(advance_dialogs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AdvanceDialogsTest.cpp
  LIBS brakmoor_attendance Qt6::Test
  TIMEOUT 120)
target_include_directories(advance_dialogs_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)
brakmoor_add_test(work_sheet_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkSheetTest.cpp
  LIBS brakmoor_attendance Qt6::Test
  TIMEOUT 180)
target_include_directories(work_sheet_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

# Not a test: the screenshot of scripts/screenshot-worksheet.sh.
add_executable(work_sheet_screenshot ${CMAKE_CURRENT_LIST_DIR}/WorkSheetScreenshot.cpp)
target_include_directories(work_sheet_screenshot PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)
target_link_libraries(work_sheet_screenshot PRIVATE brakmoor_attendance GTest::gtest)

# Every number box of every window, refused the same way.
brakmoor_add_test(number_boxes_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NumberBoxesTest.cpp
  LIBS brakmoor_windows Qt6::Test
  TIMEOUT 180)
target_include_directories(number_boxes_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

# The work detail windows' removals, without a window.
brakmoor_add_test(detail_store_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DetailStoreTest.cpp
  LIBS brakmoor_detail_store
  TIMEOUT 60)
target_include_directories(detail_store_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/masterdata)

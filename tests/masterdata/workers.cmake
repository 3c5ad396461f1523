# Tests of the worker register and the worker list.
find_package(Qt6 REQUIRED COMPONENTS Test)
brakmoor_add_test(worker_query_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkerQueryTest.cpp
  LIBS brakmoor_workers
  TIMEOUT 120)
brakmoor_add_test(worker_removal_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkerRemovalTest.cpp
  LIBS brakmoor_workers
  TIMEOUT 120)
brakmoor_add_test(worker_windows_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkerWindowsTest.cpp
  LIBS brakmoor_workers Qt6::Test
  TIMEOUT 180)
brakmoor_add_test(worker_print_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkerPrintTest.cpp
  LIBS brakmoor_workers
  TIMEOUT 120)

# Not a test: the screenshots of scripts/screenshot-workers.sh.
add_executable(worker_screenshot ${CMAKE_CURRENT_LIST_DIR}/WorkerScreenshot.cpp)
target_link_libraries(worker_screenshot PRIVATE brakmoor_workers GTest::gtest)

brakmoor_add_test(identity_card_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/IdentityCardTest.cpp
  LIBS brakmoor_workers
  TIMEOUT 60)

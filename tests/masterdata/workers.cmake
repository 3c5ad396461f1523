# Tests of the worker register and the worker list.
find_package(Qt6 REQUIRED COMPONENTS Test)
brakmoor_add_test(worker_query_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkerQueryTest.cpp
  LIBS brakmoor_workers
  TIMEOUT 120)

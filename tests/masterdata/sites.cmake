# Tests of the site register and the subcontract worker register.
find_package(Qt6 REQUIRED COMPONENTS Test)
brakmoor_add_test(site_rules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SiteRulesTest.cpp
  LIBS brakmoor_sites
  TIMEOUT 120)
brakmoor_add_test(site_windows_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SiteWindowsTest.cpp
  LIBS brakmoor_sites Qt6::Test
  TIMEOUT 180)

# Not a test: the screenshots of scripts/screenshot-sites.sh.
add_executable(site_screenshot ${CMAKE_CURRENT_LIST_DIR}/SiteScreenshot.cpp)
target_link_libraries(site_screenshot PRIVATE brakmoor_sites GTest::gtest)
brakmoor_add_test(removal_plan_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RemovalPlanTest.cpp
  LIBS brakmoor_sites
  TIMEOUT 120)
brakmoor_add_test(register_store_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegisterStoreTest.cpp
  LIBS brakmoor_sites
  TIMEOUT 120)

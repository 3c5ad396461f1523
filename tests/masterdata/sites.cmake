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

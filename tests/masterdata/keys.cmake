# Enter in every window built so far: the worker and site windows, the settings
# windows, the print preview, the input dialog and the main window.
if(NOT TARGET brakmoor_settings OR NOT TARGET brakmoor_sites)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Test)
brakmoor_add_test(window_keys_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowKeysTest.cpp
  LIBS brakmoor_sites brakmoor_settings Qt6::Test
  TIMEOUT 180)

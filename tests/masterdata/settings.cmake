# Tests of the settings window and its rules; built with the window.
if(NOT TARGET brakmoor_settings)
  return()
endif()

find_package(Qt6 REQUIRED COMPONENTS Test)
brakmoor_add_test(setting_rules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingRulesTest.cpp
  LIBS brakmoor_settings
  TIMEOUT 60)
brakmoor_add_test(setting_form_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingFormTest.cpp
  LIBS brakmoor_settings Qt6::Test
  TIMEOUT 180)
target_include_directories(setting_form_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/ui)

# Not a test: renders the settings window to PNG (scripts/screenshot-settings.sh).
add_executable(settings_screenshot ${CMAKE_CURRENT_LIST_DIR}/settingsScreenshot.cpp)
target_link_libraries(settings_screenshot PRIVATE brakmoor_settings)

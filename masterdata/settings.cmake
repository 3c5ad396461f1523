# The settings window: the Setting record, the owner company name and the
# charge types. It keeps the company name through the frame's OwnerCompany,
# so it is built once the frame's library exists.
if(NOT TARGET brakmoor_base)
  message(STATUS "brakmoor_settings left out: brakmoor_base is not defined")
  return()
endif()

find_package(Qt6 REQUIRED COMPONENTS Widgets)
set(CMAKE_AUTOMOC ON)
add_library(brakmoor_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/settingsRules.cpp ${CMAKE_CURRENT_LIST_DIR}/settingsRules.h
  ${CMAKE_CURRENT_LIST_DIR}/TSettingPunishmentForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TSettingPunishmentForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TSettingForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TSettingForm.h
)
target_include_directories(brakmoor_settings PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_settings PUBLIC brakmoor_register_write brakmoor_base brakmoor_schema brakmoor_ui)

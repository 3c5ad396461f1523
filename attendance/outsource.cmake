# The outsourced jobs: their rules and store work, tested without windows.
add_library(brakmoor_outsource_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/outSourceRules.cpp ${CMAKE_CURRENT_LIST_DIR}/outSourceRules.h
  ${CMAKE_CURRENT_LIST_DIR}/outSourceStore.cpp ${CMAKE_CURRENT_LIST_DIR}/outSourceStore.h
)
target_include_directories(brakmoor_outsource_rules PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_outsource_rules PUBLIC brakmoor_sheet brakmoor_sites)

# The outsourced jobs window and its job dialog.
add_library(brakmoor_outsource STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TSourceForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TSourceForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TOutSourceForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TOutSourceForm.h
)
set_target_properties(brakmoor_outsource PROPERTIES AUTOMOC ON)
target_include_directories(brakmoor_outsource PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_outsource PUBLIC brakmoor_outsource_rules brakmoor_attendance)

# The outsourced jobs: their rules and store work, tested without windows.
add_library(brakmoor_outsource_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/outSourceRules.cpp ${CMAKE_CURRENT_LIST_DIR}/outSourceRules.h
  ${CMAKE_CURRENT_LIST_DIR}/outSourceStore.cpp ${CMAKE_CURRENT_LIST_DIR}/outSourceStore.h
)
target_include_directories(brakmoor_outsource_rules PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_outsource_rules PUBLIC brakmoor_sheet brakmoor_sites)

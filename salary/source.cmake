# The subcontract settlement: the month's reckoning and its payment, tested
# without windows.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(brakmoor_source_settlement STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sourceSettlement.cpp ${CMAKE_CURRENT_LIST_DIR}/sourceSettlement.h
)
target_include_directories(brakmoor_source_settlement PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_source_settlement PUBLIC brakmoor_sites)

# The subcontract settlement: the month's reckoning and its payment, tested
# without windows.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(brakmoor_source_settlement STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sourceSettlement.cpp ${CMAKE_CURRENT_LIST_DIR}/sourceSettlement.h
)
target_include_directories(brakmoor_source_settlement PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_source_settlement PUBLIC brakmoor_sites)

# The settlement window and the detail of its rows.
add_library(brakmoor_source_salary STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TSourceDetailForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TSourceDetailForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TSourceSalaryForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TSourceSalaryForm.h
)
set_target_properties(brakmoor_source_salary PROPERTIES AUTOMOC ON)
target_include_directories(brakmoor_source_salary PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_source_salary PUBLIC brakmoor_source_settlement brakmoor_detail_form brakmoor_base)

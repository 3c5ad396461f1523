# The detail lists behind the figures of the summary reports: the lists
# themselves (tested without windows) and the window that shows them, which
# the report centre links as brakmoor_report_detail.
add_library(brakmoor_report_detail_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/detailLists.cpp ${CMAKE_CURRENT_LIST_DIR}/detailLists.h
  ${CMAKE_CURRENT_LIST_DIR}/reportDetail.h ${CMAKE_CURRENT_LIST_DIR}/reportTable.h
)
target_include_directories(brakmoor_report_detail_rules PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_report_detail_rules PUBLIC brakmoor_sites brakmoor_settings)

add_library(brakmoor_report_detail STATIC
  ${CMAKE_CURRENT_LIST_DIR}/reportDetail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reportPrint.cpp ${CMAKE_CURRENT_LIST_DIR}/reportPrint.h
  ${CMAKE_CURRENT_LIST_DIR}/TReportDetailForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TReportDetailForm.h
)
set_target_properties(brakmoor_report_detail PROPERTIES AUTOMOC ON)
target_include_directories(brakmoor_report_detail PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_report_detail PUBLIC brakmoor_report_detail_rules brakmoor_print brakmoor_base)

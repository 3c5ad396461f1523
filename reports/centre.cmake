# The report centre: its seven summary reports as plain functions over the
# records (tested and benchmarked without windows) and the window that shows
# them, which also hosts the detail lists and the staff reports.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(brakmoor_report_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/reportRules.cpp ${CMAKE_CURRENT_LIST_DIR}/reportRules.h
  ${CMAKE_CURRENT_LIST_DIR}/reportTable.h
)
target_include_directories(brakmoor_report_rules PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_report_rules PUBLIC brakmoor_sites brakmoor_workers brakmoor_settings brakmoor_base)

add_library(brakmoor_reports STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TReportForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TReportForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TLawReportForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TLawReportForm.h
)
set_target_properties(brakmoor_reports PROPERTIES AUTOMOC ON)
target_include_directories(brakmoor_reports PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_reports PUBLIC brakmoor_report_rules brakmoor_report_detail brakmoor_staff_reports
  brakmoor_print brakmoor_payslip brakmoor_mpf_statement)

# The staff reports: continuity, holiday expiry, leave and long service,
# injuries and salary adjustments. The computations are a library of their
# own (brakmoor_staff_rules), tested without windows; the report centre
# links brakmoor_staff_reports; the worker register's three windows are
# brakmoor_staff_windows, handed to the register by the program
# (installStaffWindows), since the register is below them.
add_library(brakmoor_staff_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/staffRules.cpp ${CMAKE_CURRENT_LIST_DIR}/staffRules.h
  ${CMAKE_CURRENT_LIST_DIR}/employmentLaw.cpp ${CMAKE_CURRENT_LIST_DIR}/employmentLaw.h
  ${CMAKE_CURRENT_LIST_DIR}/staffStore.cpp ${CMAKE_CURRENT_LIST_DIR}/staffStore.h
  ${CMAKE_CURRENT_LIST_DIR}/reportTable.h
)
target_include_directories(brakmoor_staff_rules PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_staff_rules PUBLIC brakmoor_workers brakmoor_base brakmoor_schema Qt6::Widgets)

add_library(brakmoor_staff_reports STATIC
  ${CMAKE_CURRENT_LIST_DIR}/staffReports.cpp ${CMAKE_CURRENT_LIST_DIR}/staffReports.h
  ${CMAKE_CURRENT_LIST_DIR}/reportTable.h
)
target_include_directories(brakmoor_staff_reports PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_staff_reports PUBLIC brakmoor_staff_rules brakmoor_sites brakmoor_print)

add_library(brakmoor_staff_windows STATIC
  ${CMAKE_CURRENT_LIST_DIR}/THurtForm.cpp ${CMAKE_CURRENT_LIST_DIR}/THurtForm.h
  ${CMAKE_CURRENT_LIST_DIR}/THurtListForm.cpp ${CMAKE_CURRENT_LIST_DIR}/THurtListForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TAdjustForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TAdjustForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TAdjustListForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TAdjustListForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TWorkerReportForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TWorkerReportForm.h
  ${CMAKE_CURRENT_LIST_DIR}/staffWindows.cpp ${CMAKE_CURRENT_LIST_DIR}/staffWindows.h
)
set_target_properties(brakmoor_staff_windows PROPERTIES AUTOMOC ON)
target_include_directories(brakmoor_staff_windows PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_staff_windows PUBLIC brakmoor_staff_rules brakmoor_workers brakmoor_print brakmoor_payslip)

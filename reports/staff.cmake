add_library(brakmoor_staff_reports STATIC
  ${CMAKE_CURRENT_LIST_DIR}/staffReports.cpp ${CMAKE_CURRENT_LIST_DIR}/staffReports.h
  ${CMAKE_CURRENT_LIST_DIR}/reportTable.h
)
target_include_directories(brakmoor_staff_reports PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_staff_reports PUBLIC brakmoor_sites brakmoor_print)

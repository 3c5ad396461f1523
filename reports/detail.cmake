add_library(brakmoor_report_detail STATIC
  ${CMAKE_CURRENT_LIST_DIR}/reportDetail.cpp ${CMAKE_CURRENT_LIST_DIR}/reportDetail.h
  ${CMAKE_CURRENT_LIST_DIR}/reportTable.h
)
target_include_directories(brakmoor_report_detail PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_report_detail PUBLIC brakmoor_sites brakmoor_print)

# The windows of attendance: the work sheet with its calculator, the
# advance and charge dialogs and the work detail of a salary row. They pick sites and workers through the
# master-data lists.

# What the worker's and the subcontract worker's detail windows share; the
# salary and the subcontract settlement libraries both link it.
# Their removals are store functions of their own, tested without windows.
add_library(brakmoor_detail_store STATIC
  ${CMAKE_CURRENT_LIST_DIR}/detailStore.cpp ${CMAKE_CURRENT_LIST_DIR}/detailStore.h
)
target_include_directories(brakmoor_detail_store PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_detail_store PUBLIC brakmoor_workers)

add_library(brakmoor_detail_form STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DetailFormBase.cpp ${CMAKE_CURRENT_LIST_DIR}/DetailFormBase.h
)
set_target_properties(brakmoor_detail_form PROPERTIES AUTOMOC ON)
target_include_directories(brakmoor_detail_form PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_detail_form PUBLIC brakmoor_workers brakmoor_detail_store)

add_library(brakmoor_attendance STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TPrePaymentForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TPrePaymentForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TPunishForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TPunishForm.h
  ${CMAKE_CURRENT_LIST_DIR}/advanceDialogs.cpp ${CMAKE_CURRENT_LIST_DIR}/advanceDialogs.h
  ${CMAKE_CURRENT_LIST_DIR}/TOTForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TOTForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TWorkForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TWorkForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TWorkDetailForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TWorkDetailForm.h
)
set_target_properties(brakmoor_attendance PROPERTIES AUTOMOC ON)
target_include_directories(brakmoor_attendance PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_attendance PUBLIC brakmoor_sheet brakmoor_sites brakmoor_detail_form)

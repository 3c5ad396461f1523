# The site register and the subcontract worker register, with their queries
# and removals kept apart from the windows.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(brakmoor_sites STATIC
  ${CMAKE_CURRENT_LIST_DIR}/placeQuery.cpp ${CMAKE_CURRENT_LIST_DIR}/placeQuery.h
  ${CMAKE_CURRENT_LIST_DIR}/placeStore.cpp ${CMAKE_CURRENT_LIST_DIR}/placeStore.h
  ${CMAKE_CURRENT_LIST_DIR}/sourceWorkerStore.cpp ${CMAKE_CURRENT_LIST_DIR}/sourceWorkerStore.h
  ${CMAKE_CURRENT_LIST_DIR}/sourceWorkerQuery.cpp ${CMAKE_CURRENT_LIST_DIR}/sourceWorkerQuery.h
  ${CMAKE_CURRENT_LIST_DIR}/TIncomeForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TIncomeForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TPlaceForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TPlaceForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TPlaceSearchForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TPlaceSearchForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TSourceWorkerForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TSourceWorkerForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TSourceWorkerSearchForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TSourceWorkerSearchForm.h
)
set_target_properties(brakmoor_sites PROPERTIES AUTOMOC ON)
target_include_directories(brakmoor_sites PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_sites PUBLIC brakmoor_workers)

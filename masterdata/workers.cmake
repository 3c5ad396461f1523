# The worker register and the worker list, with their queries and the
# removal of a worker kept apart from the windows.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(brakmoor_workers STATIC
  ${CMAKE_CURRENT_LIST_DIR}/workerQuery.cpp ${CMAKE_CURRENT_LIST_DIR}/workerQuery.h
  ${CMAKE_CURRENT_LIST_DIR}/workerRemoval.cpp ${CMAKE_CURRENT_LIST_DIR}/workerRemoval.h
  ${CMAKE_CURRENT_LIST_DIR}/workerStore.cpp ${CMAKE_CURRENT_LIST_DIR}/workerStore.h
  ${CMAKE_CURRENT_LIST_DIR}/removalPlan.cpp ${CMAKE_CURRENT_LIST_DIR}/removalPlan.h ${CMAKE_CURRENT_LIST_DIR}/removalDialog.h
  ${CMAKE_CURRENT_LIST_DIR}/TWorkerForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TWorkerForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TMpfSchemeForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TMpfSchemeForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TWorkerSearchForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TWorkerSearchForm.h
  ${CMAKE_CURRENT_LIST_DIR}/pickerDates.cpp ${CMAKE_CURRENT_LIST_DIR}/pickerDates.h
  ${CMAKE_CURRENT_LIST_DIR}/listPrint.cpp ${CMAKE_CURRENT_LIST_DIR}/listPrint.h
  ${CMAKE_CURRENT_LIST_DIR}/typedTexts.cpp ${CMAKE_CURRENT_LIST_DIR}/typedTexts.h
  ${CMAKE_CURRENT_LIST_DIR}/identityCard.cpp ${CMAKE_CURRENT_LIST_DIR}/identityCard.h
  ${CMAKE_CURRENT_LIST_DIR}/identityBoxes.cpp ${CMAKE_CURRENT_LIST_DIR}/identityBoxes.h
  ${CMAKE_CURRENT_LIST_DIR}/storeGuard.h ${CMAKE_CURRENT_LIST_DIR}/storeRemoval.h
)
set_target_properties(brakmoor_workers PROPERTIES AUTOMOC ON)
target_include_directories(brakmoor_workers PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_workers PUBLIC brakmoor_register_write brakmoor_base brakmoor_print brakmoor_schema brakmoor_mpf_scheme Qt6::Widgets)

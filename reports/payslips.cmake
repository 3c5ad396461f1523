# The extras of the office beyond the report centre: the MPF remittance
# statement and the card and certificate expiry warning. Each computation
# is a library of its own, tested without windows; the windows sit on top.
add_library(brakmoor_mpf_statement STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mpfStatement.cpp ${CMAKE_CURRENT_LIST_DIR}/mpfStatement.h
  ${CMAKE_CURRENT_LIST_DIR}/empfFile.cpp ${CMAKE_CURRENT_LIST_DIR}/empfFile.h
  ${CMAKE_CURRENT_LIST_DIR}/TMpfSettingsForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TMpfSettingsForm.h
  ${CMAKE_CURRENT_LIST_DIR}/TMpfStatementForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TMpfStatementForm.h
)
target_include_directories(brakmoor_mpf_statement PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_mpf_statement PUBLIC brakmoor_base brakmoor_workers brakmoor_print brakmoor_base)

add_library(brakmoor_card_alert STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cardAlert.cpp ${CMAKE_CURRENT_LIST_DIR}/cardAlert.h
  ${CMAKE_CURRENT_LIST_DIR}/TCardAlertForm.cpp ${CMAKE_CURRENT_LIST_DIR}/TCardAlertForm.h
)
target_include_directories(brakmoor_card_alert PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(brakmoor_card_alert PUBLIC brakmoor_settings brakmoor_workers brakmoor_print brakmoor_base)

quorvel_add_test(csv_reader_test csv_reader_test.cpp LIBRARIES Quorvel::Csv)
quorvel_add_test(csv_record_count_test csv_record_count_test.cpp LIBRARIES Quorvel::Csv)
quorvel_add_test(csv_piece_count_test csv_piece_count_test.cpp LIBRARIES Quorvel::Csv)
quorvel_add_test(input_decoder_test input_decoder_test.cpp LIBRARIES Quorvel::Csv)
quorvel_add_test(marked_escape_test marked_escape_test.cpp TrickyText.h PageBeforeUnreadable.h LIBRARIES Quorvel::PageTool)
quorvel_add_test(text_scan_test text_scan_test.cpp TrickyText.h EachInstructionSet.h EachInstructionSet.cpp
  LIBRARIES Quorvel::Csv)
quorvel_add_test(latin1_vector_test latin1_vector_test.cpp TrickyText.h PageBeforeUnreadable.h LIBRARIES Quorvel::PageTool)
quorvel_add_test(converted_rows_test converted_rows_test.cpp LIBRARIES Quorvel::PageTool)
quorvel_add_test(row_pipe_test row_pipe_test.cpp LIBRARIES Quorvel::PageTool)
quorvel_add_test(csv_table_test csv_table_test.cpp PageFixture.h LIBRARIES Quorvel::PageTool)

quorvel_add_test(page_set_files_test page_set_files_test.cpp PageFixture.h LIBRARIES Quorvel::PageTool)

# Linux only: cli_test starts the program with fork and exec, the Python comparison and the
# documentation checks run host programs on it. On Windows, windows.cmake runs quorvel-page.exe from
# the outside and compares its pages with the Linux program's.
if(WIN32)
  return()
endif()

# Runs the built program from the outside; the expected pages come from the generator in-process.
quorvel_add_test(cli_test cli_test.cpp PageFixture.h)
target_compile_definitions(cli_test PRIVATE QUORVEL_PAGE="$<TARGET_FILE:quorvel-page>")
add_dependencies(cli_test quorvel-page)

# The tables that quorvel-page writes against what Python's csv module reads, on generated files.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME CsvAgainstPython COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/csv_differential.py
  $<TARGET_FILE:quorvel-page> 400)
set_tests_properties(CsvAgainstPython PROPERTIES TIMEOUT 120)

# The manual pages render without a warning and document every option of --help; the bash
# completion offers them, and file names and values where they belong.
find_program(QUORVEL_BASH bash REQUIRED)
find_program(QUORVEL_GROFF groff REQUIRED)
add_test(NAME ManualPagesRenderWithoutWarnings
  COMMAND ${QUORVEL_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/shell/manual_pages.sh render
          ${PROJECT_SOURCE_DIR}/cli/quorvel-page.1 ${PROJECT_SOURCE_DIR}/demo/quorvel-demo.1)
add_test(NAME ManualPageDocumentsEveryOption
  COMMAND ${QUORVEL_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/shell/manual_pages.sh options $<TARGET_FILE:quorvel-page>
          ${PROJECT_SOURCE_DIR}/cli/quorvel-page.1)
add_test(NAME BashCompletionOffersOptionsFilesAndValues
  COMMAND ${QUORVEL_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/shell/completion.sh ${PROJECT_SOURCE_DIR}/cli/quorvel-page.bash
          $<TARGET_FILE:quorvel-page>)
set_tests_properties(ManualPagesRenderWithoutWarnings ManualPageDocumentsEveryOption
  BashCompletionOffersOptionsFilesAndValues PROPERTIES TIMEOUT 60)

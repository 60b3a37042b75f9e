# quorvel-page from the outside when writing or reading fails: exit status, message, the old file
# unchanged, nothing left behind. Cases that need permission bits to bind run as nobody under root.
find_program(QUORVEL_BASH bash REQUIRED)

function(quorvel_add_failure_test name script)
  add_test(NAME Failure.${name}
    COMMAND ${QUORVEL_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/failure/${script} $<TARGET_FILE:quorvel-page>)
  set_tests_properties(Failure.${name} PROPERTIES TIMEOUT 120 LABELS failure)
endfunction()

quorvel_add_failure_test(WriteTargets write_targets.sh)
quorvel_add_failure_test(Permissions permissions.sh)
quorvel_add_failure_test(Limits limits.sh)
# A limit of one process for nobody fails while any other run as nobody is alive: no other test
# runs beside it.
set_tests_properties(Failure.Limits PROPERTIES RUN_SERIAL TRUE)
quorvel_add_failure_test(BadInput bad_input.sh)
quorvel_add_failure_test(SyscallFaults syscall_faults.sh)
quorvel_add_failure_test(Interrupted interrupted.sh)
quorvel_add_failure_test(Symlinks symlinks.sh)
# Twenty runs of a page of 760 MB, four at a time; the sanitized build is slower.
set_tests_properties(Failure.Interrupted PROPERTIES TIMEOUT 300)
quorvel_add_failure_test(PageSets page_sets.sh)
# Kills, faults and signals at every step of a commit, and twelve killed runs of a 250-page set.
set_tests_properties(Failure.PageSets PROPERTIES TIMEOUT 300)

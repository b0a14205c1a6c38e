# Runs one script case through `vop run` and compares its standard output with NAME.out.
execute_process(
  COMMAND ${VOP} run ${CASE}.z --headless --timeout 10
  WORKING_DIRECTORY ${CASE_DIR}
  OUTPUT_VARIABLE actual
  RESULT_VARIABLE code)
file(READ ${CASE_DIR}/${CASE}.out expected)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "vop run ${CASE}.z exited with ${code}; output:\n${actual}")
endif()
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "output of ${CASE}.z differs\n--- expected\n${expected}--- actual\n${actual}")
endif()

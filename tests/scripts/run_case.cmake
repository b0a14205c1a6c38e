# Runs one script case through `vop run` and compares its standard output with NAME.out.
# The case gets a fresh, empty settings folder of its own (XDG_CONFIG_HOME), so cases start from no
# stored values and never touch the user's real settings.
if(NOT CONFIG_HOME)
  message(FATAL_ERROR "CONFIG_HOME is not set")
endif()
file(REMOVE_RECURSE ${CONFIG_HOME})
file(MAKE_DIRECTORY ${CONFIG_HOME})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${CONFIG_HOME}
    ${VOP} run ${CASE}.z --headless --timeout 10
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

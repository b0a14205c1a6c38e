# Runs one script case through `vop run` and compares its standard output with NAME.out.
# The case gets a fresh, empty settings folder of its own (XDG_CONFIG_HOME), so cases start from no
# stored values and never touch the user's real settings.
# TARGET (default NAME.z), EXPECTED (default NAME.out beside it) and TIMEOUT (default 10) let the
# examples run through the same script.
if(NOT CONFIG_HOME)
  message(FATAL_ERROR "CONFIG_HOME is not set")
endif()
if(NOT TARGET)
  set(TARGET ${CASE}.z)
endif()
if(NOT EXPECTED)
  set(EXPECTED ${CASE_DIR}/${CASE}.out)
endif()
if(NOT TIMEOUT)
  set(TIMEOUT 10)
endif()
file(REMOVE_RECURSE ${CONFIG_HOME})
file(MAKE_DIRECTORY ${CONFIG_HOME})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${CONFIG_HOME}
    ${VOP} run ${TARGET} --headless --timeout ${TIMEOUT}
  WORKING_DIRECTORY ${CASE_DIR}
  OUTPUT_VARIABLE actual
  RESULT_VARIABLE code)
file(READ ${EXPECTED} expected)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "vop run ${TARGET} exited with ${code}; output:\n${actual}")
endif()
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "output of ${TARGET} differs\n--- expected\n${expected}--- actual\n${actual}")
endif()

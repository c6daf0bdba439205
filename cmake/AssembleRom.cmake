# Assembles the open system ROM; run by the build as a script (cmake -P) so
# that a failure stops the build with the assembler's errors and one line
# saying what they mean.
execute_process(
  COMMAND ${ASM} ${SOURCE} -o ${IMAGE} --origin 0xE000 --size ${SIZE} --fill 0xFF --overlap-error
          --listing ${LISTING} --symbols ${SYMBOLS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(NOTICE "error: the system ROM ${SOURCE} does not assemble into ${SIZE} bytes at 0xE000-0xFFFF with the vectors at 0xFFF2-0xFFFF (see the assembler's errors above)")
  message(FATAL_ERROR "system ROM not built")
endif()

# The build refuses a dropped result: builds the same file twice in the build folder BINARY,
# once acting on its results (it must compile) and once dropping two of them (it must fail,
# with the compiler naming each dropped result as an error).
foreach(target dropped_result_kept dropped_result_refused)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target ${target}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${target}_status ${status})
  set(${target}_out "${out}${err}")
endforeach()
if(NOT dropped_result_kept_status EQUAL 0)
  message(FATAL_ERROR "The file that acts on its results does not compile:\n${dropped_result_kept_out}")
endif()
if(dropped_result_refused_status EQUAL 0)
  message(FATAL_ERROR "The build accepted dropped results:\n${dropped_result_refused_out}")
endif()
string(REGEX MATCHALL "error: ignoring return value" refused "${dropped_result_refused_out}")
list(LENGTH refused count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "Expected the compiler to refuse 2 dropped results, it refused ${count}:\n"
                      "${dropped_result_refused_out}")
endif()
message(STATUS "The build refuses both dropped results and compiles the same calls acting on them")

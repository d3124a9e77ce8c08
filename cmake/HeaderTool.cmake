# Reflection code generation; filled in with the header tool.
function(quorvin_reflect TARGET)
  message(FATAL_ERROR "quorvin_reflect(${TARGET}): the header tool is not wired into the build yet")
endfunction()

# glintwheel_ship_stripped(TARGET): the built file is stripped where it is laid
# out; its debug information stays in the target's build folder as
# NAME.debug, linked from the file, so that a crash address can be resolved
# (e.g. addr2line -e build/resources/Glintwheel.dll.debug ADDRESS).
function(glintwheel_ship_stripped target)
  set(debug_file ${CMAKE_CURRENT_BINARY_DIR}/$<TARGET_FILE_NAME:${target}>.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
    COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${debug_file} $<TARGET_FILE:${target}>
    COMMENT "Stripping ${target}, its debug information kept beside it in the build folder"
    VERBATIM)
endfunction()

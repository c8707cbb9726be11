# Libraries that the window program needs only for some actions (the file dialog, dropped
# files, the settings folder, pictures) are loaded when a function of theirs is first
# called, not before the first paint: their import libraries are of the delayed kind, made
# by dlltool from the list of the functions called (cmake/delayload/NAME.def). A function
# missing from a list is taken from the ordinary import library, linked behind.
find_program(KERNO_DLLTOOL NAMES x86_64-w64-mingw32-dlltool ${CMAKE_DLLTOOL} REQUIRED)
foreach(name comdlg32 shell32 shlwapi gdiplus)
  set(def ${PROJECT_SOURCE_DIR}/cmake/delayload/${name}.def)
  set(out ${CMAKE_BINARY_DIR}/delayload/lib${name}_delayed.a)
  add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/delayload
                     COMMAND ${KERNO_DLLTOOL} --input-def ${def} --dllname ${name}.dll --output-delaylib ${out}
                     DEPENDS ${def} VERBATIM)
  add_custom_target(make_${name}_delayed DEPENDS ${out})
  add_library(${name}_delayed INTERFACE)
  target_link_libraries(${name}_delayed INTERFACE ${out} ${name})
  add_dependencies(${name}_delayed make_${name}_delayed)
endforeach()

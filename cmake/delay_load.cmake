# DLLs that only some commands need are loaded when one of their functions is
# first called, not when the program starts: under Wine each DLL a program
# imports costs start-up time and memory before the first window shows; the
# common dialogs alone add about 9 MB to a minimal window program.
#
# quilbo_delay_loaded(dll) makes the target delayed_<dll>, a delay-import
# library built by dlltool from delay_load/<dll>.def, which lists the
# functions we call with their x86 stack sizes (FindTextW@4); link it in place
# of <dll>. A function missing from the list fails the link, it is never
# loaded from the wrong place. The DLLs are Windows' own, so loading cannot
# fail where the program runs at all.
function(quilbo_delay_loaded dll)
  set(listed ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delay_load/${dll}.def)
  set(dir ${CMAKE_BINARY_DIR}/delay_load)
  set(library ${dir}/lib${dll}_delayed.a)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # x86: the symbols keep their stdcall sizes, the DLL's names lose them.
    set(def ${listed})
    set(flags -m i386 -k)
  else()
    # x64 names carry no sizes.
    file(READ ${listed} text)
    string(REGEX REPLACE "@[0-9]+" "" text "${text}")
    set(def ${dir}/${dll}.def)
    file(WRITE ${def} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${listed})
    set(flags -m i386:x86-64)
  endif()
  add_custom_command(OUTPUT ${library}
                     COMMAND ${CMAKE_DLLTOOL} ${flags} -d ${def} -y ${library}
                     DEPENDS ${listed}
                     COMMENT "Delay-import library for ${dll}")
  add_custom_target(delay_import_${dll} DEPENDS ${library})
  add_library(delayed_${dll} STATIC IMPORTED GLOBAL)
  set_target_properties(delayed_${dll} PROPERTIES IMPORTED_LOCATION ${library})
  add_dependencies(delayed_${dll} delay_import_${dll})
endfunction()

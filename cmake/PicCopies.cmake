# Position-independent copies of the project's static libraries, for the one
# thing that needs them: the libretro core, a shared object. The desktop, the
# runner, the benchmarks and the tests link the libraries as they are, built
# without -fPIC: under -fPIC every global of the emulation is reached through
# the GOT and no exported function can be inlined where it is defined, which
# costs the CPU about 5 % (docs/performance.md).
#
#   afterglow_link_pic(<target> <library>...)
#
# links <target> with a copy named <library>_pic of each library, and of
# every static library of the project these link in turn. A copy is built
# from its library's own source list, include folders, definitions and
# options as they stand when this is called (call it after the libraries are
# complete), so a file added to a library lands in both builds.

function(_afterglow_pic_copy lib)
  if(TARGET ${lib}_pic)
    return()
  endif()
  # The libraries this one links get their copies first.
  get_target_property(links ${lib} LINK_LIBRARIES)
  get_target_property(interface_links ${lib} INTERFACE_LINK_LIBRARIES)
  set(copied)
  foreach(dep IN LISTS links interface_links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
    if(TARGET ${dep})
      get_target_property(type ${dep} TYPE)
      get_target_property(imported ${dep} IMPORTED)
      if(type STREQUAL "STATIC_LIBRARY" AND NOT imported)
        _afterglow_pic_copy(${dep})
        list(APPEND copied ${dep})
      endif()
    endif()
  endforeach()

  # The same sources, relative ones taken from the library's own folder.
  get_target_property(sources ${lib} SOURCES)
  get_target_property(dir ${lib} SOURCE_DIR)
  set(files)
  set(generated FALSE)
  foreach(src IN LISTS sources)
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${dir}/${src}")
    endif()
    get_source_file_property(is_generated "${src}" GENERATED)
    if(is_generated)
      set(generated TRUE)
    endif()
    list(APPEND files "${src}")
  endforeach()
  add_library(${lib}_pic STATIC ${files})
  set_target_properties(${lib}_pic PROPERTIES POSITION_INDEPENDENT_CODE ON)

  foreach(prop INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS
               COMPILE_OPTIONS INTERFACE_COMPILE_OPTIONS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${lib} ${prop})
    if(value)
      foreach(dep IN LISTS copied)
        list(TRANSFORM value REPLACE "^${dep}$" "${dep}_pic")
        list(TRANSFORM value REPLACE "^\\$<LINK_ONLY:${dep}>$" "$<LINK_ONLY:${dep}_pic>")
      endforeach()
      set_target_properties(${lib}_pic PROPERTIES ${prop} "${value}")
    endif()
  endforeach()

  # A generated source (the system ROM's data) has one rule in the folder;
  # the two libraries that list it must not run that rule at the same time.
  if(generated)
    add_dependencies(${lib}_pic ${lib})
  endif()
endfunction()

function(afterglow_link_pic target)
  foreach(lib IN LISTS ARGN)
    _afterglow_pic_copy(${lib})
    target_link_libraries(${target} PRIVATE ${lib}_pic)
  endforeach()
endfunction()

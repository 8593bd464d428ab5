# Removes every file that the install manifest lists, then the directories
# of share/doc/quorvane that are left empty. DESTDIR, when set, stands in
# front of every path, as it did for the install:
#   DESTDIR=... cmake -D MANIFEST=build-release/install_manifest.txt -P cmake/uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} does not exist: nothing was installed from this build tree")
endif()
set(destdir "$ENV{DESTDIR}")
file(STRINGS "${MANIFEST}" installed)
set(directories)
foreach(file ${installed})
  set(path "${destdir}${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
  endif()
  get_filename_component(directory "${path}" DIRECTORY)
  list(APPEND directories "${directory}")
endforeach()
# Deepest first, so that a directory is empty once its subdirectories are
# gone. Only the package's own documentation directories are removed: bin
# and share/man belong to every package.
list(REMOVE_DUPLICATES directories)
list(SORT directories ORDER DESCENDING)
foreach(directory ${directories})
  while(IS_DIRECTORY "${directory}" AND directory MATCHES "/share/doc/quorvane(/|$)")
    file(GLOB left "${directory}/*" "${directory}/.*")
    if(left)
      break()
    endif()
    message(STATUS "Removing ${directory}")
    file(REMOVE_RECURSE "${directory}")
    get_filename_component(directory "${directory}" DIRECTORY)
  endwhile()
endforeach()

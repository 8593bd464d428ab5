# Run by CPack after it has installed the files into its staging directory
# and before it builds the Debian package: the manual pages, the changelog
# and CHANGELOG.md go into the package compressed, as Debian has them, while
# `make install` leaves them as they are.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")

# -n keeps the name and time out of the gzip header, so that the package is
# the same from one build to the next.
function(quorvane_gzip file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed: ${result}")
  endif()
endfunction()

file(GLOB pages "${root}/share/man/man1/*.1")
if(NOT pages)
  message(FATAL_ERROR "no manual pages in ${root}/share/man/man1")
endif()
foreach(page ${pages})
  quorvane_gzip("${page}")
endforeach()

# A package whose version has no Debian revision is a native one: its
# changelog is changelog.gz.
file(COPY_FILE "${CPACK_QUORVANE_DEBIAN_CHANGELOG}" "${doc}/changelog")
quorvane_gzip("${doc}/changelog")
# Every change, one a line, beside the Debian changelog's summaries of the
# same releases.
quorvane_gzip("${doc}/CHANGELOG.md")

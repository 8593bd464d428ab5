# The Debian machine-readable copyright file, made from LICENSE: the
# copyright line of LICENSE gives the holder, the text below it the licence.
function(quorvane_debian_copyright license_file output)
  file(READ "${license_file}" license)
  if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*)$")
    message(FATAL_ERROR "${license_file} has no \"Copyright (c) ...\" line followed by the licence text")
  endif()
  set(holder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" text)
  # A continuation line starts with a blank; an empty one is " .".
  string(REPLACE "\n" "\n " text " ${text}")
  string(REPLACE "\n \n" "\n .\n" text "${text}")
  string(REPLACE "\n \n" "\n .\n" text "${text}")
  file(CONFIGURE OUTPUT "${output}" @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: quorvane

Files: *
Copyright: ${holder}
License: Expat
${text}
")
endfunction()

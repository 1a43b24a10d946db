# The package's documents as Debian lays them out: the copyright file in machine-readable form from LICENSE,
# the changelog and the man page compressed as lintian asks (gzip -9, no name or time stamp inside).
function(velumark_debian_docs out_dir)
  file(READ "${CMAKE_SOURCE_DIR}/LICENSE" license)
  # The licence's text after its copyright line, as the continuation lines of a License field.
  string(REGEX REPLACE "^.*Copyright [^\n]*\n\n" "" terms "${license}")
  string(STRIP "${terms}" terms)
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " terms "${terms}")
  file(WRITE "${out_dir}/copyright"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Velumark\n"
    "Source: https://velumark.app\n"
    "\n"
    "Files: *\n"
    "Copyright: 2026 The Velumark authors\n"
    "License: Expat\n"
    " ${terms}\n")
  foreach(doc changelog velumark.1)
    configure_file("${CMAKE_SOURCE_DIR}/packaging/${doc}.in" "${out_dir}/${doc}" @ONLY)
    execute_process(COMMAND gzip -9nf "${out_dir}/${doc}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endfunction()

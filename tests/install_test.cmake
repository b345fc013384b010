# Installs the build into a fresh prefix and checks the layout: programs in
# bin, one compressed man page per program, the manual, the licence (as
# written and in Debian's form), the changelog and the examples in the doc
# folder; then runs an installed program on an installed example, once in
# a folder of its own and once by the command the manual shows, with this
# prefix in place of /usr and a home folder of the test's.
# Called as: cmake -DBUILD=<build dir> -DPREFIX=<prefix> -DPROGRAMS=a,b
#            -DSOURCE=<source dir> -P install_test.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
string(REPLACE "," ";" programs "${PROGRAMS}")
set(doc "${PREFIX}/share/doc/zyp")
set(want "${doc}/manual.md" "${doc}/README.md" "${doc}/commands.md" "${doc}/LICENSE"
         "${doc}/copyright" "${doc}/changelog.Debian.gz"
         "${doc}/examples/series/zypin" "${doc}/examples/legendre/zypin")
foreach(p IN LISTS programs)
  list(APPEND want "${PREFIX}/bin/${p}" "${PREFIX}/share/man/man1/${p}.1.gz")
endforeach()
foreach(f IN LISTS want)
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(GLOB_RECURSE stray "${doc}/examples/*/zypout")
if(stray)
  message(FATAL_ERROR "output files installed with the examples: ${stray}")
endif()
# The first page is the page, compressed; the others are links to it.
foreach(p IN LISTS programs)
  set(page "${PREFIX}/share/man/man1/${p}.1.gz")
  if(p STREQUAL "zyprat")
    execute_process(COMMAND gzip -dc "${page}" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT text MATCHES "\n\\.SH NAME\n")
      message(FATAL_ERROR "${page} is not the man page compressed")
    endif()
  else()
    file(READ_SYMLINK "${page}" target)
    if(NOT target STREQUAL "zyprat.1.gz")
      message(FATAL_ERROR "${page} does not lead to zyprat.1.gz")
    endif()
  endif()
endforeach()
file(READ "${doc}/copyright" text)
if(NOT text MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
   OR NOT text MATCHES "\nLicense: Expat\n")
  message(FATAL_ERROR "${doc}/copyright is not a machine-readable copyright file of the MIT licence")
endif()
# The installed program runs the installed example.
set(run "${PREFIX}/run")
file(COPY "${doc}/examples/series/zypin" DESTINATION "${run}")
execute_process(COMMAND "${PREFIX}/bin/zyprat" WORKING_DIRECTORY "${run}" RESULT_VARIABLE rc)
file(READ "${run}/zypout" out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "time used=")
  message(FATAL_ERROR "installed zyprat did not run the example: ${rc}")
endif()

# The manual's command for an installed example, run by the shell as shown.
file(STRINGS "${SOURCE}/docs/manual.md" shown REGEX "^    cp -r /usr/share/doc/zyp/examples/")
list(LENGTH shown n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "docs/manual.md shows ${n} commands that copy an installed example, not one")
endif()
string(STRIP "${shown}" shown)
string(REPLACE "/usr/share/doc/zyp" "${doc}" cmd "${shown}")
set(home "${PREFIX}/home")
file(MAKE_DIRECTORY "${home}")
execute_process(COMMAND env "HOME=${home}" "PATH=${PREFIX}/bin:$ENV{PATH}" sh -c "${cmd}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "time used=")
  message(FATAL_ERROR "the manual's command\n  ${shown}\nfailed (${rc}) on the installed tree:\n${err}${out}")
endif()
file(GLOB_RECURSE stray "${doc}/examples/*/zypout")
if(stray)
  message(FATAL_ERROR "the manual's command wrote into the installed examples: ${stray}")
endif()
file(REMOVE_RECURSE "${PREFIX}")

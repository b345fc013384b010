# Makes the Debian package of a build with cpack, as the README says, and
# checks it with lintian: any error fails. The packaged programs must
# print the release the package is versioned by. Skipped (the line
# "SKIPPED:") where lintian or dpkg-deb is not installed.
# Called as: cmake -DBUILD=<build dir> -DCPACK=<cpack> -P package_test.cmake
foreach(tool lintian dpkg-deb)
  find_program(have_${tool} ${tool})
  if(NOT have_${tool})
    message("SKIPPED: ${tool} is not installed")
    return()
  endif()
endforeach()
set(out "${BUILD}/package-test")
file(REMOVE_RECURSE "${out}")
execute_process(COMMAND "${CPACK}" -G DEB -B "${out}" --config "${BUILD}/CPackConfig.cmake"
                WORKING_DIRECTORY "${BUILD}" RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
file(GLOB deb "${out}/*.deb")
if(NOT rc EQUAL 0 OR NOT deb)
  message(FATAL_ERROR "cpack -G DEB failed (${rc}):\n${log}")
endif()
execute_process(COMMAND "${have_lintian}" --fail-on error --info "${deb}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE tags)
message("${tags}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lintian reports errors on ${deb} (status ${rc})")
endif()

execute_process(COMMAND "${have_dpkg-deb}" --field "${deb}" Version Depends
                OUTPUT_VARIABLE fields RESULT_VARIABLE rc)
if(NOT fields MATCHES "Version: ([^\n]+)-[0-9]+\n" )
  message(FATAL_ERROR "no Debian revision in the package version:\n${fields}")
endif()
set(release "${CMAKE_MATCH_1}")
if(NOT fields MATCHES "Depends:[^\n]*libgmp")
  message(FATAL_ERROR "the package does not depend on the system's GMP:\n${fields}")
endif()
execute_process(COMMAND "${have_dpkg-deb}" -x "${deb}" "${out}/root" RESULT_VARIABLE rc)
file(GLOB programs "${out}/root/usr/bin/*")
if(NOT rc EQUAL 0 OR NOT programs)
  message(FATAL_ERROR "dpkg-deb -x ${deb} failed (${rc}) or holds no programs")
endif()
foreach(p IN LISTS programs)
  get_filename_component(name "${p}" NAME)
  execute_process(COMMAND "${p}" --version OUTPUT_VARIABLE v RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT v MATCHES "^${name} \\(zyp\\) ${release}\n")
    message(FATAL_ERROR "packaged ${name} --version (status ${rc}) does not print release ${release}:\n${v}")
  endif()
endforeach()
file(REMOVE_RECURSE "${out}")

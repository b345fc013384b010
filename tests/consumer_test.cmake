# Installs the build into a fresh prefix and builds a program against it
# twice, with CMake (find_package(zyp CONFIG)) and with pkg-config, and
# runs both; then imports the installed Python package (when it was built)
# from the prefix and runs a script with it.
# Called as: cmake -DBUILD=<build dir> -DPREFIX=<prefix> -DSOURCE=<tests/consumer>
#   -DCXX=<compiler> [-DPYTHON=<interpreter> -DPYDIR=<package folder under the prefix>]
#   -P consumer_test.cmake
file(REMOVE_RECURSE "${PREFIX}")
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(OUT "${out}" PARENT_SCOPE)
endfunction()
run("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}")
foreach(f include/zyp/zyp.h)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(GLOB_RECURSE pcs "${PREFIX}/*/zyp-rat.pc")
list(GET pcs 0 pc)
get_filename_component(pcdir "${pc}" DIRECTORY)

# With CMake.
set(bin "${PREFIX}/consumer-cmake")
run("configuring the consumer" "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${bin}"
    "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DCMAKE_CXX_COMPILER=${CXX}")
run("building the consumer" "${CMAKE_COMMAND}" --build "${bin}")
run("the consumer (CMake)" "${bin}/consumer")

# With pkg-config.
set(ENV{PKG_CONFIG_PATH} "${pcdir}")
run("pkg-config" pkg-config --cflags --libs zyp-rat zyp-big)
separate_arguments(flags UNIX_COMMAND "${OUT}")
run("pkg-config libdir" pkg-config --variable=libdir zyp-rat)
string(STRIP "${OUT}" libdir)
run("compiling the consumer with pkg-config" "${CXX}" -std=c++17 "${SOURCE}/main.cpp" ${flags}
    "-Wl,-rpath,${libdir}" -o "${PREFIX}/consumer-pc")
run("the consumer (pkg-config)" "${PREFIX}/consumer-pc")

# The Python package from the prefix.
if(PYTHON)
  set(ENV{PYTHONPATH} "${PREFIX}/${PYDIR}")
  run("the installed Python package" "${PYTHON}" -c
      "import zyp, sys; assert zyp.__file__.startswith(sys.argv[1]), zyp.__file__; r = zyp.run('order e x\\ndef f\\n1\\ne x\\n\\ndef p = -1\\ncompute g = f ^ p\\nend input\\n', 'big'); assert str(r.sums['g']).startswith('1 - e*x + e^2*x^2'), r.sums"
      "${PREFIX}")
endif()
file(REMOVE_RECURSE "${PREFIX}")

# Builds the page with the emscripten that em++ on PATH belongs to (Debian's package
# emscripten): its own CMake platform file does the work.
find_program(QUERN_EMXX em++ REQUIRED DOC "emscripten's C++ compiler")
file(REAL_PATH "${QUERN_EMXX}" quern_emxx)
get_filename_component(quern_emscripten_root "${quern_emxx}" DIRECTORY)
include("${quern_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

# emscripten's JavaScript optimiser, run at each link, needs acorn, which Debian keeps among its
# node modules rather than where node looks by itself.
foreach(quern_modules /usr/share/nodejs /usr/lib/nodejs)
  if(EXISTS ${quern_modules}/acorn/package.json)
    set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${quern_modules})
    break()
  endif()
endforeach()

# The page is sent over networks: built for size, the most there is, optimised across the
# program's files at its link, and without C++ exceptions or run-time type information, which
# the program never uses (its failures are status values; it casts nothing at run time), and
# whose support would be most of the C++ runtime it carries. GoogleTest adds exceptions back for
# itself and the tests that use it. (As cache entries, since CMake would add its own -Os after
# an _INIT value.)
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -flto -fno-exceptions -fno-rtti -DNDEBUG"
    CACHE STRING "Flags for a build for size")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL "-Oz -flto" CACHE STRING "Link flags for a build for size")

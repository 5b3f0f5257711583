# Builds the page with the emscripten that em++ on PATH belongs to (Debian's package
# emscripten): its own CMake platform file does the work.
find_program(QUERN_EMXX em++ REQUIRED DOC "emscripten's C++ compiler")
file(REAL_PATH "${QUERN_EMXX}" quern_emxx)
get_filename_component(quern_emscripten_root "${quern_emxx}" DIRECTORY)
include("${quern_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

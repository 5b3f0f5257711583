# The page, quern.html, for a package of a native or Windows build: this project once more,
# configured for emscripten, building the page alone. Gives quern_web_page, the page's path.

# A missing emscripten is said here, plainly, rather than deep in the page's own build.
find_program(QUERN_EMXX_FOR_PAGE em++ DOC "emscripten's C++ compiler, which builds the page")
if(NOT QUERN_EMXX_FOR_PAGE)
  message(FATAL_ERROR "The page that the packages carry needs emscripten's em++ (and cmark-gfm "
                      "and node): sudo apt-get install emscripten cmark-gfm nodejs. Or configure with "
                      "-DQUERN_WEB_PAGE=OFF for packages without the page.")
endif()
include(ExternalProject)
set(quern_web_dir ${PROJECT_BINARY_DIR}/web-page)
set(quern_web_page ${quern_web_dir}/quern.html)
ExternalProject_Add(quern_web_page_build
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${quern_web_dir}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/emscripten.cmake
             -DCMAKE_BUILD_TYPE=MinSizeRel
             -DBUILD_TESTING=OFF
             -DQUERN_INSTALL=OFF
             -DQUERN_WERROR=${QUERN_WERROR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${quern_web_dir} --target quern_page
  BUILD_BYPRODUCTS ${quern_web_page}
  INSTALL_COMMAND ""
  # Its own build decides what is out of date.
  BUILD_ALWAYS ON)

# Language, warnings, instrumentation and output folders, the same for every target.

set(OPTIMISATION "-O2" CACHE STRING "Optimisation level of everything but the tests")
option(SANITIZE "Build with the address and undefined-behaviour sanitizers" OFF)
option(FUZZ "Link the fuzz targets with libFuzzer (needs clang)" OFF)
set(NATIVE_BUILD_DIR "${PROJECT_BINARY_DIR}" CACHE PATH
    "The build whose stand-in programs the tests start; another one when cross-compiling")

set(CMAKE_C_STANDARD 99)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")

add_compile_definitions(_FILE_OFFSET_BITS=64)
add_compile_options(
  ${OPTIMISATION} -g1 -ffunction-sections -fdata-sections -fno-strict-aliasing
  -Wall -Wextra -Wshadow -Wformat -Wformat-security -Wno-missing-field-initializers -Werror
  "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-rtti>")
add_link_options(LINKER:--gc-sections LINKER:--as-needed)

if(SANITIZE)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Shared compile settings and helpers for every target of the project.

add_library(qv_options INTERFACE)
target_compile_options(qv_options INTERFACE -Wall -Wextra)
if(QV_WERROR)
  target_compile_options(qv_options INTERFACE -Werror)
endif()
if(QV_SANITIZE)
  target_compile_options(qv_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(qv_options INTERFACE -fsanitize=address,undefined)
endif()

# qv_library(name DIR dir LIBS ...): a library of every .cpp below DIR (recursively).
function(qv_library name)
  cmake_parse_arguments(ARG "SHARED" "DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_link_libraries(${name} PUBLIC qv_options ${ARG_LIBS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# qv_test(name DIR dir LIBS ...): one GoogleTest binary of every .cpp in DIR; each test case
# becomes its own CTest test so the summary counts them.
function(qv_test name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE qv_options ${ARG_LIBS} qv_testsupport GTest::gtest GTest::gmock)
  # The limit is a stuck test's, not a speed goal: tests that start programs or make media
  # clips take minutes when every core is busy, and they must still pass there.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-*LibreOffice*:*Megapixel*"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
  # Tests named *LibreOffice* convert a document with the real office suite, whose cold start
  # on a busy machine can take a minute.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "*LibreOffice*"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 600)
  # Tests named *Megapixel* make, decode and encode photos of up to 100 megapixels: seconds
  # each on an idle machine, many times that when every core is busy.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "*Megapixel*"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 900)
endfunction()

# The fuzz build instruments every library for libFuzzer's coverage feedback.
option(QV_FUZZ "Instrument for libFuzzer (clang only)" OFF)
if(QV_FUZZ)
  target_compile_options(qv_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(qv_options INTERFACE -fsanitize=address,undefined)
endif()

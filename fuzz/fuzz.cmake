# libFuzzer targets (clang only): the portable layers built with the fuzzer's coverage hooks,
# AddressSanitizer and UndefinedBehaviorSanitizer, and one executable per target in fuzz/.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KERNO_FUZZ needs clang++ (-DCMAKE_CXX_COMPILER=clang++)")
endif()
set(KERNO_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
kerno_layers(_fuzz)
# The flags travel up every link line from the lowest layer.
target_compile_options(kerno_project_fuzz PUBLIC ${KERNO_FUZZ_FLAGS})
foreach(target reader pipeline)
  add_executable(fuzz_${target} fuzz/${target}_fuzz.cpp)
  target_link_libraries(fuzz_${target} PRIVATE kerno_preview_fuzz)
  target_include_directories(fuzz_${target} PRIVATE ${KERNO_INCLUDE_tests})
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer,address,undefined)
endforeach()
# The reader's target writes records back out with the test fixture's writer.
target_sources(fuzz_reader PRIVATE tests/unit/fixture.cpp)

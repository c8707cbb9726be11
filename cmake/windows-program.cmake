# The Win32 layers above preview/, the desktop program and its in-process tests (Windows
# build only): view/ as kerno_view, app/ (start-up only) as the program.
kerno_layer_sources(view KERNO_VIEW_SOURCES)
add_library(kerno_view STATIC ${KERNO_VIEW_SOURCES})
target_include_directories(kerno_view PUBLIC ${KERNO_INCLUDE_view})
target_link_libraries(kerno_view PUBLIC kerno_preview comdlg32_delayed shell32_delayed)

# The program's resources (pictures, icon, manifest, version), made by resources/make_resources.
set(KERNO_RC ${PROJECT_SOURCE_DIR}/resources/app.rc)
if(EXISTS ${KERNO_RC})
  set(KERNO_RC_SOURCES ${KERNO_RC})
  # The resource compiler's dependencies are its includes only: the pictures it packs too.
  file(GLOB KERNO_RC_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*.bmp ${PROJECT_SOURCE_DIR}/resources/*.ico
       ${PROJECT_SOURCE_DIR}/resources/*.jpg ${PROJECT_SOURCE_DIR}/resources/*.manifest)
  set_source_files_properties(${KERNO_RC} PROPERTIES OBJECT_DEPENDS "${KERNO_RC_FILES}")
endif()

add_executable(kerno-apk-proj-reader WIN32 ${PROJECT_SOURCE_DIR}/app/main_win.cpp ${KERNO_RC_SOURCES})
target_include_directories(kerno-apk-proj-reader PRIVATE ${KERNO_INCLUDE_app})
target_link_libraries(kerno-apk-proj-reader PRIVATE kerno_view)

# In-process tests of the window, the previews and the view; they carry the same resources.
file(GLOB KERNO_WIN_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/win/*.cpp)
if(KERNO_WIN_TEST_SOURCES)
  add_executable(kerno_win_tests ${KERNO_WIN_TEST_SOURCES} ${PROJECT_SOURCE_DIR}/tests/unit/fixture.cpp
                 ${KERNO_RC_SOURCES})
  target_include_directories(kerno_win_tests PRIVATE ${KERNO_INCLUDE_tests})
  target_link_libraries(kerno_win_tests PRIVATE kerno_view ${KERNO_GTEST} version)
  # The version test reads both programs' resources and runs kerno-lum.
  target_compile_definitions(kerno_win_tests PRIVATE KERNO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             KERNO_PROGRAM_EXE="$<TARGET_FILE:kerno-apk-proj-reader>" KERNO_LUM_EXE="$<TARGET_FILE:kerno-lum>")
  add_dependencies(kerno_win_tests kerno-apk-proj-reader kerno-lum)
  gtest_discover_tests(kerno_win_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES RUN_SERIAL TRUE)
endif()

# Renders the previews of project files to BMP files (scripts/render-previews).
add_executable(render_previews ${PROJECT_SOURCE_DIR}/tests/win-tools/render_previews_win.cpp ${KERNO_RC_SOURCES})
target_link_libraries(render_previews PRIVATE kerno_preview)

# Times the first open and the reopens of a project with many resources in the window.
add_executable(window_open_bench ${PROJECT_SOURCE_DIR}/bench/window_open_bench_win.cpp
               ${PROJECT_SOURCE_DIR}/tests/unit/fixture.cpp ${KERNO_RC_SOURCES})
target_include_directories(window_open_bench PRIVATE ${KERNO_INCLUDE_tests})
target_link_libraries(window_open_bench PRIVATE kerno_view)

# The yardstick of the program's first paint (bench/first_paint): an empty window.
add_executable(empty_window WIN32 ${PROJECT_SOURCE_DIR}/bench/empty_window_win.cpp)

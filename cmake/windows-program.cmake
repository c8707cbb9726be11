# The desktop program and its in-process tests (Windows build only).
# Win32 sources are picked up by name: *_win.cpp in app/, view/ and preview/.
file(GLOB KERNO_GUI_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/app/*_win.cpp
  ${PROJECT_SOURCE_DIR}/ui/*_win.cpp
  ${PROJECT_SOURCE_DIR}/project/settings_win.cpp
  ${PROJECT_SOURCE_DIR}/view/*_win.cpp
  ${PROJECT_SOURCE_DIR}/preview/*_win.cpp)
list(REMOVE_ITEM KERNO_GUI_SOURCES ${PROJECT_SOURCE_DIR}/app/main_win.cpp)

add_library(kerno_gui STATIC ${KERNO_GUI_SOURCES})
target_link_libraries(kerno_gui PUBLIC kerno_core comctl32 comdlg32 gdiplus gdi32 user32 shell32 ole32 uuid)
target_compile_definitions(kerno_gui PUBLIC _WIN32_WINNT=0x0601 WINVER=0x0601)

# The program's resources (pictures, icon, manifest, version), made by resources/make_resources.
set(KERNO_RC ${PROJECT_SOURCE_DIR}/resources/app.rc)
if(EXISTS ${KERNO_RC})
  set(KERNO_RC_SOURCES ${KERNO_RC})
endif()

if(EXISTS ${PROJECT_SOURCE_DIR}/app/main_win.cpp)
  add_executable(kerno-apk-proj-reader WIN32 ${PROJECT_SOURCE_DIR}/app/main_win.cpp ${KERNO_RC_SOURCES})
  target_link_libraries(kerno-apk-proj-reader PRIVATE kerno_gui)
endif()

# In-process tests of the window, the previews and the view; they carry the same resources.
file(GLOB KERNO_WIN_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/win/*.cpp)
if(KERNO_WIN_TEST_SOURCES)
  add_executable(kerno_win_tests ${KERNO_WIN_TEST_SOURCES} ${PROJECT_SOURCE_DIR}/tests/unit/fixture.cpp
                 ${KERNO_RC_SOURCES})
  target_link_libraries(kerno_win_tests PRIVATE kerno_gui ${KERNO_GTEST})
  target_link_libraries(kerno_win_tests PRIVATE version)
  # The version test reads both programs' resources and runs kerno-lum.
  target_compile_definitions(kerno_win_tests PRIVATE KERNO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             KERNO_PROGRAM_EXE="$<TARGET_FILE:kerno-apk-proj-reader>" KERNO_LUM_EXE="$<TARGET_FILE:kerno-lum>")
  add_dependencies(kerno_win_tests kerno-apk-proj-reader kerno-lum)
  gtest_discover_tests(kerno_win_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES RUN_SERIAL TRUE)
endif()

# Renders the previews of project files to BMP files (scripts/render-previews).
add_executable(render_previews ${PROJECT_SOURCE_DIR}/tests/win-tools/render_previews_win.cpp ${KERNO_RC_SOURCES})
target_link_libraries(render_previews PRIVATE kerno_gui)

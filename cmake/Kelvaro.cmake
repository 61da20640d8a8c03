# Test programs: one Qt Test executable per area, registered with CTest.
# Usage: kelvaro_add_test(tst_name SOURCES a.cpp b.cpp LIBS lib1 lib2 [TIMEOUT seconds] [WINDOW])
# The offscreen screen is a 1920 x 1200 desktop (tests/support/offscreen.json; 1280 x 900 at scale factor 2). A WINDOW test runs
# a second time at scale factor 2 (<name>_scale2), its screenshots named "@2x".
function(kelvaro_add_test name)
  cmake_parse_arguments(ARG "WINDOW" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KELVARO_BUILD_DIR="${CMAKE_BINARY_DIR}"
    KELVARO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 240)
  endif()
  set(platform "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/offscreen.json")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "${platform};QT_LOGGING_RULES=qt.qpa.*=false")
  if(ARG_WINDOW)
    add_test(NAME ${name}_scale2 COMMAND ${name})
    set_tests_properties(${name}_scale2 PROPERTIES TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "${platform};QT_LOGGING_RULES=qt.qpa.*=false;QT_SCALE_FACTOR=2")
  endif()
  # Under AddressSanitizer: Qt WebEngine (Chromium inside libQt6WebEngineCore) frees objects with
  # a sized delete of another type's size, both sides inside that library (seen when a web view
  # is destroyed). ASan cannot suppress this check by library, so it is off for the tests that can
  # load WebEngine, and for no other.
  if(KELVARO_SANITIZE AND "${ARG_LIBS}" MATCHES "Qt6::WebView")
    set_property(TEST ${name} PROPERTY ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0")
    if(ARG_WINDOW)
      set_property(TEST ${name}_scale2 PROPERTY ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0")
    endif()
  endif()
endfunction()

# A feature folder of src/screens: its controllers and their interface files, as the QML module
# Kelvaro.<Name> (files under qrc:/Kelvaro/<Name>/), library kelvaro_screens_<folder>.
# Usage: kelvaro_add_screens(<folder> <Name> SOURCES a.h a.cpp QML_FILES AView.qml LIBS lib1 lib2)
function(kelvaro_add_screens folder name)
  cmake_parse_arguments(ARG "" "" "SOURCES;QML_FILES;LIBS" ${ARGN})
  set(target kelvaro_screens_${folder})
  qt_add_library(${target} STATIC ${ARG_SOURCES})
  qt_add_qml_module(${target}
    URI Kelvaro.${name}
    VERSION 1.0
    RESOURCE_PREFIX /
    CLASS_NAME Kelvaro${name}Plugin
    QML_FILES ${ARG_QML_FILES}
    IMPORTS KelvaroToolkit
    NO_PLUGIN_OPTIONAL
  )
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC kelvaro_toolkit ${target}plugin ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY KELVARO_SCREEN_QML_PLUGINS Kelvaro${name}Plugin)
endfunction()

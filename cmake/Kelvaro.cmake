# Test programs: one Qt Test executable per area, registered with CTest.
# Usage: kelvaro_add_test(tst_name SOURCES a.cpp b.cpp LIBS lib1 lib2 [TIMEOUT seconds])
function(kelvaro_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  # Screen tests wait for the window's layout with Qt Quick Test (kelvarotest.h).
  if("${ARG_LIBS}" MATCHES "kelvaro_(toolkit|qml|screens)")
    target_link_libraries(${name} PRIVATE Qt6::QuickTest)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    KELVARO_BUILD_DIR="${CMAKE_BINARY_DIR}"
    KELVARO_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 240)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false")
  # Under AddressSanitizer: Qt WebEngine (Chromium inside libQt6WebEngineCore) frees objects with
  # a sized delete of another type's size, both sides inside that library (seen when a web view
  # is destroyed). ASan cannot suppress this check by library, so it is off for the tests that can
  # load WebEngine, and for no other.
  if(KELVARO_SANITIZE AND "${ARG_LIBS}" MATCHES "Qt6::WebView")
    set_property(TEST ${name} PROPERTY ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0")
  endif()
endfunction()

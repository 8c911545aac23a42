# One helper declares every test program: GoogleTest, discovered at test time so that building
# needs no display.
find_package(GTest REQUIRED)
include(GoogleTest)

# Every program labelled `unit`, so that `unit-tests` builds just those (the sanitizer run in CI).
add_custom_target(unit-tests)

# tilary_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [ENVIRONMENT <k=v...>]
#                 [SERIAL])
# SERIAL: the tests drive a real X server and window manager; they run one at a time so that two
# sessions do not compete for the two cores and stretch the window manager's reaction times.
function(tilary_add_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  tilary_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE TILARY_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  set(props LABELS "${T_LABELS}")
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(T_ENVIRONMENT)
    list(APPEND props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if("unit" IN_LIST T_LABELS)
    add_dependencies(unit-tests ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

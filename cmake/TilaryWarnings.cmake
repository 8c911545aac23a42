# Warnings for our own targets only; third-party headers come in as system includes. They become
# errors with TILARY_WERROR (on in CI, scripts/setup.sh and Debug builds).
function(tilary_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
  if(TILARY_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports -Wrestrict inside libstdc++'s own string code at -O3 (a known false positive).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# The warning flags and include root every target of ours builds with; the fuzz build includes it too.
set(VELUMARK_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")

function(velumark_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # -Wrestrict misfires on std::string concatenation in g++ 12 (GCC bug 105651).
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  target_include_directories(${target} PUBLIC ${VELUMARK_SOURCE_ROOT})
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_definitions(${target} PRIVATE VELUMARK_DEBUG_LOG)
  endif()
endfunction()

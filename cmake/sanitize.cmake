# -DROVANTA_SANITIZE=address,undefined (or thread): every target of this build is compiled and
# linked with those sanitizers. Thread cannot be combined with address. Use a build folder of its
# own, e.g. cmake -S . -B build-tsan -G Ninja -DROVANTA_SANITIZE=thread
set(ROVANTA_SANITIZE "" CACHE STRING "Sanitizers for every target: address, undefined, thread (comma-separated)")
if(ROVANTA_SANITIZE)
  string(REPLACE "," ";" _rovanta_san "${ROVANTA_SANITIZE}")
  foreach(s ${_rovanta_san})
    if(NOT s MATCHES "^(address|undefined|thread|leak)$")
      message(FATAL_ERROR "ROVANTA_SANITIZE: unknown sanitizer '${s}' (address, undefined, thread, leak)")
    endif()
  endforeach()
  if("thread" IN_LIST _rovanta_san AND "address" IN_LIST _rovanta_san)
    message(FATAL_ERROR "ROVANTA_SANITIZE: thread and address cannot be used together")
  endif()
  # The instrumentation confuses GCC's flow analysis into false "may be used uninitialized"
  # warnings inside the standard library, which -Werror would turn into errors.
  add_compile_options(-fsanitize=${ROVANTA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=${ROVANTA_SANITIZE})
  message(STATUS "Sanitizers: ${ROVANTA_SANITIZE}")
endif()

# Precompiled headers: the standard library, fmt and nlohmann/json parsed once per build instead of
# once per translation unit (they are most of the lines every object compiles). Only third-party and
# standard headers go in here: a game header in a PCH would let a module see headers of modules above
# it, which the module_bounds check forbids. A header missing one of its own includes still fails in
# the browser build (cmake/web), which builds without these.
# -DROVANTA_PCH=OFF builds without them (e.g. to check include hygiene).
option(ROVANTA_PCH "Precompiled headers for the game, engine and server libraries" ON)

set(ROVANTA_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <deque> <filesystem> <functional> <iomanip> <limits> <map> <memory> <mutex> <numeric> <optional>
  <set> <sstream> <string> <string_view> <tuple> <unordered_map> <unordered_set> <utility> <variant>
  <vector>)
set(ROVANTA_PCH_COMMON ${ROVANTA_PCH_STD} <fmt/core.h> <fmt/format.h> <nlohmann/json.hpp>)

# rovanta_pch(OWNER tgt... REUSERS tgt...): OWNER gets the PCH; every target after it reuses that
# object (they must share its compile definitions and options, which all modules do because they
# take them from rovanta_platform).
function(rovanta_pch owner)
  if(NOT ROVANTA_PCH)
    return()
  endif()
  cmake_parse_arguments(P "" "" "HEADERS;REUSERS" ${ARGN})
  target_precompile_headers(${owner} PRIVATE ${P_HEADERS})
  foreach(t ${P_REUSERS})
    target_precompile_headers(${t} REUSE_FROM ${owner})
  endforeach()
endfunction()

// Result codes of the component model, and the few macros that pass them on.
//
// A result is a signed 32-bit integer: negative means failure. Callers test FAILED(hr) or hr < 0.
#pragma once

#include <cstdint>

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;  // the work was already done, or there was nothing to do
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Leaves the calling function with the result of `expr` when it failed.
#define VYR_TRY(expr)                     \
  do                                      \
  {                                       \
    const HRESULT vyrTryResult_ = (expr); \
    if (FAILED(vyrTryResult_))            \
      return vyrTryResult_;               \
  } while (false)

// Marks a call into code that does not exist yet. Logs `what` once for each place to the developer
// log and yields E_NOTIMPL. `git grep VYR_NOT_YET` finds every such place.
HRESULT VyrNotYet(const char* what, const char* file, int line);
#define VYR_NOT_YET(what) VyrNotYet(what, __FILE__, __LINE__)

// Leaves with E_FAIL and says why: writes `why`, with the file and line, to the developer log when
// it is on, each time it is reached, and formats nothing when the log is off. `why` is a short plain
// sentence of what went wrong: `return VYR_FAIL("an edge to merge has lost a current vertex");`.
HRESULT VyrFail(const char* why, const char* file, int line);
#define VYR_FAIL(why) VyrFail(why, __FILE__, __LINE__)

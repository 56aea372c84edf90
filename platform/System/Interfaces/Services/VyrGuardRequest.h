// The guard at the entry of a request: what a request throws becomes its result code.
#pragma once

#include "VyrFatalError.h"
#include "VyrResult.h"

#include <new>

// Logs a fatal error to the developer log (VyrDevLog.h).
void VyrLogFatalError(const VyrFatalError& error);

// Runs `request` (a callable returning HRESULT) and returns its result; a fatal error gives E_FAIL
// (and is logged), an exhausted memory E_OUTOFMEMORY. Other exceptions pass.
template <class Request>
HRESULT VyrGuardRequest(Request&& request)
{
  try
  {
    return request();
  }
  catch (const VyrFatalError& error)
  {
    VyrLogFatalError(error);
    return E_FAIL;
  }
  catch (const std::bad_alloc&)
  {
    return E_OUTOFMEMORY;
  }
}

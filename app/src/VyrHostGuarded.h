// Runs a request of the library as the host's request guard does, keeping the text of what stopped
// it for the report: a fatal error gives E_FAIL (and is logged), an exhausted memory E_OUTOFMEMORY,
// any other exception E_FAIL.
#pragma once

#include "VyrFatalError.h"
#include "VyrGuardRequest.h"
#include "VyrResult.h"

#include <exception>
#include <new>
#include <string>

template <class Request>
HRESULT VyrHostGuarded(Request&& request, std::string& fatal)
{
  try
  {
    return request();
  }
  catch (const VyrFatalError& error)
  {
    VyrLogFatalError(error);
    fatal = error.what();
    return E_FAIL;
  }
  catch (const std::bad_alloc&)
  {
    fatal = "the memory is exhausted";
    return E_OUTOFMEMORY;
  }
  catch (const std::exception& error)
  {
    fatal = error.what();
    return E_FAIL;
  }
}

// What the seed balancer prints while a host part is meshed: its debug output goes to the print
// trace, captured around the request and echoed with the request's result for the test's log.
#pragma once

#include "VyrQelTraceServices.h"
#include "VyrTestHostPart.h"
#include "VyrTrace.h"

#include <cstdio>
#include <string>

// Meshes the part and returns what the balancer printed.
inline std::string PrintedWhileMeshing(VyrTestHostPart& host)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  print->SetActive(true);
  print->StartCapture();
  print->ClearCapture();
  const HRESULT result = host.Mesh();
  std::string printed = print->GetCapture();
  print->ClearCapture();
  print->SetActive(false);
  std::fprintf(stderr, "result %x\n%s", static_cast<unsigned>(result), printed.c_str());
  return printed;
}

/*
 * Captures the shared print channel around one call, copying the text out before ClearCapture and
 * restoring the earlier active flag last.
 */
#include "VyrTestPrinted.h"

#include "VyrQelTraceServices.h"
#include "VyrTrace.h"

std::string VyrTestPrinted(const std::function<void()>& dump)
{
  VyrTrace* print = VyrQelTraceServices::_Print;
  const bool wasActive = print->IsActive();
  print->SetActive(true);
  print->StartCapture();
  dump();
  std::string text = print->GetCapture();
  print->ClearCapture();
  print->WriteToStandardOutput();
  print->SetActive(wasActive);
  return text;
}

// Reads a STEP file into one body, in millimetres, and tidies it (VyrBody).
//
// Every failure is a result code with a message that names the problem: a missing file, an empty
// one, a truncated or garbled one, a file with no shape. Nothing is printed on the terminal.
#pragma once

#include "VyrBody.h"
#include "VyrResult.h"

#include <string>

class VyrStepReader
{
public:
  // S_OK with the body; E_INVALIDARG for a null path; E_FAIL with `message` otherwise.
  static HRESULT Read(const char* path, VyrBody_var& body, std::string* message = nullptr);
};

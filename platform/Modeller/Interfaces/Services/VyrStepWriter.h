// Writes a body to a STEP file (AP214, millimetres), as it is: a body read back from the file has the
// same faces, edges and vertices. Nothing is printed on the terminal.
#pragma once

#include "VyrBody.h"
#include "VyrResult.h"

#include <string>

class VyrStepWriter
{
public:
  // S_OK when the file is written; E_INVALIDARG for a null path or body; E_FAIL with `message`
  // (naming the file) otherwise.
  static HRESULT Write(const char* path, const VyrBody* body, std::string* message = nullptr);
};

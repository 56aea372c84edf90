// Reads a STEP file into one body, in millimetres, and tidies it (VyrBody).
//
// Files as CAD systems write them are taken as they come: of a file with several roots, all are
// read; when the shape has faces, the curves and points that lie outside them (what sketches leave
// behind) are left out. An entity that cannot be read as its type asks is left out with a warning
// that names it by its number, as long as the shape does not need it; a root whose shape needs such
// an entity is left out too, with a warning. Only a file of which no shape is left is refused.
//
// Every failure is a result code with a message that names the problem: a missing file, an empty
// one, a truncated or garbled one, a file with no shape. Nothing is printed on the terminal.
#pragma once

#include "VyrBody.h"
#include "VyrResult.h"

#include <string>
#include <vector>

class VyrStepReader
{
public:
  // S_OK with the body; E_INVALIDARG for a null path; E_FAIL with `message` otherwise.
  static HRESULT Read(const char* path, VyrBody_var& body, std::string* message = nullptr);

  // The same, and each entity or root that was left out is a line of `warnings` (cleared first).
  static HRESULT Read(const char* path, VyrBody_var& body, std::string* message, std::vector<std::string>* warnings);
};

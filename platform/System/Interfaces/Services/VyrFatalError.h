// Fatal errors: broken invariants, out-of-range indices, null pointers where none may be.
//
// A fatal error throws VyrFatalError. The host catches it around a request (VyrGuardRequest.h)
// and reports it; the process never aborts.
#pragma once

#include <exception>
#include <string>

class VyrFatalError : public std::exception
{
public:
  VyrFatalError(std::string text, const char* file, int line);

  const char* what() const noexcept override { return _message.c_str(); }
  // The text alone ("Invalid argument"), and where it was raised.
  const std::string& Text() const { return _text; }
  const std::string& File() const { return _file; }
  int Line() const { return _line; }

private:
  std::string _text;
  std::string _file;
  int _line;
  std::string _message;  // "text (file:line)"
};

// The texts of the two common fatal errors.
inline constexpr const char* kVyrInvalidArgument = "Invalid argument";
inline constexpr const char* kVyrNullPointer = "Null Pointer";

// Raises a fatal error with this text, naming the source file and line.
[[noreturn]] void VyrFatalErrorSimple(const char* text, const char* file, int line);

// Raises "Null Pointer" when `pointer` is null.
#define VYR_CHECK_NOT_NULL(pointer)                             \
  do                                                            \
  {                                                             \
    if (!(pointer))                                             \
      VyrFatalErrorSimple(kVyrNullPointer, __FILE__, __LINE__); \
  } while (false)

/*
 * Carries a fatal error as an exception, and writes its message to the development log when that
 * is on.
 */
#include "VyrFatalError.h"

#include "VyrDevLog.h"
#include "VyrGuardRequest.h"

// The message joins all three: "bad", "a.cpp" and 12 give "bad (a.cpp:12)". It reads the members,
// since `text` has been moved from by then.
VyrFatalError::VyrFatalError(std::string text, const char* file, int line)
    : _text(std::move(text)),
      _file(file ? file : ""),
      _line(line),
      _message(_text + " (" + _file + ":" + std::to_string(line) + ")")
{}

void VyrFatalErrorSimple(const char* text, const char* file, int line)
{
  throw VyrFatalError(text ? text : "", file, line);
}

void VyrLogFatalError(const VyrFatalError& error)
{
  if (VyrDevLog::IsOn())
    VyrDevLog::Write(std::string("Fatal error: ") + error.what());
}

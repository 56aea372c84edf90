/*
 * Sends a channel's text to one sink at a time: the capture string, an appended file or standard
 * output. Both print methods drop text while the channel is inactive and otherwise end in Write,
 * which picks the sink. Each change of sink first passes through WriteToStandardOutput, which
 * closes the open file.
 */
#include "VyrTrace.h"

#include <cstdarg>
#include <cstring>
#include <vector>

VyrTrace::VyrTrace(const char* name) : _name(name ? name : "") {}

VyrTrace::~VyrTrace()
{
  if (_file)
    std::fclose(_file);
}

void VyrTrace::TraPrint(const char* format, ...) const
{
  if (!_active || !format)
    return;
  char buffer[1024];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  if (length < 0)
    return;
  // The length leaves out the terminating null: 1023 characters still fit, 1024 need the block.
  if (static_cast<std::size_t>(length) < sizeof buffer)
  {
    Write(buffer, static_cast<std::size_t>(length));
    return;
  }
  // Longer than the buffer: format again into a block of the right size.
  std::vector<char> large(static_cast<std::size_t>(length) + 1);
  // The first pass used up the argument list, so it must be started again.
  va_start(arguments, format);
  std::vsnprintf(large.data(), large.size(), format, arguments);
  va_end(arguments);
  Write(large.data(), static_cast<std::size_t>(length));
}

void VyrTrace::TraPut(const char* text, int level) const
{
  if (!_active || !text)
    return;
  for (int i = 0; i < level; ++i)
    Write("  ", 2);
  Write(text, std::strlen(text));
}

void VyrTrace::WriteToStandardOutput()
{
  if (_file)
    std::fclose(_file);
  _file = nullptr;
  _capturing = false;
}

bool VyrTrace::WriteToFile(const char* path)
{
  // Opened before the current sink is given up, so a failure leaves output unchanged.
  std::FILE* file = path ? std::fopen(path, "a") : nullptr;
  if (!file)
    return false;
  WriteToStandardOutput();
  _file = file;
  return true;
}

void VyrTrace::StartCapture()
{
  WriteToStandardOutput();
  _capturing = true;
  _capture.clear();
}

void VyrTrace::Write(const char* text, std::size_t length) const
{
  if (_capturing)
  {
    _capture.append(text, length);
    return;
  }
  std::FILE* out = _file ? _file : stdout;
  std::fwrite(text, 1, length, out);
  // Flushed each time, so text already written survives an abort.
  std::fflush(out);
}

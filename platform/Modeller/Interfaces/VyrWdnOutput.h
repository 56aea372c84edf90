// The modeller's text output: a file opened on a path, to which text, integers and doubles are
// streamed; doubles are written with a chosen number of significant digits.
#pragma once

#include <fstream>
#include <string>

class VyrWdnOutput
{
public:
  VyrWdnOutput() = default;
  // Opens (and empties) the file; false when it cannot be opened.
  bool Open(const char* path, int precision)
  {
    _file.open(path, std::ios::out | std::ios::trunc);
    _file.precision(precision);
    return _file.is_open();
  }
  bool IsOpen() const { return _file.is_open(); }
  VyrWdnOutput& operator<<(const char* text)
  {
    _file << text;
    return *this;
  }
  VyrWdnOutput& operator<<(int value)
  {
    _file << value;
    return *this;
  }
  VyrWdnOutput& operator<<(double value)
  {
    _file << value;
    return *this;
  }
  // Closes the file; false when something could not be written.
  bool Close()
  {
    _file.close();
    return !_file.fail();
  }

private:
  std::ofstream _file;
};

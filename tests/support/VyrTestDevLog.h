// Collects what the developer log receives while it lives: the log goes to a file of its own in the
// temporary folder, which is removed at the end.
#pragma once

#include <string>

class VyrTestDevLogCapture
{
public:
  VyrTestDevLogCapture();
  ~VyrTestDevLogCapture();
  VyrTestDevLogCapture(const VyrTestDevLogCapture&) = delete;
  VyrTestDevLogCapture& operator=(const VyrTestDevLogCapture&) = delete;

  // What the log holds so far; the log goes on into the same file.
  std::string Text() const;
  // How often the message stands in the log so far.
  int Count(const char* message) const;
  bool Holds(const char* message) const { return Text().find(message) != std::string::npos; }

private:
  std::string _path;
};

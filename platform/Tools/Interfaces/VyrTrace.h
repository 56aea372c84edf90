// A trace channel: printf-style text for developers, off until the host switches it on.
//
// A channel that is off costs one test and formats nothing. An active channel writes to its file,
// to standard output, or to a text that tests read (`StartCapture`).
#pragma once

#include <cstdio>
#include <string>

class VyrTrace
{
public:
  explicit VyrTrace(const char* name);
  ~VyrTrace();
  VyrTrace(const VyrTrace&) = delete;
  VyrTrace& operator=(const VyrTrace&) = delete;

  const char* GetName() const { return _name.c_str(); }
  bool IsActive() const { return _active; }
  void SetActive(bool active) { _active = active; }

  // Writes formatted text (printf formats). Nothing when the channel is off.
  void TraPrint(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  // Writes a text as it is; the level is the indentation depth of the line (two spaces a level).
  void TraPut(const char* text, int level = 0) const;
  void TraPut(int level, const char* text) const { TraPut(text, level); }

  // Output: standard output (the default), a file (appended; E_FAIL-like false when it cannot be
  // opened), or a captured text.
  void WriteToStandardOutput();
  bool WriteToFile(const char* path);
  void StartCapture();
  // The text captured since StartCapture, which then goes on capturing.
  const std::string& GetCapture() const { return _capture; }
  void ClearCapture() { _capture.clear(); }

private:
  void Write(const char* text, std::size_t length) const;

  std::string _name;
  bool _active = false;
  bool _capturing = false;
  std::FILE* _file = nullptr;
  mutable std::string _capture;
};

// The frames of a thread's stack, as captured by VyrStackTrace, and their printing.
#pragma once

#include <cstdio>
#include <vector>

class VyrBasicStackTrace
{
public:
  virtual ~VyrBasicStackTrace() = default;

  int GetNumberOfFrames() const { return static_cast<int>(_frames.size()); }
  // Prints the frames from `first` (0 is the innermost), at most `maximum` of them, one a line with
  // the symbol the loader knows for it.
  void Print(std::FILE* file, int first, int maximum) const;

protected:
  std::vector<void*> _frames;
};

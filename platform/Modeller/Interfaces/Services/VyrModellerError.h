// An error of the modeller: an operation that cannot go on (an operator that fails to run, a query
// it cannot answer). It is thrown to the caller's error frame, which catches this kind only, lets
// every other error pass, and discards it (Flush) once reported.
#pragma once

#include <exception>
#include <string>

class VyrModellerError : public std::exception
{
public:
  explicit VyrModellerError(std::string text) : _text(std::move(text)) {}

  const char* what() const noexcept override { return _text.c_str(); }
  // Marks the error as handled; the frame that caught it keeps nothing of it.
  void Flush() noexcept { _flushed = true; }
  bool IsFlushed() const noexcept { return _flushed; }

private:
  std::string _text;
  bool _flushed = false;
};

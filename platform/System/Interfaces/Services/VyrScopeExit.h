// Runs a function when the scope ends, on every way out.
#pragma once

#include <utility>

template <class Function>
class VyrScopeExit
{
public:
  explicit VyrScopeExit(Function function) : _function(std::move(function)) {}
  ~VyrScopeExit() { _function(); }
  VyrScopeExit(const VyrScopeExit&) = delete;
  VyrScopeExit& operator=(const VyrScopeExit&) = delete;

private:
  Function _function;
};

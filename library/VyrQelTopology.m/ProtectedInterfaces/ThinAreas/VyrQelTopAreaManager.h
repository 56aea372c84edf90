// The common base of the managers of thin areas (strips of a domain narrower than the target size)
// of one topology. Only what the topology building calls is declared here.
#pragma once

#include "VyrResult.h"

class VyrQelTopArea;
class VyrQelTopAreaDebugger;
class VyrQelTopManagerAlgorithms;

class VyrQelTopAreaManager
{
public:
  explicit VyrQelTopAreaManager(VyrQelTopManagerAlgorithms* algorithms) : _Algorithms(algorithms) {}
  VyrQelTopAreaManager(const VyrQelTopAreaManager&) = delete;
  VyrQelTopAreaManager& operator=(const VyrQelTopAreaManager&) = delete;
  virtual ~VyrQelTopAreaManager() = default;

  // Finds the thin areas of the topology.
  virtual HRESULT Initialize();
  VyrQelTopManagerAlgorithms* GetAlgorithms() const { return _Algorithms; }
  // The first area of the chain, or null.
  VyrQelTopArea* GetFirstArea() const;
  // The host's debugging hook, when one is attached (not owned).
  VyrQelTopAreaDebugger* GetDebugger() const { return _Debugger; }
  void SetDebugger(VyrQelTopAreaDebugger* debugger) { _Debugger = debugger; }

private:
  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  VyrQelTopAreaDebugger* _Debugger = nullptr;
};

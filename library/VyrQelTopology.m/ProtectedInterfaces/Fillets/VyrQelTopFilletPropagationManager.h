// The propagations of the fillets of one topology, held by its algorithm layer: chains of fillets
// that start at a fillet end on a free edge and run on across matching extremity sides. The
// manager owns its propagations, a doubly linked list with the newest at its head.
#pragma once

#include "VyrResult.h"

#include <cstdint>

class VyrQelArrayOfPtr;
class VyrQelHashPTab;
class VyrQelMapPtrToPtr;
class VyrQelTopEdgeUse;
class VyrQelTopFace;
class VyrQelTopFillet;
class VyrQelTopFilletPropagation;
class VyrQelTopManagerAlgorithms;

class VyrQelTopFilletPropagationManager
{
public:
  explicit VyrQelTopFilletPropagationManager(VyrQelTopManagerAlgorithms* algorithms = nullptr);
  virtual ~VyrQelTopFilletPropagationManager();
  VyrQelTopFilletPropagationManager(const VyrQelTopFilletPropagationManager&) = delete;
  VyrQelTopFilletPropagationManager& operator=(const VyrQelTopFilletPropagationManager&) = delete;

  // The chains of the fillets that open more than 70 degrees; algorithms, when given, become the
  // manager's algorithm layer.
  HRESULT Compute(VyrQelTopManagerAlgorithms* algorithms = nullptr);
  // Deletes the invalid propagations and, of two that share a fillet, the later one.
  HRESULT SolveConflicts();
  VyrQelTopFilletPropagation* CreateFilletPropagation();
  HRESULT DeleteFilletPropagation(VyrQelTopFilletPropagation*& propagation);
  // Deletes every propagation that holds one of the fillets, which are about to be freed; the
  // others keep their tags and order. Answers how many went.
  int DeleteFilletPropagationsOf(const VyrQelHashPTab& fillets);
  // Appends the propagations that hold the use's face; result is not emptied first.
  HRESULT GetConnectedFilletPropagations(VyrQelTopEdgeUse* use, VyrQelArrayOfPtr* result) const;
  VyrQelTopFilletPropagation* IsInFilletProp(const VyrQelTopFace* face) const;
  HRESULT DumpFilletPropagation() const;

  VyrQelTopManagerAlgorithms* GetTopManagerAlgorithms() const { return _Algorithms; }
  VyrQelTopFilletPropagation* GetFirstFilletPropagation() const { return _First; }
  void SetFirstFilletPropagation(VyrQelTopFilletPropagation* first) { _First = first; }
  int GetNumberOfFilletPropagation() const { return _NumberOfPropagations; }
  int GetNumberOfPropagations() const { return _NumberOfPropagations; }

private:
  HRESULT FilterFillets(double minAngle, int& count, VyrQelTopFillet**& fillets) const;
  HRESULT CreateEdgeFilletMap(int count, VyrQelTopFillet** fillets, VyrQelMapPtrToPtr& map) const;

  VyrQelTopManagerAlgorithms* _Algorithms = nullptr;
  VyrQelTopFilletPropagation* _First = nullptr;
  int _NumberOfPropagations = 0;
  std::uint32_t _LastTag = 0;
};

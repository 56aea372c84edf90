// One logical side of a structured block: its wires in order around it (wire i between corner i and
// corner i+1), its corners and the structured domains that cover it, with the seed count that the hex
// mesher's balancing solved for it. The side owns its wires and domains.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <vector>

class VyrQelHashPTab;
class VyrQelMsbStructuredDomain;
class VyrQelPath;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopManager;
class VyrQelTopRegion;
class VyrQelTopVertex;
class VyrQelTopWire;

class VyrQelMsbStructuredSide
{
public:
  VyrQelMsbStructuredSide();
  VyrQelMsbStructuredSide(const VyrQelMsbStructuredSide&) = delete;
  VyrQelMsbStructuredSide& operator=(const VyrQelMsbStructuredSide&) = delete;
  ~VyrQelMsbStructuredSide();

  HRESULT AddStructuredDomain(VyrQelMsbStructuredDomain* domain);
  void SetWires(const VyrQelArrayOfPtr& wires);
  void SetCorners(const VyrQelListOfTopologicalObject& corners);
  void ClearWires();

  HRESULT ReverseFromCorner(VyrQelTopVertex* corner);
  HRESULT ReverseWires();

  const VyrQelArrayOfPtr& GetWires() const { return _Wires; }
  const VyrQelListOfTopologicalObject& GetCorners() const { return _Corners; }
  const VyrQelArrayOfPtr& GetDomains() const { return _Domains; }
  int GetNumberOfDomains() const { return _Domains.Size(); }
  int GetSeedCount() const { return _SeedCount; }
  int GetSeedVariable() const { return _SeedVariable; }
  void SetSeed(int count, int variable)
  {
    _SeedCount = count;
    _SeedVariable = variable;
  }

  VyrQelTopWire* GetWireBetween(const VyrQelTopVertex* first, const VyrQelTopVertex* second) const;
  VyrQelTopWire* GetWireFrom(const VyrQelTopVertex* first, const VyrQelTopVertex* second) const;
  bool GetCornerOfEdge(VyrQelTopEdge* edge, VyrQelTopVertex*& vertex) const;
  bool HasDomainWithFace(const VyrQelTopDomain* face) const;
  HRESULT GetFacePattern(const VyrQelTopDomain* face, unsigned char& mapped, unsigned char& other,
                         int& cornerCount) const;
  VyrQelTopDomain* GetDomainFace(int index) const;
  void GetFaces(VyrQelListOfTopologicalObject& faces) const;
  bool HasWire(const VyrQelTopWire* wire) const;
  // Puts the domains that hold a face of the other side's domains in the other side's order, the
  // others after them, so that domain i of both sides lies on the same faces.
  void MatchDomains(const VyrQelMsbStructuredSide* other);
  void GetShortEdges(double length, VyrQelHashPTab& edges) const;
  HRESULT BuildSkins(VyrQelTopManager* topManager, VyrQelListOfTopologicalObject& boundaryEdges,
                     VyrQelListOfTopologicalObject& corners, VyrQelListOfTopologicalObject& innerEdges) const;

  HRESULT AppendTags(VyrRawCollint& tags) const;
  HRESULT BuildDomainsFromTags(VyrQelTopManager* topManager, VyrQelTopRegion* region, const VyrRawCollint& tags,
                               int& cursor);
  static HRESULT SkipTags(const VyrRawCollint& tags, int& cursor);
  HRESULT GetCells();
  HRESULT SetTopEntFromVyrEnt(VyrQelTopManager* topManager, VyrQelPath* path);

private:
  // Puts wires and corners (and their recorded cells) in the given orders of their old positions.
  void Reorder(const std::vector<int>& wireOrder, const std::vector<int>& cornerOrder);

  VyrQelArrayOfPtr _Wires;  // owned wires
  VyrQelListOfTopologicalObject _Corners;
  VyrQelArrayOfPtr _Domains;  // owned structured domains
  std::vector<VyrListPtrVyrCell> _WireCells;
  VyrListPtrVyrCell _CornerCells;
  int _SeedCount = 0;
  int _SeedVariable = -1;
};

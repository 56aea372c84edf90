// A 2D patch of a region's boundary made of topological domains: its boundary loops, its corner
// vertices and the side wires between consecutive corners (side i runs from corner i to corner i+1
// along the first loop). Angles are measured inside the region. The domain owns its loops, side wires
// and face table, not its faces, vertices or region. Whoever creates one owns it.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMapPtrToDouble.h"
#include "VyrRawCollint.h"
#include "VyrResult.h"

#include <memory>

class VyrQelHashPTab;
class VyrQelPath;
class VyrQelTopDomain;
class VyrQelTopEdge;
class VyrQelTopManager;
class VyrQelTopRegion;
class VyrQelTopVertex;
class VyrQelTopWire;

class VyrQelMsbStructuredDomain
{
public:
  // Corner recognition, in radians, stored as these decimals.
  static constexpr double kSharpLimit = 1.919852;   // at most this: a corner (about 110 degrees)
  static constexpr double kFlatLimit = 2.792527;    // between sharp and this: a candidate corner (160)
  static constexpr double kReflexLimit = 3.665191;  // above this: recognition fails (210)

  VyrQelMsbStructuredDomain(const VyrQelListOfTopologicalObject& faces, VyrQelTopRegion* region, int maxSideCount);
  VyrQelMsbStructuredDomain(VyrQelTopRegion* region, int maxSideCount);
  VyrQelMsbStructuredDomain(VyrQelTopDomain* face, VyrQelTopRegion* region, int maxSideCount);
  VyrQelMsbStructuredDomain(const VyrQelMsbStructuredDomain&) = delete;
  VyrQelMsbStructuredDomain& operator=(const VyrQelMsbStructuredDomain&) = delete;
  virtual ~VyrQelMsbStructuredDomain();

  virtual bool IsMapped() const;
  virtual HRESULT AppendTags(VyrRawCollint& tags) const;
  virtual HRESULT InitFromTags(const VyrRawCollint& tags, int& cursor);
  virtual void Reset();
  virtual HRESULT BuildSideWires();
  virtual HRESULT RebuildWires();

  // Building.
  HRESULT ComputeSides(const VyrQelListOfTopologicalObject& forcedCorners,
                       const VyrQelListOfTopologicalObject& smoothVertices, int count, unsigned char allowFour,
                       unsigned char exact);
  HRESULT ComputeCorners(const VyrQelListOfTopologicalObject& forcedCorners,
                         const VyrQelListOfTopologicalObject& smoothVertices, VyrQelListOfTopologicalObject& corners,
                         int count, unsigned char allowFour, unsigned char exact);
  HRESULT BuildBoundaryWires();
  VyrQelTopWire* BuildLoopWire(VyrQelTopEdge* start);
  bool IsBoundaryEdge(VyrQelTopEdge* edge) const;
  VyrQelTopEdge* NextBoundaryEdge(VyrQelTopVertex* vertex) const;
  HRESULT SetCorners(const VyrQelListOfTopologicalObject& corners);
  HRESULT AddCornersAndSideWires(const VyrQelListOfTopologicalObject& corners,
                                 const VyrQelArrayOfPtr& wires);
  void SetFaces(const VyrQelListOfTopologicalObject& faces);
  void BuildFaceTable();
  void ClearLoops();
  void ClearSideWires();
  void SetReflexLimit(double limit) { _ReflexLimit = limit; }

  // Queries.
  const VyrQelListOfTopologicalObject& GetFaces() const { return _Faces; }
  const VyrQelListOfTopologicalObject& GetCorners() const { return _Corners; }
  const VyrQelArrayOfPtr& GetSideWires() const { return _SideWires; }
  int GetNumberOfSideWires() const { return _SideWires.Size(); }
  int GetLoopCount() const { return _LoopCount; }
  VyrQelTopWire* GetLoop(int index) const { return index == 0 ? _Loops[0].get() : index == 1 ? _Loops[1].get() : nullptr; }
  VyrQelTopRegion* GetRegion() const { return _Region; }
  HRESULT GetCornerAngle(VyrQelTopVertex* vertex, VyrQelTopRegion* region, double& angle);
  double GetMaxCornerAngle();
  bool ContainsFace(const VyrQelTopDomain* face) const;
  bool ContainsEdge(VyrQelTopEdge* edge) const;
  bool IsConsistentlyShared() const;
  VyrQelTopDomain* GetFirstFace() const;
  VyrQelTopWire* GetSideWire(int index) const;
  int GetSideIndex(const VyrQelTopEdge* edge) const;
  int GetSideAtVertex(int excluded, const VyrQelTopVertex* vertex) const;
  bool GetCornerOfEdge(VyrQelTopEdge* edge, VyrQelTopVertex*& vertex) const;
  int GetSideOfMarkedEdges(long long mark, unsigned char& partial) const;
  VyrQelTopDomain* GetNeighbourFace(VyrQelTopEdge* edge) const;
  HRESULT BuildSkin(VyrQelTopManager* topManager, VyrQelListOfTopologicalObject& boundaryEdges,
                    VyrQelListOfTopologicalObject& corners, VyrQelListOfTopologicalObject& innerEdges) const;

  // Persistence and binding again after a topology rebuild.
  static HRESULT SkipTags(const VyrRawCollint& tags, int& cursor);
  HRESULT GetCells();
  HRESULT SetTopEntFromVyrEnt(VyrQelTopManager* topManager, VyrQelPath* path);

protected:
  VyrQelListOfTopologicalObject _Faces;
  std::unique_ptr<VyrQelHashPTab> _FaceTable;
  VyrQelTopRegion* _Region = nullptr;
  std::unique_ptr<VyrQelTopWire> _Loops[2];
  int _LoopCount = 0;
  VyrQelListOfTopologicalObject _Corners;
  VyrQelArrayOfPtr _SideWires;  // owned wires
  int _MaxSideCount = 0;
  double _SharpLimit = kSharpLimit;
  double _FlatLimit = kFlatLimit;
  double _ReflexLimit = kReflexLimit;
  VyrQelListOfTopologicalObject _CandidateCorners;
  VyrQelListOfTopologicalObject _ForcedCorners;
  VyrQelMapPtrToDouble _AngleCache;
  VyrListPtrVyrCell _FaceCells;
  VyrListPtrVyrCell _CornerCells;
  // Set by a reading of the tag block that has just built the loops and asks a step that builds
  // them again from the same faces: that build keeps them instead, once. Clearing the loops, or the
  // reading's step ending, unsets it.
  bool _KeepLoopsOnce = false;

private:
  // The next boundary edge, with the vertex's edges gathered into a list that a loop walk keeps
  // from vertex to vertex.
  VyrQelTopEdge* NextBoundaryEdge(VyrQelTopVertex* vertex, VyrQelListOfTopologicalObject& edges) const;
};

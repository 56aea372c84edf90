// The base of the block techniques (mapped and midpoint): one structured side per side domain of its
// structured analysis, the block's edge wires and corner vertices, and the guide wires found in
// four-sided sides of several faces. It owns its sides, wires and analysis.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshableVol.h"

#include <memory>
#include <vector>

class VyrIQelStPartition;
class VyrQelMsbStructuredSide;
class VyrQelMsbStructuredVolAnalysis;

class VyrQelMsbStructuredVol : public VyrQelMsbMeshableVol
{
public:
  VyrQelMsbStructuredVol(VyrQelTopManager* topManager, VyrQelTopRegion* region, unsigned char respectTopology,
                         unsigned char userRequest, unsigned char fastCalculation, double meshSize);
  ~VyrQelMsbStructuredVol() override;

  HRESULT InitFromTags(const VyrRawCollint& tags, int& cursor) override;
  HRESULT Compute(VyrQelHashPTab* vertexSet) override;
  int GetNumberOfLateralDomains() const override;
  void GetLateralDomainFaces(int index, VyrQelListOfTopologicalObject& faces) const override;
  HRESULT SetTopEntFromVyrEnt(VyrQelTopManager* topManager, VyrQelPath* path) override;
  HRESULT GetTopEntToControl(VyrQelListOfTopologicalObject& first, VyrQelListOfTopologicalObject& second,
                             VyrQelListOfTopologicalObject& third, VyrQelListOfTopologicalObject& fourth) override;
  HRESULT AppendTags(VyrRawCollint& tags) const override;
  void RegisterWireEnds(VyrQelHashPTab& vertexSet) const override;
  void GetShortEdges(double length, VyrQelHashPTab& edges) const override;
  bool CanCollapseEdge(VyrQelTopDomain* domain, VyrQelTopEdge* edge, VyrQelTopVertex*& kept) const override;
  void SetPreferred(unsigned char preferred) override;
  HRESULT SetVyrEntFromTopEnt() override;

  // The block's counts; the mapped block answers 6, 12 and 8.
  virtual int GetNumberOfSides() const;
  virtual int GetNumberOfEdgeWires() const;
  virtual int GetNumberOfCornerVertices() const;
  virtual void AddCachedValues(const VyrQelMapPtrToDouble& values);
  virtual void CopyCachedValues(VyrQelMapPtrToDouble& values) const;

  VyrQelMsbStructuredSide* GetSide(int index) const;
  VyrQelTopWire* GetEdgeWire(int index) const;
  VyrQelTopVertex* GetCornerVertex(int index) const;
  VyrQelMsbStructuredVolAnalysis* GetAnalysis() const { return _Analysis.get(); }
  const VyrQelArrayOfPtr& GetGuideWires() const { return _GuideWires; }

  HRESULT GetEdgeWirePartitions(VyrQelArrayOfPtr& partitions, int* edgeCounts) const;
  HRESULT GetSidePartitions(VyrQelArrayOfPtr& facePartitions, int* domainCounts, VyrQelArrayOfPtr& vertexPartitions,
                            int* cornerCounts) const;
  int GetNumberOfSideDomains() const;
  void GetFaceDomainCorners(const VyrQelTopDomain* face, VyrQelListOfTopologicalObject* vertices) const;
  void GetCornersOfSidesWithFace(const VyrQelTopDomain* face, VyrQelListOfTopologicalObject& vertices) const;
  void MatchNeighbourSides(const VyrQelTopDomain* face, VyrQelMsbStructuredSide* other) const;
  HRESULT CheckSidesOfDomain(const VyrQelTopWire* wire, VyrQelArrayOfPtr& sides) const;
  void SetAnalysis(VyrQelMsbStructuredVolAnalysis* analysis);
  HRESULT GetFacePattern(const VyrQelTopDomain* face, unsigned char& mapped, unsigned char& midpoint,
                         int& cornerCount) const;
  // The index of the side wire that holds the edge, in the first structured domain holding the face;
  // false (and 0) for a null face or when no side holds the face or its domain not the edge.
  bool GetLateralSideOfEdge(const VyrQelTopDomain* face, const VyrQelTopEdge* edge, int& side) const;
  static HRESULT SkipTags(const VyrRawCollint& tags, int& cursor);

  // The sides and their guides.
  HRESULT BuildSides(VyrQelHashPTab* protectedVertices, unsigned char matchWires);
  VyrQelMsbStructuredSide* BuildStructuredSide(VyrQelMsbSideDomain* side, int expectedCount,
                                               VyrQelHashPTab* protectedVertices, unsigned char matchWires);
  VyrQelMsbStructuredSide* BuildSideWithGuides(VyrQelMsbSideDomain* side, VyrQelHashPTab* protectedVertices);
  VyrQelMsbStructuredSide* BuildSideFromFaces(VyrQelMsbSideDomain* side);
  VyrQelMsbStructuredSide* BuildSideFromAnalysis(VyrQelMsbSideDomain* side, int count);
  VyrQelMsbStructuredSide* BuildSideByFaces(VyrQelMsbSideDomain* side, int count);
  VyrQelMsbStructuredSide* BuildSideFromNeighbourDomains(VyrQelMsbSideDomain* side);
  VyrQelMsbStructuredSide* BuildMidpointSideFromAnalysis(VyrQelMsbSideDomain* side, int count);
  VyrQelMsbStructuredSide* BuildSideFromFaceGroups(VyrQelMsbSideDomain* side);
  HRESULT BuildFaceGroupDomains(VyrQelMsbSideDomain* side, VyrQelArrayOfPtr& domains);
  VyrQelMsbMappedDomain* BuildMappedDomainOnFaces(VyrQelMsbSideDomain* side,
                                                  const VyrQelListOfTopologicalObject& group);
  void AddAdjacentSideFaces(VyrQelMsbSideDomain* side, VyrQelTopDomain* domain,
                            VyrQelListOfTopologicalObject& group);
  bool CheckSideDomains(VyrQelMsbSideDomain* side, const VyrQelArrayOfPtr& domains);
  HRESULT SetSideWires(VyrQelMsbStructuredSide* structuredSide, VyrQelMsbSideDomain* side);
  HRESULT GetSideWiresAndCorners(VyrQelMsbSideDomain* side, VyrQelArrayOfPtr& wires,
                                 VyrQelListOfTopologicalObject& corners);
  HRESULT CollectWireCorners(const VyrQelArrayOfPtr& wires, VyrQelListOfTopologicalObject& corners);
  HRESULT OrderSideWires(VyrQelArrayOfPtr& wires, VyrQelListOfTopologicalObject& corners);
  HRESULT CheckWireOrientation(VyrQelMsbStructuredSide* side, const VyrQelListOfTopologicalObject& corners,
                               unsigned char& keep);
  HRESULT CheckWireOrientation(const VyrQelArrayOfPtr& wires,
                               const VyrQelListOfTopologicalObject& corners, unsigned char& keep);
  HRESULT CheckCornerOrientation(const VyrQelTopWire* before, const VyrQelTopWire* after,
                                 const VyrQelTopVertex* corner, unsigned char& keep);
  HRESULT FindSideGuides(VyrQelMsbSideDomain* side, VyrQelHashPTab* protectedVertices);
  HRESULT FindGuidesBetween(VyrQelMsbSideDomain* side, VyrQelTopWire* first, VyrQelTopWire* opposite,
                            VyrQelTopWire* other, VyrQelTopWire* otherOpposite, VyrQelHashPTab* protectedVertices,
                            VyrQelHashPTab* edgeTable);

protected:
  // Every edge of the side, inner ones too, and its domains and boundary vertices get the mark.
  void MarkWholeSide(VyrQelMsbSideDomain* side, VyrQelMsbWorkMark mark);
  // The marks of a side whose domains are built between its 1D sides 0 and 2: every edge 3, the
  // edges and vertices of 1D side 0 mark 1, those of 1D side 2 mark 2; false without both 1D sides.
  bool MarkBetweenSides(VyrQelMsbSideDomain* side);

  struct SideGuides;
  struct GuideContext;
  // The conflicts between the guides that start on one 1D side: neighbours closer than the mesh size
  // allows lose one guide, and so does a guide too close to the side's end.
  HRESULT ResolveGuideConflicts(const VyrQelTopWire* wire, const VyrQelTopWire* other,
                                const VyrQelTopWire* otherOpposite, SideGuides& found,
                                VyrQelHashPTab* protectedVertices);
  HRESULT ResolveNeighbourGuides(VyrQelTopVertex* first, VyrQelTopVertex* second, const GuideContext& context,
                                 SideGuides& found, VyrQelTopVertex*& removedStart);
  HRESULT ResolveEndGuide(VyrQelTopVertex* vertex, VyrQelTopVertex* end, const VyrQelTopWire* endWire,
                          const GuideContext& context, SideGuides& found, VyrQelTopVertex*& removedStart);
  bool AreNearGuides(const VyrQelTopWire* first, const VyrQelTopWire* second, const VyrQelTopVertex* firstVertex,
                     const VyrQelTopVertex* secondVertex, const GuideContext& context, bool againstEnd);
  bool IsFixedGuide(const VyrQelTopWire* guide, VyrQelHashPTab* protectedVertices) const;

protected:
  VyrQelArrayOfPtr _Sides;      // owned structured sides, in the order of the analysis' side domains
  VyrQelArrayOfPtr _EdgeWires;  // owned wires
  VyrQelListOfTopologicalObject _CornerVertices;
  std::vector<VyrListPtrVyrCell> _EdgeCells;  // one list per edge wire
  VyrListPtrVyrCell _CornerCells;
  std::unique_ptr<VyrQelMsbStructuredVolAnalysis> _Analysis;
  double _LowerAngle;
  double _UpperAngle;
  VyrQelArrayOfPtr _GuideWires;  // owned wires
  bool _CellsRecorded = false;    // the edge and corner cells were recorded for a binding again
};

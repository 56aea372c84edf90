// The sweep technique of a region: from a source side to a target side along lateral mapped domains,
// with guide wires joining source vertices to target vertices, and the revolution data when the guides
// are circular arcs about one axis. It owns its analysis, lateral domains and guides.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrMathPoint.h"
#include "VyrMathVector.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelMsbMeshableVol.h"

#include <memory>
#include <vector>

class VyrQelMsbSweepVolAnalysis;
class VyrQelTopFace;

// Copying is ruled out by the unique_ptr member, and it must stay so: _LateralDomains and _Guides
// hold plain pointers that the sweep owns, and a member-wise copy would give the same domains and
// wires two owners.
class VyrQelMsbSweepVol : public VyrQelMsbMeshableVol
{
public:
  // A constructor cannot return an HRESULT, so filling the sweep is a separate call that can fail:
  // the Compute family derives it from the region, InitFromTags takes it from a stored result.
  VyrQelMsbSweepVol(VyrQelTopManager* topManager, VyrQelTopRegion* region, unsigned char respectTopology,
                    unsigned char userRequest, unsigned char fastCalculation, double meshSize);
  // Defined out of line because VyrQelMsbSweepVolAnalysis is incomplete here, and the unique_ptr
  // needs the full type to delete it.
  ~VyrQelMsbSweepVol() override;

  // The counterpart of AppendTags. A change to the layout written there has to be matched here and
  // in SkipTags, otherwise the cursor ends up at the wrong place for whatever is read next.
  HRESULT InitFromTags(const VyrRawCollint& tags, int& cursor) override;
  HRESULT Compute(VyrQelHashPTab* endVertices) override;
  HRESULT Compute() override;
  // Counts mapped domains, not faces: one lateral domain can be made of a group of faces, so two
  // stacked faces mapped together count as one.
  int GetNumberOfLateralDomains() const override;
  // The index refers to the lateral domains as they stand now. Merging or rebuilding them can
  // renumber them, so it should not be kept across such a call.
  void GetLateralDomainFaces(int index, VyrQelListOfTopologicalObject& faces) const override;
  // Second half of a topology rebuild: finds the sweep's entities again in the given manager from
  // the cells that SetVyrEntFromTopEnt recorded, so that call has to come first, while the old
  // topology still exists.
  HRESULT SetTopEntFromVyrEnt(VyrQelTopManager* topManager, VyrQelPath* path) override;
  HRESULT GetTopEntToControl(VyrQelListOfTopologicalObject& first, VyrQelListOfTopologicalObject& second,
                             VyrQelListOfTopologicalObject& third, VyrQelListOfTopologicalObject& fourth) override;
  HRESULT AppendTags(VyrRawCollint& tags) const override;
  void RegisterWireEnds(VyrQelHashPTab& vertexSet) const override;
  void GetShortEdges(double length, VyrQelHashPTab& edges) const override;
  bool CanCollapseEdge(VyrQelTopDomain* domain, VyrQelTopEdge* edge, VyrQelTopVertex*& kept) const override;
  int GetStatus() override;
  HRESULT SetVyrEntFromTopEnt() override;
  // The keys are object addresses, so the values mean something only as long as the keyed objects
  // exist; they cannot be carried over to a rebuilt topology.
  void AddCachedValues(const VyrQelMapPtrToDouble& values);
  void CopyCachedValues(VyrQelMapPtrToDouble& values) const;

  // Computation entry points.
  HRESULT ComputeWithSourceTarget(const VyrQelListOfTopologicalObject& sources,
                                  const VyrQelListOfTopologicalObject& targets, VyrQelHashPTab* endVertices,
                                  unsigned char& swapped);
  // The source list is const, so an exchange of the two sides shows only in swapped. Check it
  // before taking the given domains for the source side of the result.
  HRESULT ComputeWithSource(const VyrQelListOfTopologicalObject& sources, VyrQelHashPTab* endVertices,
                            unsigned char& swapped);
  HRESULT ComputeFromSweepVol(VyrQelMsbSweepVol* other, VyrQelMsbSideDomain* side, VyrQelHashPTab* endVertices);
  HRESULT FinishCompute(VyrQelHashPTab* endVertices);
  // Needs the guides, since the sweep is a revolution only when they are circular arcs about one
  // axis. The result stays in the _Revolution fields; a box swept along straight guides keeps
  // false and 0.0.
  HRESULT ComputeRevolutionData();
  HRESULT MarkSideWork();
  // Being static, it has nothing but the tags to go by, so the length of a sweep block must be
  // derivable from the block itself.
  static HRESULT SkipTags(const VyrRawCollint& tags, int& cursor);

  // Queries.
  VyrQelMsbSweepVolAnalysis* GetAnalysis() const { return _Analysis.get(); }
  VyrQelMsbSideDomain* GetSourceSide() const;
  VyrQelMsbSideDomain* GetTargetSide() const;
  int GetSourceSideIndex() const;
  int GetTargetSideIndex() const;
  VyrQelListOfTopologicalObject* GetSourceSideFaces() const;
  VyrQelListOfTopologicalObject* GetTargetSideFaces() const;
  bool IsSourceFace(const VyrQelTopDomain* face) const;
  bool IsTargetFace(const VyrQelTopDomain* face) const;
  bool IsSourceVertex(const VyrQelTopVertex* vertex) const;
  // Takes a topological domain, that is a face of the region, and not one of the mapped domains
  // held in _LateralDomains.
  bool IsLateralDomain(VyrQelTopDomain* domain) const;
  // Appends the side domains that may serve as source instead of the current one.
  void GetAlternativeSources(VyrQelArrayOfPtr& sides) const;
  // Appends the far ends of the guides that start at a vertex of a chain collected behind the source.
  void GetGuideWires(const VyrQelListOfTopologicalObject& chain, VyrQelListOfTopologicalObject& guides) const;
  // Faces of one group share their lateral domain, so different faces can give the same answer.
  VyrQelMsbMappedDomain* GetLateralDomainOfFace(const VyrQelTopDomain* face) const;
  void GetLateralSideFaces(VyrQelListOfTopologicalObject& faces) const;
  void GetLateralSideEnts(VyrQelListOfTopologicalObject& entities) const;
  void GetLateralCorners(const VyrQelTopDomain* face, VyrQelListOfTopologicalObject& corners,
                         unsigned char anyDomain) const;
  bool GetLateralSideOfEdge(VyrQelTopDomain* face, VyrQelTopEdge* edge, int& side) const;
  HRESULT GetDependentSides(VyrQelArrayOfPtr& sides) const;
  HRESULT GetMinMaxThickness(double& minimum, double& maximum) const;
  // Refers to the live array: a later computation can change it, and the wires stay the property
  // of the sweep.
  const VyrQelArrayOfPtr& GetGuides() const { return _Guides; }
  const VyrQelArrayOfPtr& GetLateralDomains() const { return _LateralDomains; }
  // Test this before reading the axis, centre or angle, which describe nothing while it is false.
  bool IsRevolution() const { return _Revolution; }
  const VyrMathVector& GetRevolutionAxis() const { return _RevolutionAxis; }
  const VyrMathPoint& GetRevolutionCentre() const { return _RevolutionCentre; }
  double GetRevolutionAngle() const { return _RevolutionAngle; }

  // Lateral domains.
  HRESULT BuildGuidesAndLaterals(VyrQelHashPTab* endVertices);
  bool NeedToBuildAllGuides();
  HRESULT BuildLateralsFast();
  HRESULT BuildLateralDomains(VyrQelArrayOfPtr& loops, VyrQelMapPtrToPtr& guideMap,
                              VyrQelArrayOfPtr& wholeSides, VyrQelHashPTab* endVertices);
  HRESULT BuildLateralDomainsOfSide(VyrQelMsbSideDomain* side, VyrQelMapPtrToPtr& guideMap, unsigned char onlyShared);
  HRESULT AddLateralDomainGroup(VyrQelTopWire* guide, VyrQelListOfTopologicalObject& group,
                                VyrQelMapPtrToPtr& guideMap, VyrQelHashPTab* endVertices, unsigned char onlyShared);
  HRESULT AddLateralSide(VyrQelMsbSideDomain* side, VyrQelMapPtrToPtr& guideMap, VyrQelHashPTab* endVertices);
  HRESULT SplitLateralGroup(VyrQelListOfTopologicalObject& group, VyrQelTopWire* guide, VyrQelMapPtrToPtr& guideMap,
                            VyrQelHashPTab* endVertices, unsigned char strict);
  // Works from a guide and the guide map, whereas SplitLateralGroupPerFace takes neither and
  // relies on the faces and the vertex table. SplitLateralGroup accepts the arguments of both.
  HRESULT SplitLateralGroupByNeighbours(VyrQelListOfTopologicalObject& group, VyrQelTopWire* guide,
                                        VyrQelMapPtrToPtr& guideMap, unsigned char strict);
  HRESULT SplitLateralGroupPerFace(VyrQelListOfTopologicalObject& group, VyrQelHashPTab* endVertices,
                                   unsigned char strict);
  VyrQelMsbMappedDomain* CreateLateralDomain(VyrQelListOfTopologicalObject& group, VyrQelMapPtrToPtr& guideMap);
  HRESULT AddLateralDomainFromFaces(VyrQelListOfTopologicalObject& group, VyrQelMapPtrToPtr& guideMap);
  HRESULT AddNeighbourLateralDomains(VyrQelTopDomain* domain, VyrQelListOfTopologicalObject& group);
  bool HasShortLateralSides(const VyrQelArrayOfPtr& domains) const;
  HRESULT MergeShortLateralSides(VyrQelArrayOfPtr& domains, VyrQelHashPTab* endVertices);
  // The index of the candidate merged with the domain across a short side, or -1.
  HRESULT MergeShortLateralSide(VyrQelMsbMappedDomain* domain, VyrQelArrayOfPtr& domains,
                                VyrQelHashPTab* endVertices, int& merged);
  bool IsGuideSideRejected(VyrQelMsbMappedDomain* domain, int side, double minimumAngle, double maximumAngle,
                           VyrQelHashPTab* endVertices, int strictness);
  HRESULT AddMatchedLateralDomain(VyrQelMsbMappedDomain* domain, VyrQelMsbMappedDomain* neighbour,
                                  VyrQelArrayOfPtr& domains);
  HRESULT MergeLateralDomainsAtTVertices();
  HRESULT GetLateralTVertices(VyrQelListOfTopologicalObject& vertices);
  HRESULT PairLateralDomainSides(VyrQelMapPtrToPtr& faceMap);
  // Extends the chain from its far end along the edges of one work mark.
  HRESULT ChainEdgesByWork(VyrQelTopWire* chain, VyrQelTopVertex* start, VyrQelMsbWorkMark mark);
  HRESULT CollectChainVertices(VyrQelTopVertex* vertex, VyrQelHashPTab& vertices);
  bool CollectChainEdges(const VyrQelTopWire* chain, const VyrQelHashPTab& vertices,
                         VyrQelListOfTopologicalObject& edges);
  // The map holds plain pointers to lateral domains, so entries of domains replaced by a merge
  // must be brought up to date before the next lookup.
  HRESULT MergeLateralDomainsAlongChain(const VyrQelListOfTopologicalObject& edges, VyrQelMapPtrToPtr& faceMap);
  HRESULT MapFacesToLateralDomains(VyrQelMapPtrToPtr& faceMap);
  HRESULT RecordSharedDomains(const VyrQelListOfTopologicalObject& group);
  HRESULT RecordSharedTargetDomains();
  HRESULT RecordSharedLateralDomains();

  // Guides.
  HRESULT FindGuidesOfLateralSide(VyrQelMsbSideDomain* side, VyrQelMapPtrToPtr& guideMap,
                                  VyrQelArrayOfPtr& wholeSides);
  HRESULT CheckLateralSideEdges(VyrQelMsbSideDomain* side);
  // A guide is a wire because it may cross several edges: with two faces stacked between source
  // and target, the guide from a source corner runs over two.
  VyrQelTopWire* BuildGuideFromVertex(VyrQelTopVertex* vertex);
  HRESULT GetGuideOppositeVertices(const VyrQelListOfTopologicalObject& vertices,
                                   VyrQelListOfTopologicalObject& opposites);
  // Belongs before the lateral domains are built, because the guides delimit them. Around one
  // closed source loop 6 guides bound 6 domains; dropping 2 leaves 4 wider ones.
  HRESULT SimplifyGuides(VyrQelMapPtrToPtr& guideMap, VyrQelArrayOfPtr& loops,
                         VyrQelHashPTab* endVertices, VyrQelArrayOfPtr& wholeSides);
  HRESULT SimplifyGuidesAggressive(VyrQelMapPtrToPtr& guideMap, VyrQelArrayOfPtr& loops,
                                   VyrQelHashPTab* endVertices, VyrQelArrayOfPtr& wholeSides);
  bool CheckGuideAngles();
  bool IsOnThinRingSide(const VyrQelTopWire* wire);
  bool IsManifoldAtVertex(VyrQelTopVertex* vertex, VyrQelHashPTab& table);

private:
  std::unique_ptr<VyrQelMsbSweepVolAnalysis> _Analysis;
  // Each domain must be listed once: one left out has no owner here, and one listed twice would be
  // deleted twice.
  VyrQelArrayOfPtr _LateralDomains;  // owned mapped domains
  bool _PartialGuides = false;
  VyrQelArrayOfPtr _Guides;  // owned wires
  // Entry i belongs to guide i, so _Guides must not be reordered or resized between recording and
  // restoring. Cells are kept because pointers to edges of the old topology do not survive its
  // rebuild.
  std::vector<VyrListPtrVyrCell> _GuideCells;  // one list per guide, recorded before a rebuild
  bool _Revolution = false;
  VyrMathVector _RevolutionAxis;
  VyrMathPoint _RevolutionCentre;
  double _RevolutionAngle = 0.0;
};

// The bar coating: "BAR" (or "BAR3" on quadratic edges) elements along chosen element edges of the
// shell elements of the support mesh parts, one bar an edge however many elements share it.
//
// Global specification types: 1 every edge, 2 the free edges (of one shell element only), 3 the inner
// edges (of two or more), 4 the edges associated with geometric edges, 5 those not associated, 6 none.
// Edges that a local specification includes always get a bar, and those it excludes never do. Bars
// along a geometric edge under an include specification run in the direction in which its body's wire
// traverses that edge, where the wire says so.
#pragma once

#include "VyrQelCoatingMeshMethods.h"

#include <map>

class VyrCell;
class VyrEdge;
class VyrIPvqDistancePointBody;
class VyrIQelConnectivity;
class VyrMathTransformation;
class VyrPvqDistanceMinPtCrv;
class VyrQelEdge;
class VyrQelHashBPTab;
class VyrQelNode;
class VyrQelPath;

class VyrQelCoating1DMeshMethods : public VyrQelCoatingMeshMethods
{
public:
  VyrQelCoating1DMeshMethods(VyrIQelMeshPart* coatingPart, VyrQelListOfMeshPart* supportParts, int globalType);
  ~VyrQelCoating1DMeshMethods() override;

  // The whole run; E_FAIL when any error was reported (the bars made before it stay).
  HRESULT RunMeshMethod();

private:
  // The edge tables: seen edges, included, excluded, inner or constrained, coated (an edge's index is
  // the slot of its bar), oriented.
  enum Table : int { kSeen = 0, kIncluded = 1, kExcluded = 2, kMarked = 3, kCoated = 4, kOriented = 5, kTables = 6 };

  // The prepared projection on a geometric edge: on its curve when the edge has an exact topology,
  // else on the edge as a cell.
  struct DistanceOperator
  {
    VyrEdge* edge = nullptr;
    VyrIPvqDistancePointBody* body = nullptr;  // owned
    bool onCurve = false;
  };
  // Chains of mesh edges: the edges in visit order, where each chain starts (the total last), and
  // each visited edge's orientation relative to its chain's first edge (+1, -1, 0 unknown).
  struct Chains
  {
    std::vector<int> order;
    std::vector<int> starts;
    std::vector<int> orientations;
  };

  void Init();
  HRESULT ComputeLocalSpecification();
  HRESULT ComputeGlobalSpecification();
  HRESULT HashInternalMeshEdges();
  HRESULT HashConstrainedMeshEdges();
  HRESULT HashLocalSpecMeshEdges(int count, const VyrListPtrVyrCell& edges, const VyrQelListOfPath& paths,
                                 int extractionType);
  void InitializeDomainOrientation(int count, const VyrListPtrVyrCell& edges, const VyrQelListOfPath& paths,
                                   std::map<VyrCell*, int>& orientations) const;
  HRESULT ComputeMeshEdgesOrientation(const VyrQelHashBPTab& edges, Chains& chains) const;
  HRESULT InitializeDistMinOperator(VyrEdge* edge, VyrQelPath* path, DistanceOperator& distance) const;
  HRESULT InitializeDistMinOperator(VyrEdge* edge, DistanceOperator& distance) const;
  // The curve parameter of the point's nearest point on the edge.
  HRESULT ExecuteDistMinOperator(const DistanceOperator& distance, const double point[3], double& parameter) const;
  // The same by the body operator, with the curve's direction there.
  HRESULT ExecuteDistMinOperator(const DistanceOperator& distance, const double point[3], double direction[3]) const;
  // Whether the mesh edge (first, second) runs along the curve of the edge: 1 yes, 0 no, -1 unknown.
  int FollowsCurve(const DistanceOperator& distance, const VyrMathTransformation& inverse, const VyrQelNode* first,
                   const VyrQelNode* second) const;
  // The prescribed direction of a mesh edge, kept beside its entry in the oriented table.
  void SetOrientation(VyrQelHashBPTab& oriented, const void* first, const void* second, int orientation);
  HRESULT Extract();
  // 0 failure, 1 skipped, 2 the edge has a bar.
  int ProcessEdge(int nodeCount, VyrQelNode* const* nodes);
  HRESULT CreateEdge(VyrQelNode* const* nodes, int nodeCount, int index);
  HRESULT SetAllAssociativities();

  // The nodes of a local edge, ends first then the mid-side node: 1 linear, 2 quadratic, 0 without
  // connectivity.
  static int GetNodes(const VyrQelElement* element, int localEdge, VyrQelNode* nodes[3]);
  static int GetDimension(const VyrQelElement* element);
  static int GetNumberOfEdges(const VyrQelElement* element);
  // Table i, null outside 0 to 5.
  VyrQelHashBPTab* GetBTable(int index) const;
  // Each shell element edge of a list, by its end nodes, added to the table once.
  static void AddShellEdges(int count, const VyrQelEdge* edges, VyrQelHashBPTab& table);

  std::unique_ptr<VyrQelHashBPTab> _tables[kTables];
  std::vector<int> _orientations;  // one a pair of the oriented table: +1, -1, 0
  VyrIQelConnectivity* _bar = nullptr;
  VyrIQelConnectivity* _bar3 = nullptr;
};

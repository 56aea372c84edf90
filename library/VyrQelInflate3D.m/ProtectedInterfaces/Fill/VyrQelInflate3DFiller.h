// Closes the layer where sheets meet: solids between the condensed offset nodes along every
// junction (flat, tee and cross, fork, fan, fold, double tee, five sides) and at the vertices where
// junctions meet (corners). A junction or corner that cannot be filled is counted and listed; the
// rest of the layer stands.
#pragma once

#include "VyrQelStListOfObjects.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class VyrIQelMeshPart;
class VyrIQelStPartition;
class VyrMathPoint;
class VyrQelInflate3DJunction;
class VyrQelInflate3DJunctionSide;
class VyrQelInflate3DOffset;
class VyrQelInflate3DTopology;
class VyrQelInflate3DVertex;
class VyrQelInflate3DVertexRecord;
class VyrQelPointOnSupport;
class VyrQelStNode;
class VyrQelStObject;
class VyrQelStudioBase;

class VyrQelInflate3DFiller
{
public:
  VyrQelInflate3DFiller(VyrQelStudioBase* studio, VyrIQelMeshPart* part, VyrQelInflate3DTopology* topology,
                        VyrQelInflate3DOffset* offset);
  ~VyrQelInflate3DFiller();
  VyrQelInflate3DFiller(const VyrQelInflate3DFiller&) = delete;
  VyrQelInflate3DFiller& operator=(const VyrQelInflate3DFiller&) = delete;

  // Collects the layer's solids, fills the junctions, then the corners.
  HRESULT Fill();
  // Called by `Fill` after the junctions.
  HRESULT FillCorners();

  // The solids of the volume partitions, and those that fill flat junctions (they continue the layer).
  const VyrQelStListOfObjects& GetLayerElements() const { return _layer; }
  const VyrQelStListOfObjects& GetFlatJunctionElements() const { return _flatJunction; }
  // The solids that fill the other junctions, and the corners.
  const VyrQelStListOfObjects& GetJunctionElements() const { return _junction; }
  const VyrQelStListOfObjects& GetCornerElements() const { return _corner; }
  std::int32_t GetFailedJunctions() const { return _failedJunctions; }
  std::int32_t GetFailedCorners() const { return _failedCorners; }
  std::int32_t GetPartiallyFailedJunctions() const { return _partiallyFailedJunctions; }

private:
  friend struct VyrTestInflate3DFillerAccess;  // the tests of where fills place their new nodes
  using Row = std::vector<VyrQelStNode*>;
  using Side = VyrQelInflate3DJunctionSide;
  using Junction = VyrQelInflate3DJunction;
  // Which layer node of a chain node a row reads.
  enum class Layer { Top, Bottom };

  // Junctions.
  HRESULT FillJunctions();
  HRESULT FillJunction(Junction* junction, bool& partial);
  void CountFailedJunction(Junction* junction, int index);
  void CountPartialJunction(Junction* junction);
  HRESULT FillFlatJunction(Junction* junction);
  HRESULT FillTCrossJunction(Junction* junction, bool& partial);
  HRESULT FillYJunction(Junction* junction, bool& partial);
  HRESULT FillFanJunction(Junction* junction, bool& partial);
  HRESULT FillFoldJunction(Junction* junction, bool& partial);
  HRESULT FillDoubleTJunction(Junction* junction, bool& partial);
  HRESULT FillFiveSideJunction(Junction* junction, bool& partial);
  // Strips of solids between rows, one a chain edge; a null row is E_INVALIDARG.
  HRESULT CreateHexaStrip(const Row* r0, const Row* r1, const Row* r2, const Row* r3, int edges, int mode,
                          bool toLayer, bool& partial);
  HRESULT CreateWedgeStrip(const Row* r0, const Row* r1, const Row* r2, int edges, bool toLayer, bool& partial);
  // New rows of nodes inside the gap; a row that fails leaves no node behind.
  HRESULT CreateGapRow(Junction* junction, const Row& r0, const Row& r1, const Row& r2, const Row& r3, Row& row);
  VyrQelStNode* CreateGapNode(Junction* junction, int index, const Row& r0, const Row& r1, const Row& r2,
                              const Row& r3);
  HRESULT CreateFoldCornerRow(Junction* junction, const Row& r0, const Row& r1, const Row& r2, Row& row);
  VyrQelStNode* CreateFoldCornerNode(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c, VyrQelStNode* d,
                                     VyrQelStNode* e, bool end);
  HRESULT ComputeFoldCornerPoint(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c, VyrQelStNode* d,
                                 VyrQelStNode* e, bool end, VyrMathPoint& point);
  VyrQelStNode* FindFoldEndNode(Junction* junction, VyrQelInflate3DVertexRecord* record, VyrQelStNode* a,
                                VyrQelStNode* b, VyrQelStNode* c, VyrQelStNode* d, VyrQelStNode* e);
  void AdjustFoldEndNode(Junction* junction, VyrQelInflate3DVertexRecord* record, VyrQelStNode* node,
                         VyrQelStNode* r0, VyrQelStNode* r1, VyrQelStNode* r2);
  HRESULT ComputeDoubleTMidPoint(VyrQelStNode* r2, VyrQelStNode* r0, VyrQelStNode* r4, VyrMathPoint& point);
  double GetGapAngle(Side* a, Side* b);
  HRESULT GetOffsetRow(Side* side, Layer layer, Row& row) const;
  // Which layer of `a` it shares with `b` (E_FAIL when none), read at their first chain nodes.
  HRESULT GetSharedLayer(Side* a, Side* b, Layer& layer) const;
  HRESULT GetSharedRow(Side* a, Side* b, Row& row) const;
  HRESULT GetOuterRow(Side* a, Side* b, Row& row) const;
  static bool IsNonNegativeCorner(VyrQelStNode* a, VyrQelStNode* b, VyrQelStNode* c, VyrQelStNode* d);
  double GetModelSize();
  HRESULT ReportNodesError(VyrQelStNode* const* nodes, int count, int number);
  HRESULT ReportVertexError(VyrQelInflate3DVertex* vertex);
  HRESULT ReportError(const std::vector<VyrQelStNode*>& nodes, const VyrQelStNode* centre,
                      const std::vector<VyrQelStNode*>& around, int number);
  // A solid of the first volume partition, told to the offset and appended to the list.
  HRESULT CreateElement(VyrQelStNode* const* nodes, int count, VyrQelStListOfObjects& list,
                        VyrQelStObject** element = nullptr);
  VyrQelStNode* CreateNodeAt(const VyrMathPoint& point);
  VyrIQelStPartition* GetVolumePartition() const;

  // Corners.
  HRESULT FillCorner(VyrQelInflate3DVertex* vertex);
  HRESULT FillCornerBlock(VyrQelInflate3DVertex* vertex);
  HRESULT FillTriCorner(VyrQelInflate3DVertex* vertex);
  HRESULT FillYCorner(VyrQelInflate3DVertex* vertex);
  HRESULT FillDoubleTCorner(VyrQelInflate3DVertex* vertex);
  // A wedge or hexahedron on three or four base nodes and their images; null when one is missing.
  VyrQelStObject* CreatePrism(const Row& base, const Row& from, const Row& to);
  VyrQelStNode* CreateCornerNode(const VyrMathPoint& p1, const VyrMathPoint& p2, const VyrMathPoint& p3);
  HRESULT GetJunctionEndQuad(Junction* junction, VyrQelInflate3DVertex* vertex, std::array<VyrQelStNode*, 4>& quad);
  HRESULT GetJunctionEndTriangle(Junction* junction, VyrQelInflate3DVertex* vertex,
                                 std::array<VyrQelStNode*, 3>& triangle);
  void CollectEndOffsets(Junction* junction, int index, Row& offsets) const;
  HRESULT PairEndOffsets(const Row& ends, VyrQelInflate3DVertex* vertex, const std::vector<Junction*>& junctions,
                         Row& from, Row& to);
  int GetEndIndex(Junction* junction, VyrQelInflate3DVertex* vertex) const;

  VyrQelStudioBase* _studio = nullptr;  // borrowed
  VyrIQelMeshPart* _part = nullptr;     // receives the errors
  VyrQelInflate3DTopology* _topology = nullptr;
  VyrQelInflate3DOffset* _offset = nullptr;
  std::unique_ptr<VyrQelPointOnSupport> _point;  // existing nodes move through it
  double _modelSize = -1.0;                      // computed on first use
  VyrQelStListOfObjects _layer;
  VyrQelStListOfObjects _flatJunction;
  VyrQelStListOfObjects _junction;
  VyrQelStListOfObjects _corner;
  std::int32_t _failedJunctions = 0;
  std::int32_t _failedCorners = 0;
  std::int32_t _partiallyFailedJunctions = 0;
  VyrQelCensusEntry _census{this, "VyrQelInflate3DFiller"};
};

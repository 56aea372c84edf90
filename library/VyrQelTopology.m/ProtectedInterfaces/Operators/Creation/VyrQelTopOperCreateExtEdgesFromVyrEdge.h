// Operator 065: lays a CAD edge of a mesh specification onto the topology. The edge is projected on
// the tessellated support, and every piece of the projection becomes an external edge between two
// external vertices, all attached to one projection object of the manager. External edges belong
// to no domain yet; later operators make them explicit or build edges on them.
//
// The record ties to the CAD geometry without pointers: the specification identifier ("ID"), the
// tag of the body holding the edge ("TagShape") and the edge's persistent tag ("TagEdge"), which a
// replay resolves through the store's body table. The class is also the base of operator 066, and
// its CreateExternalEdges is the edge builder of operator 067. Distances and tolerances are lengths.
#pragma once

#include "VyrListPtrVyrCell.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelListOfPath.h"
#include "VyrQelTopOperator.h"
#include "VyrRawCollint.h"

#include <cstdint>
#include <memory>

class VyrEdge;
class VyrQelListOfTopologicalObject;
class VyrQelPath;
class VyrQelTessCurve;
class VyrQelTopConstructData;
class VyrQelTopProjectCurve;
class VyrQelTopVertex;
class VyrQelTopVertexExternal;
class VyrQelTopWireData;
class VyrVertex;

class VyrQelTopOperCreateExtEdgesFromVyrEdge : public VyrQelTopOperator
{
  VYR_QEL_TOP_OPERATOR(VyrQelTopOperCreateExtEdgesFromVyrEdge)

public:
  VyrQelTopOperCreateExtEdgesFromVyrEdge();
  ~VyrQelTopOperCreateExtEdgesFromVyrEdge() override;

  // projections: null, or solutions each an array of curves (copied without null entries and
  // duplicates); flag 1 marks an edge of the automatic curve capture.
  void SetOperands(VyrEdge* edge, VyrQelPath* path, VyrQelArrayOfPtr* projections, double projectionTolerance,
                   int identifier, std::uint32_t shapeTag, unsigned char flag, int projectionOption,
                   const VyrQelTopConstructData& construct, const VyrQelTopWireData& wire);
  VyrQelTopProjectCurve* GetProjectCurve() const { return _ProjectCurve; }
  const VyrQelListOfTopologicalObject& GetCreatedEdges() const { return *_CreatedEdges; }

  void Stream() override;
  HRESULT UnStream() override;
  HRESULT InternalCheck() override;
  HRESULT Run() override;

  // The projection object of the manager's chain made for that CAD edge and path, or null.
  static VyrQelTopProjectCurve* GetProjectCurve(VyrQelTopManager* manager, VyrEdge* edge, VyrQelPath* path);
  // External vertices and edges for one solution (an array of curves); the edge counter runs on
  // across the solutions of one run.
  static HRESULT CreateExternalEdges(VyrQelTopManager* manager, VyrQelArrayOfPtr* solution, int solutionCount,
                                     double projectionTolerance, VyrEdge* edge, VyrQelPath* path,
                                     int identifier, bool captured, int recordVersion,
                                     VyrQelTopProjectCurve*& projection, int& edgeCounter,
                                     VyrQelListOfTopologicalObject& created);
  // The external vertices at the two ends of the projection; squaredTolerance is a squared length.
  static HRESULT LocateExtremities(VyrEdge* edge, VyrVertex* start, VyrVertex* end, VyrQelPath* path,
                                   VyrQelTopManager* manager, bool captured, VyrQelTessCurve* firstCurve,
                                   VyrQelTessCurve* lastCurve, double squaredTolerance, int solutionCount,
                                   VyrQelTopVertexExternal*& startVertex,
                                   VyrQelTopVertexExternal*& endVertex);
  // Fits curve between the two vertices (closest points, split); status 0 and 3 keep the adjusted
  // curve, 1 and 2 say that the cut at the start or the end left no curve. An adjusted curve is a
  // new one: the reference to the given curve is released and curve names the new one.
  // changed, when given, tells whether the curve was adjusted.
  static HRESULT UpdateTessCurve(VyrQelTopVertex* start, VyrQelTopVertex* end, double scale,
                                 VyrQelTessCurve*& curve, int recordVersion, int& status, bool* changed = nullptr);

protected:
  // For operator 066.
  explicit VyrQelTopOperCreateExtEdgesFromVyrEdge(std::uint32_t operatorNumber);
  // Releases the edge, path and wire cells and empties the lists and projections.
  void ClearInputs();

  VyrListPtrVyrCell _WireCells;  // each referenced
  VyrQelListOfPath _WireCellPaths;
  VyrRawCollint _WireCellIntegers;
  VyrRawCollint _WireCellShapeTags;
  VyrRawCollint _WireCellTags;
  VyrQelArrayOfPtr _Projections;  // owned arrays of curves
  double _ProjectionTolerance = 1e20;
  double _SecondReal = -1.0;
  double _ThirdReal = -1.0;
  VyrEdge* _Edge = nullptr;     // referenced
  VyrQelPath* _Path = nullptr;  // referenced
  int _ProjectionOption = 0;
  int _WireCellCount = 0;
  std::uint32_t _EdgeTag = 0;
  int _Identifier = 0;
  std::uint32_t _ShapeTag = 0;
  int _Options[4] = {1, 1, 1, 1};
  std::unique_ptr<VyrQelListOfTopologicalObject> _CreatedEdges;
  VyrQelTopProjectCurve* _ProjectCurve = nullptr;
  std::int16_t _Captured = 0;
};

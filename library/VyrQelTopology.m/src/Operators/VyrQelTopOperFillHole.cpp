/*
 * Replaces the tessellation of a ring of faces, bounded by two wires, with that of one new face
 * that keeps a hole along the inner wire. Run picks the rim and the outer wire and makes two
 * temporary fills, one closing the rim and one spanning everything inside the outer wire.
 * BuildFaceWithHole lays the first on the second, meshes the ring between their boundaries and
 * builds the face and its two contours on it. The fill pointers are shared by reference: code that
 * suppresses a fill early sets its pointer to null, so that the guard in Run does not suppress it
 * again.
 */
#include "VyrQelTopOperFillHole.h"

#include "VyrCell.h"
#include "VyrEdge.h"
#include "VyrFillDictionary.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessCurve.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessTriangle.h"
#include "VyrQelTessTriangleEdge.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeOnTess.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopEdgeUseOnTess.h"
#include "VyrQelTopEdgeUseTopo.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopOperInactivateInclusions.h"
#include "VyrQelTopSkin.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTopVertexOnTess.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrScopeExit.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <limits>
#include <utility>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperFillHole, VyrQelTopOperator, "VyrQelTopOperator016");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperFillHole);

namespace
{
constexpr int kFilled = 0;
constexpr int kRingFillMode = 2;            // the fills of the rim and of the ring take extra nodes
constexpr int kCachedFaceAngles = 0x400000;  // an edge has measured the angles between its faces

double WireLength(const VyrQelTopWire* wire)
{
  double length = 0.0;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
    if (edge)
      length += edge->GetLengthOnTess();
  return length;
}

// An edge with more than one edge use is shared, and one such edge is enough to make the wire not
// free. A wire with no edges counts as free.
bool IsFreeWire(const VyrQelTopWire* wire)
{
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(wire->GetEdges()))
    if (edge && edge->GetNumberOfEdgeUse() > 1)
      return false;
  return true;
}

// The cast to VyrEdge holds only for a cell of dimension 1, so another kind of cell, a missing one
// or a failed GetGeometry gives null, and BuildInnerContour then refuses the rim edge.
VyrEdge* CadEdgeOf(VyrQelTopEdge* edge)
{
  VyrCell* cell = nullptr;
  VyrQelPath* path = nullptr;
  if (FAILED(edge->GetGeometry(cell, path)) || !cell || cell->GetDimension() != 1)
    return nullptr;
  return static_cast<VyrEdge*>(cell);
}

// The one boundary loop of a tess face; false unless there is exactly one.
bool SingleBoundary(VyrQelTessFace* face, std::vector<VyrQelTessTriangleEdge>& boundary)
{
  VyrQelTessTriangleEdge* edges = nullptr;
  int* starts = nullptr;
  // The starts array holds offsets into edges: with starts[0] = 0 and starts[1] = 12, entries 0 to
  // 11 are copied. Both arrays belong to this function once GetBoundaryEdges returns, so they are
  // freed whatever the number of loops.
  const int loops = face->GetBoundaryEdges(edges, starts);
  if (loops == 1 && edges && starts)
    boundary.assign(edges + starts[0], edges + starts[1]);
  delete[] edges;
  delete[] starts;
  return loops == 1;
}

// The closest pair of boundary points of the two fills, the first on fill1.
HRESULT FindClosestBoundaryPoints(VyrQelTessFace* fill1, VyrQelTessFace* fill2, VyrQelTessTriangleEdge& first,
                                  VyrQelTessTriangleEdge& second)
{
  if (!fill1 || !fill2)
    return E_INVALIDARG;
  std::vector<VyrQelTessTriangleEdge> inner;
  std::vector<VyrQelTessTriangleEdge> outer;
  if (!SingleBoundary(fill1, inner) || !SingleBoundary(fill2, outer))
    return VYR_FAIL("a fill has no single boundary");
  double best = std::numeric_limits<double>::max();
  bool found = false;
  for (const VyrQelTessTriangleEdge& a : inner)
  {
    // A boundary edge stands for one point only, the node at index side of its triangle, so
    // distances run from node to node and not to the segments between. Each pair is compared, 480
    // for boundaries of 12 and 40 edges, and on a tie the pair met first stays.
    const float* p = a.triangle->nodes[a.side]->xyz;
    for (const VyrQelTessTriangleEdge& b : outer)
    {
      const float* q = b.triangle->nodes[b.side]->xyz;
      const double dx = static_cast<double>(p[0]) - q[0];
      const double dy = static_cast<double>(p[1]) - q[1];
      const double dz = static_cast<double>(p[2]) - q[2];
      const double squared = dx * dx + dy * dy + dz * dz;
      if (squared < best)
      {
        best = squared;
        first = a;
        second = b;
        found = true;
      }
    }
  }
  return found ? S_OK : E_FAIL;
}

// Lays the rim fill onto the outer fill, which must hold every one of its nodes inside.
HRESULT LayRimOnOuterFill(VyrQelTessSupport* support, VyrQelTessFace* fill1, VyrQelTessFace* fill2)
{
  // The outer fill is active and the rim fill is not while nodes are located on the outer one; the
  // rim fill is switched on again once its nodes have moved. The outer fill is left active here,
  // and BuildFaceWithHole switches it off.
  support->SetFaceActivity(fill2, 1);
  support->SetFaceActivity(fill1, 0);
  VyrQelTessNode* nodes = fill1->GetNodes();
  const int count = fill1->GetNumberOfNodes();
  // This first pass only tests. If testing and moving shared one loop, a failure on the fifth node
  // would leave the first four already moved; as it is, no node moves until all have been found
  // inside and off the boundary.
  for (int i = 0; i < count; ++i)
  {
    const double xyz[3] = {nodes[i].xyz[0], nodes[i].xyz[1], nodes[i].xyz[2]};
    VyrQel2DPointOnSupport point(support, xyz);
    double distance = 0.0;
    unsigned char onBoundary = 0;
    if (FAILED(point.LocateOnSupport(fill2, 0, 0, &distance)) || FAILED(point.IsOnTessFaceBoundary(onBoundary)) ||
        onBoundary)
      return VYR_FAIL("a rim node is not inside the second fill");
  }
  for (int i = 0; i < count; ++i)
  {
    const double xyz[3] = {nodes[i].xyz[0], nodes[i].xyz[1], nodes[i].xyz[2]};
    VyrQel2DPointOnSupport point(support, xyz);
    double distance = 0.0;
    if (FAILED(point.LocateOnSupport(fill2, 0, 1, &distance)))
      return VYR_FAIL("a rim node could not be located on the second fill");
    double projected[3];
    point.GetCoordinates(projected);
    nodes[i].SetPosition({projected[0], projected[1], projected[2]});
    nodes[i].uv[0] = 0.0f;  // the node no longer stands where its CAD face put it
    nodes[i].uv[1] = 0.0f;
  }
  fill1->NoteChange();
  fill1->ComputeNormals();
  support->SetFaceActivity(fill1, 1);
  return S_OK;
}

int Orientation(const VyrQelTopEdgeUse* use) { return use && use->IsFlagged(VyrQelTopEdgeUseFlag::Positive) ? 1 : 0; }

// The new face changes which faces meet at the edge, so angles measured earlier no longer hold.
// Flags are cleared on the edge and on its other radial uses; the use just created, passed as
// kept, is left alone.
void ForgetFaceAngles(VyrQelTopEdge* edge, const VyrQelTopEdgeUse* kept)
{
  edge->SetNotFlag(kCachedFaceAngles);
  for (VyrQelTopEdgeUse* other = edge->GetFirstUse(); other; other = other->GetNextRadial())
    if (other != kept)
      other->SetNotFlag(VyrQelTopEdgeUseFlag::CurvatureDataComputed);
}

// The outer contour of the new face reuses the edges of the outer wire.
HRESULT BuildOuterContour(VyrQelTopManager* manager, VyrQelTopSkin& skin, VyrQelTopWire* outer, VyrQelTopFace* face)
{
  VyrQelTopFaceContour* contour = VyrQelTopFaceContour::CreateContour(manager, face, 0);
  if (!contour)
    return VYR_FAIL("the outer contour could not be created");
  // The new face takes the first non-zero component number met along the outer wire: with edges
  // numbered 0, 3 and 5 it gets 3. If all are 0, SetConnexComponent is not called.
  bool numbered = false;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(outer->GetEdges()))
  {
    VyrQelTopEdgeUse* skinUse = edge ? skin.GetEdgeUse(edge, 1, 0) : nullptr;
    if (!skinUse)
      return VYR_FAIL("an outer edge has no use on the skin");
    VyrQelTopEdgeUse* use = VyrQelTopEdgeUseTopo::Create(face, edge, static_cast<unsigned short>(Orientation(skinUse)),
                                                         skinUse->GetPCurve());
    if (!use)
      return VYR_FAIL("an edge use on the new face could not be created");
    ForgetFaceAngles(edge, use);
    if (contour->AddComponents(&use, 1, 0) < 0)
      return VYR_FAIL("an edge use could not be added to the outer contour");
    if (!numbered && edge->GetConnexComponent() != 0)
    {
      face->SetConnexComponent(edge->GetConnexComponent());
      numbered = true;
    }
  }
  return S_OK;
}

// The inner contour gets new edges on the new tessellation along the rim.
HRESULT BuildInnerContour(VyrQelTopManager* manager, VyrQelTessSupport* support, VyrQelTopSkin& skin,
                          VyrQelTopWire* rim, VyrQelTopFace* face, VyrQelTessFace* tessFace)
{
  VyrQelTopFaceContour* contour = VyrQelTopFaceContour::CreateContour(manager, face, 1);
  if (!contour)
    return VYR_FAIL("no inner contour could be made on the new face");
  // Consecutive rim edges share their new vertices.
  std::vector<std::pair<VyrQelTopVertex*, VyrQelTopVertex*>> mapped;
  const auto newVertexOf = [&](VyrQelTopVertex* old, const double* xyz) -> VyrQelTopVertex* {
    // The lookup goes by the old vertex, not by coordinates. Rim edges A-B, B-C and C-A ask for
    // six ends but create three vertices, and a repeated request for an old vertex ignores its
    // xyz. A failed creation is not recorded.
    for (const auto& [from, to] : mapped)
      if (from == old)
        return to;
    VyrQel2DPointOnSupport point(support, xyz);
    double distance = 0.0;
    if (FAILED(point.LocateOnSupport(tessFace, 0, 1, &distance)))
      return nullptr;
    VyrQelTopVertex* created = manager->CreateVertexOnTess(&point);
    if (created)
      mapped.emplace_back(old, created);
    return created;
  };
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(rim->GetEdges()))
  {
    if (!edge)
      return VYR_FAIL("the rim has lost an edge");
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    VyrEdge* cadEdge = CadEdgeOf(edge);
    VyrQelTopEdgeUse* skinUse = skin.GetEdgeUse(edge, 1, 0);
    VyrQelTessCurve* curve = edge->GetCurveOnSupport();
    if (!start || !end || !cadEdge || !skinUse || !curve || curve->GetNumberOfPoints() < 2)
      return VYR_FAIL("a rim edge lacks a vertex, CAD edge, skin use or curve");
    // The copied curve belongs to this function until CreateEdgeOnTess is called, which is why the
    // vertex failure below releases it and the later failures do not.
    auto* copied = new VyrQelTessCurve(curve, tessFace, cadEdge);
    double first[3];
    double last[3];
    copied->GetCoordinatesAt(0, first);
    copied->GetCoordinatesAt(copied->GetNumberOfPoints() - 1, last);
    VyrQelTopVertex* newStart = newVertexOf(start, first);
    VyrQelTopVertex* newEnd = start == end ? newStart : newVertexOf(end, last);
    if (!newStart || !newEnd)
    {
      copied->Release();
      return VYR_FAIL("no new vertex for an end of a rim edge");
    }
    // The new edge takes over the copied curve, also when it refuses it.
    VyrQelTopEdgeOnTess* created = manager->CreateEdgeOnTess(face, 1, newStart, newEnd, copied);
    if (!created)
      return VYR_FAIL("no edge could be made on the new tessellation");
    VyrQelTopEdgeUse* use =
        VyrQelTopEdgeUseOnTess::Create(created, static_cast<unsigned short>(Orientation(skinUse)), face);
    if (!use || contour->AddComponents(&use, 1, 0) < 0)
      return VYR_FAIL("the new edge's use cannot join the inner contour");
  }
  return S_OK;
}
}  // namespace

VyrQelTopOperFillHole::VyrQelTopOperFillHole() : VyrQelTopOperator(16)
{
  _Faces = std::make_unique<VyrQelListOfTopologicalObject>();
  SetRecordVersions(0, 0);
  Reset();
}

VyrQelTopOperFillHole::~VyrQelTopOperFillHole() = default;

void VyrQelTopOperFillHole::SetFaces(const VyrQelListOfTopologicalObject& faces)
{
  // The list logs its own refusals ("Cannot Append itself", the INT_MAX bound).
  VyrQelListOfTopologicalObject copy(faces);
  // RemoveAll comes after the copy is made: if the argument were _Faces itself, clearing it first
  // would lose the faces.
  _Faces->RemoveAll();
  _Faces->Append(copy);
  _NumberOfFaces = _Faces->Size();
  _CreatedFace = nullptr;
  Reset();
}

HRESULT VyrQelTopOperFillHole::InternalCheck()
{
  if (_NumberOfFaces == 0)
    return VYR_FAIL("the operator has no face");
  for (VyrQelTopologicalObject* face : *_Faces)
    if (!face || face->GetDimension() != VyrQelTopologicalDimension::Face || face->GetTag() == 0)
      return VYR_FAIL("an operand is not a live face");
  return S_OK;
}

void VyrQelTopOperFillHole::Stream()
{
  StreamOperatorVersion();
  StreamInt(&_NumberOfFaces);
  for (VyrQelTopologicalObject* face : *_Faces)
    StreamTopObject(face);
  VyrQelTraceServices::_MshRef->TraPrint("Stream  %-40s NbFaces%4d MaxOp%9u\n", IsA(), _NumberOfFaces,
                                         GetMaxStreamNumber());
}

HRESULT VyrQelTopOperFillHole::UnStream()
{
  VyrQelTopManager* manager = GetTopologyManager();
  UnStreamOperatorVersion(4);
  const int count = UnStreamInt();
  if (count == 0)
    return VYR_FAIL("the stream gives no face");
  VyrQelListOfTopologicalObject faces;
  for (int i = 0; i < count; ++i)
  {
    VyrQelTopologicalObject* face = UnStreamTopObject();
    if (!face || !manager || face->GetTopManager() != manager ||
        face->GetDimension() != VyrQelTopologicalDimension::Face)
      return VYR_FAIL("a streamed face is not a face of this topology");
    faces.Append(face);
  }
  // SetFaces is reached only when the whole list has been read and accepted, so a refused record
  // leaves the operands as they were.
  SetFaces(faces);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s NbFaces%4d MaxOp%9u\n", IsA(), _NumberOfFaces,
                                         GetMaxStreamNumber());
  return S_OK;
}

HRESULT VyrQelTopOperFillHole::Run()
{
  if (_NumberOfFaces == 0)
    return VYR_FAIL("there are no faces to fill the hole with");
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!algorithms)
    return E_UNEXPECTED;
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return VYR_FAIL("the manager has no support");
  _CreatedFace = nullptr;

  VyrQelTopSkin skin(algorithms, 1);
  for (VyrQelTopologicalObject* face : *_Faces)
  {
    if (!face || face->GetDimension() != VyrQelTopologicalDimension::Face)
      return VYR_FAIL("an object to fill the hole with is not a face");
    skin.AddFace(static_cast<VyrQelTopFace*>(face));
  }
  VyrQelTopWire** wires = nullptr;
  int count = 0;
  skin.GetBoundaryWires(wires, count);
  const VyrScopeExit releaseWires([&wires] { delete[] wires; });
  // A ring with one hole has two boundary wires. A connected patch without a hole has one, and a
  // patch with two separate holes has three; neither has a single rim.
  if (count != 2 || !wires || !wires[0] || !wires[1])
    return VYR_FAIL("the faces to fill with are not bounded by two wires");

  // The rim is the free wire when only one is free, else the shorter (the second on a tie).
  const bool free0 = IsFreeWire(wires[0]);
  const bool free1 = IsFreeWire(wires[1]);
  // If wire 1 alone is free, the index becomes 1. If both or neither are free, length decides:
  // lengths of 10 and 40 make wire 0 the rim and wire 1 the outer wire.
  int rimIndex = 0;
  if (free0 != free1)
    rimIndex = free0 ? 0 : 1;
  else
    rimIndex = WireLength(wires[0]) < WireLength(wires[1]) ? 0 : 1;
  VyrQelTopWire* rim = wires[rimIndex];
  VyrQelTopWire* outer = wires[1 - rimIndex];

  VyrQelTessFace* fill1 = nullptr;
  VyrQelTessFace* fill2 = nullptr;
  // The guard captures the pointers by reference and so sees their values at the exit. It removes
  // the fills that remain on a failure, including one that FillZip handed back with a status other
  // than kFilled.
  const VyrScopeExit suppressFills([&] {
    if (fill1)
      support->SuppressFace(fill1);
    if (fill2)
      support->SuppressFace(fill2);
  });
  const auto fillAt = [&](VyrQelTopWire* wire, VyrQelTessFace*& fill) {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    wire->GetCurrentVertices(start, end);
    if (!start || !end)
      return VYR_FAIL("a boundary wire of the fill has lost a vertex");
    double xyz[3];
    start->GetCurrentCoor(xyz);
    return support->FillZip(xyz, fill, kRingFillMode) == kFilled && fill ? S_OK : E_FAIL;
  };
  // The rim is filled while the operand faces are still active, so that the fill stops at the rim.
  // After the loop below, the rim would no longer bound a hole of its own.
  VYR_TRY(fillAt(rim, fill1));
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(*_Faces))
    face->ActivateTessFace(0);
  // With the faces switched off, the hole spans the ring and its hole.
  VYR_TRY(fillAt(outer, fill2));
  return BuildFaceWithHole(skin, rim, outer, fill1, fill2);
}

HRESULT VyrQelTopOperFillHole::BuildFaceWithHole(VyrQelTopSkin& skin, VyrQelTopWire* rim, VyrQelTopWire* outer,
                                                 VyrQelTessFace*& fill1, VyrQelTessFace*& fill2)
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager || !rim || !outer || !fill1 || !fill2)
    return E_INVALIDARG;
  VyrQelTessSupport* support = manager->GetTessSupport();
  if (!support)
    return VYR_FAIL("the topology has no tessellated support");

  VYR_TRY(LayRimOnOuterFill(support, fill1, fill2));
  VyrQelTessTriangleEdge first{nullptr, 0};
  VyrQelTessTriangleEdge second{nullptr, 0};
  // The closest pair is sought after the rim fill has been laid down, since that step moves its
  // nodes; an earlier search would compare old positions.
  VYR_TRY(FindClosestBoundaryPoints(fill1, fill2, first, second));

  // The ring between the two boundaries becomes one new tess face.
  support->SetFaceActivity(fill2, 0);
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(*_Faces))
  {
    if (VyrQelTessFace* tessFace = face->GetTessFace())
      support->SuppressFace(tessFace);
    face->SetTessFace(nullptr);
  }
  int across = 0;
  // The edge in second lies on the outer fill, which is about to be removed, so the triangle
  // across that edge must be fetched first. The outer fill is inactive and the operands'
  // tessellation is gone, so the active neighbour lies beyond the outer wire. The side index on
  // that neighbour comes back in across, and the two together become the new second.
  VyrQelTessTriangle* outside = second.triangle->GetNextActiveInAdjacency(second.side, &across);
  support->SuppressFace(fill2);
  fill2 = nullptr;
  if (!outside)
    return VYR_FAIL("no active triangle lies beyond the second fill");
  second = {outside, across};
  VyrQelTessFace* ring = nullptr;
  // The edge in first still refers to a triangle of fill1, so fill1 has to live until the ring has
  // been made and is suppressed only afterwards.
  if (support->FillHoleBetweenBoundaries(first, second, ring, kRingFillMode) != kFilled || !ring)
  {
    if (ring)
      support->SuppressFace(ring);
    return VYR_FAIL("the ring between the two boundaries could not be filled");
  }
  support->SuppressFace(fill1);
  fill1 = nullptr;

  _CreatedFace = manager->CreateFace(ring, 0, 1);
  HRESULT built = _CreatedFace ? S_OK : E_FAIL;
  if (SUCCEEDED(built))
    built = BuildOuterContour(manager, skin, outer, _CreatedFace);
  if (SUCCEEDED(built))
    built = BuildInnerContour(manager, support, skin, rim, _CreatedFace, ring);
  // The clean-up depends on how far the build got. Once a face exists it goes through DeleteFaces;
  // with no face made, the ring is suppressed directly. _CreatedFace is null again in both cases.
  if (FAILED(built))
  {
    if (_CreatedFace)
    {
      VyrQelListOfTopologicalObject created;
      created.Append(_CreatedFace);
      VyrQelTopOperInactivateInclusions::DeleteFaces(created, 1);
    }
    else
      support->SuppressFace(ring);
    _CreatedFace = nullptr;
    return VYR_FAIL("the filled face could not be kept");
  }

  manager->RegisterObjectModification(_CreatedFace, -1);
  // Both contours are visited, so the reused outer edges and the new rim edges are given their
  // state and registered alike. This waits until both contours are complete, because a failure
  // above deletes the face.
  for (VyrQelTopologicalObject* object = _CreatedFace->GetFirstContour(); object; object = object->GetNext())
  {
    auto* contour = static_cast<VyrQelTopFaceContour*>(object);
    contour->SetActivation(1);
    for (int i = 0; i < contour->GetNumberOfComponents(); ++i)
      if (VyrQelTopEdge* edge = contour->GetEdgeAt(i))
      {
        edge->SetTopologicalState();
        manager->RegisterObjectModification(edge, -1);
      }
  }
  return S_OK;
}

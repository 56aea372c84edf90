// Loading a body, or a list of faces and edges, into the cell database.
#include "VyrQelGeomOperators.h"

#include "VyrBody.h"
#include "VyrBoundaryIterator.h"
#include "VyrCurve.h"
#include "VyrDomain.h"
#include "VyrEdge.h"
#include "VyrFace.h"
#include "VyrMathPoint.h"
#include "VyrQelBDTopoEdgeBlock.h"
#include "VyrQelBDTopoFaceBlock.h"
#include "VyrQelBDTopoRequire.h"
#include "VyrQelError.h"
#include "VyrQelSupportDefinition.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrScopeExit.h"
#include "VyrSurface.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <memory>

namespace
{
// The modeller marks the start vertex of an edge as bounding it in reverse; the loader counts the
// vertex that an edge leaves from as bounding it positively, so the orientation is turned over.
int VertexOrientationInEdge(VyrOrientation orientation) { return -static_cast<int>(orientation); }

// Records the face as a user of the vertex; the first use becomes the vertex's.
void AddVertexUse(VyrQelBDTopoMvtus& uses, Attrb* vertex, Attrb* face)
{
  // An edge use may lack a start or an end, and then there is nothing to record.
  if (!vertex)
    return;
  // The existing chain is passed in and its head is set only once, so later uses do not replace
  // the first one.
  Mvtus* use = uses.AddVertex(static_cast<Mvtus*>(vertex->firstUse), face);
  if (!vertex->firstUse)
    vertex->firstUse = use;
}
}  // namespace

// Loads volumes, shells and wires, then checks the orientation and filters the small edges. A
// failure returns at once and leaves in the database what was loaded before it.
HRESULT VyrQelGeomOperators::AddBody(VyrQelSupportDefinition* definition, VyrSoftwareConfiguration* configuration)
{
  VyrBody* body = definition ? definition->GetBody() : nullptr;
  if (!body)
    return E_FAIL;
  VYR_QEL_BD_REQUIRE(_attributes, "_Pattrb");
  VYR_QEL_BD_REQUIRE(_vertexUses && _edgeUses && _faceUses, "_Pmvtus && _Pmedus && _Pmfcus");
  const double started = VyrQelTimer(0);
  _selection = definition->GetCells();
  _selectionMode = definition->GetMode();
  // Later loads keep every cell, also when this one stops half way.
  const VyrScopeExit forgetSelection([this] {
    _selection = nullptr;
    _selectionMode = 0;
  });

  // The host objects are created from the first cell container that is loaded and then serve all
  // later loads.
  if (!_factory)
    CreateHostObjects(body->GetFactory(), configuration);

  for (int d = 1; d <= body->GetNumberOfDomains(); ++d)
  {
    const VyrDomain* domain = body->GetDomain(d);
    if (!domain)
      continue;
    for (int i = 1; i <= domain->GetNumberOfCells(); ++i)
    {
      VyrOrientation orientation = VyrOrientationSame;
      VyrCell* cell = domain->GetCell(i, &orientation);
      const int o = static_cast<int>(orientation);
      switch (domain->GetDimension())
      {
      case 3:
      {
        VYR_QEL_BD_REQUIRE(cell && _attributes, "c_volume && _Pattrb");
        if (!AddCell(cell))
          break;
        int found = 0;
        Attrb* volume = _attributes->AddCell(cell, VyrQelGeomVolume, _firstVolume, _lastVolume, found);
        // A volume met a second time has its faces already, and going through them again would add
        // a second use for each.
        if (found)
          break;
        ++_numberOfVolumes;
        volume->geometry = cell;  // a volume has no geometry of its own here
        const std::unique_ptr<VyrBoundaryIterator> boundary(cell->CreateBoundaryIterator());
        VyrOrientation f = VyrOrientationSame;
        while (VyrCell* face = boundary->Next(&f))
        {
          // The sense of the face in the volume is multiplied by that of the volume in its domain,
          // so two reversals cancel: -1 times -1 gives 1.
          const HRESULT added =
              AddFace(static_cast<VyrFace*>(face), volume, static_cast<std::int16_t>(static_cast<int>(f) * o));
          if (FAILED(added))
            return added;
        }
        break;
      }
      case 2:
      {
        const HRESULT added = AddFace(static_cast<VyrFace*>(cell), nullptr, static_cast<std::int16_t>(o));
        if (FAILED(added))
          return added;
        break;
      }
      case 1:
      {
        // A wire edge has no face, loop or pcurve. Its use gets loop 0, which makes
        // CheckFacesOrient pass over it.
        const HRESULT added = AddEdge(static_cast<VyrEdge*>(cell), nullptr, 0, nullptr, o);
        if (FAILED(added))
          return added;
        break;
      }
      default:
        break;
      }
    }
  }

  // The orientation is checked before FilterSmallEdges, while the edges and their uses are still
  // as loaded.
  const HRESULT oriented = CheckFacesOrient();
  if (FAILED(oriented))
    return oriented;
  // The selection is dropped before the filtering, so that FilterSmallEdges runs without it. The
  // scope guard covers the returns above.
  _selection = nullptr;
  _selectionMode = 0;
  FilterSmallEdges();
  VyrQelTraceServices::_Perfo->TraPrint("Temps de chargement: %f\n", VyrQelTimer(0) - started);
  return S_OK;
}

// Loads faces and edges one by one; null entries and cells of other dimensions are passed over.
// Unlike AddBody, it sets no selection and does not check the orientation between faces.
HRESULT VyrQelGeomOperators::AddCells(VyrListPtrVyrCell* cells, VyrRawCollint* orientations,
                                      VyrSoftwareConfiguration* configuration)
{
  if (!cells || !orientations)
    return E_FAIL;
  const double started = VyrQelTimer(0);
  for (int i = 1; i <= cells->Size(); ++i)
  {
    VyrCell* cell = (*cells)[i];
    if (!cell)
      continue;
    if (!_factory)
      CreateHostObjects(cell->GetFactory(), configuration);
    // Positions count from 1 in both lists, and a cell beyond the end of the orientations is taken
    // as 1.
    const int orientation = i <= orientations->Size() ? (*orientations)[i] : 1;
    if (cell->GetDimension() == 2)
      AddFace(static_cast<VyrFace*>(cell), nullptr, static_cast<std::int16_t>(orientation));
    else if (cell->GetDimension() == 1)
      AddEdge(static_cast<VyrEdge*>(cell), nullptr, 0, nullptr, orientation);
  }
  FilterSmallEdges();
  VyrQelTraceServices::_Perfo->TraPrint("Temps de chargement: %f\n", VyrQelTimer(0) - started);
  return S_OK;
}

// Returns 1 when the cell is to be loaded. Mode 0 takes all cells, mode 1 leaves out the listed
// ones and mode 2 keeps only those. With a list of faces in mode 2, an unlisted face is refused,
// but a volume passes because its dimension differs from that of the first entry.
int VyrQelGeomOperators::AddCell(VyrCell* cell) const
{
  if (!cell)
    return 0;
  if (_selectionMode == 0)
    return 1;
  if (!_selection)
    return 0;
  if (_selection->Contains(cell))
    return _selectionMode != 1 ? 1 : 0;
  // The list selects among the cells of its own dimension; the others always pass.
  if (_selection->Size() > 0 && (*_selection)[1] && (*_selection)[1]->GetDimension() != cell->GetDimension())
    return 1;
  return _selectionMode != 2 ? 1 : 0;
}

// Gives the face a use for this volume and, the first time it is met, its geometry, limits and
// edges.
HRESULT VyrQelGeomOperators::AddFace(VyrFace* face, Attrb* volume, std::int16_t orientation)
{
  if (!face || !_attributes || !_faceUses)
    return VYR_FAIL("no face, attributes or face uses");
  // A face left out by the selection is not an error, so the load goes on with the next one.
  if (!AddCell(face))
    return S_OK;
  int found = 0;
  Attrb* record = _attributes->AddCell(face, VyrQelGeomFace, _firstFace, _lastFace, found);
  VYR_QEL_BD_REQUIRE(record, "face");
  // The use is added before the test on found, because a face between two volumes needs one for
  // each.
  Mfcus* use = _faceUses->AddFace(record, volume);
  short sense = 1;
  VyrSurface* surface = face->GetSurface(&sense);
  if (!surface)
    return VYR_FAIL("the face has no surface");
  use->orientation = -(sense * orientation);
  // A face already loaded for another volume or shell shares its edge chain with this use.
  if (found)
    return S_OK;

  ++_numberOfFaces;
  record->firstUse = use;
  record->geometry = surface;
  auto* block = new VyrQelBDTopoFaceBlock();
  record->block = block;
  block->planar = surface->IsATypeOf(kVyrPlaneType) ? 1 : 0;
  face->GetLimits(block->limits);
  block->hasLimits = !block->limits.IsEmpty();
  // work starts at the low corner of the limits, so it holds a parameter within the face before
  // the first evaluation.
  if (block->hasLimits)
    block->limits.GetLow(block->work);
  block->work.SetParam(block->work.GetU(), block->work.GetV(), surface);

  const std::unique_ptr<VyrBoundaryIterator> boundary(face->CreateBoundaryIterator());
  VyrOrientation e = VyrOrientationSame;
  bool newLoop = false;
  while (VyrCell* cell = boundary->Next(&e, &newLoop))
  {
    // The count rises before the loop's edges are added, so loops are numbered from 1. That
    // matters because the loop number carries a sign, and 0 stands for a wire edge.
    if (newLoop)
      ++record->count;
    // A loop made of a vertex alone is counted but adds no edge.
    if (cell->GetDimension() != 1)
      continue;
    auto* edge = static_cast<VyrEdge*>(cell);
    const int loop = record->count;
    // The size of the value is the loop number and its sign the direction. An edge in sense 1 on
    // loop 2 of a face of orientation 1 passes -2; reversing either the edge or the face gives 2.
    AddEdge(edge, record, -(static_cast<int>(e) * loop * orientation), edge->GetPCurve(face), orientation == 1 ? 1 : 0);
  }
  return S_OK;
}

// Each call adds a use, but only the first one for an edge fills its block, its vertices and its
// length.
HRESULT VyrQelGeomOperators::AddEdge(VyrEdge* edge, Attrb* face, int loop, VyrPCurve* pcurve, int orientation)
{
  VYR_QEL_BD_REQUIRE(edge && _attributes && _edgeUses && _vertexUses, "Edge && _Pattrb && _Pmedus && _Pmvtus");
  int found = 0;
  Attrb* record = _attributes->AddCell(edge, VyrQelGeomEdge, _firstEdge, _lastEdge, found);
  VYR_QEL_BD_REQUIRE(record, "edge");
  Medus* use = _edgeUses->AddEdge(record, face, pcurve, orientation);
  short sense = 1;
  VyrCurve* curve = edge->GetCurve(&sense);
  if (!curve)
    return E_FAIL;
  int c = sense;
  // A wire edge's orientation in its wire comes in the ordering argument.
  if (!face && orientation != 0)
    c = orientation;
  // c comes from the same edge for both its faces, so it cancels when CheckFacesOrient multiplies
  // their two values.
  use->loop = c * loop;

  if (found)
  {
    if (face)
    {
      // The new face must also be known to both vertices, though the edge itself was loaded for
      // another use.
      AddVertexUse(*_vertexUses, use->start, face);
      AddVertexUse(*_vertexUses, use->end, face);
    }
    return S_OK;
  }

  ++_numberOfEdges;
  record->firstUse = use;
  record->geometry = curve;
  auto* block = new VyrQelBDTopoEdgeBlock();
  record->block = block;
  VyrCrvParam firstParameter, secondParameter;
  const VyrVertex* firstVertex = edge->GetVertex(0, &firstParameter);
  edge->GetVertex(1, &secondParameter);

  const std::unique_ptr<VyrBoundaryIterator> boundary(edge->CreateBoundaryIterator());
  VyrOrientation v = VyrOrientationSame;
  while (VyrCell* cell = boundary->Next(&v))
  {
    int vertexFound = 0;
    Attrb* vertex = _attributes->AddCell(cell, VyrQelGeomVertex, _firstVertex, _lastVertex, vertexFound);
    VYR_QEL_BD_REQUIRE(vertex, "vertex");
    block->work = cell == firstVertex ? firstParameter : secondParameter;
    block->work.SetCurve(curve);
    // Start and end follow the edge, not the curve. With curve parameters 0 and 4 and c = -1, the
    // vertex marked -1 gives -1 and becomes the end at 0, and the other gives 1 and becomes the
    // start at 4. That is how start can exceed end, which the evaluations test for.
    if (VertexOrientationInEdge(v) * c == 1)
    {
      block->start = block->work.GetParam();
      use->start = vertex;
    }
    else
    {
      block->end = block->work.GetParam();
      use->end = vertex;
    }
    if (face)
      AddVertexUse(*_vertexUses, vertex, face);
    if (!vertexFound)
    {
      ++_numberOfVertices;
      vertex->geometry = cell;  // the vertex carries its point
    }
  }
  // The length is computed once here; GetCurveLength returns it and EvalAbcissa scales its
  // fractions by it.
  block->length = VyrQelWdnServices::GetLength(edge, _configuration);
  return S_OK;
}

// Adds a single vertex and can tie it to a container, which must already be loaded. S_FALSE means
// that nothing changed. The vertex is recorded before the container is looked up, so it stays in
// the database even when E_UNEXPECTED is returned.
HRESULT VyrQelGeomOperators::AddVertex(VyrVertex* vertex, VyrCell* container)
{
  VYR_QEL_BD_REQUIRE(vertex && _attributes, "Vertex && _Pattrb");
  int found = 0;
  Attrb* record = _attributes->AddCell(vertex, VyrQelGeomVertex, _firstVertex, _lastVertex, found);
  VYR_QEL_BD_REQUIRE(record, "vertex");
  if (!found)
  {
    ++_numberOfVertices;
    record->geometry = vertex;
  }
  if (!container)
    return found ? S_FALSE : S_OK;
  Attrb* owner = _attributes->LocateCell(container);
  if (!owner)
    return E_UNEXPECTED;
  if (record->owner == owner)
    return S_FALSE;
  // A vertex has at most one owner, and an existing one is not replaced.
  if (record->owner)
    return VYR_FAIL("the vertex already belongs to another cell");
  record->owner = owner;
  return S_OK;
}

// In an oriented shell, two faces run along their common edge in opposite directions, so their
// loop values have opposite signs. It stops at the first edge that breaks this.
HRESULT VyrQelGeomOperators::CheckFacesOrient()
{
  for (Attrb* edge = _firstEdge; edge; edge = edge->next)
  {
    int uses = 0;
    int loops[2] = {0, 0};
    for (auto* use = static_cast<Medus*>(edge->firstUse); use; use = use->nextOfEdge)
    {
      if (uses < 2)
        loops[uses] = use->loop;
      ++uses;
    }
    // Values of 1 and -2 multiply to -2 and pass, while 1 and 2 give 2 and are reported. Edges
    // with one use, or more than two, are not judged, and a loop of 0 makes the product 0 and
    // passes.
    if (uses != 2 || loops[0] * loops[1] <= 0)
      continue;
    // Both faces run along the edge the same way: the shell is not oriented. The report gives the
    // edge's two extremities.
    double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    if (const auto* cell = static_cast<const VyrEdge*>(edge->cell))
    {
      if (const VyrVertex* vertex = cell->GetVertex(0))
        vertex->GetPoint(start);
      if (const VyrVertex* vertex = cell->GetVertex(1))
        vertex->GetPoint(end);
    }
    VyrQelTraceServices::_Print->TraPrint("Edge:%u, ptdeb (%f, %f, %f), ptfin (%f, %f, %f)\n",
                                          edge->cell ? edge->cell->GetTag() : 0u, start[0], start[1], start[2],
                                          end[0], end[1], end[2]);
    auto* error = new VyrQelError("ERRO1120", "VyrQelOctreeError");
    error->SetInformationOnErrorType(2);
    error->Register(nullptr);
    error->Release();
    return E_FAIL;
  }
  return S_OK;
}

// The vertex of a CAD vertex, and the vertices on a face and on the tessellation.
#include "VyrQelTopVertexOnFace.h"
#include "VyrQelTopVertexOnTess.h"
#include "VyrQelTopVertexTopo.h"

#include "VyrBody.h"
#include "VyrFillDictionary.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelGrid.h"
#include "VyrQelListOfPath.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelPath.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopGeometryData.h"
#include "VyrQelTopListAccess.h"
#include "VyrQelTopManager.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <limits>

// Gives three kinds of topology vertex their behaviour: one tied to a counted CAD vertex, one on a
// face and one on the tessellation. Init of the CAD kind takes a reference and writes an attribute
// that leads from the CAD vertex back to the topology vertex; Remove undoes both. The CAD and
// tessellation kinds find their place on the tessellation through one shared routine, which tries
// the connected faces in turn. Support queries gather path and cell pairs, passing along the
// external links to the linked vertices.
VYR_DEFINE_CLASS(VyrQelTopVertexTopo, VyrQelTopVertex);
VYR_DEFINE_CLASS(VyrQelTopVertexOnFace, VyrQelTopVertex);
VYR_DEFINE_CLASS(VyrQelTopVertexOnTess, VyrQelTopVertex);
VYR_DEFINE_POOL(VyrQelTopVertexTopo);
VYR_DEFINE_POOL(VyrQelTopVertexOnFace);
VYR_DEFINE_POOL(VyrQelTopVertexOnTess);

// Locates a vertex's point on the faces around it: with mode 0 the first face that holds the point,
// otherwise the nearest. The vertex kinds built on edges and on the tessellation share it.
void VyrQelTopLocateOnConnectedFaces(VyrQelTopVertex& vertex, int mode, bool useGrid, const char* lastResortTrace)
{
  // Without a manager or a tessellation support there is nothing to locate on, and the vertex
  // keeps its present location.
  VyrQelTopManager* manager = vertex.GetTopManager();
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return;
  VyrQel2DPointOnSupport& point = *vertex.GetPointOnSupport();
  // The coordinates are read before the location is reset below, so the search starts from where
  // the vertex stood on entry.
  double xyz[3];
  vertex.GetCoor(xyz);
  // Two work points at the support's initial place; the vertex forgets its old location.
  const double origin[3] = {0.0, 0.0, 0.0};
  VyrQel2DPointOnSupport best(support, origin);
  VyrQel2DPointOnSupport trial(support, xyz);
  point.CopyLocation(&best, 0);
  double bestDistance = std::numeric_limits<double>::max();
  bool found = false;
  const auto faces = VyrQelTopLists::Make(false);
  vertex.GetConnected(VyrQelTopologicalDimension::Face, *faces, 0, 0);
  // A null grid selects the plain search in the loop; the grid serves when the caller asks for it
  // and the support has it active.
  VyrQelGrid* grid = useGrid && support->IsGridActive() ? support->GetGrid() : nullptr;
  for (int i = 0; i < VyrQelTopLists::Count(faces.get()); ++i)
  {
    const auto* face = static_cast<const VyrQelTopFace*>(VyrQelTopLists::At(*faces, i));
    if (!face || !face->IsActive())
      continue;
    double distance = 0.0;
    const HRESULT located = grid ? trial.LocateOnSupportFromGrid(face->GetTessFace(), grid, 0, &distance)
                                 : trial.LocateOnSupport(face->GetTessFace(), 0, 0, &distance);
    // A call can succeed and still leave the point off the support, so both tests are needed
    // before the distance is used.
    if (FAILED(located) || !trial.IsLocatedOnSupport())
      continue;
    if (mode == 0)
    {
      point.CopyLocation(&trial, 0);
      return;
    }
    // The comparison is strict, so the earlier face wins a tie: with distances 0.4, 0.1 and 0.1
    // the second face is kept. The location is copied out because the next face reuses the same
    // work point.
    if (distance < bestDistance)
    {
      best.CopyLocation(&trial, 1);
      bestDistance = distance;
      found = true;
    }
  }
  if (found)
  {
    point.CopyLocation(&best, 0);
    return;
  }
  // Reached when no active face took the point, including when no face is connected. The format
  // gets the tag first and the face count second. The last attempt then names no face at all.
  VyrQelTraceServices::_Print->TraPrint(lastResortTrace, vertex.GetTag(), VyrQelTopLists::Count(faces.get()));
  point.LocateOnSupport(nullptr, 0, 0, nullptr);
}

// -- The vertex of a CAD vertex ------------------------------------------------------------------------

VyrQelTopVertexTopo::VyrQelTopVertexTopo(VyrQelTopVertex* next, VyrQelTopManager* manager, int initialStatus)
  : VyrQelTopVertex(next, manager, initialStatus)
{
}

// Remove, or the topology for a suppressed vertex, has given the CAD vertex back while the topology lived.
// A vertex held past its topology must not look at it any more: it only lets its CAD vertex go.
VyrQelTopVertexTopo::~VyrQelTopVertexTopo()
{
  // GiveBackCadVertex leaves the pointer null, so a vertex that was already removed does not
  // release its reference twice.
  if (_CadVertex)
    _CadVertex->Release();
  _CadVertex = nullptr;
}

// Takes a counted reference on the CAD vertex, sets the coordinates and registers this vertex on
// it. If the manager is absent the call fails after AddRef; the reference is then let go by the
// destructor.
HRESULT VyrQelTopVertexTopo::Init(VyrVertex* cadVertex, double coordinates[3])
{
  _CadVertex = cadVertex;
  if (!_CadVertex)
    return VYR_FAIL("no CAD vertex");
  _CadVertex->AddRef();
  VyrQelTopManager* manager = GetTopManager();
  if (!manager)
    return VYR_FAIL("the vertex has no topology manager");
  // The attribute holds a base class pointer, the same type that GiveBackCadVertex reads back and
  // compares with this vertex. Changing the cast on one side would break that comparison.
  GetPointOnSupport()->SetCoordinates(coordinates);
  // The manager finds the vertex of a CAD vertex through this attribute.
  _CadVertex->SetAttributeValue(manager->GetKeyForGeomAttribute(), static_cast<VyrQelTopVertex*>(this));
  return S_OK;
}

// With copyAll non-zero the whole point is assigned; with 0 just its location is copied.
void VyrQelTopVertexTopo::SetPosition(const VyrQel2DPointOnSupport& point, int copyAll)
{
  if (copyAll)
    *GetPointOnSupport() = point;
  else
    GetPointOnSupport()->CopyLocation(&point, 1);
}

void VyrQelTopVertexTopo::Remove(unsigned char fromMap)
{
  VyrQelTopVertex::Remove(fromMap);
  // An outside vertex made later on the same CAD vertex may have taken the attribute over: it stays.
  GiveBackCadVertex();
}

// Can be called repeatedly, since the second call finds a null pointer. The attribute is removed
// only if it still names this vertex, and that happens before Release, because the reference given
// up may be the last one keeping the CAD vertex alive.
void VyrQelTopVertexTopo::GiveBackCadVertex()
{
  if (!_CadVertex)
    return;
  VyrQelTopVertex* holder = nullptr;
  VyrQelTopManager* manager = GetTopManager();
  if (manager && _CadVertex->GetAttributeValue(manager->GetKeyForGeomAttribute(), holder) && holder == this)
    _CadVertex->RemoveAttribute(manager->GetKeyForGeomAttribute());
  _CadVertex->Release();
  _CadVertex = nullptr;
}

void VyrQelTopVertexTopo::SizeOf(unsigned& allocated, unsigned& used) const
{
  VyrQelTopVertex::SizeOf(allocated, used);
  allocated += sizeof(_CadVertex);
  used += sizeof(_CadVertex);
}

// Hands out the plain pointers without AddRef. The result is S_OK even when the CAD vertex has
// been given back and the cell is null, so callers must test the cell.
HRESULT VyrQelTopVertexTopo::GetLinkedCell(VyrCell*& cell, VyrQelPath*& path) const
{
  cell = _CadVertex;
  path = GetSupport();
  return S_OK;
}

// Appends to two parallel lists in which entry i of one belongs to entry i of the other, so both
// must grow together.
HRESULT VyrQelTopVertexTopo::GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  VyrQelPath* path = GetSupport();
  if (path && _CadVertex)
  {
    // A pair is a duplicate when both the cell and the path match. The same CAD vertex under two
    // different paths therefore gives two entries. These lists count from 1, unlike the link list
    // below.
    bool held = false;
    for (int i = 1; i <= cells.Size() && !held; ++i)
      held = cells[i] == _CadVertex && i <= paths.Size() && paths[i] && paths[i]->IsEqual(path);
    if (!held)
    {
      paths.Append(path);
      cells.Append(_CadVertex);
    }
  }
  for (int i = 0; i < VyrQelTopLists::Count(GetExternalLink()); ++i)
    if (auto* linked = static_cast<VyrQelTopVertex*>(VyrQelTopLists::At(*GetExternalLink(), i)))
      linked->GetSupports(paths, cells);
  return S_OK;
}

bool VyrQelTopVertexTopo::IsVertexType(int kind) const { return kind == static_cast<int>(VyrQelTopVertexKind::Topo); }

VyrCell* VyrQelTopVertexTopo::GetGeometry() const { return _CadVertex; }

void VyrQelTopVertexTopo::ComputeTessCoor(double, int mode)
{
  // The literal is split after the last \xe9 because a hexadecimal escape takes in as many hex
  // digits as follow, and the next letter, e, is one.
  VyrQelTopLocateOnConnectedFaces(*this, mode, true,
                                  "Tentative d\xe9sesp\xe9r\xe9""e ComputeTessCoor VertexTopo Tag %u (nbf %i)\n");
}

void VyrQelTopVertexTopo::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin VertexTopo dump ***********\n");
  VyrQelTopVertex::Dump();
  const VyrQelPath* path = GetSupport();
  if (_CadVertex && path && path->GetBody())
    print.TraPrint("VyrVertex Tag : %u Body support:%u \n", _CadVertex->GetTag(), path->GetBody()->GetTag());
  print.TraPrint(" ******* End   VertexTopo dump ***********\n");
}

// -- On a face and on the tessellation --------------------------------------------------------------------

VyrQelTopVertexOnFace::VyrQelTopVertexOnFace(VyrQelTopVertex* next, VyrQelTopManager* manager,
                                             const VyrQel2DPointOnSupport* point, int initialStatus)
  : VyrQelTopVertex(next, manager, initialStatus)
{
  // A null point is accepted and leaves the point as the base constructor made it.
  if (point)
    *GetPointOnSupport() = *point;
}

VyrQelTopVertexOnFace::~VyrQelTopVertexOnFace() = default;

// A vertex on a face has no cell of its own to offer: what is appended comes from its external
// links, and without links both lists stay as they were.
HRESULT VyrQelTopVertexOnFace::GetSupports(VyrQelListOfPath& paths, VyrListPtrVyrCell& cells) const
{
  for (int i = 0; i < VyrQelTopLists::Count(GetExternalLink()); ++i)
    if (auto* linked = static_cast<VyrQelTopVertex*>(VyrQelTopLists::At(*GetExternalLink(), i)))
      linked->GetSupports(paths, cells);
  return S_OK;
}

// Appends one record in either case: mode 2 gives a record carrying the vertex tag, mode 3 one
// built from the current coordinates. The record is made with new and left to whoever holds the
// array.
HRESULT VyrQelTopVertexOnFace::GetSupportEdges(int mode, VyrQelArrayOfPtr& records, int) const
{
  constexpr int kRecordsOfCoordinates = 3;  // from this level on the vertex is given by its point
  if (mode < kRecordsOfCoordinates)
    records.Append(new VyrQelTopGeometryData(nullptr, nullptr, 0, GetTag(), -1.0));
  else
  {
    double xyz[3];
    GetCurrentCoor(xyz);
    records.Append(new VyrQelTopGeometryData(xyz, 0, 0u));
  }
  return S_OK;
}

bool VyrQelTopVertexOnFace::IsVertexType(int kind) const
{
  return kind == static_cast<int>(VyrQelTopVertexKind::OnFace);
}

void VyrQelTopVertexOnFace::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin VertexOnFace dump ***********\n");
  VyrQelTopVertex::Dump();
  VyrQelListOfPath paths;
  VyrListPtrVyrCell cells;
  GetSupports(paths, cells);
  // Stops at the shorter list so that a cell is paired with its own path. Dimension 0 is printed
  // as a vertex and other dimensions as an edge; body tag 0 stands for no body.
  for (int i = 1; i <= cells.Size() && i <= paths.Size(); ++i)
  {
    const VyrCell* cell = cells[i];
    const VyrQelPath* path = paths[i];
    const unsigned bodyTag = path && path->GetBody() ? path->GetBody()->GetTag() : 0u;
    if (cell)
      print.TraPrint(cell->GetDimension() == 0 ? "VyrVertex %u Body support %u\n" : "VyrEdge %u Body support %u\n",
                     cell->GetTag(), bodyTag);
  }
  print.TraPrint(" ******* End   VertexOnFace dump ***********\n");
}

VyrQelTopVertexOnTess::VyrQelTopVertexOnTess(VyrQelTopVertex* next, VyrQelTopManager* manager,
                                             const VyrQel2DPointOnSupport* point, int initialStatus)
  : VyrQelTopVertex(next, manager, initialStatus)
{
  if (point)
    *GetPointOnSupport() = *point;
}

VyrQelTopVertexOnTess::~VyrQelTopVertexOnTess() = default;

bool VyrQelTopVertexOnTess::IsVertexType(int kind) const
{
  return kind == static_cast<int>(VyrQelTopVertexKind::OnTess);
}

// Does nothing until the manager has a first face. Unlike the CAD kind it searches without the
// grid, and its trace text uses just the tag.
void VyrQelTopVertexOnTess::ComputeTessCoor(double, int mode)
{
  const VyrQelTopManager* manager = GetTopManager();
  if (!manager || !manager->GetFirstFace())
    return;
  VyrQelTopLocateOnConnectedFaces(*this, mode, false, "Tentative d\xe9sesp\xe9r\xe9""e ComputeTessCoor VertexCut %u\n");
}

void VyrQelTopVertexOnTess::Dump() const
{
  VyrTrace& print = *VyrQelTraceServices::_Print;
  print.TraPrint(" \n******* Begin VertexOnTess dump ***********\n");
  VyrQelTopVertex::Dump();
  print.TraPrint(" ******* End   VertexOnTess dump ***********\n");
}

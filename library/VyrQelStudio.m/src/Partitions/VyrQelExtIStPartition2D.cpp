// Face partitions: the activation of their surface on the support, their box and areas, their
// points, the location of their nodes on the support from the boundary inward, and the orientation
// of their faces from the support normal.
#include "VyrQelExtIStPartition2D.h"

#include "VyrIQelConnectivity.h"
#include "VyrIQelStudio.h"
#include "VyrMathBox.h"
#include "VyrQel2DPointOnSupport.h"
#include "VyrQel3DPointOnSupport.h"
#include "VyrQelGeometricalEngine.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStNode.h"
#include "VyrQelStStack.h"
#include "VyrQelStudioBase.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrQelTessGeometry.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTraceServices.h"

#include <memory>

namespace
{
// Applies when LocateOnSupport runs with a zero mode: with a geometric tolerance of 0.1, a node
// the rings missed may lie up to 0.4 from the support. A nonzero mode accepts such a node at
// whatever distance.
constexpr double kWideTolerance = 4.0;  // of the geometric tolerance, for nodes placed from their own position

// Copies a located point into a node's position: the whole point, or only its location.
void Place(VyrQelPointOnSupport* position, const VyrQelPointOnSupport* located, int mode)
{
  if (mode)
    position->Copy(located);
  else
    position->CopyLocation(located, 1);
}

// The studio hands out its stacks as raw pointers that the caller deletes; this lets a unique_ptr
// do it on every return path.
struct StackDeleter
{
  void operator()(VyrQelStStack* stack) const { delete stack; }
};
}  // namespace

VyrQelExtIStPartition2D::VyrQelExtIStPartition2D()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrQelExtIStPartition2D");
  _FaceSeeds.Reset();
}

VyrQelExtIStPartition2D::~VyrQelExtIStPartition2D()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrQelExtIStPartition2D");
}

// The partition's own geometry takes precedence. Without one, all faces of the studio's support
// become current, and without a studio or a support nothing happens.
void VyrQelExtIStPartition2D::ActivateSupport()
{
  if (VyrQelTessGeometry* geometry = GetGeometry())
  {
    geometry->Activate();
    return;
  }
  VyrIQelStudio* studio = GetStudio();
  if (VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr)
    support->SetAllCurrentFaces();
}

// Same precedence as ActivateSupport, but the fallback is the box of the studio's support, not one
// computed from this face. When neither exists the box is left as the caller passed it.
HRESULT VyrQelExtIStPartition2D::ComputeBox(VyrMathBox& box)
{
  if (VyrQelTessGeometry* geometry = GetGeometry())
    return geometry->EstimateBoundingBox(box);
  VyrIQelStudio* studio = GetStudio();
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  if (!support)
    return E_FAIL;
  box = support->Get3DBoundingBox(0);
  return S_OK;
}

// Unlike ComputeBox, there is no fallback on the support: a face without geometry fails and leaves
// the area untouched.
HRESULT VyrQelExtIStPartition2D::ComputeSurface(double& area)
{
  if (VyrQelTessGeometry* geometry = GetGeometry())
    return geometry->EstimateSurface(area);
  return E_FAIL;
}

// Sums the first main area of each face element. An unmeshed partition gives zero with S_FALSE.
// Elements without an evaluator or without areas are skipped, so the sum may cover part of the
// mesh: 2.0, 3.0 and one element without evaluator give 5.0 with S_OK.
HRESULT VyrQelExtIStPartition2D::ComputeMeshArea(double& area)
{
  area = 0.0;
  if (GetMeshState() != VyrQelStMeshMeshed)
    return S_FALSE;
  VyrQelStListOfObjects scratch(10);
  for (VyrQelStObject* object = GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
  {
    auto* face = static_cast<VyrQelStFace*>(object);
    const VyrIQelConnectivity* connectivity = face->GetConnectivity();
    VyrQelGeometricalEngine* engine = connectivity ? connectivity->GetGeometricalEngine() : nullptr;
    if (!engine)
      continue;
    scratch.Reset();
    face->LoadGE(engine, scratch);
    if (const double* areas = engine->GetMainAreas())
      area += areas[0];
  }
  return S_OK;
}

// The caller owns the returned point. Its kind follows the studio: with a support it can be
// located there, without one it is a plain 3D point.
VyrQelPointOnSupport* VyrQelExtIStPartition2D::CreatePoint() const
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return nullptr;
  if (VyrQelTessSupport* support = studio->GetGeomSupport())
    return new VyrQel2DPointOnSupport(support, nullptr);
  return new VyrQel3DPointOnSupport();
}

VyrQelStObject* VyrQelExtIStPartition2D::CreateElement(VyrQelElement* element)
{
  VyrIQelStudio* studio = GetStudio();
  auto* mesh = studio ? dynamic_cast<VyrQelStudioOfMesh*>(studio->GetImpl()) : nullptr;
  // Elements can only be made by a mesh studio, so another implementation behind the interface
  // gives null.
  if (!mesh)
    return nullptr;
  VyrQelStObject* object = nullptr;
  mesh->CreateElement(this, element, object, 0, 1, -1);
  return object;
}

VyrQelStFace* VyrQelExtIStPartition2D::CreateFace(VyrQelFace* face)
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return nullptr;
  VyrQelStFace* created = nullptr;
  int count = 0;
  studio->CreateFace(this, face, created, count, 0, 1, 1, nullptr);
  return created;
}

// The question is passed on to the partition that supports this one, which must be a different
// object with a different implementation.
bool VyrQelExtIStPartition2D::IsADisc(int mode) const
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return false;
  auto* self = const_cast<VyrQelExtIStPartition2D*>(this);
  VyrIQelStPartition* support = self->GetSupport(self);
  // Without these comparisons, a partition that is its own support would call this method again
  // without end.
  if (!support || support == self || support->GetImpl() == self->GetImpl())
    return false;
  return support->IsADisc(mode);
}

// A face partition builds no image nodes here. The table pointer is cleared, not freed, so a
// caller must not pass its only pointer to a live table.
HRESULT VyrQelExtIStPartition2D::ComputeImageNodes(VyrIQelStPartition*, int, const VyrQelStListOfPartitions&,
                                                   VyrQelHashPTab*& table, VyrQelStListOfObjects&)
{
  table = nullptr;
  return E_FAIL;
}

// Location of the nodes -------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition2D::LocateOnSupport(int mode)
{
  // The nodes are located in three passes: those of the bounding edges, then rings of linked nodes
  // starting from them, then whatever the rings missed. Each pass gives later nodes a located
  // neighbour to start from.
  VyrIQelStudio* studio = GetStudio();
  if (!studio || !studio->GetGeomSupport())
    return E_UNEXPECTED;
  const double tolerance = studio->GetGeometricTolerance();
  const double wide = kWideTolerance * tolerance;

  VyrQelStStack* created = nullptr;
  if (FAILED(studio->CreateStack(created)) || !created)
    return VYR_FAIL("the studio does not create a stack");
  // The stack is both the queue of the rings and the set of nodes already treated. A node pushed
  // before it is located would be skipped by the later passes.
  const std::unique_ptr<VyrQelStStack, StackDeleter> stack(created);
  unsigned int nbFathers = 0;
  VyrIQelStPartition** fathers = GetFathers(nbFathers);
  for (unsigned int i = 0; i < nbFathers; ++i)
    if (FAILED(fathers[i]->GetAllComposition(VyrQelStTypeNode, *stack)))
      return VYR_FAIL("the nodes of a bounding edge cannot be gathered");
  studio->ActivateSupport(this);

  // The boundary nodes, each on the work point of its own partition.
  for (int i = 0; i < stack->GetNumberOfObjects(); ++i)
  {
    auto* node = static_cast<VyrQelStNode*>((*stack)[i]);
    VyrIQelStPartition* owner = node ? node->GetPartition() : nullptr;
    VyrQelPointOnSupport* work = owner ? owner->GetWorkPoint() : nullptr;
    VyrQelPointOnSupport* position = node ? node->GetPosition() : nullptr;
    if (!work || !position)
      continue;
    // The work point is shared by all nodes of its partition, so its coordinates must be replaced
    // before each location and the result copied out before the next node.
    work->SetCoordinates(position->GetCoordinates());
    work->LocateOnSupport(nullptr, 1);
    Place(position, work, mode);
  }

  const int own = GetNumberOf(VyrQelStTypeNode);
  // Taken before an interior node is pushed: 12 boundary nodes and 30 own nodes give 42, the stack
  // size at which the rings have reached everything.
  const int total = stack->GetNumberOfObjects() + own;
  const std::unique_ptr<VyrQelPointOnSupport> point(CreatePoint());
  if (!point)
    return VYR_FAIL("the face does not create a point");

  // Rings inward from the located nodes.
  int located = 0;
  int first = 0;
  while (stack->GetNumberOfObjects() < total)
  {
    // The end is fixed before the walk because PushTop lengthens the stack during it. If 12
    // boundary nodes bring in 8, the next pass walks positions 12 to 19 only.
    const int end = stack->GetNumberOfObjects();
    int added = 0;
    for (int i = first; i < end; ++i)
    {
      auto* node = static_cast<VyrQelStNode*>((*stack)[i]);
      const VyrQelPointOnSupport* from = node ? node->GetPosition() : nullptr;
      if (!from || !from->IsLocatedOnSupport())
        continue;
      node->TrackerCheck();
      VyrQelStListOfObjects linked(10);
      node->GetLinkedNodes(linked);
      for (int k = 0; k < linked.GetNumberOf(); ++k)
      {
        auto* next = static_cast<VyrQelStNode*>(linked[k]);
        VyrQelPointOnSupport* position = next ? next->GetPosition() : nullptr;
        // Nodes of other partitions are not moved from here, and a node already on the stack must
        // not be counted twice, or the final comparison with the own count would be wrong.
        if (!position || next->GetExtPartition() != this || stack->IsIn(next))
          continue;
        // The trial point has the coordinates of the new node and the location of its neighbour,
        // so the search on the support starts close by. A node that fails is not pushed and may be
        // tried again from another neighbour.
        point->SetCoordinates(position->GetCoordinates());
        point->CopyLocation(from, 1);
        double distance = 0.0;
        if (SUCCEEDED(point->LocateOnSupport(&distance, 1)) && distance <= tolerance)
        {
          stack->PushTop(next);
          ++added;
          Place(position, point.get(), mode);
        }
      }
    }
    // A ring that adds nothing ends the walk; nodes that cannot be reached would otherwise keep
    // the loop running forever.
    if (added == 0)
      break;
    located += added;
    first = end;
  }

  // The nodes the rings did not reach: from a located neighbour, else from their own position.
  if (located != own)
    for (VyrQelStObject* object = GetFirst(VyrQelStTypeNode); object; object = object->GetNext())
    {
      auto* node = static_cast<VyrQelStNode*>(object);
      VyrQelPointOnSupport* position = node->GetPosition();
      if (stack->IsIn(node) || !position)
        continue;
      node->TrackerCheck();
      const auto accept = [&](double distance) { return mode != 0 || distance <= wide; };
      bool accepted = false;
      VyrQelStListOfObjects linked(10);
      node->GetLinkedNodes(linked);
      for (int k = 0; k < linked.GetNumberOf() && !accepted; ++k)
      {
        auto* neighbour = static_cast<VyrQelStNode*>(linked[k]);
        const VyrQelPointOnSupport* from = neighbour ? neighbour->GetPosition() : nullptr;
        // Nodes accepted earlier in this same loop are on the stack too, so they serve as starting
        // points for those after them.
        if (!from || !stack->IsIn(neighbour))
          continue;
        point->CopyLocation(from, 1);
        point->SetCoordinates(position->GetCoordinates());
        double distance = 0.0;
        accepted = SUCCEEDED(point->LocateOnSupport(&distance, 0)) && accept(distance);
      }
      if (!accepted)
      {
        // Last resort: the search starts from the location the node already carries.
        point->CopyLocation(position, 1);
        point->SetCoordinates(position->GetCoordinates());
        double distance = 0.0;
        accepted = SUCCEEDED(point->LocateOnSupport(&distance, 0)) && accept(distance);
      }
      if (accepted)
      {
        Place(position, point.get(), mode);
        stack->PushTop(node);
        ++located;
      }
    }
  // One node left over fails the whole call, though the nodes already located keep their new
  // positions. A face without nodes of its own succeeds.
  return located == own ? S_OK : E_FAIL;
}

// Orientation -----------------------------------------------------------------------------------

HRESULT VyrQelExtIStPartition2D::OrientMeshFromSupport(VyrIQelStPartition* partition)
{
  if (!partition)
    return E_UNEXPECTED;
  VyrQelPointOnSupport* point = partition->GetWorkPoint();
  VyrQelStObject* object = partition->GetFirst(VyrQelStTypeFace);
  // One element is enough: the first that yields a normal is set against the support, and the
  // others are then aligned with it.
  if (!object)
    return VYR_FAIL("the partition has no face elements");
  VyrQelStListOfObjects scratch(10);
  for (; object; object = object->GetNext())
  {
    auto* face = static_cast<VyrQelStFace*>(object);
    if (!point)
      return E_UNEXPECTED;
    face->ComputePosition(point, 0);
    double support[3] = {0.0, 0.0, 0.0};
    point->EvalDirection(support);
    const VyrIQelConnectivity* connectivity = face->GetConnectivity();
    if (!connectivity)
      return E_UNEXPECTED;
    VyrQelGeometricalEngine* engine = connectivity->GetGeometricalEngine();
    if (!engine)
      return E_UNEXPECTED;
    scratch.Reset();
    VYR_TRY(face->LoadGE(engine, scratch));
    const double* normal = engine->GetNormals(0);
    if (!normal)
      continue;
    // A negative product means opposite sides: support normal (0, 0, 1) and element normal (0, 0,
    // -1) give -1, and the element is turned. A zero product leaves it as it is.
    if (support[0] * normal[0] + support[1] * normal[1] + support[2] * normal[2] < 0.0)
      face->InverseOrientation();
    // Must follow the possible inversion, since this element is the reference for the rest of the
    // partition.
    partition->OrientFrom(face);
    return S_OK;
  }
  return VYR_FAIL("no face element gives a normal to orient from");
}

// The mesh is first aligned with the support normal, and only then is each element inverted on
// request, so the result does not depend on the orientation the mesh had before.
HRESULT VyrQelExtIStPartition2D::OrientMeshFromSupport(VyrIQelStPartition* partition, unsigned char reverse)
{
  if (!partition)
    return E_UNEXPECTED;
  VYR_TRY(OrientMeshFromSupport(partition));
  if (reverse)
    for (VyrQelStObject* object = partition->GetFirst(VyrQelStTypeFace); object; object = object->GetNext())
      object->InverseOrientation();
  return S_OK;
}

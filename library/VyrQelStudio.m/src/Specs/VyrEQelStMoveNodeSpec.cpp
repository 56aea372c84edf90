// The node-transformation spec: its load from the host, its state, the nodes it selects, their
// translation or offset, and their return to the support.
#include "VyrEQelStMoveNodeSpec.h"

#include "VyrEdge.h"
#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelParameterAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStudio.h"
#include "VyrMathLine.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrQelListOfPath.h"
#include "VyrQelMath.h"
#include "VyrQelMathCuboid.h"
#include "VyrQelPath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelStFace.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStNode.h"
#include "VyrQelStSpecCondition.h"
#include "VyrQelStSpecValues.h"
#include "VyrQelStStack.h"
#include "VyrQelStTools.h"
#include "VyrQelStTypeOfObject.h"
#include "VyrQelTraceServices.h"
#include "VyrQelWdnServices.h"
#include "VyrTyped.h"

#include <memory>

VYR_DEFINE_EXTENSION(VyrEQelStMoveNodeSpec, VyrIQelStSpec, "VyrQelStudioNodeTransformationSpec",
                     "VyrQelStudioNodeTransformationSpecObj", "VyrQelStudioNodeTransformationSpec_Memory");
VYR_REGISTER_BOA(VyrIQelStSpec, VyrEQelStMoveNodeSpec);

namespace
{
using Values = VyrQelStSpecValues;

// The values compared with the host's "TransformationMode". A value outside these two is still
// stored by LoadAttributes, but ComputeState then leaves the spec invalid.
enum TransformationMode : int
{
  Translation = 1,
  Offset = 2,
};
constexpr int kBoxSelection = 2;  // "Mode" from which the box selects the nodes
enum SelectionMode : int
{
  GeometryDirection = 1,
  ComponentsDirection = 2,
  ComponentsDirectionToo = 3,
};

// Reads a stored triple, such as "Direction" or a box vector. The value is zeroed first, so a name
// holding fewer than three values gives (0, 0, 0) rather than uninitialised numbers.
void ReadVector(VyrIQelStSpec* spec, const char* name, double value[3])
{
  value[0] = value[1] = value[2] = 0.0;
  if (Values::Count(spec, name) >= 3)
    spec->GetLocalSpecification(VyrUnicodeString(name), 3, value);
}

// A failed read counts as 0.0. For "Distance" and "Offset" that zero is stored like a real value,
// and ComputeState later refuses it.
double HostReal(VyrIQelLocalSpecification* local, const char* name)
{
  double value = 0.0;
  if (FAILED(local->GetAttribute(name, value)))
    return 0.0;
  return value;
}

int HostInt(VyrIQelLocalSpecification* local, const char* name)
{
  int value = 0;
  if (FAILED(local->GetAttribute(name, value)))
    return 0;
  return value;
}

// Puts the node at `coordinates`, keeping its location on the support, and marks it moved.
void MoveTo(VyrQelStNode* node, const double coordinates[3])
{
  // The move is made on a clone, which this function owns and frees on return. Only the
  // coordinates are overwritten, so GetGlobalCoordinates can still find the node's place on the
  // support when RestoreNodes needs it.
  const std::unique_ptr<VyrQelPointOnSupport> moved(node->GetPosition()->Clone());
  moved->SetCoordinates(coordinates);
  node->SetPosition(moved.get());
  node->SetOutsideGeometry();
}
}  // namespace

VyrEQelStMoveNodeSpec::VyrEQelStMoveNodeSpec()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelStMoveNodeSpec");
}

VyrEQelStMoveNodeSpec::~VyrEQelStMoveNodeSpec()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelStMoveNodeSpec");
}

// Copies the host's attributes into the spec's own values, the only source that ComputeState,
// CollectNodes and TransformNodes read later. The host's names are not kept throughout: "Distance"
// and "Offset" both end up under "Distance", with the mode telling them apart.
HRESULT VyrEQelStMoveNodeSpec::LoadAttributes(VyrIQelLocalSpecification* local)
{
  if (!local)
    return E_INVALIDARG;
  const int mode = HostInt(local, "TransformationMode");
  Values::WriteInt(this, "TransformationMode", mode);
  const double distance =
      mode == Translation ? HostReal(local, "Distance") : mode == Offset ? HostReal(local, "Offset") : 0.0;
  Values::WriteDouble(this, "Distance", distance);

  if (mode == Translation)
  {
    const int selection = HostInt(local, "SelectionMode");
    if (selection == GeometryDirection)
    {
      VyrIQelParameterAccess_var access;
      access.CastTo(local, IID_VyrIQelParameterAccess);
      VyrQelListOfPath paths;
      if (access && SUCCEEDED(access->GetParameter("Geometry", paths)) && paths.Size() > 0)
      {
        // The list counts from 1, so this is its first path.
        VyrQelPath* path = paths[1];
        if (!path)
          return VYR_FAIL("the first geometry path is null");
        // The edge is the last cell of the path. It stays null when the path has no cells or ends
        // in something other than an edge, and "Direction" is written only if line data is
        // obtained.
        const VyrEdge* edge =
            path->GetCells().empty() ? nullptr : dynamic_cast<const VyrEdge*>(path->GetCells().back());
        VyrMathLine line;
        if (SUCCEEDED(VyrQelWdnServices::GetLineData(edge, line)))
        {
          double direction[3];
          line.GetDirection().GetCoord(direction);
          SetLocalSpecification(VyrUnicodeString("Direction"), 3, direction);
        }
      }
    }
    else if (selection == ComponentsDirection || selection == ComponentsDirectionToo)
    {
      // "Direction" times "Distance" is the vector given.
      const VyrMathVector vector(HostReal(local, "x"), HostReal(local, "y"), HostReal(local, "z"));
      VyrMathLine line;
      line.Set(VyrMathPoint(0.0, 0.0, 0.0), vector);
      // This replaces the "Distance" written above: with a vector given by components, its own
      // scale decides the length of the move.
      Values::WriteDouble(this, "Distance", line.GetScale());
      double direction[3];
      line.GetDirection().GetCoord(direction);
      SetLocalSpecification(VyrUnicodeString("Direction"), 3, direction);
    }
  }

  // This is the host's "Mode", which says how nodes are chosen. It is unrelated to "SelectionMode"
  // above, which says where the direction comes from.
  const int selection = HostInt(local, "Mode");
  Values::WriteInt(this, "Mode", selection);
  if (selection == kBoxSelection)
  {
    // The box is stored as an origin and three vectors. CollectNodes reads it back under these
    // same four names, so a renamed value must change in both places.
    const auto write = [&](const char* name, const char* x, const char* y, const char* z) {
      const double value[3] = {HostReal(local, x), HostReal(local, y), HostReal(local, z)};
      SetLocalSpecification(VyrUnicodeString(name), 3, value);
    };
    write("Origin", "OriginX", "OriginY", "OriginZ");
    write("V0", "Vector0X", "Vector0Y", "Vector0Z");
    write("V1", "Vector1X", "Vector1Y", "Vector1Z");
    write("V2", "Vector2X", "Vector2Y", "Vector2Z");
  }
  return S_OK;
}

// Below the box mode the base class settles the partitions. In box mode the candidates are all the
// studio's partitions filtered on dimension 2, and the box is applied later, node by node, in
// CollectNodes.
HRESULT VyrEQelStMoveNodeSpec::ComputePartitions()
{
  if (!_Studio)
    return E_FAIL;
  if (Values::ReadInt(this, "Mode") < kBoxSelection)
  {
    VyrQelExtIStSpec::ComputePartitions();
    return S_OK;
  }
  VyrQelStListOfPartitions partitions(10);
  _Studio->GetAllPartitions(partitions);
  partitions.FilterDimension(2);
  return SetPartitions(partitions);
}

// Each partition gets the same waiting condition, whatever the mode. The condition is initialised
// before the null check, so the caller never sees an old one.
HRESULT VyrEQelStMoveNodeSpec::ComputeMeshCondition(VyrIQelStPartition* partition, VyrQelStSpecCondition& condition)
{
  condition.Initialize();
  if (!partition)
    return E_INVALIDARG;
  condition.Kind = VyrQelStConditionWait;
  return S_OK;
}

// UpdateMesh goes with this answer: it treats all the partitions in one call and refuses a single
// one.
int VyrEQelStMoveNodeSpec::IsMultiSupports()
{
  return 1;
}

// The verdict is in `state` alone, as the return value is S_OK even for an invalid spec. An offset
// with "Distance" 2.5 is valid without a direction, while a translation also needs the three
// values of "Direction". Negative distances are accepted; only zero is refused.
HRESULT VyrEQelStMoveNodeSpec::ComputeState(VyrQelStSpecState& state)
{
  state = VyrQelStSpecInvalid;
  if (_NbPartitions == 0)
    return S_OK;
  if (Values::Count(this, "TransformationMode") != 1)
    return S_OK;
  const int mode = Values::ReadInt(this, "TransformationMode");
  if (mode != Translation && mode != Offset)
    return S_OK;
  if (Values::Count(this, "Distance") != 1 || Values::ReadDouble(this, "Distance") == 0.0)
    return S_OK;
  if (mode == Translation && Values::Count(this, "Direction") != 3)
    return S_OK;
  state = VyrQelStSpecValid;
  return S_OK;
}

HRESULT VyrEQelStMoveNodeSpec::UpdateMesh(VyrIQelStPartition* partition)
{
  if (partition)
    return E_FAIL;
  std::vector<VyrQelStNode*> nodes;
  CollectNodes(nodes);
  // The nodes go back to the support before they are moved, so repeated updates do not add up:
  // with a distance of 2, a second run again ends 2 away from the support, not 4.
  RestoreNodes(nodes);
  TransformNodes(nodes);
  return UpdateTimeStamp();
}

HRESULT VyrEQelStMoveNodeSpec::SetState(VyrQelStSpecState state)
{
  // Leaving the meshed state undoes the move, using the values the spec still holds to find the
  // nodes. Setting the meshed state again leaves the nodes where they are. The test must come
  // before the base class call, while _State is still the old state.
  if (_State == VyrQelStSpecMeshed && state != _State)
  {
    std::vector<VyrQelStNode*> nodes;
    if (SUCCEEDED(CollectNodes(nodes)))
      RestoreNodes(nodes);
  }
  return VyrQelExtIStSpec::SetState(state);
}

HRESULT VyrEQelStMoveNodeSpec::BeforeRemove()
{
  std::vector<VyrQelStNode*> nodes;
  if (SUCCEEDED(CollectNodes(nodes)))
    RestoreNodes(nodes);
  return S_OK;
}

// Fills `nodes` with the nodes the spec acts on, dropping what the list held. The pointers are
// borrowed and must not be deleted. Update, restore and removal all select through here, so the
// same nodes must be found before and after a move.
HRESULT VyrEQelStMoveNodeSpec::CollectNodes(std::vector<VyrQelStNode*>& nodes)
{
  nodes.clear();
  if (!_Studio)
    return VYR_FAIL("the spec has no studio");
  VyrQelStStack* made = nullptr;
  if (FAILED(_Studio->CreateStack(made)) || !made)
    return E_OUTOFMEMORY;
  // Owns the stack from here on, so each later return frees it.
  const std::unique_ptr<VyrQelStStack> stack(made);
  VyrQelStListOfPartitions partitions(10);
  GetPartitions(partitions);
  for (VyrIQelStPartition* partition : partitions)
    if (partition)
      partition->GetAllComposition(VyrQelStTypeNode, *stack);

  const bool inBox = Values::ReadInt(this, "Mode") >= kBoxSelection;
  VyrQelMathCuboid box;
  if (inBox)
  {
    double origin[3];
    double v0[3];
    double v1[3];
    double v2[3];
    ReadVector(this, "Origin", origin);
    ReadVector(this, "V0", v0);
    ReadVector(this, "V1", v1);
    ReadVector(this, "V2", v2);
    box.Build(origin, v0, v1, v2);
  }
  while (VyrQelStObject* object = stack->PopBottom())
  {
    // The cast relies on the stack having been filled with VyrQelStTypeNode objects only.
    auto* node = static_cast<VyrQelStNode*>(object);
    if (!inBox)
    {
      nodes.push_back(node);
      continue;
    }
    if (!node->GetPosition())
      continue;
    // A move changes the coordinates only: the location on the support is where the node belongs.
    const std::unique_ptr<VyrQelPointOnSupport> copy(node->GetPosition()->Clone());
    // With a box reaching from z = 0 to z = 1, a node belonging at z = 0 but moved to z = 5 is
    // tested at z = 0. It is still selected and can be brought back.
    double onSupport[3];
    copy->GetGlobalCoordinates(onSupport);
    if (box.IsContaining(onSupport))
      nodes.push_back(node);
  }
  return S_OK;
}

// Needs no record of the former coordinates: they are recomputed from the location on the support
// that MoveTo preserved. It therefore also works on nodes that were never moved.
HRESULT VyrEQelStMoveNodeSpec::RestoreNodes(const std::vector<VyrQelStNode*>& nodes)
{
  for (VyrQelStNode* node : nodes)
  {
    if (!node || !node->GetPosition())
      continue;
    const std::unique_ptr<VyrQelPointOnSupport> copy(node->GetPosition()->Clone());
    double onSupport[3];
    copy->GetGlobalCoordinates(onSupport);
    copy->SetCoordinates(onSupport);
    node->SetPosition(copy.get());
    // Takes back the mark that MoveTo set with SetOutsideGeometry.
    node->SetOnGeometry();
    node->TrackerCheck();
  }
  return S_OK;
}

// Moves start from the nodes' current coordinates, so RestoreNodes must have run first.
HRESULT VyrEQelStMoveNodeSpec::TransformNodes(const std::vector<VyrQelStNode*>& nodes)
{
  const int mode = Values::ReadInt(this, "TransformationMode");
  const double distance = Values::ReadDouble(this, "Distance");
  if (mode == Translation)
  {
    double direction[3];
    ReadVector(this, "Direction", direction);
    // One vector serves all nodes: direction (0, 0, 1) and distance 2.5 give (0, 0, 2.5).
    const VyrMathTransformation translation(
        VyrMathVector(direction[0] * distance, direction[1] * distance, direction[2] * distance));
    for (VyrQelStNode* node : nodes)
    {
      if (!node || !node->GetPosition())
        continue;
      double moved[3];
      VyrQelMath::Transform(node->GetPosition()->GetCoordinates(), translation, moved);
      MoveTo(node, moved);
    }
    return S_OK;
  }
  // A zero distance stops here because MoveTo would otherwise mark nodes as outside the geometry
  // without having displaced them.
  if (nodes.empty() || distance == 0.0)
    return S_OK;
  // Every direction comes from the restored mesh, before any node moves.
  std::vector<double> directions;
  if (FAILED(ComputeOffsetDirections(nodes, directions)))
    return S_OK;
  for (std::size_t i = 0; i < nodes.size(); ++i)
  {
    VyrQelStNode* node = nodes[i];
    if (!node || !node->GetPosition())
      continue;
    const double* at = node->GetPosition()->GetCoordinates();
    // The result is complete before MoveTo replaces the position that `at` points into. Node i has
    // its direction at indices 3i to 3i + 2.
    const double moved[3] = {at[0] + distance * directions[3 * i], at[1] + distance * directions[3 * i + 1],
                             at[2] + distance * directions[3 * i + 2]};
    MoveTo(node, moved);
  }
  return S_OK;
}

// Gives each node a direction to be multiplied by the offset distance. It is not a unit vector: at
// a corner of three perpendicular faces the matrix is the identity and the right-hand side (1, 1,
// 1), so the direction is (1, 1, 1). A distance of 2 then moves the corner by (2, 2, 2), and each
// face by 2.
HRESULT VyrEQelStMoveNodeSpec::ComputeOffsetDirections(const std::vector<VyrQelStNode*>& nodes,
                                                       std::vector<double>& directions)
{
  if (nodes.empty())
    return E_INVALIDARG;
  // Sized once, before the loop, because SolveSystem writes straight into this storage. Null nodes
  // keep a zero direction, and the indices stay aligned with `nodes`.
  directions.assign(3 * nodes.size(), 0.0);
  for (std::size_t i = 0; i < nodes.size(); ++i)
  {
    VyrQelStNode* node = nodes[i];
    if (!node)
      continue;
    VyrQelStListOfObjects faces;
    node->GetLinkedFaces(faces, nullptr);
    double matrix[9] = {};
    double rightHandSide[3] = {};
    for (VyrQelStFace* face : VyrTyped<VyrQelStFace>(faces))
    {
      VyrMathVector normal(0.0, 0.0, 0.0);
      if (!face || FAILED(VyrQelStGetFaceNormal(face, normal)))
        continue;
      double n[3];
      normal.GetCoord(n);
      for (int r = 0; r < 3; ++r)
      {
        // Sums n on the right and n times its transpose in the matrix, which are the normal
        // equations. On a flat region all normals agree and the matrix has rank one, so
        // SolveSystem meets singular systems in ordinary use.
        rightHandSide[r] += n[r];
        for (int c = 0; c < 3; ++c)
          matrix[3 * r + c] += n[r] * n[c];
      }
    }
    // The least-squares solution of n · d = 1 over the faces: each face plane moves by the distance.
    VYR_TRY(VyrQelMath::SolveSystem(matrix, rightHandSide, &directions[3 * i]));
  }
  return S_OK;
}

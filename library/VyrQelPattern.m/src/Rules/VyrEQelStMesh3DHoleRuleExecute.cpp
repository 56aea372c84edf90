// The mesh-around-3D-hole rule at work: for every 3D hole of its scope it sorts the hole's
// partitions into boundary edges, hole walls and ring faces, puts the hole specs ("washers") on the
// boundary edges, walks the chains of ring faces, and at the end gives every hole wall a 3D-hole spec.
#include "VyrEQelStMesh3DHoleRule.h"
#include "VyrIQelSizeMap.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrMathVector.h"
#include "VyrQel3DHoleCutMark.h"
#include "VyrQelArrayOfPtr.h"
#include "VyrQelFeatureSelection.h"
#include "VyrQelGeometricFeature.h"
#include "VyrQelMath.h"
#include "VyrQelPointOnSupport.h"
#include "VyrQelRulesSet.h"
#include "VyrQelSt3DHoleComputation.h"
#include "VyrQelStFaceContours.h"
#include "VyrQelStFeatureRuleTexts.h"
#include "VyrQelStListOfPartitions.h"
#include "VyrQelStSpecsManager.h"
#include "VyrQelTessFace.h"
#include "VyrQelTessNode.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTessSurface.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrTolerance.h"
#include "VyrTyped.h"

#include <memory>
#include <string>

using namespace VyrQelStFeatureRuleTexts;

namespace
{
// Runs the rule before meshing, hole by hole. Execute reads the settings, walks the holes in the
// scope of the selection, and sorts the partitions of each into boundary, walls and rings.
// Boundary edges go to ExecuteWasher, then rings are grouped by GroupRingFaces, cut at imposed
// edges by SplitRingGroup and handed chain by chain to PropagateOnGroup. Walls are collected over
// the whole walk and get their specs after it, provided the walk reached its end. The studio set
// by SetContext is shared by these steps, so ResetContext comes after the last of them.
constexpr double kEpsilon = 2.220446049250313e-16;  // the double epsilon: below it a direction is none
constexpr double kWallTolerance = 1e-6;             // of the support's scale
// Used for the propagation on ring faces when NbMinElements has no value; the washers fall back to
// the 6 below instead.
constexpr int kDefaultMinElements = 4;
constexpr int kWasherMinElements = 6;
constexpr int kHoleWallType = VyrQelSt3DHoleComputation::Cylinder;

// Hands back the count and the HRESULT separately, so that readSettings can tell a parameter
// without values, which gets a default, from one that cannot be counted, which ends the execution.
int CountOf(const VyrQelExtIRule& rule, const char* name, HRESULT& result)
{
  int count = 0;
  result = rule.GetNumberOfValues(name, count);
  return SUCCEEDED(result) ? count : 0;
}

// Whether the 3D-hole computation finds the hole's circular rows on the face.
bool IsHoleWall(VyrIQelStPartition* face, VyrQelSt3DHoleComputation& computation, double meshSize)
{
  // A surface type that cannot be determined becomes 0 and is treated as not being a wall.
  int type = 0;
  if (FAILED(computation.GetSurfaceType(face, type)))
    type = 0;
  if (type != kHoleWallType)
    return false;
  VyrIQelStudio* studio = face->GetStudio();
  VyrQelTessSupport* support = studio ? studio->GetGeomSupport() : nullptr;
  // The tolerance follows the scale of the geometric support; without a studio or support the bare
  // factor is used.
  const double tolerance =
      support ? VyrTolerance::ConvertScaleCategoryToScale(support->GetScale()) * kWallTolerance
              : kWallTolerance;
  double direction[3] = {};
  double origin[3] = {};
  // The squared length is compared with the epsilon, so an axis direction shorter than about
  // 1.5e-8 is taken as missing.
  if (FAILED(VyrQelSt3DHoleComputation::ComputeAxis(face, direction, origin)) ||
      VyrMathVector(direction).SquareNorm() < kEpsilon)
    return false;
  // The status works both ways: it goes in as the request to classify and comes out as the
  // classification tested at the end.
  int status = VyrQelSt3DHoleComputation::ClassifyOnly;
  VyrQelArrayOfPtr marks;
  VyrQelSt3DHoleComputation::ComputeCircularCurves(face, direction, origin, meshSize, tolerance, status,
                                                   marks);
  // The marks belong to the caller of ComputeCircularCurves. They are of no use for the
  // classification, but must be deleted here.
  for (VyrQel3DHoleCutMark* mark : VyrTyped<VyrQel3DHoleCutMark>(marks))
    delete mark;
  return status == VyrQelSt3DHoleComputation::NotPlainRims;
}
}  // namespace

// Returns S_FALSE, having done nothing, for a phase other than the one before the mesh. Once a
// studio is found, no later step leaves the method early: failures are kept in result so that the
// context reset and the traces still run.
HRESULT VyrEQelStMesh3DHoleRule::Execute(VyrBaseUnknown* context, VyrQelRuleProcessPhase phase)
{
  if (!context)
    return E_UNEXPECTED;
  if (phase != VyrQelRulePhaseBeforeMesh)
    return S_FALSE;
  const double start = VyrQelTimer(0);

  VyrQelFeatureSelection* selection = nullptr;
  if (FAILED(GetSelection(selection)) || !selection)
    return VYR_FAIL("the 3D-hole rule has no feature selection");
  if (FAILED(SetContext(context)))
    return VYR_FAIL("the 3D-hole rule's context is not a studio");
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the 3D-hole rule's context carries no studio");
  const int trace = TraceSwitch(studio);

  // A face partition may sit at the address of one of an earlier request.
  _RingFaces.Reset();
  const double h = studio->GetMeshSize();
  VyrQelRulesSet* rules = studio->GetRulesSet();
  VyrQelStSpecsManager* manager = studio->GetSpecManager();
  PropagationInputs inputs;
  inputs.triangles = DefaultSpecMakesTriangles(manager) ? 1 : 0;
  int nb3DHoles = 0;
  int nbWashers = 0;
  HRESULT result = S_OK;

  // The settings of the execution; a parameter that cannot be counted ends it.
  const auto readSettings = [&]() -> HRESULT {
    // The local functions contain the VYR_TRY macros, so a failure returns from them and not from
    // Execute.
    HRESULT counted = S_OK;
    int count = CountOf(*this, "NbMinElements", counted);
    VYR_TRY(counted);
    int nbMinElements = kDefaultMinElements;
    if (count > 0)
      GetParameter("NbMinElements", count, &nbMinElements);
    count = CountOf(*this, "NbElements", counted);
    VYR_TRY(counted);
    int nbElements = 0;
    if (count > 0)
      GetParameter("NbElements", count, &nbElements);
    const int none = 0;
    // A positive exact count wins over the minimum, and the parameter that loses is set to 0. With
    // NbElements 12 the inputs become exact 1 and nbElements 12; with NbElements 0 and
    // NbMinElements 8 they become exact 0 and nbElements 8. The field nbElements thus holds either
    // kind of count, and exact tells which.
    if (nbElements > 0)
    {
      inputs.exact = 1;
      inputs.nbElements = nbElements;
      SetParameter("NbMinElements", 1, &none);
    }
    else
    {
      inputs.exact = 0;
      inputs.nbElements = nbMinElements;
      SetParameter("NbElements", 1, &none);
    }
    count = CountOf(*this, "ThicknessMinLayer", counted);
    VYR_TRY(counted);
    inputs.thicknessMinLayer = 1;
    if (count > 0)
      GetParameter("ThicknessMinLayer", count, &inputs.thicknessMinLayer);
    count = CountOf(*this, "ThicknessMaxAspectRatio", counted);
    VYR_TRY(counted);
    // Stays negative when the parameter has no value, so that PropagateOnGroup receives a number
    // no real ratio can have.
    inputs.thicknessMaxAspectRatio = -1.0;
    if (count > 0)
      GetParameter("ThicknessMaxAspectRatio", count, &inputs.thicknessMaxAspectRatio);
    // Triangles force parity mode 1; otherwise the studio's mode applies.
    inputs.parity = inputs.triangles ? 1 : studio->GetParityMode();
    return S_OK;
  };

  // Declared outside the walk because the wall specs are created after it, from the walls of all
  // the holes visited.
  VyrQelStListOfPartitions holeWalls(10);
  bool walkedAll = false;
  const auto walk = [&]() -> HRESULT {
    VyrQelList<VyrQelGeometricFeature> features;
    rules->GetGeometricFeatures(features, kFeatureShape);
    VyrQelSt3DHoleComputation computation;
    for (int f = 0; f < features.Size(); ++f)
    {
      VyrQelGeometricFeature* feature = features[f];
      if (!feature)
        break;
      if (!feature->IsInScope(selection))
        continue;
      // Counts holes in scope, including those skipped below because of imposed sizes or an
      // unreadable diameter.
      ++nb3DHoles;

      VyrRawCollint tags;
      VyrRawCollint second;
      VYR_TRY(feature->GetSupports(tags, second, nullptr, 1));
      VyrQelStListOfPartitions hole(10);
      for (int t = 1; t <= tags.Size(); ++t)
      {
        VyrIQelStPartition* partition = studio->GetPartition(static_cast<unsigned int>(tags[t]));
        // Leaving here gives S_OK but keeps walkedAll false, so the execution reports success
        // while the collected walls get no spec.
        if (!partition)
          return S_OK;  // the walk ends with the result it has
        hole.Add(partition);
      }
      if (!IsRuleValidWithSizeMap(hole))
      {
        for (VyrIQelStPartition* partition : hole)
        {
          // The hole is not treated, and volatile specs already active on its faces are
          // unregistered. Specs that are not volatile stay.
          VyrIQelStSpec* active = partition->GetDimension() == 2 ? partition->GetActiveSpec() : nullptr;
          if (active && active->IsVolatile() && manager)
            manager->UnRegisterSpec(active, 0, 0);
        }
        continue;
      }
      VyrListPtr<VyrQelPointOnSupport> points;
      VyrRawCollint pointValues;
      feature->GetPoints(points, pointValues, 1);

      // Edges with the face that directly follows them form the boundary; two-contour faces that
      // are not hole walls form the rings.
      VyrQelStListOfPartitions boundary(10);
      VyrQelStListOfPartitions rings(10);
      // Numbers the two-contour faces from 1 in the order of the hole, to match them with the
      // point values. Walls are counted too when they have two contours; leaving them out would
      // shift the values of the faces after them.
      int k = 0;
      for (int i = 0; i < hole.GetNumberOf(); ++i)
      {
        VyrIQelStPartition* partition = hole[i];
        if (partition->GetDimension() == 1)
        {
          boundary.Add(partition);
          // The order of the supports matters: a face directly behind an edge is taken with it and
          // is not tested as wall or ring. From edge, face A, face B, the boundary gets the edge
          // and A, and B goes on to the wall test.
          if (i + 1 < hole.GetNumberOf() && hole[i + 1]->GetDimension() == 2)
            boundary.Add(hole[++i]);
          continue;
        }
        if (partition->GetDimension() != 2)
          continue;
        const bool wall = IsHoleWall(partition, computation, h);
        if (VyrQelStFaceContours(partition).Count() == 2)
        {
          ++k;
          // No entry past the point values: the ring walks then take their default.
          if (k <= pointValues.Size())
            _RingFaces.Add(partition, pointValues[k]);
        }
        if (wall)
          holeWalls.Add(partition);
        else
          rings.Add(partition);
      }

      double diameter[2] = {};
      // Skips washers and rings for this hole; its walls are already collected and keep their
      // place in the list.
      if (FAILED(feature->GetGeometricParameter(0, diameter)))
        continue;
      // Must come before the rings are split, because SplitRingGroup asks contour edges for an
      // active spec and the washers put their specs on edges.
      ExecuteWasher(diameter[0], boundary, nbWashers);

      // A face listed twice would be added twice to its group.
      rings.RemoveDuplicates();
      VyrQelList<VyrQelStListOfPartitions> groups;
      // The groups and chains are allocated with new and held by plain pointers, so each list of
      // lists has to be emptied through this function.
      const auto freeAll = [](VyrQelList<VyrQelStListOfPartitions>& lists) {
        for (VyrQelStListOfPartitions* list : lists)
          delete list;
        lists.RemoveAll();
      };
      const auto propagate = [&]() -> HRESULT {
        VYR_TRY(GroupRingFaces(&rings, groups));
        for (VyrQelStListOfPartitions* group : groups)
        {
          VyrQelList<VyrQelStListOfPartitions> chains;
          HRESULT split = SplitRingGroup(group, chains);
          for (int c = 0; SUCCEEDED(split) && c < chains.Size(); ++c)
            split = PropagateOnGroup(chains[c], inputs);
          // The chains are freed before the result is tested; testing first would leak them on a
          // failure. The groups are handled in the same way after propagate returns.
          freeAll(chains);
          VYR_TRY(split);
        }
        return S_OK;
      };
      const HRESULT propagated = propagate();
      freeAll(groups);
      VYR_TRY(propagated);
    }
    walkedAll = true;
    return S_OK;
  };

  if (rules)
  {
    result = readSettings();
    if (SUCCEEDED(result))
    {
      result = walk();
      // A walk that stopped before the last hole leaves every hole wall of the execution without
      // its spec, those of the holes it handled included.
      if (!walkedAll)
        holeWalls.Reset();
      // Each wall gets a spec of its own that carries the mesh size. If one cannot be created or
      // filled, the loop goes on with the next wall and the result of the execution does not
      // change.
      for (VyrIQelStPartition* wall : holeWalls)
      {
        VyrIQelStSpec* spec = nullptr;
        if (FAILED(CreateSpec(kWallSpecType, GetSpecMode(), spec)) || !spec)
          continue;
        VyrQelStListOfPartitions only(1);
        only.Add(wall);
        int registered = 0;
        if (SUCCEEDED(SetAttribute(spec, "SizeValue", 1, &h)) && SUCCEEDED(SetPartitions(spec, only)))
          RegisterSpec(spec, registered);
        // Gives up the reference obtained from CreateSpec, whether or not the spec was registered.
        spec->Release();
      }
    }
  }

  // Reached after failed settings or a failed walk as well, so the rule does not keep the studio
  // of this request.
  ResetContext();
  if (trace)
  {
    Print(
        VyrQelTraceServices::_Print,
        "VyrEQelStMesh3DHoleRule::Execute: Nb3DHoles=%d NbWashers=%d NbDistributionSpecs=%d NbMappedSpecs=%d "
        "NbMappedFreeSpecs=%d HR:%d\n",
        nb3DHoles, nbWashers, inputs.nbDistributionSpecs, inputs.nbMappedSpecs, inputs.nbMappedFreeSpecs,
        static_cast<int>(result));
    Print(VyrQelTraceServices::_Perfo, "VyrEQelStMesh3DHoleRule::Execute HRESULT:%d Cpu: %f\n",
          static_cast<int>(result), VyrQelTimer(0) - start);
  }
  const std::string lateType = GetLateType().ConvertToChar();
  // Printed whether or not the trace switch is on, unlike the two messages above.
  Print(VyrQelTraceServices::_MshRef,
        "Rule:%s Nb3DHoles=%d NbWashers=%d NbDistributionSpecs=%d NbMappedSpecs=%d NbMappedFreeSpecs=%d \n",
        lateType.c_str(), nb3DHoles, nbWashers, inputs.nbDistributionSpecs, inputs.nbMappedSpecs,
        inputs.nbMappedFreeSpecs);
  return result;
}

// One node with an imposed size on any face of the hole is enough to reject the whole hole.
// Without partitions or without a size map there is nothing to conflict with and the answer is
// true; without a studio it is false. Edges and faces without tessellation are passed over.
bool VyrEQelStMesh3DHoleRule::IsRuleValidWithSizeMap(VyrQelStListOfPartitions& partitions)
{
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return false;
  if (partitions.GetNumberOf() == 0)
    return true;
  VyrIQelSizeMap* sizeMap = studio->GetSizeMap();
  if (!sizeMap)
    return true;
  for (VyrIQelStPartition* partition : partitions)
  {
    if (!partition || partition->GetDimension() != 2)
      continue;
    auto* surface = dynamic_cast<VyrQelTessSurface*>(partition->GetGeometry());
    int count = 0;
    VyrQelTessFace** faces = nullptr;
    if (!surface || FAILED(surface->GetTessFaces(count, faces)) || !faces)
      continue;
    for (int f = 0; f < count; ++f)
      for (int n = 0; faces[f] && n < faces[f]->GetNumberOfNodes(); ++n)
      {
        int imposed = 0;
        sizeMap->GetImposedSizeOnNode(faces[f]->GetNodes()[n].number, imposed);
        if (imposed == 1)
        {
          VyrQelTraceServices::_Print->TraPrint(
              "VyrEQelStMesh3DHoleRule::IsRuleValidWithSizeMap: Imposed size for partition %u\n",
              partition->GetTag());
          return false;
        }
      }
  }
  return true;
}

// Puts one hole spec on each boundary edge that has no active spec yet. An empty boundary, a
// switched-off NbRows or an unreadable row value ends it with S_OK and no washer, and a missing
// studio is an error.
HRESULT VyrEQelStMesh3DHoleRule::ExecuteWasher(double holeDiameter, VyrQelStListOfPartitions& boundary,
                                               int& nbWashers)
{
  if (boundary.GetNumberOf() == 0)
    return S_OK;
  unsigned char rowsOn = 0;
  if (FAILED(IsSwitchOn("NbRows", rowsOn)) || !rowsOn)
    return S_OK;
  VyrIQelStudio* studio = GetStudio();
  if (!studio)
    return VYR_FAIL("the 3D-hole rule has no studio for its washers");

  double sizes[3] = {};
  studio->GetMeshSizes(sizes[0], sizes[1], sizes[2]);
  // The second of the studio's three mesh sizes stands in for a row height that is switched off or
  // has no value.
  double heights[kMaxRows] = {sizes[1], sizes[1], sizes[1]};
  double diameters[kMaxRows] = {};
  unsigned char byDiameter[kMaxRows] = {};
  const int trace = TraceSwitch(studio);

  static constexpr const char* kDiameters[kMaxRows] = {"Diameter1", "Diameter2", "Diameter3"};
  static constexpr const char* kHeights[kMaxRows] = {"Heigth1", "Heigth2", "Heigth3"};
  int count = 0;
  int nbRows = 0;
  if (SUCCEEDED(GetNumberOfValues("NbRows", count)) && count > 0)
    GetParameter("NbRows", count, &nbRows);
  if (nbRows > 0)
    for (int i = 0; i < kMaxRows; ++i)
    {
      unsigned char on = 0;
      // The value counts only if it exists and its switch is on; otherwise byDiameter stays 0 and
      // the row keeps its height.
      if (SUCCEEDED(GetNumberOfValues(kDiameters[i], count)) && count > 0 &&
          SUCCEEDED(IsSwitchOn(kDiameters[i], on)) && on)
      {
        if (FAILED(GetParameter(kDiameters[i], 1, &diameters[i])) ||
            FAILED(GetParameter(kDiameters[i], 1, &byDiameter[i])))
          return S_OK;
      }
      on = 0;
      if (SUCCEEDED(GetNumberOfValues(kHeights[i], count)) && count > 0 &&
          SUCCEEDED(IsSwitchOn(kHeights[i], on)) && on && FAILED(GetParameter(kHeights[i], 1, &heights[i])))
        return S_OK;
    }
  // A row given by its outer diameter has the height between it and the rows inside it.
  double inner = holeDiameter;
  for (int i = 0; i < kMaxRows; ++i)
    if (byDiameter[i] == 1)
    {
      heights[i] = VyrQelMath::DiameterToHeight(inner, diameters[i]);
      inner += 2.0 * heights[i];
    }

  int nbMinElements = kWasherMinElements;
  int nbElements = 0;
  if (SUCCEEDED(GetNumberOfValues("NbMinElements", count)) && count > 0)
    GetParameter("NbMinElements", count, &nbMinElements);
  if (SUCCEEDED(GetNumberOfValues("NbElements", count)) && count > 0)
    GetParameter("NbElements", count, &nbElements);
  // With an exact count the stored minimum is replaced by the default of 6 and the size is set to
  // 0. Without one, the spec gets the minimum and the studio's mesh size, and no NbElements
  // attribute.
  const bool exact = nbElements > 0;
  double size = studio->GetMeshSize();
  if (exact)
  {
    nbMinElements = kWasherMinElements;
    size = 0.0;
  }
  // The rule has three rows: at most three heights.
  const int nbHeights = std::min(nbRows, kMaxRows);

  for (VyrIQelStPartition* edge : boundary)
  {
    // The boundary also holds the faces taken along with their edges; the dimension test drops
    // them. An edge with an active spec keeps it, so an edge already given a washer for another
    // hole does not get a second.
    if (!edge || edge->GetDimension() != 1 || edge->GetActiveSpec())
      continue;
    VyrIQelStSpec* spec = nullptr;
    if (FAILED(CreateSpec(kHoleSpecType, GetSpecMode(), spec)) || !spec)
      continue;
    // Stops at the first attribute that fails. Being a local function, it returns to the loop,
    // where the spec is released and the next edge is tried.
    const auto fill = [&]() -> HRESULT {
      const VyrUnicodeString isometric("Isometric");
      VYR_TRY(SetAttribute(spec, "DistributionType", 1, &isometric));
      if (exact)
        VYR_TRY(SetAttribute(spec, "NbElements", 1, &nbElements));
      VYR_TRY(SetAttribute(spec, "NbMinEdges", 1, &nbMinElements));
      VYR_TRY(SetAttribute(spec, "SizeValue", 1, &size));
      // With no rows the attribute is left unset instead of being given an empty array.
      if (nbHeights > 0)
        VYR_TRY(SetAttribute(spec, "SizeLayers", nbHeights, heights));
      VyrQelStListOfPartitions only(1);
      only.Add(edge);
      VYR_TRY(SetPartitions(spec, only));
      int registered = 0;
      VYR_TRY(RegisterSpec(spec, registered));
      // The counter and the trace follow the registered flag and not merely a successful call.
      if (registered)
      {
        ++nbWashers;
        if (trace)
        {
          VyrQelTraceServices::_Print->TraPrint(
              "VyrEQelStMesh3DHoleRule::ExecuteWasher: NbWashers n\260%d created on Partition %u\n", nbWashers,
              edge->GetTag());
          spec->Dump(1, VyrQelTraceServices::_Print);
        }
      }
      return S_OK;
    };
    fill();
    spec->Release();
  }
  return S_OK;
}

// Cuts the list into runs of neighbouring ring faces in a single pass, so the order of the list
// must follow the adjacency: neither the order nor the contact between successive faces is
// checked. The caller owns the lists appended to groups, also when a later step fails.
HRESULT VyrEQelStMesh3DHoleRule::GroupRingFaces(VyrQelStListOfPartitions* ringFaces,
                                                VyrQelList<VyrQelStListOfPartitions>& groups)
{
  if (!ringFaces)
    return E_INVALIDARG;
  bool newGroup = true;
  for (VyrIQelStPartition* face : *ringFaces)
  {
    const VyrQelStFaceContours contours(face);
    VyrIQelStPartition* edges[2] = {contours.Count() == 2 ? contours.FirstEdge(0) : nullptr,
                                    contours.Count() == 2 ? contours.FirstEdge(1) : nullptr};
    // Counting neighbours needs a face with two contours whose first edges each bound exactly two
    // faces. Any other face is left out and closes the current group.
    if (!edges[0] || !edges[1] || edges[0]->GetNumberOfSons() != 2 || edges[1]->GetNumberOfSons() != 2)
    {
      newGroup = true;
      continue;
    }
    // How many of each contour edge's two faces are ring faces of the list.
    int inList[2] = {};
    for (int c = 0; c < 2; ++c)
    {
      unsigned int n = 0;
      VyrIQelStPartition** sons = edges[c]->GetSons(n);
      for (unsigned int s = 0; sons && s < n; ++s)
        if (ringFaces->IsIn(sons[s]))
          ++inList[c];
    }
    if (newGroup)
      groups.Append(new VyrQelStListOfPartitions(10));
    groups[groups.Size() - 1]->Add(face);
    // The first face of a group needs one contour shared with another ring face to keep the group
    // open; later faces need both. For stacked faces A, B, C the counts are 1 and 2, 2 and 2, 2
    // and 1: A opens the group, B continues it, and C joins and closes it. A lone face has 1 and 1
    // and forms a group by itself.
    if (newGroup)
      newGroup = !(inList[0] == 2 || inList[1] == 2);
    else
      newGroup = !(inList[0] == 2 && inList[1] == 2);
  }
  return S_OK;
}

// Cuts a group into chains at contours that already carry an active spec, so that an imposed
// contour lies at the end of a chain and not inside it. It relies on the face order left by
// GroupRingFaces, and the caller owns the new lists.
HRESULT VyrEQelStMesh3DHoleRule::SplitRingGroup(VyrQelStListOfPartitions* group,
                                                VyrQelList<VyrQelStListOfPartitions>& groups)
{
  if (!group)
    return E_INVALIDARG;
  bool newGroup = true;
  for (int f = 0; f < group->GetNumberOf(); ++f)
  {
    VyrIQelStPartition* face = (*group)[f];
    const VyrQelStFaceContours contours(face);
    // Every edge of both contours must exist and bound exactly two faces. A face that fails is
    // left out, and the next sound one starts a new chain.
    bool sound = contours.Count() == 2;
    for (int c = 0; sound && c < 2; ++c)
      for (VyrIQelStPartition* edge : contours.contours[static_cast<std::size_t>(c)])
        sound = sound && edge && edge->GetNumberOfSons() == 2;
    if (!sound)
    {
      newGroup = true;
      continue;
    }
    // The contours that carry an imposed count.
    int constrained = 0;
    bool firstConstrained = false;
    for (int c = 0; c < 2; ++c)
    {
      bool any = false;
      for (VyrIQelStPartition* edge : contours.contours[static_cast<std::size_t>(c)])
        any = any || edge->GetActiveSpec();
      if (any)
      {
        ++constrained;
        if (c == 0)
          firstConstrained = true;
      }
    }
    VyrIQelStPartition* first = contours.FirstEdge(0);
    if (!first)
    {
      newGroup = true;
      continue;
    }
    // For the first face, one imposed contour can lie at the outer end of the group or towards the
    // next face, and just the second case calls for a cut.
    if (f == 0 && constrained == 1)
    {
      if (first->GetNumberOfSons() != 2)
      {
        newGroup = true;
        continue;
      }
      unsigned int n = 0;
      VyrIQelStPartition** sons = first->GetSons(n);
      // Counts the group's faces on the first contour: 1 means it is the outer end, 2 means it is
      // shared with a neighbour and the outer end is the second contour.
      int inGroup = 0;
      for (unsigned int s = 0; sons && s < n; ++s)
        if (group->IsIn(sons[s]))
          ++inGroup;
      // No constraint left when the constrained contour is the group's outer end.
      if ((firstConstrained && inGroup == 1) || (!firstConstrained && inGroup == 2))
        constrained = 0;
    }
    if (newGroup)
      groups.Append(new VyrQelStListOfPartitions(10));
    groups[groups.Size() - 1]->Add(face);
    // Take faces F0 to F3 with an imposed contour between F1 and F2. F0 has none and leaves its
    // chain open; F1 joins and closes it; F2 opens a second chain and leaves it open; F3 joins.
    // The chains are F0, F1 and F2, F3. The same flip opens or closes because an imposed contour
    // is met once from either side.
    if ((f == 0 && constrained == 0) || (f != 0 && constrained == 1))
      newGroup = !newGroup;
  }
  return S_OK;
}

/*
 * Finds small groups of connected faces that are separate from the rest of the topology and
 * deletes them with the edges and vertices they leave unused. Run splits the active faces into
 * connected components, then picks candidates by area on a two-dimensional support or by enclosing
 * boxes on a three-dimensional one. Both searches hand their faces to DeleteFaces. The components
 * form a chain owned by the operator, which is released before a new one is built and when the
 * operator is destroyed. The record version decides which searches and limits apply.
 */
#include "VyrQelTopOperInactivateInclusions.h"

#include "VyrFillDictionary.h"
#include "VyrMathBox.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTessSupport.h"
#include "VyrQelTimer.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopEdgeUse.h"
#include "VyrQelTopFace.h"
#include "VyrQelTopFaceContour.h"
#include "VyrQelTopFacesConnexComponent.h"
#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"
#include "VyrQelTopManagerServices.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrResult.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <algorithm>
#include <cmath>
#include <vector>

VYR_DEFINE_EXTENSION(VyrQelTopOperInactivateInclusions, VyrQelTopOperator, "VyrQelTopOperator003");
VYR_REGISTER_BOA(VyrIQelTopOperator, VyrQelTopOperInactivateInclusions);

namespace
{
  // The same bit serves as a flag on edges and vertices and as the filter when the edges connected
  // to a vertex are looked up.
  constexpr int kExternal = 0x2;
  // An island's area must be strictly below this share of the largest component's area: with a
  // largest area of 1000000, the limit is 100.
  constexpr double kInclusionAreaRatio = 0.0001;
  // From record version 3 a sheet island is kept once it would take this many quadrangles.
  constexpr int kMaximumEstimatedQuads = 11;

  VyrQelTopFaceContour* NextContour(const VyrQelTopFaceContour* contour)
  {
    return static_cast<VyrQelTopFaceContour*>(contour->GetNext());
  }

  void Print(const char* text) { VyrQelTraceServices::_Print->TraPrint("%s", text); }

  // The faces of the chosen components, each once, counted and traced as they are taken.
  void GatherFaces(const std::vector<VyrQelTopFacesConnexComponent*>& chosen, VyrQelListOfTopologicalObject& faces,
                   int& inactivated)
  {
    for (VyrQelTopFacesConnexComponent* component : chosen)
    {
      VyrQelTopologicalObject* first = component->Size() > 0 ? component->GetFastAt(0) : nullptr;
      VyrQelTraceServices::_Print->TraPrint(" Inactivate inclusion component with first face : %u\n",
                                            first ? first->GetTag() : 0u);
      // Components are counted as they are gathered, before deletion, so the figure tells how many
      // were handed on.
      ++inactivated;
      for (VyrQelTopologicalObject* face : *component)
        if (face)
          faces.Append(face);
    }
    faces.RemoveDuplicate();
  }
}

VyrQelTopOperInactivateInclusions::VyrQelTopOperInactivateInclusions() : VyrQelTopOperator(3)
{
  // The record version opens behaviour step by step: 0 handles three-dimensional supports only, 1
  // also numbers contour edges, 2 adds the two-dimensional search and 3 adds its quadrangle limit.
  SetRecordVersions(3, 0);
  Reset();
}

VyrQelTopOperInactivateInclusions::~VyrQelTopOperInactivateInclusions() { ReleaseComponents(); }

void VyrQelTopOperInactivateInclusions::ResetOperator()
{
  ReleaseComponents();
  _NumberOfInactivated = 0;
  _NumberOfInclusions = 0;
  Reset();
}

void VyrQelTopOperInactivateInclusions::ReleaseComponents()
{
  // The chain belongs to this operator, so pointers to its components, such as the local vectors
  // built in Run, must not outlive this call.
  VyrQelTopFacesConnexComponent::DeleteChain(_Components);
}

void VyrQelTopOperInactivateInclusions::Stream()
{
  StreamOperatorVersion();
  VyrQelTraceServices::_MshRef->TraPrint(
      "Stream   %-40s NbConnexComponents%6d NbInclusions%6d NbInactivated%6d  MaxOp%9u\n", IsA(),
      _NumberOfComponents, _NumberOfInclusions, _NumberOfInactivated, GetMaxStreamNumber());
}

HRESULT VyrQelTopOperInactivateInclusions::UnStream()
{
  UnStreamOperatorVersion(3);
  VyrQelTraceServices::_MshRef->TraPrint("UnStream %-40s MaxOp%9u\n", IsA(), GetMaxStreamNumber());
  return S_OK;
}

HRESULT VyrQelTopOperInactivateInclusions::InternalCheck()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  // Both bounds are 10, so the operator is accepted at that single step.
  if (FAILED(CheckStep(10, 10)))
    return VYR_FAIL("the operator's step is out of range");
  if (manager->GetNumberOfFace() == 0)
    return S_FALSE;
  // S_FALSE reports that there is nothing to do, which is not a failure: version 0 has no
  // treatment for supports that are not three-dimensional.
  if (GetRecordVersion() == 0 && manager->GetSupportDimension() != 3)
    return S_FALSE;
  return S_OK;
}

// Partitions the active faces into connected components and writes the component's number on each
// face it places. The former chain is released first.
HRESULT VyrQelTopOperInactivateInclusions::BuildConnexComponents()
{
  ReleaseComponents();
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  const int count = manager->GetNumberOfActiveTopologicalObjects(VyrQelTopologicalDimension::Face);
  if (count <= 0)
    return VYR_FAIL("the topology has no active face");
  std::vector<VyrQelTopFace*> faces;
  faces.reserve(static_cast<std::size_t>(count));
  // The walk stops as soon as the announced number of active faces has been collected. The number
  // actually collected is what goes to the partition below.
  for (VyrQelTopFace* face = manager->GetFirstFace(); face && static_cast<int>(faces.size()) < count;
       face = face->GetNext())
    if (face->IsActive())
      faces.push_back(face);
  const int collected = static_cast<int>(faces.size());

  // GetConnexFaces supplies this array with one group index per face, in the order of the faces
  // passed. It has to be freed here with delete[] on the failing path as well as on the normal
  // one.
  int* groupOf = nullptr;
  int groupCount = 0;
  // Edges with three faces or more connect their faces as well.
  const HRESULT partitioned =
      VyrQelTopManagerServices::GetConnexFaces(manager, 1, 0, collected, faces.data(), groupOf, groupCount);
  if (FAILED(partitioned) || !groupOf || groupCount <= 0)
  {
    delete[] groupOf;
    VYR_QEL_LOG_ERROR("\"None connex Component\"", E_FAIL);
    return VYR_FAIL("the faces give no connected components");
  }

  // Maps a group index to its component, which is created when the first face of the group turns
  // up. With groups 0, 1, 0, the first face creates a component, the second creates another and
  // the third joins the first one.
  std::vector<VyrQelTopFacesConnexComponent*> components(static_cast<std::size_t>(groupCount), nullptr);
  bool lost = false;
  for (int i = 0; i < collected; ++i)
  {
    const int group = groupOf[i];
    // A group index outside the range leaves the component null; the face is then reported as lost
    // instead of being used to index the vector.
    VyrQelTopFacesConnexComponent* component =
        group >= 0 && group < groupCount ? components[static_cast<std::size_t>(group)] : nullptr;
    if (!component && group >= 0 && group < groupCount)
    {
      component = new VyrQelTopFacesConnexComponent(_Components, manager,
                                                    static_cast<unsigned>(_NumberOfComponents + 1));
      ++_NumberOfComponents;
      // The newest component becomes the head of the chain, so walking it meets the components in
      // reverse order of creation.
      _Components = component;
      components[static_cast<std::size_t>(group)] = component;
    }
    if (!component)
    {
      VyrQelTraceServices::_Print->TraPrint("face %u lost in array of connex component\n", faces[i]->GetTag());
      // The remaining faces are still placed, so every lost face is traced before the method
      // reports failure.
      lost = true;
      continue;
    }
    component->AddFace(faces[i]);
    faces[i]->SetConnexComponent(static_cast<unsigned short>(component->GetNumber()));
  }
  // The index array is no longer needed after the loop and is freed before either return.
  delete[] groupOf;
  if (lost)
  {
    VYR_QEL_LOG_ERROR("\"One or several faces not inserted in connex components\"", E_FAIL);
    return VYR_FAIL("some faces were put in no connected component");
  }
  return S_OK;
}

// Builds the components, numbers their contour edges and starts the search that suits the support.
// A failing search is traced and its code returned after the closing time has been printed.
HRESULT VyrQelTopOperInactivateInclusions::Run()
{
  VyrQelTopManager* manager = GetTopologyManager();
  if (!manager)
    return E_UNEXPECTED;
  VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return VYR_FAIL("the topology has no mesh specifications");
  const double topologySize = specifications->GetMaxSize();

  Print("\n");
  Print("Begin search Inclusions:\n------------------------\n\n");
  const double start = VyrQelTimer(0);

  // A component that cannot be built leaves the search with what was found.
  BuildConnexComponents();
  VyrQelTraceServices::_Print->TraPrint("Number of connex components in part : %d\n", _NumberOfComponents);

  const int dimension = manager->GetSupportDimension();
  // Version 0 stops here for other dimensions and leaves the edges unnumbered; from version 1 the
  // contour edges receive their component's number whatever the dimension.
  if (GetRecordVersion() == 0)
  {
    if (dimension != 3)
      return S_OK;
  }
  else
  {
    for (VyrQelTopFacesConnexComponent* component = _Components; component; component = component->GetNext())
    {
      VyrQelListOfTopologicalObject edges;
      component->GetContourEdges(0, 1, 0, edges);
      for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(edges))
        if (edge)
          edge->SetConnexComponent(static_cast<unsigned short>(component->GetNumber()));
    }
  }

  HRESULT result = S_OK;
  // The size is a divisor in the area search and the limit in the box search, so neither can work
  // with zero or a negative value.
  if (topologySize <= 0.0)
    result = E_UNEXPECTED;
  else
  {
    std::vector<VyrQelTopFacesConnexComponent*> components;
    for (VyrQelTopFacesConnexComponent* component = _Components; component; component = component->GetNext())
      components.push_back(component);
    // A single component has no other to be an inclusion of. An empty list may pass, since both
    // searches then find nothing and return S_OK.
    if (components.size() != 1)
    {
      // A two-dimensional support at version 1 matches neither branch and ends with S_OK, leaving
      // its faces alone.
      if (GetRecordVersion() >= 2 && dimension == 2)
        result = Inactivate2DInclusions(components, kInclusionAreaRatio, topologySize);
      else if (dimension == 3)
        result = Inactivate3DInclusions(components, topologySize);
    }
  }

  if (FAILED(result))
    Print("VyrQelTopOperInactivateInclusions::Failed to Inactivate inclusions\n");
  VyrQelTraceServices::_Print->TraPrint("\nEnd search inclusions CPU: %f (ms)\n\n", VyrQelTimer(0) - start);
  return result;
}

// Takes the component with the largest area as the main sheet and deletes the islands that are
// tiny beside it. An island must also have only outer contours and, from version 3, need few
// quadrangles.
HRESULT VyrQelTopOperInactivateInclusions::Inactivate2DInclusions(
    const std::vector<VyrQelTopFacesConnexComponent*>& components, double ratio, double topologySize)
{
  VyrQelTopFacesConnexComponent* largest = nullptr;
  // The start value lies below any accepted area, so a component of area zero can still become the
  // largest. Negative areas are passed over in both loops.
  double largestArea = -1000.0;
  for (VyrQelTopFacesConnexComponent* component : components)
  {
    const double area = component->GetArea();
    if (area >= 0.0 && area > largestArea)
    {
      largestArea = area;
      largest = component;
    }
  }

  std::vector<VyrQelTopFacesConnexComponent*> inclusions;
  for (VyrQelTopFacesConnexComponent* component : components)
  {
    if (component == largest)
      continue;
    const double area = component->GetArea();
    if (area < 0.0 || area >= ratio * largestArea)
      continue;
    // Estimates how many squares of the mesh size the island would hold. With size 5, an area of
    // 90 gives 3.6, rounded to 4, and the island may go; with size 2 it gives 22.5, rounded to 23,
    // and version 3 keeps it.
    const int estimatedQuads =
        topologySize > 0.0 ? static_cast<int>(std::lround(area / (topologySize * topologySize))) : 0;
    VyrQelTopologicalObject* first = component->Size() > 0 ? component->GetFastAt(0) : nullptr;
    // The trace is written before the last two conditions, so it also lists islands that are then
    // kept.
    VyrQelTraceServices::_Print->TraPrint(
        "Component potentially to suppress: firstFace=%u, AreaMax=%g, area=%g, ratio=%g, nbTestimatedQuad=%d\n",
        first ? first->GetTag() : 0u, largestArea, area, largestArea != 0.0 ? area / largestArea : 0.0,
        estimatedQuads);
    if (component->HasOnlyOuterContours() &&
        (GetRecordVersion() < 3 || estimatedQuads < kMaximumEstimatedQuads))
      inclusions.push_back(component);
  }

  _NumberOfInactivated = 0;
  _NumberOfInclusions = static_cast<int>(inclusions.size());
  VyrQelTraceServices::_Print->TraPrint("Number of 2D inclusions detected : %d\n", _NumberOfInclusions);
  if (inclusions.empty())
    return S_OK;

  VyrQelListOfTopologicalObject faces;
  GatherFaces(inclusions, faces, _NumberOfInactivated);
  const HRESULT result = DeleteFaces(faces, 0);
  if (FAILED(result))
    Print("Failed to Inactivate Faces\n");
  else
    VyrQelTraceServices::_Print->TraPrint("Number of 2D inclusions inactivated : %d/%d\n", _NumberOfInactivated,
                                          _NumberOfInclusions);
  return result;
}

// Deletes closed components whose bounding box lies inside that of another component and whose
// largest side is below the mesh size. Containment is judged on the boxes alone, not on the faces.
HRESULT VyrQelTopOperInactivateInclusions::Inactivate3DInclusions(
    const std::vector<VyrQelTopFacesConnexComponent*>& components, double topologySize)
{
  std::vector<VyrQelTopFacesConnexComponent*> inclusions;
  // A component can lie in several boxes. If A contains B and B contains C, then C is met in the
  // pairs A, C and B, C but must be listed once.
  const auto add = [&inclusions](VyrQelTopFacesConnexComponent* component) {
    if (std::find(inclusions.begin(), inclusions.end(), component) == inclusions.end())
      inclusions.push_back(component);
  };
  const std::size_t count = components.size();
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = i + 1; j < count; ++j)
    {
      // Each pair is visited once, so containment has to be tried in both directions. The inner
      // component must be closed; the outer one need not be.
      VyrMathBox* first = components[i]->GetBoundingBox();
      VyrMathBox* second = components[j]->GetBoundingBox();
      if (!first || !second)
        continue;
      if (first->IsContaining(*second) && components[j]->IsClosed())
        add(components[j]);
      if (second->IsContaining(*first) && components[i]->IsClosed())
        add(components[i]);
    }

  _NumberOfInactivated = 0;
  // This counts the enclosed components of every size, so the closing trace may read 1/3 when two
  // of them were too large to be removed.
  _NumberOfInclusions = static_cast<int>(inclusions.size());
  VyrQelTraceServices::_Print->TraPrint("Number of 3D inclusions detected : %d\n", _NumberOfInclusions);

  std::vector<VyrQelTopFacesConnexComponent*> small;
  for (VyrQelTopFacesConnexComponent* component : inclusions)
  {
    VyrMathBox* box = component->GetBoundingBox();
    if (!box)
      continue;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0, zmin = 0.0, zmax = 0.0;
    box->GetLimits(xmin, xmax, ymin, ymax, zmin, zmax);
    // A box of 2 by 3 by 1 is judged by its side of 3: it goes with a mesh size of 5 and stays
    // with a size of 3, because the comparison is strict.
    const double largestSide = std::max({std::max(xmax - xmin, 0.0), ymax - ymin, zmax - zmin});
    if (largestSide < topologySize)
      small.push_back(component);
  }
  if (small.empty())
    return S_OK;

  VyrQelListOfTopologicalObject faces;
  GatherFaces(small, faces, _NumberOfInactivated);
  const HRESULT result = DeleteFaces(faces, 0);
  if (FAILED(result))
    Print("Failed to Inactivate Faces\n");
  else
    VyrQelTraceServices::_Print->TraPrint("Number of 3D inclusions inactivated : %d/%d\n", _NumberOfInactivated,
                                          _NumberOfInclusions);
  return result;
}

// Deletes the faces first, then the edges they leave without use, then the vertices left without
// an external edge. An empty list succeeds. The manager and the support come from the first face,
// so the faces must all belong to one topology.
HRESULT VyrQelTopOperInactivateInclusions::DeleteFaces(VyrQelListOfTopologicalObject& faces, int withoutTessFace)
{
  if (faces.Size() == 0)
    return S_OK;
  VyrQelTopologicalObject* firstFace = faces.GetFastAt(0);
  VyrQelTopManager* manager = firstFace ? firstFace->GetTopManager() : nullptr;
  VyrQelTessSupport* support = manager ? manager->GetTessSupport() : nullptr;
  if (!support)
    return E_FAIL;

  // A face listed twice is deleted once: the first pass releases it.
  VyrQelListOfTopologicalObject unique;
  for (VyrQelTopologicalObject* object : faces)
    unique.Append(object);
  unique.RemoveDuplicate();

  VyrQelListOfTopologicalObject orphanEdges;
  for (VyrQelTopFace* face : VyrTyped<VyrQelTopFace>(unique))
  {
    if (!face)
      continue;
    if (face->IsActive())
      face->SetNotActive();
    // A face without a tessellation face is skipped unless withoutTessFace is set; it has then
    // been made inactive but stays in the topology. Both searches pass 0.
    if (VyrQelTessFace* tessFace = face->GetTessFace())
      support->SuppressFace(tessFace);
    else if (!withoutTessFace)
      continue;
    face->SetTessFace(nullptr);

    // The uses are collected before any of them is detached, so the walk over the contours does
    // not depend on what RemoveEdgeUse changes.
    std::vector<VyrQelTopEdgeUse*> uses;
    for (VyrQelTopFaceContour* contour = face->GetFirstContour(); contour; contour = NextContour(contour))
    {
      const int count = contour->GetNumberOfComponents();
      for (int i = 0; i < count; ++i)
        if (VyrQelTopEdgeUse* use = contour->GetComponentAt(i))
          uses.push_back(use);
    }
    for (VyrQelTopEdgeUse* use : uses)
    {
      VyrQelTopEdge* edge = use->GetEdge();
      if (!edge)
        continue;
      edge->RemoveEdgeUse(use);
      edge->SetTopologicalState();
      // An edge still used by another face must stay. If two deleted faces share an edge, the
      // first leaves it one use and the second leaves it none, and only then does it become an
      // orphan.
      if (edge->GetNumberOfEdgeUse() != 0)
        continue;
      edge->SetNotFlag(kExternal);
      edge->SetModified(1);
      orphanEdges.Append(edge);
      VyrQelTopVertex* start = nullptr;
      VyrQelTopVertex* end = nullptr;
      edge->GetCurrentVertices(start, end);
      // Either end may be null, and a vertex that other edges still reach keeps its External flag.
      for (VyrQelTopVertex* vertex : {start, end})
        if (vertex && vertex->GetDegree(0) == 0)
        {
          vertex->SetNotFlag(kExternal);
          vertex->SetModified(1);
        }
    }
    manager->RemoveFace(face);
  }

  // Orphan edges are deleted after all faces have gone. Their end vertices have to be noted first,
  // because they are read from the edge itself.
  orphanEdges.RemoveDuplicate();
  VyrQelListOfTopologicalObject vertices;
  for (VyrQelTopEdge* edge : VyrTyped<VyrQelTopEdge>(orphanEdges))
  {
    VyrQelTopVertex* start = nullptr;
    VyrQelTopVertex* end = nullptr;
    edge->GetCurrentVertices(start, end);
    if (start)
      vertices.Append(start);
    if (end)
      vertices.Append(end);
    manager->DeleteObject(edge, 1, 0);
  }

  vertices.RemoveDuplicate();
  for (VyrQelTopologicalObject* vertex : vertices)
  {
    VyrQelListOfTopologicalObject externalEdges;
    // A vertex where a surviving external edge ends is still needed; the others are deleted.
    vertex->GetConnected(VyrQelTopologicalDimension::Edge, externalEdges, kExternal, 0);
    if (externalEdges.Size() == 0)
      manager->DeleteObject(vertex, 1, 0);
  }
  return S_OK;
}

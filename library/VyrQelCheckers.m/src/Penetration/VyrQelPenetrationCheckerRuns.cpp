// The penetration checker's runs on the polyhedral operators: the parts of a key map exported into
// bodies of bounding-volume tree sets, an interference operator run on them, and what it finds
// written as records; and the depenetration run of two bodies.
#include "VyrQelPenetrationChecker.h"

#include "VyrFileSystem.h"
#include "VyrIPolyMesh.h"
#include "VyrIPolySurface.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrMapOfIntToInt.h"
#include "VyrMathTransformation.h"
#include "VyrMathVector.h"
#include "VyrPolyBody.h"
#include "VyrPolyBodyBVHTreeSet.h"
#include "VyrPolyCell.h"
#include "VyrPolyClashInterf.h"
#include "VyrPolyClearanceInterf.h"
#include "VyrPolyInterfCaptureFilter.h"
#include "VyrPolyInterfDepenetrationList.h"
#include "VyrPolyInterfDepenetrationOper.h"
#include "VyrPolyInterferenceList.h"
#include "VyrPolyInterferenceOper.h"
#include "VyrPolyMeshCopier.h"
#include "VyrPolyMeshImpl.h"
#include "VyrPolyVertexLayer.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFreeFaces.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMapPtrToInt.h"
#include "VyrQelMapUIntToPtr.h"
#include "VyrQelMeshModelServices.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelMeshPartNodeIter.h"
#include "VyrQelPenetrationCheckData.h"
#include "VyrQelPenetrationData.h"
#include "VyrQelPolyMeshServices.h"
#include "VyrQelSharedNodesManager.h"
#include "VyrQelTimer.h"
#include "VyrQelTraceServices.h"
#include "VyrSwitch.h"
#include "VyrTrace.h"
#include "VyrTyped.h"

#include <string>

namespace
{
constexpr int kTreeSetType = 1;
constexpr int kSpatialMode = 1;
constexpr int kBoxVolumes = 2;
constexpr int kTrianglesPerNode = 100;
constexpr int kEntityTriangles = 1;
constexpr int kNumberingSize = 80;
constexpr int kNumberingGrowth = 100;
// These values go into the records as their type, and the same three values are handed to
// CountRecords to get the per-type totals of the summary line.
constexpr int kClearanceType = 1;
constexpr int kPenetrationType = 2;
constexpr int kIntersectionType = 3;
// A class value other than these two, or a key outside the class list, puts a part in neither tree
// set of a split run, so nothing is computed for it there.
constexpr int kThickClass = 1;
constexpr int kThinClass = 2;
constexpr double kDepenetrationMargin = 0.001;  // a moved node ends just clear of the other part

// The couple filter of one run: the contacts through shared nodes are not interferences.
class VyrQelPenetrationCaptureFilter : public VyrPolyInterfCaptureFilter
{
public:
  ~VyrQelPenetrationCaptureFilter() override = default;
};

struct Switches
{
  // When on, shared nodes are neither computed nor captured, so no couple filter is given to the
  // operators.
  bool noCaptureFilter;
  // When on, GetResult skips the remaining triangles of both bodies; they then reach neither the
  // records, nor the interference mesh, nor the triangle counts.
  bool withoutRemaining;
  bool exportObj;
};

// The switches are read once, at the first call, and kept for the life of the process. Changing a
// switch after that has no effect on later runs.
const Switches& RunSwitches()
{
  static const Switches switches = [] {
    static const VyrSwitch noCaptureFilter("VyrQelNoInterfCaptureFilter");
    static const VyrSwitch withoutRemaining("VyrQelWithoutRemainingTrias");
    static const VyrSwitch exportObj("VyrQelExportInOBJFile");
    return Switches{noCaptureFilter.IsOn(), withoutRemaining.IsOn(), exportObj.IsOn()};
  }();
  return switches;
}

// Returns null when the level is too low, so callers test the pointer before printing. The run
// summaries use above = 0 and appear from verbose 1; the details for each part and each
// interference use above = 1 and appear from verbose 2.
VyrTrace* Trace(int verbose, int above)
{
  return verbose > above ? VyrQelTraceServices::_Print : nullptr;
}

// The map stores untyped pointers, so the cast holds only for maps filled with VyrIQelMeshPart
// pointers. The result may be null: ClassMap stores null on purpose, and callers skip such
// entries.
VyrIQelMeshPart* PartOf(const VyrQelMapUIntToPtr::Entry& entry) { return static_cast<VyrIQelMeshPart*>(entry.value); }

// Placements are found by the part's key, counted from 1, not by its position in the map. With
// three placements, keys 1 to 3 give an element, while keys 0 and 4 give null.
const VyrMathTransformation* PlacementOf(const VyrListPtrVyrMathTransformation* placements, int key)
{
  return placements && key >= 1 && key <= placements->Size() ? (*placements)[key] : nullptr;
}

// Returns the name by value. Callers pass c_str() of the temporary straight to the print call,
// where it lives until the call ends; keeping that pointer any longer would leave it dangling.
std::string NameOf(VyrIQelMeshPart* part)
{
  return part ? VyrQelTraceServices::BuildNLSName(part).Str() : std::string();
}

// A tree set with the settings of every run.
std::unique_ptr<VyrPolyBodyBVHTreeSet> NewTreeSet()
{
  auto set = std::make_unique<VyrPolyBodyBVHTreeSet>(kTreeSetType);
  set->SetSpatialOptimizationMode(kSpatialMode);
  set->SetBVType(kBoxVolumes);
  set->SetNbMaxTrianglesPerNode(kTrianglesPerNode);
  return set;
}

// Walks the whole set, so the count costs time in proportion to the bodies; it is asked for just
// when a summary is printed.
int CountEntries(const VyrPolyBodyBVHTreeSet& set)
{
  int count = 0;
  for (auto it = set.Begin(); it != set.End(); ++it)
    ++count;
  return count;
}

// A file name that stays in its folder: the part's key, then its name with every character outside
// [A-Za-z0-9_-] replaced.
std::string ObjFileName(int key, const std::string& name)
{
  std::string file = std::to_string(key) + "_";
  for (const char c : name)
  {
    // For key 12 and the name "Door/Left 2" the result is "12_Door_Left_2.obj". Dots and
    // separators are replaced too, and the key in front keeps apart parts whose names become
    // equal, such as "A B" and "A/B".
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    file += kept ? c : '_';
  }
  return file + ".obj";
}

// The surface of an exported mesh, with the positions layer of its vertices; one reference.
VyrIPolySurface* SurfaceOf(VyrIPolyMesh* mesh)
{
  // Vertices are numbered from 1 in the mesh and in the layer alike. A vertex without a position
  // gets no entry in the layer, since xyz is then not filled.
  auto positions = std::make_unique<VyrPolyVertexLayer>(3);
  for (int v = 1; v <= mesh->GetNbVertices(); ++v)
  {
    double xyz[3];
    if (mesh->GetPosition(v, xyz))
      positions->Set(v, xyz);
  }
  // The surface takes over the mesh here. From now on the raw mesh pointer is valid just as long
  // as the surface lives, and the caller must not delete it.
  return new VyrIPolySurface(std::unique_ptr<VyrIPolyMesh>(mesh), std::move(positions), nullptr, nullptr);
}

// The export of one part, whole or only its selected elements, with maps from triangle to element
// index and from node index to vertex in the part's own numbering. Nodes are numbered among all the
// nodes that the part's elements use, as the shared nodes are: a node that the part takes from
// another part is one vertex, and the shared nodes find their vertices through the map.
HRESULT ExportPart(VyrIQelMeshPart* part, const VyrQelFEEntities* selected, bool useSelection, VyrIPolyMesh*& mesh,
                   VyrMapOfIntToInt& triangles, VyrMapOfIntToInt& nodes)
{
  mesh = nullptr;
  const int skinOnly = part->IsATypeOf("3D") ? 1 : 0;
  std::vector<VyrQelElement*> elements;
  // With useSelection set, a missing or empty selection leaves the list empty and the part is not
  // exported; it does not fall back to the whole part.
  if (!useSelection)
  {
    for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
      elements.push_back(element);
  }
  else if (selected && selected->GetNumberOfEntities() > 0 && selected->GetElements())
    elements.assign(selected->GetElements(), selected->GetElements() + selected->GetNumberOfEntities());
  // S_FALSE is a success code, so FAILED() does not catch it. Callers must also test the mesh for
  // null, as SetData does.
  if (elements.empty())
    return S_FALSE;
  const int count = static_cast<int>(elements.size());
  VyrMapOfIntToInt localTriangles;
  VyrMapOfIntToInt localNodes;
  VYR_TRY(VyrQelPolyMeshServices::ExportMesh(count, elements.data(), mesh, skinOnly, &localTriangles, &localNodes));
  if (!mesh)
    return S_FALSE;

  // Positions among the exported elements and their nodes, to indices of the part.
  VyrQelMapPtrToInt elementNumbers(kNumberingSize, kNumberingGrowth);
  // Element indices count from 0 in the order of the part's iterator, over all its elements and
  // not just the selected ones. The indices stored in the triangle map therefore mean the same for
  // a whole and a partial export.
  int number = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
    elementNumbers.Add(element, number++);
  VyrQelMapPtrToInt nodeNumbers(kNumberingSize, kNumberingGrowth);
  number = 0;
  for (VyrQelNode* node : VyrQelMeshPartNodeIter(part, VyrQelMeshPartNodeIter::Scope::Used))
    nodeNumbers.Add(node, number++);
  // The position in this list is used below as the key into localNodes, so GetNodesOfElements must
  // list the nodes in the order in which ExportMesh numbered them for the same elements.
  std::vector<VyrQelNode*> selectedNodes;
  VyrQelMeshModelServices::GetNodesOfElements(elements, selectedNodes);

  // Goes from triangle to position in the exported list, then to the index in the part. If
  // elements 4 and 7 are selected and triangle 3 has position 1, it is stored as 3 -> 7. Triangles
  // with no usable position or element get no entry.
  for (int t = 1; t <= mesh->GetNbTriangles(); ++t)
  {
    int position = 0;
    int index = 0;
    if (localTriangles.Find(t, position) && position >= 0 && position < count &&
        elementNumbers.Lookup(elements[static_cast<std::size_t>(position)], index) >= 0)
      triangles.Insert(t, index);
  }
  // This map runs the other way from the triangle map: the part's node index is the key and the
  // mesh vertex the value. If the node at position 2 has index 11 in the part and became vertex 3,
  // the entry is 11 -> 3.
  for (std::size_t k = 0; k < selectedNodes.size(); ++k)
  {
    int vertex = 0;
    int index = 0;
    if (localNodes.Find(static_cast<int>(k), vertex) && nodeNumbers.Lookup(selectedNodes[k], index) >= 0)
      nodes.Insert(index, vertex);
  }
  return S_OK;
}

// Registers with the filter the shared vertices of every group of parts that share nodes.
HRESULT FillCaptureFilter(const VyrQelSharedNodesManager& shared, VyrPolyInterfCaptureFilter& filter)
{
  // The groups carry bodies and surfaces only after SetData has passed them to AddPolyData, so
  // this must run after the export. A group whose data cannot be had is skipped and the others are
  // still registered.
  for (int g = 0; g < shared.GetNumberOfGroups(); ++g)
  {
    std::vector<int> keys1, keys2;
    std::vector<VyrPolyBody*> bodies1, bodies2;
    std::vector<VyrIPolySurface*> surfaces1, surfaces2;
    VyrRawCollint vertices1, vertices2;
    if (FAILED(shared.GetPolyData(g, keys1, bodies1, surfaces1, vertices1, keys2, bodies2, surfaces2, vertices2)))
      continue;
    if (keys1.size() != keys2.size())
      continue;
    // The two key lists are read in step, one couple per index: {1, 1} and {2, 3} register the
    // couples 1-2 and 1-3. Every couple of a group gets the same two vertex lists.
    for (std::size_t i = 0; i < keys1.size(); ++i)
      filter.AppendCapture(keys1[i], bodies1[i], surfaces1[i], vertices1, keys2[i], bodies2[i], surfaces2[i],
                           vertices2);
  }
  return S_OK;
}

// One map of the key's parts of one class, the others null.
VyrQelMapUIntToPtr ClassMap(const VyrQelMapUIntToPtr& keys, const VyrRawCollint& classes, int wanted)
{
  VyrQelMapUIntToPtr map(keys.Count(), 0);
  for (const auto& entry : keys)
  {
    const int key = static_cast<int>(entry.key);
    const int kind = key >= 1 && key <= classes.Size() ? classes[key] : 0;
    // Parts of another class keep their key with a null value, because SetData demands as many
    // keys as placements. With classes 1, 2, 1 for keys 1 to 3, the thick map holds part 1, null
    // and part 3; dropping key 2 would make SetData reject the map.
    map.Add(entry.key, kind == wanted ? entry.value : nullptr);
  }
  return map;
}
}  // namespace

// Exports the parts through SetData, runs the operator and lets GetResult turn each run into
// records. One tree set is run against itself, or, when a second operator and classes are given, a
// thick and a thin set are run in three passes. The operators belong to the caller, so every set
// and filter lent to them is taken back before it is destroyed.
HRESULT VyrQelPenetrationChecker::ComputeInternal(const VyrQelMapUIntToPtr* keys,
                                                  const VyrListPtrVyrMathTransformation* placements,
                                                  VyrPolyInterferenceOper* oper, int thicknessMode,
                                                  const VyrRawCollint& inflated, double clearance, double sag,
                                                  VyrQelPenetrationCheckData* data, const VyrRawColldouble* reaches,
                                                  VyrPolyMeshImpl* exported, VyrPolyMeshImpl* interferences,
                                                  VyrPolyInterferenceOper* second, const VyrRawCollint* classes,
                                                  const VyrQelListOfFEEntities* selection)
{
  if (!keys || !placements || !oper || keys->Count() != placements->Size())
    return E_INVALIDARG;
  // A selection turns the split off even when a second operator and classes are given; all parts
  // then go into one set and the second operator is not run.
  const bool split = second && classes && !selection;
  // Shared nodes are left out of account as soon as a thickness mode is set, whatever the switch
  // says.
  const bool useShared = !RunSwitches().noCaptureFilter && thicknessMode == 0;
  VyrQelSharedNodesManager shared;
  VyrTrace* print = Trace(_verbose, 0);
  int counts[3] = {0, 0, 0};
  double cpu = VyrQelTimer(0);
  double elapsed = VyrQelTimer(1);

  // Runs one pass and adds its counts to the totals, so the three passes of a split run sum up. A
  // null second set means the first is checked against itself.
  auto runWith = [&](VyrPolyInterferenceOper* run, VyrPolyBodyBVHTreeSet* first, VyrPolyBodyBVHTreeSet* other) {
    run->SetFirstOperand(first);
    run->SetSecondOperand(other);
    run->Run();
    int found[3] = {0, 0, 0};
    GetResult(run, keys, placements, thicknessMode, inflated, found[0], found[1], found[2], data, reaches,
              interferences);
    for (int k = 0; k < 3; ++k)
      counts[k] += found[k];
    // The sets are local to the branches below while the operator lives on in the caller, so it
    // must not keep pointers to them.
    run->SetFirstOperand(nullptr);
    run->SetSecondOperand(nullptr);
  };

  std::unique_ptr<VyrQelPenetrationCaptureFilter> filter;
  if (!split)
  {
    // The order matters: the shared nodes are found first, SetData then attaches bodies and
    // vertices to them, and only after that can the filter be filled from the manager.
    const std::unique_ptr<VyrPolyBodyBVHTreeSet> set = NewTreeSet();
    if (useShared)
      ComputeLinkNodes(keys, &shared);
    SetData(keys, placements, thicknessMode, inflated, sag, set.get(), data, exported, selection,
            useShared ? &shared : nullptr);
    if (print)
      print->TraPrint("\nNbMeshPart : %d NbPolyMesh : %d ThicknessMode : %d CPU(ms) : %f ELA(ms) : %f\n",
                      keys->Count(), CountEntries(*set), thicknessMode, VyrQelTimer(0) - cpu,
                      VyrQelTimer(1) - elapsed);
    // The clocks start again here, so the export time appears in the line above, and the final
    // line covers filling the filter, the run and the reading of results.
    cpu = VyrQelTimer(0);
    elapsed = VyrQelTimer(1);
    if (useShared)
    {
      filter = std::make_unique<VyrQelPenetrationCaptureFilter>();
      FillCaptureFilter(shared, *filter);
      oper->AddInputCoupleFilter(filter.get());
    }
    runWith(oper, set.get(), nullptr);
    if (filter)
      oper->RemoveInputCoupleFilter(filter.get());
  }
  else
  {
    const VyrQelMapUIntToPtr thick = ClassMap(*keys, *classes, kThickClass);
    const VyrQelMapUIntToPtr thin = ClassMap(*keys, *classes, kThinClass);
    const std::unique_ptr<VyrPolyBodyBVHTreeSet> setA = NewTreeSet();
    const std::unique_ptr<VyrPolyBodyBVHTreeSet> setB = NewTreeSet();
    // Shared nodes are computed over both classes together; taken class by class, nodes shared
    // between a thick and a thin part would be missed. Parts of neither class are left out, as
    // they are not exported.
    if (useShared)
    {
      VyrQelListOfMeshPart present;
      for (const auto& entry : *keys)
      {
        const int key = static_cast<int>(entry.key);
        const int kind = key >= 1 && key <= classes->Size() ? (*classes)[key] : 0;
        if (PartOf(entry) && (kind == kThickClass || kind == kThinClass))
          present.Append(PartOf(entry));
      }
      if (!present.IsEmpty())
        shared.ComputeSharedNodes(&present);
    }
    VyrQelSharedNodesManager* sharing = useShared ? &shared : nullptr;
    // Both calls feed the same manager, so a capture can join a body of one set to a body of the
    // other, which the thick against thin pass needs.
    SetData(&thick, placements, thicknessMode, inflated, sag, setA.get(), data, exported, selection, sharing);
    SetData(&thin, placements, thicknessMode, inflated, sag, setB.get(), data, exported, selection, sharing);
    if (print)
      print->TraPrint(
          "\nNbMeshPart : %d NbPolyMesh : %d ThicknessMode : %d SplitMode: 2 CPU(ms) : %f ELA(ms) : %f\n",
          keys->Count(), CountEntries(*setA) + CountEntries(*setB), thicknessMode, VyrQelTimer(0) - cpu,
          VyrQelTimer(1) - elapsed);
    cpu = VyrQelTimer(0);
    elapsed = VyrQelTimer(1);
    if (useShared)
    {
      filter = std::make_unique<VyrQelPenetrationCaptureFilter>();
      FillCaptureFilter(shared, *filter);
      // Both operators get the same filter, since the thin pass is run by the second one. Each
      // must give it back before the filter is reset.
      oper->AddInputCoupleFilter(filter.get());
      second->AddInputCoupleFilter(filter.get());
    }
    // Thick against thin, thick among themselves, then thin among themselves at the thin tolerance.
    runWith(oper, setA.get(), setB.get());
    runWith(oper, setA.get(), nullptr);
    runWith(second, setB.get(), nullptr);
    if (filter)
    {
      oper->RemoveInputCoupleFilter(filter.get());
      second->RemoveInputCoupleFilter(filter.get());
    }
  }
  filter.reset();

  // The records of the run; without a check data only the operator's counts are known.
  int nbKeys = 0;
  int nbKeysWithRecords = 0;
  int nbRecords = 0;
  int byType[3] = {0, 0, 0};
  if (data)
  {
    // The per-type counts are read in the order of this list, which is also the order of the three
    // figures in brackets in the summary: clearance, penetration, intersection.
    const VyrRawCollint types{kClearanceType, kPenetrationType, kIntersectionType};
    VyrRawCollint perType;
    data->CountRecords(nbKeys, nbKeysWithRecords, nbRecords, &perType, &types);
    for (int k = 1; k <= perType.Size() && k <= 3; ++k)
      byType[k - 1] = perType[k];
  }
  if (print)
    print->TraPrint("\nClearance : %f NbInter : %d NbClash : %d NbClearance : %d NbMeshes : %d NbElems : %d ( %d "
                    "%d %d ) CPU(ms) : %f ELA(ms) : %f\n",
                    clearance, counts[0], counts[1], counts[2], nbKeysWithRecords, nbRecords, byType[0], byType[1],
                    byType[2], VyrQelTimer(0) - cpu, VyrQelTimer(1) - elapsed);
  return S_OK;
}

HRESULT VyrQelPenetrationChecker::SetData(const VyrQelMapUIntToPtr* keys,
                                          const VyrListPtrVyrMathTransformation* placements, int thicknessMode,
                                          const VyrRawCollint& inflated, double sag, VyrPolyBodyBVHTreeSet* set,
                                          VyrQelPenetrationCheckData* data, VyrPolyMeshImpl* exported,
                                          const VyrQelListOfFEEntities* selection, VyrQelSharedNodesManager* shared)
{
  if (!keys || !placements || keys->Count() != placements->Size())
    return E_INVALIDARG;
  ComputeFreeFaces(keys);
  // A selection whose size differs from the number of keys is ignored, and whole parts are
  // exported.
  const bool useSelection = selection && selection->Size() == keys->Count();
  VyrTrace* print = Trace(_verbose, 1);
  int dataNumber = 0;
  int position = 0;
  for (const auto& entry : *keys)
  {
    // Counted before the null test, because the selection is read by position in the map and null
    // entries hold a place in it. Placements, in contrast, are read by key.
    ++position;
    VyrIQelMeshPart* part = PartOf(entry);
    if (!part)
      continue;
    const int key = static_cast<int>(entry.key);
    const bool skin = thicknessMode != 0 && inflated.Contains(key);

    VyrIPolyMesh* mesh = nullptr;
    VyrMapOfIntToInt triangles;
    VyrMapOfIntToInt nodes;
    const VyrQelFEEntities* selected = useSelection ? (*selection)[position] : nullptr;
    if (FAILED(ExportPart(part, selected, useSelection, mesh, triangles, nodes)) || !mesh)
      continue;
    // An empty mesh is dropped before a surface is made. At this point nothing else owns it, so it
    // has to be deleted here.
    if (mesh->GetNbVertices() < 1 || mesh->GetNbTriangles() < 1)
    {
      delete mesh;
      continue;
    }

    ++dataNumber;
    const VyrMathTransformation* placement = PlacementOf(placements, key);
    VyrIPolySurface* surface = SurfaceOf(mesh);
    VyrPolyBody* body = VyrPolyBody::NewNative(false);
    body->MakeFace(surface);
    Poly::SetSkinType(body, skin ? 1 : 0);
    if (shared)
      shared->AddPolyData(part, key, body, surface, &nodes);
    // A sag of zero or less leaves the body's own setting unchanged.
    if (sag > 0.0 && body->GetNativeAttributes())
      body->GetNativeAttributes()->SetSag(sag);
    set->AddPolyBody(body, key, placement, kEntityTriangles);
    // Gives up the reference obtained from NewNative; the tree set keeps the body from here on.
    body->Release();

    // Stored before any run, so that the triangle to element map of this key is already in the
    // data when GetResult adds mesh records for it.
    if (data)
      data->SetPartMap(key, &triangles);
    if (print)
    {
      if (dataNumber == 1)
        print->TraPrint("\n");
      const char* kind = "";
      // The loop does not stop at a match, so a part that answers to several of these types is
      // printed under the last one in the list.
      for (const char* type : {"1D", "2D", "3D", "Connection"})
        if (part->IsATypeOf(type))
          kind = type;
      int nbNodes = 0;
      for (VyrQelNode* node : VyrQelMeshPartNodeIter(part))
        nbNodes += node ? 1 : 0;
      int nbElements = 0;
      for (VyrQelElement* element : VyrQelMeshPartElementIter(part))
        nbElements += element ? 1 : 0;
      print->TraPrint("Data : %d \n", dataNumber);
      print->TraPrint("    MeshPart : %-5s NbNodes : %-5d NbElems : %-5d Name : %-50s \n", kind, nbNodes, nbElements,
                      NameOf(part).c_str());
      print->TraPrint("    PolyMesh : %-5s NbNodes : %-5d NbTrias : %-5d\n", "2D", mesh->GetNbVertices(),
                      mesh->GetNbTriangles());
    }
    // The OBJ file receives the mesh without its placement, in the part's own coordinates, whereas
    // the copy into the exported mesh below is given the placement.
    if (RunSwitches().exportObj)
    {
      const VyrUnicodeString path = VyrMakePath(VyrGetTempDirectory(), ObjFileName(key, part->GetDisplayName().Str()).c_str());
      VyrQelPolyMeshServices::ExportInOBJFile(mesh, path.Str().c_str());
    }
    if (exported)
      VyrPolyMeshCopier::Copy(mesh, placement, exported, nullptr, nullptr, 1);
    // The surface, which holds the mesh, stays with the body in the tree set.
    surface->Release();
  }
  return S_OK;
}

HRESULT VyrQelPenetrationChecker::GetResult(VyrPolyInterferenceOper* oper, const VyrQelMapUIntToPtr* keys,
                                            const VyrListPtrVyrMathTransformation* placements, int thicknessMode,
                                            const VyrRawCollint& inflated, int& nbInterferences, int& nbClashes,
                                            int& nbClearances, VyrQelPenetrationCheckData* data,
                                            const VyrRawColldouble* reaches, VyrPolyMeshImpl* interferences)
{
  // Cleared before the arguments are tested, because the caller adds the counts to its totals
  // without looking at the return code.
  nbInterferences = nbClashes = nbClearances = 0;
  if (!oper || !keys || !placements || keys->Count() != placements->Size())
    return E_INVALIDARG;
  // Zones continue after those already in the data, so the passes of a split run do not mix. With
  // a highest zone of 4, the first interference found here gets zone 5.
  const int base = data ? data->GetHighestZone() : 0;
  VyrPolyInterferenceList* list = nullptr;
  if (FAILED(oper->GetResult(list)) || !list)
    return S_FALSE;
  // Zones and trace numbers are given out in list order, so the sort has to come before the loop.
  list->Sort();
  VyrTrace* print = Trace(_verbose, 1);

  for (VyrPolyInterference* found : *list)
  {
    const int key1 = found->GetFirstBodyId();
    const int key2 = found->GetSecondBodyId();
    VyrIQelMeshPart* part1 = nullptr;
    VyrIQelMeshPart* part2 = nullptr;
    void* value = nullptr;
    // A negative result means that the key is not in the map; an interference with an unknown body
    // is passed over and uses no zone. In a split run this is the full map, so parts of both
    // classes are found.
    if (keys->Lookup(static_cast<unsigned>(key1), value) < 0)
      continue;
    part1 = static_cast<VyrIQelMeshPart*>(value);
    if (keys->Lookup(static_cast<unsigned>(key2), value) < 0)
      continue;
    part2 = static_cast<VyrIQelMeshPart*>(value);
    const VyrMathTransformation* placement1 = PlacementOf(placements, key1);
    const VyrMathTransformation* placement2 = PlacementOf(placements, key2);
    const bool touchesInflated = inflated.Contains(key1) || inflated.Contains(key2);
    VyrPolyClashInterf* clash = found->AsClash();
    VyrPolyClearanceInterf* clearance = found->AsClearance();

    // A clearance counts only if its distance is within the sum of the two reaches. With reaches
    // 0.5 and 0.7, a distance of 1.3 is ignored and one of exactly 1.2 is kept. A key outside the
    // list has reach 0.
    if (reaches && clearance)
    {
      const double reach1 = key1 >= 1 && key1 <= reaches->Size() ? (*reaches)[key1] : 0.0;
      const double reach2 = key2 >= 1 && key2 <= reaches->Size() ? (*reaches)[key2] : 0.0;
      if (clearance->GetMinDistance() > reach1 + reach2)
      {
        if (print)
          print->TraPrint("Ignore Clearance :  MinDist = %f Thickness1 = %f Thickness2 = %f\n",
                          clearance->GetMinDistance(), reach1, reach2);
        continue;
      }
    }

    VyrQelPenetrationData* penetration = nullptr;
    // One penetration record serves all the mesh records of this clash, on both parts. For
    // clearances, and for clashes without a thickness mode, the pointer stays null and the records
    // carry no depth.
    if (thicknessMode != 0 && clash)
    {
      penetration = NewRecord();
      clash->GetPenetrationData(penetration->depth, penetration->direction, penetration->other);
      // A nonzero direction flag reverses the vector, so (0, 0, 1) is stored as (0, 0, -1); the
      // depth keeps its value.
      if (clash->GetDepthPenetrationDirection() != 0)
        for (double& c : penetration->direction)
          c = -c;
    }

    // Counted after the reach test, so an ignored clearance uses up no zone number.
    ++nbInterferences;
    const int zone = base + nbInterferences;
    int type = 0;
    // In a thickness mode, with part 3 inflated, a clash of 3 and 5 is a penetration while a clash
    // of 4 and 5 remains an intersection. One inflated part of the two is enough.
    if (clash)
      type = thicknessMode != 0 && touchesInflated ? kPenetrationType : kIntersectionType;
    else if (clearance)
      type = kClearanceType;
    else
      continue;

    // Adds the meshes of one side under that part's key, naming the other part in each record. The
    // triangle count is added to, not set, so a second call for the remaining triangles extends
    // it. Faces without a mesh are skipped.
    auto record = [&](const VyrMapOfBodyFaceToMesh& meshes, int key, int other, int recordType,
                      const VyrMathTransformation* placement, int& nbTriangles) {
      for (const auto& entry : meshes)
      {
        if (!entry.mesh)
          continue;
        nbTriangles += entry.mesh->GetNbTriangles();
        if (data)
          data->AddMeshRecords(key, entry.mesh.get(), zone, recordType, other, penetration);
        if (interferences)
          VyrPolyMeshCopier::Copy(entry.mesh.get(), placement, interferences, nullptr, nullptr, 1);
      }
    };
    int triangles1 = 0;
    int triangles2 = 0;
    const bool remaining = !RunSwitches().withoutRemaining;
    record(found->GetFirstBodyMeshes(), key1, key2, type, placement1, triangles1);
    // The remaining triangles are recorded as clearance even when the interference is a clash, so
    // one zone can hold records of two types.
    if (remaining)
      record(found->GetFirstBodyRemainingTriangles(), key1, key2, kClearanceType, placement1, triangles1);
    record(found->GetSecondBodyMeshes(), key2, key1, type, placement2, triangles2);
    if (remaining)
      record(found->GetSecondBodyRemainingTriangles(), key2, key1, kClearanceType, placement2, triangles2);

    VyrRawCollint elements1;
    VyrRawCollint elements2;
    // The element lists serve the trace below; without a check data they stay empty and the trace
    // shows 0 elements.
    if (data)
    {
      data->GetElements(key1, elements1, &zone, nullptr);
      data->GetElements(key2, elements2, &zone, nullptr);
    }
    // Whatever is neither a clash nor a clearance has left the loop by now, so testing for a clash
    // is enough to choose the counter.
    int& count = clash ? nbClashes : nbClearances;
    ++count;
    if (print)
    {
      if (count == 1)
        print->TraPrint("\n");
      print->TraPrint(clash ? "Clash : %d \n" : "Clearance : %d \n", count);
      print->TraPrint("    MeshPart #1  NbTrias : %-5d NbElems : %-5d Name : %-50s \n", triangles1, elements1.Size(),
                      NameOf(part1).c_str());
      print->TraPrint("    MeshPart #2  NbTrias : %-5d NbElems : %-5d Name : %-50s \n", triangles2, elements2.Size(),
                      NameOf(part2).c_str());
    }
  }
  list->Release();
  return S_OK;
}

HRESULT VyrQelPenetrationChecker::ComputeFreeFaces(const VyrQelMapUIntToPtr* keys)
{
  if (!keys)
    return E_INVALIDARG;
  // Consecutive parts of one mesh are judged together.
  VyrQelListOfMeshPart gathered;
  VyrIQelMesh* mesh = nullptr;
  for (const auto& entry : *keys)
  {
    VyrIQelMeshPart* part = PartOf(entry);
    if (!part)
      continue;
    // A change of mesh closes the current group. Parts of meshes A, A, B, A give three calls, for
    // {A, A}, {B} and {A}. Null entries are skipped before this test and do not break up a group.
    if (part->GetMesh() != mesh)
    {
      if (!gathered.IsEmpty())
        VyrQelFreeFaces::ComputeGlobal(gathered, 0);
      gathered.RemoveAll();
      mesh = part->GetMesh();
    }
    gathered.Append(part);
  }
  // The last group has no change of mesh after it, so it is computed here.
  if (!gathered.IsEmpty())
    VyrQelFreeFaces::ComputeGlobal(gathered, 0);
  return S_OK;
}

HRESULT VyrQelPenetrationChecker::ComputeLinkNodes(const VyrQelMapUIntToPtr* keys, VyrQelSharedNodesManager* shared)
{
  if (!keys || !shared)
    return E_INVALIDARG;
  VyrQelListOfMeshPart parts;
  for (const auto& entry : *keys)
    if (PartOf(entry))
      parts.Append(PartOf(entry));
  // With no part in the map, the manager is left as it was and the call still succeeds.
  if (!parts.IsEmpty())
    shared->ComputeSharedNodes(&parts);
  return S_OK;
}

// Exports the parts for the depenetration run. Each body is appended with a reference that the
// caller has to release. A part that fails to export or has no face adds nothing, so positions in
// the list can differ from positions in the map.
HRESULT VyrQelPenetrationChecker::SetData(const VyrQelMapUIntToPtr* keys, VyrRawCollPV& bodies,
                                          VyrQelPenetrationCheckData* data)
{
  if (!keys)
    return E_INVALIDARG;
  for (const auto& entry : *keys)
  {
    VyrIQelMeshPart* part = PartOf(entry);
    if (!part)
      continue;
    VyrPolyBody* body = nullptr;
    VyrMapOfIntToInt vertices;
    if (FAILED(VyrQelPolyMeshServices::ExportMesh(part, body, &vertices, nullptr, nullptr)) || !body)
      continue;
    if (body->GetNbFaces() < 1)
    {
      body->Release();
      continue;
    }
    bodies.Append(body);
    // The map stored here is the one of vertices, not of triangles as in the interference runs,
    // since depenetration results are given by vertex.
    if (data)
      data->SetPartMap(static_cast<int>(entry.key), &vertices);
  }
  return S_OK;
}

// Operands, placements and records are addressed here as 1 and 2, while SetData stores the part
// maps under the keys of the map. The two agree when the parts have keys 1 and 2 in that order.
HRESULT VyrQelPenetrationChecker::ComputeInternal(const VyrQelMapUIntToPtr* keys,
                                                  const VyrListPtrVyrMathTransformation* placements,
                                                  VyrPolyInterfDepenetrationOper* oper, VyrQelPenetrationCheckData* data,
                                                  const VyrQelPenetrationCheckData* input)
{
  if (!keys || !placements || !oper || keys->Count() != placements->Size())
    return E_INVALIDARG;
  VyrRawCollPV bodies;
  SetData(keys, bodies, data);
  // Drops the references that SetData left in the list; both ways out after the export go through
  // it.
  const auto releaseBodies = [&] {
    for (VyrPolyBody* body : VyrTyped<VyrPolyBody>(bodies))
      body->Release();
  };
  // Skipped parts make the list shorter, and the operands below read its elements 1 and 2, so any
  // other size ends the run before the operator is touched.
  if (bodies.Size() != 2)
  {
    releaseBodies();
    return VYR_FAIL("depenetration: two parts must export to a body each");
  }
  oper->SetOperands(static_cast<VyrPolyBody*>(bodies[1]), PlacementOf(placements, 1), 1,
                    static_cast<VyrPolyBody*>(bodies[2]), PlacementOf(placements, 2), 2);
  oper->Run();
  VyrPolyInterfDepenetrationList* list = nullptr;
  oper->GetResult(list);
  for (int i = 1; list && i <= list->Size(); ++i)
  {
    const VyrPolyInterfDepenetration* depenetration = list->Get(i);
    if (!depenetration)
      continue;
    for (const VyrPolyInterfDepenetration::Entry& entry : *depenetration)
    {
      if (!entry.vertex)
        continue;
      const int tag = VyrPolyCell::GetCellTag(entry.vertex);
      VyrQelPenetrationData* penetration = NewRecord();
      VyrMathVector direction = entry.vector;
      // The depth is taken from the full vector and the direction is normalized separately. For a
      // vector (0, 3, 4) the depth is 5.001 and the direction (0, 0.6, 0.8).
      penetration->depth = entry.vector.Norm() + kDepenetrationMargin;
      direction.Normalize();
      direction.GetCoord(penetration->direction[0], penetration->direction[1], penetration->direction[2]);
      // The record goes to the operand that owns the vertex and names the other one, 2 for operand
      // 1 and 1 for operand 2.
      if (data)
        data->AddRecord(entry.operand, tag, 1, kPenetrationType, entry.operand == 1 ? 2 : 1, penetration, input);
    }
  }
  if (list)
    list->Release();
  releaseBodies();
  return S_OK;
}

// The generation of a composite hex request: one layer by the offset, equal layers by splitting it,
// or one layer per ply; the volume partition, the export of the solids and the removal of the single
// layer after a split.
#include "VyrIQelMesh.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelStPartition.h"
#include "VyrQelCHMElemSplitter.h"
#include "VyrQelCHMManager.h"
#include "VyrQelCHMPlyLayerGenerator.h"
#include "VyrQelCHMStackingMgr.h"
#include "VyrQelElement.h"
#include "VyrQelExtIStPartition.h"
#include "VyrQelInflate3DManagerSteps.h"
#include "VyrQelInflate3DOffset.h"
#include "VyrQelInflate3DThicknessMap.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelStListOfObjects.h"
#include "VyrQelStObject.h"
#include "VyrQelStudioOfMesh.h"
#include "VyrTrace.h"

#include <algorithm>
#include <vector>

namespace
{
using namespace VyrQelInflate3DManagerSteps;

// Turns a composite hex request into solids in the studio and exports them. GenerateMesh reads the
// layer mode and takes one of two paths: an offset of the shell by the thickness map, split
// afterwards when several equal layers are wanted, or a generator that works from the stacks of
// the laminate. Both paths create the volume partition before the solids and end with Export if
// nothing failed. An object's fathers are its lower-dimensional parts, so a solid leads to faces,
// a face to edges and an edge to nodes; the marking and removal steps walk these links.
constexpr int kShellDimension = 2;
constexpr int kVolumeDimension = 3;
constexpr int kSetGrowth = 10;
constexpr int kFacesPerSolid = 4;  // room in the face set for each kept solid
constexpr int kEdgesPerSolid = 6;  // and in the edge set
constexpr double kDefaultRatio = 10.0;

// The values are matched against the integer "LayerMode" parameter of the part, so the numbers are
// fixed by that parameter.
enum class LayerMode : int { Single = 1, Uniform = 2, OnePerPly = 3 };

// A null studio gives an empty list. The cast is unchecked and relies on the partitions being of
// the extended type.
std::vector<VyrQelExtIStPartition*> PartitionsOfDimension(VyrQelStudioBase* studio, int dimension)
{
  std::vector<VyrQelExtIStPartition*> found;
  for (VyrIQelStPartition* partition = studio ? studio->GetFirstPartition() : nullptr; partition;
       partition = partition->GetNext())
    if (partition->GetDimension() == dimension)
      found.push_back(static_cast<VyrQelExtIStPartition*>(partition));
  return found;
}

void Print(VyrTrace* trace, const char* text)
{
  if (trace)
    trace->TraPrint("%s", text);
}

// The objects of one dimension among the fathers of `object`.
std::vector<VyrQelStObject*> FathersOf(const VyrQelStObject* object, int dimension)
{
  std::vector<VyrQelStObject*> fathers;
  short count = 0;
  VyrQelStObject** own = object ? object->GetFathers(count) : nullptr;
  for (int i = 0; own && i < count; ++i)
    if (own[i] && own[i]->GetDimension() == dimension)
      fathers.push_back(own[i]);
  return fathers;
}
}  // namespace

HRESULT VyrQelCHMManager::GenerateMesh(VyrTrace* trace)
{
  if (!_part || !_mesh)
    return E_UNEXPECTED;
  // Counted before anything is added, because the trace at the end reports differences: 1200
  // elements before and 1500 after are shown as 300 created.
  const int elementsBefore = _mesh->GetNumberOfElements();
  const int nodesBefore = _mesh->GetNumberOfNodes();

  HRESULT result = S_OK;
  // A second-order request needs the mid-side nodes on the shell before either path starts from
  // it.
  if (_elementOrder == 2)
    VYR_TRY(result = AddMidSideNodes2D());

  int mode = 0;
  if (FAILED(_part->GetParameter("Mesh", "LayerMode", mode)))
    return VYR_FAIL("the part has no layer mode");
  switch (static_cast<LayerMode>(mode))
  {
  case LayerMode::Single:
    Print(trace, "Creating single layer using the CHM mesher ...\n");
    _layerMode = mode;
    result = GenerateMeshUniform(1);
    break;
  case LayerMode::Uniform:
  {
    _layerMode = mode;
    int layers = 1;
    if (FAILED(_part->GetParameter("Mesh", "NumberOfLayers", layers)))
      return VYR_FAIL("the part has no number of layers");
    if (trace)
      trace->TraPrint("Creating %d uniform layers using the CHM mesher ...\n", layers);
    result = GenerateMeshUniform(layers);
    break;
  }
  case LayerMode::OnePerPly:
    Print(trace, "Creating one layer per ply using the CHM mesher...\n");
    _layerMode = mode;
    result = GenerateMeshOneLayerPerPly();
    break;
  default:  // any other mode meshes nothing
    break;
  }

  // The rest only reports, so without a trace the result goes back at once.
  if (!trace)
    return result;
  if (FAILED(result))
  {
    Print(trace, "CHM Failed to create a mesh");
    return result;
  }
  Print(trace, "CHM succeeded!\n");
  trace->TraPrint("    %d elements have been created\n", _mesh->GetNumberOfElements() - elementsBefore);
  trace->TraPrint("    %d nodes have been created\n", _mesh->GetNumberOfNodes() - nodesBefore);
  // The uniform path runs without a stacking; its absence counts as zero drop-off elements.
  trace->TraPrint("    Number of drop-off elements: %d\n",
                  _stacking ? _stacking->GetDropOffElements().Size() : 0);
  return result;
}

// Single mode comes here with 1 and skips the split, as does a layer count of 0 or less read from
// the part. With 4, one layer of solids is first built through the whole thickness and then
// divided into 4.
HRESULT VyrQelCHMManager::GenerateMeshUniform(int layers)
{
  if (!_mesh || !_part || !_supports || !_studio)
    return E_UNEXPECTED;
  // Without a thickness the offset would have nothing to place its nodes by.
  if (!_thicknessMap)
    return E_UNEXPECTED;
  VYR_TRY(Create3DPartition());

  VyrQelInflate3DOffset offset(_studio, _part, _thicknessMap.get(), _quadratic);
  // The restriction to active faces has to be in place before the offset creates its first node.
  SetActiveStEntities(&offset);
  // The elements stand on the layer's nodes, so the nodes come first, and each later step runs
  // only when the one before succeeded.
  HRESULT result = offset.CreateLayerNodes();
  if (SUCCEEDED(result))
    result = offset.CreateLayerElements();
  if (SUCCEEDED(result) && layers > 1)
    result = SplitSingleLayerEelements(layers);
  if (SUCCEEDED(result))
    result = Export();
  if (FAILED(result))
    Print(VyrQelTraceServices::_Ref, "Failed to create a mesh from composite data.\n");
  return result;
}

// Limits the offset to shell faces with a thickness by means of the work integer: 1 takes part, 0
// does not. When no element has zero thickness, the offset is left unrestricted and no marks are
// written.
void VyrQelCHMManager::SetActiveStEntities(VyrQelInflate3DOffset* offset)
{
  if (!_studio || !offset || _zeroThickness.IsEmpty())
    return;
  offset->SetActiveOnly(true);
  // The marks are cleared in a pass of their own over all shell partitions. Clearing and marking
  // in one pass could wipe the 1 from an edge or node already reached through another face.
  const std::vector<VyrQelExtIStPartition*> shells = ShellPartitions(_studio);
  for (VyrQelExtIStPartition* partition : shells)
    for (const int kind : {kNodes, kEdges, kFaces})
      for (VyrQelStObject* object = partition->GetFirst(kind); object; object = object->GetNext())
        object->SetWorkAsInt(0);
  for (VyrQelExtIStPartition* partition : shells)
    for (VyrQelStObject* face = partition->GetFirst(kFaces); face; face = face->GetNext())
    {
      // The set is keyed by mesh element, which a studio face gives as its exported object. An
      // edge between a zero-thickness face and a normal one still gets its 1 from the normal face.
      if (_zeroThickness.IsIn(face->GetExported()))
        continue;
      face->SetWorkAsInt(1);
      for (VyrQelStObject* edge : FathersOf(face, 1))
      {
        edge->SetWorkAsInt(1);
        for (VyrQelStObject* node : FathersOf(edge, 0))
          node->SetWorkAsInt(1);
      }
    }
}

HRESULT VyrQelCHMManager::GenerateMeshOneLayerPerPly()
{
  if (!_stacking || !_supports || !_mesh || !_studio)
    return E_UNEXPECTED;
  std::uint8_t keepDirections = 0;
  double ratio = kDefaultRatio;
  VYR_TRY(GetParameters(keepDirections, ratio));
  VyrQelCHMPlyLayerGenerator generator(_stacking.get(), keepDirections, ratio, _quadratic);

  _studio->SetAllowDegenerateElement(1);
  // The stacks name mesh elements, while the generator works on the studio, so each stack is tied
  // to its studio face before Generate runs.
  VYR_TRY(_stacking->SetStudioFaces(_studio));
  // The faces outside the laminate are a help to the layers, not a condition of the generation.
  SetExteriorElemFromStack();
  // Relies on the kinds being consecutive numbers from kNodes to kMidNodes. Unlike the list in
  // Export, this loop takes in the kinds between them too.
  for (int kind = kNodes; kind <= kMidNodes; ++kind)
    SetExported2D(kind, 0);
  const int elementsBefore = _mesh->GetNumberOfElements();
  const int nodesBefore = _mesh->GetNumberOfNodes();
  VYR_TRY(Create3DPartition());

  VYR_TRY(generator.Generate(_studio, _exteriorFaces));
  const HRESULT exported = Export();
  if (FAILED(exported))
  {
    Print(VyrQelTraceServices::_Ref, "Failed to inflate mesh.\n");
    return exported;
  }
  if (VyrTrace* trace = VyrQelTraceServices::_Ref)
  {
    trace->TraPrint("    %d elements have been created\n", _mesh->GetNumberOfElements() - elementsBefore);
    trace->TraPrint("    %d nodes have been created\n", _mesh->GetNumberOfNodes() - nodesBefore);
  }
  return S_OK;
}

// Besides filling its two outputs, this may also update _layerMode.
HRESULT VyrQelCHMManager::GetParameters(std::uint8_t& keepDirections, double& ratio)
{
  if (!_part)
    return E_UNEXPECTED;
  ratio = kDefaultRatio;
  // The default ratio is no fallback for a part without the parameter: that case fails.
  if (FAILED(_part->GetParameter("Mesh", "LengthToThicknessRatio", ratio)))
    return VYR_FAIL("the part has no length-to-thickness ratio");
  int constant = 1;
  if (FAILED(_part->GetParameter("Mesh", "ConstantInflationDirection", constant)))
    return VYR_FAIL("the part does not say whether the inflation direction is constant");
  // The flag is the reverse of the parameter: 1, a constant direction, gives 0, and any other
  // value gives 1.
  keepDirections = constant != 1 ? 1 : 0;
  int mode = 0;
  if (FAILED(_part->GetParameter("Mesh", "LayerMode", mode)))
    return VYR_FAIL("the part has no layer mode");
  // Uniform is left out, so that mode leaves _layerMode as it was.
  if (mode == static_cast<int>(LayerMode::Single) || mode == static_cast<int>(LayerMode::OnePerPly))
    _layerMode = mode;
  return S_OK;
}

// Collects the shell faces that carry no stack, for the ply generator. With 100 shell faces and
// stacks on 80 of their elements, 20 faces end up in _exteriorFaces.
HRESULT VyrQelCHMManager::SetExteriorElemFromStack()
{
  if (!_stacking || !_studio)
    return E_UNEXPECTED;
  const int room = _stacking->GetNumElemStacks() + 1;
  VyrQelHashPTab stacked(room, kSetGrowth);
  _exteriorFaces.Initialize(room, kSetGrowth);
  VYR_TRY(_stacking->GetActiveQelElements(stacked));
  // Without stacks the exterior set stays empty instead of taking in the whole shell.
  if (stacked.IsEmpty())
    return S_OK;
  for (VyrQelExtIStPartition* partition : ShellPartitions(_studio))
    for (VyrQelStObject* face = partition->GetFirst(kFaces); face; face = face->GetNext())
      if (!stacked.IsIn(face->GetExported()) && _exteriorFaces.Insert(face) < 0)
        return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT VyrQelCHMManager::Create3DPartition()
{
  return VyrQelInflate3DManagerSteps::Create3DPartition(_studio, /*oriented=*/false);
}

// The shell's nodes, faces and mid-side nodes are barred from export first, so that the export is
// about the new solids and not the shell they grew from.
HRESULT VyrQelCHMManager::Export()
{
  if (!_studio)
    return E_UNEXPECTED;
  for (const int kind : {kNodes, kFaces, kMidNodes})
    SetExported2D(kind, 0);
  return _studio->Export(0);
}

HRESULT VyrQelCHMManager::SetExported2D(int kind, std::uint8_t exportable)
{
  return VyrQelInflate3DManagerSteps::SetExported2D(_studio, kind, exportable);
}

// Cuts the link from studio faces to mesh elements. SetActiveStEntities and
// SetExteriorElemFromStack look faces up by that link, so they have to run before it is cut.
HRESULT VyrQelCHMManager::ResetExported()
{
  if (!_studio)
    return E_UNEXPECTED;
  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition;
       partition = partition->GetNext())
    for (VyrQelStObject* face = static_cast<VyrQelExtIStPartition*>(partition)->GetFirst(kFaces); face;
         face = face->GetNext())
    {
      face->SetExported(nullptr);
      face->Exportable(0);
    }
  return S_OK;
}

HRESULT VyrQelCHMManager::AddMidSideNodes2D()
{
  return VyrQelInflate3DManagerSteps::AddMidSideNodes2D(_studio, /*required=*/true);
}

HRESULT VyrQelCHMManager::SplitSingleLayerEelements(int layers)
{
  if (layers < 2)
    return E_INVALIDARG;
  if (!_studio)
    return E_UNEXPECTED;
  VyrQelStListOfObjects regions;
  // Only the first volume partition is read. The solids are listed before the split, so the list
  // holds just the undivided ones and can be passed on for removal.
  const std::vector<VyrQelExtIStPartition*> volumes = PartitionsOfDimension(_studio, kVolumeDimension);
  if (!volumes.empty())
    for (VyrQelStObject* region = volumes.front()->GetFirst(kRegions); region; region = region->GetNext())
      regions.Add(region);
  VyrQelCHMElemSplitter splitter(_studio, _part, _elementOrder == 2 ? 1 : 0);
  VYR_TRY(splitter.Split(regions, layers));
  return RemoveSingleLayerElements(regions, splitter.GetCreatedElements());
}

// Takes the undivided solids out together with the faces and edges that only they used. The sets
// are filled from the kept solids beforehand, so whatever the new layers share with the old one is
// passed over. Nodes are not removed here.
HRESULT VyrQelCHMManager::RemoveSingleLayerElements(const VyrQelStListOfObjects& removed,
                                                    const VyrQelStListOfObjects& kept)
{
  // The sizes are starting room: 30 kept solids give 121 entries for faces and 181 for edges, and
  // the 1 keeps the size positive for an empty list.
  VyrQelHashPTab faceSet(kFacesPerSolid * kept.GetNumberOf() + 1, kSetGrowth);
  VyrQelHashPTab edgeSet(kEdgesPerSolid * kept.GetNumberOf() + 1, kSetGrowth);
  VYR_TRY(RecordFacesEdges(kept, faceSet, edgeSet));
  VyrQelStListOfObjects faces;
  VYR_TRY(BuildUniqueFatherList(removed, faces, faceSet));
  VyrQelStListOfObjects edges;
  VYR_TRY(BuildUniqueFatherList(faces, edges, edgeSet));
  // The lists are complete before the first removal, since they are read from the links of these
  // objects. Removal then goes from solids down to edges, so that no object goes while a listed
  // one above it still stands on it.
  VYR_TRY(RemoveObjects(removed));
  VYR_TRY(RemoveObjects(faces));
  return RemoveObjects(edges);
}

HRESULT VyrQelCHMManager::RecordFacesEdges(const VyrQelStListOfObjects& elements, VyrQelHashPTab& faces,
                                           VyrQelHashPTab& edges)
{
  for (const VyrQelStObject* element : elements)
    for (VyrQelStObject* face : FathersOf(element, kShellDimension))
    {
      const int added = faces.Insert(face);
      if (added < 0)
        return E_OUTOFMEMORY;
      // Insert gives 0 for a face already in the set, for instance one between two kept solids;
      // its edges were recorded the first time.
      if (added == 0)
        continue;
      for (VyrQelStObject* edge : FathersOf(face, 1))
        if (edges.Insert(edge) < 0)
          return E_OUTOFMEMORY;
    }
  return S_OK;
}

// The set serves two ends: it holds the objects to spare on entry, and it gathers those listed so
// far. A face shared by two removed solids is therefore listed once, and a face of a kept solid
// not at all.
HRESULT VyrQelCHMManager::BuildUniqueFatherList(const VyrQelStListOfObjects& objects,
                                                VyrQelStListOfObjects& list, VyrQelHashPTab& seen)
{
  HRESULT result = S_OK;
  for (const VyrQelStObject* object : objects)
  {
    short count = 0;
    VyrQelStObject** fathers = object ? object->GetFathers(count) : nullptr;
    for (int i = 0; fathers && i < count; ++i)
    {
      if (!fathers[i] || seen.IsIn(fathers[i]))
        continue;
      if (seen.Insert(fathers[i]) < 0)
        return E_OUTOFMEMORY;
      result = list.Add(fathers[i]);
    }
  }
  return result;
}

HRESULT VyrQelCHMManager::RemoveObjects(const VyrQelStListOfObjects& objects)
{
  for (VyrQelStObject* object : objects)
    if (object)
      VYR_TRY(VyrQelStObject::Remove(object));
  return S_OK;
}

HRESULT VyrQelCHMManager::GetQelElemFromStElem(const VyrQelStListOfObjects& elements,
                                               VyrQelListOfFEEntities& list)
{
  return VyrQelInflate3DManagerSteps::GetQelElemFromStElem(_part, elements, list);
}

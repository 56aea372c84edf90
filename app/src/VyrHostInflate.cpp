/*
 * Builds a thickness table on the shell part, creates a solid part fathered by it, and runs the
 * mesher found on the feature object under the guard. The layer count picks both the feature's
 * late type and the way results come back: several layers read the groups the host mesher kept,
 * while one layer issues a second, mapping request and turns its pairs into shell positions. Late
 * types and the layer count must be set before the feature is made and meshed.
 */
#include "VyrHostInflate.h"

#include "VyrHandle.h"
#include "VyrHostInflateMesher.h"
#include "VyrHostOptions.h"
#include "VyrHostRun.h"
#include "VyrIQelInflate3DElementMap.h"
#include "VyrIQelMesh.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrIQelRepManagerServices.h"
#include "VyrMetaClass.h"
#include "VyrObject.h"
#include "VyrQelElement.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelMeshPartElementIter.h"
#include "VyrQelShellThicknessTable.h"

#include <new>
#include <unordered_map>

namespace
{
constexpr const char* kLibraryLateType = "VyrQelInflationMesher_Memory";
// The library reads the element thickness in metres and multiplies it by 1000.
constexpr double kMillimetresPerMetre = 1000.0;
constexpr double kFullRatio = 1.0;

// The shell element of every solid of the map, as its position among the shell part's elements.
VyrHostCellArray ShellArray(VyrIQelMeshPart* shell, const VyrQelListOfFEEntities& mapping)
{
  // Positions count from 0 in the iterator's order, so they are only meaningful against the same
  // walk over an unchanged shell part.
  std::unordered_map<const VyrQelElement*, int> positions;
  int position = 0;
  for (VyrQelElement* element : VyrQelMeshPartElementIter(shell))
    positions.emplace(element, position++);
  VyrHostCellArray array{"shell", {}, -1};
  for (const VyrQelFEEntities* set : mapping)
    for (int i = 0; set && i + 1 < set->GetNumberOfEntities(); i += 2)
    {
      // Each set holds pairs, the solid first and its shell element second: {A, P, B, Q} with P at
      // position 0 and Q at 1 gives A 0 and B 1. A solid whose shell element is not in the part
      // gets no value.
      const auto found = positions.find(set->GetElements()[i + 1]);
      if (found != positions.end())
        array.values[set->GetElements()[i]] = found->second;
    }
  return array;
}
}  // namespace

HRESULT VyrHostInflate(const VyrHostOptions& options, VyrIQelMeshManager* manager, VyrIQelMeshPart* shell,
                       VyrObject*& feature, VyrIQelMeshPart*& solid, std::vector<VyrHostCellArray>& arrays,
                       std::string& fatal)
{
  solid = nullptr;
  arrays.clear();
  const bool layered = options.Layers > 1;
  VyrHostInflateMesher::DeclareLateTypes();
  VyrHostInflateMesher::SetLayers(layered ? options.Layers : 1);

  // Every shell element has the thickness and offset of the command line.
  auto* table = new VyrQelShellThicknessTable();
  // A thickness of 2 is stored as 0.002, which the library's factor brings back to 2; the offset
  // is a ratio and is not scaled.
  for (VyrQelElement* element : VyrQelMeshPartElementIter(shell))
    table->SetElement(element->GetTag(), options.Thickness / kMillimetresPerMetre, options.Offset);
  shell->SetComponent(VyrIQelRepManagerServices::RepManagerComponent, table);
  // Drops the reference held since the table was made, so the pointer must not be used below.
  table->Release();

  feature = new VyrObject(layered ? VyrHostInflateMesher::kLateType : kLibraryLateType);
  manager->CreateMeshPart(shell->GetName().Str() + " solid", "3D", feature, solid);
  solid->AddFatherMeshPart(shell);
  solid->SetParameter("Mesh", "ElementOrder", options.Order);
  solid->SetParameter("Mesh", "ThicknessValue", options.Thickness);
  solid->SetParameter("Mesh", "ThicknessRatioValue", kFullRatio);

  const VyrHandle<VyrIQelMesher> mesher(feature);
  // Stays the result when the feature offers no mesher, so that case fails without a request being
  // run.
  HRESULT hr = E_NOINTERFACE;
  if (!mesher)
    fatal = std::string("the library offers no mesher for the late type ") +
            (layered ? VyrHostInflateMesher::kLateType : kLibraryLateType);
  else
    hr = VyrHostGuarded([&] { return mesher->Mesh(solid); }, fatal);

  if (SUCCEEDED(hr) && layered)
  {
    if (auto* host = dynamic_cast<VyrHostInflateMesher*>(mesher->GetImplementation()))
      arrays.push_back({"group", host->GetGroups(), -1});
  }
  else if (SUCCEEDED(hr))
  {
    // The map comes with a request of its own, over the same shell: the first request's solids
    // make way for its.
    const VyrHandle<VyrIQelInflate3DElementMap> map(feature);
    VyrQelListOfFEEntities mapping;
    if (map && SUCCEEDED(solid->GetMesh()->ClearMeshPart(solid)))
      hr = VyrHostGuarded([&] { return map->BuildMapping(solid, &mapping, nullptr); }, fatal);
    if (SUCCEEDED(hr))
      arrays.push_back(ShellArray(shell, mapping));
  }
  return hr;
}

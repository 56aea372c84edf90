/*
 * Turns the shell part's mesh into a "3D" part through the host's composite hex feature.
 * ElementsOfFaces translates STEP face numbers into the shell's elements, and VyrHostLayerMode and
 * VyrHostLayerCount derive the layer layout from the same options. VyrHostLayers makes the feature
 * and the part, sets the part's parameters, hands the laminate to the feature and then meshes. The
 * part's parameters and the laminate must both be in place before Mesh runs, and the ply array can
 * be read from the feature after it succeeds.
 */
#include "VyrHostLayers.h"

#include "VyrBody.h"
#include "VyrHandle.h"
#include "VyrHostCompositeHexMesher.h"
#include "VyrHostOptions.h"
#include "VyrHostRun.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesher.h"
#include "VyrObject.h"
#include "VyrQelFEEntities.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelPath.h"

#include <algorithm>

namespace
{
enum class LayerMode : int { Single = 1, Uniform = 2, OnePerPly = 3 };

// The directions stay those of the shell's normals for every ply (recomputed ply after ply on curved
// laminates).
constexpr int kRecomputedDirections = 1;

// The elements of `shell` on each STEP face (from 1) of its body.
HRESULT ElementsOfFaces(VyrIQelMeshPart* shell, const std::vector<int>& faces,
                        std::unordered_set<const VyrQelElement*>& elements, std::string& fatal)
{
  VyrIQelMeshManager* manager = shell->GetMeshManager();
  VyrIQelAssociativity* associativity = manager ? manager->GetAssociativity() : nullptr;
  VyrQelPath* path = shell->GetSupport(1);  // a reference of ours
  const VyrBody* body = path ? path->GetBody() : nullptr;
  HRESULT result = S_OK;
  if (!associativity || !body)
  {
    fatal = "the shell's faces cannot be told apart";
    result = E_FAIL;
  }
  for (int i = 0; SUCCEEDED(result) && i < static_cast<int>(faces.size()); ++i)
  {
    // Only the upper bound is tested: ParseFaceNumbers has already refused numbers below 1.
    if (faces[i] > body->GetNumberOfCells(2))
    {
      fatal = "--ply: the part has no face " + std::to_string(faces[i]);
      result = E_INVALIDARG;
      break;
    }
    VyrQelListOfFEEntities entities;
    // A face whose answer is not S_OK adds no elements and raises no error, so the remaining faces
    // are still read.
    if (associativity->GetAssociatedEntities(path, body->GetCell(2, faces[i]), entities) != S_OK)
      continue;
    for (const VyrQelFEEntities* set : entities)
      if (set && set->GetType() == VyrQelFEEntityType::Elements)
        for (int k = 0; k < set->GetNumberOfEntities(); ++k)
          elements.insert(set->GetElements()[k]);
  }
  // The loop leaves by break, not return, so that the path is released after a bad face number
  // too.
  if (path)
    path->Release();
  return result;
}
}  // namespace

int VyrHostLayerMode(const VyrHostOptions& options)
{
  // Plies outrank a layer count: two plies give 3, no plies with Layers 4 give 2, and neither
  // gives 1.
  const LayerMode mode = !options.Plies.empty() ? LayerMode::OnePerPly
                         : options.Layers > 0   ? LayerMode::Uniform
                                                : LayerMode::Single;
  return static_cast<int>(mode);
}

int VyrHostLayerCount(const VyrHostOptions& options)
{
  return !options.Plies.empty() ? static_cast<int>(options.Plies.size()) : std::max(options.Layers, 1);
}

HRESULT VyrHostLayers(const VyrHostOptions& options, VyrIQelMeshManager* manager, VyrIQelMeshPart* shell,
                      VyrObject*& feature, VyrIQelMeshPart*& solid, std::vector<VyrHostCellArray>& arrays,
                      std::string& fatal)
{
  solid = nullptr;
  arrays.clear();
  VyrHostCompositeHexMesher::DeclareLateTypes();
  feature = new VyrObject(VyrHostCompositeHexMesher::kLateType);
  manager->CreateMeshPart(shell->GetName().Str() + " solid", "3D", feature, solid);
  solid->AddFatherMeshPart(shell);
  solid->SetParameter("Mesh", "ElementOrder", options.Order);
  solid->SetParameter("Mesh", "LayerMode", VyrHostLayerMode(options));
  solid->SetParameter("Mesh", "NumberOfLayers", std::max(options.Layers, 1));
  solid->SetParameter("Mesh", "LengthToThicknessRatio", options.Ratio);
  solid->SetParameter("Mesh", "ConstantInflationDirection", kRecomputedDirections);

  const VyrHandle<VyrIQelMesher> mesher(feature);
  auto* host = mesher ? dynamic_cast<VyrHostCompositeHexMesher*>(mesher->GetImplementation()) : nullptr;
  if (!host)
  {
    fatal =
        std::string("the library offers no mesher for the late type ") + VyrHostCompositeHexMesher::kLateType;
    return E_NOINTERFACE;
  }

  std::vector<VyrHostCompositeHexMesher::Ply> plies;
  for (const VyrHostPly& given : options.Plies)
  {
    VyrHostCompositeHexMesher::Ply ply;
    ply.thickness = given.Thickness;
    // An empty face list means the whole shell; the flag says so, because the element set stays
    // empty.
    ply.everywhere = given.Faces.empty();
    VYR_TRY(ElementsOfFaces(shell, given.Faces, ply.elements, fatal));
    plies.push_back(std::move(ply));
  }
  // The plies are given to the feature itself, not to the part's parameters, so this must come
  // before Mesh.
  host->SetLaminate(options.Thickness, options.Offset, std::move(plies));

  const HRESULT hr = VyrHostGuarded([&] { return mesher->Mesh(solid); }, fatal);
  // Without plies, or after a failed run, the caller gets no "ply" array.
  if (SUCCEEDED(hr) && !options.Plies.empty())
    arrays.push_back({"ply", host->GetPlies(), -1});
  return hr;
}

/*
 * Covers a finished mesh with bars or skins in a second part of the same manager, and marks the
 * new elements in a cell array for the output.
 */
#include "VyrHostCoating.h"

#include "VyrHostOptions.h"
#include "VyrIQelMeshManager.h"
#include "VyrIQelMeshPart.h"
#include "VyrQelCoating1DMeshMethods.h"
#include "VyrQelCoating2DMeshMethods.h"
#include "VyrQelFreeFaces.h"
#include "VyrQelListOfMeshPart.h"
#include "VyrQelMeshPartElementIter.h"

namespace
{

// The global specification type of the skin coating that covers every free face.
constexpr int kEveryFreeFace = 1;

}  // namespace

bool VyrHostWantsCoating(const VyrHostOptions& options)
{
  return options.Bars != VyrHostBars::None || options.Skin;
}

HRESULT VyrHostCoat(const VyrHostOptions& options, VyrIQelMeshManager* manager, VyrIQelMeshPart* meshed,
                    VyrIQelMeshPart*& coating, std::vector<VyrHostCellArray>& arrays)
{
  coating = nullptr;
  if (!VyrHostWantsCoating(options))
    return S_OK;
  if (!manager || !meshed)
    return E_INVALIDARG;
  // Bars take precedence: with both bars and a skin set, only bars are made. If the part cannot be
  // created, VYR_TRY returns at once and `arrays` is left unchanged.
  const bool bars = options.Bars != VyrHostBars::None;
  VYR_TRY(manager->CreateMeshPart("coating", bars ? "1D" : "2D", nullptr, coating));

  VyrQelListOfMeshPart supports;
  supports.Append(meshed);
  HRESULT hr = S_OK;
  if (bars)
  {
    // The enumerator's number is passed on as the specification type, so the values of VyrHostBars
    // must match those of the coating method.
    VyrQelCoating1DMeshMethods coat(coating, &supports, static_cast<int>(options.Bars));
    hr = coat.RunMeshMethod();
  }
  else
  {
    // Skins go on the faces that no other solid element covers.
    hr = VyrQelFreeFaces::ComputeGlobal(supports, 0);
    if (SUCCEEDED(hr))
    {
      VyrQelCoating2DMeshMethods coat(coating, &supports, kEveryFreeFace);
      hr = coat.RunMeshMethod();
    }
  }

  VyrHostCellArray part{"part", {}, 0};
  for (VyrQelElement* element : VyrQelMeshPartElementIter(coating))
    part.values.emplace(element, 1);
  // Added even when the coating failed, with whatever elements were made by then; the failure is
  // returned afterwards.
  arrays.push_back(std::move(part));
  return hr;
}

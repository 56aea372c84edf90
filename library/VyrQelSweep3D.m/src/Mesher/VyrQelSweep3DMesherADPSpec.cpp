// The sweep 3D mesher's spec set-up: the sweep spec created on the studio, filled from the mesher's
// parameters, the captured layer count and the sides, and made the default spec of the volume phase.
#include "VyrQelSweep3DMesherADP.h"

#include "VyrIQelCriteriaSet.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMesherParameterAccess.h"
#include "VyrIQelStPartition.h"
#include "VyrIQelStSpec.h"
#include "VyrIQelStudio.h"
#include "VyrQelStServices.h"
#include "VyrQelStSpecsManager.h"

namespace
{
// SetLocalSpecification takes a count and an address, so a single value goes in as an array of
// one. The pointer type has to match the type of the specification, hence one helper for integers
// and one for reals.
HRESULT WriteInt(VyrIQelStSpec* spec, const char* name, int value)
{
  return spec->SetLocalSpecification(name, 1, &value);
}

HRESULT WriteReal(VyrIQelStSpec* spec, const char* name, double value)
{
  return spec->SetLocalSpecification(name, 1, &value);
}
}  // namespace

// The spec becomes the studio's default only in the last step, so an earlier failure leaves the
// default spec as it was. The criteria set and the element order are put on the studio before that
// and are not rolled back.
HRESULT VyrQelSweep3DMesherADP::UpdateSweep3DSpec()
{
  if (!_meshPart || !_studio)
    return E_UNEXPECTED;
  VyrQelStSpecsManager* specs = _studio->GetSpecManager();
  if (!specs)
    return VYR_FAIL("the studio has no specs manager");
  VyrIQelStSpec* spec = nullptr;
  specs->CreateSpec("VyrQelSweep3DSpec", spec);
  if (!spec)
    return VYR_FAIL("the specs manager made no sweep specification");
  // Gives back the reference from CreateSpec on every way out, the early returns included. It must
  // come after the null test, because the destructor uses the pointer unchecked.
  struct Release
  {
    VyrIQelStSpec* spec;
    ~Release() { spec->Release(); }
  } release{spec};

  VyrBaseUnknown* component = _meshPart->GetComponent("Mesh");
  VyrIQelMesherParameterAccess_var access(component);
  if (!component || !access)
    return VYR_FAIL("the mesh part has no mesh component with parameter access");
  auto readInt = [&](const char* name) {
    int value = 0;
    access->GetGlobalSpecification(_meshPart, name, value);
    return value;
  };
  auto readReal = [&](const char* name) {
    double value = 0.0;
    access->GetGlobalSpecification(_meshPart, name, value);
    return value;
  };

  VYR_TRY(WriteInt(spec, "Smoothing", readInt("Smoothing")));
  // The parameters count their choices from a higher base than the spec does: Type 2 is written as
  // 0 and 3 as 1, and Symmetry 1 is written as 0 and 2 as 1.
  VYR_TRY(WriteInt(spec, "Type", readInt("Type") - 2));
  VYR_TRY(WriteInt(spec, "Symmetric", readInt("Symmetry") - 1));
  double ratio = readReal("RatioValue");
  // A reversed distribution uses the inverse ratio, so 4.0 becomes 0.25. The test for a positive
  // ratio keeps a zero from being divided by.
  if (readInt("Reverse") == 2 && ratio > 0.0)
    ratio = 1.0 / ratio;
  VYR_TRY(WriteReal(spec, "Ratio21", ratio));
  // The parameter value 1 gives 0 and selects the first layer's size, while 2 gives 1 and selects
  // the number of layers. Only the value that applies is written.
  const int useCount = readInt("UseNbElements") - 1;
  VYR_TRY(WriteInt(spec, "UseNbElements", useCount));
  if (useCount > 0)
    VYR_TRY(WriteInt(spec, "NbLayers", readInt("NbElementsValue")));
  else
    VYR_TRY(WriteReal(spec, "Size1", readReal("Size1Value")));
  // Captured guides fix the layer count whatever the user asked for.
  if (_CapturedLayers > 0)
  {
    // These writes must stay after the user's own, since they override them. With a size chosen
    // and 6 captured layers, the spec ends with UseNbElements 1 and NbLayers 6.
    VYR_TRY(WriteInt(spec, "UseNbElements", 1));
    VYR_TRY(WriteInt(spec, "NbLayers", _CapturedLayers));
  }

  VyrIQelCriteriaSet* criteria = nullptr;
  VYR_TRY(VyrQelStServices::BuildCriteriaSet("VyrQelStMeshVolumePattern", criteria, 0));
  _studio->SetCriteriaSet(criteria);
  if (criteria)
    criteria->Release();
  _studio->SetElementOrder(readInt("ElementOrder"));
  VYR_TRY(WriteReal(spec, "MeshSize", readReal("MeshSize")));

  VyrQelStListOfPartitions sources;
  VyrQelStListOfPartitions targets;
  VYR_TRY(GetSourcePartitions(sources));
  VYR_TRY(spec->SetLocalSpecification("Source", sources));
  VYR_TRY(GetTargetPartitions(targets));
  VYR_TRY(spec->SetLocalSpecification("Target", targets));

  VyrQelStListOfPartitions partitions;
  // Vertices are left out; edges, faces and volumes all go to the spec, in order of dimension
  // after the sort.
  for (VyrIQelStPartition* partition = _studio->GetFirstPartition(); partition; partition = partition->GetNext())
    if (partition->GetDimension() != 0)
      partitions.Add(partition);
  partitions.SortByDimension();
  VYR_TRY(spec->SetPartitions(partitions));

  double minHeight = 0.0;
  double maxHeight = 0.0;
  // The result is not tested, so a thickness that cannot be computed does not stop the set-up: the
  // heights go into the spec as the method left them.
  ComputeMinMaxThickness(minHeight, maxHeight);
  VYR_TRY(WriteReal(spec, "MinHeight", minHeight));
  VYR_TRY(WriteReal(spec, "MaxHeight", maxHeight));
  double sourceArea = 0.0;
  double targetArea = 0.0;
  ComputeSourceTargetArea(sourceArea, targetArea);
  VYR_TRY(WriteReal(spec, "SourceArea", sourceArea));
  VYR_TRY(WriteReal(spec, "TargetArea", targetArea));

  specs->SetDefaultSpec(spec);
  return S_OK;
}

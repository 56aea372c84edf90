/*
 * Holds the data of a revolute feature, its axis and its boundary wires, and gives the words that
 * describe its type in the traces. The wires are copies that the feature owns, replaced as a whole
 * and deleted with it. Two further helpers work on surfaces alone: one searches for the canonic
 * form of a surface, the other decides whether two surfaces may belong to the same revolute
 * geometry.
 */
#include "VyrQelTopFeatureRevolute.h"

#include "VyrGeoFactory.h"
#include "VyrMathVector.h"
#include "VyrModellerError.h"
#include "VyrPvqSurfaceToCanonic.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopEdge.h"
#include "VyrQelTopFeatureManager.h"
#include "VyrQelTopWire.h"
#include "VyrQelTraceServices.h"
#include "VyrSurLimits.h"
#include "VyrSurface.h"
#include "VyrTrace.h"
#include "WdnTkCompatCtx.h"

#include <cmath>

VYR_QEL_TOP_FEATURE_CLASS(VyrQelTopFeatureRevolute, VyrQelTopFeatureTypeRevolute);

namespace
{
constexpr int kBasicSkill = 0;
constexpr double kSameDiameterRatio = 0.1;  // of the first diameter: two cylinders that may group
constexpr double kParallelTolerance = 0.001;

// The trace words of the revolute types, indexed by type.
constexpr const char* kTypeWords[] = {"", "Sphere", "Cone", "Cylindre", "Cylindrique (indetermine)", "Couronne",
                                      "Conge"};
// The surface kinds of the feature list, indexed by type; they are not the trace words above.
constexpr const char* kKindLines[] = {"\n",
                                      ", Sphere \n",
                                      ", Cone \n",
                                      ", Cylindre \n",
                                      ", Cylindrique (indetermine) \n",
                                      ", Plan \n",
                                      ", Fillet \n"};
// Must match the length of both tables above, as it is the bound that guards their indexing: types
// 0 to 6 are valid.
constexpr int kTypeCount = 7;
}  // namespace

// The kind of a revolute in the feature list of the manager.
const char* VyrQelTopFeatureRevoluteKindLine(const VyrQelTopFeature* feature)
{
  // A null feature or one of another class fails the cast and gets a bare newline, which still
  // ends the line that the manager is printing.
  const auto* revolute = dynamic_cast<const VyrQelTopFeatureRevolute*>(feature);
  if (!revolute)
    return "\n";
  const int type = revolute->GetType();
  return type >= 0 && type < kTypeCount ? kKindLines[type] : "\n";
}

VyrQelTopFeatureRevolute::VyrQelTopFeatureRevolute(VyrQelTopFeatureManager* manager, VyrQelTopFeature* head,
                                                   std::uint32_t key)
    : VyrQelTopFeature(manager, head, key)
{
}

VyrQelTopFeatureRevolute::~VyrQelTopFeatureRevolute()
{
  // The wires are owned, so they are freed before Remove takes the feature out of its chain.
  DeleteBoundaryWires();
  Remove();
}

void VyrQelTopFeatureRevolute::DeleteBoundaryWires()
{
  for (VyrQelTopWire* wire : _BoundaryWires)
  {
    if (!wire)
      break;
    delete wire;
  }
  // Emptying the list keeps a later call from deleting the same wires again.
  _BoundaryWires.RemoveAll();
}

void VyrQelTopFeatureRevolute::Dump() const
{
  VyrQelTraceServices::_Print->TraPrint(" \n******* Dump Revolute = %u  ***********\n", GetTag());
  VyrQelTopFeature::Dump();
  VyrQelTraceServices::_Print->TraPrint(" ****** Fin Dump Revolute  ********\n");
}

const char* VyrQelTopFeatureRevolute::TypeWord(int type)
{
  return type >= 0 && type < kTypeCount ? kTypeWords[type] : "";
}

// The direction is stored as given, without normalising. If only the direction is null, the call
// fails after the new point has been stored, and the old direction stays.
HRESULT VyrQelTopFeatureRevolute::SetAxis(const double point[3], const double direction[3])
{
  if (!point)
    return VYR_FAIL("no axis point is given");
  for (int i = 0; i < 3; ++i)
    _AxisPoint[i] = point[i];
  if (!direction)
    return VYR_FAIL("no axis direction is given");
  for (int i = 0; i < 3; ++i)
    _AxisDirection[i] = direction[i];
  return S_OK;
}

HRESULT VyrQelTopFeatureRevolute::GetAxis(double point[3], double direction[3]) const
{
  for (int i = 0; i < 3; ++i)
  {
    point[i] = _AxisPoint[i];
    direction[i] = _AxisDirection[i];
  }
  return S_OK;
}

HRESULT VyrQelTopFeatureRevolute::SetBoundaryWires(VyrQelTopWire* const* wires, int count)
{
  // The old wires are deleted before the new ones are read, so the caller must not pass in this
  // feature's own wires. A null array just clears the list.
  DeleteBoundaryWires();
  // Reading stops at the count or at the first null wire; a wire without edges is left out.
  for (int index = 0; wires && index < count && wires[index]; ++index)
    if (VyrQelTopWire* copy = CopyWire(*wires[index]))
      _BoundaryWires.Append(copy);
  return S_OK;
}

VyrQelTopWire* VyrQelTopFeatureRevolute::CopyWire(const VyrQelTopWire& source)
{
  const VyrQelListOfTopologicalObject& edges = source.GetEdges();
  if (edges.Size() == 0)
    return nullptr;
  // The first edge goes in through the constructor, so the loop starts at 1. The new wire is given
  // the edge pointers of the source, and the caller owns it.
  auto* copy = new VyrQelTopWire(static_cast<VyrQelTopEdge*>(edges.GetAt(0)), edges.Size(), 0);
  for (int k = 1; k < edges.Size(); ++k)
    copy->AddEdge(static_cast<VyrQelTopEdge*>(edges.GetAt(k)), 0);
  return copy;
}

std::unique_ptr<VyrSurface> VyrQelTopFeatureRevolute::SearchCanonic(const VyrSurface* surface,
                                                                    VyrSoftwareConfiguration* configuration)
{
  if (!surface || !configuration)
    return nullptr;
  VyrGeoFactory* factory = surface->GetFactory();
  if (!factory)
    return nullptr;
  const double resolution = factory->GetResolution();
  std::unique_ptr<VyrPvqSurfaceToCanonic> search =
      VyrPvqCreateSurfaceToCanonic(factory, configuration, surface, resolution, kBasicSkill);
  if (!search)
    return nullptr;
  search->SetPlaneSearch();
  search->SetCylinderSearch();
  search->SetConeSearch();
  search->SetSphereSearch();
  search->SetTorusSearch();
  search->SetFaceLimitsOnly();
  search->SetDeviationCheck();
  try
  {
    // The frame lives until the end of the try block, so it spans the run and is also closed when
    // the run throws.
    const WdnTkCompatCtx frame(configuration);
    search->Run();
  }
  catch (VyrModellerError& error)
  {
    // A search that throws ends like one that could not be set up: the caller just gets null.
    error.Flush();
    return nullptr;
  }
  return search->GetResult(VyrSurLimits());
}

HRESULT VyrQelTopFeatureRevolute::IsSameGeometry(const VyrSurface* first, const VyrSurface* second,
                                                 unsigned char& same)
{
  // S_OK is returned only for two cylinders that match; in the other cases the answer is in this
  // flag. It stays 1 when a surface is missing or when neither is a cylinder, and becomes 0 when
  // just one is.
  same = 1;
  if (!first || !second)
    return S_FALSE;
  const bool firstElementary = first->IsAKindOf("VyrElementarySurface");
  const bool secondElementary = second->IsAKindOf("VyrElementarySurface");
  if (!firstElementary && !secondElementary)
    return S_FALSE;
  const VyrSurface* cylinder1 = firstElementary && first->IsATypeOf(kVyrCylinderType) ? first : nullptr;
  const VyrSurface* cylinder2 = secondElementary && second->IsATypeOf(kVyrCylinderType) ? second : nullptr;
  if (!cylinder1)
  {
    if (cylinder2)
      same = 0;
    return S_FALSE;
  }
  same = 0;
  if (!cylinder2)
    return S_FALSE;
  double o1[3], d1[3], o2[3], d2[3], r1 = 0.0, r2 = 0.0;
  if (!cylinder1->GetAxis(o1, d1, r1) || !cylinder2->GetAxis(o2, d2, r2))
    return S_FALSE;
  const VyrMathVector a1 = VyrMathVector(d1).Normalized(), a2 = VyrMathVector(d2).Normalized();
  // The limit is relative to the first diameter. With radii 10 and 10.9 the diameters differ by
  // 1.8, within the limit of 2; with 11.5 they differ by 3 and do not match. Opposite axis
  // directions count as parallel, and the positions of the axes are not compared.
  if (std::fabs(2.0 * r2 - 2.0 * r1) <= kSameDiameterRatio * 2.0 * r1 &&
      std::fabs(std::fabs(a1 * a2) - 1.0) <= kParallelTolerance)
  {
    same = 1;
    return S_OK;
  }
  return S_FALSE;
}

/*
 * Tries to create one isolated topological vertex for each point cell found on the connectors of a
 * projection specification. Apply reads the tolerance and the target flag, then walks the
 * connectors, their supports and the cells of each support, and hands the zero-dimensional cells
 * to the topology algorithms while a forced context is in place. A point that fails is recorded at
 * its position and the walk goes on, so one run shows every failing point before the summary
 * failure is reported.
 */
#include "VyrEQelTopologySpecProjectPoint.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPart_var.h"
#include "VyrListPtrVyrCell.h"
#include "VyrMathTransformation.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTopVertex.h"
#include "VyrQelTraceServices.h"
#include "VyrTrace.h"
#include "VyrVertex.h"

#include <algorithm>

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecProjectPoint, VyrQelExtITopologySpecification,
                     "VyrQelExternalPointLocalSpec", "VyrQelExternalPointLocalSpec_Memory");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecProjectPoint);

namespace
{
constexpr int kSpecificationSeverity = 3;
constexpr int kPointFailed = 10;
constexpr double kSmallestTolerance = 1e-6;
constexpr int kVertexContext = 1;
}  // namespace

VyrEQelTopologySpecProjectPoint::VyrEQelTopologySpecProjectPoint()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecProjectPoint");
}
VyrEQelTopologySpecProjectPoint::~VyrEQelTopologySpecProjectPoint()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecProjectPoint");
}

HRESULT VyrEQelTopologySpecProjectPoint::Apply()
{
  ClearErrors();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the projection has no local specification");
  VyrIQelMeshPart* part = nullptr;
  if (FAILED(local->GetMeshPart(part)) || !part)
    return VYR_FAIL("the projection's specification has no mesh part");
  // The handle keeps the mesh part alive for the rest of Apply, so the reference obtained from
  // GetMeshPart can be given back at once while the raw pointer stays usable below.
  const VyrIQelMeshPart_var heldPart(part);
  part->Release();
  // The records name the geometry by the tag of its body; the part must still have an associativity.
  VyrQelTopManager* manager = GetTopologyManager();
  if (!part->GetAssociativity() || !manager)
    return VYR_FAIL("the mesh part has no associativity, or no topology manager");

  unsigned number = 0;
  VYR_TRY(GetCreationNumber(number));
  // Creation number 12 is passed on as -12. The cast comes before the minus sign because negating
  // the unsigned value would wrap around.
  const int specificationNumber = -static_cast<int>(number);
  double tolerance = 1e20;
  VYR_TRY(local->GetAttribute("ToleranceValue", tolerance));
  // An attribute of 0 becomes 1e-6, while 0.05 stays as it is, so no zero or negative tolerance
  // reaches the vertex creation.
  tolerance = std::max(tolerance, kSmallestTolerance);
  int projectOnGeometry = 0;
  VYR_TRY(local->GetAttribute("ProjectOnGeometry", projectOnGeometry));
  // The flag is inverted: an attribute of 1 gives 0, and any other value, 0 included, gives 1.
  const unsigned char onGeometry = projectOnGeometry == 1 ? 0 : 1;
  VyrQelListOfPath connectors;
  HRESULT result = local->GetSupports("ConnectorList", connectors);
  if (FAILED(result))
    return result;
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  if (!algorithms)
    return VYR_FAIL("the projection has no topology algorithms");

  VyrQelTopSpecificationTools::ForcedContext context(manager, IsBeforeSimplification());
  int failures = 0;
  // Path lists count from 1. A null connector, or one without a geometry tag, is passed over and
  // does not count as a failure.
  for (int i = 1; i <= connectors.Size(); ++i)
  {
    VyrQelPath* connector = connectors[i];
    int tag = 0;
    if (!connector || !VyrQelTopSpecificationTools::GetGeometryTag(connector, tag))
      continue;
    VyrQelPathServices::SetContext(connector, 0, kVertexContext);
    VyrQelListOfPath supports;
    VyrQelPathServices::GetAllSupports(connector, supports);
    for (int k = 1; k <= supports.Size(); ++k)
    {
      VyrQelPath* support = supports[k];
      VyrListPtrVyrCell cells;
      if (!support || FAILED(VyrQelPathServices::GetCellsOfSupport(support, cells, nullptr, 0, 1, 0, 0)))
        continue;
      for (int c = 1; c <= cells.Size(); ++c)
      {
        auto* cadVertex = dynamic_cast<VyrVertex*>(cells[c]);
        if (!cadVertex || cadVertex->GetDimension() != 0)
          continue;
        VyrQelTopVertex* created = nullptr;
        result = algorithms->CreateIsolatedVertex(specificationNumber, static_cast<unsigned>(tag), 0, onGeometry,
                                                  tolerance, support, cadVertex, created);
        if (FAILED(result))
        {
          double point[3] = {0.0, 0.0, 0.0};
          cadVertex->GetPoint(point);
          if (!support->IsIdentity())
          {
            // The copy keeps the input apart from the output: each transformed coordinate can
            // depend on all three original ones, and the result is written over point.
            const double local3[3] = {point[0], point[1], point[2]};
            support->GetTransformation().ApplyToPoint(local3, point);
          }
          AddError(kPointFailed, "TopologyERR_", kSpecificationSeverity, point, kDefaultErrorSize);
          ++failures;
        }
        else if (VyrQelTraceServices::_Print && VyrQelTraceServices::_Print->IsActive())
          VyrQelTraceServices::_Print->TraPrint(
              "VyrEQelTopologySpecProjectPoint: Projected VyrVertex : Tag %d in TopVertex %s\n",
              static_cast<int>(cadVertex->GetTag()), created ? created->IsA() : "Unknown");
      }
    }
  }
  // Runs once after the whole walk, even when some points failed, and before Reset so that the
  // forced context still applies to it.
  algorithms->ConcateEdge(nullptr);
  context.Reset();

  // A single failed point makes the whole Apply fail, although the remaining points were still
  // attempted.
  if (failures > 0)
  {
    ReportFailure("TopologyERR_0009", kSpecificationSeverity, "VyrQelTopologyProjectionCmd", "WarningProjectPoint");
    return VYR_FAIL("some points could not be projected");
  }
  // With no failure counted, this is the code of the last creation, or that of GetSupports when no
  // creation was attempted.
  return result;
}

bool VyrEQelTopologySpecProjectPoint::IsValidSelection(int, VyrBaseUnknown**) { return true; }

/*
 * Captures mesh faces that a mesh part's associativity ties to the specification's connectors.
 * Apply gathers the part, its linked shapes, the tolerance, the connectors and one mesh source,
 * then runs the capture while the topology manager is held in a forced context. IsValidSelection
 * decides whether an object can serve as source, and Apply puts its own source through the same
 * test before capturing. A capture counts as failed on a failing HRESULT or on a status of 1 or
 * more, and either way a failure is reported on the specification.
 */
#include "VyrEQelTopologySpecCaptureFaces.h"

#include "VyrCell.h"
#include "VyrFillDictionary.h"
#include "VyrIQelAssociativity.h"
#include "VyrIQelAssociativityPrivate.h"
#include "VyrIQelAssociativityPrivate_var.h"
#include "VyrIQelAssociativity_var.h"
#include "VyrIQelLinkedShapes.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelMeshPart.h"
#include "VyrIQelMeshPart_var.h"
#include "VyrListPtrVyrCell.h"
#include "VyrQelElement.h"
#include "VyrQelExternalFacesCaptureTools.h"
#include "VyrQelFEEntities.h"
#include "VyrQelFace.h"
#include "VyrQelListOfFEEntities.h"
#include "VyrQelListOfPath.h"
#include "VyrQelPath.h"
#include "VyrQelPathServices.h"
#include "VyrQelTopExternalFacesCapture.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTraceServices.h"

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecCaptureFaces, VyrQelExtITopologySpecification, "VyrQelStudioFaceCaptureSpec",
                     "VyrQelStudioFaceCaptureSpec_Memory");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecCaptureFaces);

namespace
{
// Equal in value to kFaceContext but unrelated: this one is compared with the status that Execute
// fills in, the other is an argument of SetContext.
constexpr int kIncompleteCapture = 4;
constexpr int kEditSeverity = 2;
constexpr int kSpecificationSeverity = 3;
constexpr int kFaceContext = 4;

// The face elements of part that the associativity puts on the faces of the connectors.
int CountCapturedFaces(VyrIQelAssociativity* associativity, const VyrQelListOfPath& connectors, VyrIQelMeshPart* part)
{
  // The count is a plain sum without duplicate removal, so a face reached through two supports
  // adds 2. That suffices for IsValidSelection, which only asks whether the result is above 0.
  int count = 0;
  // The path and cell lists are indexed from 1 up to and including Size().
  for (int c = 1; c <= connectors.Size(); ++c)
  {
    VyrQelPath* connector = connectors[c];
    if (!connector)
      continue;
    VyrQelPathServices::SetContext(connector, 0, kFaceContext);
    VyrQelListOfPath supports;
    VyrQelPathServices::GetAllSupports(connector, supports);
    for (int s = 1; s <= supports.Size(); ++s)
    {
      VyrListPtrVyrCell cells;
      // A null support, or one whose cells can't be read, is skipped and the count goes on with
      // the next, so one bad support doesn't discard faces found through the others.
      if (!supports[s] || FAILED(VyrQelPathServices::GetCellsOfSupport(supports[s], cells, nullptr, 2, 0, 0, 0)))
        continue;
      for (int k = 1; k <= cells.Size(); ++k)
      {
        // BuildSubPath may give null, in which case the support path itself is used for the
        // lookup. A built path is owned here and is released once the entities have been
        // collected.
        VyrQelPath* facePath = VyrQelPathServices::BuildSubPath(supports[s], cells[k]);
        VyrQelListOfFEEntities entities;
        VyrQelExternalFacesCaptureTools::GetLinkedEntities(associativity, facePath ? facePath : supports[s], cells[k],
                                                           entities);
        if (facePath)
          facePath->Release();
        for (int e = 1; e <= entities.Size(); ++e)
        {
          // Declared inside the loop so that size() covers this entity alone; a vector kept across
          // entities could add earlier faces again.
          std::vector<VyrQelFace> faces;
          VyrQelExternalFacesCaptureTools::GetElementFaces(entities[e], part, faces);
          count += static_cast<int>(faces.size());
        }
      }
    }
  }
  return count;
}
}  // namespace

VyrEQelTopologySpecCaptureFaces::VyrEQelTopologySpecCaptureFaces()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecCaptureFaces");
}
VyrEQelTopologySpecCaptureFaces::~VyrEQelTopologySpecCaptureFaces()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecCaptureFaces");
}

// Accepts exactly one object, which must be a mesh part with an associativity. It depends on the
// specification's connectors as well as on the object: with an empty connector list the count is 0
// and the part is refused.
bool VyrEQelTopologySpecCaptureFaces::IsValidSelection(int count, VyrBaseUnknown** objects)
{
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (count != 1 || !objects || !local)
    return false;
  const VyrIQelMeshPart_var part(objects[0]);
  if (!part)
    return false;
  const VyrIQelAssociativity_var associativity(part->GetAssociativity());
  if (!associativity)
    return false;
  VyrQelListOfPath connectors;
  local->GetSupports("ConnectorList", connectors);
  return CountCapturedFaces(associativity, connectors, part) > 0;
}

HRESULT VyrEQelTopologySpecCaptureFaces::Apply()
{
  ClearErrors();
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the capture has no local specification");
  VyrIQelMeshPart* madePart = nullptr;
  if (FAILED(local->GetMeshPart(madePart)) || !madePart)
    return VYR_FAIL("the capture's specification has no mesh part");
  VyrIQelMeshPart_var part;
  // Takes over the reference that GetMeshPart handed out, so the returns further down need no
  // explicit Release.
  part.Attach(madePart);
  VyrBaseUnknown* associativity = part->GetAssociativity();
  const VyrIQelAssociativityPrivate_var associativityPrivate(associativity);
  const VyrIQelLinkedShapes_var linkedShapes(associativityPrivate.Get());
  // Both interfaces are needed: the linked shapes are obtained from the private associativity and
  // are what Execute works on.
  if (!associativityPrivate || !linkedShapes)
    return VYR_FAIL("the mesh part has no linked shapes");

  unsigned number = 0;
  VYR_TRY(GetCreationNumber(number));
  double tolerance = 1e20;
  VYR_TRY(local->GetAttribute("Tolerance", tolerance));
  VyrQelListOfPath connectors;
  VYR_TRY(local->GetSupports("ConnectorList", connectors));
  VyrQelListOfPath sources;
  // The result is not checked here because an empty list is caught below, where it leaves source
  // null.
  local->GetSupports("MeshSources", sources);

  // Exactly one source is required. With two entries source stays null, just as with none, and
  // Apply stops with the same message.
  VyrBaseUnknown* source = sources.Size() == 1 && sources[1] ? sources[1]->GetLastObject() : nullptr;
  VyrQelTopManager* manager = GetTopologyManager();
  VyrQelTopManagerAlgorithms* algorithms = GetTopologyManagerAlgorithms();
  // The null test on source comes first, so IsValidSelection is only given a real object.
  if (!source || !IsValidSelection(1, &source) || !manager || !algorithms)
    return VYR_FAIL("the capture's source is not a single valid face selection");

  // The capture is handed the address of connectors, which is declared earlier in this scope and
  // so outlives it.
  VyrQelTopExternalFacesCapture capture;
  VYR_TRY(capture.Initialize(&connectors));
  VyrQelTopSpecificationTools::ForcedContext context(manager, IsBeforeSimplification());
  int status = 0;
  const VyrIQelLocalSpecification_var specification(local);
  const HRESULT executed = capture.Execute(specification, algorithms, linkedShapes, static_cast<int>(number), tolerance,
                                           status);
  // The forced context ends before the outcome is examined, so reporting runs outside it on the
  // failure path.
  context.Reset();

  // A successful HRESULT is not enough. S_OK with status 4 is reported as TopologyERR_0082 at
  // severity 2; S_OK with status 1, or a failing HRESULT with status 0, becomes TopologyERR_0011
  // at severity 3.
  if (FAILED(executed) || status >= 1)
  {
    const bool incomplete = status == kIncompleteCapture;
    ReportFailure(incomplete ? "TopologyERR_0082" : "TopologyERR_0011",
                  incomplete ? kEditSeverity : kSpecificationSeverity, "VyrQelSurfaceFacesCaptureCmd",
                  "WarningProjectCurve");
    return VYR_FAIL("the faces could not be captured");
  }
  return executed;
}

/*
 * Builds domains from the faces linked to a fillet specification, and recognizes rib features on
 * the domains that the link names. Apply checks through a callback of EditOwnCells that the cells
 * are all faces, then runs ComputeDomains in the fillet mode. RecognizeFeatures collects the tags
 * of the linked domains and gives them to the feature recognition services of the topology, so it
 * finds domains to work on once the link leads to some.
 */
#include "VyrEQelTopologySpecFillet.h"

#include "VyrFillDictionary.h"
#include "VyrIQelFeatureRecognitionServices.h"
#include "VyrIQelGeometryLink.h"
#include "VyrIQelLocalSpecification.h"
#include "VyrIQelTopology.h"
#include "VyrQelListOfTopologicalObject.h"
#include "VyrQelTopologicalObject.h"
#include "VyrQelTopManagerAlgorithms.h"
#include "VyrQelTopSpecificationTools.h"
#include "VyrQelTraceServices.h"
#include "VyrRawCollint.h"

VYR_DEFINE_EXTENSION(VyrEQelTopologySpecFillet, VyrQelExtITopologySpecification, "VyrQelStudioFilletSpec");
VYR_REGISTER_BOA(VyrIQelTopologySpecification, VyrEQelTopologySpecFillet);

namespace
{
constexpr int kFaceDimension = 2;
constexpr int kFilletDomains = 2;
constexpr int kFilletRibFeatureType = 6;
constexpr int kFilletRibMode = 1;
}  // namespace

VyrEQelTopologySpecFillet::VyrEQelTopologySpecFillet()
{
  VyrQelTraceServices::RegisterObject(1, this, "VyrEQelTopologySpecFillet");
}
VyrEQelTopologySpecFillet::~VyrEQelTopologySpecFillet()
{
  VyrQelTraceServices::RegisterObject(2, this, "VyrEQelTopologySpecFillet");
}

HRESULT VyrEQelTopologySpecFillet::Apply()
{
  ClearErrors();
  // Connectors that carry their own link are not fillet faces of this part.
  return EditOwnCells([](VyrQelTopManagerAlgorithms& algorithms, const OwnCells& faces) -> HRESULT {
    // Testing both ends of the range demands faces throughout: a single edge among them brings the
    // lowest dimension down to 1 and refuses the whole set.
    if (faces.lowest != kFaceDimension || faces.highest != kFaceDimension)
      return E_FAIL;
    return algorithms.ComputeDomains(faces.count, faces.cells, faces.paths, kFilletDomains);
  });
}

bool VyrEQelTopologySpecFillet::IsValidSelection(int count, VyrBaseUnknown** objects)
{
  return IsSelectionNotEmpty(count, objects);
}

// Fills the list with the features that the recognition services create. The link must be the
// specification's own; one found on a connector is refused, in line with Apply, which leaves
// connector links aside.
HRESULT VyrEQelTopologySpecFillet::RecognizeFeatures(VyrQelList<VyrQelGeometricFeature>& features)
{
  VyrIQelLocalSpecification* local = GetLocalSpecification();
  if (!local)
    return VYR_FAIL("the specification has no local specification");
  VyrIQelGeometryLink* link = nullptr;
  unsigned char onSpecification = 1;
  if (FAILED(GetGeometryLink(link, onSpecification)) || !link)
    return VYR_FAIL("the specification has no geometry link");
  VyrIQelGeometryLink_var held;
  // The link is attached before its origin is tested, so that it is released when the test below
  // returns.
  held.Attach(link);
  if (!onSpecification)
    return VYR_FAIL("the geometry link comes from a connector, not from the specification");
  VyrQelListOfTopologicalObject objects;
  VyrQelTopSpecificationTools::GetLinkedObjects(link, local, objects);
  // The services identify domains by tag, not by pointer. Linked objects of another dimension are
  // passed over, and the list may stay empty.
  VyrRawCollint domains;
  for (int i = 0; i < objects.Size(); ++i)
    if (objects.GetAt(i) && objects.GetAt(i)->GetDimension() == VyrQelTopologicalDimension::Domain)
      domains.Append(static_cast<int>(objects.GetAt(i)->GetTag()));
  // Releases the link here, since the tags are all that the rest of the method needs.
  held = nullptr;

  VyrIQelTopology* topology = GetTopology();
  void* found = nullptr;
  // A failed query leaves nothing to attach, so the pointer is forced to null. The topology can
  // then be released on both paths before the one test that follows.
  if (!topology || FAILED(topology->QueryInterface(IID_VyrIQelFeatureRecognitionServices, &found)))
    found = nullptr;
  if (topology)
    topology->Release();
  if (!found)
    return VYR_FAIL("the topology has no feature recognition services");
  VyrIQelFeatureRecognitionServices_var services;
  // Takes over the reference that QueryInterface added, so the services are released at the end of
  // the method.
  services.Attach(static_cast<VyrIQelFeatureRecognitionServices*>(found));
  VYR_TRY(services->CreateFilletRibFeatures(domains, features, kFilletRibFeatureType, kFilletRibMode));
  return S_OK;
}

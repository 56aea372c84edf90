#include "VyrQelTopActivateEdgeAlgorithms.h"

#include "VyrQelTopGlobalSpecifications.h"
#include "VyrQelTopManager.h"

namespace
{
constexpr double kToleranceOfSize = 0.01;
}

VyrQelTopActivateEdgeAlgorithms::SubFace::SubFace() = default;

VyrQelTopActivateEdgeAlgorithms::SubFace::~SubFace()
{
  for (void* contour : Contours)
    delete static_cast<SubFaceContour*>(contour);
}

VyrQelTopActivateEdgeAlgorithms::VyrQelTopActivateEdgeAlgorithms(unsigned sizeHint)
    : _KnownInternalEdgeUses(100, 8),
      _SubFaces(100, 8)
{
  _ProcessedFaces.Initialize(280, static_cast<int>(sizeHint));
  _SubFaceOfEdgeUse.Initialize(80, static_cast<int>(5 * sizeHint));
  _ContourOfEdgeUse.Initialize(80, static_cast<int>(5 * sizeHint));
  _FaceOfEdgeUse.Initialize(80, static_cast<int>(5 * sizeHint));
}

VyrQelTopActivateEdgeAlgorithms::~VyrQelTopActivateEdgeAlgorithms()
{
  _Edge = nullptr;
  _InitialDomain = nullptr;
  _Manager = nullptr;
  _RecordCounter = 0;
  _OwnKeyCounter = 0;
  _Enabled = 0;
  Reset();
}

long VyrQelTopActivateEdgeAlgorithms::Initialize(VyrQelTopManager* manager)
{
  if (!manager)
    return E_INVALIDARG;
  _Manager = manager;
  const VyrQelTopGlobalSpecifications* specifications = manager->GetMeshSpecs();
  if (!specifications)
    return E_UNEXPECTED;
  _Tolerance = kToleranceOfSize * specifications->GetMaxSize();
  return S_OK;
}

void VyrQelTopActivateEdgeAlgorithms::Reset()
{
  for (const void* subFace : _SubFaces)
    delete static_cast<const SubFace*>(subFace);
  _SubFaces = VyrQelHashPTab(100, 8);
  _KnownInternalEdgeUses = VyrQelHashPTab(100, 8);
  _ProcessedFaces.Reset();
  _SubFaceOfEdgeUse.Reset();
  _ContourOfEdgeUse.Reset();
  _FaceOfEdgeUse.Reset();
  for (VyrQelArrayOfPtr& group : _DomainGroups)
    group.RemoveAll();
  for (VyrQelArrayOfPtr& contour : _NewContours)
    contour.RemoveAll();
}

long VyrQelTopActivateEdgeAlgorithms::InitEdgeToActivate(VyrQelTopEdge* edge)
{
  _Edge = edge;
  return VYR_NOT_YET("activation of an edge inside a domain");
}

long VyrQelTopActivateEdgeAlgorithms::Execute()
{
  return VYR_NOT_YET("activation of an edge inside a domain");
}

long VyrQelTopActivateEdgeAlgorithms::FindDomain(const VyrQel2DPointOnSupport*, double,
                                                 VyrQelTopDomain*& domain)
{
  domain = nullptr;
  return VYR_NOT_YET("the domain that holds a point");
}
